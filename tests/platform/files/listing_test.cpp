#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files/files.h"
#include "tests/support/temp_dir.h"

namespace kyx::files {
namespace {

TEST(MatchesPattern, WindowsWildcards) {
  struct Case {
    std::string name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"KYX_E_000123_1.DAT", "KYX_E_*.DAT", true},
      {"kyx_e_000123_1.dat", "KYX_E_*.DAT", true},  // case does not count
      {"KYX_E_1.DATA", "KYX_E_*.DAT", false},
      {"KYX_L_001.DAT", "KYX_L_???.DAT", true},
      {"KYX_L_01.DAT", "KYX_L_???.DAT", false},
      {"KYX_L_0001.DAT", "KYX_L_???.DAT", false},
      {"\xC0NNO.TXT", "\xE0*.txt", true},           // À and à
      {"\x8A.TXT", "\x9A.txt", true},                // Š and š
      {"\xD7.TXT", "\xF7.TXT", false},               // × and ÷ are not letters
      {"README", "*.*", true},                       // "*.*" is every file
      {"KYX", "KYX.*", true},                        // ".*" also means no extension
      {"KYX.INI", "KYX.*", true},
      {"KYX.INI", "KYX", false},
      {"a.b.c", "*.c", true},
      {"abc", "a*b*c*d", false},
      {"", "*", true},
      {std::string(200, 'a'), "*a*a*a*a*a*a*a*a*a*b", false},  // no blow-up
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_pattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

class FolderListing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"KYX_E_000002_1.DAT", "kyx_e_000001_2.dat", "KYX_E_000003_1.DATA",
                             "KYX.INI", ".KYX_E_hidden.DAT", "a.DAT", "\xE0.DAT", "Z.DAT"}) {
      dir.write(name, "x");
    }
    make_folder(dir.file("KYX_E_folder.DAT"));  // a folder is never listed
  }
  test::TempDir dir;
};

TEST_F(FolderListing, ListsMatchingFilesInByteOrder) {
  EXPECT_EQ(list_files(dir.path(), "KYX_E_*.DAT"),
            (std::vector<std::string>{"KYX_E_000002_1.DAT", "kyx_e_000001_2.dat"}));
  EXPECT_EQ(list_files(dir.path() + "/", "*.dat"),
            (std::vector<std::string>{"KYX_E_000002_1.DAT", "Z.DAT", "a.DAT",
                                      "kyx_e_000001_2.dat", "\xE0.DAT"}));
  EXPECT_EQ(list_files(dir.path(), ".*"),
            (std::vector<std::string>{".KYX_E_hidden.DAT"}));  // hidden only when asked for
  EXPECT_TRUE(list_files(dir.file("missing"), "*").empty());
  EXPECT_TRUE(list_files(dir.path(), "../*").empty());
}

TEST_F(FolderListing, RemovesOnlyMatchingFiles) {
  EXPECT_EQ(remove_files(dir.path(), "KYX_E_*.DAT"), 2);
  EXPECT_EQ(remove_files(dir.path(), "KYX_E_*.DAT"), 0);
  EXPECT_EQ(list_files(dir.path(), "*.*"),
            (std::vector<std::string>{"KYX.INI", "KYX_E_000003_1.DATA", "Z.DAT", "a.DAT",
                                      "\xE0.DAT"}));
  EXPECT_TRUE(folder_exists(dir.file("KYX_E_folder.DAT")));
  EXPECT_TRUE(file_exists(dir.file(".KYX_E_hidden.DAT")));
}

// What a walk of a tree takes from a folder: the folders that lie in it, not hidden, and (for a
// walk that rewrites or deletes) the files that are no links. Links of every kind beside them: to
// the folder itself, to its parent, to a folder elsewhere (hidden or not), to a file elsewhere,
// to nothing.
TEST(TreeListing, TakesOnlyWhatLiesInTheFolderItself) {
  test::TempDir dir, fuori;
  for (const char* f : {"Vendite", "Acquisti", ".nascosta"}) ASSERT_TRUE(make_folder(dir.file(f)));
  dir.write("KYX_E_000002_2.DAT", "x");
  fuori.write("KYX_E_000001_2.DAT", "x");
  const std::pair<const char*, std::string> link[] = {
      {"loopA", "."}, {"loopB", "."}, {"su", ".."}, {"fuori", fuori.path()}, {".link_hidden", fuori.path()},
      {"KYX_E_000003_2.DAT", fuori.file("KYX_E_000001_2.DAT")}, {"KYX_E_000004_2.DAT", "nessuno"}};
  for (const auto& [nome, meta] : link) ASSERT_EQ(::symlink(meta.c_str(), dir.file(nome).c_str()), 0) << nome;

  EXPECT_EQ(list_folders(dir.path()), (std::vector<std::string>{"Acquisti", "Vendite"}));
  EXPECT_EQ(list_folders(dir.path() + "/"), (std::vector<std::string>{"Acquisti", "Vendite"}));
  EXPECT_EQ(list_files(dir.path(), "KYX_E_*.DAT", Links::skip), std::vector<std::string>{"KYX_E_000002_2.DAT"});
  // Dir itself reports a link to a file as the file.
  EXPECT_EQ(list_files(dir.path(), "KYX_E_*.DAT"),
            (std::vector<std::string>{"KYX_E_000002_2.DAT", "KYX_E_000003_2.DAT"}));
  EXPECT_TRUE(list_folders(dir.file("manca")).empty());
  EXPECT_TRUE(list_folders(dir.file("KYX_E_000002_2.DAT")).empty());
  // The same test of one name: only the file of the folder itself is one; Dir takes the link.
  EXPECT_TRUE(file_exists(dir.file("KYX_E_000002_2.DAT"), Links::skip));
  for (const auto& [nome, meta] : link) EXPECT_FALSE(file_exists(dir.file(nome), Links::skip)) << nome;
  EXPECT_TRUE(file_exists(dir.file("KYX_E_000003_2.DAT")));
}

}  // namespace
}  // namespace kyx::files
