// The definition downloads: the request of each server file; its offsets and the local record
// each wire record becomes are the images' own (server/immagini_master).
#include "server/scarica.h"

#include <algorithm>
#include <functional>

#include "common/stato.h"
#include "platform/text/cp1252.h"
#include "platform/vb/vb.h"
#include "server/blocchi.h"
#include "server/immagini_master.h"
#include "server/risposta.h"
#include "server/verifica_definizioni.h"

namespace kyx {

int16_t Numero_Indici_Layout = 0;

namespace {

using blocchi::Record_Locale;
using immagini::Immagine;

// The library of a block request: the caller's text, blanks after it, ten characters. Blanks
// name the server's default library.
std::string Libreria_Richiesta(const std::string& Libreria) { return text::fixed(Libreria, 10); }

// A layout list holds at most 256 layouts: the per-layout files are named with three digits.
constexpr int32_t kMassimo_Layout = 256;

// The request of each server file: "a" names a library, "b" and "m" a layout number, "c" (the
// user's file) nothing more.
std::string Richiesta(Immagine I) {
  switch (I) {
    case Immagine::kLayout_Elementi: return "b00017";
    case Immagine::kDrill: return "m00017";
    case Immagine::kFiltro_Utente:
    case Immagine::kStruttura_Utente: return "c00012";
    default: return "a00022";
  }
}

// The download of image I into its work file, the request followed by `Coda`; with V, each record
// checked.
blocchi::Scarico Scarico_Immagine(Immagine I, const std::string& Coda, const std::string& File,
                                  verifica::Definizioni* V) {
  const immagini::Formato& F = immagini::Formato_Di(I);
  blocchi::Scarico S{Richiesta(I), Coda, F.Offset, F.Record_Totali, F.Per_Blocco,
                     F.Lunghezza_Wire, F.Fine, File, F.Lunghezza_Locale, nullptr};
  if (V) {
    S.Controllo = [V, I](int32_t Base, int32_t Numero, const Record_Locale& R, bool Tenuto) {
      return V->Motivo(I, Base, Numero, R, Tenuto);
    };
  }
  return S;
}

bool Scarica_Immagine(Immagine I, const std::string& Coda, const std::string& File, verifica::Definizioni* V,
                      const blocchi::Decodifica& D = nullptr) {
  return blocchi::Scarica(Scarico_Immagine(I, Coda, File, V), D ? D : immagini::Decodificatore(I));
}

blocchi::Scarico Scarico_Elementi(int32_t Indice, verifica::Definizioni* V) {
  return Scarico_Immagine(Immagine::kLayout_Elementi, blocchi::Cifre(Indice, 5),
                          File_Per_Layout(File_Layout_Elementi, Indice), V);
}

// The elements of layout Indice; Prima_Inviata: the request of their first block has left already.
bool Scarica_Elementi(int32_t Indice, verifica::Definizioni* V, bool Prima_Inviata) {
  blocchi::Scarico S = Scarico_Elementi(Indice, V);
  S.Prima_Inviata = Prima_Inviata;
  return blocchi::Scarica(S, immagini::Decodificatore(Immagine::kLayout_Elementi));
}

}  // namespace

std::string File_Per_Layout(const std::string& Modello, int32_t Indice) {
  return vb::Replace(Modello, "###", blocchi::Cifre(Indice, 3));
}

bool Scarica_Aree(verifica::Definizioni* V) {
  return Scarica_Immagine(Immagine::kAree, Libreria_Richiesta(""), File_Aree, V);
}

bool Scarica_Chiavi(const std::string& Libreria, verifica::Definizioni* V) {
  return Scarica_Immagine(Immagine::kChiavi, Libreria_Richiesta(Libreria), File_Chiavi, V);
}

bool Scarica_Sistemi(verifica::Definizioni* V) {
  return Scarica_Immagine(Immagine::kSistemi, Libreria_Richiesta(""), File_Sistemi, V);
}

bool Scarica_Filtri_Utente(verifica::Definizioni* V) {
  return Scarica_Immagine(Immagine::kFiltro_Utente, "", File_Filtro_Utente, V);
}

bool Scarica_Elenco_Layout(verifica::Definizioni* V) {
  // An empty list fetches no per-layout files, whatever an earlier login left here.
  Numero_Indici_Layout = 0;
  const blocchi::Decodifica Layout = immagini::Decodificatore(Immagine::kLayout);
  return Scarica_Immagine(Immagine::kLayout, Libreria_Richiesta(""), File_Layout, V, [&](int32_t b, Record_Locale& R) {
    // The layout's number is not stored (the loader numbers layouts by record); the last one
    // tells how many per-layout files to fetch.
    Numero_Indici_Layout = static_cast<int16_t>(immagini::Numero_Layout_Wire(b));
    return Layout(b, R);
  });
}

bool Scarica_Layout_Elementi(int32_t Indice, verifica::Definizioni* V) {
  return Scarica_Elementi(Indice, V, false);
}

bool Scarica_Drill(int32_t Indice, verifica::Definizioni* V) {
  return Scarica_Immagine(Immagine::kDrill, blocchi::Cifre(Indice, 5), File_Per_Layout(File_Drill, Indice), V);
}

bool Scarica_Utenti_Aree(verifica::Definizioni* V) {
  return Scarica_Immagine(Immagine::kStruttura_Utente, "", File_Struttura_Utente, V);
}

bool Scarica_Valori(const std::string& Libreria, verifica::Definizioni* V) {
  return Scarica_Immagine(Immagine::kValori, Libreria_Richiesta(Libreria), File_Valori, V);
}

void Scarica_Per_Sistema(verifica::Definizioni* V, const std::function<void(int32_t)>& Arrivato) {
  const int32_t Ultimo = std::min<int32_t>(Numero_Indici_Layout, kMassimo_Layout);
  const int32_t Errori_Prima = Errori_Risposta;
  // After a reply error the login stops (and a lost link would make every later request fail in
  // turn, each with its own message): the remaining layouts are not asked for.
  const auto Interrotto = [&] { return !Collegamento_Attivo() || Errori_Risposta != Errori_Prima; };
  bool Inviata = false;
  for (int32_t i = 1; i <= Ultimo && !Interrotto(); ++i) {
    Scarica_Elementi(i, V, Inviata);
    if (Interrotto()) break;
    Scarica_Drill(i, V);
    if (Interrotto() || !Arrivato) continue;
    // The first request of the next layout leaves before this one is handed on: the server makes
    // its reply (the first of a layout, which builds the layout's file) while the caller loads
    // this layout.
    Inviata = i < Ultimo && blocchi::Invia_Prima(Scarico_Elementi(i + 1, V));
    Arrivato(i);
  }
}

}  // namespace kyx
