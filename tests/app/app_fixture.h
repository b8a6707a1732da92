// Shared pieces of the app tests: a fresh documents folder per test, event pumping.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "app/battle_screen/battle_state.h"
#include "app/shell/main_window.h"
#include "records/profiles.h"
#include "records/ship_look.h"
#include "records/user_dirs.h"

namespace kel::testing {

// Points the documents folder (captains, exported log) at a folder of its own and puts the
// process-wide ship look back afterwards.
class TAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    Docs = ::testing::TempDir() + "kelapp_" + std::to_string(::getpid()) + "_" +
           std::to_string(++counter);
    std::filesystem::remove_all(Docs);
    std::filesystem::create_directories(Docs);
    SetDocumentsDir(Docs);
    FLook = CurrentShipLook();
    SeedCaptain();
  }
  void TearDown() override {
    CurrentShipLook() = FLook;
    SetDocumentsDir("");
    std::error_code ec;
    std::filesystem::permissions(Docs, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(Docs, ec);
  }

  // A captain exists, as on every start after the first, so the window does not open the
  // new-captain screen; tests of the first run remove the file. The captain has met the
  // guide (welcomed, guide switched off, training declined at the gate), so no tour steps
  // into other tests; the guide's own tests set the flags they need.
  void SeedCaptain(std::int32_t AGuideFlags = 1 | 4 | 8) {
    SetProfileFileName("kel_players.json");
    TProfileManager m;
    m.AddPlayer("Kapitán", 0, 1200, 0, false, 0, false);
    m.GetActive()->PrefGuide = AGuideFlags;
    m.Save();
  }
  std::string CaptainFile() const { return Docs + "/kel_players.json"; }

  std::string Docs;

 private:
  TShipLook FLook;
};

// A test with the game window open (800 x 600, shown, events pumped) and closed afterwards.
class TWindowTest : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    W = std::make_unique<TFormMain>();
    W->resize(800, 600);
    W->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void TearDown() override {
    W.reset();
    TAppTest::TearDown();
  }

  std::unique_ptr<TFormMain> W;
};

// Runs the event loop until the condition holds or AMs pass; whether it held.
template <class F>
bool PumpUntil(F ACond, int AMs = 3000) {
  QElapsedTimer t;
  t.start();
  while (!ACond()) {
    if (t.elapsed() > AMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline void Pump(int ATimes = 3) {
  for (int i = 0; i < ATimes; ++i) QApplication::processEvents();
}

// Actions land at once, without sailing or shot effects: for tests that drive the battle
// and do not look at the animation. Set it after the battle has started.
inline void InstantActions(TBattleScreenState& ABattle) {
  ABattle.FSpeedMine = 0;
  ABattle.FSpeedOpp = 0;
  ABattle.FAnimShotOn = false;
}

}  // namespace kel::testing
