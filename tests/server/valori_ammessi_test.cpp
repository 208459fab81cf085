// Every value the definitions may legally carry is stored as the loaders store it: a login to our
// real data server serving the "edge" sample (tools/dataserver/generator_edge.cpp), read back from
// KYX_0.MDB with the independent SQLite reader, one row of the table below per value sent. A NUL
// byte on the wire reads as "Ø"; one-letter fields are stored as they come (a few trimmed: an
// empty one becomes a blank); duplicates keep the first; references to what does not exist are
// stored all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/stato_motore.h"
#include "server/collegamento.h"
#include "server/dati_locali.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/server/server_dati.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"
#include "tools/dataserver/store.h"

namespace kyx {
namespace {

namespace ds = dataserver;

// "Ø" as the reader returns it (UTF-8).
const std::string kO = "\xC3\x98";

class ValoriAmmessi : public test::AmbienteCollegamento {
 protected:
  ValoriAmmessi() {
    EXPECT_TRUE(ds::GenerateEdgeSample(dir.file("server.db"), 1).ok());
    server_ = test::Servi_Campione(dir);
    Ini("[001]\nNome=VENDITE\n");
  }
  ~ValoriAmmessi() override {
    sock::reset();
    server_->Stop();
  }

  bool Accedi() {
    int32_t hWnd = 0;
    const bool Esito = Collegamento_Server(hWnd);
    Disconnetti();
    return Esito;
  }

  std::unique_ptr<ds::DataServer> server_;
};

// One value sent and what the definitions database holds for it.
struct Caso {
  std::string campo;   // table and column
  std::string valore;  // the value sent, as generator_edge.cpp names it
  std::string sql;     // the rows it gave
  std::string atteso;  // columns joined by "|", rows by ";"
};

std::string Chiave(const std::string& titolo, const std::string& colonne) {
  return "SELECT " + colonne + " FROM CHIAVI WHERE SINF='LIMITI' AND TESTO='" + titolo + "'";
}
std::string Layout(const std::string& descrizione, const std::string& colonne) {
  return "SELECT " + colonne + " FROM LAYOUT WHERE DESC='" + descrizione + "'";
}
// The elements are those of "Limiti 1", layout 10 (the small sample has nine).
std::string Elemento(const std::string& intestazione, const std::string& colonne) {
  return "SELECT " + colonne + " FROM LAY_ELEM WHERE LAY=10 AND INTE='" + intestazione + "'";
}
std::string Filtri(const std::string& intestazione, int chiave) {
  return "SELECT F.OPER,F.VALO_1,F.VALO_2,F.BLOCCO,F.RELAZ FROM LAY_FILTRO F JOIN LAY_ELEM E ON F.LAY=E.LAY AND "
         "F.IDX=E.IDX WHERE E.LAY=10 AND E.INTE='" +
         intestazione + "' AND F.KEY=" + std::to_string(chiave) + " ORDER BY F.OPER,F.VALO_1,F.VALO_2";
}
std::string Drill(const std::string& descrizione, const std::string& colonne) {
  return "SELECT " + colonne + " FROM LAY_DRILL WHERE K_LAY=10 AND DESC='" + descrizione + "'";
}
// The user's filter rows of a key whose VALO_1 is one of `valori`.
std::string Filtro(int chiave, const std::string& valori) {
  return "SELECT OPER,VALO_1,VALO_2,BLOCCO FROM FILTRO WHERE KEY=" + std::to_string(chiave) + " AND VALO_1 IN (" +
         valori + ") ORDER BY OPER,VALO_1,VALO_2";
}

std::vector<Caso> Casi() {
  std::vector<Caso> c;
  // Keys of LIMITI: every one-letter field as is.
  for (const auto& [v, s] : {std::pair{"S", "S"}, {"N", "N"}, {"blank", " "}, {"NUL", kO.c_str()}, {"X", "X"}}) {
    const std::string x = s;
    c.push_back({"CHIAVI.TOT_1..TOT_4", v, Chiave(std::string("TOT ") + v, "TOT_1,TOT_2,TOT_3,TOT_4"),
                 x + "|" + x + "|" + x + "|" + x});
  }
  for (const auto& [v, s] : {std::pair{"V", "V"}, {"S", "S"}, {"N", "N"}, {"P", "P"}, {"blank", " "},
                             {"NUL", kO.c_str()}, {"X", "X"}}) {
    c.push_back({"CHIAVI.VIS", v, Chiave(std::string("VIS ") + v, "VIS"), s});
  }
  for (const auto& [v, s] : {std::pair{"K", "K"}, {"A", "A"}, {"D", "D"}, {"I", "I"}, {"G", "G"}, {"min a", "a"},
                             {"min k", "k"}, {"blank", " "}, {"NUL", kO.c_str()}, {"Z", "Z"}}) {
    c.push_back({"CHIAVI.KINDB", v, Chiave(std::string("KINDB ") + v, "KINDB"), s});
  }
  for (const char* v : {"1", "2", "3", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "Z"}) {
    c.push_back({"CHIAVI.ATTR", v, Chiave(std::string("ATTR ") + v, "ATTR"), v});
  }
  c.push_back({"CHIAVI.ATTR", "min x", Chiave("ATTR min x", "ATTR"), "x"});
  c.push_back({"CHIAVI.ATTR", "blank", Chiave("ATTR blank", "ATTR"), " "});
  c.push_back({"CHIAVI.ATTR", "NUL", Chiave("ATTR NUL", "ATTR"), kO});
  c.push_back({"CHIAVI.LUN", "0 (kind G)", Chiave("LUN 0", "LUN"), "0"});
  c.push_back({"CHIAVI.LUN", "255 (kind G)", Chiave("LUN 255", "LUN"), "255"});
  c.push_back({"CHIAVI.LUN", "30 (kind K)", Chiave("LUN 30", "KINDB,LUN"), "K|30"});
  c.push_back({"CHIAVI.LUN", "1 (kind D)", Chiave("LUN 1", "KINDB,LUN"), "D|1"});
  c.push_back({"CHIAVI.LUN", "71 (kind K)", Chiave("LUN 71", "KINDB,LUN"), "K|71"});
  c.push_back({"CHIAVI.LUN", "255 (kind A)", Chiave("LUN 255 A", "KINDB,LUN"), "A|255"});
  c.push_back({"CHIAVI.LUN", "71 (kind K, the sales system's key 15)",
               "SELECT TESTO,KINDB,LUN FROM CHIAVI WHERE SINF='VENDITE' AND IDX=15", "Codice lungo|K|71"});
  c.push_back({"CHIAVI.KEY_D", "128", Chiave("KEY_D 128", "KEY_D"), "128"});
  c.push_back({"CHIAVI.KEY_D", "255", Chiave("KEY_D 255", "KEY_D"), "255"});
  c.push_back({"CHIAVI.ORDINA", "ABCDE", Chiave("ORDINA lettere", "ORDINA"), "ABCDE"});
  c.push_back({"CHIAVI.ORDINA", "z 9 y", Chiave("ORDINA miste", "ORDINA"), "z 9 y"});
  c.push_back({"CHIAVI.AREA_1..AREA_5", "TEM, ZZZ, blank, NUL, A", Chiave("AREE varie", "AREA_1,AREA_2,AREA_3,AREA_4,AREA_5"),
               "TEM|ZZZ|   |" + kO + kO + kO + "|A  "});
  c.push_back({"CHIAVI.TESTO/TI_01/FORMATO", "blank",
               "SELECT TESTO,TI_01,FORMATO FROM CHIAVI WHERE SINF='LIMITI' AND ORDINA='VUOTA'", " | | "});
  c.push_back({"CHIAVI", "key 120 twice", "SELECT TESTO,KINDB,LUN FROM CHIAVI WHERE SINF='LIMITI' AND IDX=120",
               "I ultima|I|4"});
  c.push_back({"CHIAVI.IDX", "128", "SELECT TESTO FROM CHIAVI WHERE SINF='LIMITI' AND IDX=128", "Chiave 128"});
  c.push_back({"CHIAVI.IDX", "255", "SELECT TESTO FROM CHIAVI WHERE SINF='LIMITI' AND IDX=255", "Chiave 255"});
  c.push_back({"CHIAVI.TESTO/TI_01", "TAB",
               "SELECT TESTO,TI_01 FROM CHIAVI WHERE SINF='LIMITI' AND TESTO LIKE 'TAB%'", "TAB\tnel titolo|Colonna\tTAB"});
  c.push_back({"VALORI", "1/0, 2/1, 2/5, 256/12", "SELECT IDX,ELEM FROM VALORI WHERE SINF='LIMITI' ORDER BY IDX",
               "1|0;2|1;256|12"});

  // The systems list: the current system keeps its row from the login reply (no SQL database in
  // the profile: a blank), a system's key of kind "I" numbers its slots (the last one; a key that
  // comes twice is skipped whole), a code twice keeps the first; a slot marked in byte 384,
  // without code or with an all-zero key map is not stored.
  c.push_back({"SINF", "every system",
               "SELECT SINF,LIBS1,DBSQL,IDX,IDX_KEY,IDX_MAX FROM SINF ORDER BY SINF",
               "DOPPIO|LIBDO1|KYXDO1|7|-2|0;LIMITI|LIBLIM|KYXLIM|3|120|4;ORDINI|LIBORD|KYXORD|2|7|2;"
               "VENDITE|LIBVEN| |1|13|3"});
  c.push_back({"CHIAVI_EXT", "key map 1, 128, 255, 7 and 0",
               "SELECT KEY_I,KEY_E FROM CHIAVI_EXT WHERE SINF='LIMITI' ORDER BY KEY_I", "1|1;2|128;3|255;128|7"});
  c.push_back({"CHIAVI_EXT", "key map byte 255 names LIMITI's key 255",
               "SELECT C.TESTO FROM CHIAVI_EXT E JOIN CHIAVI C ON C.SINF=E.SINF AND C.IDX=E.KEY_E "
               "WHERE E.SINF='LIMITI' AND E.KEY_I=3",
               "Chiave 255"});
  c.push_back({"CHIAVI_EXT", "DOPPIO twice", "SELECT KEY_I,KEY_E FROM CHIAVI_EXT WHERE SINF='DOPPIO'", "1|1"});
  c.push_back({"CHIAVI_EXT", "systems not stored",
               "SELECT COUNT(*) FROM CHIAVI_EXT WHERE SINF NOT IN ('VENDITE','ORDINI','LIMITI','DOPPIO')", "0"});

  // Areas of the sales system (the small sample has four): every record is a row, codes and
  // orders as they come.
  c.push_back({"AREE", "ORDINA ABCDE", "SELECT AREA,DESC,ORDINA FROM AREE WHERE IDX=5", "LIM|Area ORDINA lettere|ABCDE"});
  c.push_back({"AREE", "code twice", "SELECT IDX,DESC FROM AREE WHERE AREA='TEM' ORDER BY IDX", "1|Tempo;6|Area codice doppio"});
  c.push_back({"AREE", "blank texts", "SELECT AREA,DESC,ORDINA FROM AREE WHERE IDX=7", "   | |zz 9 "});
  c.push_back({"AREE", "NUL texts", "SELECT AREA,DESC,ORDINA FROM AREE WHERE IDX=8",
               kO + kO + kO + "|Area NUL|" + kO + kO + kO + kO + kO});

  // Layouts 10 to 16 ("Limiti 1" to "Limiti 7") and the record after them, numbered 16 again.
  const std::string lettere[7][3] = {{"D", "S", "1"}, {"A", "N", "2"},   {" ", " ", "3"}, {kO, kO, "4"},
                                     {"X", "X", "X"}, {"D", "S", " "}, {"A", "S", kO}};
  for (int n = 1; n <= 7; ++n) {
    const auto& l = lettere[n - 1];
    c.push_back({"LAYOUT.COL_OT/XLSSTD/MODEST", l[0] + "/" + l[1] + "/" + l[2],
                 Layout("Limiti " + std::to_string(n), "IDX,COL_OT,XLSSTD,MODEST"),
                 std::to_string(9 + n) + "|" + l[0] + "|" + l[1] + "|" + l[2]});
  }
  c.push_back({"LAYOUT", "numbers 0, blank texts, parameter keys 0, 1, 99, 255",
               Layout("Limiti 1", "DIM_F,COL_B,COL_O,ORDINA,FONT,XLSRUN,PARM_1,PKEY_1,PARM_2,PKEY_2,PKEY_3,PKEY_4"),
               "0|0|0|ABCDE| |LIBRO.XLS!Macro| |0|Anno|1|99|255"});
  c.push_back({"LAYOUT", "numbers 255, ORDINA z 9 y", Layout("Limiti 2", "DIM_F,COL_B,COL_O,ORDINA"), "255|255|255|z 9 y"});
  c.push_back({"LAYOUT", "last number short of the count: no per-layout files",
               "SELECT L.IDX,(SELECT COUNT(*) FROM LAY_ELEM E WHERE E.LAY=L.IDX),"
               "(SELECT COUNT(*) FROM LAY_DRILL D WHERE D.K_LAY=L.IDX) FROM LAYOUT L WHERE L.DESC='Senza file'",
               "17|0|0"});

  // Elements of "Limiti 1".
  for (const auto& [v, s] : {std::pair{"V", "V"}, {"P", "P"}, {"N", "N"}, {"blank", " "}, {"NUL", kO.c_str()}, {"X", "X"}}) {
    c.push_back({"LAY_ELEM.VIS", v, Elemento(std::string("VIS ") + v, "VIS"), s});
  }
  for (const auto& [v, s] : {std::pair{"T", "T"}, {"S", "S"}, {"U", "U"}, {"blank", " "}, {"NUL", kO.c_str()}, {"X", "X"}}) {
    c.push_back({"LAY_ELEM.TOT", v, Elemento(std::string("TOT ") + v, "TOT"), s});
  }
  for (const char* campo : {"SNINT", "SNTOT"}) {
    for (const auto& [v, s] : {std::pair{"S", "S"}, {"N", "N"}, {"blank", " "}, {"NUL", kO.c_str()}, {"X", "X"}}) {
      c.push_back({std::string("LAY_ELEM.") + campo, v, Elemento(std::string(campo) + " " + v, campo), s});
    }
  }
  c.push_back({"LAY_ELEM.RIG/COL/DIM_S", "255, 255, 32767", Elemento("Numeri alti", "RIG,COL,DIM_S"), "255|255|32767"});
  c.push_back({"LAY_ELEM.RIG/COL/DIM_S", "0, 0, 0", Elemento("Numeri zero", "RIG,COL,DIM_S"), "0|0|0"});
  c.push_back({"LAY_ELEM.SINF/VIS2", "blank", Elemento("VIS V", "SINF,VIS2"), " | "});
  for (const char* s : {"VENDITE", "LIMITI", "NESSUNO"}) {
    c.push_back({"LAY_ELEM.SINF", s, Elemento(std::string("SINF ") + s, "SINF"), s});
  }
  // Its filter parts: "=" and "N" lists split at the separator of the sales system (";"), "R" a
  // range stored as "D", any other operator no row.
  const std::pair<const char*, std::string> operatori[] = {
      {"=", "=|1| | | ;=|9| | | "}, {"N", "N|1| | | ;N|9| | | "}, {"R", "D|1|9| | "}, {"D", ""}, {"X", ""},
      {"blank", ""}, {"NUL", ""}, {"min r", ""}};
  for (int k = 1; k <= 8; ++k) c.push_back({"LAY_FILTRO.OPER", operatori[k - 1].first, Filtri("Filtri OPER", k), operatori[k - 1].second});
  const std::pair<const char*, std::string> blocchi[] = {{"blank", " "}, {"B", "B"}, {"N", "N"}, {"D", "D"},
                                                         {"K", "K"},     {"NUL", kO}, {"X", "X"}};
  for (int k = 1; k <= 7; ++k) {
    c.push_back({"LAY_FILTRO.BLOCCO", blocchi[k - 1].first, Filtri("Filtri BLOCCO", k), "=|V| |" + blocchi[k - 1].second + "| "});
  }
  const std::pair<const char*, std::string> relazioni[] = {{"blank", " "}, {"E", "E"}, {"O", "O"}, {"X", "X"}, {"NUL", kO}};
  for (int k = 1; k <= 5; ++k) {
    c.push_back({"LAY_FILTRO.RELAZ", relazioni[k - 1].first, Filtri("Filtri RELAZ", k), "=|V| | |" + relazioni[k - 1].second});
  }
  const std::pair<const char*, std::string> liste[] = {
      {"= A;B;A", "=|A| | | ;=|B| | | "}, {"= A;", "=| | | | ;=|A| | | "}, {"= ;;", "=| | | | "},
      {"= all blank", "=| | | | "},       {"N X;Y", "N|X| | | ;N|Y| | | "}, {"= ' A ; B'", "=| A| | | ;=| B| | | "},
      {"R 1;9", "D|1|9| | "},             {"R 19", ""},                        {"R 1;9;10", "D|1|9;10| | "}};
  for (int k = 1; k <= 9; ++k) c.push_back({"LAY_FILTRO.VALO_1/VALO_2", liste[k - 1].first, Filtri("Filtri liste", k), liste[k - 1].second});
  for (int k : {0, 1, 99, 255}) c.push_back({"LAY_FILTRO.KEY", std::to_string(k), Filtri("Filtri chiavi", k), "=|K| | | "});
  c.push_back({"LAY_FILTRO", "a part twice", Filtri("Filtri doppi", 1), "=|A| |B|E;=|C| |N|O"});
  for (const char* e : {"Filtri vuoti", "Filtri NUL"}) {
    c.push_back({"LAY_FILTRO", e,
                 "SELECT COUNT(*),(SELECT COUNT(*) FROM LAY_FILTRO F WHERE F.LAY=10 AND F.IDX=E.IDX) FROM LAY_ELEM E "
                 "WHERE E.LAY=10 AND E.INTE='" + std::string(e) + "'",
                 "1|0"});
  }

  // Drill rows of "Limiti 1".
  for (const auto& [v, s] : {std::pair{"D", "D"}, {"blank", " "}, {"NUL", kO.c_str()}, {"X", "X"}, {"N", "N"}}) {
    c.push_back({"LAY_DRILL.ANNULL", v, Drill(std::string("Drill ANNULL ") + v, "ANNULL"), s});
  }
  c.push_back({"LAY_DRILL.LAY", "200 (missing)", Drill("Drill layout mancante", "K_KEY,K_IDX,LAY"), "8|1|200"});
  c.push_back({"LAY_DRILL.LAY", "0", Drill("Drill layout 0", "K_KEY,K_IDX,LAY"), "8|2|0"});
  c.push_back({"LAY_DRILL", "numbers at their ends",
               Drill("Drill numeri alti", "K_KEY,K_IDX,LAY,KEYV1,KEYV9,KEYO1,KEYO9,PRM1,PRM9"),
               "255|32767|255|255|255|255|255| |P9"});
  c.push_back({"LAY_DRILL", "numbers 0", Drill("Drill zero", "K_KEY,K_IDX,LAY,KEYV1,KEYO1"), "0|0|1|0|0"});
  c.push_back({"LAY_DRILL", "a row twice", "SELECT DESC,LAY FROM LAY_DRILL WHERE K_LAY=10 AND K_KEY=7 AND K_IDX=1",
               "Drill ANNULL D|4"});

  // The user's filter: the download turns the operator letters into flag and operator, a value
  // other than "*" is blocked ("B"), "*" keeps its flag; the loader splits lists and ranges.
  c.push_back({"FILTRO", "= A;B;C (and a later A D)", Filtro(1, "'A','B','C'"), "=|A| |B;=|B| |B;=|C| |B"});
  c.push_back({"FILTRO", "= E;E", Filtro(1, "'E'"), "=|E| |B"});
  c.push_back({"FILTRO", "= F; and N all blank", Filtro(1, "'F',' '"), "=| | |B;=|F| |B;N| | |B"});
  c.push_back({"FILTRO", "R 100;200 and 100;200;300", Filtro(1, "'100'"), "D|100|200|B;D|100|200;300|B"});
  c.push_back({"FILTRO", "R 400, D S, X T, NUL U, blank W", Filtro(1, "'400','S','T','U','W'"), ""});
  c.push_back({"FILTRO", "i G", Filtro(1, "'G'"), "=|G| |N"});
  c.push_back({"FILTRO", "r H;J", Filtro(1, "'H'"), "D|H|J|N"});
  c.push_back({"FILTRO", "n K", Filtro(1, "'K'"), "N|K| |N"});
  c.push_back({"FILTRO", "A L", Filtro(1, "'L'"), "=|L| |D"});
  c.push_back({"FILTRO", "B M;P", Filtro(1, "'M'"), "D|M|P|D"});
  c.push_back({"FILTRO", "C Q", Filtro(1, "'Q'"), "N|Q| |D"});
  c.push_back({"FILTRO", "= * K, B * (a range without separator)", Filtro(1, "'*'"), "=|*| |K"});
  c.push_back({"FILTRO", "i * K on a missing key", Filtro(99, "'*'"), "=|*| |N"});
  c.push_back({"FILTRO", "= * on key 0", Filtro(0, "'*'"), "=|*| | "});
  c.push_back({"FILTRO", "= * NUL on key 255", Filtro(255, "'*'"), "=|*| |" + kO});

  // The user's structure: all 32 flag bytes are read (layouts 1 to 256); areas and keys are stored
  // whether they exist or not; a record without flags, area or key is not sent.
  c.push_back({"STRUTTURA", "flag byte 1 = 5, then 3 and 5 again", "SELECT LAY FROM STRUTTURA WHERE AREA=4 AND KEY=1 ORDER BY LAY",
               "1;3;5"});
  c.push_back({"STRUTTURA", "flag bytes 9 and 32", "SELECT LAY FROM STRUTTURA WHERE AREA=4 AND KEY=2 ORDER BY LAY", "65;256"});
  c.push_back({"STRUTTURA", "missing area and key",
               "SELECT AREA,KEY,LAY FROM STRUTTURA WHERE AREA=200 OR KEY=99 ORDER BY AREA", "4|99|1;200|1|1"});
  c.push_back({"STRUTTURA", "no flag, key 0, area 0",
               "SELECT COUNT(*) FROM STRUTTURA WHERE (AREA=4 AND KEY IN (0,3)) OR AREA=0", "0"});
  return c;
}

// The login on the edge sample goes through, says nothing, and stores each value as the table says.
TEST_F(ValoriAmmessi, EveryLegalValueIsStoredAsTheLoadersStoreIt) {
  const bool Collegato = Accedi();
  for (const auto& m : host.shown()) ADD_FAILURE() << "message: " << m.text;
  ASSERT_TRUE(Collegato);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240701120000");
  // The kind-"I" keys of another system leave the current system's alone.
  EXPECT_EQ(Sinf_Idx_Key, 13);
  EXPECT_EQ(Sinf_Idx_Max, 3);
  for (const Caso& c : Casi()) {
    EXPECT_EQ(Db0(c.sql), c.atteso) << c.campo << " " << c.valore << "\n  " << c.sql;
  }
  // The data-set table of LIMITI: a column for each key of kind K, A or D only (not "a", "k",
  // "I", "G", blank, NUL), one per element of each value (none for 0 elements).
  std::string attese = "IDX";
  std::string larghezze;
  for (const char* t : {"KINDB K", "KINDB A", "KINDB D", "LUN 30", "LUN 1", "LUN 71", "LUN 255 A"}) {
    const std::string dove = " FROM CHIAVI WHERE TESTO='" + std::string(t) + "' AND SINF='LIMITI'";
    const std::string k = "K_" + Db0("SELECT substr('00'||IDX,-3)" + dove);
    attese += "|" + k;
    larghezze += "|" + Unisci(test::Sql(Mdb(2), "SELECT instr(sql, 'length(\"" + k + "\") <= " +
                                                    Db0("SELECT LUN" + dove) +
                                                    ")') > 0 FROM sqlite_master WHERE name='KYX_D0_00F_LIMITI'"));
  }
  // Each key column as wide as its key's codes.
  EXPECT_EQ(larghezze, "|1|1|1|1|1|1|1");
  attese += "|V_002_01";
  for (int j = 1; j <= 12; ++j) attese += "|V_256_" + std::string(j < 10 ? "0" : "") + std::to_string(j);
  std::string colonne;
  for (const auto& r : test::Sql(Mdb(2), "PRAGMA table_info(\"KYX_D0_00F_LIMITI\")")) {
    colonne += (colonne.empty() ? "" : "|") + r[1];
  }
  EXPECT_EQ(colonne, attese);
}

// The sales system's key 15 has codes of 71 characters, more than a description's code holds.
// After the login (whose description update leaves out the descriptions of such codes, with its
// one message, and goes on), its data set comes down with every code whole in a column as wide,
// as the server's own table holds them, and a local elaboration by that key groups by the whole
// codes.
TEST_F(ValoriAmmessi, CodesLongerThanADescriptionsCodeDownloadWholeAndElaborate) {
  const std::string server_db = dir.file("server.db");
  const auto Codici_Server = [&](const std::string& sql) { return test::Sql(server_db, sql); };
  const auto lunghi = Codici_Server("SELECT DISTINCT K_015 FROM \"LIBVEN/KYX_D0_00F\" ORDER BY K_015 LIMIT 2");
  ASSERT_EQ(lunghi.size(), 2u);
  ASSERT_EQ(lunghi[0][0].size(), 71u);
  {
    ds::Store store;
    ASSERT_TRUE(store.Open(server_db).ok());
    for (const auto& r : lunghi) {
      ASSERT_TRUE(store.PutDescription(ds::DescriptionRow{ds::sample::kSales, 15, r[0], 1, " ", "Lungo", "20240601000000"}).ok());
    }
  }
  host.expect("Descrizioni non memorizzate: 2\r(codice pi\xF9 lungo di 30 caratteri)");
  int32_t hWnd = 0;
  Connesso = Collegamento_Server(hWnd);
  ASSERT_TRUE(Connesso);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240701120000");
  EXPECT_EQ(Db1("SELECT COUNT(*) FROM KYX_DS_20F WHERE S_DS_KEY=15"), "0");

  // The sales set downloaded (the other systems, whose data sets are on SQL Server, left out).
  ASSERT_TRUE(Apri_MDB2(false, false));
  Menu_Dati m;
  m.Elemento_Nuovo = m.Elemento_Carica = 1;
  ASSERT_TRUE(Registra_Dati_Locali(m, [](const std::string& f, const std::string&) { return f; }));
  ASSERT_TRUE(Cn_MDB2->Execute("DELETE FROM KYX_CARICATI WHERE IDX=1 AND SINF<>'VENDITE'").ok());
  Carica_Dati_Locali(m);
  EXPECT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(Unisci(test::Sql(Mdb(2), "SELECT COUNT(*) FROM KYX_CARICATI WHERE IDX=1 AND NUM_REC>0 AND STATO=' '")), "1");
  const auto locali = test::Sql(Mdb(2), "SELECT K_015 FROM KYX_D0_00F_VENDITE ORDER BY IDX");
  const auto attesi = Codici_Server("SELECT K_015 FROM \"LIBVEN/KYX_D0_00F\" ORDER BY rowid");
  ASSERT_FALSE(attesi.empty());
  EXPECT_EQ(locali, attesi);
  EXPECT_EQ(Unisci(test::Sql(Mdb(2), "SELECT MIN(length(K_015)), MAX(length(K_015)) FROM KYX_D0_00F_VENDITE")), "71|71");

  // Disconnected: the run reads the local set, grouped by key 15 alone.
  Disconnetti();
  Connesso = false;
  stato_motore::reset();
  agganci_motore::reset();
  int salvataggi = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvataggi; };
  Layout_Corrente = 1;
  Liv_Riga_Chiave.fill(-1);
  Liv_Colonna_Chiave.fill(-1);
  Liv_Riga_Chiave[0] = 15;
  Parametri_Valore[0] = "2024";
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(salvataggi, 1);
  // Its detail rows: the level's code column and key as wide as the key, each a whole code of the
  // data set, once.
  EXPECT_EQ(Unisci(test::Sql(Mdb(3), "SELECT type FROM pragma_table_info('DATI') WHERE name IN ('c001','k001')")),
            "TEXT(71);TEXT(71)");
  const auto righe = test::Sql(Mdb(3), "SELECT k001, c001 FROM DATI WHERE c000 = '9999992' ORDER BY k001");
  EXPECT_FALSE(righe.empty());
  const auto distinti = Codici_Server("SELECT DISTINCT K_015 FROM \"LIBVEN/KYX_D0_00F\"");
  for (std::size_t i = 0; i < righe.size(); ++i) {
    const auto& r = righe[i];
    EXPECT_EQ(r[0], r[1]);
    EXPECT_EQ(r[0].size(), 71u) << r[0];
    EXPECT_NE(std::find(distinti.begin(), distinti.end(), std::vector<std::string>{r[0]}), distinti.end()) << r[0];
    if (i > 0) {
      EXPECT_NE(r[0], righe[i - 1][0]);
    }
  }
  stato_motore::reset();
  agganci_motore::reset();
}

// A system with nothing: areas, layouts, user filter and structure end at their first record, the
// systems list has no record to store; the login still goes through, with only its own SINF row.
TEST_F(ValoriAmmessi, ASystemWhoseEveryDownloadEndsAtOnceLogsInEmpty) {
  Sistema_Informativo = ds::edge::kEmpty;
  const bool Collegato = Accedi();
  for (const auto& m : host.shown()) ADD_FAILURE() << "message: " << m.text;
  ASSERT_TRUE(Collegato);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240701120000");
  // Its separator is blank in the login reply: the comma then.
  EXPECT_EQ(Separatore_Valori, ",");
  EXPECT_EQ(Db0("SELECT SINF,LIBS1,DBSQL,IDX,IDX_KEY,IDX_MAX FROM SINF"), "VUOTO|LIBVUO| |6|-2|0");
  for (const char* t : {"CHIAVI_EXT", "CHIAVI", "VALORI", "AREE", "LAYOUT", "LAY_ELEM", "LAY_FILTRO", "LAY_DRILL",
                        "FILTRO", "STRUTTURA"}) {
    EXPECT_EQ(Db0(std::string("SELECT COUNT(*) FROM ") + t), "0") << t;
  }
}

}  // namespace
}  // namespace kyx
