// The game window as a player meets it: start-up, the Escape/Back chain, suspending and
// resuming, the log and its export, delayed steps, and shutting down with work running.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ai/ai.h"
#include "ai/profiles.h"
#include "app/board/board_view.h"
#include "app/screens/menu_frame.h"
#include "app/shell/log_page.h"
#include "app/shell/main_window.h"
#include "app_fixture.h"
#include "rules/file_io.h"
#include "rules/missions.h"

namespace kel {
namespace {

using testing::Pump;
using testing::PumpUntil;

// Records what the window asks of the platform.
class TFakeHooks final : public IPlatformHooks {
 public:
  explicit TFakeHooks(std::vector<bool>* AScreen) : FScreen(AScreen) {}
  void SetKeepScreenOn(bool AOn) override { FScreen->push_back(AOn); }
  void SetBackHandler(std::function<bool()> AHandler) override { Back = std::move(AHandler); }
  std::function<bool()> Back;

 private:
  std::vector<bool>* FScreen;
};

class Window : public testing::TAppTest {
 protected:
  // The window with mission 0's battle on the board.
  std::unique_ptr<TFormMain> Make() {
    auto w = std::make_unique<TFormMain>();
    w->resize(800, 600);
    w->show();
    Pump();
    w->SetUIMode(1);
    w->ShowBoardPage();
    return w;
  }
  static bool Key(TFormMain& w, int AKey) {
    QKeyEvent e(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
    return e.isAccepted();
  }
  static std::string LastLog(TFormMain& w) {
    return w.Log().Lines().empty() ? std::string() : w.Log().Lines().back();
  }
  static bool Logged(TFormMain& w, const std::string& AText) {
    for (const std::string& l : w.Log().Lines())
      if (l.find(AText) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Window, StartUpEndsOnTheMenuWithMissionZeroReadyAndTheLogHeader) {
  auto w = std::make_unique<TFormMain>();
  w->resize(800, 600);
  w->show();
  Pump();
  EXPECT_EQ(w->UIMode(), 0);
  EXPECT_EQ(w->CurrentPage(), pgMenu);
  EXPECT_FALSE(w->Menu()->TileVisible(14));  // the test button stays hidden
  EXPECT_FALSE(w->Menu()->ContinueEnabled());
  EXPECT_EQ(w->Battle().FCurrentMissionId, 0);
  EXPECT_EQ(w->Battle().FState, CreateBattleState(GetMission(0)));
  EXPECT_EQ(w->Battle().FAIProfile, GetLevelProfile(2));

  const auto& lines = w->Log().Lines();
  ASSERT_GE(lines.size(), 3u);
  const QRegularExpression header(
      R"(^\d\d:\d\d:\d\d === Keelwright v0\.11\.9g \(\d{4}-\d\d-\d\d\) Linux (Release|Debug): )"
      R"(Bitevní deník spuštěn ===$)");
  EXPECT_TRUE(header.match(QString::fromStdString(lines[0])).hasMatch()) << lines[0];
  EXPECT_TRUE(QRegularExpression(R"(^\d\d:\d\d:\d\d Lodě: RES ships\.csv \(5 typů\)$)")
                  .match(QString::fromStdString(lines[1]))
                  .hasMatch())
      << lines[1];
  EXPECT_TRUE(QRegularExpression(R"(^\d\d:\d\d:\d\d Start: hlavní menu za \d+ ms$)")
                  .match(QString::fromStdString(lines[2]))
                  .hasMatch())
      << lines[2];
  // The log page shows the same lines.
  EXPECT_TRUE(w->LogPage()->Text().startsWith(QString::fromStdString(lines[0])));
}

TEST_F(Window, TheFirstRunMakesACaptainAndTheNextDoesNot) {
  std::filesystem::remove(CaptainFile());
  {
    auto w = Make();
    EXPECT_TRUE(w->FirstRun());
    ASSERT_EQ(w->Profiles().Count(), 1);
    EXPECT_EQ(w->Profiles().CurrentName(), "Kapitán");
    EXPECT_EQ(w->Profiles().GetActive()->Elo, 1200);
  }
  EXPECT_TRUE(std::filesystem::exists(Docs + "/kel_players.json"));
  auto again = Make();
  EXPECT_FALSE(again->FirstRun());
  EXPECT_EQ(again->Profiles().Count(), 1);
}

TEST_F(Window, ADamagedCaptainFileIsReportedInTheLogAndKeptAside) {
  { std::ofstream(Docs + "/kel_players.json") << "{ this is not json"; }
  auto w = Make();
  EXPECT_TRUE(Logged(*w, "Kapitáni: ")) << LastLog(*w);
  EXPECT_FALSE(w->Profiles().DamagedCopy().empty());
  EXPECT_TRUE(std::filesystem::exists(w->Profiles().DamagedCopy()));
}

TEST_F(Window, KeepScreenOnOnlyWhileABattleShowsAndOnlyOnAChange) {
  std::vector<bool> calls;
  auto hooks = std::make_unique<TFakeHooks>(&calls);
  TFakeHooks* h = hooks.get();
  auto w = std::make_unique<TFormMain>(std::move(hooks));
  EXPECT_TRUE(calls.empty());  // the menu keeps nothing awake
  ASSERT_TRUE(h->Back);        // the Back key reaches the window's chain
  w->SetUIMode(1);
  EXPECT_EQ(calls, std::vector<bool>{true});
  w->SetUIMode(1);
  EXPECT_EQ(calls, std::vector<bool>{true});
  w->ShowMenu();
  w->SetUIMode(0);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  w->SetUIMode(2);
  EXPECT_EQ(calls, (std::vector<bool>{true, false, true}));
  w.reset();
  EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));  // released at the end
}

TEST_F(Window, EscapeClearsTheSelectionFirstThenAsksToLeave) {
  auto w = Make();
  w->Battle().FSelected = 1;
  w->Battle().RefreshReach();
  EXPECT_TRUE(Key(*w, Qt::Key_Escape));
  EXPECT_EQ(w->Battle().FSelected, -1);
  EXPECT_TRUE(w->Battle().FReach.empty());
  EXPECT_FALSE(w->Msg()->IsOpen());

  EXPECT_TRUE(Key(*w, Qt::Key_Escape));
  ASSERT_TRUE(w->Msg()->IsQuestion());
  EXPECT_EQ(w->Msg()->TitleText(), QString("⚓ Odejít do menu?"));
  // Escape on the question answers it as its close button: "Ne", nothing happens.
  EXPECT_TRUE(Key(*w, Qt::Key_Escape));
  Pump();
  EXPECT_FALSE(w->Msg()->IsOpen());
  EXPECT_FALSE(w->Battle().FBattleSuspended);
  EXPECT_EQ(w->UIMode(), 1);
}

TEST_F(Window, SuspendAndResumeKeepTheBattle) {
  auto w = Make();
  w->NewGame(3, 2);
  w->Battle().FState.Units[1].HP = 5;  // something to recognise the battle by
  const TSimState before = w->Battle().FState;

  w->TrySuspendBattle();
  ASSERT_TRUE(w->Msg()->IsQuestion());
  EXPECT_EQ(w->Msg()->AltCaption(), QString("Vzdát"));
  w->Msg()->PressYes();
  Pump();
  EXPECT_TRUE(w->Battle().FBattleSuspended);
  EXPECT_EQ(w->UIMode(), 0);
  EXPECT_EQ(w->CurrentPage(), pgMenu);
  EXPECT_TRUE(w->Menu()->ContinueEnabled());
  EXPECT_FALSE(w->KeepScreenOn());
  EXPECT_TRUE(Logged(*w, "Bitva odložena — v menu Pokračovat"));
  // Escape on the menu itself is not consumed.
  EXPECT_FALSE(w->HandleBackKey(false));
  EXPECT_FALSE(Key(*w, Qt::Key_Escape));

  w->OnMenuTile(10);
  EXPECT_FALSE(w->Battle().FBattleSuspended);
  EXPECT_EQ(w->UIMode(), 1);
  EXPECT_EQ(w->CurrentPage(), pgGame);
  EXPECT_EQ(w->Battle().FState, before);
  EXPECT_EQ(w->Status(), QString("Pokračuješ v bitvě"));

  // Without a suspended battle the tile only says so.
  w->ShowMenu();
  w->OnMenuTile(10);
  EXPECT_EQ(w->UIMode(), 0);
  EXPECT_EQ(w->Msg()->BodyText(), QString("Žádná rozehraná bitva."));
}

TEST_F(Window, SuspendIsRefusedWhileTheTurnIsBusyAndSilentAfterTheEnd) {
  auto w = Make();
  w->Battle().FAIThinking = true;
  w->TrySuspendBattle();
  EXPECT_FALSE(w->Msg()->IsQuestion());
  EXPECT_EQ(w->Msg()->BodyText(), QString("Počkej na dokončení tahu."));
  w->Msg()->CloseOverlay();
  w->Battle().FAIThinking = false;
  w->Battle().FGameOver = true;
  w->TrySuspendBattle();
  EXPECT_FALSE(w->Msg()->IsOpen());
}

TEST_F(Window, AnAnswerThatComesTooLateChangesNothing) {
  auto w = Make();
  w->TrySuspendBattle();
  ASSERT_TRUE(w->Msg()->IsQuestion());
  w->Battle().FAIThinking = true;  // the turn got busy before the player answered
  w->Msg()->PressYes();
  Pump();
  EXPECT_FALSE(w->Battle().FBattleSuspended);
  EXPECT_EQ(w->UIMode(), 1);
}

TEST_F(Window, TheBackChainOverPagesAndAnimation) {
  auto w = Make();
  // The log page in battle: back to the board.
  w->LogTopClick();
  EXPECT_EQ(w->CurrentPage(), pgLog);
  EXPECT_TRUE(w->LogPage()->BackToBattleVisible());
  EXPECT_TRUE(w->HandleBackKey(true));
  EXPECT_EQ(w->CurrentPage(), pgGame);
  // During an animation Escape is swallowed and changes nothing.
  w->Battle().FAnimating = true;
  w->Battle().FSelected = 2;
  EXPECT_TRUE(w->HandleBackKey(false));
  EXPECT_EQ(w->Battle().FSelected, 2);
  EXPECT_FALSE(w->Msg()->IsOpen());
  w->Battle().FAnimating = false;
  // The Back key on the board asks to leave even with a ship selected.
  EXPECT_TRUE(w->HandleBackKey(true));
  EXPECT_TRUE(w->Msg()->IsQuestion());
  // The release of a consumed Back key is swallowed too.
  w->Msg()->PressNo();
  Pump();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Back, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &release);
  EXPECT_TRUE(release.isAccepted());
  // The menu's log tile shows the log under the title bar; Escape goes back to the menu.
  w->Msg()->PressNo();
  Pump();
  w->ShowMenu();
  w->OnMenuTile(13);
  EXPECT_EQ(w->CurrentPage(), pgLog);
  EXPECT_FALSE(w->LogPage()->BackToBattleVisible());
  EXPECT_TRUE(w->HandleBackKey(false));
  EXPECT_EQ(w->CurrentPage(), pgMenu);
}

TEST_F(Window, NewGameLogsTheMissionAndStartsClean) {
  auto w = Make();
  w->Battle().FSelected = 3;
  w->Battle().FGameOver = true;
  w->Battle().AddBurn({5, 5}, 2);
  w->NewGame(4, 3);
  EXPECT_EQ(w->Battle().FState, CreateBattleState(GetMission(4)));
  EXPECT_EQ(w->Battle().FSelected, -1);
  EXPECT_FALSE(w->Battle().FGameOver);
  EXPECT_TRUE(w->Battle().FBurns.empty());
  EXPECT_EQ(w->Battle().FAIProfile.AILevel, 3);
  EXPECT_EQ(w->Replay().MissionId, 4);
  EXPECT_NE(LastLog(*w).find("--- Nová hra: Mise 5 (Velká námořní bitva (Poklad v zátoce)), "
                             "AI úroveň 3, Vítr: "),
            std::string::npos)
      << LastLog(*w);
}

TEST_F(Window, LogExportGoesToTheClipboardAndTheDocumentsFolder) {
  auto w = Make();
  w->AddLog("Salva na Korzára");
  const std::string before = w->Log().Text();
  w->btnCopyLogClick();
  const std::string path = Docs + "/keelhauls_battle_log.txt";
  EXPECT_EQ(ReadFileBytes(path).value_or(""), before);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), before);
  EXPECT_NE(LastLog(*w).find("Log uložen do: " + path), std::string::npos) << LastLog(*w);
  EXPECT_EQ(w->Msg()->TitleText(), QString("Bitevní Log"));
  EXPECT_TRUE(w->Msg()->BodyText().endsWith(QString::fromStdString(path)));
}

TEST_F(Window, AFailedExportIsLoggedAndLeavesTheOldFileWhole) {
  auto w = Make();
  const std::string path = Docs + "/keelhauls_battle_log.txt";
  { std::ofstream(path) << "older log\n"; }
  std::filesystem::permissions(
      Docs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool canStillWrite = ::access(Docs.c_str(), W_OK) == 0;  // root ignores permissions
  if (!canStillWrite) {
    w->btnCopyLogClick();
    EXPECT_NE(LastLog(*w).find("Chyba zápisu logu: "), std::string::npos) << LastLog(*w);
    EXPECT_EQ(ReadFileBytes(path).value_or(""), "older log\n");
    EXPECT_TRUE(w->Msg()->IsOpen());  // the note still comes
  }
  std::filesystem::permissions(Docs, std::filesystem::perms::owner_all);

  // A documents folder that cannot exist (a file is in its way).
  SetDocumentsDir(Docs + "/kel_players.json/sub");
  w->btnCopyLogClick();
  EXPECT_NE(LastLog(*w).find("Chyba zápisu logu: "), std::string::npos) << LastLog(*w);
}

TEST_F(Window, RunAfterRunsOnceLaterAndNeverInAGoneWindow) {
  auto w = Make();
  int now = 0, later = 0;
  w->RunAfter([&] { ++now; }, 0);
  w->RunAfter([&] { ++later; }, 30);
  EXPECT_EQ(now, 0);  // queued, not run inside the call
  ASSERT_TRUE(PumpUntil([&] { return now == 1 && later == 1; }));
  Pump();
  EXPECT_EQ(now + later, 2);

  int dropped = 0;
  w->RunAfter([&] { ++dropped; }, 0);
  w->RunAfter([&] { ++dropped; }, 20);
  w.reset();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 80) Pump();
  EXPECT_EQ(dropped, 0);
}

TEST_F(Window, ShutdownWithBackgroundWorkRunningLeavesNoCallback) {
  std::atomic<bool> started{false};
  int delivered = 0;
  {
    auto w = Make();
    // A job that only ends when asked to.
    w->Jobs().Run<int>(
        [&](std::stop_token st) {
          started = true;
          while (!st.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return 1;
        },
        [&](int) { ++delivered; });
    // A computer's turn that finishes and posts its result before anyone pumps.
    TSimState s = w->Battle().FState.Clone();
    s.EndTurn();
    w->Jobs().Run<TAITurn>([s](std::stop_token) { return PlanTurnLocked(s, GetLevelProfile(1)); },
                           [&](TAITurn) { ++delivered; });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(w->Jobs().Running(), 1);
    w->close();
  }  // the window goes: both jobs are stopped or joined first
  Pump(10);
  EXPECT_EQ(delivered, 0);
}

TEST_F(Window, BackgroundResultsReachALiveWindow) {
  auto w = Make();
  TSimState s = w->Battle().FState.Clone();
  s.EndTurn();
  bool got = false;
  w->Jobs().Run<TAITurn>([s](std::stop_token) { return PlanTurnLocked(s, GetLevelProfile(1)); },
                         [&](TAITurn t) { got = !t.Actions.empty(); });
  ASSERT_TRUE(PumpUntil([&] { return got; }, 20000));
  EXPECT_TRUE(PumpUntil([&] {
    w->Jobs().Reap();
    return w->Jobs().Running() == 0;
  }));
}

}  // namespace
}  // namespace kel
