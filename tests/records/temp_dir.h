// A fresh folder per test, removed afterwards; plus helpers to read and write files there.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kel::testing {

class TTempDir {
 public:
  TTempDir() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Path = ::testing::TempDir() + "kelrec_" + std::to_string(::getpid()) + "_" +
           std::to_string(++counter) + "_" + (info ? info->name() : "x");
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string File(const std::string& AName) const { return Path + "/" + AName; }

  std::string Path;
};

inline std::string ReadAll(const std::string& APath) {
  std::ifstream f(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& APath, const std::string& ABytes) {
  std::ofstream(APath, std::ios::binary) << ABytes;
}

// Files in the folder whose name contains the text (temporary files left behind).
inline int CountFilesContaining(const std::string& ADir, const std::string& AText) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(ADir))
    if (e.path().filename().string().find(AText) != std::string::npos) ++n;
  return n;
}

// While alive, no file of this process may grow past ABytes: writes fail as on a full
// disk. Works for root too, where permission tricks do not.
class TDiskFull {
 public:
  explicit TDiskFull(rlim_t ABytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = FOld;
    lim.rlim_cur = ABytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~TDiskFull() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

}  // namespace kel::testing
