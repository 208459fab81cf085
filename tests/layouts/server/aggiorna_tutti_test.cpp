// "Aggiorna tutti" against our real data server: ten favourites run again one after another, the
// fourth refused by the server. It keeps its saved result and date, the run goes on, and the
// other nine get their new result and date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/elaborazione.h"
#include "layouts/file_layout.h"
#include "platform/data/static_recordset.h"
#include "platform/ini/ini_file.h"
#include "tests/layouts/server/ambiente_storico.h"

namespace kyx {
namespace {

namespace ds = dataserver;
const char kChiave[] = "A001K007L001";
const char kVecchiaData[] = "01/01/2000 00:00:00";

class AggiornaTutti : public test::AmbienteStorico {
 protected:
  AggiornaTutti() : AmbienteStorico(kChiave) {
    agganci_layout::Segna_Layout = [](const std::string& k) { return k == kChiave; };
  }

  static int64_t Righe(const std::string& file) {
    data::StaticRecordset rs;
    return rs.Load(files::native_path(file)).ok() ? rs.RecordCount() : -1;
  }
};

TEST_F(AggiornaTutti, AFailedRefreshKeepsItsResultAndTheOthersGoOn) {
  ASSERT_TRUE(Connesso);
  Layout_Corrente = 1;
  Liv_Riga_Chiave.fill(-1);
  Liv_Colonna_Chiave.fill(-1);
  Liv_Riga_Chiave[0] = 7;
  Liv_Riga_Chiave[1] = 8;
  Parametri_Valore[0] = "2024";
  ASSERT_TRUE(Esegui_Elaborazione());
  const int64_t righe = Righe(File_Storico(File_Storico_1, 1));
  ASSERT_GT(righe, 3);

  // Ten favourites copied from that pair, each with a saved result of one row and an old date.
  data::StaticRecordset uno;
  ASSERT_TRUE(uno.AppendField(data::TextField("c000", 12)).ok());
  ASSERT_TRUE(uno.OpenFabricated().ok());
  (void)uno.AddNew();
  (void)uno.Set("c000", data::Value("9999994"));
  (void)uno.Update();
  std::vector<std::string> preferiti;
  for (int i = 1; i <= 10; ++i) {
    const std::string base = Cartella_Preferiti + "Vendite\\KYX_E_" + Numero_Cifre(i, 6);
    std::string layout;
    ASSERT_TRUE(files::read_file(files::native_path(File_Storico(File_Storico_2, 1)), layout));
    ASSERT_TRUE(files::write_file_atomic(files::native_path(base + "_2.DAT"), layout));
    ASSERT_TRUE(uno.Save(files::native_path(base + "_1.DAT")).ok());
    ini::IniFile f(base + "_2.DAT");
    ASSERT_TRUE(f.Write("Q-KRE", "_Data____", kVecchiaData));
    ASSERT_TRUE(f.Write("Q-KRE", "_NKey____", kChiave));
    preferiti.push_back(base + "_2.DAT");
  }
  std::string saved_4;
  ASSERT_TRUE(files::read_file(files::native_path(File_Risultato(preferiti[3])), saved_4));

  // The server refuses the layout record of the fourth run.
  ds::Fault rifiuto;
  rifiuto.type = ds::FaultType::kStatus;
  rifiuto.status = '9';
  rifiuto.on = 4;
  server_->Arm(ds::RequestKind::kLayout, rifiuto);
  host.expect("Errore 022 - Richiesta_ESEGUI");
  int ridisegni = 0;
  const std::vector<std::string> falliti = Aggiorna_Preferiti(preferiti, [&] { ++ridisegni; });
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(falliti, std::vector<std::string>{preferiti[3]});
  EXPECT_EQ(ridisegni, 10);

  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(preferiti[static_cast<size_t>(i)]);
    const std::string& p = preferiti[static_cast<size_t>(i)];
    const std::string data = ini::IniFile(p).Read("Q-KRE", "_Data____", "");
    if (i == 3) {
      std::string adesso;
      ASSERT_TRUE(files::read_file(files::native_path(File_Risultato(p)), adesso));
      EXPECT_EQ(adesso, saved_4);
      EXPECT_EQ(data, kVecchiaData);
    } else {
      EXPECT_EQ(Righe(File_Risultato(p)), righe);
      EXPECT_NE(data, kVecchiaData);
    }
  }
  // Every run took its own history number, the refused one too.
  EXPECT_EQ(Storico_Ultimo, 11);
}

}  // namespace
}  // namespace kyx
