// The loaded data-sets list (grid mode 2) and the key codes list (grid mode 1).
#include "views/elenco.h"

#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include "common/formatta_valore.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "common/utilita.h"
#include "db/mdb3.h"
#include "engine/fine_elaborazione.h"
#include "engine/modello_colonne.h"
#include "engine/stato_motore.h"
#include "platform/data/paged_recordset.h"
#include "platform/data/release_memory.h"
#include "platform/data/static_recordset.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/text/cp1252.h"
#include "platform/vb/vb.h"
#include "views/agganci_viste.h"
#include "views/griglia.h"

namespace kyx {

std::string Attributo_Filtro;
std::string Formato_Data;

namespace agganci_elenco {
std::function<void()> Ridimensiona;
std::function<void(const std::string&)> Didascalia_Elenco;
std::function<void()> Imposta_Bar;
void reset() {
  Ridimensiona = nullptr;
  Didascalia_Elenco = nullptr;
  Imposta_Bar = nullptr;
}
}  // namespace agganci_elenco

namespace elenco {
void reset() {
  Attributo_Filtro.clear();
  Formato_Data.clear();
}
}  // namespace elenco

namespace {

void Chiama(const std::function<void()>& f) {
  if (f) f();
}

std::string Rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// A chart on screen gives its place back to the grid.
void Spegni_Grafico() {
  if (!Grafico_Visibile) return;
  Grafico_Visibile = false;
  Chiama(agganci_elenco::Ridimensiona);
}

struct Colonna {
  const char* Intestazione;
  uint8_t Allineamento, Visibile, Ordine, Tipo;
};

// One column of a list: no key, no description column. It starts from the column model's reset,
// so that nothing of the result shown before (a key's attribute, a number format, a totals flag)
// reaches the list's cells.
void Imposta_Colonna(int i, const std::string& Intestazione, uint8_t Allineamento, uint8_t Visibile, uint8_t Ordine,
                     uint8_t Tipo) {
  const auto c = static_cast<std::size_t>(i);
  Azzera_Colonna(c);
  Col_Intestazione[c] = Intestazione;
  Col_Allineamento[c] = Allineamento;
  Col_Visibile[c] = Visibile;
  Col_Ordine[c] = Ordine;
  Col_Tipo[c] = Tipo;
  Col_Chiave[c] = -1;
  Col_Descrizione[c] = -1;
}

template <std::size_t N>
void Larghezze(const std::array<int16_t, N>& Da, int Colonne) {
  for (int i = 0; i < Colonne && i < static_cast<int>(N); ++i) {
    Col_Larghezza[static_cast<std::size_t>(i)] = Da[static_cast<std::size_t>(i)];
    Col_Larghezza_Stampa[static_cast<std::size_t>(i)] = Da[static_cast<std::size_t>(i)];
  }
}

// The grid state both lists start from.
void Stato_Elenco(int16_t Modo) {
  Modo_Griglia = Modo;
  Colonna_Ordinamento = 0;
  Verso_Ordinamento = " ASC";
  Colonne_Bloccate = 0;
  Filtro_Griglia = "";
}

// The seconds since Inizio in the panel of the elapsed time, as the toolbar's actions show theirs.
void Mostra_Tempo(std::chrono::steady_clock::time_point Inizio) {
  const std::chrono::duration<double> durata = std::chrono::steady_clock::now() - Inizio;
  host::host().SetPanel("Progress", vb::Format(durata.count(), "\\ ###,###,##0.000\\ "));
}

// The wait while a long list loads: long work (the windows take no input) with the hourglass, and
// every few hundredths of a second the count of rows read so far goes into the panel "Numero"
// and the window's events run, so that it repaints and answers.
class Attesa_Elenco {
 public:
  Attesa_Elenco() : inizio_(std::chrono::steady_clock::now()) {
    if (agganci_viste::Abilita_Base) agganci_viste::Abilita_Base(false);
    if (agganci_viste::Imposta_Puntatore) agganci_viste::Imposta_Puntatore(host::vbHourglass);
    // The hourglass shows before the first rows are read.
    host::DoEvents();
  }
  ~Attesa_Elenco() {
    // The panel of the elapsed time tells this wait's, not the action's before it.
    Mostra_Tempo(inizio_);
    if (agganci_viste::Imposta_Puntatore) agganci_viste::Imposta_Puntatore(host::vbDefault);
    if (agganci_viste::Abilita_Base) agganci_viste::Abilita_Base(true);
  }
  Attesa_Elenco(const Attesa_Elenco&) = delete;
  Attesa_Elenco& operator=(const Attesa_Elenco&) = delete;

  void Righe(int64_t n) {
    if (!passo_.Due()) return;
    host::host().SetPanel("Numero", vb::Format(n, "\\ ###,###,###,##0\\ "));
    host::DoEvents();
  }

 private:
  host::LongWork lavoro_;  // first in, last out: the gate opens again inside it
  std::chrono::steady_clock::time_point inizio_;
  host::LongWork::Pace passo_;
};

// The codes of description key Chiave_D (those not cancelled) with their descriptions, in code
// order, opened where they are in the descriptions database: only their row ids are read now, and
// the grid reads the rows it shows by row id, a page at a time. Copying every code into DATI
// first made half a million codes wait seconds for rows the user mostly never scrolls to. The
// fields are DATI's, made for this column model (names c000.., texts of the columns' widths).
// With the additional descriptions, a hidden column (no heading) gets "" and a shown one its
// description without trailing blanks. False when the rows could not be read.
bool Apri_Codici(data::PagedRecordset& Rs, int64_t Chiave_D, Attesa_Elenco& attesa) {
  std::string Campi = "S_DS_CODI, S_DS_D_01";
  if (Numero_Colonne == 13) {
    for (int n = 2; n <= 13; ++n) {
      const std::string Numero = vb::Format(int64_t{n}, "00");
      Campi += Col_Visibile[static_cast<std::size_t>(n)] != 0 ? ", COALESCE(RTRIM(S_DS_D_" + Numero + "), '')" : ", ''";
    }
  }
  // Codes equal for the comparison (case, trailing blanks) keep the order of their rows, as the
  // key's index gives them.
  return Rs.OpenRows(*Cn_MDB1, "KYX_DS_20F", Campi, "S_DS_STAT<>'A' AND S_DS_KEY=" + std::to_string(Chiave_D),
                     "S_DS_CODI, rowid", Rs_Dati->Fields(), [&](int64_t n) { attesa.Righe(n); })
      .ok();
}

// With "Adatta dopo Elaborazione" the columns fitted to their texts (on a sample of a long list),
// the widths remembered for the codes lists.
void Adatta_Colonne() {
  if (Adatta_Dopo_Elaborazione == 0) return;
  Visualizza_Larghezza_Colonne(65535, -1, 0);  // every column, headings too, not yet applied
  Larghezze(Larghezze_Codici, 14);
}

// The rows of a list read a page at a time copied into a client-side recordset with the same
// fields, in the order shown (turned round when it was sorted on the code descending), with the
// window's events running meanwhile. False when a row could not be read or kept (the list's
// source gone or changed meanwhile).
bool Copia_In_Memoria(data::PagedRecordset& Da, data::StaticRecordset& A) {
  for (const data::FieldInfo& f : Da.Fields())
    if (!A.AppendField(f).ok()) return false;
  if (!A.OpenFabricated().ok()) return false;
  Attesa_Elenco attesa;
  const int Campi = Da.FieldCount();
  int64_t Righe = 0;
  for (Da.MoveFirst(); !Da.AfterLast(); Da.MoveNext()) {
    if (!A.AddNew().ok()) return false;
    for (int i = 0; i < Campi; ++i)
      if (!A.Set(i, Da.Field(i)).ok()) return false;
    if (!A.Update().ok()) return false;
    if ((++Righe & 4095) == 0) attesa.Righe(Righe);
  }
  // A walk cut short by a source gone or changed ends as if the rows were over.
  if (!Da.IsOpen() || Righe != Da.RecordCount()) return false;
  (void)A.MoveFirst();
  return true;
}

}  // namespace

std::string Filtro_In_Parole(const std::string& Filtro_Sql, const std::string& Sistema) {
  static const std::array<std::pair<const char*, const char*>, 9> kParole = {{{"where", ""},
                                                                             {" between ", " da "},
                                                                             {"' and '", "' a '"},
                                                                             {" not ", " non "},
                                                                             {" or ", " o "},
                                                                             {") and ", ") e "},
                                                                             {"' and ", "' e "},
                                                                             {"((", "("},
                                                                             {"))", ")"}}};
  std::string t = Filtro_Sql;
  for (const auto& [Da, A] : kParole) t = vb::Replace(t, Da, A);
  // Each pass moves the search forward: bounded by the text's length.
  for (long h = vb::InStr(1, t, "k_"); h > 0; h = vb::InStr(h, t, "k_")) {
    if (!vb::Like(vb::Mid(t, h, 6), "k_### ")) {
      h += 6;
      if (h > static_cast<long>(t.size())) break;
      continue;
    }
    const auto Chiave = static_cast<int16_t>(vb::Val(vb::Mid(t, h + 2, 3)));
    const std::string Testo = Leggi_Descrizione(Sistema, Chiave);
    t.replace(static_cast<std::size_t>(h - 1), 5, Testo);
    h += static_cast<long>(Testo.size());
    if (h > static_cast<long>(t.size())) break;
  }
  return std::string(text::trim_blanks(t));
}

void Carica_Elenco_Caricati() {
  Spegni_Grafico();
  if (agganci_elenco::Didascalia_Elenco) agganci_elenco::Didascalia_Elenco("Dati Locali");

  static const std::array<Colonna, 7> kColonne = {{{"#", 1, 2, 0, 30},
                                                   {"Sistema|Informativo", 1, 2, 0, 10},
                                                   {"Data Ora", 1, 2, 1, 30},
                                                   {"Records", 7, 2, 0, 30},
                                                   {"*", 4, 2, 0, 30},
                                                   {"Filtro", 1, 2, 1, 255},
                                                   {"Filtro_SQL", 1, 0, 1, 255}}};
  Numero_Colonne = 6;
  for (int i = 0; i < 7; ++i) {
    const Colonna& c = kColonne[static_cast<std::size_t>(i)];
    Imposta_Colonna(i, c.Intestazione, c.Allineamento, c.Visibile, c.Ordine, c.Tipo);
  }
  Larghezze(Larghezze_Caricati, 7);
  Stato_Elenco(2);
  Tipo_Data_Chiave = 0;
  Chiave_Elenco = -1;

  auto Rs = std::make_unique<data::StaticRecordset>();
  Rs_Griglia.reset();
  Griglia_Non_Salvata();  // a list of codes, held by no saved pair
  Numero_Record = 0;
  if (Cn_MDB2 &&
      Rs->Open(*Cn_MDB2,
               "SELECT IDX as c000 , SINF as c001 , DATAORA as c002, NUM_REC as c003, STATO as c004, FILTRO as c005 "
               ", FILTRO_SQL as c006 FROM KYX_CARICATI",
               data::LockMode::kOptimistic)
          .ok()) {
    Rs->SetSort(vb::Format(int64_t{Colonna_Ordinamento}, "\\c000") + Verso_Ordinamento);
    Numero_Record = static_cast<int32_t>(Rs->RecordCount());
    Filtro_Griglia = Rs->Filter();
    if (Numero_Record > 0) {
      for (Rs->MoveFirst(); !Rs->AfterLast(); Rs->MoveNext()) {
        Rs->Set(5, data::Value(Filtro_In_Parole(Rs->Field(6).AsText(), Rtrim(Rs->Field(1).AsText()))));
        Rs->Update();
      }
      Rs->MoveFirst();
    }
    Rs_Griglia = std::move(Rs);
  }

  if (Adatta_Dopo_Elaborazione != 0) {
    Visualizza_Larghezza_Colonne(65535, -1, 0);  // every column, headings too, not yet applied
    Larghezze(Larghezze_Caricati, 7);
  }
  Conta_Righe_Intestazione();
  Chiama(agganci_elenco::Imposta_Bar);
  // The list or result before may have been far longer: its memory goes back to the system.
  data::ReleaseMemory({Cn_MDB2.get()});
}

void Carica_Codici_Chiave(int16_t Modo, int16_t Chiave) {
  (void)Modo;
  const auto inizio = std::chrono::steady_clock::now();
  Spegni_Grafico();
  Numero_Colonne = 1;
  Imposta_Colonna(0, "Codice", 1, 2, 0, 30);
  Imposta_Colonna(1, "Descrizione", 1, 2, 0, 40);
  Col_Chiave[0] = Chiave;
  Col_Descrizione[1] = 0;
  for (std::size_t i = 0; i < 14; ++i) {
    Col_Attributo[i].clear();
    Col_Formato[i].clear();
  }
  Larghezze(Larghezze_Codici, 14);
  Stato_Elenco(1);
  Chiave_Elenco = Chiave;
  Attributo_Filtro.clear();
  Formato_Data.clear();

  int64_t Chiave_D = 0;
  if (Rs_Chiavi && Rs_Chiavi->IsOpen() && !(Rs_Chiavi->BeforeFirst() && Rs_Chiavi->AfterLast()) &&
      Rs_Chiavi->Seek({data::Value(Sistema_Informativo), data::Value(int64_t{Chiave})}).ok() && !Rs_Chiavi->AfterLast()) {
    Attributo_Filtro = Rtrim(Rs_Chiavi->Field("ATTR").AsText());
    Formato_Data = Rtrim(Rs_Chiavi->Field("FORMATO").AsText());
    Col_Attributo[0] = Attributo_Filtro;
    Col_Formato[0] = Formato_Data;
    Chiave_D = Rs_Chiavi->Field("KEY_D").AsInteger();
    if (Descrizioni_Aggiuntive) {
      Numero_Colonne = 13;
      for (int n = 1; n <= 12; ++n) {
        const std::string Titolo = Rtrim(Rs_Chiavi->Field("TI_" + vb::Format(int64_t{n}, "00")).AsText());
        Imposta_Colonna(n + 1, Titolo, 1, Titolo.empty() ? 0 : 2, 0, 40);
        Col_Descrizione[static_cast<std::size_t>(n + 1)] = 0;
      }
    }
  }

  Numero_Livelli = 0;
  Livello_Contatore_1 = 0;
  Livello_Contatore_2 = 0;
  Rs_Griglia.reset();
  Griglia_Non_Salvata();  // a list of codes, held by no saved pair
  Numero_Record = 0;
  if (Apri_MDB3() && Cn_MDB1 && Rs_Dati) {
    // The window takes no input while the list loads; it repaints and shows the count meanwhile.
    Attesa_Elenco attesa;
    // A sort on the code turns the rows round; any other sort or a filter copies them into
    // memory first (Prepara_Ordinamento_Elenco).
    auto Rs = std::make_unique<data::PagedRecordset>();
    if (Apri_Codici(*Rs, Chiave_D, attesa)) {
      Numero_Record = static_cast<int32_t>(Rs->RecordCount());
      Rs_Griglia = std::move(Rs);
    }
    attesa.Righe(Numero_Record);
    Adatta_Colonne();
    attesa.Righe(Numero_Record);
  } else {
    Adatta_Colonne();
  }
  Conta_Righe_Intestazione();
  Tipo_Data_Chiave = Attributo_Filtro == "1" ? 0 : (Attributo_Filtro == "A" || Attributo_Filtro == "B") ? 1 : 2;
  Chiama(agganci_elenco::Ridimensiona);
  Chiama(agganci_elenco::Imposta_Bar);
  // The toolbar's refresh empties the panels: the time of this list and its count go in after it.
  Mostra_Tempo(inizio);
  host::host().SetPanel("Numero", vb::Format(int64_t{Numero_Record}, "\\ ###,###,###,##0\\ "));
  // The list before may have been far longer: its memory goes back to the system.
  data::ReleaseMemory({Cn_MDB1.get(), Cn_MDB3.get()});
}

void Prepara_Ordinamento_Elenco() {
  auto* Paginato = dynamic_cast<data::PagedRecordset*>(Rs_Griglia.get());
  if (!Paginato) return;
  if (Colonna_Ordinamento == 0 && Paginato->IsOpen()) {
    // The list is in code order: on the code it is only turned round.
    Paginato->SetDescending(Verso_Ordinamento == " DESC");
    return;
  }
  (void)Elenco_In_Memoria();
}

bool Elenco_In_Memoria() {
  auto* Paginato = dynamic_cast<data::PagedRecordset*>(Rs_Griglia.get());
  if (!Paginato) return true;
  data::Connection* Cn = Paginato->Source();
  if (!Cn) return false;
  auto Rs = std::make_unique<data::StaticRecordset>();
  bool Letto = Copia_In_Memoria(*Paginato, *Rs);
  if (!Letto) return false;
  // What the read left in the database's cache goes back to the system.
  data::ReleaseMemory({Cn});
  Numero_Record = static_cast<int32_t>(Rs->RecordCount());
  Filtro_Griglia = Rs->Filter();
  Rs_Griglia = std::move(Rs);
  return true;
}

}  // namespace kyx
