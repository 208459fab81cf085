// The rules every export writer follows: columns, title, filter block, headings, row kinds, cell
// texts and the output file.
#include "export/esporta_comune.h"

#include <chrono>
#include <memory>

#include "common/formatta_valore.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "common/testo_valore.h"
#include "common/utilita.h"
#include "engine/stato_motore.h"
#include "export/agganci_esporta.h"
#include "platform/data/forward_recordset.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/vb/vb.h"
#include "platform/zip/shell.h"
#include "platform/host/long_work.h"

namespace kyx {
namespace {

// A null value gives ""; a text value is taken as stored, and any other kind is turned into text
// by AsText.
std::string Testo_Campo(const data::Value& v) {
  if (v.is_null()) return "";
  return v.kind() == data::Value::Kind::Text ? v.text() : v.AsText();
}

// A filter value as the block shows it: its code in display form, one blank, its description.
std::string Valore_Mostrato(int16_t Chiave, const std::string& Valore) {
  return Formatta_Valore(Chiave, Valore, 0, -1, "") + " " + Formatta_Valore(Chiave, Valore, 1, -1, "");
}

}  // namespace

std::vector<int> Colonne_Scritte() {
  std::vector<int> colonne;
  for (int c = 0; c <= Numero_Colonne; ++c) {
    if (Col_Visibile[static_cast<size_t>(c)] == 2) colonne.push_back(c);
  }
  return colonne;
}

// The backslashes in the pattern keep "/", the blank and ":" as written, so the date reads like
// "05/03/2024 14:07" whatever separators the locale uses.
std::string Testo_Titolo(const std::string& Separatore) {
  return Titolo_Programma + Separatore + vb::Trim(Descrizione_Sistema) + Separatore +
         vb::FormatDate(vb::Now(), "dd\\/mm\\/yyyy\\ hh\\:nn");
}

std::string Titolo_Griglia() {
  return agganci_esporta::Titolo_Griglia ? vb::Trim(agganci_esporta::Titolo_Griglia()) : std::string();
}

// The query's order puts all conditions of one key next to each other, which is what lets the loop
// mark a key's first row by comparing it with the key before.
std::vector<Riga_Filtro> Leggi_Filtro(bool Non_Vuoto) {
  std::vector<Riga_Filtro> righe;
  if (Modo_Griglia != 3 || !Cn_MDB0 || !Cn_MDB0->IsOpen()) return righe;
  // The system's code is a text of the profile: its quotes are doubled so that it stays one
  // literal.
  const std::string sql =
      "Select F.KEY as F_KEY,F.OPER as F_OPER,F.VALO_1 as F_VALO_1,F.VALO_2 as F_VALO_2, "
      "K.TESTO as K_TESTO,K.ORDINA "
      "from (FILTRO F left join CHIAVI K on F.KEY=K.IDX) "
      "where F.VALO_1<>'*' and K.VIS='V' and (F.BLOCCO=' ' or F.BLOCCO='B') and (K.SINF='" +
      vb::Replace(Sistema_Informativo, "'", "''") +
      "') "
      "order by K.ORDINA,F.KEY,F.OPER,F.VALO_1,F.VALO_2  ";
  // The reader is owned by Rs_Lavoro while the block is read; lettore borrows it and is valid only
  // until the reset below.
  auto rs = std::make_unique<data::ForwardRecordset>();
  data::ForwardRecordset* lettore = rs.get();
  Rs_Lavoro = std::move(rs);
  // A query that cannot be opened leaves the block empty, as when there is no filter.
  if (lettore->Open(*Cn_MDB0, sql).ok()) {
    int64_t chiave_precedente = 0;
    bool prima = true;
    while (!lettore->AfterLast()) {
      const auto testo = [&](const char* campo) {
        const std::string t = Testo_Campo(lettore->Field(campo));
        return Non_Vuoto ? Testo_Non_Vuoto(t) : vb::RTrim(t);
      };
      const int64_t chiave = lettore->Field("F_KEY").AsInteger();
      const std::string operatore = vb::Trim(Testo_Campo(lettore->Field("F_OPER")));
      Riga_Filtro r;
      // For keys 3, 3, 5 the flags come out true, false, true, so each key's text is shown once.
      r.Prima_Della_Chiave = prima || chiave != chiave_precedente;
      r.Testo_Chiave = testo("K_TESTO");
      // A blank operator is taken as '='.
      r.Operatore = operatore.empty() ? '=' : operatore[0];
      const auto k = static_cast<int16_t>(chiave);
      r.Valore_1 = Valore_Mostrato(k, testo("F_VALO_1"));
      // Only a range ('D') has a second value; other operators leave Valore_2 empty.
      if (r.Operatore == 'D') r.Valore_2 = Valore_Mostrato(k, testo("F_VALO_2"));
      righe.push_back(std::move(r));
      chiave_precedente = chiave;
      prima = false;
      // A failed move ends the read and keeps the rows already taken.
      if (!lettore->MoveNext().ok()) break;
    }
  }
  Rs_Lavoro.reset();
  return righe;
}

// For the heading "Venduto|in euro", Riga 2 skips one bar and gives "in euro"; Riga 3 finds no
// second bar and gives "". The last piece runs to the end because find then returns npos.
std::string Pezzo_Intestazione(int c, int Riga) {
  const std::string intestazione = vb::RTrim(Col_Intestazione[static_cast<size_t>(c)]);
  size_t inizio = 0;
  for (int i = 1; i < Riga; ++i) {
    const size_t barra = intestazione.find('|', inizio);
    if (barra == std::string::npos) return "";
    inizio = barra + 1;
  }
  return intestazione.substr(inizio, intestazione.find('|', inizio) - inizio);
}

// n is counted from 1, so n = 0 gives "" as well.
std::string Carattere_Chiave(const std::string& Chiave, size_t n) {
  return n >= 1 && n <= Chiave.size() ? Chiave.substr(n - 1, 1) : std::string();
}

// A key of 11 characters or fewer, or a blank in position 12, means the level is read from
// character 8.
bool Livello_Esteso(const std::string& Chiave) {
  const std::string c = Carattere_Chiave(Chiave, 12);
  return !c.empty() && c != " ";
}

std::string Livello_Riga(const std::string& Chiave) {
  return Carattere_Chiave(Chiave, Livello_Esteso(Chiave) ? 12 : 8);
}

// Only value columns (Col_Tipo 0) in grid mode 3 are affected. A head row ("1") is always blank; a
// detail row ("2") never is; a subtotal or total row is blank when Col_Totale is 1.
bool Cella_Vuota(int c, const std::string& Chiave) {
  if (Modo_Griglia != 3 || Col_Tipo[static_cast<size_t>(c)] != 0) return false;
  const std::string tipo = Tipo_Riga(Chiave);
  return tipo == "1" || (tipo != "2" && Col_Totale[static_cast<size_t>(c)] == 1);
}

// The row key is passed to Formatta_Valore so that a code can be shown by its row's level.
std::string Testo_Cella(const data::Recordset& Rs, int c, const std::string& Chiave) {
  const auto i = static_cast<size_t>(c);
  const data::Value& v = Rs.Field(c);
  if (v.is_null()) return "";
  if (Col_Tipo[i] == 0) return vb::Trim(Testo_Valore(v, Col_Formato[i]));
  const std::string testo = Testo_Campo(v);
  if (Col_Attributo[i].empty()) return vb::Trim(testo);
  return vb::Trim(Formatta_Valore(0, testo, 0, static_cast<int16_t>(c), Chiave));
}

namespace {
// A count that is unknown or negative counts as no rows, so progress is then shown by rows done
// alone.
int64_t Righe_Griglia() {
  const int64_t n = Rs_Griglia && Rs_Griglia->IsOpen() ? Rs_Griglia->RecordCount() : 0;
  return n > 0 ? n : 0;
}
}  // namespace

// The window's events are pumped every 20 ms until Passo ends on its own thread.
bool Senza_Fermare(const std::function<bool()>& Passo) {
  return host::LongWork::Aside(Passo, [] { host::DoEvents(); }, std::chrono::milliseconds(20));
}

// The pump covers every pass, so its total is the grid's rows times the passes.
Avanzamento_Esportazione::Avanzamento_Esportazione(int Passaggi)
    : righe_(Righe_Griglia()), pompa_(righe_ * Passaggi) {}

void Stato_Esportazione(const std::string& Testo) { host::host().SetPanel("Stato", Testo); }

// The question comes before the open, so declining leaves the existing file untouched. No is the
// default button.
bool Verifica_Destinazione(const std::string& File, files::AtomicFile& Prova) {
  if (files::file_exists(File)) {
    const int risposta = host::MsgBox(File + "  esiste gi\xE0. \rSostituirlo?",
                                      host::vbYesNo + host::vbExclamation + host::vbDefaultButton2,
                                      Titolo_Programma);
    if (risposta != host::vbYes) {
      Stato_Esportazione("Salvataggio non effettuato");
      return false;
    }
  }
  // The old file is replaced only when the new one is complete. A target that cannot be written
  // (read-only, a folder, a folder without rights) is the file "in use" of the system.
  if (!Prova.open(File)) {
    host::MsgBox(File + "\r\xE8 utilizzato da un'altra applicazione.", host::vbCritical, Titolo_Programma);
    Stato_Esportazione("Salvataggio non effettuato");
    return false;
  }
  return true;
}

// The name is trimmed before the checks, and the Segna_Inizio hook runs only once the target is
// accepted.
bool File_Esportazione::Apri(const std::string& File) {
  nome_ = vb::Trim(File);
  if (!Verifica_Destinazione(nome_, file_)) return false;
  if (agganci_esporta::Segna_Inizio) agganci_esporta::Segna_Inizio();
  Stato_Esportazione("Salvataggio " + nome_ + " in corso ...");
  host::DoEvents();
  return true;
}

// Lines always end with CR LF, whatever the platform.
void File_Esportazione::Riga(const std::string& Testo) {
  file_.write(Testo);
  file_.write("\r\n");
}

// When no file of that name is kept, the box has no extra line.
void Scrittura_Non_Riuscita(const std::string& File, int Errore) {
  const std::string nome = vb::Trim(File);
  const std::string conservato = Testo_File_Conservato(nome);
  host::MsgBox(nome + "\r" + Motivo_Scrittura(Errore) + ": il file non \xE8 stato salvato." +
                   (conservato.empty() ? "" : "\r" + conservato),
               host::vbCritical, Titolo_Programma);
  Stato_Esportazione("Salvataggio non effettuato");
}

// The error number is read from the file after the failed commit, so the message names the step
// that failed.
bool File_Esportazione::Chiudi() {
  if (!Senza_Fermare([this] { return file_.commit(); })) {
    // A write that failed (a full disk, a lost device) must not pass for a saved file.
    Scrittura_Non_Riuscita(nome_, file_.error());
    return false;
  }
  Stato_Esportazione("Salvataggio " + nome_ + " completato");
  return true;
}

// The box tells apart an opener that is missing from one that is installed but does not start. The
// xdg-utils hint is added only when the opener is xdg-open.
bool Mostra_Documento(const std::string& File) {
  std::string Errore;
  if (zip::OpenDocument(File, &Errore)) return true;
  const std::string Comando = zip::DocumentOpener();
  const std::string Motivo =
      zip::DocumentOpenerInstalled()
          ? "il programma " + Comando + " non si avvia"
          : "manca il programma che apre i documenti (" + Comando +
                (Comando == "xdg-open" ? ", nel pacchetto xdg-utils" : "") + ")";
  host::MsgBox("Il file " + File + " \xE8 stato salvato, ma non pu\xF2 essere mostrato:\r" + Motivo + ".",
               host::vbExclamation, Titolo_Programma);
  return false;
}

}  // namespace kyx
