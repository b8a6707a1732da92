// LAN play in the window against a second copy of the game in the same process (a battle
// session with the computer on its fleet), joined by the in-process link: the window hosts
// or finds and joins, actions travel both ways and land on both boards in step, emotes
// arrive, and a resignation ends the battle for both sides.
#include <cstdlib>

#include "ai/ai.h"
#include "ai/profiles.h"
#include "app/battle_screen/net_panel.h"
#include "app/shell/qt_ui_queue.h"
#include "app_fixture.h"
#include "net/lan_transport.h"
#include "net/loopback_link.h"
#include "net/net_battle.h"
#include "net/session_host.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/movement.h"

namespace kel {
namespace {

using testing::Pump;
using testing::PumpUntil;

// The other copy: its own session, with the computer of level 1 on its fleet.
struct TPeerGame {
  explicit TPeerGame(const std::string& AName)
      : Link(AppUiQueue(), AName),
        Runner(AppUiQueue()),
        Session(AppUiQueue(), Runner),
        Host(Session, AppUiQueue()),
        Transport(Link),
        Net(Host, Transport) {
    Host.Attach(&Net);
    Host.LocalSeat = TSeat{skComputer, 1, GetLevelProfile(1), "AI"};
    Host.OnEmote = [this](int ACode) { Emotes.push_back(ACode); };
    Host.OnInfo = [this](const TTransportInfo& AInfo) {
      if (AInfo.Status == gsFinished && AInfo.EndReason == "win") Won = AInfo.WinnerSide;
    };
  }
  TNetSideInfo Side() const {
    TNetSideInfo s;
    s.Lvl = 1;
    s.Rules = RulesFingerprint();
    s.Name = Link.PlayerName();
    s.App = std::string(kAppVersion);
    return s;
  }

  TLoopbackLink Link;
  TInlineJobRunner Runner;
  TBattleSession Session;
  TSessionNetHost Host;
  TLanTransport Transport;
  TNetBattle Net;
  std::vector<int> Emotes;
  Byte Won = 0;  // the winning side once a result finished the game
};

class NetPlay : public testing::TWindowTest {
 protected:
  void SetUp() override {
    setenv("KEL_NET_LOOPBACK_ONLY", "1", 1);
    AITimeBudget = false;
    testing::TWindowTest::SetUp();
    auto link = std::make_unique<TLoopbackLink>(AppUiQueue(), "Kapitán");
    Mine = link.get();
    W->SetNetLink(std::move(link));
  }
  void TearDown() override {
    testing::TWindowTest::TearDown();
    AITimeBudget = true;
  }

  // The first legal move of a ship of the local side.
  TGameAction FirstMove() const {
    const TSimState& st = W->Battle().FState;
    for (int u = 0; u < static_cast<int>(st.Units.size()); ++u) {
      if (st.Units[static_cast<size_t>(u)].Owner != W->Battle().FLocalSide || !st.CanAct(u))
        continue;
      for (const TReachableHex& r : ReachableHexes(st, u)) {
        TGameAction a;
        a.Kind = akMove;
        a.UnitIndex = u;
        a.MoveTo = r.Coord;
        a.NewFacing = r.EndFacing;
        a.Cost = r.CostAP;
        std::string why;
        if (IsLegalAction(st, a, why)) return a;
      }
    }
    return {};
  }
  // Both copies hold the same battle.
  void ExpectInStep(const TPeerGame& APeer) {
    EXPECT_EQ(StateHash(W->Session().State()), StateHash(APeer.Session.State()));
    EXPECT_EQ(W->Battle().FState, W->Session().State());
  }

  TLoopbackLink* Mine = nullptr;
};

TEST_F(NetPlay, WindowHostsAndActionsTravelBothWays) {
  TPeerGame peer("Jana <b>z Kotvy</b>");
  TLoopbackLink::Join(*Mine, peer.Link);
  W->Battle().FCurrentMissionId = 0;
  W->OnAIPicked(7);
  ASSERT_TRUE(W->NetWaiting());
  EXPECT_TRUE(W->NetCard()->isVisible());
  EXPECT_EQ(W->NetCard()->CodeText(), QString("kel|127.0.0.1:19840|"));
  EXPECT_TRUE(W->Status().startsWith("Čekám na soupeře… (IP 127.0.0.1)"));

  ASSERT_TRUE(peer.Net.JoinGame("", peer.Side()));
  // Both ends start the battle on their own messages: wait for the peer's too.
  ASSERT_TRUE(PumpUntil([&] { return W->Battle().FNetGame && peer.Session.Started(); }));
  TBattleScreenState& b = W->Battle();
  testing::InstantActions(b);
  EXPECT_FALSE(W->NetCard()->isVisible());
  EXPECT_EQ(b.FLocalSide, 1);
  // The peer's name is shown as it came, as text; markup brackets never format anything.
  EXPECT_EQ(W->NetRemoteName().find('<'), std::string::npos);
  EXPECT_EQ(W->Status().toStdString(),
            "Síťová hra s " + W->NetRemoteName() + " — hraješ za Královskou flotilu, jsi na tahu");
  EXPECT_EQ(W->Session().Seat(2).Kind, skRemote);
  ExpectInStep(peer);

  // One own action, then the turn passes to the peer's computer.
  const TGameAction mine = FirstMove();
  W->DoPlayerAction(mine);
  ASSERT_TRUE(PumpUntil([&] { return !b.FAnimating; }));
  ASSERT_TRUE(PumpUntil([&] {
    return peer.Session.State().Units[static_cast<size_t>(mine.UnitIndex)].Pos == mine.MoveTo;
  }));
  W->EndPlayerTurn();
  EXPECT_EQ(W->Status(), QString("Tah soupeře (síť)…"));
  // The peer's turn is shown on the board and lands: the window moves again, in step.
  ASSERT_TRUE(PumpUntil(
      [&] { return b.FState.ActivePlayer == 1 && b.FState.TurnNumber == 2 && !b.FAnimating; },
      20000));
  ExpectInStep(peer);
  EXPECT_EQ(b.FState.Units[static_cast<size_t>(mine.UnitIndex)].Pos, mine.MoveTo);
  bool peerMoved = false;
  const TSimState start = CreateBattleState(GetMission(0));
  for (size_t i = 0; i < start.Units.size(); ++i)
    if (start.Units[i].Owner == 2 && start.Units[i].Pos != b.FState.Units[i].Pos) peerMoved = true;
  EXPECT_TRUE(peerMoved);
  EXPECT_EQ(W->Status(), QString("Tvůj tah — zadej kurz své flotile"));

  // Emotes both ways; a second one within three seconds is not sent.
  W->EmoteClick();
  EXPECT_TRUE(W->EmotePanel()->isVisible());
  W->EmotePanel()->Press(1);
  W->SendEmote(2);
  ASSERT_TRUE(PumpUntil([&] { return !peer.Emotes.empty(); }));
  Pump(5);
  EXPECT_EQ(peer.Emotes, std::vector<int>{1});
  EXPECT_EQ(W->EmoteToast()->text(), QString("👍  ty"));
  peer.Net.SendEmote(9);
  ASSERT_TRUE(PumpUntil([&] { return W->EmoteToast()->text().startsWith("☠"); }));
  EXPECT_EQ(W->EmoteToast()->text().toStdString(), "☠  " + W->NetRemoteName());
}

TEST_F(NetPlay, WindowFindsAndJoinsAHostThenResigns) {
  TPeerGame peer("Hostitel");
  TLoopbackLink::Join(*Mine, peer.Link);
  TNetSetup setup;
  setup.MissionId = 2;
  setup.Rules = RulesFingerprint();
  setup.MapHash = MissionFingerprint(GetMission(2));
  setup.AppVersion = std::string(kAppVersion);
  std::string code;
  ASSERT_TRUE(peer.Net.HostGame(setup, peer.Side(), 0, code));

  W->OnAIPicked(8);
  ASSERT_TRUE(W->NetCard()->JoinMode());
  ASSERT_TRUE(PumpUntil([&] { return W->NetCard()->HostCount() == 1; }));
  EXPECT_EQ(W->NetCard()->HostCaption(0), QString("📡 Hostitel · 127.0.0.1:19840"));
  W->NetCard()->PickHost(0);
  ASSERT_TRUE(PumpUntil([&] { return W->Battle().FNetGame; }));
  TBattleScreenState& b = W->Battle();
  testing::InstantActions(b);
  EXPECT_EQ(b.FLocalSide, 2);
  EXPECT_EQ(b.FCurrentMissionId, 2);
  EXPECT_EQ(W->Msg()->TitleText(), QString("📡 WiFi bitva"));
  W->Msg()->CloseOverlay();
  // The host's computer moves first; its whole turn arrives and lands here.
  ASSERT_TRUE(PumpUntil([&] { return b.FState.ActivePlayer == 2 && !b.FAnimating; }, 20000));
  ExpectInStep(peer);

  // Giving up: the peer is told it won, the captain's record gets the loss.
  W->SurrenderBattle();
  ASSERT_TRUE(W->Msg()->IsQuestion());
  EXPECT_EQ(W->Msg()->TitleText(), QString("🏳️ Vzdát se"));
  W->Msg()->PressYes();
  ASSERT_TRUE(PumpUntil([&] { return b.FGameOver; }));
  EXPECT_EQ(W->CurrentPage(), pgResult);
  ASSERT_TRUE(PumpUntil([&] { return peer.Won != 0; }));
  EXPECT_EQ(peer.Won, 1);
  const TPlayerProfile* p = W->Profiles().GetActive();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->NetLosses, 1);
  EXPECT_EQ(p->Elo, 1200);  // LAN battles are not rated
}

TEST_F(NetPlay, PeerDropsOutAndTheComputerTakesItsFleet) {
  TPeerGame peer("Jana");
  TLoopbackLink::Join(*Mine, peer.Link);
  W->OnAIPicked(7);
  ASSERT_TRUE(peer.Net.JoinGame("", peer.Side()));
  ASSERT_TRUE(PumpUntil([&] { return W->Battle().FNetGame; }));
  TBattleScreenState& b = W->Battle();
  testing::InstantActions(b);

  peer.Net.Leave("pryč");
  ASSERT_TRUE(PumpUntil([&] { return W->Msg()->IsQuestion(); }));
  EXPECT_EQ(W->Msg()->TitleText(), QString("📶 Soupeř se odpojil"));
  EXPECT_FALSE(b.FNetGame);
  W->Msg()->PressYes();
  ASSERT_TRUE(PumpUntil([&] { return W->Session().Seat(2).Kind == skComputer; }));
  EXPECT_EQ(W->Status(), QString("Tvůj tah — soupeře teď hraje AI"));
  // The battle goes on: the computer plays the Pirates' turn.
  W->DoPlayerAction(FirstMove());
  ASSERT_TRUE(PumpUntil([&] { return !b.FAnimating; }));
  W->EndPlayerTurn();
  ASSERT_TRUE(PumpUntil(
      [&] { return b.FState.ActivePlayer == 1 && b.FState.TurnNumber == 2 && !b.FAIThinking; },
      20000));
  EXPECT_FALSE(b.FGameOver);
}

}  // namespace
}  // namespace kel
