#pragma once
// The checks a login makes on every definition record before anything of the download is stored:
// a reply whose head is right but whose payload is garbage decodes into records that look like
// records. Each record is held against what its fields may hold (numbers in their ranges, flag,
// kind and operator letters in their sets, texts without control codes) and against what the
// earlier downloads of the same login delivered (the systems of the list, the keys of each system,
// the areas and the layouts), so that garbage refuses the download instead of reaching the
// definitions database.
#include <bitset>
#include <cstdint>
#include <map>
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
  // A new login to the system `Corrente` (the system of the login reply, always in the list).
  explicit Definizioni(const std::string& Corrente);

  // The keys and values downloads that follow belong to `Sistema` (a code of the systems list).
  void Sistema_In_Corso(const std::string& Sistema);

  // Why the wire record at Base, record `Numero` (from 1) of a download of image I, decoded into
  // `Rec` (`Tenuto`: the decoder keeps it), must not be stored; "" when it may. What an accepted
  // record delivers (a system, a key, an area, a layout) is remembered for the records after it.
  std::string Motivo(immagini::Immagine I, int32_t Base, int32_t Numero, const blocchi::Record_Locale& Rec,
                     bool Tenuto);

  // The same for record `Numero` of a work file extracted whole (the login through the master
  // database), whose wire record is gone: its checks read the local record (the layout number is
  // the record number), and the release and free slots, which never reach a work file, are not
  // checked.
  std::string Motivo_Locale(immagini::Immagine I, int32_t Numero, const std::string& Record);

 private:
  std::string Posto_Libero(int32_t Base) const;
  std::string Sistemi(const blocchi::Record_Locale& Rec);
  std::string Chiavi(const blocchi::Record_Locale& Rec);
  std::string Valori(const blocchi::Record_Locale& Rec);
  std::string Aree(const blocchi::Record_Locale& Rec);
  std::string Layout(int64_t Numero, const blocchi::Record_Locale& Rec);
  std::string Elementi(const blocchi::Record_Locale& Rec);
  std::string Drill(const blocchi::Record_Locale& Rec);
  std::string Filtro(const blocchi::Record_Locale& Rec);
  std::string Rilascio(int32_t Base);
  std::string Struttura(int64_t Area, int64_t Chiave, int64_t Flag) const;
  std::string Record(immagini::Immagine I, int64_t Numero_Layout, const blocchi::Record_Locale& Rec);
  // "" when `Sistema` (trimmed code) has key `Chiave`; else why not, for the field `Nome`.
  std::string Chiave_Di(const std::string& Sistema, int64_t Chiave, const Nome& N) const;

  std::string Corrente_;
  std::string In_Corso_;
  std::set<std::string> Sistemi_;                       // trimmed codes of the list
  std::map<std::string, std::bitset<129>> Chiavi_;      // keys 1..128 by system
  std::bitset<257> Valori_In_Corso_;                    // values 1..256 of the system in course
  int32_t Aree_ = 0;                                    // areas delivered
  int32_t Layout_ = 0;                                  // layouts delivered
  int64_t Ultimo_Layout_ = 0;                           // number of the last layout delivered
  bool Rilascio_Struttura_ = false;                     // the user structure is of our release
};

}  // namespace kyx::verifica
