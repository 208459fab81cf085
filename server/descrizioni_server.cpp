// Description update from the data server ("k00000" for the server's time, "d00015" for the
// changed rows).
#include "server/descrizioni_server.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "platform/data/collation.h"
#include "platform/data/compaction.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "platform/vb/vb.h"
#include "server/campo.h"
#include "server/risposta.h"
#include "server/socket.h"
#include "platform/host/long_work.h"

namespace kyx {

namespace {

constexpr const char* kMai = "00000000000000";
// Widths of S_DS_CODI and of each S_DS_D_nn.
constexpr std::size_t kLarghezza_Codice = 30;
constexpr std::size_t kLarghezza_Descrizione = 40;
// A row record: status, key, progressive, code length, description length (9 bytes), then the
// code and the description.
constexpr int32_t kTesta_Riga = 9;

// Rows stored between two commits. A commit waits for the disk: once per row, a full update of
// a million rows would spend its time waiting; in one transaction, its pages would pile up for one
// long commit at the end. The rows stored before a failure are committed all the same (see
// Conferma_Descrizioni), as they were row by row.
constexpr int64_t kRighe_Per_Transazione = 100000;
// Blocks one update reads at most (2^24 blocks of 8192 bytes: 128 GiB of descriptions).
constexpr int64_t kMassimo_Blocchi = int64_t{1} << 24;

// The name of description column n (1..16), built once: a new code sets all sixteen.
const std::string& Colonna_Descrizione(int64_t n) {
  static const std::array<std::string, 16> Nomi = [] {
    std::array<std::string, 16> a;
    for (int64_t j = 1; j <= 16; ++j) a[static_cast<std::size_t>(j - 1)] = "S_DS_D_" + Numero_Cifre(j, 2);
    return a;
  }();
  return Nomi[static_cast<std::size_t>(n - 1)];
}

// Opens the transaction the next rows are stored in, unless one is open.
void Inizia() {
  if (Cn_MDB1 && !Cn_MDB1->InTransaction()) Cn_MDB1->BeginTransaction();
}

void Mostra_Conteggio(const std::string& Pannello, int64_t Righe) {
  host::host().SetPanel(Pannello, vb::Format(Righe, "\\ ###,###\\ "));
}

// The window's events while the update stores: a reply that has already arrived is read without
// a wait, and only a wait runs them, so the update itself lets them run at least every
// Intervallo_Eventi_Descrizioni.
std::chrono::steady_clock::time_point Ultimi_Eventi;

void Forse_Eventi() {
  const auto Ora = std::chrono::steady_clock::now();
  if (Ora - Ultimi_Eventi < Intervallo_Eventi_Descrizioni) return;
  host::DoEvents();
  Ultimi_Eventi = std::chrono::steady_clock::now();
}

struct Riga {
  std::string Stato;
  int64_t Chiave = 0;
  int64_t Progressivo = 0;
  std::string Codice;
  std::string Descrizione;
};

// The ordinals of the columns a row sets, looked up once per recordset rather than by name for
// every row.
struct Colonne {
  const data::TableRecordset* Di = nullptr;
  int Stato = -1, Chiave = -1, Codice = -1;
  std::array<int, 16> Descrizioni{};

  void Per(const data::TableRecordset& Rs) {
    if (Di == &Rs) return;
    Di = &Rs;
    Stato = Rs.FieldIndex("S_DS_STAT");
    Chiave = Rs.FieldIndex("S_DS_KEY");
    Codice = Rs.FieldIndex("S_DS_CODI");
    for (int64_t j = 1; j <= 16; ++j) Descrizioni[static_cast<std::size_t>(j - 1)] = Rs.FieldIndex(Colonna_Descrizione(j));
  }
};

// Looked up again at the start of each update and whenever the database is opened again.
Colonne Colonne_Rs;

// Whether a code is certainly not in a table that was empty when the update started, without
// looking it up: the server sends the codes in key order, so each code this update adds is
// mostly after every code it added before, in the order of the table's index (the key, then the
// code as the index compares it: case and trailing blanks aside). A code after the last one added
// cannot be there yet; any other (the same code again, in another letter case, or a code out of
// that order) is looked up as always. Nothing else writes the table while the update runs.
class Codici_Aggiunti {
 public:
  // Off: every row is looked up.
  void Spegni() {
    Attivo_ = false;
    Primo_ = true;
    Ultimo_Codice_.clear();
  }
  void Accendi() {
    Spegni();
    Attivo_ = true;
  }
  bool Attivo() const { return Attivo_; }

  // True when (Chiave, Codice) comes after every code added so far: it is certainly new, and
  // now the last one added.
  bool Aggiungi(int64_t Chiave, std::string_view Codice) {
    if (!Primo_ && (Chiave < Ultima_Chiave_ || (Chiave == Ultima_Chiave_ && data::JetCompare(Codice, Ultimo_Codice_) <= 0)))
      return false;
    Primo_ = false;
    Ultima_Chiave_ = Chiave;
    Ultimo_Codice_.assign(Codice);
    return true;
  }

 private:
  bool Attivo_ = false;
  bool Primo_ = true;
  int64_t Ultima_Chiave_ = 0;
  std::string Ultimo_Codice_;
};

Codici_Aggiunti Aggiunti;

// The insert of the rows that are certainly new (see Codici_Aggiunti): they wait here, kRighe at
// a time, and one statement stores them together, as AddNew / Update on Rs_Descrizioni would
// store them one by one, without filling and copying the recordset's row. A statement per row
// spent a fifth of a full update in starting and ending each run. Whatever reads the table or
// ends the transaction calls Scrivi first: Rs_Descrizioni sees the rows at its next Seek, which
// always reads the table. The statements (one for each number of rows, prepared when first
// needed) are dropped before the connection is opened again and at the end of the update.
class Inserimento_Diretto {
 public:
  static constexpr std::size_t kRighe = 32;
  // Status, key, code and the sixteen descriptions.
  static constexpr std::size_t kColonne = 19;

  // Drops the statements and any rows still waiting.
  void Rilascia() {
    for (auto& St : St_) St.reset();
    Su_ = nullptr;
    In_Attesa_ = 0;
  }

  // Adds the new row (its status, key, code and sixteen descriptions) to those waiting, and
  // stores them when they are kRighe. False when the database refused them.
  bool Inserisci(std::string_view Stato, const data::Value& Chiave, std::string_view Codice,
                 const std::array<std::string, 16>& Descrizioni) {
    if (!Cn_MDB1) return false;
    if (Su_ != Cn_MDB1.get()) {
      Rilascia();
      Su_ = Cn_MDB1.get();
    }
    // As the recordset does: a key outside the column's range leaves it Null, a description too
    // wide refuses the row.
    for (const std::string& d : Descrizioni)
      if (d.size() > kLarghezza_Descrizione) return false;
    data::Value* v = &Valori_[In_Attesa_ * kColonne];
    v[0].AssignText(Stato);
    if (Chiave.kind() == data::Value::Kind::Integer && Chiave.integer() >= -32768 && Chiave.integer() <= 32767)
      v[1].AssignInteger(Chiave.integer());
    else
      v[1].SetNull();
    v[2].AssignText(Codice);
    for (std::size_t j = 0; j < 16; ++j) v[3 + j].AssignText(Descrizioni[j]);
    return ++In_Attesa_ < kRighe || Scrivi();
  }

  // Stores the rows waiting, in the order they came. False when the database refused them.
  bool Scrivi() {
    const std::size_t n = In_Attesa_;
    if (n == 0) return true;
    In_Attesa_ = 0;
    if (!Cn_MDB1 || Su_ != Cn_MDB1.get()) return false;
    std::unique_ptr<data::Statement>& St = St_[n - 1];
    if (!St && !Prepara(n, &St)) return false;
    // The values live in this object until the run is over: read in place.
    for (std::size_t i = 0; i < n * kColonne; ++i) {
      if (!St->BindForRun(static_cast<int>(i + 1), Valori_[i]).ok()) {
        St->Reset();
        return false;
      }
    }
    return St->Run().ok();
  }

 private:
  // The insert of n rows.
  static bool Prepara(std::size_t n, std::unique_ptr<data::Statement>* St) {
    std::string Sql = "INSERT OR FAIL INTO KYX_DS_20F (" + Cn_MDB1->QuoteName("S_DS_STAT") + ", " +
                      Cn_MDB1->QuoteName("S_DS_KEY") + ", " + Cn_MDB1->QuoteName("S_DS_CODI");
    for (int64_t j = 1; j <= 16; ++j) Sql += ", " + Cn_MDB1->QuoteName(Colonna_Descrizione(j));
    Sql += ") VALUES ";
    for (std::size_t r = 0; r < n; ++r) {
      Sql += r == 0 ? "(" : ", (";
      for (std::size_t c = 0; c < kColonne; ++c) Sql += (c == 0 ? "?" : ", ?") + std::to_string(r * kColonne + c + 1);
      Sql += ")";
    }
    if (!Cn_MDB1->Prepare(Sql, St).ok() || !*St) {
      St->reset();
      return false;
    }
    return true;
  }

  std::array<std::unique_ptr<data::Statement>, kRighe> St_;
  const data::Connection* Su_ = nullptr;
  std::size_t In_Attesa_ = 0;
  std::array<data::Value, kRighe * kColonne> Valori_;
};

Inserimento_Diretto Diretto;

// The codes this update marked "A" (deleted), as (key, code): at its end they are deleted one by
// one through the index, so that the file put in place needs no pass over the whole table to look
// for them. A key outside the key column's range is stored as Null and cannot be looked up: the
// pass over the table then does it, as before.
class Codici_Annullati {
 public:
  // Kept from Accendi to Spegni (the server's update); a row applied by itself is not kept.
  void Accendi() {
    Spegni();
    Attivo_ = true;
  }
  void Spegni() {
    Attivo_ = false;
    Codici_.clear();
    Solo_Per_Chiave_ = true;
  }
  void Segna(int64_t Chiave, std::string_view Codice) {
    if (!Attivo_) return;
    if (Chiave < -32768 || Chiave > 32767) Solo_Per_Chiave_ = false;
    Codici_.emplace_back(Chiave, std::string(Codice));
  }
  // Deletes the rows marked "A" among the codes marked. True when every row marked "A" in the
  // table is gone (the table held none when the update started); False when the pass over the
  // table is still needed, or the database refused a deletion.
  template <typename Pompa>
  bool Togli(Pompa&& Pompa_Eventi) {
    if (!Attivo_ || !Solo_Per_Chiave_ || !Cn_MDB1) return false;
    if (Codici_.empty()) return true;
    std::unique_ptr<data::Statement> St;
    if (!Cn_MDB1->Prepare("DELETE FROM KYX_DS_20F WHERE " + Cn_MDB1->QuoteName("S_DS_KEY") + " = ?1 AND " +
                              Cn_MDB1->QuoteName("S_DS_CODI") + " = ?2 AND " + Cn_MDB1->QuoteName("S_DS_STAT") +
                              " = 'A' COLLATE BINARY",
                          &St)
             .ok() ||
        !St)
      return false;
    data::Value Chiave, Codice;
    for (const auto& [k, c] : Codici_) {
      Chiave.AssignInteger(k);
      Codice.AssignText(c);
      if (!St->BindForRun(1, Chiave).ok() || !St->BindForRun(2, Codice).ok() || !St->Run().ok()) return false;
      Pompa_Eventi();
    }
    return true;
  }

 private:
  bool Attivo_ = false;
  std::vector<std::pair<int64_t, std::string>> Codici_;
  bool Solo_Per_Chiave_ = true;
};

Codici_Annullati Annullati;

// A code that is certainly new, gathered from its consecutive rows (the server sends the rows of a
// code one after the other, in the order of their progressive) and stored by one insert when a row
// of another code comes, or at the end of the block: the same row as its first row's insert and
// the updates of the rows after it would leave, without looking it up and rewriting it once per
// description.
class Codice_In_Attesa {
 public:
  // Whether `r`, cut to `Codice`, is a further row of the code held: the same key and the same
  // bytes (a code the index takes as equal but written otherwise is looked up, as always).
  bool Stesso(const Riga& r, std::string_view Codice) const {
    return Presente_ && r.Chiave == Chiave_ && Codice == Codice_;
  }

  // Starts the row of a new code with its first row: the status only from a progressive 1 (the
  // row keeps " " otherwise), the descriptions empty but the one it names.
  void Inizia(const Riga& r, std::string_view Codice, std::string_view Descrizione) {
    Presente_ = true;
    Chiave_ = r.Chiave;
    Codice_.assign(Codice);
    Stato_ = r.Progressivo == 1 && r.Stato.size() <= 1 ? r.Stato : std::string(" ");
    for (std::string& d : Descrizioni_) d.clear();
    Descrizioni_[static_cast<std::size_t>(r.Progressivo - 1)].assign(Descrizione);
  }

  // A further row, as Applica's update of the stored row would apply it.
  void Applica(const Riga& r, std::string_view Descrizione) {
    if (r.Progressivo == 1) {
      // A code that comes back after its deletion starts clean.
      if (r.Stato == " " && Stato_ == "A") {
        for (std::string& d : Descrizioni_) d.clear();
      }
      if (r.Stato.size() <= 1) Stato_ = r.Stato;
    }
    Descrizioni_[static_cast<std::size_t>(r.Progressivo - 1)].assign(Descrizione);
  }

  // Stores the row held, if any. False when the database refused it.
  bool Memorizza() {
    if (!Presente_) return true;
    Presente_ = false;
    Chiave_Valore_.AssignInteger(Chiave_);
    if (Stato_ == "A") Annullati.Segna(Chiave_, Codice_);
    return Diretto.Inserisci(Stato_, Chiave_Valore_, Codice_, Descrizioni_);
  }

  void Scarta() { Presente_ = false; }

 private:
  bool Presente_ = false;
  int64_t Chiave_ = 0;
  std::string Codice_;
  std::string Stato_;
  std::array<std::string, 16> Descrizioni_;
  data::Value Chiave_Valore_;
};

Codice_In_Attesa In_Attesa;

// Rows left out since the count was last reported because their code does not fit the code column.
int64_t Codici_Troppo_Lunghi = 0;

// Applies one row to KYX_DS_20F. False when the database refused it.
bool Applica(const Riga& r) {
  // A code longer than the code column (trailing blanks aside) is left out and counted: cut to
  // the column, two codes that share their first characters would overwrite each other's
  // descriptions. Refusing it would stop the whole update, and every later login with it.
  const size_t Fine = r.Codice.find_last_not_of(' ');
  if (Fine != std::string::npos && Fine >= kLarghezza_Codice) {
    ++Codici_Troppo_Lunghi;
    return true;
  }
  const std::string_view Codice = std::string_view(r.Codice).substr(0, kLarghezza_Codice);
  data::TableRecordset& Rs = *Rs_Descrizioni;
  Colonne& C = Colonne_Rs;
  C.Per(Rs);
  // A longer description from the server is cut to its column.
  std::string_view Descrizione = std::string_view(r.Descrizione).substr(0, kLarghezza_Descrizione);
  // A deleted row ("A") clears the single description it names; progressive 1 carries the
  // deletion of the whole code through its status.
  if (r.Stato == "A" && r.Progressivo >= 2) Descrizione = " ";

  // A further row of the new code held: gathered into it.
  if (In_Attesa.Stesso(r, Codice)) {
    In_Attesa.Applica(r, Descrizione);
    return true;
  }
  // Any other row comes after the code held: that one is stored first.
  if (!In_Attesa.Memorizza()) return false;
  // A code after every code this update added, in a table that started empty, is not there.
  if (Aggiunti.Attivo() && Aggiunti.Aggiungi(r.Chiave, Codice)) {
    In_Attesa.Inizia(r, Codice, Descrizione);
    // A key the key column cannot hold is stored as Null at once: no lookup finds that row again.
    if (r.Chiave < -32768 || r.Chiave > 32767) return In_Attesa.Memorizza();
    return true;
  }
  // The key values live from row to row, so that neither they nor the row's texts are built
  // anew for every description: a full reload stores a million of them.
  static data::Value Chiave[2];
  Chiave[0].AssignInteger(r.Chiave);
  Chiave[1].AssignText(Codice);
  // The lookup reads the table: the new rows waiting go in first.
  if (!Diretto.Scrivi() || !Rs.Seek(Chiave, 2)) return false;
  if (Rs.AfterLast()) {
    if (!Rs.AddNew()) return false;
    Rs.SetText(C.Stato, " ");
    Rs.Set(C.Chiave, Chiave[0]);
    Rs.Set(C.Codice, Chiave[1]);
    for (const int d : C.Descrizioni) Rs.SetText(d, "");
  }
  if (r.Progressivo == 1) {
    // A code that comes back after its deletion starts clean (a row just added is clean).
    if (r.Stato == " " && Rs.Field(C.Stato).text() == "A") {
      for (const int d : C.Descrizioni) Rs.SetText(d, "");
    }
    Rs.SetText(C.Stato, r.Stato);
    if (r.Stato == "A") Annullati.Segna(r.Chiave, Codice);
  }
  if (!Rs.SetText(C.Descrizioni[static_cast<std::size_t>(r.Progressivo - 1)], Descrizione)) {
    Rs.CancelUpdate();
    return false;
  }
  if (!Rs.Update()) {
    Rs.CancelUpdate();
    return false;
  }
  return true;
}

// Text field of the reply as Campo("A", ...) gives it (NUL as "Ø"), into `Testo`, reusing its
// room: a block carries a hundred rows or more.
void Testo_Campo(int32_t Inizio, int32_t Lunghezza, std::string& Testo) {
  Testo.resize(static_cast<std::size_t>(Lunghezza));
  const uint8_t* b = Buffer_Record.data() + (Inizio - 1);
  char* t = Testo.data();
  for (int32_t k = 0; k < Lunghezza; ++k) t[k] = b[k] != 0 ? static_cast<char>(Tabella_Caratteri[b[k]]) : '\xD8';
}

// Unsigned binary of two bytes at `Inizio`, as Val(Campo("B", ...)).
int32_t Binario_2(int32_t Inizio) {
  return Buffer_Record[static_cast<std::size_t>(Inizio - 1)] * 256 + Buffer_Record[static_cast<std::size_t>(Inizio)];
}

enum class Esito { kBlocco, kFine, kErrore_Risposta, kErrore_Database };

// The rows of the last reply, taken out of the record buffer before any is stored: the next
// request can then leave while they are stored. The slots and their texts are reused from block
// to block (a block of 8192 bytes holds at most 910 rows).
std::vector<Riga> Righe_Blocco;

// Why the last block was no block, for the message of kErrore_Risposta.
std::string Motivo_Blocco;

// Walks the rows of one reply payload of `Lunghezza` bytes, never past its end, into
// Righe_Blocco[0..Numero). kErrore_Risposta keeps the rows before the bad one.
Esito Leggi_Blocco(int32_t Lunghezza, std::size_t& Numero) {
  // The payload lies inside the record buffer (at most 8192 bytes): every field read below is
  // checked against Lunghezza first.
  Numero = 0;
  int32_t p = 1;
  // Bounded: every row moves p forward by at least its 9-byte head.
  while (p <= Lunghezza) {
    if (Numero == Righe_Blocco.size()) Righe_Blocco.emplace_back();
    Riga& r = Righe_Blocco[Numero];
    Testo_Campo(p, 1, r.Stato);
    if (r.Stato == "X" || r.Stato == "C") {
      // The mark closes the block: bytes after it are no reply the server meant.
      if (p != Lunghezza) {
        Motivo_Blocco = "il segno di fine blocco non \xE8 il suo ultimo byte";
        return Esito::kErrore_Risposta;
      }
      return r.Stato == "X" ? Esito::kFine : Esito::kBlocco;
    }
    Motivo_Blocco = "una riga delle descrizioni va oltre la fine del blocco";
    if (p + kTesta_Riga - 1 > Lunghezza) return Esito::kErrore_Risposta;
    r.Chiave = Binario_2(p + 1);
    r.Progressivo = Binario_2(p + 3);
    const int32_t c = Binario_2(p + 5);
    const int32_t d = Binario_2(p + 7);
    // A row whose texts run past the payload would be read from an older reply.
    if (static_cast<int64_t>(p) + kTesta_Riga + c + d - 1 > Lunghezza) return Esito::kErrore_Risposta;
    Testo_Campo(p + kTesta_Riga, c, r.Codice);
    Testo_Campo(p + kTesta_Riga + c, d, r.Descrizione);
    p += kTesta_Riga + c + d;
    ++Numero;
  }
  // The payload ended without its closing row: the block is over all the same.
  return Esito::kBlocco;
}

// Whether the descriptions database has pages to give back to a compaction (its open
// transaction's changes included); the compaction itself decides again on the file.
bool Spazio_Da_Recuperare() {
  data::FreeSpace Spazio;
  return Cn_MDB1 && data::MeasureFreeSpace(*Cn_MDB1, &Spazio).ok() && data::SpaceToGiveBack(Spazio);
}

// Stores Righe_Blocco[0..Numero). False when a row could not be stored (the rows after it are
// not counted).
bool Memorizza(std::size_t Numero, int64_t& Righe, int64_t& Da_Compattare) {
  for (std::size_t i = 0; i < Numero; ++i) {
    const Riga& r = Righe_Blocco[i];
    if (Compattare) {
      // Every Compatta_Descrizioni rows the database is compacted and opened again, when it has
      // space to give back: rows only added and changed leave none, and rewriting the whole file
      // every few thousand rows would make the update cost the square of its rows.
      if (Da_Compattare >= Compatta_Descrizioni) {
        if (Spazio_Da_Recuperare()) {
          if (!In_Attesa.Memorizza() || !Diretto.Scrivi()) return false;
          Conferma_Descrizioni();
          Diretto.Rilascia();
          Apri_MDB1(false, true);
          Colonne_Rs = Colonne{};
          Inizia();
        }
        Da_Compattare = 0;
      }
      ++Da_Compattare;
    }
    ++Righe;
    if (r.Progressivo < 1 || r.Progressivo > 16) continue;  // no such description column
    if (!Rs_Descrizioni || !Applica(r)) {
      In_Attesa.Scarta();
      return false;
    }
  }
  // The code held goes into the table with its block: what a block stored is in the table when
  // the block is over.
  return In_Attesa.Memorizza() && Diretto.Scrivi();
}

// The reply to a request that left before a row of the previous block failed: read and thrown
// away, so that nothing of it is left on the link. A reply that does not come whole gives the
// link up, as a failed read does.
void Scarta_Risposta() {
  if (!Sock_Read(1, 6)) {
    Collegamento_Perso("Errore 012 - Base_File__Lettura");
    return;
  }
  const int32_t Lunghezza = static_cast<int32_t>(vb::Val(Campo("S", 2, 5, 5, 0)));
  if (!Numero_Valido('S', 2, 5) || (Lunghezza > 0 && !Sock_Scarta(1, Lunghezza))) {
    Collegamento_Perso("Errore 014 - Base_File__Lettura");
  }
}

// The server's time: 14 digits that make a real date and time ("yyyymmddhhnnss").
bool Data_Ora_Valida(const std::string& t) {
  if (t.size() != 14) return false;
  for (const char c : t)
    if (c < '0' || c > '9') return false;
  const auto N = [&](std::size_t i, std::size_t n) { return std::stoi(t.substr(i, n)); };
  const int Anno = N(0, 4), Mese = N(4, 2), Giorno = N(6, 2), Ora = N(8, 2), Minuti = N(10, 2), Secondi = N(12, 2);
  if (Anno < 1 || Mese < 1 || Mese > 12 || Giorno < 1 || Ora > 23 || Minuti > 59 || Secondi > 59) return false;
  static constexpr int kGiorni[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Bisestile = (Anno % 4 == 0 && Anno % 100 != 0) || Anno % 400 == 0;
  return Giorno <= kGiorni[Mese - 1] + (Mese == 2 && Bisestile ? 1 : 0);
}

std::string Richiesta_Descrizioni(const std::string& Ultima_Data, bool Primo) {
  return std::string("d00015") + Ultima_Data + (Primo ? "0" : "1");
}

}  // namespace

void Azzera_Codici_Troppo_Lunghi() { Codici_Troppo_Lunghi = 0; }

void Avvisa_Codici_Troppo_Lunghi() {
  if (Codici_Troppo_Lunghi == 0) return;
  host::MsgBox("Descrizioni non memorizzate: " + std::to_string(Codici_Troppo_Lunghi) + "\r" +
                   "(codice pi\xF9 lungo di " + std::to_string(kLarghezza_Codice) + " caratteri)",
               host::vbOKOnly | host::vbExclamation, Titolo_Programma);
  Codici_Troppo_Lunghi = 0;
}

bool Conferma_Descrizioni() {
  if (!Cn_MDB1 || !Cn_MDB1->InTransaction()) return true;
  data::Connection& Cn = *Cn_MDB1;
  return host::LongWork::Aside([&Cn] { return Cn.Commit(); }).ok();
}

bool Conferma_Ogni_Blocco(int64_t Righe, int64_t& Confermate) {
  if (Righe - Confermate < kRighe_Per_Transazione) return true;
  if (!Conferma_Descrizioni()) return false;
  Confermate = Righe;
  Inizia();
  return true;
}

bool Aggiorna_Descrizioni_Server(const std::string& Pannello) {
  host::host().SetPanel(Pannello, "");
  // Whatever ends the update, the rows left out for their code are told once.
  Azzera_Codici_Troppo_Lunghi();
  struct Avvisa_Al_Termine {
    ~Avvisa_Al_Termine() { Avvisa_Codici_Troppo_Lunghi(); }
  } Avvisa_Al_Termine;
  if (!Rs_Descrizioni) Apri_MDB1(false, false);
  if (!Rs_Descrizioni) return false;

  // The time of this update: the server's when it tells it, else the workstation's. A time that
  // is not one would go into "Data" and make every later update ask from a wrong point.
  std::string Nuova_Data = vb::FormatDate(vb::Now(), "yyyymmddhhnnss");
  Invia_Richiesta("k00000");
  const int32_t Lunghezza_Ora = Base_File__Lettura();
  // A time refused (its message shown) leaves the update for the next time, as any refused reply.
  if (Lunghezza_Ora < 0 || !Collegamento_Attivo()) return false;
  if (Lunghezza_Ora > 0) {
    const std::string Ora = Lunghezza_Ora >= 14 ? Campo("A", 1, 14, 14, 0) : Campo("A", 1, Lunghezza_Ora, Lunghezza_Ora, 0);
    if (!Data_Ora_Valida(Ora)) {
      Risposta_Rifiutata("", "\"" + Ora + "\" non \xE8 una data e un'ora (14 cifre, aaaammgghhmmss)");
      return false;
    }
    Nuova_Data = Ora;
  }

  // The rows go into a copy of the descriptions database, put in place only when the update
  // ends well: one that stops half-way leaves the stored descriptions as they were.
  if (!Inizia_MDB1_Copia()) return false;
  struct Scarta_Copia {
    bool Confermata = false;
    ~Scarta_Copia() {
      if (!Confermata) Annulla_MDB1_Copia();
    }
  } Copia;

  const std::string Sezione = Numero_Cifre(Profilo_Corrente, 3);
  std::string Ultima_Data = Leggi_Ini(Sezione, "Data", kMai);
  if (Ultima_Data.size() < 14) Ultima_Data = kMai;
  Ultima_Data.resize(14);

  int64_t Righe = 0;
  int64_t Confermate = 0;
  int64_t Da_Compattare = 0;
  // Whatever ends the update, the rows stored so far are committed.
  struct Al_Termine {
    ~Al_Termine() { Conferma_Descrizioni(); }
  } Al_Termine;
  Colonne_Rs = Colonne{};
  Annullati.Accendi();
  Ultimi_Eventi = std::chrono::steady_clock::now();
  // A table empty at the start (its first row in index order is past the end) holds only what
  // this update adds.
  if (Rs_Descrizioni->MoveFirst().ok() && Rs_Descrizioni->AfterLast()) Aggiunti.Accendi();
  else Aggiunti.Spegni();
  struct Spegni_Al_Termine {
    ~Spegni_Al_Termine() {
      In_Attesa.Scarta();
      Aggiunti.Spegni();
      Annullati.Spegni();
      Diretto.Rilascia();
    }
  } Spegni_Al_Termine;
  // The request of the block about to be read has already left (with the previous block).
  bool Inviata = false;
  // Bounded: far more blocks than any stream of descriptions can fill; a server that never
  // closes its stream ends the update as a bad reply.
  for (int64_t Blocco = 0;; ++Blocco) {
    if (Blocco >= kMassimo_Blocchi) {
      Messaggio_Critico("Errore 014 - Base_File__Lettura");
      return false;
    }
    if (!Inviata) Invia_Richiesta(Richiesta_Descrizioni(Ultima_Data, Blocco == 0));
    const int32_t Lunghezza = Base_File__Lettura();
    if (Lunghezza < 1) return false;
    std::size_t Numero = 0;
    Esito e = Leggi_Blocco(Lunghezza, Numero);
    // The next request does not depend on what this block stores: it leaves now, and the server
    // answers it while the rows are stored. Its reply is read whole afterwards, or thrown away
    // when the update stops here.
    Inviata = e == Esito::kBlocco && Blocco + 1 < kMassimo_Blocchi;
    if (Inviata) Invia_Richiesta(Richiesta_Descrizioni(Ultima_Data, false));
    Inizia();
    if (!Memorizza(Numero, Righe, Da_Compattare)) e = Esito::kErrore_Database;
    if (!Conferma_Ogni_Blocco(Righe, Confermate)) {
      if (Inviata) Scarta_Risposta();
      return false;
    }
    Mostra_Conteggio(Pannello, Righe);
    Forse_Eventi();
    if (e == Esito::kFine) break;
    if (e == Esito::kErrore_Risposta) {
      Risposta_Rifiutata("Errore 014 - Base_File__Lettura", Motivo_Blocco);
      return false;
    }
    if (e == Esito::kErrore_Database) {
      if (Inviata) Scarta_Risposta();
      return false;
    }
  }
  // The codes marked "A" go now, in the last transaction; the file put in place is then opened
  // without looking for them in every row.
  Inizia();
  const bool Annullati_Tolti = Annullati.Togli(Forse_Eventi);
  // "Data" moves on only once every row is on disk, in the file put in place.
  if (!Conferma_Descrizioni()) return false;
  Aggiunti.Spegni();
  Diretto.Rilascia();
  Copia.Confermata = true;
  if (!Conferma_MDB1_Copia(Annullati_Tolti)) return false;

  Data_Descrizioni = Nuova_Data;
  Scrivi_Ini(Sezione, "Data", Nuova_Data);
  Mostra_Conteggio(Pannello, Righe);
  return true;
}

}  // namespace kyx

namespace kyx {

bool Applica_Descrizione(const std::string& Stato, int64_t Chiave, int64_t Progressivo, const std::string& Codice,
                         const std::string& Descrizione) {
  if (Progressivo < 1 || Progressivo > 16) return true;  // no such description column
  if (!Rs_Descrizioni) return false;
  Colonne_Rs = Colonne{};
  return Applica(Riga{Stato, Chiave, Progressivo, Codice, Descrizione});
}

void Inizia_Serie_Descrizioni() {
  Colonne_Rs = Colonne{};
  Ultimi_Eventi = std::chrono::steady_clock::now();
  In_Attesa.Scarta();
  Annullati.Accendi();
  // A table empty at the start holds only what this series adds.
  if (Rs_Descrizioni && Rs_Descrizioni->MoveFirst().ok() && Rs_Descrizioni->AfterLast()) Aggiunti.Accendi();
  else Aggiunti.Spegni();
}

bool Applica_Descrizione_In_Serie(std::string_view Stato, int64_t Chiave, int64_t Progressivo, std::string_view Codice,
                                  std::string_view Descrizione) {
  if (Progressivo < 1 || Progressivo > 16) return true;  // no such description column
  if (!Rs_Descrizioni) return false;
  // One row reused from call to call: its texts keep their room.
  static Riga r;
  r.Stato.assign(Stato);
  r.Chiave = Chiave;
  r.Progressivo = Progressivo;
  r.Codice.assign(Codice);
  r.Descrizione.assign(Descrizione);
  if (!Applica(r)) {
    In_Attesa.Scarta();
    return false;
  }
  return true;
}

bool Termina_Serie_Descrizioni(bool* Annullati_Tolti) {
  *Annullati_Tolti = false;
  if (!In_Attesa.Memorizza() || !Diretto.Scrivi()) return false;
  *Annullati_Tolti = Annullati.Togli(Forse_Eventi);
  return true;
}

void Chiudi_Serie_Descrizioni() {
  In_Attesa.Scarta();
  Aggiunti.Spegni();
  Annullati.Spegni();
  Diretto.Rilascia();
}

}  // namespace kyx
