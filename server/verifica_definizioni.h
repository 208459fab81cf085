#pragma once
// The checks a login makes on every definition record before anything of the download is stored:
// a reply whose head is right but whose payload is garbage decodes into records that look like
// records. A record is refused only where it could not be stored or used as the system stores and
// uses it: a number that does not fit its field or leaves the range the system gives it, a text
// with control codes (a TAB only outside the titles and descriptions). Flags, kinds and operators
// take every letter (their readers give the letters they do not know a meaning of their own), and
// the keys, layouts, areas and systems a record names are looked up where they are used, so a real
// server's definitions load whole. The protocol carries no checksum: a garbled byte that gives
// another value a field may hold is stored like any other.
#include <bitset>
#include <cstdint>
#include <set>
#include <string>

#include "server/blocchi.h"
#include "server/immagini_master.h"

namespace kyx::verifica {

// The name of a field in a message ("TOT_3", "KEY del filtro 2"), built only when a check fails.
class Nome {
 public:
  Nome(const char* Testo, int Numero = 0, int Filtro = 0);  // a field's name stands for it
  std::string Testo() const;

 private:
  const char* Testo_;
  int Numero_;  // of a repeated field, 0 = none
  int Filtro_;  // of an element's filter part, 0 = none
};

class Definizioni {
 public:
  // The keys and values downloads that follow belong to `Sistema` (a code of the systems list);
  // it is the system logged in to when it is `Sistema_Informativo` (blanks around aside).
  void Sistema_In_Corso(const std::string& Sistema);

  // Why the wire record at Base, record `Numero` (from 1) of a download of image I, decoded into
  // `Rec` (`Tenuto`: the decoder keeps it), must not be stored; "" when it may.
  std::string Motivo(immagini::Immagine I, int32_t Base, int32_t Numero, const blocchi::Record_Locale& Rec,
                     bool Tenuto);

  // The same for record `Numero` of a work file extracted whole (the login through the master
  // database), whose wire record is gone: its checks read the local record (the layout number is
  // the record number), and the release, which never reaches a work file, is not checked.
  std::string Motivo_Locale(immagini::Immagine I, int32_t Numero, const std::string& Record);

 private:
  std::string Sistemi(const blocchi::Record_Locale& Rec);
  std::string Chiavi(const blocchi::Record_Locale& Rec);
  std::string Valori(const blocchi::Record_Locale& Rec);
  std::string Aree(const blocchi::Record_Locale& Rec);
  std::string Layout(int64_t Numero, const blocchi::Record_Locale& Rec);
  std::string Elementi(const blocchi::Record_Locale& Rec);
  std::string Drill(const blocchi::Record_Locale& Rec);
  std::string Filtro(const blocchi::Record_Locale& Rec);
  std::string Rilascio(int32_t Base);
  std::string Record(immagini::Immagine I, const blocchi::Record_Locale& Rec);
  // "" while the data-set record of the system in course fits one reply; else why not.
  std::string Record_Dati() const;

  std::string In_Corso_;                  // trimmed code of the system whose keys and values come
  int64_t Massima_Chiave_ = 128;          // its highest key number: 128 when logged in to, else 255
  std::bitset<256> Chiavi_In_Corso_;      // its keys 1..255 met so far
  std::set<int64_t> Valori_In_Corso_;     // its value numbers met so far
  int Chiavi_Dati_ = 0;                   // its keys that get a data-set column
  int64_t Record_Dati_ = 0;               // bytes of its data-set record so far
};

}  // namespace kyx::verifica
