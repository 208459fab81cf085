// The hidden temporaries of the whole-file writers, among whatever else a folder holds: a home
// folder's ".x", ".bashrc", ".cache" and ".ssh", names that begin like a temporary and stop short,
// names that go on with something else. A write and the sweep remove only the temporaries whose
// writers are gone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "platform/ini/ini_file.h"
#include "tests/support/temp_dir.h"

namespace kyx::files {
namespace {

// The number of a process that has ended (and been reaped): no process holds it now.
long dead_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::vector<std::string> hidden(const test::TempDir& dir) {
  std::vector<std::string> names = list_files(dir.path(), ".*");
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Temporaries, TheNameReaderTakesTheWritersNamingOnly) {
  struct Case {
    const char* name;
    const char* target;
    long pid;
  };
  const Case cases[] = {
      {".KYX.INI.tmp4242_0_17", "KYX.INI", 4242},
      {".KYX.INI.tmp4242_0_17", "", 4242},
      {".KYX.INI.tmp4242_0_17", "KYX.IN", 0},
      {".KYX.INI.tmp4242_0_17", "KYX.INI.tmp4242_0_17", 0},
      {".a.tmp1_2_3.tmp77_0_9", "a.tmp1_2_3", 77},
      {".a.tmp1_2_3.tmp77_0_9", "", 77},
      {".x", "KYX.INI", 0},  // shorter than the target's name
      {".x", "", 0},
      {".", "KYX.INI", 0},
      {"", "", 0},
      {".KYX.INI", "KYX.INI", 0},
      {".KYX.INI.tmp", "KYX.INI", 0},
      {".KYX.INI.tmp", "", 0},
      {".KYX.INI.tm", "KYX.INI", 0},
      {".KYX.INI.tmp1_2", "KYX.INI", 0},
      {".KYX.INI.tmp1_2_", "KYX.INI", 0},
      {".KYX.INI.tmp1_2_3x", "KYX.INI", 0},
      {".KYX.INI.tmp_1_2_3", "KYX.INI", 0},
      {".KYX.INI.tmp1__2_3", "KYX.INI", 0},
      {".KYX.INI.tmp1_2_3_4", "KYX.INI", 0},
      {".KYX.INI.tmp0_2_3", "KYX.INI", 0},
      {".tmp1_2_3", "", 0},  // no target name before ".tmp"
      {"KYX.INI.tmp1_2_3", "", 0},  // not hidden
      {".KYX.INI.tmp2147483647_1_1", "KYX.INI", 2147483647},
      {".KYX.INI.tmp2147483648_1_1", "KYX.INI", 0},  // no process number
      {".KYX.INI.tmp99999999999999999999_1_1", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(writer_of_temporary(c.name, c.target), c.pid) << c.name << " / " << c.target;
  EXPECT_EQ(temporary_name("vendite.xlsx", 12, 3, 45), ".vendite.xlsx.tmp12_3_45");
}

// A write into a folder like a home folder, beside hidden files of every length up to ten past a
// temporary's prefix, for targets whose names are short, middling and long: the write goes
// through (an INI file as the program writes it, and a file written in pieces), and only the
// temporary that a killed writer of the same target left goes with it. The start's sweep then
// takes the killed writers' temporaries of the other targets, and nothing else.
TEST(Temporaries, AWriteBesideHiddenFilesOfEveryLengthTakesOnlyTheTemporariesOfKilledWriters) {
  test::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file(".cache").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file(".ssh").c_str(), 0700), 0);
  std::vector<std::string> kept;
  const auto plant = [&](const std::string& name) {
    if (std::find(kept.begin(), kept.end(), name) != kept.end()) return;
    dir.write(name, "x");
    kept.push_back(name);
  };
  for (const char* name : {".x", ".bashrc", ".profile", ".tmp", ".tmp1_2_3", "..tmp1_2_3"}) plant(name);

  const long dead = dead_pid();
  const long alive = ::getppid();  // a process that runs while the test does
  const std::vector<std::string> targets = {"a", "KYX.INI", "vendite_gennaio_2024.xlsx"};
  std::vector<std::string> orphans;  // of a killed writer of each target
  std::vector<std::string> others;   // of killed writers of other files
  for (const std::string& target : targets) {
    const std::string full = temporary_name(target, dead, 0, 1);
    for (size_t length = 2; length <= 1 + target.size() + 10 && length < full.size(); ++length)
      plant(full.substr(0, length));
    plant("." + target);
    plant("." + target + ".tmp");
    plant("." + target + ".tmpabc");
    plant("." + target + ".tmp" + std::to_string(dead) + "_0_1x");
    plant("." + target + ".tmp" + std::to_string(dead) + "_0");
    plant(temporary_name(target, alive, 0, 1));  // a copy of the program still writing
    orphans.push_back(full);
    others.push_back(temporary_name(target + "x", dead, 0, 1));
  }
  for (const auto* names : {&orphans, &others})
    for (const std::string& name : *names) dir.write(name, "half");

  const auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(targets[i]);
    if (i == 1) {
      ASSERT_TRUE(ini::IniFile(dir.file(targets[i])).Write("Generale", "Principale", "001"));
    } else {
      AtomicFile file;
      ASSERT_TRUE(file.open(dir.file(targets[i])));
      ASSERT_TRUE(file.write("whole"));
      ASSERT_TRUE(file.commit());
    }
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), others.begin(), others.end());
    expected.insert(expected.end(), orphans.begin() + static_cast<std::ptrdiff_t>(i) + 1, orphans.end());
    EXPECT_EQ(hidden(dir), sorted(expected));
  }
  EXPECT_EQ(dir.read("a"), "whole");
  EXPECT_EQ(ini::IniFile(dir.file("KYX.INI")).Read("Generale", "Principale", ""), "001");

  // The start's sweep: the killed writers of the other files lose their temporaries too.
  remove_orphan_temporaries(dir.path());
  EXPECT_EQ(hidden(dir), sorted(kept));
  EXPECT_TRUE(folder_exists(dir.file(".cache")));
  EXPECT_TRUE(folder_exists(dir.file(".ssh")));
}

// The sweep of a tree (the favourites' folders) reaches the temporaries of every folder below,
// and no further than the tree: a symbolic link to a folder outside it is not followed.
TEST(Temporaries, TheSweepOfATreeReachesEveryFolderBelowButNotThroughLinks) {
  test::TempDir dir, outside;
  ASSERT_TRUE(make_folder(dir.file("Vendite/2024/Nord")));
  const long dead = dead_pid();
  const std::string orphan = temporary_name("KYX_E_000001_1.DAT", dead, 0, 1);
  for (const char* folder : {"", "Vendite/", "Vendite/2024/Nord/"}) dir.write(folder + orphan, "half");
  dir.write("Vendite/2024/Nord/KYX_E_000001_1.DAT", "whole");
  outside.write(orphan, "someone else's");
  ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("Vendite/fuori").c_str()), 0);

  remove_orphan_temporaries(dir.path(), false);
  EXPECT_FALSE(file_exists(dir.file(orphan)));
  EXPECT_TRUE(file_exists(dir.file("Vendite/" + orphan))) << "the sweep of one folder went below it";

  remove_orphan_temporaries(dir.path(), true);
  EXPECT_FALSE(file_exists(dir.file("Vendite/" + orphan)));
  EXPECT_FALSE(file_exists(dir.file("Vendite/2024/Nord/" + orphan)));
  EXPECT_EQ(dir.read("Vendite/2024/Nord/KYX_E_000001_1.DAT"), "whole");
  EXPECT_EQ(outside.read(orphan), "someone else's");
}

// A database built beside its stored file lies in a temporary folder with what SQLite keeps next
// to it: the sweep removes the folder of a killed builder whole, keeps that of a running one, and
// of a link named like a temporary removes the link only. A new temporary folder takes the
// naming with this process's number, and the killed builders' folders of the same target go.
TEST(Temporaries, AKilledBuildersFolderGoesWholeAndALinkNeverLeadsTheSweepOut) {
  test::TempDir dir, fuori;
  const long dead = dead_pid();
  const std::string morta = temporary_name("KYX_1.MDB", dead, 0, 1);
  const std::string viva = temporary_name("KYX_1.MDB", ::getppid(), 0, 1);
  const std::string collegamento = temporary_name("KYX_0.MDB", dead, 0, 2);
  const auto pianta_morta = [&] {
    ASSERT_TRUE(make_folder(dir.file(morta)));
    dir.write(morta + "/KYX_1.MDB", "half");
    dir.write(morta + "/KYX_1.MDB-journal", "j");
  };
  pianta_morta();
  ASSERT_TRUE(make_folder(dir.file(viva)));
  dir.write(viva + "/KYX_1.MDB", "building");
  fuori.write("KYX_0.MDB", "someone else's");
  ASSERT_EQ(::symlink(fuori.path().c_str(), dir.file(collegamento).c_str()), 0);

  remove_orphan_temporaries(dir.path());
  EXPECT_FALSE(exists(dir.file(morta)));
  EXPECT_EQ(dir.read(viva + "/KYX_1.MDB"), "building");
  EXPECT_FALSE(exists(dir.file(collegamento)));
  EXPECT_EQ(fuori.read("KYX_0.MDB"), "someone else's");

  pianta_morta();
  const std::string nuova = make_temporary_folder(dir.file("KYX_1.MDB"));
  ASSERT_FALSE(nuova.empty());
  EXPECT_TRUE(folder_exists(nuova));
  EXPECT_EQ(nuova.substr(0, dir.path().size() + 1), dir.path() + "/");
  EXPECT_EQ(writer_of_temporary(nuova.substr(nuova.rfind('/') + 1), "KYX_1.MDB"), ::getpid());
  EXPECT_FALSE(exists(dir.file(morta)));
  EXPECT_TRUE(folder_exists(dir.file(viva)));
  EXPECT_EQ(make_temporary_folder(dir.file("manca/KYX_1.MDB")), "");
}

}  // namespace
}  // namespace kyx::files
