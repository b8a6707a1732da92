// Runs keelwright-cli (path in $KEL_CLI), or another program, and captures its exit code and
// both streams.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace kel::clitest {

struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

inline std::string TempPath(const std::string& AName) {
  return ::testing::TempDir() + "kelcli_" + std::to_string(::getpid()) + "_" + AName;
}

// Runs the program AExe. AArgs are passed to the shell as they are: quote paths with single
// quotes. AEnv, when given, is a list of NAME=value settings put before the command.
inline TRun RunProgram(const std::string& AExe, const std::string& AEnv, const std::string& AArgs,
                       const std::string& AStdin = "") {
  TRun r;
  const std::string in = TempPath("run_in"), err = TempPath("run_err");
  std::ofstream(in, std::ios::binary) << AStdin;
  const std::string cmd = AEnv + " '" + AExe + "' " + AArgs + " <'" + in + "' 2>'" + err + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.Out.append(buf.data(), n);
  const int st = ::pclose(p);
  r.Code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(err);
  r.Err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
  return r;
}

inline TRun CliWithEnv(const std::string& AEnv, const std::string& AArgs,
                       const std::string& AStdin = "") {
  const char* exe = std::getenv("KEL_CLI");
  EXPECT_NE(exe, nullptr) << "KEL_CLI not set";
  if (!exe) return TRun{};
  return RunProgram(exe, AEnv, AArgs, AStdin);
}

inline TRun Cli(const std::string& AArgs, const std::string& AStdin = "") {
  return CliWithEnv("", AArgs, AStdin);
}

inline std::string Quote(const std::string& APath) {
  return "'" + APath + "'";
}

}  // namespace kel::clitest
