// Fuzz target: a saved recordset's file as ReadRecordsetFile reads it (a TableGram, a file of the
// older own format, or anything a user may bring).
//
// Input: byte 0, bit 0 set: the rest is the body of an older-format file, given the format's
// magic in front and its end mark and checksum behind, so that the mutations reach the fields and
// rows behind the checksum; bit 0 clear: the rest is the whole file.
//
// The reading hands on its fields once, before the rows, and tells how far it got without going
// back or past the end; a refusal says why, and of an older-format file (read whole before
// anything is handed on) it hands on nothing; an older-format file that is read must be exactly
// the fields and rows it gave, written again (every byte read where it belongs).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/older_recordset.h"
#include "fuzz/scratch.h"
#include "platform/data/recordset_file.h"

namespace {

[[noreturn]] void Guasto(const char* testo) { kyx::fuzz::Fail_Input("recordset_file_fuzz", testo); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = (data[0] & 1) != 0 ? kyx::fuzz::Older_File(rest) : std::string(rest);
  const std::string path = kyx::fuzz::Put_File("saved.dat", file);

  std::vector<kyx::data::FieldInfo> fields;
  std::vector<std::vector<kyx::data::Value>> rows;
  int field_lists = 0;
  size_t last_at = 0;
  const kyx::data::Status s = kyx::data::ReadRecordsetFile(
      path, kyx::data::ReadSink{[&](std::vector<kyx::data::FieldInfo>& f) {
                                  ++field_lists;
                                  fields = f;
                                },
                                [&](std::vector<kyx::data::Value>& row, size_t at, size_t total) {
                                  if (field_lists != 1 || row.size() != fields.size())
                                    Guasto("a row handed on before the fields, or not of their count");
                                  if (at < last_at || at > total || total != file.size())
                                    Guasto("the reading tells a position that goes back or past the end");
                                  last_at = at;
                                  rows.push_back(row);
                                }});
  const bool older = file.substr(0, kyx::fuzz::kOlder_Magic.size()) == kyx::fuzz::kOlder_Magic;
  if (!s.ok()) {
    if (s.description().empty() || (older && field_lists != 0))
      Guasto("a refusal does not say why, or an older-format file handed on its fields");
    return 0;
  }
  if (field_lists != 1) Guasto("a file read without its fields handed on once");
  if (older) {
    const auto flags = static_cast<uint16_t>(static_cast<uint8_t>(file[10]) | static_cast<uint8_t>(file[11]) << 8);
    if (kyx::fuzz::Older_File(kyx::fuzz::Older_Body(flags, fields, rows)) != file)
      Guasto("an older-format file read is not the fields and rows it gave, written again");
  }
  return 0;
}
