// The online screen against a real keelwright-server started on 127.0.0.1 with a free port
// and a fresh database, the loopback guard on: a captain registers from the screen, two
// windows quick-match each other and play a rated battle to its result, and refused answers
// show the client's Czech message and change nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <filesystem>
#include <thread>

#include "app/screens/online_frame.h"
#include "app/screens/result_frame.h"
#include "app_fixture.h"
#include "net/free_port.h"
#include "net/net_battle.h"
#include "net/online_client.h"
#include "records/replay.h"

namespace kel {
namespace {

using testing::Pump;
using testing::PumpUntil;

// keelwright-server as a child process.
class TServiceProcess {
 public:
  // A free loopback port is picked, then the process forks. The child sends stdout to /dev/null,
  // exiting with 126 if it cannot, and runs the server on that port with an SQLite file in ADir.
  // It exits with 127 only if execl returns. The parent polls AppInfo up to 200 times, 50 ms
  // apart, about 10 s, until it answers HTTP 200. On timeout it returns false and leaves the child
  // to the destructor.
  bool Start(const std::string& ADir) {
    Port = test::FreeLoopbackPort(false);
    const std::string listen = "127.0.0.1:" + std::to_string(Port);
    const std::string db = "sqlite:" + ADir + "/service.db";
    FPid = fork();
    if (FPid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
      execl(KEL_SERVER_EXE, KEL_SERVER_EXE, "--listen", listen.c_str(), "--db", db.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    TOnlineClient probe("kel", Url());
    for (int i = 0; i < 200; ++i) {
      if (probe.AppInfo().Http == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // SIGKILL needs no cooperation from the server, and waitpid reaps the child so no zombie
  // remains. FPid stays 0 when Start never forked, and is negative when fork failed, so both cases
  // skip the kill.
  ~TServiceProcess() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  // The probe and every window use this same URL, so all of them talk to this one child process.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port) + "/?r="; }
  int Port = 0;

 private:
  // In the child, FPid is 0 as well, but the child never reaches the destructor: it either
  // replaces itself with the server or calls _exit.
  pid_t FPid = 0;
};

class OnlineScreen : public testing::TWindowTest {
 protected:
  void SetUp() override {
    // The loopback guard is set first, before the base fixture's setup and before any client is
    // made.
    setenv("KEL_NET_LOOPBACK_ONLY", "1", 1);
    testing::TWindowTest::SetUp();
    // Replays go under the test's documents folder; TearDown clears the setting so later tests do
    // not inherit it.
    SetReplayDir(Docs + "/Replays");
    // The database file lives in Docs, so each start gets the database found there.
    ASSERT_TRUE(Service.Start(Docs)) << "keelwright-server did not answer";
    W->SetOnlineUrl(Service.Url());
  }

  // The windows are torn down first. The Service member is destroyed with the fixture after this,
  // so the server is killed last.
  void TearDown() override {
    testing::TWindowTest::TearDown();
    SetReplayDir("");
  }

  // Registers the window's active captain through the account card; the welcome is closed.
  static void Register(TFormMain& AW) {
    // A failed ASSERT in this void helper returns only from the helper. The calling test goes on
    // and fails at its next check.
    AW.OnMenuTile(7);
    ASSERT_NE(AW.OnlineFrame(), nullptr);
    AW.OnlineAccountClick();
    ASSERT_TRUE(AW.Msg()->IsQuestion());
    ASSERT_EQ(AW.Msg()->YesCaption(), QStringLiteral("Založit"));
    AW.Msg()->PressYes();
    // The welcome title appears only after the service answered the registration, so the wait
    // allows up to 10 s. On timeout, the failure shows the title and body that are open instead.
    ASSERT_TRUE(PumpUntil(
        [&] {
          return AW.Msg()->IsOpen() && AW.Msg()->TitleText() == QStringLiteral("🌐 Vítej online");
        },
        10000))
        << AW.Msg()->TitleText().toStdString() << AW.Msg()->BodyText().toStdString();
    AW.Msg()->CloseOverlay();
  }

  // Closes whatever message is open (the start card, prompts) until none is left.
  static void CloseMessages(TFormMain& AW) {
    // At most 10 closes, with one pump after each, so a message that keeps reopening cannot hang
    // the test.
    for (int i = 0; i < 10 && AW.Msg()->IsOpen(); ++i) {
      AW.Msg()->CloseOverlay();
      Pump(1);
    }
  }

  // A second captain's window on the same service; it shares the documents folder and keeps
  // its own captain.
  std::unique_ptr<TFormMain> SecondWindow() {
    // The window is shown and pumped before the URL is set. A new player is then added and made
    // active, so registering it yields a call sign different from the first window's.
    auto w2 = std::make_unique<TFormMain>();
    w2->resize(800, 600);
    w2->show();
    Pump();
    w2->SetOnlineUrl(Service.Url());
    w2->Profiles().SetActive(w2->Profiles().AddPlayer("Korzár", 0, 1200, 0, false, 0, false));
    return w2;
  }

  // Both press "⚡ Hrát": the first waits, the second joins, both battles open.
  static bool QuickMatch(TFormMain& A, TFormMain& B) {
    // B starts only after A's card reads "Čekám", so B's start comes after A's game is waiting. It
    // returns false if A never waits within 10 s, or if both battles have not opened within 20 s.
    A.OnlineStart(1);
    if (!PumpUntil(
            [&] { return A.OnlineFrame()->WaitingText().startsWith(QStringLiteral("Čekám")); },
            10000))
      return false;
    B.OnlineStart(1);
    return PumpUntil([&] { return A.Battle().FNetGame && B.Battle().FNetGame; }, 20000);
  }

  TServiceProcess Service;
};

// Before registering, the label reports no account. Afterwards the profile has a 32-character
// token, a call sign starting with the captain's name, and the label shows the formatted call
// sign. The captain file has no group or other permission bits, and the log never contains the
// token. A second account click shows the service's rating and offers sharing. The ladder is read
// once its info leaves "Načítám…".
TEST_F(OnlineScreen, CaptainRegistersFromTheAccountCard) {
  W->OnMenuTile(7);
  TfrmOnline* f = W->OnlineFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->AccountLabel()->text().startsWith(QStringLiteral("Bez online účtu.")));
  Register(*W);
  const TPlayerProfile* p = W->Profiles().GetActive();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->OnlineToken.size(), 32u);
  EXPECT_EQ(p->OnlineCallSign.rfind("Kapitán", 0), 0u) << p->OnlineCallSign;
  EXPECT_TRUE(f->AccountLabel()->text().startsWith(
      QString::fromStdString(FormatCallSign(p->OnlineCallSign))));
  // Saved owner-only, and the token never reached the log.
  const auto perms = std::filesystem::status(CaptainFile()).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  EXPECT_EQ(W->Log().Text().find(p->OnlineToken), std::string::npos);

  // The account button with an account shows it, with the rating the service keeps.
  W->OnlineAccountClick();
  ASSERT_TRUE(PumpUntil([&] { return W->Msg()->IsOpen(); }, 10000));
  EXPECT_EQ(W->Msg()->BodyText().left(15), QStringLiteral("Online ELO 1200"));
  EXPECT_EQ(W->Msg()->YesCaption(), QStringLiteral("Sdílet kód"));
  W->Msg()->CloseOverlay();

  // The ladder list opens and fills with the captain's own row.
  W->OnlineOpenList(olLadder);
  ASSERT_TRUE(
      PumpUntil([&] { return f->ListInfo()->text() != QStringLiteral("Načítám…"); }, 10000));
  EXPECT_TRUE(f->ListInfo()->text().startsWith(QStringLiteral("Ty: ")))
      << f->ListInfo()->text().toStdString();
}

TEST_F(OnlineScreen, RefusedAnswersShowTheClientsMessageAndChangeNothing) {
  Register(*W);
  TfrmOnline* f = W->OnlineFrame();
  // The whole profile is copied, so the checks compare with the state from before any refused
  // request, not with the live object.
  const TPlayerProfile before = *W->Profiles().GetActive();
  struct TCase {
    const char* Name;
    std::function<void()> Do;
    QString Title, Body;
  };
  // The friend and game-code cases get the service's refusal, shown through OnlineErrText. The
  // malformed replay code gets a fixed format hint instead, under its own title. The friends list
  // is closed before the game-code case because the first case left it open.
  const TCase cases[] = {
      {"unknown friend",
       [&] {
         W->OnlineOpenList(olFriends);
         W->OnlineFriendAdd(QStringLiteral("Nikdo#42"));
       },
       QStringLiteral("👥 Přátelé"), QString::fromStdString(OnlineErrText(oeNoPlayer))},
      {"a game code nobody made",
       [&] {
         f->CloseList();
         W->OnlineStart(3, "ZZZZZZ");
       },
       QStringLiteral("🌐 Online"), QString::fromStdString(OnlineErrText(oeNoGame))},
      {"a replay code nobody uploaded", [&] { W->OnlineFetchReplay(QStringLiteral("q1w2e3")); },
       QStringLiteral("⬇ Záznamy"), QString::fromStdString(OnlineErrText(oeNoReplay))},
      {"a malformed replay code", [&] { W->OnlineFetchReplay(QStringLiteral("../etc")); },
       QStringLiteral("⬇ Kód záznamu"),
       QStringLiteral("Kód má 6 znaků (písmena a číslice), např. K7QX2M.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Messages left by the previous case are closed first, so the wait below sees only this case's
    // message.
    CloseMessages(*W);
    c.Do();
    ASSERT_TRUE(PumpUntil([&] { return W->Msg()->IsOpen(); }, 10000));
    EXPECT_EQ(W->Msg()->TitleText(), c.Title);
    EXPECT_TRUE(W->Msg()->BodyText().contains(c.Body)) << W->Msg()->BodyText().toStdString();
    // A refusal must not leave the window waiting or show the waiting card, and it must not touch
    // the token or the call sign.
    EXPECT_FALSE(W->NetWaiting());
    EXPECT_FALSE(f->WaitingShown());
    const TPlayerProfile& now = *W->Profiles().GetActive();
    EXPECT_EQ(now.OnlineToken, before.OnlineToken);
    EXPECT_EQ(now.OnlineCallSign, before.OnlineCallSign);
  }
  // Fetched files are named with the uppercase code, as the battle test shows, so no file may
  // carry Q1W2E3 after the refused fetch.
  EXPECT_TRUE(ReplayFiles().empty() ||
              std::none_of(ReplayFiles().begin(), ReplayFiles().end(), [](const std::string& s) {
                return s.find("_Q1W2E3") != std::string::npos;
              }));
}

// Two registered captains quick-match with autopilot on. Each poll closes both windows' messages
// until the service has carried three half-turns. Both windows must then hold the same number of
// units. After autopilot stops and animations end, the second captain resigns and confirms. Both
// get an ELO line: the winner's new value starts with 12 and the loser's with 11. The winner
// uploads the replay, and the other captain fetches it by the lowercased code and plays it.
TEST_F(OnlineScreen, TwoWindowsQuickMatchAndPlayARatedBattle) {
  auto w2 = SecondWindow();
  ASSERT_EQ(w2->Profiles().CurrentName(), "Korzár");
  Register(*W);
  Register(*w2);
  const std::string cs1 = W->Profiles().GetActive()->OnlineCallSign;
  const std::string cs2 = w2->Profiles().GetActive()->OnlineCallSign;
  ASSERT_NE(cs1, cs2);

  // The computer plays both captains' half-turns so the battle moves without clicks.
  W->SetNetAutopilot(1);
  w2->SetNetAutopilot(1);
  W->OnlineStart(1);
  // NetWaiting is already true right after the call, before any pumping.
  ASSERT_TRUE(W->NetWaiting());
  EXPECT_TRUE(W->OnlineFrame()->WaitingShown());
  EXPECT_EQ(W->OnlineFrame()->WaitingTitle(), QStringLiteral("⚡ Rychlá hra"));
  ASSERT_TRUE(PumpUntil(
      [&] {
        return W->OnlineFrame()->WaitingText().startsWith(QStringLiteral("Čekám na soupeře"));
      },
      10000));
  w2->OnlineStart(1);
  // On timeout the first window's log is printed to show where matching stopped.
  ASSERT_TRUE(PumpUntil([&] { return W->Battle().FNetGame && w2->Battle().FNetGame; }, 20000))
      << W->Log().Text();
  // InstantActions on both battles, once they are open, so the half-turns below finish within the
  // timeout.
  testing::InstantActions(W->Battle());
  testing::InstantActions(w2->Battle());
  EXPECT_FALSE(W->OnlineFrame()->WaitingShown());
  EXPECT_EQ(W->CurrentPage(), pgGame);
  EXPECT_NE(W->Battle().FLocalSide, w2->Battle().FLocalSide);
  EXPECT_EQ(W->NetRemoteName(), FormatCallSign(cs2));

  // A few half-turns go through the service both ways.
  ASSERT_TRUE(PumpUntil(
      [&] {
        CloseMessages(*W);
        CloseMessages(*w2);
        return W->NetBattle() && W->NetBattle()->HalfTurn() >= 3;
      },
      60000))
      << W->Log().Text();
  EXPECT_EQ(W->Battle().FState.Units.size(), w2->Battle().FState.Units.size());

  // The second captain resigns: both battles end rated and both ratings move.
  w2->SetNetAutopilot(0);
  W->SetNetAutopilot(0);
  // The result is not asserted. This only gives running animations up to 5 s to settle before the
  // resign question.
  PumpUntil([&] { return !w2->Animating() && !W->Animating(); }, 5000);
  CloseMessages(*w2);
  w2->NetResign();
  ASSERT_TRUE(w2->Msg()->IsQuestion());
  w2->Msg()->PressYes();
  ASSERT_TRUE(PumpUntil([&] { return !w2->OnlineEloText().empty(); }, 15000)) << w2->Log().Text();
  ASSERT_TRUE(PumpUntil(
      [&] {
        CloseMessages(*W);
        return !W->OnlineEloText().empty();
      },
      20000))
      << W->Log().Text();
  EXPECT_EQ(W->CurrentPage(), pgResult);
  EXPECT_TRUE(W->Result()->DescText().contains(QStringLiteral("Soupeř se vzdal.")))
      << W->Result()->DescText().toStdString();
  EXPECT_TRUE(W->Result()->DescText().contains(QString::fromStdString(W->OnlineEloText())));
  // The two windows' texts must start with 12 for the winner and 11 for the loser, so the winner's
  // rating went up and the loser's went down.
  EXPECT_NE(W->OnlineEloText().find("1200 → 12"), std::string::npos) << W->OnlineEloText();
  EXPECT_NE(w2->OnlineEloText().find("1200 → 11"), std::string::npos) << w2->OnlineEloText();
  EXPECT_GT(W->OnlineKnownRating().Elo, 1200);

  // The winner shares the replay; the other captain fetches it by its code.
  W->OnlineUploadReplay();
  ASSERT_TRUE(PumpUntil([&] { return !W->OnlineReplayCode().empty(); }, 10000)) << W->Log().Text();
  const std::string code = W->OnlineReplayCode();
  // The code from the upload must pass the same check ReplayRows uses to filter codes.
  EXPECT_TRUE(SafeReplayCode(code));
  CloseMessages(*w2);
  w2->CloseResult(false);
  // The code is lowercased, yet the saved file below is named with the original code, so the fetch
  // accepts either case.
  w2->OnlineFetchReplay(QString::fromStdString(code).toLower());
  ASSERT_TRUE(PumpUntil(
      [&] { return w2->Msg()->IsOpen() && w2->Msg()->TitleText() == QStringLiteral("⬇ Záznamy"); },
      10000));
  EXPECT_TRUE(w2->Msg()->BodyText().startsWith(QStringLiteral("Staženo do Záznamů:")))
      << w2->Msg()->BodyText().toStdString();
  const std::vector<std::string> files = ReplayFiles();
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const std::string& s) {
    return s.find("_" + code + ".json") != std::string::npos;
  }));
  // The fetched battle plays in the replay viewer.
  EXPECT_EQ(w2->Msg()->YesCaption(), QStringLiteral("▶ Přehrát"));
  w2->Msg()->PressYes();
  EXPECT_TRUE(PumpUntil([&] { return w2->ReplayWatching(); }, 5000));
  // The second window is destroyed here, before the fixture's TearDown and before the server is
  // killed.
  w2.reset();
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// After W resigns, both windows reach the result page; w2's messages are closed on each poll. The
// guest closes its result first and waits on a card titled Odveta. Then the host sends the
// rematch. The guest accepts without a click. The fleets swap, and the log shows that accept
// rather than the plain invitation notice. Both leave the game explicitly before teardown.
TEST_F(OnlineScreen, RematchSwapsTheFleetsBetweenTheSameCaptains) {
  auto w2 = SecondWindow();
  Register(*W);
  Register(*w2);
  ASSERT_TRUE(QuickMatch(*W, *w2)) << W->Log().Text();
  const Byte first = W->Battle().FLocalSide;
  CloseMessages(*W);
  CloseMessages(*w2);
  W->NetResign();
  W->Msg()->PressYes();
  ASSERT_TRUE(PumpUntil(
      [&] {
        CloseMessages(*w2);
        return W->CurrentPage() == pgResult && w2->CurrentPage() == pgResult;
      },
      20000))
      << w2->Log().Text();
  EXPECT_EQ(W->Result()->TitleText().isEmpty(), false);

  // The guest waits for the invitation, the host sends it; the guest takes it by itself.
  w2->CloseResult(true);
  EXPECT_EQ(w2->OnlineFrame()->WaitingTitle(), QStringLiteral("🔁 Odveta"));
  W->CloseResult(true);
  ASSERT_TRUE(PumpUntil([&] { return W->Battle().FNetGame && w2->Battle().FNetGame; }, 20000))
      << W->Log().Text() << w2->Log().Text();
  EXPECT_NE(W->Battle().FLocalSide, first) << "the fleets are swapped";
  EXPECT_NE(W->Battle().FLocalSide, w2->Battle().FLocalSide);
  EXPECT_NE(w2->Log().Text().find("Online: odveta — přijímám pozvánku od"), std::string::npos);
  EXPECT_EQ(w2->Log().Text().find("Online: pozvánka od"), std::string::npos)
      << "the awaited invitation is not announced";
  W->OnlineLeaveNow("end");
  w2->OnlineLeaveNow("end");
}

}  // namespace
}  // namespace kel
