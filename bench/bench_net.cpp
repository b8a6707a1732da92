// Round trip of one action between two processes over TCP on 127.0.0.1: the host's LAN
// transport sends it, a peer process reads it through its link and transport and sends it
// straight back. Reports the median and the 99th percentile of the round trips.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "../tests/net/free_port.h"
#include "net/blocking_queue.h"
#include "net/lan_transport.h"
#include "net/net_p2p.h"
#include "records/action_wire.h"

namespace {

using namespace kel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TNetSettings Loopback() {
  TNetSettings s;
  s.ListenAddress = "127.0.0.1";
  s.UdpPort = 0;
  s.LimitedBroadcast = s.DirectedBroadcast = false;
  return s;
}

// The peer process: joins (retrying until the host listens) and echoes every action.
void EchoPeer(int APort) {
  TBlockingUiQueue queue;
  TNetP2P link(queue, "echo", Loopback());
  TLanTransport transport(link, kLanGameId, APort);
  transport.SetOnAction([&](std::int32_t t, const Json& a) { transport.SendAction(t, a); });
  const auto end = Clock::now() + 120s;
  while (Clock::now() < end) {
    const TTransportState st = transport.Info().State;
    if (st == tsIdle || (st == tsError && !transport.Started())) {
      std::this_thread::sleep_for(20ms);
      transport.JoinAddress("127.0.0.1", APort, Json::object());
    } else if (st == tsError || st == tsFinished) {
      return;
    }
    queue.Wait(50ms);
    queue.Pump();
  }
}

void BM_LanActionRoundTrip(benchmark::State& state) {
  setenv("KEL_NET_LOOPBACK_ONLY", "1", 1);
  const int port = test::FreeLoopbackPort(false);
  // The peer is forked before this process starts any thread of its own.
  const pid_t child = ::fork();
  if (child == 0) {
    EchoPeer(port);
    std::_Exit(0);
  }
  std::vector<double> us;
  {
    TBlockingUiQueue queue;
    TNetSettings s = Loopback();
    s.TcpPort = port;
    TNetP2P link(queue, "host", s);
    TLanTransport transport(link, kLanGameId, port);
    bool started = false;
    int echoed = 0;
    transport.SetOnStart([&](const Json&, const Json&) { started = true; });
    transport.SetOnAction([&](std::int32_t, const Json&) { ++echoed; });
    std::string code;
    if (!transport.CreateGame(Json::object(), Json::object(), 0, 1, false, "", code)) {
      state.SkipWithError("host failed");
    } else {
      const auto deadline = Clock::now() + 30s;
      while (!started && Clock::now() < deadline) {
        queue.Wait(50ms);
        queue.Pump();
      }
      if (!started) state.SkipWithError("no peer");
      TGameAction a;
      a.UnitIndex = 3;
      a.MoveTo = {4, 7};
      a.Cost = 2;
      const Json action = ActionToJson(a);
      for (auto _ : state) {
        if (!started) break;
        const int want = echoed + 1;
        const auto t0 = Clock::now();
        transport.SendAction(1, action);
        while (echoed < want) {
          queue.Wait(1000ms);
          queue.Pump();
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      }
      transport.Leave("end");
      queue.Pump();
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_LanActionRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
