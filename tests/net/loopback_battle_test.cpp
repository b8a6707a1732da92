// Two copies of the game joined by the loopback link play whole battles with computer
// seats: both end on the same state and agree on the result, and both replays verify.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "net/loopback_link.h"
#include "net_fixtures.h"
#include "records/state_hash.h"

namespace kel {
namespace {

using namespace kel::test;

struct TLoopbackGame {
  TLoopbackGame()
      : HostLink(Queue, "Hostitel"),
        GuestLink(Queue, "Host"),
        A(Queue, HostLink),
        B(Queue, GuestLink) {
    TLoopbackLink::Join(HostLink, GuestLink);
  }
  // Pumps until both battles ended or nothing moves any more.
  void Run(int AMaxPasses = 200000) {
    for (int i = 0; i < AMaxPasses; ++i) {
      if (A.Session.Over() && B.Session.Over() && A.Net.AgreedWinner() && B.Net.AgreedWinner())
        return;
      if (Queue.Pump() == 0) return;
    }
  }
  TPumpedUiQueue Queue;
  TLoopbackLink HostLink, GuestLink;
  TNetPeer A, B;
};

class LoopbackBattle : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    GuardLoopback();
    AITimeBudget = false;
    SetAIRandomState(7);
  }
  void TearDown() override { AITimeBudget = true; }
};

TEST_P(LoopbackBattle, BothCopiesEndInStepAndAgree) {
  const int mission = GetParam();
  TLoopbackGame g;
  g.A.Computer(1);
  g.B.Computer(1);
  // The host commands the Pirates on odd missions: sides and fleets are not the same thing.
  const Byte hostOwner = mission % 2 ? 2 : 1;
  std::string code;
  ASSERT_TRUE(g.A.Net.HostGame(HostSetup(mission, hostOwner), SideOf("Hostitel"), 0, code));
  EXPECT_EQ(code, "kel|127.0.0.1:19840|");
  ASSERT_TRUE(g.B.Net.JoinGame("", SideOf("Host")));
  g.Run();

  for (TNetPeer* p : {&g.A, &g.B}) {
    SCOPED_TRACE(p == &g.A ? "host" : "guest");
    EXPECT_EQ(p->Net.VoidReason(), "") << ::testing::PrintToString(p->Log);
    ASSERT_TRUE(p->Session.Over());
    ASSERT_TRUE(p->Session.End().has_value());
    std::string info;
    EXPECT_TRUE(p->Session.Replay().Verify(info)) << info;
    EXPECT_EQ(p->Session.Replay().Mode, "wifi");
  }
  EXPECT_EQ(g.A.Net.LocalOwner(), hostOwner);
  EXPECT_EQ(g.B.Net.LocalOwner(), 3 - hostOwner);
  EXPECT_EQ(StateHash(g.A.Session.State()), StateHash(g.B.Session.State()));
  const Byte winner = g.A.Session.End()->Winner;
  EXPECT_EQ(g.B.Session.End()->Winner, winner);
  if (winner != 0) {
    EXPECT_EQ(g.A.Net.AgreedWinner(), winner);
    EXPECT_EQ(g.B.Net.AgreedWinner(), winner);
    EXPECT_EQ(g.A.Transport.Info().WinnerSide, g.B.Transport.Info().WinnerSide);
  }
  EXPECT_EQ(g.A.Transport.Info().RemoteName, "Host");
  EXPECT_EQ(g.B.Transport.Info().RemoteName, "Hostitel");
}

INSTANTIATE_TEST_SUITE_P(EveryMission, LoopbackBattle, ::testing::Range(0, BuiltInMissionCount));

}  // namespace
}  // namespace kel
