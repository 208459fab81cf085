// The options dialog's own commands: the slots of KYX.INI, the folder pictures, the colour and
// font labels, and the maintenance buttons; with the fault fixes of the check (a character the
// scrambling cannot store) and of the folder texts (only a leading program folder is relative).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <map>

#include "common/stato_db.h"
#include "engine/stato_motore.h"
#include "layouts/installa/installa_layout.h"
#include "platform/data/static_recordset.h"
#include "ui/installa_viste.h"
#include "views/agganci_viste.h"
#include "views/griglia.h"
#include "views/stato_griglia.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/table_recordset.h"
#include "platform/host/scripted_dialogs.h"
#include "tests/ui/dialoghi/ambiente_dialoghi.h"
#include "platform/help/help_viewer.h"
#include "platform/ui/pointer.h"
#include "tests/support/guida_prova.h"
#include "ui/dialoghi/folder.h"
#include "ui/mappa_aiuto.h"

namespace kyx::test {
namespace {

using Sezioni = std::map<std::string, std::vector<std::string>>;

// One value read back by the sqlite3 program.
std::string Sqlite3(const std::string& file, const std::string& sql) {
  // Runs the sqlite3 command-line program through the shell, so the test reads the file through a
  // connection of its own rather than through the program's.
  const std::string cmd = "sqlite3 '" + file + "' \"" + sql + "\"";
  std::string out;
  // When popen fails, the result is the empty string.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Base for the command tests. Apri builds the profiles and opens the dialog, Leggi and Modo_File
// look at KYX.INI, and dialoghi holds the scripted answers for the folder, colour and font
// dialogs. Each expect_ call queues one answer, and pending() counts the answers not yet used.
class Comandi : public AmbienteDialoghi {
 protected:
  // Profiles 1 .. n (`uso` listed and the main one, the others not), login with profile `uso`,
  // then "Opzioni".
  FrmOpzioni& Apri(int n, int uso = 1) {
    // Slots are numbered from 1, and slot i gets the user UTENTEi, the name SIi and the
    // description "Sistema i", so a moved slot can be recognised by its user.
    for (int i = 1; i <= n; ++i) {
      Profilo p;
      p.utente = "UTENTE" + std::to_string(i);
      p.nome = "SI" + std::to_string(i);
      p.descrizione = "Sistema " + std::to_string(i);
      // Only the slot in use is marked "S"; every other slot gets "N".
      p.elenco = i == uso ? "S" : "N";
      // Every profile also carries a colour and a history folder, so copies and moves can be
      // checked on keys beyond the main fields.
      p.altre = "Colore 0=00000255-00065280\nCartella Storico=\\Dati\\STORICO\\";
      Scrivi_Profilo(static_cast<int16_t>(i), p);
    }
    // The main slot is written as three digits: uso 3 gives "003".
    Scrivi_Ini("Generale", "Principale", Numero_Cifre(uso, 3));
    int32_t m = 1;
    // The password form is loaded with 1, passed by reference, and the main form is expected to be
    // loaded afterwards.
    frmPassword->Carica(m);
    EXPECT_TRUE(frmBase.Loaded());
    FrmBase& b = *frmBase;
    // A left click on the toolbar's "Opzioni" button opens the dialog under test.
    b.Esegui_Pulsante(b.Toolbar1->Buttons("Opzioni"), ui::vbLeftButton);
    EXPECT_TRUE(frmOpzioni.Loaded());
    // The trace is emptied so that later checks see only what the commands themselves called.
    traccia.clear();
    return *frmOpzioni;
  }
  // Takes a snapshot of every section of KYX.INI as its list of lines, so a whole file can be
  // compared before and after a command.
  static Sezioni Leggi() {
    Sezioni s;
    ini::IniFile f(File_Ini);
    for (const std::string& n : f.SectionNames()) s[n] = f.ReadSection(n);
    return s;
  }
  // Keeps only the permission bits. The stat result is zeroed first, so a failed stat gives 0.
  static mode_t Modo_File() {
    struct stat st {};
    stat(File_Ini.c_str(), &st);
    return st.st_mode & 0777;
  }
  // The folder, colour and font dialogs answer from this queue instead of asking a user.
  host::ScriptedDialogs dialoghi;
};

// ---- Slots ----

class Eliminazione : public Comandi {
 protected:
  // The slot in use is never the one deleted: it is refused (below).
  void Verifica(int elimina, int mostrato) {
    // Four slots. The slot in use is moved away from the one to delete: slot 2 when slot 1 goes,
    // slot 1 otherwise.
    FrmOpzioni& d = Apri(4, elimina == 1 ? 2 : 1);
    while (Profilo_Corrente > elimina) d.UpDown_DownClick();
    while (Profilo_Corrente < elimina) d.UpDown_UpClick();
    ASSERT_EQ(Profilo_Corrente, elimina);
    const Sezioni prima = Leggi();
    // A nonzero elaboration shows that a deletion resets it to 0.
    Elaborazione_Corrente = 4;
    d.cmdElimina_Click();
    const Sezioni dopo = Leggi();
    EXPECT_EQ(Numero_Profili, 3);
    EXPECT_EQ(Profilo_Corrente, mostrato);
    EXPECT_EQ(d.lblNumSi->Caption(), std::to_string(mostrato) + "/3");
    // Sections before the deleted one stay; the later ones take the next one's lines. With elimina
    // 2, "001" keeps "001", "002" gets "003" and "003" gets "004".
    for (int n = 1; n <= 3; ++n) {
      const int origine = n < elimina ? n : n + 1;
      EXPECT_EQ(dopo.at(Numero_Cifre(n, 3)), prima.at(Numero_Cifre(origine, 3))) << n;
    }
    // The old last section stays behind empty, which is why the number of sections does not
    // change.
    EXPECT_TRUE(dopo.at("004").empty());
    EXPECT_EQ(dopo.at("Generale"), prima.at("Generale"));
    EXPECT_EQ(dopo.size(), prima.size());
    // After the rewrite the file is readable and writable by its owner only.
    EXPECT_EQ(Modo_File(), 0600u);
    // The user shown is the one of the slot's old number. Verifica(2,2) shows the new "002", which
    // was "003", so the user is UTENTE3. Verifica(4,3) shows slot 3, which did not move.
    EXPECT_EQ(d.txtUtente->Text(), "UTENTE" + std::to_string(mostrato < elimina ? mostrato : mostrato + 1));
    EXPECT_EQ(Elaborazione_Corrente, 0);
  }
};

TEST_F(Eliminazione, SlotTwoOfFourMovesTheFollowingSectionsDown) { Verifica(2, 2); }
TEST_F(Eliminazione, TheLastSlotShowsTheNewLast) { Verifica(4, 3); }
// With slot 2 in use, deleting slot 1 shows the new slot 1, which was slot 2, with the user
// UTENTE2.
TEST_F(Eliminazione, TheFirstSlotShowsTheOneMovedIntoItsPlace) { Verifica(1, 1); }

// Over a running program the slot in use stays where its windows and databases are: deleting it is
// refused, and deleting a slot before it moves it down, where "Annulla" finds it again.
TEST_F(Eliminazione, TheSlotInUseStaysAndAnnullaGoesOnWithIt) {
  // Four slots with slot 3 in use; the cursor starts on slot 3.
  FrmOpzioni& d = Apri(4, 3);
  ASSERT_EQ(Profilo_Corrente, 3);
  const Sezioni prima = Leggi();
  // The refusal is expected as one message box. pending() falling to 0 proves that the box was
  // shown.
  host.expect("Il sistema informativo in uso\rnon pu\xF2 essere eliminato.");
  d.cmdElimina_Click();
  EXPECT_EQ(host.pending(), 0u);
  // The refusal leaves every section exactly as it was.
  EXPECT_EQ(Leggi(), prima);
  EXPECT_EQ(Numero_Profili, 4);

  // Two steps down go from slot 3 to slot 1.
  d.UpDown_DownClick();
  d.UpDown_DownClick();
  ASSERT_EQ(Profilo_Corrente, 1);
  // Deleting slot 1 moves the slot in use from 3 down to 2.
  d.cmdElimina_Click();
  EXPECT_EQ(Numero_Profili, 3);
  // On leaving, the current slot is the one in use at its new number 2, and its user and system
  // are still those of the old slot 3.
  d.cmdEsci_Click();
  EXPECT_FALSE(frmOpzioni.Loaded());
  EXPECT_EQ(Profilo_Corrente, 2);
  EXPECT_EQ(vb::Trim(Nome_Utente), "UTENTE3");
  EXPECT_EQ(vb::Trim(Sistema_Informativo), "SI3");
}

TEST_F(Comandi, ASectionLongerThanTheTransferBufferMovesCut) {
  // Slot 2 in use and slot 1 deleted: slot 2's section moves down into "001".
  FrmOpzioni& d = Apri(2, 2);
  // 400 keys of 99 characters: far beyond the 32768 characters one transfer holds.
  ini::IniFile f(File_Ini);
  // Keys Extra000 to Extra399, each line about 99 characters (an eight-character key, "=" and 90
  // values): about 39600 characters in all.
  for (int i = 0; i < 400; ++i) f.Write("002", "Extra" + Numero_Cifre(i, 3), std::string(90, 'v'));
  // The number of lines before the move, to show that some were lost.
  const size_t righe_prima = f.ReadSection("002").size();
  d.UpDown_DownClick();
  ASSERT_EQ(Profilo_Corrente, 1);
  d.cmdElimina_Click();
  const std::vector<std::string> mosse = f.ReadSection("001");
  size_t caratteri = 0;
  // Each line is counted with one separator character, the way the transfer buffer holds them.
  for (const std::string& r : mosse) caratteri += r.size() + 1;
  // The moved section is shorter than the original, stays within 32766 characters and goes past
  // 32000, so the buffer was filled rather than left short.
  EXPECT_LT(mosse.size(), righe_prima);
  EXPECT_LE(caratteri, 32766u);
  EXPECT_GT(caratteri, 32000u);
}

TEST_F(Comandi, TheArrowsSaveTheSlotLeftAndStopAtBothEnds) {
  FrmOpzioni& d = Apri(3);
  // Slot 1's description is edited before any arrow is pressed.
  d.txtDescrizioneSi->SetText("Cambiata");
  // At the first slot, "down" neither moves nor saves, so the file still holds "Sistema 1".
  d.UpDown_DownClick();  // slot 1: nothing
  EXPECT_EQ(Profilo_Corrente, 1);
  EXPECT_EQ(Leggi_Ini("001", "Descrizione", ""), "Sistema 1");
  // Leaving slot 1 for slot 2 first saves the edited description into "001", then loads slot 2's
  // fields.
  d.UpDown_UpClick();
  EXPECT_EQ(Profilo_Corrente, 2);
  EXPECT_EQ(Leggi_Ini("001", "Descrizione", ""), "Cambiata");
  EXPECT_EQ(d.txtDescrizioneSi->Text(), "Sistema 2");
  EXPECT_EQ(d.lblNumSi->Caption(), "2/3");
  d.UpDown_UpClick();
  d.UpDown_UpClick();  // slot 3 of 3: nothing
  EXPECT_EQ(Profilo_Corrente, 3);
  // After the moves the dialog is enabled and the pointer is back to the default.
  EXPECT_TRUE(d.Enabled());
  EXPECT_EQ(host.pointer(), host::vbDefault);

  // An invalid slot is not left: its box is marked and nothing is saved.
  const std::string ini = dir.read("KYX.INI");
  // An empty user makes the slot invalid.
  d.txtUtente->SetText("");
  d.UpDown_DownClick();
  EXPECT_EQ(Profilo_Corrente, 3);
  EXPECT_TRUE(FrmOpzioni::Marcata(*d.txtUtente));
  // Adding from an invalid slot is refused too: the count stays at 3.
  d.cmdAggiunta_Click();
  EXPECT_EQ(Numero_Profili, 3);
  EXPECT_EQ(dir.read("KYX.INI"), ini);
}

TEST_F(Comandi, AddingCopiesTheSlotShownWithADescriptionDateThatReloadsEverything) {
  FrmOpzioni& d = Apri(3);
  d.UpDown_UpClick();
  // chk01 marks the slot as "Principale", so the new copy becomes the main slot.
  d.chk01->SetValue(1);  // "Principale"
  Elaborazione_Corrente = 5;
  // Slot 2 is copied into a new slot 4, which becomes current and shown, with its extra keys such
  // as the history folder and the colour.
  d.cmdAggiunta_Click();
  EXPECT_EQ(Numero_Profili, 4);
  EXPECT_EQ(Profilo_Corrente, 4);
  EXPECT_EQ(d.lblNumSi->Caption(), "4/4");
  EXPECT_EQ(d.txtUtente->Text(), "UTENTE2");
  EXPECT_EQ(d.txtDirStorico->Text(), "\\Dati\\STORICO\\");
  // The copy gets the description date 01/01/2000 01:01:01, stored as "20000101010101", while slot
  // 2 keeps its own date.
  EXPECT_EQ(d.txtDataDesc->Text(), "01/01/2000");
  EXPECT_EQ(d.txtOraDesc->Text(), "01:01:01");
  EXPECT_EQ(Leggi_Ini("004", "Data", ""), "20000101010101");
  EXPECT_EQ(Leggi_Ini("004", "Colore 0", ""), "00000255-00065280");
  EXPECT_EQ(Leggi_Ini("002", "Data", ""), "20240305140709");
  EXPECT_EQ(Blocco(4), Blocco(2));
  EXPECT_EQ(Leggi_Ini("Generale", "Principale", ""), "004");
  // Adding resets the current elaboration, as deleting does.
  EXPECT_EQ(Elaborazione_Corrente, 0);
  EXPECT_EQ(Modo_File(), 0600u);
}

// ---- The check refuses what the scrambling cannot store ----

TEST_F(Comandi, ACharacterTheScramblingCannotStoreKeepsTheDialogOpenOnItsBox) {
  using Box = ui::TextBox* FrmOpzioni::*;
  struct Caso {
    Box casella;
    const char* testo;
  };
  FrmOpzioni& d = Apri(1);
  const std::string ini = dir.read("KYX.INI");
  // Each case puts one character the scrambling cannot store into one box: '|' in the connection,
  // '~' in the user, a byte above 127 in the password, '}' in the port.
  for (const Caso& c : {Caso{&FrmOpzioni::txtConnessione, "SERVER|1"}, Caso{&FrmOpzioni::txtUtente, "ROSSI~"},
                        Caso{&FrmOpzioni::txtPassword, "p\xE4sso"}, Caso{&FrmOpzioni::txtPorta, "41}0"}}) {
    SCOPED_TRACE(c.testo);
    // The stored slot is reloaded first, so each case starts from the file and not from the
    // previous case's edits.
    d.Visualizza_Opzioni();
    d.txtDescrizioneSi->SetText("Modificata");
    (d.*c.casella)->SetText(c.testo);
    // Return in the name box runs the check. The dialog must stay loaded and visible, with the
    // offending box marked.
    QTest::keyClick(d.txtNomeSi, Qt::Key_Return);
    ASSERT_TRUE(frmOpzioni.Loaded());
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(FrmOpzioni::Marcata(*(d.*c.casella)));
    // The edits are still there to be corrected, and nothing was stored or applied.
    EXPECT_EQ(d.txtDescrizioneSi->Text(), "Modificata");
    // KYX.INI is unchanged, and no database was opened.
    EXPECT_EQ(dir.read("KYX.INI"), ini);
    EXPECT_FALSE(Contiene("Apri_MDB0"));
  }
  // No message box was shown in any case: the marked box is the only report.
  EXPECT_TRUE(host.shown().empty());
}

// ---- Folder choice ----

TEST_F(Comandi, TheFolderPicturesOpenTheBrowserOnTheBoxAndWriteTheChoiceBack) {
  FrmOpzioni& d = Apri(1);
  // The program folder, which ends in a slash.
  const std::string P = Cartella_Programma;
  files::make_folder(P + "Dati/STORICO/Anno 2024");
  // A name in UTF-8 with accented letters, to show that such names reach the box unchanged.
  files::make_folder(P + "Dati/Citt\xC3\xA0 \xC3\xA9");  // "Città é", as Linux names it (UTF-8)
  TempDir altro;
  // The same program folder text deeper inside another path is not the program folder.
  const std::string copia = altro.path() + P;
  files::make_folder(copia + "Dati");
  struct Caso {
    void (FrmOpzioni::*picture)();
    ui::TextBox* FrmOpzioni::*casella;
    std::string testo, titolo, inizio, scelta, risultato;
  };
  // Each case gives the picture handler, its box, the box's text, the browser's expected title and
  // start folder, the folder chosen, and the box text expected. A chosen folder under the program
  // folder becomes a leading backslash with backslash separators and a trailing backslash. Any
  // other folder keeps its text and only gains the trailing backslash. The program folder named
  // without its slash is not taken as relative. "\\SERVER\SHARE\" is expected to start the browser
  // at "/SERVER/SHARE/".
  const Caso casi[] = {
      {&FrmOpzioni::imgDirStorico_MouseDown, &FrmOpzioni::txtDirStorico, "\\Dati\\", "Cartella storico", P + "Dati/",
       P + "Dati/STORICO/Anno 2024", "\\Dati\\STORICO\\Anno 2024\\"},
      {&FrmOpzioni::imgCartellaSi_MouseDown, &FrmOpzioni::txtCartellaSi, "\\Dati\\", "Cartella dati", P + "Dati/",
       P + "Dati/Citt\xC3\xA0 \xC3\xA9", "\\Dati\\Citt\xC3\xA0 \xC3\xA9\\"},
      {&FrmOpzioni::imgDirPref_MouseDown, &FrmOpzioni::txtDirPref, "\\Dati\\", "Cartella preferiti", P + "Dati/",
       copia + "Dati", copia + "Dati\\"},
      {&FrmOpzioni::imgDirSalva_MouseDown, &FrmOpzioni::txtDirSalva, altro.path() + "/", "Cartella salvataggi",
       altro.path() + "/", P.substr(0, P.size() - 1), P.substr(0, P.size() - 1) + "\\"},
      {&FrmOpzioni::imgDirSalva_MouseDown, &FrmOpzioni::txtDirSalva, "\\\\SERVER\\SHARE\\", "Cartella salvataggi",
       "/SERVER/SHARE/", "/", "/\\"},
      // Cancel leaves the box as it was.
      {&FrmOpzioni::imgDirStorico_MouseDown, &FrmOpzioni::txtDirStorico, "\\Dati\\X\\", "Cartella storico",
       P + "Dati/X/", "", "\\Dati\\X\\"},
  };
  // In each case the box is filled, one answer is queued, and the picture is pressed. Exactly that
  // answer must be used, and the browser opened with the title and start folder of the case.
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.risultato);
    (d.*c.casella)->SetText(c.testo);
    // The empty choice stands for Cancel, which leaves the box as it was.
    dialoghi.expect_folder(c.scelta);
    (d.*c.picture)();
    ASSERT_EQ(dialoghi.pending(), 0u);
    EXPECT_EQ(dialoghi.opened().back().title, c.titolo);
    EXPECT_EQ(dialoghi.opened().back().start, c.inizio);
    EXPECT_EQ((d.*c.casella)->Text(), c.risultato);
  }
  // The chosen folders pass the check as they are: none is offered for creation.
  d.txtDirStorico->SetText("\\Dati\\STORICO\\Anno 2024\\");
  // A folder outside the program folder, given with the trailing backslash the browser added.
  d.txtDirSalva->SetText(copia + "Dati\\");
  bool Esito = false;
  // Esito is set by the check; true means the options passed.
  d.Controlla_Opzioni(false, Esito);
  EXPECT_TRUE(Esito);
  EXPECT_TRUE(host.shown().empty());
}

TEST_F(Comandi, AFolderDeepInAnotherPathIsShownWhole) {
  FrmOpzioni& d = Apri(1);
  // The profile's folders as the dialog shows them: a copy of the program's tree on another disk
  // is not the program folder, and the check finds it as it is, offering to create nothing.
  TempDir altro;
  const std::string copia = altro.path() + Cartella_Programma + "Dati/";
  files::make_folder(copia);
  // The history folder is an absolute path that contains the program folder's text further in, so
  // it is shown whole.
  Cartella_Storico = copia;
  // The favourites folder lies under the program folder. Only its leading program folder becomes a
  // backslash; the rest is shown as stored, giving "\Dati/".
  Cartella_Preferiti = Cartella_Programma + "Dati/";
  d.Visualizza_Opzioni();
  EXPECT_EQ(d.txtDirStorico->Text(), copia);
  EXPECT_EQ(d.txtDirPref->Text(), "\\Dati/");
  bool Esito = false;
  d.Controlla_Opzioni(false, Esito);
  EXPECT_TRUE(Esito);
  EXPECT_TRUE(host.shown().empty());

  // A fixed program folder lets Cartella_Relativa be checked on its own. It matches only at the
  // start, only the whole folder with its slash, and with the same letter case.
  Cartella_Programma = "/opt/kyx/";
  EXPECT_EQ(Cartella_Relativa("/mnt/b/opt/kyx/Dati/"), "/mnt/b/opt/kyx/Dati/");
  EXPECT_EQ(Cartella_Relativa("/opt/kyx/Dati/"), "\\Dati/");
  EXPECT_EQ(Cartella_Relativa("/opt/kyxDati/"), "/opt/kyxDati/");
  EXPECT_EQ(Cartella_Relativa("/OPT/KYX/Dati/"), "/OPT/KYX/Dati/");
}

TEST_F(Comandi, APicturePressOpensTheBrowser) {
  FrmOpzioni& d = Apri(1);
  // The answer is queued before the press, so the browser is expected to open on the press itself,
  // before the release.
  dialoghi.expect_folder("");
  QTest::mousePress(d.imgDirPref, Qt::LeftButton);
  EXPECT_EQ(dialoghi.pending(), 0u);
  QTest::mouseRelease(d.imgDirPref, Qt::LeftButton);
}

// ---- Colours and font ----

TEST_F(Comandi, ColourLabelsChooseTextOrBackgroundAndTheSaveStoresThem) {
  FrmOpzioni& d = Apri(1);
  ui::Label& righe = *d.lblColoreRiga[0];
  ui::Label& livello = *d.lblColoreLiv[19];
  // The starting colours are set so that the colour each dialog opens with is known.
  righe.SetForeColor(0x000000);
  righe.SetBackColor(0xFFFFFF);
  livello.SetForeColor(0x000080);
  livello.SetBackColor(0xC0C0C0);
  struct Caso {
    ui::Label* etichetta;
    int indice, tasto, shift;
    bool livello;
    std::optional<uint32_t> scelta;
    uint32_t testo, sfondo;
  };
  // A left click sets the text colour, a right click the background, and a cancel (nullopt)
  // changes neither. A left click with Ctrl and Shift on a level label opens the colour dialog and
  // sets its text colour.
  const Caso casi[] = {
      {&righe, 0, ui::vbLeftButton, 0, false, 0x0000FF, 0x0000FF, 0xFFFFFF},
      {&righe, 0, ui::vbRightButton, 0, false, 0x00FF00, 0x0000FF, 0x00FF00},
      {&righe, 0, ui::vbLeftButton, 0, false, std::nullopt, 0x0000FF, 0x00FF00},
      // Ctrl with Shift on a level label is not Ctrl alone: the colour dialog opens.
      {&livello, 19, ui::vbLeftButton, ui::vbCtrlMask | ui::vbShiftMask, true, 0x123456, 0x123456,
       livello.BackColor()},
  };
  for (const Caso& c : casi) {
    // The dialog opens on the colour it would change: the text colour for the left button, the
    // background otherwise.
    const uint32_t prima = c.tasto == ui::vbLeftButton ? c.etichetta->ForeColor() : c.etichetta->BackColor();
    dialoghi.expect_colour(c.scelta);
    if (c.livello) {
      d.lblColoreLiv_MouseUp(c.indice, c.tasto, c.shift);
    } else {
      d.lblColoreRiga_MouseUp(c.indice, c.tasto, c.shift);
    }
    ASSERT_EQ(dialoghi.pending(), 0u);
    EXPECT_EQ(dialoghi.opened().back().flags, 3);
    EXPECT_EQ(dialoghi.opened().back().colour, prima);
    EXPECT_EQ(c.etichetta->ForeColor(), c.testo);
    EXPECT_EQ(c.etichetta->BackColor(), c.sfondo);
  }
  // Ctrl and the right button on a level label: nothing opens.
  d.lblColoreLiv_MouseUp(19, ui::vbRightButton, ui::vbCtrlMask);
  // Ctrl and the left button: the label's own font, not stored.
  dialoghi.expect_font(host::FontChoice{"Courier New", true, false, 12});
  // The left button with Ctrl alone opens the font dialog and changes only this label's font.
  d.lblColoreLiv_MouseUp(19, ui::vbLeftButton, ui::vbCtrlMask);
  EXPECT_EQ(dialoghi.opened().back().flags, 1025);
  EXPECT_EQ(livello.font().family(), "Courier New");
  EXPECT_EQ(dialoghi.pending(), 0u);

  // The data font, chosen and then stored with the profile; a cancel changes nothing.
  dialoghi.expect_font(host::FontChoice{"Liberation Serif", false, true, 8.25});
  // The data font's dialog has the title "Scelta del font".
  d.lblFontDati_Click();
  EXPECT_EQ(dialoghi.opened().back().title, "Scelta del font");
  EXPECT_EQ(dialoghi.opened().back().flags, 1025);
  // A cancel is queued for the second click, so the first choice stays, as the stored keys show.
  dialoghi.expect_font(std::nullopt);
  d.lblFontDati_Click();
  EXPECT_EQ(dialoghi.pending(), 0u);
  // The shown options are written into slot 1.
  d.Salva_Opzioni(1);
  // A colour pair is stored as two eight-digit decimals, text then background: 0x0000FF is 255 and
  // 0x00FF00 is 65280.
  EXPECT_EQ(Leggi_Ini("001", "Colore 0", ""), "00000255-00065280");
  // Level label 19 is stored under "ColoreLiv 18": 0x123456 is 1193046 and 0xC0C0C0 is 12632256.
  EXPECT_EQ(Leggi_Ini("001", "ColoreLiv 18", ""), "01193046-12632256");
  EXPECT_EQ(Leggi_Ini("001", "Font Nome", ""), "Liberation Serif");
  EXPECT_EQ(Leggi_Ini("001", "Font Bold", ""), "N");
  EXPECT_EQ(Leggi_Ini("001", "Font Italic", ""), "S");
  // The size is stored with four integer digits and two decimals, so 8.25 becomes "0008.25".
  EXPECT_EQ(Leggi_Ini("001", "Font Size", ""), "0008.25");

  // Read back by the loader into the settings the grid paints with.
  int16_t uno = 1;
  int32_t hDC = 0;
  // Slot 1 is loaded back into the settings; hDC is passed as 0.
  Carica_Opzioni(uno, hDC);
  EXPECT_EQ(Colori[0], 0x0000FF);
  EXPECT_EQ(Colori[1], 0x00FF00);
  // The loader places the level pair under key 18 at index 36, twice the key. This follows the
  // layout that Colori[0] and Colori[1] show for row colour 0.
  EXPECT_EQ(Colori_Livello[36], 0x123456);
  EXPECT_EQ(Font_Nome, "Liberation Serif");
  EXPECT_FALSE(Font_Grassetto);
  EXPECT_TRUE(Font_Corsivo);
  EXPECT_DOUBLE_EQ(Font_Dimensione, 8.25);
}

TEST_F(Comandi, ColoursAndFontChosenAreWhatTheGridPaintsWithOnceApplied) {
  FrmOpzioni& d = Apri(1);
  // The views are installed so that the main window's grid can be painted.
  Installa_Viste();
  d.lblColoreRiga[0]->SetBackColor(0xFFFFFF);
  dialoghi.expect_colour(0x0000C0);  // odd rows on screen: dark red text
  // The left button sets the text colour, and the right button below sets the background.
  d.lblColoreRiga_MouseUp(0, ui::vbLeftButton, 0);
  dialoghi.expect_colour(0xE0FFE0);  // and a pale green background
  d.lblColoreRiga_MouseUp(0, ui::vbRightButton, 0);
  dialoghi.expect_font(host::FontChoice{"Liberation Mono", false, false, 10});
  d.lblFontDati_Click();
  // "Aggiorna" applies the options and closes the dialog.
  d.cmdAggiorna_Click();
  ASSERT_FALSE(frmOpzioni.Loaded());

  // A result of two detail rows in the main window's grid.
  stato_motore::reset();
  stato_griglia::reset();
  Modo_Griglia = 3;
  Numero_Colonne = 1;
  Righe_Intestazione = 1;
  // Columns 0 and 1 get the same visibility, width, type and header; only column 1 gets a key.
  for (int c = 0; c <= 1; ++c) {
    Col_Visibile[c] = 2;
    Col_Larghezza[c] = 1500;
    Col_Chiave[c] = -1;
    Col_Descrizione[c] = -1;
    Col_Tipo[c] = 10;
    Col_Intestazione[c] = "Col " + std::to_string(c);
  }
  Col_Chiave[1] = 1;
  // An in-memory recordset with two text fields and two records, whose second fields are "A" and
  // "B".
  auto rs = std::make_unique<data::StaticRecordset>();
  rs->AppendField(data::TextField("c000", 20));
  rs->AppendField(data::TextField("c001", 50));
  ASSERT_TRUE(rs->OpenFabricated().ok());
  for (const char* codice : {"A", "B"}) {
    rs->AddNew();
    rs->SetText(0, "0000012");
    rs->SetText(1, codice);
    ASSERT_TRUE(rs->Update().ok());
  }
  // The record count and the recordset are handed to the grid; the -1 values are set before
  // painting.
  Numero_Record = 2;
  Rs_Griglia = std::move(rs);
  Prima_Riga = -1;
  Riga_Evidenziata = -1;
  Scorrimento_Colonne = -1;
  Visualizza_Griglia();
  ui::FlexGrid& g = *frmBase->Grid1;
  ASSERT_GE(g.Rows(), 2);
  // Row 1 is the first detail row under the single header row, and it is expected in the chosen
  // colours and font.
  g.SetRow(1);
  g.SetCol(1);
  EXPECT_EQ(g.TextMatrix(1, 1), "A");
  EXPECT_EQ(g.CellForeColor(), 0x0000C0u);
  EXPECT_EQ(g.CellBackColor(), 0xE0FFE0u);
  EXPECT_EQ(g.FontName(), "Liberation Mono");
  // The grid's data and every global state touched here are reset, so later tests start clean.
  Rs_Griglia.reset();
  stato_griglia::reset();
  stato_motore::reset();
  agganci_viste::reset();
}

// ---- Maintenance ----

class Pulizia : public Comandi {
 protected:
  // Creates the folder if needed and writes a one-byte file there.
  void Scrivi_File(const std::string& cartella, const std::string& nome) {
    files::make_folder(cartella);
    files::write_file_atomic(cartella + nome, "x");
  }
};

TEST_F(Pulizia, NoToAnyQuestionChangesNothing) {
  FrmOpzioni& d = Apri(1);
  const std::string storico = Cartella_Programma + "Dati/STORICO/";
  // A history file that a "No" must leave in place.
  Scrivi_File(storico, "KYX_E_1_1.DAT");
  // Nonzero numbers, to show that a "No" resets nothing.
  Elaborazione_Corrente = 7;
  Storico_Ultimo = 9;
  const std::string ini = dir.read("KYX.INI");
  struct Caso {
    void (FrmOpzioni::*comando)();
    const char* domanda;
  };
  for (const Caso& c : {Caso{&FrmOpzioni::cmdDescrizioni_Click, "L'archivio delle descrizioni\rsar\xE0 eliminato\r\r"},
                        Caso{&FrmOpzioni::cmdStorico_Click, "Tutti i dati storici saranno\reliminati\r\r"},
                        Caso{&FrmOpzioni::cmdDettaglio_Click, "Tutti i dati di dettaglio saranno\reliminati\r\r"}}) {
    // Each question is answered No. The expected text is the question followed by the two-line
    // Yes/No legend.
    host.expect(std::string(c.domanda) + "S\xEC = elimina\rNo = nessuna operazione", host::vbNo);
    (d.*c.comando)();
    ASSERT_EQ(host.pending(), 0u);
    // Every question has Yes/No, an exclamation icon and No as the default button, under the title
    // "Q-KRE".
    EXPECT_EQ(host.shown().back().style, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(host.shown().back().title, "Q-KRE");
  }
  EXPECT_EQ(Elaborazione_Corrente, 7);
  EXPECT_EQ(Storico_Ultimo, 9);
  EXPECT_TRUE(files::file_exists(storico + "KYX_E_1_1.DAT"));
  EXPECT_EQ(dir.read("KYX.INI"), ini);
  // An empty trace means that no command opened anything.
  EXPECT_TRUE(traccia.empty());

  // An invalid profile asks nothing.
  d.txtUtente->SetText("");
  // With an empty user no question is queued; the command only marks the box.
  d.cmdStorico_Click();
  EXPECT_TRUE(FrmOpzioni::Marcata(*d.txtUtente));
  EXPECT_TRUE(files::file_exists(storico + "KYX_E_1_1.DAT"));
}

TEST_F(Pulizia, HistoryDeletesOnlyTheSavedElaborationsOfTheFolderShown) {
  FrmOpzioni& d = Apri(1);
  const std::string storico = Cartella_Programma + "Dati/STORICO/";
  for (const char* f : {"KYX_E_1_1.DAT", "KYX_E_1_2.DAT", "KYX_E_27_1.DAT", "KYX_E.TXT", "ALTRO.DAT"})
    Scrivi_File(storico, f);
  // A matching name inside a sub-folder must survive: the deletion does not go into sub-folders.
  Scrivi_File(storico + "SOTTO/", "KYX_E_3_1.DAT");
  // Nonzero numbers, so the reset can be seen.
  Storico_Primo = 5;
  Storico_Ultimo = 27;
  Elaborazione_Corrente = 27;
  // The surrounding spaces in the box are expected to be trimmed, since the deletion works in this
  // folder.
  d.txtDirStorico->SetText(" \\Dati\\STORICO\\ ");
  // Only the opening words of the question are given to the expectation.
  host.expect("Tutti i dati storici saranno", host::vbYes);
  d.cmdStorico_Click();
  // Only the KYX_E_<n>_<n>.DAT files go. KYX_E.TXT and ALTRO.DAT stay, listed in order.
  EXPECT_EQ(files::list_files(storico, "*.*"), (std::vector<std::string>{"ALTRO.DAT", "KYX_E.TXT"}));
  EXPECT_TRUE(files::file_exists(storico + "SOTTO/KYX_E_3_1.DAT"));
  // After the deletion, the first number is 1, the last is 0, and no elaboration is current.
  EXPECT_EQ(Storico_Primo, 1);
  EXPECT_EQ(Storico_Ultimo, 0);
  EXPECT_EQ(Elaborazione_Corrente, 0);
  // Again with nothing to delete: the numbers are still reset.
  Storico_Ultimo = 3;
  host.expect("Tutti i dati storici saranno", host::vbYes);
  d.cmdStorico_Click();
  EXPECT_EQ(Storico_Ultimo, 0);
  EXPECT_EQ(host.pending(), 0u);
}

TEST_F(Pulizia, AHistoryFileThatCannotBeDeletedIsReportedAndTheNumbersStay) {
  if (geteuid() == 0) GTEST_SKIP() << "root deletes from a read-only folder";
  FrmOpzioni& d = Apri(1);
  const std::string storico = Cartella_Programma + "Dati/STORICO/";
  Scrivi_File(storico, "KYX_E_1_1.DAT");
  // A read-only folder makes the deletion of its file fail.
  chmod(storico.c_str(), 0555);
  Storico_Ultimo = 4;
  host.expect("Tutti i dati storici saranno", host::vbYes);
  // A second box is expected, naming the file that could not be deleted.
  host.expect("KYX_E_1_1.DAT\rnon pu\xF2 essere eliminato");
  d.cmdStorico_Click();
  // The permissions are restored right after the command, so the folder can be cleaned up whatever
  // the checks find.
  chmod(storico.c_str(), 0755);
  EXPECT_EQ(host.pending(), 0u);
  // While a file remains, the numbers are left as they were.
  EXPECT_EQ(Storico_Ultimo, 4);
  EXPECT_TRUE(files::file_exists(storico + "KYX_E_1_1.DAT"));
}

// The favourites' two buttons, served by the layout files: a tree of saved elaborations with a
// sub-folder, and a file that is not one of them.
class PuliziaPreferiti : public Pulizia {
 protected:
  // Layout handling is installed. Then the favourites folder and its sub-folder each get two saved
  // files whose year is 2014, and the root also gets a file that is not a saved elaboration.
  void SetUp() override {
    Installa_Layout();
    for (const std::string& c : {radice, sotto}) {
      for (const char* f : {"KYX_E_1_1.DAT", "KYX_E_1_2.DAT"})
        ASSERT_TRUE(files::make_folder(c) && files::write_file_atomic(c + f, "[Q-KRE]\r\n_Anno____=2014\r\n"));
    }
    Scrivi_File(radice, "ALTRO.DAT");
  }
  // Reads the year from a file's "Q-KRE" section, or the empty string when it is missing.
  static std::string Anno(const std::string& file) { return ini::IniFile(file).Read("Q-KRE", "_Anno____", ""); }
  const std::string radice = Cartella_Programma + "Dati/PREFERITI/";
  const std::string sotto = radice + "Vendite/";
};

// Makes a file unchangeable while it lives, for root too: the file system's immutable attribute
// (a file no one may delete or replace); failing that, without root, a read-only folder.
class Bloccato {
 public:
  // cartella_ is the path up to the file's last slash.
  explicit Bloccato(const std::string& file) : file_(file), cartella_(file.substr(0, file.rfind('/'))) {
    // The immutable flag is read and then added through the file system's flag ioctls. On Linux,
    // setting it normally needs root privileges (CAP_LINUX_IMMUTABLE).
    const int fd = ::open(file_.c_str(), O_RDONLY);
    int flag = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flag) == 0) {
      flag |= FS_IMMUTABLE_FL;
      immutabile_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flag) == 0;
    }
    if (fd >= 0) ::close(fd);
    // The read-only folder is tried only without root, since root ignores folder permissions.
    if (!immutabile_ && geteuid() != 0) sola_lettura_ = ::chmod(cartella_.c_str(), 0555) == 0;
  }
  // Undoes whichever lock was taken: the flag is removed, or the folder's permissions go back to
  // 0755.
  ~Bloccato() {
    if (immutabile_) {
      const int fd = ::open(file_.c_str(), O_RDONLY);
      int flag = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flag) == 0) {
        flag &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flag);
      }
      if (fd >= 0) ::close(fd);
    }
    if (sola_lettura_) ::chmod(cartella_.c_str(), 0755);
  }
  // True when either lock holds; otherwise the caller skips the test.
  bool ok() const { return immutabile_ || sola_lettura_; }

 private:
  std::string file_, cartella_;
  // Record which lock was taken, so the destructor undoes only that one.
  bool immutabile_ = false, sola_lettura_ = false;
};

TEST_F(PuliziaPreferiti, NoToEitherQuestionChangesNothing) {
  FrmOpzioni& d = Apri(1);
  Elaborazione_Corrente = 7;
  Anno_Riferimento = 2024;
  // The full texts of the two questions are expected, each answered No.
  host.expect("Tutti i preferiti saranno\reliminati\r\rS\xEC = elimina\rNo = nessuna operazione", host::vbNo);
  d.cmdPreferiti->Click();
  host.expect("L'anno di riferimento\rsar\xE0 impostato con 2024\rsu tutti i preferiti\r\rS\xEC = aggiorna", host::vbNo);
  d.cmdAnnoRiferimento->Click();
  EXPECT_EQ(host.pending(), 0u);
  // The year question has the same style as the others.
  EXPECT_EQ(host.shown().back().style, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
  EXPECT_EQ(Elaborazione_Corrente, 7);
  // The sub-folder's files are still there, and their year is still 2014.
  EXPECT_EQ(files::list_files(sotto, "*"), (std::vector<std::string>{"KYX_E_1_1.DAT", "KYX_E_1_2.DAT"}));
  EXPECT_EQ(Anno(sotto + "KYX_E_1_2.DAT"), "2014");
}

TEST_F(PuliziaPreferiti, YesSetsTheYearAndDeletesTheFavouritesOfEverySubFolder) {
  FrmOpzioni& d = Apri(1);
  Elaborazione_Corrente = 7;
  Anno_Riferimento = 2024;
  // Answered Yes: the year is written into the favourites of the root and of the sub-folder.
  host.expect("L'anno di riferimento", host::vbYes);
  d.cmdAnnoRiferimento->Click();
  EXPECT_EQ(Anno(radice + "KYX_E_1_2.DAT"), "2024");
  EXPECT_EQ(Anno(sotto + "KYX_E_1_2.DAT"), "2024");
  // The file ending in _2 is updated and the one ending in _1 keeps 2014, as the check's message
  // says.
  EXPECT_EQ(Anno(sotto + "KYX_E_1_1.DAT"), "2014") << "only the layout files";
  EXPECT_EQ(Elaborazione_Corrente, 7);

  // Deleting the favourites leaves the root's foreign file and an empty sub-folder.
  host.expect("Tutti i preferiti saranno", host::vbYes);
  d.cmdPreferiti->Click();
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(files::list_files(radice, "*"), std::vector<std::string>{"ALTRO.DAT"});
  EXPECT_TRUE(files::folder_exists(sotto));
  EXPECT_TRUE(files::list_files(sotto, "*").empty());
  // Deleting the favourites resets the current elaboration, while setting the year left it at 7.
  EXPECT_EQ(Elaborazione_Corrente, 0);
}

// Links in the history and favourites folders: two to the folder itself, one to its parent, and
// a hidden one to a folder elsewhere that holds a layout file of the old positional form and its
// saved result. The start's upgrade, "Anno Riferim.", "Pulizia Prefer." and "Aggiorna" each end
// and reach nothing through the links: the files elsewhere stay byte for byte.
TEST_F(PuliziaPreferiti, LinksInTheFoldersLeadNoCommandRoundALoopNorOutOfThem) {
  // An old file: 13 header lines (no columns), no filters, 9 empty level blocks.
  std::string vecchio;
  // The lines of the old form's header, each ended by CR LF.
  for (const char* r : {"Vendite", "[Link]", "Vendite", "01/02/2014 10:00:00", "A001K002L003", "2014", "0", "0", "0",
                        "ASC", "?", "1", "0", "0"})
    vecchio += std::string(r) + "\r\n";
  // Thirty-six empty lines: four for each of the nine level blocks.
  for (int i = 0; i < 36; ++i) vecchio += "\r\n";
  TempDir fuori;
  // The folder outside holds an old layout file and its result, reachable only through the hidden
  // link.
  fuori.write("KYX_E_000001_2.DAT", vecchio);
  fuori.write("KYX_E_000001_1.DAT", "risultato");
  const std::string storico = Cartella_Programma + "Dati/STORICO/";
  // An old layout file placed directly in the favourites folder, to see what the start does with
  // it.
  ASSERT_TRUE(files::make_folder(storico) && files::write_file_atomic(radice + "KYX_E_000002_2.DAT", vecchio));
  for (const std::string& c : {storico, radice}) {
    // loopA and loopB point to the folder itself, and ".link_hidden" to the folder outside. Below,
    // "su" points from the sub-folder to its parent.
    for (const char* l : {"loopA", "loopB"}) ASSERT_EQ(::symlink(".", (c + l).c_str()), 0);
    ASSERT_EQ(::symlink(fuori.path().c_str(), (c + ".link_hidden").c_str()), 0);
  }
  ASSERT_EQ(::symlink("..", (sotto + "su").c_str()), 0);
  // Checks that both files outside are byte for byte the same, naming the step after which they
  // are checked.
  const auto intatti = [&](const char* dopo) {
    EXPECT_EQ(fuori.read("KYX_E_000001_2.DAT"), vecchio) << "after " << dopo;
    EXPECT_EQ(fuori.read("KYX_E_000001_1.DAT"), "risultato") << "after " << dopo;
  };

  FrmOpzioni& d = Apri(1);
  std::string aggiornato;
  files::read_file(radice + "KYX_E_000002_2.DAT", aggiornato);
  // The favourites' own old file must start with the "[Q-KRE]" section after the start, while the
  // files outside, reached only through the link, must stay as written.
  EXPECT_EQ(aggiornato.substr(0, 9), "[Q-KRE]\r\n") << "the start upgraded nothing";
  intatti("the start");
  Anno_Riferimento = 2024;
  host.expect("L'anno di riferimento", host::vbYes);
  // Setting the year updates the sub-folder's layout file and must not follow the links outside.
  d.cmdAnnoRiferimento->Click();
  EXPECT_EQ(Anno(sotto + "KYX_E_1_2.DAT"), "2024");
  intatti("Anno Riferim.");
  host.expect("Tutti i preferiti saranno", host::vbYes);
  // Deleting the favourites empties the sub-folder and must leave the files outside.
  d.cmdPreferiti->Click();
  EXPECT_TRUE(files::list_files(sotto, "*").empty());
  intatti("Pulizia Prefer.");
  // "Aggiorna" closes the dialog, and the files outside must still be untouched.
  d.cmdAggiorna_Click();
  EXPECT_FALSE(frmOpzioni.Loaded());
  intatti("Aggiorna");
  EXPECT_EQ(host.pending(), 0u);
}

TEST_F(PuliziaPreferiti, AFavouriteThatCannotBeChangedIsNamedAndKept) {
  FrmOpzioni& d = Apri(1);
  Anno_Riferimento = 2024;
  const std::string bloccato = sotto + "KYX_E_1_2.DAT";
  {
    // The lock lasts until the end of the block, so it is undone before the checks that follow.
    Bloccato b(bloccato);
    if (!b.ok()) GTEST_SKIP() << "this file system cannot make a file unchangeable";
    host.expect("L'anno di riferimento", host::vbYes);
    // After Yes, a critical box is expected that names the file that could not be updated, with
    // "Il file " before the name.
    host.expect("KYX_E_1_2.DAT\rnon pu\xF2 essere aggiornato");
    d.cmdAnnoRiferimento->Click();
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(host.shown().back().style, host::vbCritical);
    EXPECT_NE(host.shown().back().text.find("Il file "), std::string::npos);

    host.expect("Tutti i preferiti saranno", host::vbYes);
    host.expect("KYX_E_1_2.DAT\rnon pu\xF2 essere eliminato");
    // The deletion fails on the same file and reports it in a critical box as well.
    d.cmdPreferiti->Click();
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(host.shown().back().style, host::vbCritical);
  }
  // The locked file keeps its year, and no temporary file is left beside it.
  EXPECT_EQ(Anno(bloccato), "2014");
  EXPECT_TRUE(files::list_files(sotto, "*.TMP").empty());
}

TEST_F(Pulizia, DetailDataRebuildTheDatabaseAndAFailureIsReported) {
  FrmOpzioni& d = Apri(1);
  for (bool riesce : {true, false}) {
    // The run with db_ok[2] false expects the message "Errore 011 - DB 2" after the question.
    db_ok[2] = riesce;
    traccia.clear();
    Elaborazione_Corrente = 3;
    host.expect("Tutti i dati di dettaglio saranno", host::vbYes);
    if (!riesce) host.expect("Errore 011 - DB 2");
    d.cmdDettaglio_Click();
    EXPECT_EQ(host.pending(), 0u);
    // In both runs the trace holds only the opening of database 2 with "R", and the elaboration is
    // reset.
    EXPECT_EQ(traccia, std::vector<std::string>{"Apri_MDB2 R"});
    EXPECT_EQ(Elaborazione_Corrente, 0);
  }
}

TEST_F(Pulizia, DescriptionsAreMarkedForDownloadAndTheDateReset) {
  FrmOpzioni& d = Apri(1);
  // A real descriptions table: three rows, then none.
  std::unique_ptr<data::Connection> cn;
  auto sq = std::make_unique<data::SqliteConnection>();
  // A real SQLite table with a state and a key, its index, and three rows whose states differ.
  ASSERT_TRUE(sq->Open(dir.file("descr.db"), data::OpenMode::kCreate).ok());
  ASSERT_TRUE(sq->Execute("CREATE TABLE D (Stato TEXT, Chiave TEXT PRIMARY KEY)").ok());
  ASSERT_TRUE(sq->Execute("CREATE INDEX D_L__D ON D (Chiave)").ok());
  ASSERT_TRUE(sq->Execute("INSERT INTO D VALUES ('N','a'),('M','b'),('N','c')").ok());
  cn = std::move(sq);
  Rs_Descrizioni = std::make_unique<data::TableRecordset>();
  // The descriptions recordset is opened on table D with the index name "D_L".
  ASSERT_TRUE(Rs_Descrizioni->Open(*cn, "D", "D_L").ok());
  // Two rounds: the second runs after a row has been deleted, so the marking must work on whatever
  // rows remain.
  for (int giro = 0; giro < 2; ++giro) {
    // The description date is set to a recent value before each round, so its reset can be seen.
    Scrivi_Ini("001", "Data", "20240305140709");
    d.Visualizza_Opzioni();
    Elaborazione_Corrente = 2;
    host.expect("L'archivio delle descrizioni", host::vbYes);
    d.cmdDescrizioni_Click();
    EXPECT_EQ(host.pending(), 0u);
    // Marking every description resets the date to 20000101010101, in the file and in the boxes.
    EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20000101010101");
    EXPECT_EQ(d.txtDataDesc->Text(), "01/01/2000");
    EXPECT_EQ(d.txtOraDesc->Text(), "01:01:01");
    EXPECT_EQ(Elaborazione_Corrente, 0);
    EXPECT_TRUE(d.Enabled());
    EXPECT_TRUE(Contiene("Apri_MDB1"));
    if (giro == 0) {
      ASSERT_TRUE(cn->Execute("DELETE FROM D WHERE Chiave = 'b'").ok());
    }
  }
  // The recordset and the connection are closed before sqlite3 reads the same file.
  Rs_Descrizioni.reset();
  cn->Close();
  // Read back by sqlite3: every remaining row is "A".
  EXPECT_EQ(Sqlite3(dir.file("descr.db"), "SELECT group_concat(Stato || Chiave, ' ') FROM D"), "Aa Ac");

  // A row the database refuses to update: reported, and the date left as it was, since the
  // descriptions were not all marked.
  auto rifiuta = std::make_unique<data::SqliteConnection>();
  ASSERT_TRUE(rifiuta->Open(dir.file("rifiuta.db"), data::OpenMode::kCreate).ok());
  // A CHECK constraint forbids the state "A", so marking the only row fails.
  ASSERT_TRUE(rifiuta->Execute("CREATE TABLE D (Stato TEXT CHECK (Stato <> 'A'), Chiave TEXT PRIMARY KEY)").ok());
  ASSERT_TRUE(rifiuta->Execute("CREATE INDEX D_L__D ON D (Chiave)").ok());
  ASSERT_TRUE(rifiuta->Execute("INSERT INTO D VALUES ('N','a')").ok());
  Rs_Descrizioni = std::make_unique<data::TableRecordset>();
  ASSERT_TRUE(Rs_Descrizioni->Open(*rifiuta, "D", "D_L").ok());
  Scrivi_Ini("001", "Data", "20240305140709");
  host.expect("L'archivio delle descrizioni", host::vbYes);
  // The failure is reported, and the date stays as it was, since not every row was marked.
  host.expect("Errore 010 - DB 1\r");
  d.cmdDescrizioni_Click();
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240305140709");
  EXPECT_TRUE(d.Enabled());
  Rs_Descrizioni.reset();
  rifiuta->Close();

  // The descriptions database cannot be opened: reported, nothing reset but the elaboration.
  db_ok[1] = false;
  Scrivi_Ini("001", "Data", "20240305140709");
  host.expect("L'archivio delle descrizioni", host::vbYes);
  host.expect("Errore 010 - DB 1");
  d.cmdDescrizioni_Click();
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240305140709");
}

// ---- Context help ----

TEST_F(Comandi, F1OverEachAreaOfTheDialogOpensItsTopic) {
  FrmOpzioni& d = Apri(1);
  // Builds the help files in the test folder, so topics can be opened and read.
  ASSERT_TRUE(Crea_Guida(dir.path()));
  struct Caso {
    QWidget* dove;
    const char* argomento;
  };
  // Each area is paired with its topic. A row colour label and a level box share "/11730.htm".
  const Caso casi[] = {
      {d.Release, "/11701.htm"},        {d.UpDown, "/11702.htm"},           {d.cmdAggiunta, "/11703.htm"},
      {d.cmdElimina, "/11704.htm"},     {d.txtConnessione, "/11705.htm"},   {d.imgCartellaSi, "/11706.htm"},
      {d.txtUtente, "/11707.htm"},      {d.txtDirStorico, "/11708.htm"},    {d.txtPassword, "/11709.htm"},
      {d.imgDirPref, "/11710.htm"},     {d.txtDataBaseSQL, "/11711.htm"},   {d.txtDirSalva, "/11712.htm"},
      {d.txtNomeSi, "/11713.htm"},      {d.cmbExtSalva, "/11714.htm"},      {d.txtDescrizioneSi, "/11715.htm"},
      {d.cmbAdatta, "/11716.htm"},      {d.txtOraDesc, "/11717.htm"},       {d.lblFontDati, "/11718.htm"},
      {d.txtElemStorico, "/11719.htm"}, {d.chk01, "/11720.htm"},            {d.chk02, "/11721.htm"},
      {d.txtPrecisioneColore, "/11722.htm"}, {d.chk03, "/11723.htm"},       {d.chk04, "/11724.htm"},
      {d.chk05, "/11725.htm"},          {d.chk06, "/11726.htm"},            {d.chk07, "/11727.htm"},
      {d.chk09, "/11737.htm"},          {d.chk10, "/11738.htm"},            {d.chk08, "/11728.htm"},
      {d.lblColoreRiga[3], "/11730.htm"}, {d.txtLiv[5], "/11730.htm"},      {d.cmdAnnoRiferimento, "/11740.htm"},
      {d.cmdDescrizioni, "/11731.htm"}, {d.cmdStorico, "/11732.htm"},       {d.cmdDettaglio, "/11733.htm"},
      {d.cmdPreferiti, "/11734.htm"},   {d.cmdAggiorna, "/11735.htm"},      {d.cmdEsci, "/11736.htm"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.argomento);
    // The cursor is placed at the centre of the control in screen coordinates; Hook_Aiuto then
    // acts as F1 at that position.
    const QPoint g = c.dove->mapToGlobal(c.dove->rect().center());
    ui::SetCursorPos(g.x(), g.y());
    FrmBase::Hook_Aiuto(d);
    ASSERT_NE(help::OpenViewer(), nullptr);
    EXPECT_EQ(help::OpenViewer()->Topic(), c.argomento);
    // The page holds "Argomento " and the five digits of the topic: "/11701.htm" gives "11701".
    EXPECT_NE(help::OpenViewer()->PageText().find("Argomento " + std::string(c.argomento).substr(1, 5)),
              std::string::npos);
    // Finestra_Aiuto must hold the handle of the viewer that opened.
    EXPECT_EQ(Finestra_Aiuto, help::OpenViewer()->hWnd());
  }
  // Inside the dialog but on no control: the dialog's own topic, the one of "Opzioni".
  const QPoint g = d.mapToGlobal(QPoint(2, d.height() - 3));
  ui::SetCursorPos(g.x(), g.y());
  FrmBase::Hook_Aiuto(d);
  EXPECT_EQ(help::OpenViewer()->Topic(), "/10017.htm");
  // Above the dialog (its title bar on the map): nothing opens.
  delete help::OpenViewer();
  QApplication::processEvents();
  // Ten pixels above the client area, on the title bar.
  const QPoint sopra = d.mapToGlobal(QPoint(100, -10));
  ui::SetCursorPos(sopra.x(), sopra.y());
  FrmBase::Hook_Aiuto(d);
  EXPECT_EQ(help::OpenViewer(), nullptr);
}

}  // namespace
}  // namespace kyx::test
