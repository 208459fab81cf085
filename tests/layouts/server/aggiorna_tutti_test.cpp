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
#include "tests/engine/server/layout_zone_agenti.h"
#include "tests/layouts/server/ambiente_storico.h"
#include "tests/support/disco_pieno.h"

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

  // Favourites 1 .. n copied from the history's pair 1, each with a saved result of one row and
  // an old date.
  std::vector<std::string> Preferiti(int n) {
    data::StaticRecordset uno;
    EXPECT_TRUE(uno.AppendField(data::TextField("c000", 12)).ok());
    EXPECT_TRUE(uno.OpenFabricated().ok());
    (void)uno.AddNew();
    (void)uno.Set("c000", data::Value("9999994"));
    (void)uno.Update();
    std::vector<std::string> preferiti;
    for (int i = 1; i <= n; ++i) {
      const std::string base = Cartella_Preferiti + "Vendite\\KYX_E_" + Numero_Cifre(i, 6);
      std::string layout;
      EXPECT_TRUE(files::read_file(files::native_path(File_Storico(File_Storico_2, 1)), layout));
      EXPECT_TRUE(files::write_file_atomic(files::native_path(base + "_2.DAT"), layout));
      EXPECT_TRUE(uno.Save(files::native_path(base + "_1.DAT")).ok());
      ini::IniFile f(base + "_2.DAT");
      EXPECT_TRUE(f.Write("Q-KRE", "_Data____", kVecchiaData));
      EXPECT_TRUE(f.Write("Q-KRE", "_NKey____", kChiave));
      preferiti.push_back(base + "_2.DAT");
    }
    return preferiti;
  }
  // The run that gives the history its pair 1.
  void Prima_Elaborazione() {
    test::Layout_Zone_Agenti();
    ASSERT_TRUE(Esegui_Elaborazione());
  }
  static std::string Byte(const std::string& file) {
    std::string b;
    files::read_file(files::native_path(file), b);
    return b;
  }
};

TEST_F(AggiornaTutti, AFailedRefreshKeepsItsResultAndTheOthersGoOn) {
  ASSERT_TRUE(Connesso);
  Prima_Elaborazione();
  const int64_t righe = Righe(File_Storico(File_Storico_1, 1));
  ASSERT_GT(righe, 3);
  const std::vector<std::string> preferiti = Preferiti(10);
  ASSERT_FALSE(HasFailure());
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

// "Aggiorna tutti" on a disk that fills as each run's entry is saved into the history (here a
// limit on the size of a file, set as the save begins and lifted once the favourite is done, so
// that every run itself goes through): no run leaves a half entry in the history and no box of its
// own; every favourite keeps its saved result and date byte for byte; the one box at the end names
// them and says that the history could not be saved because the disk is full.
TEST_F(AggiornaTutti, AFullDiskLeavesNoHalfEntryAndTheOneBoxSaysWhatFailedAndWhy) {
  ASSERT_TRUE(Connesso);
  Prima_Elaborazione();
  const std::vector<std::string> preferiti = Preferiti(3);
  ASSERT_FALSE(HasFailure());
  std::vector<std::string> prima;
  for (const std::string& p : preferiti) {
    prima.push_back(Byte(p));
    prima.push_back(Byte(File_Risultato(p)));
  }
  const std::vector<std::string> storico = files::list_files(dir.file("STORICO"), "*");
  ASSERT_EQ(storico, (std::vector<std::string>{"KYX_E_000001_1.DAT", "KYX_E_000001_2.DAT"}));
  const std::string storico_1 = Byte(File_Storico(File_Storico_1, 1));

  agganci_motore::Salva_Layout = [](const std::string& o, int16_t c) {
    rlimit pieno{};
    ::getrlimit(RLIMIT_FSIZE, &pieno);
    pieno.rlim_cur = 512;
    ::setrlimit(RLIMIT_FSIZE, &pieno);
    Salva_Layout(o, c);
  };
  std::vector<std::string> falliti, motivi;
  ASSERT_TRUE(test::Con_Disco_Pieno(RLIM_INFINITY, [&] {
    falliti = Aggiorna_Preferiti(preferiti, [] { test::Disco_Liberato(); }, &motivi);
    return std::string();
  }));
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  EXPECT_EQ(falliti, preferiti);
  const std::string motivo = "Impossibile salvare l'elaborazione nello storico: il disco \xE8 pieno.\r" +
                             files::native_path(Cartella_Storico);
  EXPECT_EQ(motivi, std::vector<std::string>{motivo});
  EXPECT_EQ(Storico_Ultimo, 4);
  EXPECT_EQ(files::list_files(dir.file("STORICO"), "*"), storico);
  EXPECT_TRUE(files::list_files(dir.file("STORICO"), ".*").empty()) << "a temporary stayed";
  EXPECT_TRUE(Byte(File_Storico(File_Storico_1, 1)) == storico_1);
  for (size_t i = 0; i < preferiti.size(); ++i) {
    EXPECT_TRUE(Byte(preferiti[i]) == prima[2 * i]) << preferiti[i];
    EXPECT_TRUE(Byte(File_Risultato(preferiti[i])) == prima[2 * i + 1]) << preferiti[i];
  }
  EXPECT_EQ(Testo_Aggiorna_Tutti({"Zone", "Agenti"}, motivi),
            "Elaborazioni non aggiornate (restano come erano state salvate):\rZone\rAgenti\r\r" + motivo +
                "\rLe elaborazioni salvate prima nello storico restano come erano.");
  EXPECT_EQ(Testo_Aggiorna_Tutti({}, {}), "");
}

}  // namespace
}  // namespace kyx
