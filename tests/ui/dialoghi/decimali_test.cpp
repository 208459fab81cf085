// With "Precisione 15" off the amounts are exact decimals of 17 digits, 3 after the point, from
// the data server's reply to the local data set and its sums: the same layout run connected and
// then locally on the downloaded set gives the same result, cell for cell, through the windows.
#include <string>
#include <vector>

#include "common/avvio.h"
#include "common/stato.h"
#include "engine/stato_motore.h"
#include "platform/ini/ini_file.h"
#include "tests/db/ambiente_db.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "ui/frm_menu_dati.h"
#include "ui/installa_dati_locali.h"

namespace kyx::test {
namespace {

using Celle = std::vector<std::vector<std::string>>;

class Decimali : public AmbienteServer {
 protected:
  Decimali() {
    Scrivi_Profilo(1, Profilo_Server());
    ini::IniFile(dir.file("KYX.INI")).Write("001", "Precisione 15", "N");
    stato::reset();
    Installa_Finestre();
    Installa_Dati_Locali();
  }
  ~Decimali() override {
    delete frmMenuLivelli.peek();
    delete frmMenuDati.peek();
    Azzera_Motore_Layout();
  }

  // Every cell of the result on show, as its exact text (a decimal's every digit).
  static Celle Risultato() {
    Celle celle;
    data::Recordset& rs = *Rs_Griglia;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
      std::vector<std::string> riga;
      for (int c = 0; c < rs.FieldCount(); ++c) {
        const data::Value& v = rs.Field(c);
        riga.push_back(v.is_number() && v.kind() != data::Value::Kind::Decimal ? "non decimale " + v.AsText()
                                                                                : v.AsText());
      }
      celle.push_back(std::move(riga));
    }
    return celle;
  }
};

TEST_F(Decimali, TheLocalResultIsTheConnectedOneCellForCell) {
  // Amounts nobody picked: up to five hundred thousand million with three places, of both signs, and a
  // customer's two amounts that net to 0.001 (in thousandths, as the server keeps them).
  const std::string vendite = dir.file("server.db");
  for (const char* v : {"V_001_01", "V_001_02", "V_001_03", "V_002_01", "V_002_02", "V_002_03"}) {
    Sql(vendite, std::string("UPDATE \"LIBVEN/KYX_D0_00F\" SET ") + v + " = (rowid * 2654435761 + length('" + v +
                     "') * 97) % 1000003 * 4999999937 % 500000000000000 * (CASE WHEN rowid % 3 = 0 THEN -1 ELSE 1 END)");
  }
  Sql(vendite, "UPDATE \"LIBVEN/KYX_D0_00F\" SET V_001_01 = 100101 WHERE rowid = 5");
  Sql(vendite, "UPDATE \"LIBVEN/KYX_D0_00F\" SET V_001_01 = -100100 WHERE rowid = 6");
  // One amount beyond what a double holds to the thousandth.
  Sql(vendite, "UPDATE \"LIBVEN/KYX_D0_00F\" SET V_001_01 = 9007199254740996, V_001_02 = 9007199254740996, "
               "V_001_03 = 9007199254740996, V_002_01 = 9007199254740996, V_002_02 = 9007199254740996, "
               "V_002_03 = 9007199254740996 WHERE rowid IN (7, 8)");

  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  ASSERT_FALSE(Precisione_15);
  FrmBase& base = *frmBase;
  Esegui_Nodo(base, "A002K007L007");
  ASSERT_TRUE(Rs_Griglia);
  const Celle connesso = Risultato();
  ASSERT_GT(connesso.size(), 3u);

  host.expect("Database SQL KYXORD non disponibile");
  base.Esegui_Pulsante(base.Toolbar1->Buttons("DatiLocali"), ui::vbLeftButton);
  frmMenuDati->Item_Click(2);
  frmMenuDati->cmdEsegui_Click();
  base.Esegui_Pulsante(base.Toolbar1->Buttons("Server"), ui::vbLeftButton);
  ASSERT_FALSE(Connesso);
  Esegui_Nodo(base, "A002K007L007");
  ASSERT_TRUE(Rs_Griglia);
  const Celle locale = Risultato();

  ASSERT_EQ(locale.size(), connesso.size());
  for (size_t r = 0; r < locale.size(); ++r) EXPECT_EQ(locale[r], connesso[r]) << "row " << r;
  // The sums are beyond what a double holds to the thousandth, and every amount is a decimal.
  bool oltre = false;
  for (const auto& riga : locale)
    for (const std::string& cella : riga) {
      EXPECT_EQ(cella.rfind("non decimale", 0), std::string::npos) << cella;
      const size_t punto = cella.find('.');
      oltre = oltre || (punto != std::string::npos && punto >= 13);  // beyond a million million: past a double's thousandths
    }
  EXPECT_TRUE(oltre);
  EXPECT_EQ(host.pending(), 0u);
}

}  // namespace
}  // namespace kyx::test
