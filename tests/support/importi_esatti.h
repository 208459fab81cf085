#pragma once
// Amounts that only an exact decimal keeps, for the tests of every way a value leaves the
// program (the grid, the row filter, the exports, the printed page, the history): the largest of
// 17 digits, neighbours of 2^53 thousandths that one double stands for, a negative one past 10^13,
// and one of 17 digits that a double keeps only to two places. What each must read back as is
// worked out by hand, not by our code.
#include <cstdint>
#include <memory>
#include <string>

#include "common/modello.h"
#include "common/stato.h"
#include "engine/stato_motore.h"
#include "platform/data/static_recordset.h"

namespace kyx::test {

struct Importo_Esatto {
  int64_t millesimi;   // the amount in thousandths
  const char* esatto;  // every digit, plain: "9007199254740.993"
  const char* testo;   // as the format "###,###,###,##0.000" shows it
  const char* doppio;  // the double nearest it, as Python prints it (repr)
};

inline constexpr Importo_Esatto kImporti_Esatti[] = {
    {99'999'999'999'999'999, "99999999999999.999", "99,999,999,999,999.999", "100000000000000.0"},
    {9'007'199'254'740'993, "9007199254740.993", "9,007,199,254,740.993", "9007199254740.992"},
    {9'007'199'254'740'992, "9007199254740.992", "9,007,199,254,740.992", "9007199254740.992"},
    {-10'000'000'000'000'001, "-10000000000000.001", "-10,000,000,000,000.001", "-10000000000000.002"},
    {54'321'098'765'432'109, "54321098765432.109", "54,321,098,765,432.109", "54321098765432.11"},
};
inline constexpr int kNumero_Importi = sizeof kImporti_Esatti / sizeof kImporti_Esatti[0];

// The name of row i (from 0) of the result below: "R1", "R2", ...
inline std::string Nome_Importo(int i) { return "R" + std::to_string(i + 1); }

// A result of one detail row per amount, in grid mode 3: c001 the row's name, c002 the amount in a
// numeric(17,3) field with the format "###,###,###,##0.000", one header line.
inline void Risultato_Importi() {
  auto rs = std::make_unique<data::StaticRecordset>();
  (void)rs->AppendField(data::TextField("c000", 12));
  (void)rs->AppendField(data::TextField("c001", 10));
  (void)rs->AppendField(data::NumericField("c002"));
  (void)rs->OpenFabricated();
  for (int i = 0; i < kNumero_Importi; ++i) {
    (void)rs->AddNew();
    (void)rs->Set(0, data::Value("0000012"));
    (void)rs->Set(1, data::Value(Nome_Importo(i)));
    (void)rs->Set(2, data::Value::Decimal(kImporti_Esatti[i].millesimi));
    (void)rs->Update();
  }
  Numero_Record = static_cast<int32_t>(rs->RecordCount());
  Rs_Griglia = std::move(rs);
  Modo_Griglia = 3;
  Numero_Colonne = 2;
  Righe_Intestazione = 1;
  for (int c = 0; c <= 2; ++c) {
    Col_Visibile[c] = c == 0 ? 0 : 2;
    Col_Ordine[c] = 0;
    Col_Chiave[c] = -1;
    Col_Descrizione[c] = -1;
    Col_Attributo[c] = "";
    Col_Larghezza[c] = 3000;
    Col_Larghezza_Stampa[c] = 3000;
  }
  Col_Tipo[0] = 12;
  Col_Tipo[1] = 10;
  Col_Tipo[2] = 0;
  Col_Allineamento[1] = 1;
  Col_Allineamento[2] = 7;
  Col_Formato[2] = "###,###,###,##0.000";
  Col_Totale[2] = 2;
  Col_Intestazione[1] = "Riga";
  Col_Intestazione[2] = "Importo";
}

}  // namespace kyx::test
