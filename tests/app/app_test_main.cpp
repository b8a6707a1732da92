// The app tests run offscreen: one QApplication for the whole binary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  // CTest sets it too; listing the tests at build time does not.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Battles that end save replays: never beside the test binary.
  const std::string replays = ::testing::TempDir() + "kelapp_replays_" + std::to_string(getpid());
  setenv("KEL_REPLAY_DIR", replays.c_str(), 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(replays, ec);
  return rc;
}
