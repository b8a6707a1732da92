// The LAN peer link over real sockets on 127.0.0.1: callers that are not a fresh guest are
// turned away while the host keeps waiting, discovery finds the host, and a link goes away
// without hanging or leaving callbacks behind.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <future>

#include "free_port.h"
#include "net/blocking_queue.h"
#include "net/discovery.h"
#include "net/net_p2p.h"
#include "net_fixtures.h"

namespace kel {
namespace {

using namespace std::chrono_literals;

TNetSettings LoopbackSettings() {
  TNetSettings s;
  s.TcpPort = 0;
  s.UdpPort = 0;
  s.ListenAddress = "127.0.0.1";
  s.LimitedBroadcast = s.DirectedBroadcast = false;
  return s;
}

bool PumpUntil(TBlockingUiQueue& AQueue, const std::function<bool()>& ADone) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!ADone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    AQueue.Wait(20ms);
    AQueue.Pump();
  }
  return true;
}

// A bare TCP client: sends its bytes and reads what comes back until the host closes.
std::string RawCall(int APort, const std::string& ASend) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(APort));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    (void)::send(s, ASend.data(), ASend.size(), MSG_NOSIGNAL);
    char buf[512];
    ssize_t n;
    while ((n = ::recv(s, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
  }
  ::close(s);
  return got;
}

struct TLinkLog {
  void Attach(TNetP2P& ALink) {
    TNetLinkEvents ev;
    ev.OnLog = [this](const std::string& l) { Lines.push_back(l); };
    ev.OnConnected = [this](const std::string& n, bool) { Connected.push_back(n); };
    ev.OnConnectFailed = [this](const std::string& r) { Failed.push_back(r); };
    ev.OnPeerFound = [this](const std::string& n, const std::string& a, int p, const std::string&) {
      Found.push_back(n + "@" + a + ":" + std::to_string(p));
    };
    ALink.SetEvents(ev);
  }
  bool Has(const std::string& APart) const {
    for (const std::string& l : Lines)
      if (l.find(APart) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Lines, Connected, Failed, Found;
};

TEST(LanLink, HostTurnsAwayEveryCallerButOneFreshGuest) {
  test::GuardLoopback();
  TBlockingUiQueue queue;
  TNetP2P host(queue, "Hostitel", LoopbackSettings());
  TLinkLog hl;
  hl.Attach(host);
  ASSERT_TRUE(host.StartHost(0));
  const int port = host.HostPort();
  ASSERT_GT(port, 0);

  // Garbage, an oversized first line and a wrong greeting: each caller gets DENY and goes.
  for (const std::string& bad :
       {std::string("garbage\r\n"), std::string(kMaxLineBytes + 5, 'x') + "\n",
        std::string("{\"type\":\"ACTION\",\"turn\":1}\n")}) {
    // The host decides on its owner's thread, which this test pumps meanwhile.
    std::future<std::string> answer = std::async(std::launch::async, RawCall, port, bad);
    ASSERT_TRUE(PumpUntil(queue, [&] { return answer.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), "{\"type\":\"DENY\"}\r\n");
  }
  auto denied = [&] {
    int n = 0;
    for (const std::string& l : hl.Lines) n += l.starts_with("HOST: odmitnuto spojeni");
    return n;
  };
  ASSERT_TRUE(PumpUntil(queue, [&] { return denied() == 3; }));
  EXPECT_TRUE(hl.Has("HOST: odmitnuto spojeni ()"));
  EXPECT_TRUE(hl.Has("HOST: odmitnuto spojeni (ACTION)"));
  EXPECT_TRUE(hl.Has("příliš dlouhý řádek"));
  EXPECT_TRUE(hl.Connected.empty());
  EXPECT_FALSE(host.IsConnected());

  // The host is still waiting: a real guest joins.
  TNetP2P guest(queue, "Host", LoopbackSettings());
  TLinkLog gl;
  gl.Attach(guest);
  ASSERT_TRUE(guest.ConnectToHost("127.0.0.1", port));
  ASSERT_TRUE(PumpUntil(queue, [&] { return !gl.Connected.empty() && !hl.Connected.empty(); }));
  EXPECT_EQ(gl.Connected[0], "Hostitel");
  EXPECT_EQ(hl.Connected[0], "Host");

  // A second guest while the game runs is turned away.
  TNetP2P second(queue, "Druhý", LoopbackSettings());
  TLinkLog sl;
  sl.Attach(second);
  ASSERT_TRUE(second.ConnectToHost("127.0.0.1", port));
  ASSERT_TRUE(PumpUntil(queue, [&] { return !sl.Failed.empty(); }));
  EXPECT_EQ(sl.Failed[0], "hostitel odmítl spojení");
  EXPECT_TRUE(sl.Connected.empty());
  EXPECT_TRUE(host.IsConnected());
  EXPECT_TRUE(guest.IsConnected());
}

TEST(LanLink, DiscoveryAimedAtLoopbackFindsTheHostOnce) {
  test::GuardLoopback();
  // The host's discovery port has to be known to the guest: take a free one.
  TBlockingUiQueue queue;
  TNetSettings hs = LoopbackSettings();
  hs.UdpPort = test::FreeLoopbackPort(true);

  TNetP2P host(queue, "Hostitel", hs);
  TLinkLog hl;
  hl.Attach(host);
  ASSERT_TRUE(host.StartHost(0));
  TNetSettings gs = hs;
  gs.DiscoveryTargets = {"127.0.0.1", "127.0.0.1", "192.168.77.1"};
  TNetP2P guest(queue, "Host", gs);
  TLinkLog gl;
  gl.Attach(guest);
  guest.StartSearchingPeers();
  ASSERT_TRUE(PumpUntil(queue, [&] { return gl.Has("hledání skončilo"); }));
  // Two queries per attempt reach the one host; it is reported once.
  ASSERT_EQ(gl.Found.size(), 1u);
  EXPECT_EQ(gl.Found[0], "Hostitel@127.0.0.1:" + std::to_string(host.HostPort()));
  EXPECT_TRUE(hl.Has("HOST: discovery dotaz od 127.0.0.1"));
  // The guard keeps the search off other machines.
  EXPECT_TRUE(gl.Has("spojení na 192.168.77.1 odmítnuto"));
}

TEST(LanLink, DiscoveryDatagrams) {
  EXPECT_TRUE(IsDiscoveryQuery("QUIM_DISCOVER|kel", "kel"));
  for (const char* d : {"QUIM_DISCOVER|other", "QUIM_DISCOVER|kel ", "quim_discover|kel", "", "{}"})
    EXPECT_FALSE(IsDiscoveryQuery(d, "kel")) << d;
  EXPECT_FALSE(IsDiscoveryQuery(std::string(kDiscoverPrefix) + std::string(2000, 'k'), "kel"));

  const TDiscoveryReply r{"Kapitán", "kel", 40000};
  TDiscoveryReply back;
  ASSERT_TRUE(ParseDiscoveryReply(DiscoveryReplyText(r), back));
  EXPECT_EQ(back.HostName, "Kapitán");
  EXPECT_EQ(back.Port, 40000);
  ASSERT_TRUE(ParseDiscoveryReply(R"({"gameId":"kel"})", back));
  EXPECT_EQ(back.Port, 19840);
  for (const char* bad : {R"({"hostName":"a"})", R"({"gameId":5})", R"({"gameId":"kel","port":0})",
                          R"({"gameId":"kel","port":70000})", "[1]", "QUIM_DISCOVER|kel", "{"})
    EXPECT_FALSE(ParseDiscoveryReply(bad, back)) << bad;
  EXPECT_EQ(DirectedBroadcasts({"192.168.1.20", "10.0.0.5"}),
            (std::vector<std::string>{"192.168.1.255", "10.0.0.255"}));
}

TEST(LanLink, GoingAwayNeverHangsAndLateEventsLandNowhere) {
  test::GuardLoopback();
  TBlockingUiQueue queue;
  auto host = std::make_unique<TNetP2P>(queue, "Hostitel", LoopbackSettings());
  TLinkLog hl;
  hl.Attach(*host);
  ASSERT_TRUE(host->StartHost(0));
  TNetP2P guest(queue, "Host", LoopbackSettings());
  TLinkLog gl;
  gl.Attach(guest);
  bool disconnected = false;
  TNetLinkEvents ev;
  ev.OnConnected = [&](const std::string& n, bool) { gl.Connected.push_back(n); };
  ev.OnDisconnected = [&](const std::string&) { disconnected = true; };
  guest.SetEvents(ev);
  ASSERT_TRUE(guest.ConnectToHost("127.0.0.1", host->HostPort()));
  ASSERT_TRUE(PumpUntil(queue, [&] { return !gl.Connected.empty() && host->IsConnected(); }));
  // Lines in flight to a host that goes away: nothing of them runs afterwards.
  for (int i = 0; i < 20; ++i) guest.SendGameAction(i, Json::object());
  const auto t0 = std::chrono::steady_clock::now();
  host.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  const size_t logged = hl.Lines.size();
  ASSERT_TRUE(PumpUntil(queue, [&] { return disconnected; }));
  EXPECT_EQ(hl.Lines.size(), logged);
  EXPECT_FALSE(guest.IsConnected());
}

}  // namespace
}  // namespace kel
