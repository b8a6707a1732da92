/*
 * Tests the file helpers: bounded reads of regular files, bounded reads of streams, and atomic
 * writes that clean up stale temporary files. Each test gets its own folder named after the
 * process and test. Refusals are checked by their exact message, which names the path and, for
 * size, the limit in whole MB.
 */
#include "rules/file_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace kel {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep the folders of concurrent runs and of different tests
    // apart.
    Dir = fs::path(::testing::TempDir()) /
          ("kel_file_io_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner access to the folder is restored first so that removal can still go through.
    fs::permissions(Dir, fs::perms::owner_all, ec);
    fs::remove_all(Dir, ec);
  }
  std::string Put(const std::string& AName, const std::string& ABytes) {
    const std::string p = (Dir / AName).string();
    std::ofstream(p, std::ios::binary) << ABytes;
    return p;
  }

  fs::path Dir;
};

// Only regular files within the limit are read; everything else is refused at once with
// its reason, and no FIFO or device is waited on or read without end.
TEST_F(FileIo, ReadsOnlyRegularFilesWithinTheLimit) {
  const std::string dir = (Dir / "slozka").string();
  fs::create_directory(dir);
  const std::string fifo = (Dir / "roura").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (Dir / "velky.json").string();
  // One byte over the default limit is enough to be refused; the message rounds it up to 33 MB
  // against 32.
  fs::resize_file(Put("velky.json", ""), kMaxReadFileBytes + 1);  // sparse: costs no disk
  const std::string secret = Put("tajny.json", "{}");
  fs::permissions(secret, fs::perms::none);

  struct TCase {
    const char* Name;
    std::string Path;
    size_t Limit;
    // Says is the exact error expected for that path.
    std::string Says;  // empty: the read succeeds
  } const cases[] = {
      {"běžný soubor", Put("a.json", "{\"a\":1}"), kMaxReadFileBytes, ""},
      {"prázdný soubor", Put("b.json", ""), kMaxReadFileBytes, ""},
      {"složka", dir, kMaxReadFileBytes, "soubor není běžný soubor: " + dir},
      {"roura", fifo, kMaxReadFileBytes, "soubor není běžný soubor: " + fifo},
      {"/dev/zero", "/dev/zero", kMaxReadFileBytes, "soubor není běžný soubor: /dev/zero"},
      {"velký soubor", big, kMaxReadFileBytes,
       "soubor je příliš velký (33 MB, nejvýš 32 MB): " + big},
      {"vlastní mez", Put("c.json", std::string(5 << 20, ' ')), 4 << 20,
       "soubor je příliš velký (5 MB, nejvýš 4 MB): " + (Dir / "c.json").string()},
      {"chybí", (Dir / "nic.json").string(), kMaxReadFileBytes,
       "nelze číst soubor: " + (Dir / "nic.json").string()},
      {"bez oprávnění", secret, kMaxReadFileBytes,
       "nelze číst soubor: " + secret + " (přístup odepřen)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Root reads whatever the permissions say.
    if (c.Path == secret && ::geteuid() == 0) continue;
    std::string err;
    const auto bytes = ReadFileBytes(c.Path, err, c.Limit);
    if (c.Says.empty()) {
      ASSERT_TRUE(bytes.has_value()) << err;
      // A read with an explicit limit must match one through the default overload.
      EXPECT_EQ(*bytes, *ReadFileBytes(c.Path));
    } else {
      EXPECT_FALSE(bytes.has_value());
      EXPECT_EQ(err, c.Says);
    }
  }
}

TEST_F(FileIo, StreamsStopPastTheLimit) {
  const std::string path = Put("vstup.txt", std::string(3000, 'x'));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string err;
  // A 3000-byte input against a 2999-byte limit fails. The message shows that limit as 1 MB.
  EXPECT_FALSE(ReadStreamBytes(fd, "standardní vstup", err, 2999).has_value());
  EXPECT_EQ(err, "standardní vstup je příliš dlouhý (nejvýš 1 MB)");
  ::lseek(fd, 0, SEEK_SET);
  const auto all = ReadStreamBytes(fd, "standardní vstup", err, 3000);
  ASSERT_TRUE(all.has_value()) << err;
  EXPECT_EQ(all->size(), 3000u);
  ::close(fd);

  const int zero = ::open("/dev/zero", O_RDONLY);
  ASSERT_GE(zero, 0);
  // /dev/zero never ends, so the default limit must stop the read, reported as 32 MB.
  EXPECT_FALSE(ReadStreamBytes(zero, "standardní vstup", err).has_value());
  EXPECT_EQ(err, "standardní vstup je příliš dlouhý (nejvýš 32 MB)");
  ::close(zero);
}

// Temporary files of killed writes go when the folder is next written to, once they are
// old enough that no other process can still be writing them; anything else stays.
TEST_F(FileIo, WritingRemovesStaleTemporaryFilesOnly) {
  // Eleven minutes back counts as old enough to be removed. The fresh case shows that a recent
  // temporary file is left alone.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(11);
  struct TCase {
    const char* Name;
    bool Old;
    bool Stays;
  } const cases[] = {
      {"bitva_1.json.tmpA1b2C3", true, false},
      {"kel_players.json.bad2.tmpzzzzzz", true, false},
      {"keelhauls_battle_log.txt.tmp000000", true, false},
      {"bitva_2.json.tmpQwErTy", false, true},  // may be another process's write
      {"poznamky.tmp", true, true},
      {"a.json.tmp12345", true, true},
      {"a.json.tmp1234567", true, true},
      {"a.json.tmp12345-", true, true},
      {".tmpABCDEF", true, true},
      {"obrazek.png.tmpABCDEF", true, true},
      {"bitva_3.json", true, true},
  };
  for (const TCase& c : cases) {
    Put(c.Name, "x");
    if (c.Old) fs::last_write_time(Dir / c.Name, old);
  }
  // A folder whose name matches the pattern stays; only files are removed.
  fs::create_directory(Dir / "slozka.json.tmpABCDEF");
  fs::last_write_time(Dir / "slozka.json.tmpABCDEF", old);

  std::string err;
  // The cleanup runs as a side effect of this write into the folder.
  ASSERT_TRUE(WriteFileAtomic((Dir / "novy.json").string(), "{}", err)) << err;
  for (const TCase& c : cases) EXPECT_EQ(fs::exists(Dir / c.Name), c.Stays) << c.Name;
  EXPECT_TRUE(fs::is_directory(Dir / "slozka.json.tmpABCDEF"));
  EXPECT_EQ(*ReadFileBytes((Dir / "novy.json").string()), "{}");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir)) ++files;
  // 11 cases minus 3 removed leaves 8, plus the folder and the new file makes 10.
  EXPECT_EQ(files, 10u);  // the eight that stay, the folder and the new file: no temporary left
}

}  // namespace
}  // namespace kel
