#pragma once
// A program whose profile can reach both sources of the same sample system: our data server on
// 127.0.0.1 (the socket path) and a throw-away PostgreSQL database "KYXMASTER" reached through
// psqlODBC (the SQL database path), filled from that server by our tool kyx-sqlmaster.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/modi_esecuzione.h"
#include "engine/stato_motore.h"
#include "server/collegamento.h"
#include "tests/engine/server/livelli_risultato.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/server/server_dati.h"
#include "tests/support/pg_cluster.h"
#include "tools/dataserver/generator.h"

namespace kyx::test {

// A layout run the SQL tests make in both modes: its layout, the keys of its row and column
// levels, and the number of the first query it sends ("999" for a value list first).
struct Forma {
  const char* nome;
  int16_t layout;
  std::vector<int16_t> righe, colonne;
  const char* prima_query = "000";
};

class AmbienteSql : public AmbienteCollegamento {
 protected:
  AmbienteSql() : pg_(dataserver::sample::kUser, dataserver::sample::kPassword) {
    stato_motore::reset();
    agganci_motore::reset();
    server_ = Avvia_Server_Dati(dir);
    Ini("[001]\nNome=VENDITE\n");
  }
  ~AmbienteSql() override {
    sock::reset();
    server_->Stop();
    stato_motore::reset();
    agganci_motore::reset();
  }

  void SetUp() override {
    std::string errore;
    ASSERT_TRUE(pg_.Start(&errore)) << errore;
    // The master database, and the orders system's own database that the sample's systems list
    // names ("KYXORD"): each gets what the tool writes, and the program reads each system's keys
    // and values from its own, and the data set a download copies: the sales' in the master
    // database, the orders' in their own.
    for (const char* database : {"KYXMASTER", "KYXORD"}) {
      ASSERT_TRUE(pg_.CreateDatabase(database, &errore)) << errore;
      const std::string comando = Comando_Riempi(database);
      ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
    }
    server_->ClearRequests();
  }

  // The command of our tool that fills `database` from the data server and its store.
  std::string Comando_Riempi(const std::string& database) const {
    return std::string(KYX_SQLMASTER) + " --odbc '" + pg_.ConnectionString(database) + "' --database " + database +
           " --store " + dir.file("server.db") + " --port " + std::to_string(server_->port()) + " --user " +
           dataserver::sample::kUser + " --password " + dataserver::sample::kPassword + " --system " +
           dataserver::sample::kSales + " --table " + dir.file("KYX.Tbl") + " --scratch " +
           dir.file("riempi_" + database) + " --data-set " +
           (database == "KYXORD" ? dataserver::sample::kOrders : dataserver::sample::kSales);
  }

  // Turns the server's log of every statement on, for the connections opened from now on.
  void Registra_Istruzioni() {
    ASSERT_EQ(pg_.Query("KYXMASTER", "ALTER SYSTEM SET log_statement = 'all'"), "");
    ASSERT_EQ(pg_.Query("KYXMASTER", "SELECT pg_reload_conf()"), "t");
    for (int i = 0; i < 100 && pg_.Query("KYXMASTER", "SHOW log_statement") != "all"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(pg_.Query("KYXMASTER", "SHOW log_statement"), "all");
  }

  // How many statements the server logged since Registra_Istruzioni that begin with `inizio`
  // (case aside), however they came: as a simple query, several in one query text (counted once:
  // one round trip), or as a prepared statement's execution.
  int Istruzioni_Registrate(const std::string& inizio) const {
    std::string registro = pg_.Query("KYXMASTER", "SELECT pg_read_file(current_setting('data_directory') || '/../log')");
    for (char& c : registro) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string cerca = inizio;
    for (char& c : cerca) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int n = 0;
    for (std::size_t p = registro.find("LOG:  "); p != std::string::npos; p = registro.find("LOG:  ", p + 1)) {
      const std::size_t due_punti = registro.find(": ", p + 6);
      if (due_punti == std::string::npos) break;
      const std::string tipo = registro.substr(p + 6, due_punti - p - 6);
      if ((tipo == "STATEMENT" || tipo.rfind("EXECUTE", 0) == 0) && registro.compare(due_punti + 2, cerca.size(), cerca) == 0)
        ++n;
    }
    return n;
  }

  // Points the profile at the master database.
  static void Profilo_Sql() { DataBase_SQL = "KYXMASTER"; }

  // The data server's login first, as the elaborations of the same layouts against it begin, then
  // the login of the profile pointed at the master database: the runs go to the SQL database.
  static void Accedi_Sql() {
    Connesso = Accedi();
    ASSERT_TRUE(Connesso);
    Connesso = Disconnetti();
    Profilo_Sql();
    Connesso = Accedi();
    ASSERT_TRUE(Connesso);
    ASSERT_EQ(Modo_Esecuzione(), "SQL");
  }

  // A fresh data folder and profile pointed at the master database: the next login starts from
  // nothing.
  void Nuova_Cartella_Sql() {
    stato_db::reset();
    for (int n : {0, 1, 2}) ASSERT_TRUE(files::remove_file(Mdb(n)));
    Ini("[001]\nNome=VENDITE\n");
    Data_Descrizioni.clear();
    Apri_MDB1(false, false);
    Profilo_Sql();
  }

  // An elaboration of `layout` with these row and column keys and the year 2024.
  static void Elabora(int16_t layout, const std::vector<int16_t>& righe, const std::vector<int16_t>& colonne) {
    Prepara_Elaborazione(layout, righe, colonne);
    ASSERT_TRUE(Esegui_Elaborazione());
  }
  // The engine's state for a run of `layout` with those row and column levels, for the year 2024
  // (the months of 2024 for the sample's layout 2, which asks for its first and last month).
  static void Prepara_Elaborazione(int16_t layout, const std::vector<int16_t>& righe,
                                   const std::vector<int16_t>& colonne) {
    Prepara_Livelli(layout, righe, colonne,
                    layout == 2 ? std::vector<std::string>{"202401", "202412"} : std::vector<std::string>{"2024"});
  }

  // The result table, numbers to hundredths (the server hands out thousandths).
  std::vector<std::vector<std::string>> Risultato() const { return Risultato_Al_Centesimo(Mdb(3)); }

  // A login of the current profile; its result.
  static bool Accedi() {
    int32_t hWnd = 0;
    return Collegamento_Server(hWnd);
  }

  // Every row of every table of a local database, table by table in creation order. Left out: the
  // columns of SINF that only a data server's login reply fills for the current system (its
  // library and index) and the database each system is read from.
  std::string Contenuto(int n) const {
    std::string out;
    for (const std::string& t : Tabelle(Mdb(n))) {
      out += "[" + t + "]";
      std::string colonne;
      for (const auto& c : Sql(Mdb(n), "PRAGMA table_info(\"" + t + "\")")) {
        if (c.size() > 1 && c[1] != "DBSQL" && !(t == "SINF" && (c[1] == "LIBS1" || c[1] == "IDX"))) colonne += (colonne.empty() ? "\"" : ", \"") + c[1] + "\"";
      }
      for (const auto& r : Sql(Mdb(n), "SELECT " + colonne + " FROM \"" + t + "\" ORDER BY rowid")) {
        for (const auto& c : r) out += c + "|";
        out += ";";
      }
    }
    return out;
  }

  std::unique_ptr<dataserver::DataServer> server_;
  PgCluster pg_;
};

}  // namespace kyx::test
