#pragma once
// Descriptions of codes (table KYX_DS_20F, through Rs_Descrizioni) for passes that look up one or
// more codes on every row of a long result: the level keys and labels of an elaboration's
// finishing, the column fitting.
//
// While an Ambito lives, every answer is remembered, and a description key asked for often has
// all its rows read at once, in one range read, into a compact table in memory; from then on its
// codes are answered without reading the database. All reads of the Ambito share one read
// transaction of the descriptions connection (instead of one per lookup). The memory goes when
// the outermost Ambito ends. Without an Ambito a lookup is one seek, as before. A key a run will
// read whole can be read ahead, beside the run, on a connection of its own (Anticipa).
//
// Answers are those of a seek of Rs_Descrizioni on (key, code): codes compare as the JET
// collation compares (no case, no trailing blanks), and the first row in index order wins.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/connection.h"

namespace kyx::descrizioni_memoria {

// Description n (1..16) of a code.
struct Voce {
  bool trovata = false;    // the code has a row of the key
  bool annullata = false;  // its S_DS_STAT is "A"
  bool nulla = true;       // the description is Null
  std::string testo;       // the description (Windows-1252) when not Null
};

class Ambito {
 public:
  // `attesa`, when given, is called every few thousand rows of a key read whole, with the rows
  // read so far (so that the window's events can run during a long read).
  explicit Ambito(std::function<void(int64_t)> attesa = {});
  ~Ambito();
  Ambito(const Ambito&) = delete;
  Ambito& operator=(const Ambito&) = delete;
};

// Tells the current Ambito (if any) that its pass will ask description n (1..16) of many codes of
// description key `chiave`: when the key comes to be read whole, description n is read in the same
// read, instead of in a read of its own when its turn comes.
void Prevedi(int64_t chiave, int n);

// Reading ahead. A run that knows, once its rows are in, that its finishing will look up
// descriptions `numeri` of about `righe` codes of key `chiave` starts reading the key here, on a
// thread of its own and through a connection of its own (`apri` opens one on the descriptions
// database), while the window's thread merges and writes the rows. It reads the key only when the
// finishing would read it whole too. The finishing's Ambito then takes the rows read instead of
// reading the key itself (waiting, with the window's events running, for a reading not yet
// over); the answers are the same. A key already being read ahead is not read twice.
void Anticipa(int64_t chiave, const std::vector<int>& numeri, int64_t righe,
              std::function<std::unique_ptr<data::Connection>()> apri);
// Stops every reading ahead, waits for its thread and drops what it read: at the end of a run.
void Chiudi_Anticipi();

// Looks up description n (1..16) of `codice` under description key `chiave`. False when
// Rs_Descrizioni is not open, n is out of range or the database refuses the read (the caller then
// answers as it does without descriptions).
bool Cerca(int64_t chiave, const std::string& codice, int n, Voce* voce);

// For tests: `hook` is called where the rows of a key are counted, on the thread that counts them
// (a pass counts a key beside the window's events before it decides to read the key whole), so
// that a test sees where the count runs; none when empty. Set it only while no pass runs.
void SetCountHookForTest(std::function<void()> hook);

}  // namespace kyx::descrizioni_memoria
