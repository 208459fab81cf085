#include "db/mdb_comune.h"

#include <unistd.h>

#include <cstdio>

#include "common/stato.h"
#include "platform/data/catalog.h"
#include "platform/data/italian_text.h"
#include "platform/data/sqlite_connection.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/vb/vb.h"

namespace kyx {

namespace {

template <typename T>
bool Chiudi(std::unique_ptr<T>& Oggetto) {
  if (!Oggetto) return true;
  // Only an open object is closed (State = adStateOpen); any other is just released.
  if (Oggetto->IsOpen() && !Oggetto->Close().ok()) return false;
  Oggetto.reset();
  return true;
}

}  // namespace

bool Chiudi_Oggetto(std::unique_ptr<data::Connection>& Oggetto) { return Chiudi(Oggetto); }
bool Chiudi_Oggetto(std::unique_ptr<data::TableRecordset>& Oggetto) { return Chiudi(Oggetto); }
bool Chiudi_Oggetto(std::unique_ptr<data::Recordset>& Oggetto) { return Chiudi(Oggetto); }

namespace mdb {

data::CompactionHook Gancio_Compattazione;

void Mostra_Errore(std::string_view Prefisso, const data::Status& Errore, std::string_view Suffisso,
                   const std::string& File) {
  std::string Testo(Prefisso);
  Testo += '\r';
  Testo += std::to_string(Errore.number());
  Testo += '\r';
  Testo += data::UserText(Errore, File.empty() ? std::string() : Percorso(File));
  // A damaged file, or one that is no database, stays so: the program makes a new, empty one
  // where it finds none.
  const int Primario = Errore.number() & 0xFF;
  if (!File.empty() && (Errore.number() == data::kNotADatabase || Primario == 11 || Primario == 26)) {
    Testo += ".\rChiudere il programma e spostare o rinominare il file: al prossimo avvio il programma ne crea "
             "uno nuovo, vuoto";
  }
  Testo += '\r';
  Testo += Suffisso;
  host::MsgBox(Testo, host::vbCritical | host::vbOKOnly, Titolo_Programma);
}

std::string Percorso(const std::string& File) { return files::native_path(File); }

bool File_Esiste(const std::string& File) { return data::DatabaseFileExists(Percorso(File)); }

namespace {

// A pass that reads its rows once on another thread, beside a run at its peak: the 64 MB of a
// connection's usual page cache would be memory that serves nothing.
constexpr int kCache_Lettura_KiB = 4096;

// Opens File into Cn; for reading only, with the small page cache of a one-time pass.
data::Status Apri(const std::string& File, data::OpenMode Modo, std::unique_ptr<data::Connection>& Cn) {
  auto Nuova = std::make_unique<data::SqliteConnection>();
  data::Status s = Modo == data::OpenMode::kReadOnly ? Nuova->OpenReader(Percorso(File), kCache_Lettura_KiB)
                                                     : Nuova->Open(Percorso(File), Modo);
  if (!s.ok()) return s;
  Cn = std::move(Nuova);
  return s;
}

}  // namespace

data::Status Apri_Connessione(const std::string& File, std::unique_ptr<data::Connection>& Cn) {
  return Apri(File, data::OpenMode::kExisting, Cn);
}

data::Status Apri_Lettura(const std::string& File, std::unique_ptr<data::Connection>& Cn) {
  return Apri(File, data::OpenMode::kReadOnly, Cn);
}

data::Status Crea_Database(const std::string& File, std::unique_ptr<data::Connection>& Cn) {
  const std::string Nome = Percorso(File);
  if (files::file_exists(Nome))
    return data::Status::Error(data::kAlreadyExists, "The database file already exists: " + File);
  auto Nuova = std::make_unique<data::SqliteConnection>();
  data::Status s = Nuova->Open(Nome, data::OpenMode::kCreate);
  if (!s.ok()) return s;
  Cn = std::move(Nuova);
  return s;
}

data::Status Apri_Tabella(data::Connection& Cn, std::string_view Tabella, std::string_view Indice,
                          std::unique_ptr<data::TableRecordset>& Rs) {
  auto Nuovo = std::make_unique<data::TableRecordset>();
  data::Status s = Nuovo->Open(Cn, Tabella, Indice);
  if (!s.ok()) return s;
  Rs = std::move(Nuovo);
  return s;
}

std::string Nuovo_Accanto(const std::string& File) {
  const std::string Stored = Percorso(File);
  const std::string Cartella = files::make_temporary_folder(Stored);
  if (Cartella.empty()) return {};
  const auto Barra = Stored.rfind('/');
  return Cartella + "/" + (Barra == std::string::npos ? Stored : Stored.substr(Barra + 1));
}

void Togli_Nuovo(const std::string& Nuovo) {
  const std::string Percorso_Nuovo = Percorso(Nuovo);
  const auto Barra = Percorso_Nuovo.rfind('/');
  if (Barra == std::string::npos) return;
  const std::string Cartella = Percorso_Nuovo.substr(0, Barra);
  // Only a folder that Nuovo_Accanto made (a temporary of this process) is removed whole.
  if (files::writer_of_temporary(Cartella.substr(Cartella.rfind('/') + 1)) != ::getpid()) return;
  files::remove_tree(Cartella);
}

data::Status Crea_Tabella(data::Connection& Cn, const Tabella& T) {
  data::Catalog Cat(Cn);
  data::Status s = Cat.CreateTable(T.Nome, T.Colonne);
  if (s.ok()) s = Cat.CreateIndex(T.Nome, T.Indice, T.Colonne_Indice);
  return s;
}

data::Status Compatta(const std::string& File, bool Registra_Tempo) {
  const double Inizio = vb::Timer();
  // The copy of a data-sets file of a few hundred megabytes takes seconds: it runs beside the
  // window's events, as long work (the windows take no input, a close waits for the rename). No
  // connection is open on the file meanwhile: the callers closed theirs.
  const std::string Nome = Percorso(File);
  const data::CompactionHook Gancio = Gancio_Compattazione;
  data::Status s = host::LongWork::Aside([&] { return data::CompactDatabase(Nome, Gancio); });
  const double Fine = vb::Timer();
  if (s.ok() && Registra_Tempo && Debug_Attivo) {
    // The log window numbers its lines ("000" and a tab) itself; the line is the elapsed time.
    double Secondi = Fine - Inizio;
    if (Secondi < 0) Secondi += 86400.0;  // Timer went past midnight
    host::host().DebugLog(vb::Format(Secondi, "#0.0000"));
  }
  return s;
}

bool Vuoto(const data::Recordset& Rs) { return Rs.BeforeFirst() && Rs.AfterLast(); }

std::string Cifre(int64_t n, int Cifre) {
  char Testo[32];
  if (n < 0)
    std::snprintf(Testo, sizeof Testo, "-%0*lld", Cifre, -static_cast<long long>(n));
  else
    std::snprintf(Testo, sizeof Testo, "%0*lld", Cifre, static_cast<long long>(n));
  return Testo;
}

std::string Letterale(std::string_view Testo) {
  std::string Sql = "'";
  for (char c : Testo) {
    if (c == '\'') Sql += '\'';
    Sql += c;
  }
  Sql += '\'';
  return Sql;
}

}  // namespace mdb
}  // namespace kyx
