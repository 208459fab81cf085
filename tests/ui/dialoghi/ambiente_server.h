#pragma once
// The dialogs' program on every real service below the windows, against our data server on
// 127.0.0.1 serving the small sample, with the code table in the program folder. Only the end of
// the process is recorded (in `traccia`).
#include <memory>
#include <string>

#include "tests/server/tabella.h"
#include "tests/ui/dialoghi/ambiente_dialoghi.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace kyx::test {

class AmbienteServer : public AmbienteDialoghi {
 protected:
  AmbienteServer() {
    agganci_base::reset();
    agganci_dialoghi::reset();
    Installa_Dialoghi();
    agganci_base::Termina_Programma = [this](int codice) {
      traccia.push_back("Termina " + std::to_string(codice));
    };
    sock::reset();

    EXPECT_FALSE(Genera_Tabella(dir).empty());
    EXPECT_TRUE(dataserver::GenerateSample(dir.file("server.db"),
                                           dataserver::SizeOptions(dataserver::SampleSize::kSmall, 7))
                    .ok());
    dataserver::ServerOptions o;
    o.database = dir.file("server.db");
    o.code_table = dir.file("KYX.Tbl");
    server_ = std::make_unique<dataserver::DataServer>(o);
    std::string errore;
    EXPECT_TRUE(server_->Start(&errore)) << errore;
  }
  ~AmbienteServer() override {
    Chiudi_Finestre();
    stato_db::reset();
    sock::reset();
    server_->Stop();
  }

  // A profile for the sample's first user on the server's port, its password stored.
  Profilo Profilo_Server() const {
    Profilo p;
    p.porta = std::to_string(server_->port());
    p.utente = dataserver::sample::kUser;
    p.password = dataserver::sample::kPassword;
    p.nome = dataserver::sample::kSales;
    return p;
  }

  std::unique_ptr<dataserver::DataServer> server_;
};

}  // namespace kyx::test
