// Elaborations against our real data server on 127.0.0.1: the program logs in to the generated
// sample, sends the layout record and its queries, and reads their results block by block; the
// same rows in the local data-set database give the same result table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/passo_corrente.h"
#include "engine/pompa_righe.h"
#include "engine/query_elaborazione.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "platform/data/static_recordset.h"
#include "platform/host/long_work.h"
#include "server/collegamento.h"
#include "server/risposta.h"
#include "tests/engine/ambiente_motore.h"
#include "tests/engine/server/layout_zone_agenti.h"
#include "tests/engine/server/livelli_risultato.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/server/server_dati.h"
#include "tools/dataserver/data_sets.h"
#include "tools/dataserver/queries.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace kyx {
namespace {

namespace ds = dataserver;
using Righe = std::vector<std::vector<std::string>>;

// Every key of the sample's sales rows but the day: a row each, 38 bytes, 215 to a block.
const char kTreBlocchi[] =
    "SELECT k_009,k_010,k_003,k_008,k_007,decimal(V_002_01, 17, 3) FROM LIBVEN/KYX_D0_00F ";

class ServerElaborazione : public test::AmbienteCollegamento {
 protected:
  ServerElaborazione() {
    stato_motore::reset();
    agganci_motore::reset();
    server_ = test::Avvia_Server_Dati(dir);
    Ini("[001]\nNome=VENDITE\n");
    Connetti();
  }
  ~ServerElaborazione() override {
    sock::reset();
    server_->Stop();
    stato_motore::reset();
    agganci_motore::reset();
  }

  void Connetti() {
    int32_t hWnd = 0;
    Connesso = Collegamento_Server(hWnd);
    ASSERT_TRUE(Connesso);
    server_->ClearRequests();
  }

  // The same rows as the server's data sets of `sistemi` in the local data-set database.
  void Dati_Locali(const std::vector<const char*>& sistemi) {
    ASSERT_TRUE(Apri_MDB2(false, false));
    ds::Store store;
    ASSERT_TRUE(store.Open(dir.file("server.db")).ok());
    const auto opzioni = ds::SizeOptions(ds::SampleSize::kSmall, 1);
    for (const std::string sistema : sistemi) {
      ds::DataSetShape forma;
      ASSERT_TRUE(ds::LoadDataSetShape(store, sistema, &forma).ok());
      // As the sample draws them: the sales from its seed, the orders from the next, a quarter.
      const bool vendite = sistema == ds::sample::kSales;
      ds::DataSetRows righe(forma, opzioni, opzioni.seed + (vendite ? 0 : 1),
                            vendite ? opzioni.data_set_rows : opzioni.data_set_rows / 4);
      ASSERT_TRUE(ds::WriteDataSet(*Cn_MDB2, mdb2::Tabella_Valori(sistema), true, false, righe).ok());
      test::Registra_Dati(sistema);
    }
  }

  std::vector<ds::RecordedRequest> Richieste(ds::RequestKind kind) const {
    std::vector<ds::RecordedRequest> out;
    for (const auto& r : server_->Requests())
      if (r.kind == kind) out.push_back(r);
    return out;
  }

  Righe Risultato() const { return test::Risultato_Al_Centesimo(Mdb(3)); }

  // A query's layout as the engine measures it.
  static Tracciato_Record Tracciato(const std::string& sql) {
    Tracciato_Record t;
    Analizza_Select(sql, t.Larghezze, t.Posizioni, t.Voci);
    return t;
  }

  // A recordset for the rows of `t`: texts of their width, numbers as doubles.
  static std::unique_ptr<data::StaticRecordset> Ricevente(const Tracciato_Record& t) {
    auto rs = std::make_unique<data::StaticRecordset>();
    for (int j = 0; j < t.Voci; ++j) {
      const std::string nome = "x" + std::string(j < 10 ? "00" : "0") + std::to_string(j);
      const int32_t w = t.Larghezze[static_cast<size_t>(j)];
      EXPECT_TRUE(rs->AppendField(w > 0 ? data::TextField(nome, w) : data::DoubleField(nome)).ok());
    }
    EXPECT_TRUE(rs->OpenFabricated().ok());
    return rs;
  }

  std::unique_ptr<ds::DataServer> server_;
};

TEST_F(ServerElaborazione, TheServerResultEqualsTheLocalResultOfTheSameRows) {
  test::Layout_Zone_Agenti();
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_TRUE(host.shown().empty());
  const Righe server = Risultato();
  ASSERT_GT(server.size(), 3u);

  // The layout record went first, byte for byte, then the queries as the engine wrote them.
  const auto layout = Richieste(ds::RequestKind::kLayout);
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0].text, "l04462" + Record_Layout() + std::string(6, ' '));
  const auto query = Richieste(ds::RequestKind::kQuery);
  ASSERT_EQ(query.size(), static_cast<size_t>(Numero_Query));
  std::string prima = Query_Testo[0];
  prima = Scegli_Tabella(prima, "");
  EXPECT_EQ(query[0].text, "h" + std::string(5 - std::to_string(prima.size()).size(), '0') +
                               std::to_string(prima.size()) + prima);
  EXPECT_NE(prima.find("FROM LIBVEN/KYX_D2_00F"), std::string::npos) << prima;

  // The same rows in the local data-set database, read without the server.
  Disconnetti();
  Connesso = false;
  Dati_Locali({ds::sample::kSales});
  stato_motore::reset();
  test::Layout_Zone_Agenti();
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(Risultato(), server);
}

// Other shapes of the same comparison: the data-set slot as a row level, a column key whose
// codes come from the server as a value list.
struct Forma {
  const char* nome;
  int16_t layout;
  std::vector<int16_t> righe, colonne;
  std::vector<std::string> parametri;
};

const Forma kForme[] = {
    {"the slot key as the first row level", 1, {13, 7}, {}, {"2024"}},
    {"months as generated columns", 2, {7}, {2}, {"202401", "202412"}},  // the first and last month
};

class Forme : public ServerElaborazione, public ::testing::WithParamInterface<Forma> {};

TEST_P(Forme, GiveTheSameResultOnTheServerAndLocally) {
  const Forma& f = GetParam();
  const auto esegui = [&f] {
    test::Prepara_Livelli(f.layout, f.righe, f.colonne, f.parametri);
    ASSERT_TRUE(Esegui_Elaborazione());
  };
  esegui();
  EXPECT_TRUE(host.shown().empty());
  const Righe server = Risultato();
  ASSERT_GE(server.size(), 3u);
  Disconnetti();
  Connesso = false;
  Dati_Locali({ds::sample::kSales});
  esegui();
  EXPECT_EQ(Risultato(), server);
}

INSTANTIATE_TEST_SUITE_P(Casi, Forme, ::testing::ValuesIn(kForme), [](const auto& info) {
  return "Case" + std::to_string(info.index);
});

TEST_F(ServerElaborazione, AColumnOfAnotherSystemReadsItsKeysOnTheServerAndLocally) {
  // The orders by customer, with the invoiced amount of the sales system (its key 9 is the
  // orders' key 3); the user's filter on the order state, a key the sales do not have, goes.
  Disconnetti();
  Sistema_Informativo = ds::sample::kOrders;
  Ini("[001]\nNome=ORDINI\n");
  Connetti();
  const auto esegui = [] {
    stato_motore::reset();
    Layout_Corrente = 1;
    Liv_Riga_Chiave.fill(-1);
    Liv_Colonna_Chiave.fill(-1);
    Liv_Riga_Chiave[0] = 3;
    ASSERT_TRUE(Esegui_Elaborazione());
  };
  esegui();
  EXPECT_TRUE(host.shown().empty());
  const auto query = Richieste(ds::RequestKind::kQuery);
  ASSERT_EQ(query.size(), 2u);
  EXPECT_NE(query[1].text.find("SELECT k_009,decimal(sum(V_002_01+V_002_02+V_002_03), 17, 3) FROM LIBVEN/KYX_D2_00F"),
            std::string::npos)
      << query[1].text;
  EXPECT_EQ(query[1].text.find("k_008"), std::string::npos) << query[1].text;
  const Righe server = Risultato();
  ASSERT_GT(server.size(), 10u);
  EXPECT_GT(std::stoi(test::Sql(Mdb(3), "SELECT count(*) FROM DATI WHERE c005 > 0 AND c000 <> '9999994'")[0][0]), 5)
      << "customers with invoiced amounts";

  Disconnetti();
  Connesso = false;
  Dati_Locali({ds::sample::kOrders, ds::sample::kSales});
  esegui();
  EXPECT_EQ(Risultato(), server);
}

TEST_F(ServerElaborazione, AResultOfThreeBlocksAsksTwiceForMoreAndAnEmptyOneNever) {
  const std::string sql = kTreBlocchi;
  const Tracciato_Record t = Tracciato(sql);
  ASSERT_EQ(t.Lunghezza(), 38);
  auto rs = Ricevente(t);
  Righe_Server(sql, t, *rs);
  EXPECT_TRUE(host.shown().empty());
  EXPECT_EQ(Richieste(ds::RequestKind::kNextBlock).size(), 2u);
  for (const auto& r : Richieste(ds::RequestKind::kNextBlock)) EXPECT_EQ(r.text, "i00000");
  // Every row arrived, as sqlite3 reads them from the server's own table.
  const Righe atteso = test::Sql(dir.file("server.db"),
                                 "SELECT count(*), sum(V_002_01) / 1000.0, max(K_009 || K_010) FROM \"LIBVEN/KYX_D0_00F\"");
  ASSERT_EQ(rs->RecordCount(), std::stoll(atteso[0][0]));
  double somma = 0;
  std::string massimo;
  for (rs->MoveFirst(); !rs->AfterLast(); rs->MoveNext()) {
    somma += rs->Field(5).AsDouble();
    massimo = std::max(massimo, rs->Field(0).AsText() + rs->Field(1).AsText());
  }
  EXPECT_NEAR(somma, std::stod(atteso[0][1]), 0.01);
  EXPECT_EQ(massimo, atteso[0][2]);

  server_->ClearRequests();
  auto vuoto = Ricevente(t);
  Righe_Server(sql + "where (k_007 in('XXX'))", t, *vuoto);
  EXPECT_EQ(vuoto->RecordCount(), 0);
  EXPECT_EQ(Richieste(ds::RequestKind::kQuery).size(), 1u);
  EXPECT_TRUE(Richieste(ds::RequestKind::kNextBlock).empty());
  EXPECT_TRUE(Collegamento_Attivo());
}

struct Guasto {
  const char* nome;
  ds::RequestKind kind;
  ds::FaultType tipo;
  char stato;
  bool valori;            // the column-key value list (else a result query)
  const char* messaggio;
  int righe;              // rows kept; -1 for "as many as one block holds"
  bool collegato;         // socket 1 still open afterwards
};

const Guasto kGuasti[] = {
    {"silence before the list", ds::RequestKind::kQuery, ds::FaultType::kSilence, '0', true, "Errore 023", 0, false},
    {"the list failed", ds::RequestKind::kQuery, ds::FaultType::kStatus, '2', true, "Errore 024", 0, true},
    {"the list cut short", ds::RequestKind::kQuery, ds::FaultType::kShortPayload, '0', true, "Errore 025", 0, false},
    {"silence before the rows", ds::RequestKind::kQuery, ds::FaultType::kSilence, '0', false, "Errore 026", 0, false},
    {"the rows failed", ds::RequestKind::kQuery, ds::FaultType::kStatus, '2', false, "Errore 027", 0, true},
    {"the link dropped in the second block", ds::RequestKind::kNextBlock, ds::FaultType::kDropMidReply, '0', false,
     "Errore 028", -1, false},
    {"silence before the second block", ds::RequestKind::kNextBlock, ds::FaultType::kSilence, '0', false, "Errore 026",
     -1, false},
};

class GuastiQuery : public ServerElaborazione, public ::testing::WithParamInterface<Guasto> {};

TEST_P(GuastiQuery, ShowTheirMessageAndKeepTheRowsRead) {
  const Guasto& g = GetParam();
  ds::Fault f;
  f.type = g.tipo;
  f.status = g.stato;
  f.missing = 3;
  server_->Arm(g.kind, f);
  host.expect(std::string(g.messaggio) + " - Richiesta_ESEGUI");
  int64_t righe = 0;
  if (g.valori) {
    righe = static_cast<int64_t>(
        Valori_Chiave_Server("select k_007 FROM LIBVEN/KYX_D2_00F  group by k_007 order by k_007", 3).size());
  } else {
    const Tracciato_Record t = Tracciato(kTreBlocchi);
    auto rs = Ricevente(t);
    Righe_Server(kTreBlocchi, t, *rs);
    righe = rs->RecordCount();
  }
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(righe, g.righe < 0 ? 8192 / 38 : g.righe);
  EXPECT_EQ(Collegamento_Attivo(), g.collegato);
}

INSTANTIATE_TEST_SUITE_P(Casi, GuastiQuery, ::testing::ValuesIn(kGuasti), [](const auto& info) {
  return "Case" + std::to_string(info.index);
});

TEST_F(ServerElaborazione, ARefusedOrUnansweredLayoutRecordEndsTheRunAndAFailedQueryDoesNot) {
  test::Layout_Zone_Agenti();
  const int16_t prima = Storico_Ultimo;
  ds::Fault rifiuto;
  rifiuto.type = ds::FaultType::kStatus;
  rifiuto.status = '9';
  server_->Arm(ds::RequestKind::kLayout, rifiuto);
  host.expect("Errore 022 - Richiesta_ESEGUI");
  EXPECT_FALSE(Esegui_Elaborazione());
  EXPECT_EQ(Storico_Ultimo, prima + 1);
  EXPECT_EQ(Elaborazione_Corrente, prima + 1);
  EXPECT_TRUE(Richieste(ds::RequestKind::kQuery).empty());
  EXPECT_TRUE(Collegamento_Attivo()) << "a refusal leaves the link in step";
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(host.shown()[0].style, 16) << "critical icon";
  EXPECT_EQ(host.shown()[0].title, Titolo_Programma);

  ds::Fault errore;
  errore.type = ds::FaultType::kStatus;
  errore.status = '2';
  server_->Arm(ds::RequestKind::kQuery, errore);
  host.expect("Errore 027 - Richiesta_ESEGUI");
  EXPECT_TRUE(Esegui_Elaborazione()) << "the run goes on without that query's rows";
  EXPECT_EQ(host.pending(), 0u);

  ds::Fault silenzio;
  silenzio.type = ds::FaultType::kSilence;
  server_->Arm(ds::RequestKind::kLayout, silenzio);
  host.expect("Errore 021 - Richiesta_ESEGUI");
  EXPECT_FALSE(Esegui_Elaborazione());
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_FALSE(Collegamento_Attivo());
}

// A filter condition that cannot be made (the local definitions damaged) ends the run before the
// server hears of it: the layout record would carry no filter of the user's and the queries no
// condition, past the server's limits on the user. One message, and the link stays; a user's
// filter that cannot be made ends the run before its title is shown.
TEST_F(ServerElaborazione, AFilterConditionThatCannotBeMadeSendsTheServerNothing) {
  test::Layout_Zone_Agenti();
  int titoli = 0;
  agganci_motore::Imposta_Titolo = [&](const std::string&) { ++titoli; };
  const struct {
    const char* caso;
    const char* guasto;
    const char* motivo;
    bool prima_del_titolo;  // the run ends before its title is shown
  } casi[] = {
      {"a row of the user's filter without its key",
       "INSERT INTO FILTRO (OPER, VALO_1, VALO_2, BLOCCO) VALUES ('=', 'SUD', ' ', ' ')",
       "Il filtro dell'utente non pu\xF2 essere composto", true},
      {"an element's placeholder of a parameter without its key",
       "UPDATE LAYOUT SET PKEY_1 = NULL WHERE IDX = 1;"
       "INSERT INTO LAY_FILTRO (LAY, IDX, KEY, OPER, VALO_1, VALO_2) VALUES (1, 6, 8, 'D', '#X1C', '')",
       "Il filtro della colonna \"Importo\" non pu\xF2 essere composto", false},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.caso);
    ASSERT_TRUE(Cn_MDB0->Execute(c.guasto).ok());
    titoli = 0;
    host.expect(std::string("Errore 027 - Richiesta_ESEGUI\r") + c.motivo);
    EXPECT_FALSE(Esegui_Elaborazione());
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(host.shown().back().text, std::string("Errore 027 - Richiesta_ESEGUI\r") + c.motivo);
    EXPECT_TRUE(Richieste(ds::RequestKind::kLayout).empty());
    EXPECT_TRUE(Richieste(ds::RequestKind::kQuery).empty());
    if (c.prima_del_titolo) {
      EXPECT_EQ(titoli, 0);
    }
    EXPECT_TRUE(Collegamento_Attivo());
    ASSERT_TRUE(
        Cn_MDB0->Execute("DELETE FROM FILTRO WHERE KEY IS NULL; DELETE FROM LAY_FILTRO WHERE VALO_1 = '#X1C'").ok());
  }
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(Richieste(ds::RequestKind::kLayout).size(), 1u);
}

// A query our data server cannot run (here one naming a key its system does not have) is answered
// with the failed-query status "2": the program says "Errore 027" with the failed query, keeps
// the link, and the next run goes through on it.
TEST_F(ServerElaborazione, AQueryTheServerCannotRunIsAnsweredWithTheFailedQueryStatusAndTheLinkStays) {
  const std::string sql = "SELECT k_099,decimal(sum(V_002_01), 17, 3) FROM LIBVEN/KYX_D0_00F  group by k_099";
  const Tracciato_Record t = Tracciato(sql);
  auto rs = Ricevente(t);
  host.expect("Errore 027 - Richiesta_ESEGUI");
  Righe_Server(sql, t, *rs);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_TRUE(Collegamento_Attivo());
  test::Layout_Zone_Agenti();
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(host.shown().size(), 1u) << host.shown().back().text;
  EXPECT_GT(Risultato().size(), 3u);
  EXPECT_TRUE(Collegamento_Attivo());
}

// The program keeps its link open until the user disconnects, however long the user thinks at the
// levels dialog: our data server keeps a quiet client's link for as long as it runs, unless a
// limit is set. With one (here five seconds), the next elaboration finds the link closed, says so at
// once ("Errore 021") and leaves the program disconnected.
TEST_F(ServerElaborazione, AQuietClientKeepsItsLinkUnlessTheServerSetsALimit) {
  Disconnetti();
  server_->Stop();
  sock::reset();
  ds::ServerOptions o;
  o.database = dir.file("server.db");
  o.code_table = dir.file("KYX.Tbl");
  // Long enough for the login's requests on a busy machine, with the program's own waits.
  o.idle_timeout = std::chrono::seconds(5);
  Attese = Attese_Socket{};
  ds::DataServer limitato(o);
  std::string errore;
  ASSERT_TRUE(limitato.Start(&errore)) << errore;
  Server_Porta = std::to_string(limitato.port());
  Connetti();
  // Until the server has ended the quiet session.
  for (int i = 0; i < 1200 && limitato.finished_connections() < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(limitato.finished_connections(), 1);
  test::Layout_Zone_Agenti();
  host.expect("Errore 021 - Richiesta_ESEGUI");
  EXPECT_FALSE(Esegui_Elaborazione());
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_NE(host.shown().back().text.find("il server ha chiuso il collegamento"), std::string::npos)
      << host.shown().back().text;
  EXPECT_FALSE(Collegamento_Attivo());
  limitato.Stop();
}

// A server that works on a big query for longer than half a minute before its first byte: the run
// waits for it, the status bar counting the seconds, and ends on its result with the link open.
// The program's own waits here, not the short ones of the fault tests.
TEST_F(ServerElaborazione, AServerWorkingMoreThanHalfAMinuteBeforeItsFirstByteIsWaitedFor) {
  test::Layout_Zone_Agenti();
  ASSERT_TRUE(Esegui_Elaborazione());
  const Righe atteso = Risultato();
  ASSERT_GE(atteso.size(), 3u);

  unsetenv("KYX_ATTESA_RISPOSTA");
  Attese = Attese_Socket{};
  ds::Fault tardi;
  tardi.type = ds::FaultType::kLate;
  tardi.pause_ms = 31000;
  server_->Arm(ds::RequestKind::kQuery, tardi);
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  EXPECT_EQ(Risultato(), atteso);
  EXPECT_TRUE(Collegamento_Attivo());
  EXPECT_TRUE(Connesso);
  // The wait was told, to its thirtieth second and beyond, against the reading's limit.
  const auto& pannelli = host.panels();
  const auto detto = [&](const std::string& testo) {
    return std::any_of(pannelli.begin(), pannelli.end(),
                       [&](const std::string& p) { return p.find(testo) != std::string::npos; });
  };
  EXPECT_TRUE(detto("(30 s di 820)")) << "the status bar did not count the wait";
}

}  // namespace
}  // namespace kyx

namespace kyx {
namespace {

// A reply cut short in its second block ends the run: the rows of its first block are not merged
// into the result (the merge of a partial reply is work thrown away, and took seconds on a big
// result while the user waited for the run to end).
// With "Precisione 15" off, a group whose amounts add up beyond the 17 digits of the packed field
// (two of the largest, 99,999,999,999,999.999, in one zone and agent): the server fails the query
// rather than send the sum's low digits, and the run says so and goes on without its rows.
TEST_F(ServerElaborazione, AGroupSumBeyondSeventeenDigitsFailsTheQueryOnTheServer) {
  ASSERT_TRUE(Cn_MDB0->Execute("UPDATE FILTRO SET VALO_1 = '*'").ok());
  const std::string dati = "\"" + ds::DataSetTable(ds::sample::kSalesLibrary) + "\"";
  const Righe coppia = test::Sql(dir.file("server.db"), "SELECT a.rowid, b.rowid FROM " + dati + " a JOIN " + dati +
                                                            " b ON a.K_007 = b.K_007 AND a.K_008 = b.K_008 AND "
                                                            "a.rowid < b.rowid WHERE a.K_001 = '2024' AND a.K_012 <> 'GD' AND b.K_012 <> 'GD' AND "
                                                            "b.K_001 = '2024' LIMIT 1");
  ASSERT_EQ(coppia.size(), 1u);
  ASSERT_TRUE(test::Sql(dir.file("server.db"), "UPDATE " + dati + " SET V_002_01 = CASE WHEN rowid IN (" + coppia[0][0] +
                                                   "," + coppia[0][1] + ") THEN 99999999999999999 ELSE 0 END")
                  .empty());
  Precisione_15 = false;
  test::Layout_Zone_Agenti();
  host.expect("Errore 027 - Richiesta_ESEGUI");
  EXPECT_TRUE(Esegui_Elaborazione()) << "the run goes on without that query's rows";
  EXPECT_EQ(host.pending(), 0u);
  // No cell holds the sum's low 17 digits (99,999,999,999,999.998).
  EXPECT_EQ(test::Sql(Mdb(3), "SELECT count(*) FROM DATI WHERE c005 = 99999999999999998 OR c006 = 99999999999999998"),
            (Righe{{"0"}}));
  Precisione_15 = true;
}

TEST_F(ServerElaborazione, AReplyCutShortInItsSecondBlockIsNotMergedIntoTheResult) {
  // Customers and products without the user's filter: more rows than one block holds.
  ASSERT_TRUE(Cn_MDB0->Execute("UPDATE FILTRO SET VALO_1 = '*'").ok());
  test::Layout_Zone_Agenti();
  Liv_Riga_Chiave[0] = 9;
  Liv_Riga_Chiave[1] = 10;
  ds::Fault taglio;
  taglio.type = ds::FaultType::kDropMidReply;
  server_->Arm(ds::RequestKind::kNextBlock, taglio);
  host.expect("Errore 028 - Richiesta_ESEGUI");
  EXPECT_FALSE(Esegui_Elaborazione());
  EXPECT_EQ(host.pending(), 0u);
  ASSERT_FALSE(Richieste(ds::RequestKind::kNextBlock).empty()) << "the reply came in one block";
  EXPECT_EQ(test::Sql(Mdb(3), "SELECT count(*) FROM DATI WHERE k001 <> ''"), (Righe{{"0"}}));
}

// The sample's "Vendite per zona e agente" as the demo shows it: each value column's grand total
// is the sum of that value alone over the rows the run takes, as sqlite3 adds them up from the
// server's own table (amounts in thousandths, one column per slot): "Importo" the amounts,
// "Costo" the costs, "Quantit\xE0" the quantities. The rows: the reference year 2024 and the
// user's filter that the server keeps for ROSSI (zones CEN and NOR, customers C00001 to C00050).
TEST_F(ServerElaborazione, EachValueColumnOfTheSampleLayoutHoldsWhatItsTitleSays) {
  test::Layout_Zone_Agenti();
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_TRUE(host.shown().empty());
  const std::string tabella = "LIBVEN/KYX_D0_00F";
  const auto somma_server = [&](const std::string& valore) {
    std::string espressione;
    for (const auto& colonna : test::Sql(dir.file("server.db"), "SELECT name FROM pragma_table_info('" + tabella +
                                                                  "') WHERE name LIKE '" + valore + "\\_%' ESCAPE '\\'")) {
      espressione += (espressione.empty() ? "" : "+") + colonna[0];
    }
    EXPECT_FALSE(espressione.empty()) << valore;
    return std::stod(test::Sql(dir.file("server.db"),
                               "SELECT sum(" + espressione + ") / 1000.0 FROM \"" + tabella +
                                   "\" WHERE K_001 = '2024' AND K_007 IN ('CEN', 'NOR') AND "
                                   "K_009 BETWEEN 'C00001' AND 'C00050'")[0][0]);
  };
  const auto colonna = [](const std::string& titolo) {
    for (int c = 1; c <= Numero_Colonne; ++c)
      if (Col_Intestazione[static_cast<size_t>(c)] == titolo) return c;
    ADD_FAILURE() << "no column titled " << titolo;
    return 0;
  };
  const auto totale = [&](int c) {
    const std::string nome = std::string("c") + (c < 10 ? "00" : "0") + std::to_string(c);
    return std::stod(test::Sql(Mdb(3), "SELECT " + nome + " FROM DATI WHERE c000 = '9999994'")[0][0]);
  };
  struct Caso {
    const char* titolo;
    const char* valore;
  };
  for (const Caso& c : {Caso{"Quantit\xE0", "V_001"}, Caso{"Importo", "V_002"}, Caso{"Costo", "V_003"}}) {
    SCOPED_TRACE(c.titolo);
    const double atteso = somma_server(c.valore);
    ASSERT_GT(atteso, 0);
    EXPECT_NEAR(totale(colonna(c.titolo)), atteso, 0.005);
  }
}

// An amount its column cannot hold, on the data server: the zones and the data-set slots as row
// levels (every value comes once per slot), the column "Importo" fed by two element rows. The
// server sums each within 17 digits, the merge adds the two past them: the message names the cell
// as the grid shows it, the zone and the slot by its key's format ("#,##0": slot 03 shows as 3).
TEST_F(ServerElaborazione, AnAmountPastItsColumnInTheMergeIsNamedAsTheGridShowsItsCell) {
  test::Layout_Zone_Agenti();
  Liv_Riga_Chiave[1] = 13;  // the sales system's slot key
  Precisione_15 = false;
  ASSERT_TRUE(Cn_MDB0->Execute("DELETE FROM LAY_ELEM WHERE LAY = 1").ok());
  int idx = 0;
  for (const test::E& e : {test::E{.col = 1, .calc = "#L1(007)", .inte = "Zona"},
                           test::E{.col = 2, .calc = "#L2(013)", .inte = "Slot"},
                           test::E{.col = 3, .calc = "#+V002#", .inte = "Importo"},
                           test::E{.rig = 2, .col = 3, .calc = "#+V002#"}})
    test::Motore::Elemento(1, ++idx, e);
  // 60,000,000,000,000.000 in slot 3 of a row of zone NOR that the run takes: twice is too much.
  const std::string tabella = "\"LIBVEN/KYX_D0_00F\"";
  ASSERT_TRUE(test::Sql(dir.file("server.db"),
                        "UPDATE " + tabella + " SET V_002_03 = 60000000000000000 WHERE rowid = (SELECT rowid FROM " +
                            tabella + " WHERE K_001 = '2024' AND K_007 = 'NOR' AND K_009 BETWEEN 'C00001' AND 'C00050' "
                            "LIMIT 1)")
                  .empty());
  host.expect("Errore 027 - Richiesta_ESEGUI\r");
  EXPECT_FALSE(Esegui_Elaborazione());
  Precisione_15 = true;
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(host.shown()[0].text,
            "Errore 027 - Richiesta_ESEGUI\rIl valore della colonna \"Importo\" alla riga NOR 3 supera le 17 cifre "
            "ammesse");
}

// A server may answer an ungrouped query with many rows. A layout without row levels sends such
// queries (its values go into fixed rows), and its merge goes over every row of the reply: the
// user's close stops it at its next row, and the run ends without a result. The window's events
// run at every check, so that the close comes at the same row whatever the speed of the machine.
TEST_F(ServerElaborazione, ACloseDuringTheMergeOfAFixedLayoutStopsItAtItsNextRow) {
  test::Layout_Zone_Agenti();
  Liv_Riga_Chiave.fill(-1);
  ASSERT_TRUE(Cn_MDB0->Execute("DELETE FROM LAY_ELEM WHERE LAY = 1").ok());
  int idx = 0;
  for (const test::E& e : {test::E{.rig = 1, .calc = "#@Importo#"}, test::E{.rig = 1, .col = 2, .calc = "#+V002#", .tot = "T"},
                           test::E{.rig = 2, .calc = "#@Costo#"}, test::E{.rig = 2, .col = 2, .calc = "#+V003#", .tot = "T"}})
    test::Motore::Elemento(1, ++idx, e);
  const auto importo = [this] {
    const Righe r = test::Sql(Mdb(3), "SELECT c002 FROM DATI WHERE c000 = '0000012'");
    return r.size() == 1 ? std::stod(r[0][0]) : -1.0;
  };
  ASSERT_TRUE(Esegui_Elaborazione());
  ASSERT_EQ(Numero_Livelli, 0);
  const double una_volta = importo();
  ASSERT_GT(una_volta, 0);

  // Each row of the reply sent 2,000 times; the merge pumps every 128 rows.
  constexpr int kVolte = 2000;
  const auto arma = [this] {
    ds::Fault molte;
    molte.type = ds::FaultType::kRowsRepeated;
    molte.repeat = kVolte;
    server_->Arm(ds::RequestKind::kQuery, molte);
  };
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(0));
  int nel_passo = 0, dopo_la_chiusura = 0;
  bool chiudi = false, chiuso = false;
  host.on_pump = [&] {
    if (Passo_Corrente::Nome() != std::string("Direzione_B")) return;
    if (chiuso) {
      ++dopo_la_chiusura;
    } else if (++nel_passo == 3 && chiudi) {
      chiuso = true;
      host::LongWork::HoldClose([] {}, true);
    }
  };
  // Without a close, every row of the reply goes into the fixed rows.
  arma();
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(nel_passo, kVolte / 128);
  EXPECT_NEAR(importo(), kVolte * una_volta, 0.01 * kVolte);

  arma();
  nel_passo = 0;
  chiudi = true;
  int salvate = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
  EXPECT_FALSE(Esegui_Elaborazione());
  host.on_pump = nullptr;
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(40));
  ASSERT_TRUE(chiuso) << "the close never came";
  EXPECT_EQ(dopo_la_chiusura, 0) << "the merge went on after the close";
  EXPECT_EQ(salvate, 0) << "the run went into the history";
  EXPECT_TRUE(host.shown().empty());
  ASSERT_TRUE(Cn_MDB3 != nullptr);
  EXPECT_FALSE(Cn_MDB3->InTransaction()) << "a write of the run was left open";
  host.run_carried();
  EXPECT_FALSE(host::LongWork::Closing());
}

}  // namespace
}  // namespace kyx
