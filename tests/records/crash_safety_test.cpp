// Saves survive a kill at any moment: a helper process saves one kind of player file in a
// loop through the game's writers and is killed (SIGKILL) at a random moment, many times
// over; each file must then be the old or the new version, whole, and the temporary files
// of interrupted saves must not pile up.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "records/save_kinds.h"
#include "temp_dir.h"

namespace kel::testing {
namespace {

// Starts the helper on one kind and returns its pid once its first save is done; -1 when
// it does not get that far.
pid_t StartSaving(const std::string& ADir, TSaveKind AKind) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const char* dir = ADir.c_str();
  const char* kind = SaveKindName(AKind);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(KEL_SAVE_LOOP, "kel_save_loop", dir, kind, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  const bool saving = pid > 0 && ::poll(&p, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1;
  ::close(fds[0]);
  if (pid > 0 && !saving) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Names of the writers' temporary files in the folder.
std::set<std::string> TempFiles(const std::string& ADir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(ADir))
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      names.insert(e.path().filename().string());
  return names;
}

TEST(CrashSafety, KilledSavesLeaveTheOldOrTheNewFileWhole) {
  TTempDir dir;
  // Each version saved once, undisturbed, through the same writers.
  std::array<std::array<std::string, 2>, 4> expected;
  for (size_t k = 0; k < 4; ++k) {
    TSaveVersions versions(kSaveKinds[k]);
    for (int v = 0; v < 2; ++v) {
      const std::string ref = dir.File("ref" + std::to_string(k) + std::to_string(v));
      std::string err;
      ASSERT_TRUE(EnsureDir(ref) && versions.Save(ref, v, err)) << err;
      expected[k][v] = ReadAll(SaveKindFile(kSaveKinds[k], ref));
    }
    ASSERT_FALSE(expected[k][0].empty());
    ASSERT_NE(expected[k][0].size(), expected[k][1].size()) << SaveKindName(kSaveKinds[k]);
  }
  SetDocumentsDir("");

  const std::string work = dir.File("docs");
  ASSERT_TRUE(EnsureDir(work));
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  std::array<int, 4> torn{};  // kills that caught a write halfway (its temporary file left)
  for (int i = 0; i < 200; ++i) {
    const size_t k = static_cast<size_t>(i) % 4;
    const TSaveKind kind = kSaveKinds[k];
    const std::set<std::string> tempsBefore = TempFiles(work);
    const pid_t pid = StartSaving(work, kind);
    ASSERT_GT(pid, 0) << SaveKindName(kind) << ": the helper did not start saving";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << SaveKindName(kind) << ": the helper stopped by itself, status " << status;
    const std::string bytes = ReadAll(SaveKindFile(kind, work));
    ASSERT_TRUE(bytes == expected[k][0] || bytes == expected[k][1])
        << SaveKindName(kind) << " after kill " << i << ": " << bytes.size()
        << " bytes, neither version";
    const std::set<std::string> temps = TempFiles(work);
    for (const std::string& t : temps)
      if (!tempsBefore.count(t)) ++torn[k];
    // No pile-up: the helper's first save removed the stale ones, so only the save the kill
    // interrupted may have left its temporary file.
    ASSERT_LE(temps.size(), 1u) << SaveKindName(kind) << " after kill " << i;
    // Stale at once instead of ten minutes later.
    for (const std::string& t : temps)
      std::filesystem::last_write_time(
          JoinPath(work, t), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  // Otherwise every kill fell between two saves and proved nothing.
  for (size_t k = 0; k < 4; ++k)
    EXPECT_GT(torn[k], 0) << SaveKindName(kSaveKinds[k]) << ": no kill caught a save halfway";
}

}  // namespace
}  // namespace kel::testing
