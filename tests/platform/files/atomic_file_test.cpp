// A file written in pieces: a write that fails midway (here the process's file-size limit, as a
// full disk would) leaves the old file whole and no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/uccisione.h"

namespace kyx::files {
namespace {

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  test::TempDir dir;
  const std::string path = dir.file("export.txt");
  dir.write("export.txt", "old");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    AtomicFile file;
    bool ok = file.open(path);
    for (int i = 0; i < 100 && ok; ++i) ok = file.write(std::string(1000, 'x'));
    // open worked, the writes or the commit must fail
    ::_exit(file.commit() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit must report the failed write";
  EXPECT_EQ(dir.read("export.txt"), "old");
  EXPECT_TRUE(list_files(dir.path(), ".*").empty());

  // Written whole, in many pieces, it replaces the old file; dropped, it leaves nothing.
  {
    AtomicFile file;
    ASSERT_TRUE(file.open(path));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(file.write(std::string(1000, static_cast<char>('a' + i % 26))));
    EXPECT_EQ(dir.read("export.txt"), "old") << "nothing shows before the commit";
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(dir.read("export.txt").size(), 100000u);
  {
    AtomicFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.write("half"));
  }
  EXPECT_EQ(dir.read("export.txt").size(), 100000u);
  EXPECT_TRUE(list_files(dir.path(), ".*").empty());
}

// The program killed (kill -9, a power cut of the process) while it writes or commits an export:
// the file the folder held before stays whole, and the next export of the same name goes through.
TEST(AtomicFile, AKillDuringTheWriteOrCommitLeavesTheOldFileWholeAndTheNextWriteWorks) {
  test::TempDir dir;
  const std::string path = dir.file("export.txt");
  dir.write("export.txt", "old");
  const auto temporanei = [&] {
    for (const std::string& f : list_files(dir.path(), ".*")) {
      struct stat st {};
      if (::stat((dir.path() + "/" + f).c_str(), &st) == 0 && st.st_size > (1 << 20)) return true;
    }
    return false;
  };
  const bool ucciso = test::Uccidi_Durante(
      [&] {
        AtomicFile file;
        if (!file.open(path)) return;
        const std::string blocco(1 << 16, 'x');
        for (int i = 0; i < 4096; ++i) file.write(blocco);  // 256 MB: far longer than the kill takes
        file.commit();
      },
      temporanei);
  ASSERT_TRUE(ucciso) << "the write ended before it could be killed";
  EXPECT_EQ(dir.read("export.txt"), "old");

  AtomicFile file;
  ASSERT_TRUE(file.open(path));
  ASSERT_TRUE(file.write("new"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(dir.read("export.txt"), "new");
  EXPECT_TRUE(list_files(dir.path(), ".*").empty()) << "the killed writer's temporary file stayed";
}

}  // namespace
}  // namespace kyx::files
