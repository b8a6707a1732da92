// The online service's core on a free port of 127.0.0.1 with one manual clock for the
// service and the workers, players stepped by the test, and one copy of the game played by
// the computer through an online transport: shared by the online play and bot tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/profiles.h"
#include "battle/battle_session.h"
#include "net/net_battle.h"
#include "net/net_fixtures.h"
#include "net/online_transport.h"
#include "net/session_host.h"
#include "records/replay.h"
#include "server/http_service.h"
#include "server/server_fixture.h"

namespace kel::test {

// The service on a free port of 127.0.0.1; its clock is the workers' manual clock.
struct TService {
  TScratchDb Db{"sqlite"};
  std::shared_ptr<TManualClock> Clock = std::make_shared<TManualClock>();
  std::int64_t Base = Clock->NowMs();
  std::unique_ptr<TServiceCore> Core;
  std::unique_ptr<THttpService> Http;
  std::string Url;

  TService() {
    GuardLoopback();
    TServiceConfig cfg;
    cfg.RateBurst = cfg.SignupBurst = cfg.UploadBurst = 1e9;
    Core = std::make_unique<TServiceCore>(Db.Url, cfg);
    std::string err;
    EXPECT_TRUE(Core->Open(err)) << err;
    Http = std::make_unique<THttpService>(
        *Core, [c = Clock, b = Base] { return kT0 + c->NowMs() - b; }, 8);
    EXPECT_TRUE(Http->Start("127.0.0.1", 0, err)) << err;
    Url = "http://127.0.0.1:" + std::to_string(Http->Port()) + "/?r=";
  }
  std::int64_t Now() const { return kT0 + Clock->NowMs() - Base; }
  std::unique_ptr<TOnlineClient> Client(const std::string& AToken = {}) {
    auto c = std::make_unique<TOnlineClient>("kel", Url);
    c->Token = AToken;
    c->AppVer = std::string(kAppVersion);
    return c;
  }
};

// One player: an account and a worker without a thread (the test steps it).
struct TPlayer {
  TPlayer(TService& S, const std::string& AName) : Worker(S.Client(), S.Clock, false) {
    std::int32_t elo = 0;
    const TOnlineResult r = Worker.Client().Register(AName, 0, Id, CallSign, Token, elo);
    EXPECT_TRUE(r.Ok) << r.Body;
    Worker.Client().Token = Token;
  }
  TOnlineClient& Client() { return Worker.Client(); }
  TOnlineWorker Worker;
  std::int64_t Id = 0;
  std::string CallSign, Token;
};

// Runs every worker's due work and the owner's queue until nothing moves; when nothing
// did, lets the clock reach the earliest tick.
inline void Step(std::initializer_list<TOnlineWorker*> AWorkers, TPumpedUiQueue& AQueue,
                 TManualClock& AClock) {
  bool any = false;
  for (int pass = 0; pass < 10000; ++pass) {
    bool ran = false;
    for (TOnlineWorker* w : AWorkers)
      while (w->RunOnce()) ran = true;
    if (AQueue.Pump() > 0) ran = true;
    if (!ran) break;
    any = true;
  }
  if (any) return;
  int next = 500;
  for (TOnlineWorker* w : AWorkers)
    if (w->TickIntervalMs() > 0) next = std::min(next, w->TickIntervalMs());
  AClock.Advance(next);
}

// One copy of the game: a battle session with the computer on its fleet, played through
// an online transport.
struct TOnlinePeer {
  TOnlinePeer(IUiQueue& AQueue, TOnlineWorker& AWorker)
      : Runner(AQueue),
        Session(AQueue, Runner),
        Host(Session, AQueue),
        Transport(TOnlineTransport::Create(AWorker, AQueue, 1, RulesFingerprint(),
                                           MissionSetFingerprint(std::string(kAppVersion)))),
        Net(Host, *Transport) {
    Host.Attach(&Net);
    Host.LocalSeat = TSeat{skComputer, 1, GetLevelProfile(1), "AI"};
    Host.OnLog = [this](const std::string& l) { Log.push_back(l); };
    Transport->SetOnLog([this](const std::string& l) { Log.push_back(l); });
  }
  TInlineJobRunner Runner;
  TBattleSession Session;
  TSessionNetHost Host;
  std::shared_ptr<TOnlineTransport> Transport;
  TNetBattle Net;
  std::vector<std::string> Log;
};

class OnlineBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    AITimeBudget = false;
    SetAIRandomState(11);
  }
  void TearDown() override { AITimeBudget = true; }
};

}  // namespace kel::test
