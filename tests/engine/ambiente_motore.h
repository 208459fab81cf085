#pragma once
// A program with a real definitions database KYX_0.MDB (made by Apri_MDB0 in the test's data
// folder) holding one small information system "SI1": keys, values, one layout and its elements
// added row by row. The engine's state and slots start clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/formatta_valore.h"
#include "common/modello.h"
#include "common/sostituisci_variabili.h"
#include "common/stato_db.h"
#include "db/mdb0.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/dati_memoria.h"
#include "engine/risultato.h"
#include "engine/stato_motore.h"
#include "tests/db/ambiente_db.h"

namespace kyx::test {

// One element row of the layout; the defaults make a shown column of row 1.
struct E {
  int rig = 1;
  int col = 1;
  std::string calc;
  std::string inte = "";
  std::string vis = "V";
  std::string formato = "";
  std::string tot = "";
  std::string sinf = "";
  int dim_s = 0;
  std::string snint = "";
  std::string sntot = "";
};

class Motore : public AmbienteDb {
 public:
  void SetUp() override {
    stato_motore::reset();
    agganci_motore::reset();
    formatta_valore::reset();
    sostituisci_variabili::reset();
    ASSERT_TRUE(Apri_MDB0(false));
    Sistema_Informativo = "SI1";
    Layout_Corrente = 3;
    Liv_Riga_Chiave.fill(-1);
    Liv_Colonna_Chiave.fill(-1);
    Sistema("SI1", 9, 3, "LIB1");
  }
  void TearDown() override {
    stato_motore::reset();
    agganci_motore::reset();
    formatta_valore::reset();
    sostituisci_variabili::reset();
  }

  // Adds one row through a prepared statement (values bound, never spliced into the SQL).
  static void Riga(const std::string& tabella, const std::vector<std::string>& colonne,
                   const std::vector<data::Value>& valori) {
    std::string sql = "INSERT INTO " + tabella + " (", segnaposti;
    for (size_t i = 0; i < colonne.size(); ++i) {
      sql += (i ? "," : "") + Cn_MDB0->QuoteName(colonne[i]);
      segnaposti += i ? ",?" : "?";
    }
    sql += ") VALUES (" + segnaposti + ")";
    std::unique_ptr<data::Statement> st;
    ASSERT_TRUE(Cn_MDB0->Prepare(sql, &st).ok()) << sql;
    for (size_t i = 0; i < valori.size(); ++i) ASSERT_TRUE(st->Bind(static_cast<int>(i + 1), valori[i]).ok());
    const data::Status s = st->Run();
    ASSERT_TRUE(s.ok()) << s.ToString();
  }

  static void Sistema(const std::string& sinf, int idx_key, int idx_max, const std::string& libreria) {
    Riga("SINF", {"SINF", "LIBS1", "IDX_KEY", "IDX_MAX"}, {sinf, libreria, idx_key, idx_max});
  }
  // A key; `tot` lists the total tables ("13" = TOT_1 and TOT_3).
  static void Chiave(int idx, const std::string& kindb, int lun, const std::string& formato = "",
                     const std::string& tot = "", const std::string& sinf = "SI1") {
    std::vector<std::string> c = {"SINF", "IDX", "KINDB", "LUN", "ATTR", "KEY_D", "FORMATO", "TESTO"};
    std::vector<data::Value> v = {sinf, idx, kindb, lun, "2", 0, formato, "Chiave " + std::to_string(idx)};
    for (char t : tot) {
      c.push_back(std::string("TOT_") + t);
      v.push_back("S");
    }
    Riga("CHIAVI", c, v);
  }
  static void Valore(int idx, const std::string& sinf = "SI1") { Riga("VALORI", {"SINF", "IDX"}, {sinf, idx}); }
  static void Layout(int idx, const std::string& desc = "Vendite", int col_b = 0, int col_o = 0,
                     const std::string& col_ot = "", const std::string& modest = "") {
    Riga("LAYOUT", {"IDX", "DESC", "COL_B", "COL_O", "COL_OT", "MODEST"}, {idx, desc, col_b, col_o, col_ot, modest});
  }
  // Adds element row `idx` of the layout.
  static void Elemento(int layout, int idx, const E& e) {
    Riga("LAY_ELEM", {"LAY", "IDX", "RIG", "COL", "CALC", "INTE", "VIS", "FORMATO", "TOT", "SINF", "DIM_S", "SNINT", "SNTOT"},
         {layout, idx, e.rig, e.col, e.calc, e.inte, e.vis, e.formato, e.tot, e.sinf, e.dim_s, e.snint, e.sntot});
  }
  // Adds the layout's element rows, numbered 1, 2, ... after those it already has.
  void Elementi(const std::vector<E>& righe, int layout = 3) {
    for (const E& e : righe) Elemento(layout, ++indice_, e);
  }
  // The data-set database as a download leaves it: KYX_2.MDB built from the definitions so far
  // (call it once the keys and values are in) with set 1 of `sinf` in the register and no
  // records. A local run refuses a system without any data set.
  static void Dati_Scaricati(const std::string& sinf = "SI1") {
    ASSERT_TRUE(Apri_MDB2(false, false));
    ASSERT_TRUE(MDB2_Aperto());
    Registra_Dati(sinf);
  }
  // A second system SI2 (key 1 of 4 characters, value 1 over the slots of key `chiave_slot`,
  // `slot` of them: the same as SI1's unless given) beside SI1, with a complete data set of each
  // in the rebuilt KYX_2.MDB.
  static void Secondo_Sistema(int chiave_slot = 9, int slot = 3) {
    Sistema("SI2", chiave_slot, slot, "LIB2");
    Chiave(1, "K", 4, "", "", "SI2");
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI2", 1, slot});
    ASSERT_TRUE(Apri_MDB2(true, false));
    Registra_Dati("SI1");
    Registra_Dati("SI2");
  }
  // DATI made anew for a result of one text column, which is its one key too: c000, c001, k001.
  static void Risultato_Una_Chiave() {
    Numero_Colonne = 1;
    Numero_Livelli = 0;
    Col_Tipo = {};
    Col_Tipo[0] = 12;
    Col_Tipo[1] = 10;
    Col_Chiave = {};
    Col_Chiave[1] = 1;
    Crea_Risultato();
  }
  // The copy of DATI begun anew and empty, over DATI's fields (the result made by Crea_Risultato).
  static Dati_Memoria& Copia_Vuota() {
    Dati_Memoria& m = Copia_Dati();
    m = Dati_Memoria{};
    m.campi = Rs_Dati->Fields();
    for (const auto& f : m.campi) m.nomi.push_back(f.name);
    m.prima_k = Rs_Dati->FieldIndex("k001");
    m.celle.Reset(m.nomi.size());
    return m;
  }
  static void Filtro_Utente(int key, const std::string& oper, const std::string& v1) {
    Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {key, oper, v1, "", " "});
  }
  static void Filtro_Layout(int lay, int idx, int key, const std::string& oper, const std::string& v1) {
    Riga("LAY_FILTRO", {"LAY", "IDX", "KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO", "RELAZ"},
         {lay, idx, key, oper, v1, "", " ", " "});
  }

  int indice_ = 0;
};

}  // namespace kyx::test
