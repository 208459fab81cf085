// The login through the master database: the security row, then every definition work file
// extracted from KYX_MASTER and loaded at once, then the descriptions.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/codifica_parametri.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/aggiorna.h"
#include "db/mdb0.h"
#include "db/mdb_comune.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/vb/vb.h"
#include "server/blocchi.h"
#include "server/immagini_master.h"
#include "server/master_sql.h"
#include "server/risposta.h"
#include "server/scarica.h"
#include "server/verifica_definizioni.h"

namespace kyx {

namespace {

constexpr int64_t kRecord_Layout = 520;  // record length of KYX_L.DAT

void Stato(const std::string& Testo) { host::host().SetPanel("Stato", Testo); }

// The message of a failed part of the login; the master database is closed.
bool Errore_Aggiornamento(const std::string& Parte) {
  Messaggio_Critico("Errore nell'aggiornamento\r" + Parte);
  Chiudi_DB_SQL();
  return false;
}

// A master database that cannot be opened stops the login with its name and the driver's
// reason: going on would load nothing and still report the login as successful. As a data server
// that cannot be reached, it shows no box of its own: the window that asked for the connection
// shows the reason, an unattended start leaves it in the status bar.
bool Database_Non_Aperto(const std::string& Database) {
  Chiudi_DB_SQL();
  std::string Testo = "Errore nell'aggiornamento\rdel database " + Database;
  if (!Errore_DB_SQL.empty()) Testo += "\r" + Errore_DB_SQL;
  return Collegamento_Non_Riuscito(Testo);
}

using immagini::Immagine;

// Extracts the row of image I into its work file and checks every record of it as the socket
// login checks what it downloads (the replication program stored what the server sent): false,
// after the message of the failed part ("Errore nell'aggiornamento" and `Parte`, with the record
// and why when one must not be stored), when the row is missing or a record fails.
bool Estrai_File(const std::string& Sistema, const std::string& Tipo, const std::string& Nome,
                 const std::string& File, Immagine I, verifica::Definizioni& V, const std::string& Parte) {
  std::string Destinazione = File;
  if (Estrai_Da_MDB(Sistema, Tipo, Nome, Destinazione, "F") == 0) return Errore_Aggiornamento(Parte);
  std::string Byte;
  files::read_file(files::native_path(File), Byte);
  const std::size_t L = immagini::Formato_Di(I).Lunghezza_Locale;
  for (std::size_t r = 0; r + L <= Byte.size(); r += L) {
    const auto n = static_cast<int32_t>(r / L + 1);
    if (const std::string Motivo = V.Motivo_Locale(I, n, Byte.substr(r, L)); !Motivo.empty()) {
      return Errore_Aggiornamento(Parte + "\ril record " + std::to_string(n) + " di " + blocchi::Nome_File(File) +
                                  " non \xE8 valido: " + Motivo + ".\rNiente \xE8 stato registrato.");
    }
  }
  return true;
}

// The information systems of SINF in index order, as (code, database). Read before the loop: the
// loaders move Rs_Sinf while they run.
std::vector<std::pair<std::string, std::string>> Sistemi_Con_Database() {
  std::vector<std::pair<std::string, std::string>> Sistemi;
  if (!Rs_Sinf || (Rs_Sinf->BeforeFirst() && Rs_Sinf->AfterLast())) return Sistemi;
  if (!Rs_Sinf->MoveFirst()) return Sistemi;
  while (!Rs_Sinf->AfterLast()) {
    Sistemi.emplace_back(Rs_Sinf->Field("SINF").AsText(), Rs_Sinf->Field("DBSQL").AsText());
    if (!Rs_Sinf->MoveNext()) break;
  }
  return Sistemi;
}

}  // namespace

bool Collegamento_SQL() {
  if (!Apri_DB_SQL(DataBase_SQL)) return Database_Non_Aperto(DataBase_SQL);
  Apri_Master();

  std::string Riga_Sicurezza;
  if (!Estrai_Da_MDB("++++++++++", "++", "++++++++++", Riga_Sicurezza, " ")) {
    Messaggio_Critico("Dati sulla sicurezza\r errati o mancanti");
    Chiudi_DB_SQL();
    return false;
  }
  std::string Testo, Check;
  Decodifica_Parametri(Testo, Riga_Sicurezza, Check);
  if (vb::Mid(Testo, 1, 1) != "S") {
    Messaggio_Critico("L'utente " + vb::Trim(Nome_Utente) + "\r" + " e/o la password sono errati");
    Chiudi_DB_SQL();
    return false;
  }

  // The definitions are built beside the stored ones: the caller puts them in place only when
  // every step succeeded.
  if (!Inizia_MDB0_Nuovo()) {
    Chiudi_DB_SQL();
    return false;
  }
  verifica::Definizioni V;
  Stato("Aggiornamento Chiavi esterne");
  if (!Estrai_File(Sistema_Informativo, "E ", " ", File_Sistemi, Immagine::kSistemi, V, "delle Chiavi esterne"))
    return false;
  Aggiorna_SINF();
  Chiudi_DB_SQL();

  // Each system's keys and values come from that system's own database; one that cannot be
  // opened is passed over, and the next one that opens counts as the first.
  int32_t k = 0;
  for (const auto& [Sistema, Database] : Sistemi_Con_Database()) {
    if (Apri_DB_SQL(Database)) {
      Apri_Master();
      ++k;
      V.Sistema_In_Corso(Sistema);
      Stato("Aggiornamento Chiavi - " + Sistema);
      if (!Estrai_File(Sistema, "K ", " ", File_Chiavi, Immagine::kChiavi, V, "delle Chiavi")) return false;
      Aggiorna_CHIAVI(Sistema, k);
      Stato("Aggiornamento Valori - " + Sistema);
      if (!Estrai_File(Sistema, "V ", " ", File_Valori, Immagine::kValori, V, "dei Valori")) return false;
      Aggiorna_VALORI(Sistema, k);
    }
    Chiudi_DB_SQL();
  }

  if (!Apri_DB_SQL(DataBase_SQL)) return Database_Non_Aperto(DataBase_SQL);
  Apri_Master();

  Stato("Aggiornamento Aree");
  if (!Estrai_File(Sistema_Informativo, "A ", " ", File_Aree, Immagine::kAree, V, "delle Aree")) return false;
  Aggiorna_AREE();

  Stato("Aggiornamento Layout");
  if (!Estrai_File(Sistema_Informativo, "L ", " ", File_Layout, Immagine::kLayout, V, "dei Layout")) return false;

  Stato("Aggiornamento elementi Layout");
  const int64_t Lunghezza = std::max<int64_t>(files::file_length(files::native_path(File_Layout)), 0);
  const auto N = static_cast<int32_t>(std::llround(static_cast<double>(Lunghezza) / kRecord_Layout));
  for (int32_t i = 1; i <= N; ++i) {
    const std::string Numero = vb::Format(i, "000");
    if (!Estrai_File(Sistema_Informativo, "L_", Numero, File_Per_Layout(File_Layout_Elementi, i),
                     Immagine::kLayout_Elementi, V, "del Layout " + Numero))
      return false;
  }
  Stato("Aggiornamento elementi Drill");
  for (int32_t i = 1; i <= N; ++i) {
    const std::string Numero = vb::Format(i, "000");
    if (!Estrai_File(Sistema_Informativo, "D_", Numero, File_Per_Layout(File_Drill, i), Immagine::kDrill, V,
                     "del Drill " + Numero))
      return false;
  }
  Aggiorna_LAYOUT();

  Stato("Aggiornamento Filtro utente");
  if (!Estrai_File(Sistema_Informativo, "UF", Nome_Utente, File_Filtro_Utente, Immagine::kFiltro_Utente, V,
                   "del FIltro"))
    return false;
  Aggiorna_FILTRO();
  Stato("Aggiornamento Struttura utente");
  if (!Estrai_File(Sistema_Informativo, "UA", Nome_Utente, File_Struttura_Utente, Immagine::kStruttura_Utente, V,
                   "della Struttura"))
    return false;
  Aggiorna_STRUTTURA();

  Chiudi_DB_SQL();
  Stato("Aggiornamento Descrizioni");
  // As on the data server's link: descriptions that could not be applied leave the stored ones
  // (the next login asks again) and the login goes on, unless the database itself went out of
  // reach, when the login fails after the update's message: connected to it, every run and
  // download would only fail on it in turn.
  if (!Aggiorna_Descrizioni_SQL("Numero") && Descrizioni_SQL_Database_Perso) return false;
  return true;
}

}  // namespace kyx
