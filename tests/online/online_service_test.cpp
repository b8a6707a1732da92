// The game's online client, worker, transport and account against a real keelwright-server
// core on 127.0.0.1 (HTTP, SQLite), with one clock that the service and the workers share:
// minutes of play run in milliseconds. Accounts, lists, invitations, missed turns and a
// timeout, shared replays, and a whole battle of two battle sessions to the rated result.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "ai/ai.h"
#include "net/net_fixtures.h"
#include "net/online_account.h"
#include "net/online_transport.h"
#include "online/service_fixture.h"
#include "records/replay.h"
#include "records/state_hash.h"
#include "records/temp_dir.h"
#include "records/user_dirs.h"
#include "rules/text_util.h"
#include "server/http_service.h"
#include "server/server_fixture.h"

namespace kel::test {
namespace {

// Wraps SideOf as JSON for the calls that take a side that way, such as CreateGameEx and the
// transport's CreateGame.
Json SideJson(const std::string& AName) {
  return SideToJson(SideOf(AName));
}

TEST(OnlineService, AccountsRegisterRecoverAndRename) {
  TService s;
  testing::TTempDir dir;
  // Points the documents directory at the temporary one so the saved profile file, and its mode
  // checked below, land there; it is set back to empty at the end of the test.
  SetDocumentsDir(dir.Path);
  TProfileManager profiles;
  const std::string id = profiles.AddPlayer("Ada", 0, 0, false, 7, false);
  profiles.SetActive(id);
  // The worker has no thread of its own (false, as in TPlayer), so nothing it queues runs until
  // the test calls RunOnce.
  TOnlineWorker worker(s.Client(), s.Clock, false);
  TOnlineClient& client = worker.Client();
  std::string log;

  EXPECT_NE(AccountButtonNoAccount(*profiles.GetActive()).Text.find(": Ada#07."),
            std::string::npos);
  // odNone from CreateAccountStart is the precondition for running the register job below on this
  // fresh profile.
  ASSERT_EQ(CreateAccountStart(*profiles.GetActive()).Kind, odNone);
  // As a screen does it: the request on the worker, the answer applied on the owner's thread.
  TPumpedUiQueue queue;
  TLifeToken life;
  TOnlineDialog d;
  // The first lambda runs on the worker with its client; the second receives the outcome through
  // the queue, guarded by the life token's watch.
  RunOnlineJob(
      worker, queue, life.Watch(), [&id](TOnlineClient& c) { return RunRegister(c, id, "Ada", 7); },
      [&](TRegisterOutcome o) { d = ApplyRegister(profiles, o, log); });
  // Drains every pending job on the worker first; only then does the queue hold the apply step, so
  // Pump has to follow.
  while (worker.RunOnce()) {
  }
  queue.Pump();
  ASSERT_TRUE(d.Saved) << d.Text;
  const TPlayerProfile ada = *profiles.GetActive();
  EXPECT_EQ(ada.OnlineCallSign, "Ada07");
  // A 32-character token, which must not appear in the dialog text shown to the player.
  EXPECT_EQ(ada.OnlineToken.size(), 32u);
  EXPECT_EQ(log, "Online: účet Ada07 uložen do profilu Ada");
  EXPECT_EQ(d.Text.find(ada.OnlineToken), std::string::npos);
  struct stat st {};
  // Only the owner may read or write the profile file, because it now holds the token.
  ASSERT_EQ(stat(ProfileFilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // The same name and number again: the service offers a free number.
  TProfileManager other;
  const std::string id2 = other.AddPlayer("Ada", 0, 0, false, 7, false);
  other.SetActive(id2);
  other.SetNoSave(true);
  // Registers at once on the worker's client without going through the queue; the name Ada with
  // number 7 already belongs to Ada07.
  d = ApplyRegister(other, RunRegister(client, id2, "Ada", 7), log);
  EXPECT_EQ(d.Kind, odOfferFreeNum);
  EXPECT_GE(d.FreeNum, 1);
  EXPECT_NE(d.Text.find("Ada#07 už má jiný kapitán"), std::string::npos) << d.Text;

  // A second device recovers the account from its code; a token one short is refused
  // before asking the service.
  const std::string code = RecoveryCode(ada);
  // Dropping the last character makes CheckRecoveryCode answer with an info dialog locally, so no
  // request is sent.
  EXPECT_EQ(CheckRecoveryCode(code.substr(0, code.size() - 1)).Kind, odInfo);
  ASSERT_EQ(CheckRecoveryCode(code).Kind, odNone);
  std::string cs, token;
  ASSERT_TRUE(ParseRecoveryCode(code, cs, token));
  TProfileManager device;
  device.SetNoSave(true);
  const std::string id3 = device.AddPlayer("Jinde", 0, 0, false, 1, false);
  device.SetActive(id3);
  TOnlineRating known;
  // RunLadder with the parsed token and call sign acts as the recovery request; ApplyRecover fills
  // known with the account's rating, 1200 here.
  d = ApplyRecover(device, RunLadder(client, id3, token, cs), known, log);
  EXPECT_TRUE(d.Saved) << d.Text;
  EXPECT_EQ(device.GetActive()->OnlineCallSign, "Ada07");
  EXPECT_EQ(device.GetActive()->NetId, 7);
  EXPECT_EQ(known.Elo, 1200);
  // The job passes its token per call, so the shared client's own Token is still empty afterwards.
  EXPECT_EQ(client.Token, "") << "the job's token does not stay in the client";
  // A well-formed but unknown 32-character token is refused by the service and turned into the
  // "check the code" text.
  d = ApplyRecover(device, RunLadder(client, id3, std::string(32, 'x'), cs), known, log);
  EXPECT_EQ(d.Text, "Server takový účet nezná — zkontroluj kód.");

  // Renaming the captain renames the account; a switched profile keeps its identity.
  profiles.UpdatePlayer(id, "Adela", 0, 0, false, 7, false);
  ASSERT_TRUE(NeedsRename(*profiles.GetActive()));
  // The outcome is computed for Ada and first applied while Bob is active; it must not touch Bob,
  // whose token stays empty.
  const TRenameOutcome ren = RunRename(client, *profiles.GetActive());
  const std::string id4 = profiles.AddPlayer("Bob", 0, 0, false, 3, false);
  profiles.SetActive(id4);
  EXPECT_EQ(ApplyRename(profiles, ren, log).Kind, odNone);
  EXPECT_EQ(profiles.GetActive()->OnlineToken, "");
  // Back on Ada's profile, the same outcome applies and the call sign becomes Adela#07.
  profiles.SetActive(id);
  d = ApplyRename(profiles, ren, log);
  EXPECT_EQ(d.Text, "Volací znak změněn na Adela#07.");
  EXPECT_FALSE(NeedsRename(*profiles.GetActive()));
  SetDocumentsDir("");
}

TEST(OnlineService, FriendsLobbyLadderAndReplays) {
  TService s;
  TPlayer a(s, "Kapitan"), b(s, "Korzar");
  // FriendAdd is given the formatted call sign, while FriendRemove below gets the plain one; both
  // are accepted.
  ASSERT_TRUE(a.Client().FriendAdd(FormatCallSign(b.CallSign)).Ok);
  std::vector<TOnlinePlayer> friends;
  ASSERT_TRUE(a.Client().FriendsList(friends).Ok);
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].CallSign, b.CallSign);
  // Adding oneself and adding an unregistered call sign fail with distinct error codes.
  EXPECT_EQ(a.Client().FriendAdd(a.CallSign).Err, oeSelf);
  EXPECT_EQ(a.Client().FriendAdd("Nikdo99").Err, oeNoPlayer);
  ASSERT_TRUE(a.Client().FriendRemove(b.CallSign).Ok);
  ASSERT_TRUE(a.Client().FriendsList(friends).Ok);
  EXPECT_TRUE(friends.empty());

  // A public game waits in the lobby.
  TOnlineGame g;
  // The game is public without bots, which the lobby reports as BotOk false; the lobby query uses
  // the same fingerprint 4242.
  ASSERT_TRUE(a.Client()
                  .CreateGameEx(1, 4242, "M", test::Setup(2), 60, 1, true, false, "",
                                SideJson("Kapitan"), g)
                  .Ok);
  std::vector<TOnlineLobbyGame> lobby;
  ASSERT_TRUE(b.Client().Lobby(4242, lobby).Ok);
  ASSERT_EQ(lobby.size(), 1u);
  EXPECT_EQ(lobby[0].Code, g.Code);
  EXPECT_EQ(lobby[0].HostCallSign, a.CallSign);
  EXPECT_FALSE(lobby[0].BotOk);
  std::vector<TOnlineLadderRow> top;
  TOnlineLadderRow me;
  bool found = false;
  // A new account already has its own ladder row even before playing a game.
  ASSERT_TRUE(b.Client().Ladder(top, me, found).Ok);
  EXPECT_TRUE(found);
  EXPECT_EQ(me.CallSign, b.CallSign);

  // A replay shared by its code, fetched by another player typing it in lower case.
  const std::string text = R"({"title":"Bitva","actions":[]})";
  std::string code;
  TUtcDays expires = 0;
  // The text is packed before upload, and the title keeps its non-ASCII characters.
  ASSERT_TRUE(a.Client().ReplayUpload("Mise · výhra", PackReplayText(text), code, expires).Ok);
  ASSERT_TRUE(SafeReplayCode(code)) << code;
  EXPECT_GT(expires, 0);
  TOnlineReplay got;
  // Surrounding spaces and lower case still resolve to the uploaded code.
  ASSERT_TRUE(b.Client().ReplayGet(" " + AsciiLower(code) + " ", got).Ok);
  EXPECT_EQ(got.Code, code);
  EXPECT_EQ(got.Title, "Mise · výhra");
  std::string unpacked;
  ASSERT_TRUE(UnpackReplayText(got.Data, unpacked));
  EXPECT_EQ(unpacked, text);
  std::vector<TOnlineReplay> mine;
  ASSERT_TRUE(a.Client().ReplayMine(mine).Ok);
  ASSERT_EQ(mine.size(), 1u);
  // An unknown code gives oeNoReplay rather than a generic failure.
  EXPECT_EQ(b.Client().ReplayGet("ZZZZZZ", got).Err, oeNoReplay);
}

// Two transports without battles: only what the service reports.
struct TTwo {
  TService S;
  TPlayer A{S, "Hostitel"}, B{S, "Soupeř"};
  TPumpedUiQueue Queue;
  // Both transports share one queue and the same rules and mission fingerprints, so the service
  // can pair their games.
  std::shared_ptr<TOnlineTransport> TA = TOnlineTransport::Create(A.Worker, Queue, 1, 4242, "M");
  std::shared_ptr<TOnlineTransport> TB = TOnlineTransport::Create(B.Worker, Queue, 1, 4242, "M");
  // Steps both workers and the shared queue; the clock moves only when neither of them did
  // anything.
  void Step() { test::Step({&A.Worker, &B.Worker}, Queue, *S.Clock); }
};

TEST(OnlineService, AnInvitationIsAccepted) {
  TTwo t;
  int startsA = 0, startsB = 0;
  // Each start callback counts how often it fires; both must fire exactly once after the guest
  // joins.
  t.TA->SetOnStart([&](const Json&, const Json& opp) {
    ++startsA;
    EXPECT_EQ(opp["name"], "Soupeř");
  });
  t.TB->SetOnStart([&](const Json& setup, const Json&) {
    ++startsB;
    EXPECT_EQ(setup["mission"], 3);
  });
  std::string code;
  // A private game with an invitation addressed to B's call sign; the game's code is read from
  // Info after stepping.
  t.TA->CreateGame(test::Setup(3), SideJson("Hostitel"), 60, 1, false, t.B.CallSign, code);
  t.Step();
  EXPECT_EQ(t.TA->Info().Status, gsOpen);
  std::vector<TOnlineInvite> invites;
  std::vector<TOnlineGameBrief> games;
  // Reads B's inbox directly and synchronously on its client, outside the transport.
  ASSERT_TRUE(t.B.Client().Inbox(invites, games).Ok);
  ASSERT_EQ(invites.size(), 1u);
  EXPECT_EQ(invites[0].FromCallSign, t.A.CallSign);
  EXPECT_EQ(invites[0].Code, t.TA->Info().Code);
  t.TB->JoinGame(invites[0].Code, SideJson("Soupeř"));
  // Up to 20 steps, each of which may advance the clock, until both sides have started.
  for (int i = 0; i < 20 && (startsA == 0 || startsB == 0); ++i) t.Step();
  EXPECT_EQ(startsA, 1);
  EXPECT_EQ(startsB, 1);
  EXPECT_EQ(t.TA->Info().Status, gsRunning);
  // The joining side plays side 2 and sees the host's call sign as its opponent.
  EXPECT_EQ(t.TB->Info().MySide, 2);
  EXPECT_EQ(t.TB->Info().RemoteName, t.A.CallSign);
}

TEST(OnlineService, MissedTurnsEndInATimeout) {
  TTwo t;
  std::string code;
  // The turn time here is 10 where other tests pass 60, so the 16000 ms advance below is enough
  // for a half-turn to run out.
  t.TA->CreateGame(test::Setup(0), SideJson("Hostitel"), 10, 1, false, "", code);
  t.Step();
  t.TB->JoinGame(t.TA->Info().Code, SideJson("Soupeř"));
  for (int i = 0; i < 10 && t.TB->Info().Status != gsRunning; ++i) t.Step();
  ASSERT_EQ(t.TB->Info().Status, gsRunning);
  ASSERT_EQ(t.TB->Info().SideToMove, 1);
  // The host lets its half-turn run out: the guest's snapshot counts the miss.
  t.S.Clock->Advance(16000);
  t.S.Core->Sweep(t.S.Now());
  // The guest learns of the miss only through its polls, so it is stepped until Missed becomes
  // nonzero.
  for (int i = 0; i < 10 && t.TB->Info().Missed == 0; ++i) t.Step();
  EXPECT_EQ(t.TB->Info().Missed, 1);
  EXPECT_EQ(t.TB->Info().SideToMove, 2);
  // The guest ends its half-turn without a state to compare; the host misses again.
  t.TB->SendEndTurn(t.TB->Info().Turn, -1, 0, 0);
  t.Step();
  // Reason is printed on failure to show why the end of turn was not accepted.
  ASSERT_EQ(t.TB->Info().SideToMove, 1) << t.TB->Info().Reason;
  t.S.Clock->Advance(16000);
  t.S.Core->Sweep(t.S.Now());
  for (int i = 0; i < 10 && t.TB->Info().State != tsFinished; ++i) t.Step();
  const TTransportInfo i = t.TB->Info();
  // The second miss ends the game: side 2, which kept moving, wins by timeout and gains rating.
  EXPECT_EQ(i.Status, gsFinished);
  EXPECT_EQ(i.EndReason, "timeout");
  EXPECT_EQ(i.WinnerSide, 2);
  EXPECT_GT(i.MyEloDelta, 0);
  // Once the game has finished, the worker has no periodic tick left to schedule.
  EXPECT_EQ(t.B.Worker.TickIntervalMs(), 0);
}

TEST_F(OnlineBattle, TwoSessionsQuickMatchAndPlayToTheRatedResult) {
  TService s;
  TPlayer pa(s, "Admiral"), pb(s, "Korzar");
  TPumpedUiQueue queue;
  TOnlinePeer a(queue, pa.Worker), b(queue, pb.Worker);
  // The first quick match is stepped once so its request reaches the service before the second one
  // asks.
  ASSERT_TRUE(a.Net.QuickMatch(HostSetup(0), SideOf("Admiral"), 60));
  Step({&pa.Worker, &pb.Worker}, queue, *s.Clock);
  ASSERT_TRUE(b.Net.QuickMatch(HostSetup(0), SideOf("Korzar"), 60));
  auto over = [&] {
    return a.Transport->Info().State == tsFinished && b.Transport->Info().State == tsFinished;
  };
  // Both computer players take every turn; each idle step advances the clock by at most 500 ms,
  // and there are at most 5000 steps.
  for (int i = 0; i < 5000 && !over(); ++i) Step({&pa.Worker, &pb.Worker}, queue, *s.Clock);
  for (TOnlinePeer* p : {&a, &b}) {
    SCOPED_TRACE(p == &a ? "first" : "second");
    const TTransportInfo info = p->Transport->Info();
    // On failure, prints the peer's collected log.
    ASSERT_EQ(info.Status, gsFinished) << ::testing::PrintToString(p->Log);
    EXPECT_EQ(info.EndReason, "win");
    EXPECT_NE(info.MyEloDelta, 0);
    EXPECT_EQ(p->Net.VoidReason(), "");
    ASSERT_TRUE(p->Session.Over());
  }
  // Both copies applied the same actions, so their state hashes must match.
  EXPECT_EQ(StateHash(a.Session.State()), StateHash(b.Session.State()));
  EXPECT_GT(a.Session.State().TurnNumber, 2) << "a battle, not a walk-over";
  std::string why;
  // The second peer's recorded replay must verify, and why holds the reason if it does not.
  EXPECT_TRUE(b.Session.Replay().Verify(why)) << why;
  EXPECT_EQ(a.Transport->Info().WinnerSide, b.Transport->Info().WinnerSide);
  // A rated result: one side's gain equals the other side's loss.
  EXPECT_EQ(a.Transport->Info().MyEloDelta, -b.Transport->Info().MyEloDelta);
  EXPECT_EQ(a.Session.End()->Winner, b.Session.End()->Winner);
  std::vector<TOnlineLadderRow> top;
  TOnlineLadderRow me;
  bool found = false;
  ASSERT_TRUE(pa.Client().Ladder(top, me, found).Ok);
  // The first player's ladder row counts exactly one decided game.
  EXPECT_EQ(me.Wins + me.Losses, 1);
}

}  // namespace
}  // namespace kel::test
