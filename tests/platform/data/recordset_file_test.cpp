// Save/Load keeps a recordset whole and refuses every file it did not write.
#include "platform/data/recordset_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/data/static_recordset.h"
#include "platform/files/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/uccisione.h"

namespace kyx::data {
namespace {

// A fabricated recordset with every field type, Nulls, cp1252 text and awkward numbers.
void Fill(StaticRecordset& rs) {
  // Seven fields, one for each type including an untyped Any field of size 0, so the file has to
  // carry every type tag. Fields can only be appended before OpenFabricated.
  for (const FieldInfo& f : {TextField("c000", 12), Int16Field("c001"), Int32Field("c002"), DoubleField("c003"),
                             NumericField("c004"), LongTextField("c005", 512), FieldInfo{"c006", FieldType::Any, 0}})
    ASSERT_TRUE(rs.AppendField(f).ok());
  ASSERT_TRUE(rs.OpenFabricated().ok());
  // Row one pushes the ranges: the Int16 minimum -32768, the Int32 maximum 2147483647, 0.1 (which
  // binary cannot hold exactly) and 1<<60 in the Any field, past 2^53, beyond which a double drops
  // integers. Row two is all Null. Row three has an empty text, a text with an embedded NUL (the
  // length-3 constructor keeps it) and -1e300.
  const std::vector<std::vector<Value>> rows = {
      {"0000012", -32768, 2147483647, 0.1, 1234567890123.125, "perch\xE9 \x80", Value(int64_t{1} << 60)},
      {Value(), Value(), Value(), Value(), Value(), Value(), Value()},
      {"", 0, -1, -1e300, 0.0, std::string("a\0b", 3), "x"},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(rs.AddNew().ok());
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(rs.Set(i, row[i]).ok());
    ASSERT_TRUE(rs.Update().ok());
  }
}

TEST(RecordsetFile, SaveAndLoadKeepFieldsValuesNullsAndVisibleOrder) {
  test::TempDir dir;
  StaticRecordset saved;
  Fill(saved);
  ASSERT_TRUE(saved.SetSort("c002 DESC").ok());  // the visible order is what is kept
  ASSERT_TRUE(saved.Save(dir.file("KYX_E_000001_1.DAT")).ok());

  StaticRecordset loaded;
  ASSERT_TRUE(loaded.Load(dir.file("KYX_E_000001_1.DAT")).ok());
  EXPECT_EQ(loaded.Fields(), saved.Fields());
  ASSERT_EQ(loaded.RecordCount(), 3);
  // The saved copy's cursor is reset so both recordsets walk in step; the loaded copy is expected
  // to sit on its first row straight after Load.
  ASSERT_TRUE(saved.MoveFirst().ok());
  for (; !loaded.AfterLast(); loaded.MoveNext(), saved.MoveNext())
    for (int i = 0; i < 7; ++i) EXPECT_EQ(loaded.Field(i), saved.Field(i)) << "field " << i;
  ASSERT_TRUE(loaded.MoveFirst().ok());
  // c002 holds 2147483647, Null and -1, and DESC puts Null last. Reading 2147483647, -1, Null here
  // shows the file kept the visible order rather than the order the rows were added.
  EXPECT_EQ(loaded.Field("c002"), Value(2147483647));
  ASSERT_TRUE(loaded.MoveNext().ok());
  EXPECT_EQ(loaded.Field("c002"), Value(-1));
  ASSERT_TRUE(loaded.MoveNext().ok());
  EXPECT_TRUE(loaded.Field("c002").is_null());
  // The row with Null c002 is the all-Null row, so its c000 must come back Null, not as an empty
  // text.
  EXPECT_TRUE(loaded.Field("c000").is_null());
  // The ".*" listing cannot match the saved file, since it must be empty while that file exists;
  // anything it finds is left over from the save.
  EXPECT_TRUE(files::list_files(dir.path(), ".*").empty()) << "the save left its temporary file";
}

TEST(RecordsetFile, ForeignDamagedAndMissingFilesAreRefusedClearly) {
  test::TempDir dir;
  StaticRecordset rs;
  Fill(rs);
  ASSERT_TRUE(rs.Save(dir.file("good.dat")).ok());
  std::string good = dir.read("good.dat");
  // A copy of a good file with only its last byte changed; the expected message names the byte in
  // decimal (0x44 is 68).
  std::string unknown_end = good;
  unknown_end.back() = '\x44';  // the end token replaced by one that means nothing

  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"xml", "<?xml version=\"1.0\"?>\r\n<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\">", "XML"},
      {"xml_bom", "\xEF\xBB\xBF  <xml>", "XML"},
      {"binary", std::string("\x01\x00\x00\x00TG\x02\x00", 8) + std::string(200, '\x07'), "binary file"},
      {"empty", "", "empty"},
      {"truncated", good.substr(0, good.size() - 9), "damaged or truncated"},
      {"unknown_end", unknown_end, "unknown token 68"},
      {"magic_only", good.substr(0, 8), "truncated"},
  };
  for (const Case& c : cases) {
    dir.write(c.name, c.bytes);
    StaticRecordset loaded;
    Status s = loaded.Load(dir.file(c.name));
    // Every kind of refusal shares kNotRecordsetFile, and only the description tells them apart,
    // so each case looks for its own phrase there.
    EXPECT_EQ(s.number(), kNotRecordsetFile) << c.name << ": " << s.ToString();
    EXPECT_NE(s.description().find(c.says), std::string::npos) << c.name << ": " << s.ToString();
    // A refused Load leaves the recordset closed, not half filled.
    EXPECT_FALSE(loaded.IsOpen());
    EXPECT_EQ(dir.read(c.name), c.bytes) << "a refused file is left as it was";
  }
  StaticRecordset missing;
  // A file that does not exist gets kFileNotFound, a different number from a file that exists but
  // is refused.
  EXPECT_EQ(missing.Load(dir.file("nope.dat")).number(), kFileNotFound);
}

// Early history folders may hold files of the older own format: assembled here from its layout.
TEST(RecordsetFile, FilesOfTheOlderFormatStillLoad) {
  // The bytes before the checksum are written out by hand, field by field and row by row, without
  // going through the writer.
  std::string b("KYXRSET\x1A\x01\x00\x00\x00\x02\x00\x00\x00", 16);
  b += std::string("\x04\x00" "c000" "\x01" "\x0C\x00\x00\x00", 11);
  b += std::string("\x04\x00" "c001" "\x04" "\x00\x00\x00\x00", 11);
  b += std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8);           // two rows
  b += std::string("\x03\x02\x00\x00\x00" "\xE9x" "\x02", 8) + std::string(6, '\0') + "\xF8\x3F";  // "\xE9x", 1.5
  b += std::string("\x00\x01\x07\x00\x00\x00\x00\x00\x00\x00", 10);  // Null, 7
  b += "END!";
  // Standard reflected CRC-32 (polynomial 0xEDB88320, starting at and finally XORed with all ones)
  // over every byte built so far, the end marker included.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : b) {
    crc ^= ch;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  // The checksum is appended least significant byte first.
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>(crc >> (8 * k)));
  test::TempDir dir;
  dir.write("old.dat", b);
  std::vector<FieldInfo> fields;
  std::vector<std::vector<Value>> rows;
  // ReadRecordsetFile fills plain field and row vectors directly, with no recordset involved.
  Status s = ReadRecordsetFile(dir.file("old.dat"), &fields, &rows);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(fields, (std::vector<FieldInfo>{TextField("c000", 12), DoubleField("c001")}));
  EXPECT_EQ(rows, (std::vector<std::vector<Value>>{{"\xE9x", 1.5}, {Value(), 7}}));
}

// A save that fails midway (here the process's file-size limit, as a full disk would) says so,
// keeps the old file and leaves no temporary file.
TEST(RecordsetFile, AFailedSaveKeepsTheOldFile) {
  test::TempDir dir;
  StaticRecordset rs;
  Fill(rs);
  // This first save runs with no limit, so keep.dat holds a whole file before the failing save
  // starts.
  ASSERT_TRUE(rs.Save(dir.file("keep.dat")).ok());
  std::string before = dir.read("keep.dat");
  // Forking confines the file-size limit and the ignored signal to the child; the parent reads the
  // file back with its normal limits.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    // With soft and hard limits both at 64 bytes, any write that would take a file past 64 bytes
    // fails.
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The child answers through its exit code: 0 only when Save fails with kFileError and the
    // system's text for EFBIG. _exit skips the exit handlers the forked copy inherited from the
    // test process.
    const Status s = rs.Save(dir.file("keep.dat"));
    ::_exit(s.number() == kFileError && s.description().find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by a signal does not count as exited, so this also catches SIGXFSZ not being
  // ignored.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail with the system's reason";
  // The earlier file must be byte for byte what it was before the failed save.
  EXPECT_EQ(dir.read("keep.dat"), before);
  EXPECT_TRUE(files::list_files(dir.path(), ".*").empty());
}

// A history result file being saved when the program is killed (kill -9): the file saved before
// under that name loads whole, and the next save of the name replaces it.
TEST(RecordsetFile, AKillDuringTheSaveLeavesTheEarlierFileWholeAndTheNextSaveWorks) {
  test::TempDir dir;
  const std::string path = dir.file("KYX_E_000001_1.DAT");
  StaticRecordset piccolo;
  Fill(piccolo);
  // The three-row file saved here is the one the killed save must leave intact.
  ASSERT_TRUE(piccolo.Save(path).ok());
  const std::string prima = dir.read("KYX_E_000001_1.DAT");
  // ucciso must be true for the test to go on; the first lambda runs the long save and the second
  // is the condition checked for the kill.
  const bool ucciso = test::Uccidi_Durante(
      [&] {
        StaticRecordset grande;
        if (!grande.AppendField(TextField("c000", 12)).ok() || !grande.AppendField(DoubleField("c001")).ok() ||
            !grande.OpenFabricated().ok())
          return;
        // Six million rows give a save large enough for its output to grow past the 1 MiB mark the
        // condition waits for.
        for (int r = 0; r < 6000000; ++r) {
          (void)grande.AddNew();
          (void)grande.Set(0, Value("C" + std::to_string(r)));
          (void)grande.Set(1, Value(r * 0.5));
          (void)grande.Update();
        }
        (void)grande.Save(path);
      },
      [&] {
        // Only the ".*" listing is watched, the one that never shows the saved file, so the
        // condition fires on the new save's output growing, not on the old file.
        for (const std::string& f : files::list_files(dir.path(), ".*")) {
          struct stat st {};
          // 1 << 20 is 1,048,576 bytes.
          if (::stat(dir.file(f).c_str(), &st) == 0 && st.st_size > (1 << 20)) return true;
        }
        return false;
      });
  ASSERT_TRUE(ucciso) << "the save ended before it could be killed";
  // The kill must not have touched the file saved under that name before.
  EXPECT_EQ(dir.read("KYX_E_000001_1.DAT"), prima);
  StaticRecordset letto;
  ASSERT_TRUE(letto.Load(path).ok());
  EXPECT_EQ(letto.RecordCount(), 3);

  StaticRecordset nuovo;
  Fill(nuovo);
  // The sort makes this file's rows come in a different order from prima's, so the comparison
  // below can tell the file was really replaced.
  ASSERT_TRUE(nuovo.SetSort("c002 DESC").ok());
  ASSERT_TRUE(nuovo.Save(path).ok());
  EXPECT_NE(dir.read("KYX_E_000001_1.DAT"), prima);
  EXPECT_TRUE(files::list_files(dir.path(), ".*").empty()) << "the killed save's temporary stayed";
}

}  // namespace
}  // namespace kyx::data
