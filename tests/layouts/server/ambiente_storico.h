#pragma once
// A program logged in to our real data server (the small sample), with a history folder and a
// favourites folder of its own, whose runs save into the history and whose layout node is the one
// the test names (chiave_).
#include <memory>
#include <string>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "engine/agganci_motore.h"
#include "engine/stato_motore.h"
#include "layouts/agganci_layout.h"
#include "layouts/layout.h"
#include "layouts/preferiti.h"
#include "server/collegamento.h"
#include "server/socket.h"
#include "tests/layouts/cartelle_storico.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/server/server_dati.h"

namespace kyx::test {

class AmbienteStorico : public AmbienteCollegamento {
 protected:
  explicit AmbienteStorico(std::string chiave) : chiave_(std::move(chiave)) {
    stato_motore::reset();
    agganci_motore::reset();
    agganci_layout::reset();
    preferiti::reset();
    server_ = Avvia_Server_Dati(dir);
    Ini("[001]\nNome=VENDITE\n");
    int32_t h = 0;
    Connesso = Collegamento_Server(h);
    Cartelle_Storico(dir, "");
    agganci_motore::Salva_Layout = [](const std::string& o, int16_t c) { Salva_Layout(o, c); };
    agganci_layout::Titolo_Elaborazione = [this] { return titolo_; };
    agganci_layout::Leggi_Chiave_Layout = [this] { return chiave_; };
    agganci_layout::Imposta_Chiave_Layout = [this](const std::string& k) { chiave_ = k; };
    agganci_layout::Segna_Layout = [this](const std::string& k) { return !k.empty() && k == chiave_; };
  }
  ~AmbienteStorico() override {
    sock::reset();
    server_->Stop();
    stato_motore::reset();
    agganci_motore::reset();
    agganci_layout::reset();
    preferiti::reset();
  }

  std::unique_ptr<dataserver::DataServer> server_;
  std::string chiave_;
  std::string titolo_ = "Zone e agenti";
};

}  // namespace kyx::test
