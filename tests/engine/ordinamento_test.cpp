// The display order of a result: key order, value order inside the groups of L levels, and the
// group sort key of outline layouts.
#include "engine/ordinamento.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/modello.h"
#include "engine/campi.h"
#include "engine/stato_motore.h"
#include "platform/data/static_recordset.h"
#include "platform/vb/vb.h"

namespace {

// Every time this test program gives the allocator's free memory back to the system, with the
// thread that did it. The definition stands in for the C library's malloc_trim (the program's own
// code calls it) and passes the call on.
std::mutex mutex_restituzioni;
std::vector<std::thread::id> restituzioni;

}  // namespace

extern "C" int malloc_trim(size_t pad) noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_restituzioni);
    restituzioni.push_back(std::this_thread::get_id());
  }
  using Trim = int (*)(size_t);
  static const auto originale = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
  return originale ? originale(pad) : 0;
}

namespace kyx::test {
namespace {

// The group keys as they were first built (a map of key texts, rewritten row by row): the
// reference the faster build must match, ties and all.
namespace riferimento {

using motore::Cifre;

std::string Nome_Colonna(int c) { return "c" + Cifre(c, 3); }  // Format(c, "\c000")

data::StaticRecordset* Griglia_Riferimento() {
  auto* rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
  return rs && rs->IsOpen() ? rs : nullptr;
}

// The row kind and level digit (characters 7-8 of the row key).
std::string Tipo_Livello(const data::Recordset& rs) { return vb::Mid(rs.Field(0).AsText(), 7, 2); }

void Aggiorna(data::StaticRecordset& rs) {
  if (!rs.Update().ok()) rs.CancelUpdate();
}

// The group keys, built in memory and written once at the end. They grow by up to twelve
// characters per level, so a deep outline can make them longer than their column: then each row
// gets the rank of its key among all keys instead (six digits), which sorts the same way.
void Scrivi_Chiavi(data::StaticRecordset& rs, int G, const std::map<std::string, std::string>& chiavi) {
  const int larghezza = rs.Fields()[static_cast<size_t>(G)].size;
  size_t massimo = 0;
  for (const auto& [c000, k] : chiavi) massimo = std::max(massimo, k.size());
  std::map<std::string, std::string> rango;
  if (larghezza > 0 && massimo > static_cast<size_t>(larghezza)) {
    for (const auto& [c000, k] : chiavi) rango.emplace(k, "");
    int n = 0;
    for (auto& [k, r] : rango) r = Cifre(++n, 6);
  }
  for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
    const auto it = chiavi.find(rs.Field(0).AsText());
    if (it == chiavi.end()) continue;
    (void)rs.Set(G, data::Value(rango.empty() ? it->second : rango[it->second]));
    Aggiorna(rs);
  }
}

void Ordina_Per_Valore() {
  data::StaticRecordset* griglia = Griglia_Riferimento();
  if (!griglia || (griglia->BeforeFirst() && griglia->AfterLast())) return;
  data::StaticRecordset& rs = *griglia;
  const int G = Numero_Colonne + 1, W = Numero_Colonne + 2;
  if (W >= rs.FieldCount()) return;
  const std::string ordine = Nome_Colonna(Colonna_Ordinamento) + Verso_Ordinamento;
  const int passate = std::clamp((Numero_Livelli == 1 ? 1 : Numero_Livelli - 1) + (Livello_Contatore_2 > 0 ? 1 : 0), 0, 9);

  // The rows of an outline have unique keys (Espandi_Righe_R): they name the rows here.
  std::map<std::string, std::string> chiavi;
  for (int p = 1; p <= passate; ++p) {
    const std::string S = "3" + Cifre(10 - p, 1), H = "1" + Cifre(p, 1);
    // a. The subtotal rows of this pass ranked by their value.
    (void)rs.SetSort(ordine);
    int contatore = 0;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
      if (Tipo_Livello(rs) != S) continue;
      (void)rs.Set(W, data::Value(Cifre(++contatore, 6)));
      Aggiorna(rs);
    }
    // b. Backwards in key order every row meets the subtotal that closes its group first.
    (void)rs.SetSort("c000 DESC ");
    std::string corrente = "999999";
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
      const std::string tipo = Tipo_Livello(rs);
      if (tipo == S) corrente = rs.Field(W).AsText();
      std::string& chiave = chiavi[rs.Field(0).AsText()];
      if (p == 1) chiave.clear();
      chiave += corrente;
      if (tipo == H) chiave += "000000";
      if (tipo == S) chiave += "999999";
    }
  }
  // The details of a group by their own value.
  (void)rs.SetSort(ordine);
  int contatore = 0;
  const bool solo_valore = Numero_Livelli == 1 && Livello_Contatore_2 == 0;
  for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
    if (vb::Mid(rs.Field(0).AsText(), 7, 1) != "2") continue;
    const std::string c000 = rs.Field(0).AsText();
    const auto it = chiavi.find(c000);
    // A row the passes did not reach goes on from the key text it has.
    std::string chiave;
    if (!solo_valore) chiave = it != chiavi.end() ? it->second : rs.Field(G).AsText();
    chiavi[c000] = chiave + Cifre(++contatore, 6);
  }
  Scrivi_Chiavi(rs, G, chiavi);
}


}  // namespace riferimento

struct R {
  std::string c000, c001;
  double c002;
};

// Columns: 1 the outline or level code, 2 a value; 3 and 4 the group sort key and the work rank.
class Ordinamento : public ::testing::Test {
 protected:
  void SetUp() override {
    stato_motore::reset();
    Numero_Colonne = 2;
    Modo_Griglia = 3;
  }
  void TearDown() override { stato_motore::reset(); }

  data::StaticRecordset& Griglia(const std::vector<R>& righe, int larghezza_chiave = 72) {
    auto rs = std::make_unique<data::StaticRecordset>();
    (void)rs->AppendField(data::TextField("c000", 12));
    (void)rs->AppendField(data::TextField("c001", 30));
    (void)rs->AppendField(data::DoubleField("c002"));
    (void)rs->AppendField(data::TextField("c003", larghezza_chiave));
    (void)rs->AppendField(data::TextField("c004", 6));
    EXPECT_TRUE(rs->OpenFabricated().ok());
    for (const R& r : righe) {
      EXPECT_TRUE(rs->AddNew().ok());
      (void)rs->Set(0, data::Value(r.c000));
      (void)rs->Set(1, data::Value(r.c001));
      (void)rs->Set(2, data::Value(r.c002));
      EXPECT_TRUE(rs->Update().ok());
    }
    auto* p = rs.get();
    Rs_Griglia = std::move(rs);
    return *p;
  }

  static std::vector<std::string> Ordine(data::StaticRecordset& rs, int campo = 1) {
    std::vector<std::string> v;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) v.push_back(rs.Field(campo).AsText());
    return v;
  }
};

// An outline of one grouped level: three groups with subtotals 7, 10 and 3.
const std::vector<R> kSchema = {{"00000111001", "NORD", 0},   {"00000122002", "A01", 3},  {"00000222002", "A03", 4},
                                {"00000239001", "NORD.", 7},  {"00000311001", "SUD", 0},  {"00000322002", "A02", 10},
                                {"00000339001", "SUD.", 10},  {"00000411001", "EST", 0},  {"00000422002", "A05", 1},
                                {"00000522002", "A06", 2},    {"00000539001", "EST.", 3}, {"9999994", "tot", 20}};

TEST_F(Ordinamento, OutlineGroupsFollowTheirSubtotalsAndKeepTheirHeadAndSubtotalRows) {
  Livelli_Visibili = 1;
  Numero_Livelli = 2;
  Colonna_Ordinamento = 2;
  const std::vector<std::string> decrescente = {"SUD", "A02", "SUD.", "NORD", "A03", "A01",
                                                "NORD.", "EST", "A06", "A05", "EST.", "tot"};
  // A group key column too narrow for the keys: they are ranked and the order stays the same.
  for (int larghezza : {72, 14}) {
    data::StaticRecordset& rs = Griglia(kSchema, larghezza);
    Verso_Ordinamento = " DESC";
    Imposta_Ordinamento();
    EXPECT_EQ(rs.Sort(), "c003 ASC ");
    EXPECT_EQ(Ordine(rs), decrescente) << larghezza;
  }
  data::StaticRecordset& rs = Griglia(kSchema);
  Verso_Ordinamento = " DESC";
  Imposta_Ordinamento();
  EXPECT_EQ(Ordine(rs, 3), (std::vector<std::string>{"000001000000", "000001000001", "000001999999", "000002000000",
                                                     "000002000002", "000002000003", "000002999999", "000003000000",
                                                     "000003000004", "000003000005", "000003999999", "999999"}));
  Verso_Ordinamento = " ASC";
  Imposta_Ordinamento();
  EXPECT_EQ(Ordine(rs), (std::vector<std::string>{"EST", "A05", "A06", "EST.", "NORD", "A01", "A03", "NORD.", "SUD",
                                                 "A02", "SUD.", "tot"}));
}

TEST_F(Ordinamento, AscendingOnTheLevelColumnIsKeyOrderAndDescendingIsByValue) {
  Livelli_Visibili = 1;
  Numero_Livelli = 2;
  Colonna_Ordinamento = 1;
  Verso_Ordinamento = " ASC";
  data::StaticRecordset& rs = Griglia(kSchema);
  Imposta_Ordinamento();
  EXPECT_EQ(rs.Sort(), "c000 ASC ");
  EXPECT_EQ(Ordine(rs, 3), std::vector<std::string>(12, "")) << "no group key is written";
  Verso_Ordinamento = " DESC";
  Imposta_Ordinamento();
  EXPECT_EQ(Ordine(rs), (std::vector<std::string>{"SUD", "A02", "SUD.", "NORD", "A03", "A01", "NORD.", "EST", "A06",
                                                 "A05", "EST.", "tot"}));
}

TEST_F(Ordinamento, OneLevelWithoutGroupsOrdersTheDetailsByValueAlone) {
  Livelli_Visibili = 1;
  Numero_Livelli = 1;
  Colonna_Ordinamento = 2;
  Verso_Ordinamento = " ASC";
  data::StaticRecordset& rs = Griglia({{"00000121001", "NORD", 5},
                                       {"00000221001", "SUD", 2},
                                       {"00000321001", "EST", 2},
                                       {"9999994", "tot", 9}});
  Imposta_Ordinamento();
  EXPECT_EQ(Ordine(rs), (std::vector<std::string>{"SUD", "EST", "NORD", "tot"})) << "equal values keep their order";
  EXPECT_EQ(Ordine(rs, 3), (std::vector<std::string>{"000001", "000002", "000003", "999999"}));
}

TEST_F(Ordinamento, LLevelsAndOtherGridsSortWithoutAGroupKey) {
  Numero_Livelli = 2;
  Colonna_Ordinamento = 2;
  Verso_Ordinamento = " DESC";
  data::StaticRecordset& rs = Griglia({{"0000012", "A01", 1},
                                       {"0000012", "A02", 5},
                                       {"00000131", "NORD", 6},
                                       {"0000022", "A03", 2},
                                       {"00000231", "SUD", 2},
                                       {"9999994", "tot", 8}});
  Imposta_Ordinamento();
  EXPECT_EQ(rs.Sort(), "c000 ASC, c002 DESC");
  EXPECT_EQ(Ordine(rs), (std::vector<std::string>{"A02", "A01", "NORD", "A03", "SUD", "tot"}));
  Modo_Griglia = 2;
  Imposta_Ordinamento();
  EXPECT_EQ(rs.Sort(), "c002 DESC");
  EXPECT_EQ(Ordine(rs, 0).front(), "9999994");
}

TEST_F(Ordinamento, ASortColumnTheResultNoLongerHasSortsByTheRowKey) {
  data::StaticRecordset& rs = Griglia({{"0000022", "A03", 2}, {"0000012", "A01", 1}, {"9999994", "tot", 3}});
  for (int16_t stantia : {int16_t{200}, int16_t{-1}}) {
    for (int16_t livelli : {int16_t{0}, int16_t{1}}) {
      Livelli_Visibili = livelli;
      Numero_Livelli = 1;
      Colonna_Ordinamento = stantia;
      Verso_Ordinamento = " DESC";
      Imposta_Ordinamento();
      EXPECT_EQ(rs.Sort(), "c000 ASC ") << stantia << " " << livelli;
      EXPECT_EQ(Ordine(rs), (std::vector<std::string>{"A01", "A03", "tot"}));
    }
  }
}

TEST_F(Ordinamento, AnEmptyResultIsLeftAlone) {
  Livelli_Visibili = 1;
  Numero_Livelli = 2;
  Colonna_Ordinamento = 2;
  Verso_Ordinamento = " DESC";
  data::StaticRecordset& rs = Griglia({});
  Ordina_Per_Valore();
  EXPECT_EQ(rs.RecordCount(), 0);
  Rs_Griglia.reset();
  Imposta_Ordinamento();  // no recordset: nothing to sort
}

// Random results of every shape the sort meets (outlines of one to three levels with and without
// the running counter, groups of any size, equal values, missing values, keys of other shapes and
// repeated keys), sorted both ways on a value and on a text column: the group keys, the work
// ranks and the display order match the reference row for row.
TEST_F(Ordinamento, GroupKeysMatchTheFirstBuildOnRandomResults) {
  std::mt19937 caso(20240611);
  auto Tra = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(caso); };
  for (int prova = 0; prova < 300; ++prova) {
    SCOPED_TRACE(prova);
    const int livelli = Tra(1, 3);
    std::vector<R> righe;
    int sequenza = 0;
    // An outline: a head row before and a subtotal row after each group, details at the bottom.
    auto Gruppo = [&](auto&& Gruppo, int livello) -> void {
      const std::string seq = motore::Cifre(++sequenza, 6);
      righe.push_back({seq + "1" + std::to_string(livello) + "001", "T" + seq, 0});
      if (livello < livelli) {
        for (int g = Tra(1, 3); g > 0; --g) Gruppo(Gruppo, livello + 1);
      } else {
        for (int d = Tra(1, 4); d > 0; --d)
          righe.push_back({motore::Cifre(++sequenza, 6) + "2" + std::to_string(livello) + "002",
                           "D" + std::to_string(Tra(0, 9)), static_cast<double>(Tra(0, 6))});
      }
      righe.push_back({motore::Cifre(++sequenza, 6) + "3" + std::to_string(10 - livello) + "001", "S" + seq,
                       static_cast<double>(Tra(0, 20))});
    };
    for (int g = Tra(0, 5); g > 0; --g) Gruppo(Gruppo, 1);
    righe.push_back({"9999994", "tot", static_cast<double>(Tra(0, 50))});
    // Now and then rows of other shapes: a short key, a repeated key, a key out of order.
    if (Tra(0, 3) == 0) righe.push_back({"12345", "corta", 3});
    if (Tra(0, 3) == 0 && righe.size() > 2) righe.push_back(righe[static_cast<size_t>(Tra(0, static_cast<int>(righe.size()) - 2))]);
    if (Tra(0, 3) == 0) righe.insert(righe.begin(), {"000000" + std::to_string(Tra(1, 4)) + std::to_string(Tra(1, 9)), "X", 1});
    std::shuffle(righe.begin(), righe.end(), caso);

    Numero_Livelli = static_cast<int16_t>(livelli + Tra(0, 1));
    Livello_Contatore_2 = static_cast<int16_t>(Tra(0, 1));
    Colonna_Ordinamento = static_cast<int16_t>(Tra(1, 2));
    Verso_Ordinamento = Tra(0, 1) ? " ASC" : " DESC";
    const int larghezza = Tra(0, 2) == 0 ? 14 : 72;

    std::vector<std::vector<std::string>> esiti[2];
    for (int versione = 0; versione < 2; ++versione) {
      data::StaticRecordset& rs = Griglia(righe, larghezza);
      // Now and then a value left empty, and a group key left from an earlier sort.
      int i = 0;
      for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext(), ++i) {
        if (i % 7 == 3) (void)rs.Set(2, data::Value());
        if (i % 5 == 1) (void)rs.Set(3, data::Value("000007"));
        (void)rs.Update();
      }
      if (versione == 0) riferimento::Ordina_Per_Valore();
      else Ordina_Per_Valore();
      (void)rs.SetSort("c003 ASC ");
      for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
        esiti[versione].push_back({rs.Field(0).AsText(), rs.Field(1).AsText(), rs.Field(3).AsText(), rs.Field(4).AsText()});
      }
    }
    ASSERT_EQ(esiti[1], esiti[0]);
  }
}

// The sort runs on a thread of its own while the window's events run. Giving the heaps' free
// memory back from there held the lock of a heap the window's thread allocates from, for as long
// as the pages took: the window, painting meanwhile, stood still. The sort gives nothing back from
// its thread.
TEST_F(Ordinamento, TheSortGivesNoMemoryBackFromItsOwnThread) {
  Livelli_Visibili = 1;
  Numero_Livelli = 2;
  Colonna_Ordinamento = 2;
  {
    std::lock_guard<std::mutex> lock(mutex_restituzioni);
    restituzioni.clear();
  }
  for (const char* verso : {" DESC", " ASC"}) {
    data::StaticRecordset& rs = Griglia(kSchema);
    Verso_Ordinamento = verso;
    Imposta_Ordinamento();
    EXPECT_EQ(rs.RecordCount(), static_cast<int64_t>(kSchema.size()));
  }
  std::lock_guard<std::mutex> lock(mutex_restituzioni);
  for (const std::thread::id thread : restituzioni) EXPECT_EQ(thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace kyx::test
