/*
 * Carries link lines over TCP and finds hosts over UDP, with all socket work on one asio
 * io_context thread owned by TImpl. Calls on the owner's thread post their work to Io. Socket
 * results come back through ToOwner onto the owner's IUiQueue, guarded by FLife so nothing runs
 * after destruction. Each connection, whether an accepted caller or the guest's link to its host,
 * is a TConn in Conns. Its map id doubles as TNetLinkBase's connection id. Reads pass through a
 * TLineSplitter; writes queue in Out and go out one at a time.
 */
#include "net/net_p2p.h"

#include <array>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <set>

#include <asio.hpp>

#include "net/discovery.h"
#include "rules/format.h"

namespace kel {

namespace {

using asio::ip::tcp;
using asio::ip::udp;
using namespace std::chrono_literals;

// One timeout serves twice: it limits an outgoing connect, then limits the wait for the first line
// on any connection.
constexpr auto kConnectTimeout = 5000ms;  // connect, and the first line of a caller or host
constexpr auto kSearchWait = 700ms;
constexpr int kSearchAttempts = 5;
// Compared against the size of Conns, which also counts the accepted guest and any outgoing link.
constexpr size_t kMaxCallers = 16;  // connections waiting for their first line

// The usual socket failures in the player's words; the system's text for the rest.
std::string Why(const std::error_code& AErr) {
  if (AErr == asio::error::address_in_use) return "port je obsazený";
  if (AErr == asio::error::connection_refused) return "hostitel neodpovídá (spojení odmítnuto)";
  if (AErr == asio::error::operation_aborted || AErr == asio::error::timed_out)
    return "vypršel čas";
  if (AErr == asio::error::network_unreachable || AErr == asio::error::host_unreachable)
    return "síť je nedostupná";
  if (AErr == std::errc::address_not_available) return "adresa na tomto počítači není";
  return "chyba sítě: " + AErr.message();
}

}  // namespace

struct TNetP2P::TImpl {
  // Held by shared_ptr so that handlers still in flight keep it alive after Close erases it from
  // Conns.
  struct TConn {
    explicit TConn(asio::io_context& AIo) : Sock(AIo), Timer(AIo) {}
    tcp::socket Sock;
    asio::steady_timer Timer;
    // A single read takes at most 4096 bytes; the splitter keeps any partial line between reads.
    std::array<char, 4096> Buf{};
    TLineSplitter Split;
    std::deque<std::string> Out;
    // While an async_write is in flight, WriteLine only appends to Out and the running loop sends
    // it.
    bool Writing = false;
    // Defers a close until Out drains, so a DENY or BYE written just before the close still goes
    // out.
    bool CloseAfterWrite = false;
  };

  asio::io_context Io;
  // Keeps Io.run from returning while there is no work; the destructor resets it to let the thread
  // finish.
  asio::executor_work_guard<asio::io_context::executor_type> Work{Io.get_executor()};
  // Set once Io.run has returned for good; the destructor waits on it with a time limit.
  std::promise<void> Done;
  std::thread Thread;
  // Everything below belongs to the io thread once the thread runs.
  std::unique_ptr<tcp::acceptor> Acceptor;
  std::unique_ptr<udp::socket> Responder;
  std::array<char, kMaxDatagramBytes + 1> RespBuf{};
  udp::endpoint RespFrom;
  std::unique_ptr<udp::socket> Search;
  std::unique_ptr<asio::steady_timer> SearchTimer;
  std::array<char, kMaxDatagramBytes + 1> SearchBuf{};
  udp::endpoint SearchFrom;
  // Holds the "address:port" of each host seen in the current search, so each one is reported
  // once.
  std::set<std::string> Found;
  std::map<int, std::shared_ptr<TConn>> Conns;
  // Ids start at 1 and only grow, so they never equal -1 and a closed id is never reused.
  int NextId = 1;

  // Erasing only drops the map's reference; handlers still holding the TConn finish on a closed
  // socket and get errors.
  void Close(int AId) {
    auto it = Conns.find(AId);
    if (it == Conns.end()) return;
    std::error_code ec;
    it->second->Timer.cancel();
    it->second->Sock.shutdown(tcp::socket::shutdown_both, ec);
    it->second->Sock.close(ec);
    Conns.erase(it);
  }
  void StopSearch() {
    std::error_code ec;
    if (SearchTimer) SearchTimer->cancel();
    if (Search) Search->close(ec);
    Search.reset();
    SearchTimer.reset();
  }
  void StopHost() {
    std::error_code ec;
    if (Acceptor) Acceptor->close(ec);
    if (Responder) Responder->close(ec);
    Acceptor.reset();
    Responder.reset();
  }
};

TNetP2P::TNetP2P(IUiQueue& AQueue, std::string APlayerName, TNetSettings ASettings,
                 std::string AGameId)
    : TNetLinkBase(std::move(APlayerName), std::move(AGameId)),
      FQueue(AQueue),
      FSettings(std::move(ASettings)),
      FImpl(std::make_unique<TImpl>()) {
  TImpl* impl = FImpl.get();
  // An exception restarts run; the loop ends only when run returns normally, after Work is reset
  // or Io is stopped.
  impl->Thread = std::thread([impl] {
    for (;;) {
      try {
        impl->Io.run();
        break;
      } catch (...) {
        // A handler that threw must not take the link's thread down with it.
      }
    }
    impl->Done.set_value();
  });
}

TNetP2P::~TNetP2P() {
  // Revoked first, so any ToOwner work queued from now on is dropped instead of touching a dead
  // object.
  FLife.Revoke();
  TImpl* impl = FImpl.get();
  // Pending goodbyes may still go out; nothing waits on the network for long.
  asio::post(impl->Io, [impl] {
    impl->StopSearch();
    impl->StopHost();
    for (auto& [id, c] : impl->Conns) {
      std::error_code ec;
      c->Timer.cancel();
      c->CloseAfterWrite = true;
      if (!c->Writing) c->Sock.close(ec);
    }
  });
  impl->Work.reset();
  // Waits up to two seconds for queued writes to drain; after that, stop forces run to return so
  // join cannot hang.
  if (impl->Done.get_future().wait_for(2000ms) != std::future_status::ready) impl->Io.stop();
  impl->Thread.join();
}

template <class F>
void TNetP2P::ToOwner(F AFn) {
  // The watch travels with the work; fn runs only if the link still exists when the queue gets to
  // it.
  FQueue.Post([watch = FLife.Watch(), fn = std::move(AFn)]() mutable {
    if (watch.Alive()) fn();
  });
}

void TNetP2P::LogLater(const std::string& ALine) {
  ToOwner([this, ALine] { Log(ALine); });
}

bool TNetP2P::StartHost(int APort) {
  BeginHost();
  TImpl* impl = FImpl.get();
  std::error_code ec;
  const asio::ip::address addr = asio::ip::make_address(FSettings.ListenAddress, ec);
  if (ec) {
    Log("HOST start selhal: neplatná adresa " + FSettings.ListenAddress);
    FRole = nrDisconnected;
    return false;
  }
  // The old listener goes first, on the io thread that owns it.
  std::promise<void> stopped;
  // The owner blocks until the io thread has closed the old acceptor and responder, so they are
  // gone before the new sockets bind.
  asio::post(impl->Io, [impl, &stopped] {
    impl->StopHost();
    stopped.set_value();
  });
  stopped.get_future().wait();
  // Built on the owner's thread, which is allowed because the io thread cannot see these sockets
  // until they are posted below.
  auto acc = std::make_unique<tcp::acceptor>(impl->Io);
  const tcp::endpoint ep(addr, static_cast<unsigned short>(APort));
  acc->open(ep.protocol(), ec);
  if (!ec) acc->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acc->bind(ep, ec);
  if (!ec) acc->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    Log("HOST start selhal: " + Why(ec));
    FRole = nrDisconnected;
    return false;
  }
  // Reads back the port the system picked when APort is 0.
  FHostPort = acc->local_endpoint(ec).port();
  auto resp = std::make_unique<udp::socket>(impl->Io);
  const udp::endpoint uep(addr, static_cast<unsigned short>(FSettings.UdpPort));
  resp->open(uep.protocol(), ec);
  if (!ec) resp->set_option(udp::socket::reuse_address(true), ec);
  if (!ec) resp->bind(uep, ec);
  if (ec) {
    // Without discovery a guest still joins by the connect string.
    Log("HOST: discovery UDP " + std::to_string(FSettings.UdpPort) + " nejde: " + Why(ec));
    resp.reset();
  }
  // Ownership moves to the io thread as raw pointers and is taken back into unique_ptrs there.
  asio::post(impl->Io, [this, impl, a = acc.release(), r = resp.release()]() mutable {
    impl->Acceptor.reset(a);
    impl->Responder.reset(r);
    // Callers: each gets a connection of its own until its first line decides.
    // The loops below hold themselves only through their pending handlers, so they end
    // (and are freed) when their socket closes.
    auto acceptLoop = std::make_shared<std::function<void()>>();
    *acceptLoop = [this, impl, weak = std::weak_ptr(acceptLoop)] {
      const auto accept = weak.lock();
      if (!accept) return;
      if (!impl->Acceptor) return;
      impl->Acceptor->async_accept([this, impl, accept](std::error_code aec, tcp::socket s) {
        // operation_aborted means StopHost closed the acceptor, so the loop ends without
        // re-arming.
        if (aec == asio::error::operation_aborted || !impl->Acceptor) return;
        if (!aec) {
          std::error_code rec;
          const std::string from = s.remote_endpoint(rec).address().to_string();
          if (LoopbackOnly() && !IsLoopbackAddress(from)) {
            // The guard keeps this host's answers on this machine too.
            s.close(rec);
            LogLater("Síť: spojení od " + from + " odmítnuto (KEL_NET_LOOPBACK_ONLY=1)");
          } else if (impl->Conns.size() >= kMaxCallers) {
            std::error_code cec;
            s.close(cec);
          } else {
            auto c = std::make_shared<TImpl::TConn>(impl->Io);
            c->Sock = std::move(s);
            // One short line at a time, often two back to back: no waiting for Nagle.
            c->Sock.set_option(tcp::no_delay(true), rec);
            // This id becomes the connection id that TNetLinkBase routes on; the caller has no
            // role until its first line.
            const int id = impl->NextId++;
            impl->Conns[id] = c;
            StartReading(id);
          }
        }
        (*accept)();
      });
    };
    (*acceptLoop)();
    // Discovery questions are answered by the owner, who knows whether a guest is here.
    auto receiveLoop = std::make_shared<std::function<void()>>();
    *receiveLoop = [this, impl, weak = std::weak_ptr(receiveLoop)] {
      const auto receive = weak.lock();
      if (!receive || !impl->Responder) return;
      impl->Responder->async_receive_from(
          asio::buffer(impl->RespBuf), impl->RespFrom,
          [this, impl, receive](std::error_code rec, size_t n) {
            if (rec == asio::error::operation_aborted || !impl->Responder) return;
            if (!rec) {
              std::string d(impl->RespBuf.data(), std::min(n, impl->RespBuf.size()));
              const udp::endpoint from = impl->RespFrom;
              // Judged on the owner's thread, because FRole, FConnected and FHostPort live there.
              ToOwner([this, d = std::move(d), from] {
                const std::string who = from.address().to_string();
                if (!IsDiscoveryQuery(d, FGameId)) {
                  Log("HOST: datagram od " + who + " zahozen (není dotaz na hru)");
                  return;
                }
                // Only a host that is still waiting for a guest answers.
                if (FRole != nrHostServer || FConnected) return;
                if (!NetTargetAllowed(who, FEvents.OnLog)) return;
                Log("HOST: discovery dotaz od " + who);
                TDiscoveryReply reply{FPlayerName, FGameId, FHostPort};
                TImpl* im = FImpl.get();
                // Sent from the io thread, which owns Responder; the responder may have closed in
                // the meantime, which is checked.
                asio::post(im->Io, [im, from, text = DiscoveryReplyText(reply)] {
                  std::error_code sec;
                  if (im->Responder) im->Responder->send_to(asio::buffer(text), from, 0, sec);
                });
              });
            }
            (*receive)();
          });
    };
    (*receiveLoop)();
  });
  Log(Fmt("HOST: posloucham na TCP %d, discovery UDP %d", FHostPort, FSettings.UdpPort));
  return true;
}

void TNetP2P::StartReading(int AId) {
  TImpl* impl = FImpl.get();
  auto it = impl->Conns.find(AId);
  if (it == impl->Conns.end()) return;
  // The first line must come soon: a peer that says nothing goes.
  it->second->Timer.expires_after(kConnectTimeout);
  // Firing without error closes the connection; the pending read then fails and reports OnClosed
  // to the owner.
  it->second->Timer.async_wait([impl, AId](std::error_code ec) {
    if (!ec) impl->Close(AId);
  });
  ReadLoop(AId);
}

void TNetP2P::ReadLoop(int AId) {
  TImpl* impl = FImpl.get();
  auto it = impl->Conns.find(AId);
  if (it == impl->Conns.end()) return;
  auto c = it->second;
  // Capturing c keeps the buffer and splitter alive even if Close erases the entry during the
  // read.
  c->Sock.async_read_some(asio::buffer(c->Buf), [this, impl, AId, c](std::error_code ec, size_t n) {
    if (ec) {
      impl->Close(AId);
      ToOwner([this, AId] { OnClosed(AId); });
      return;
    }
    c->Split.Feed(
        std::string_view(c->Buf.data(), n),
        [&](std::string_view l) {
          // The first line ends the first-line deadline; cancelling again on later lines has no
          // effect.
          c->Timer.cancel();
          ToOwner([this, AId, line = std::string(l)] { OnLine(AId, line); });
        },
        [&] {
          c->Timer.cancel();
          ToOwner([this, AId] { OnOversized(AId); });
        });
    // A new read is armed only after a successful one; an error ends the loop above.
    ReadLoop(AId);
  });
}

void TNetP2P::StartSearchingPeers() {
  std::vector<std::string> targets;
  if (FSettings.LimitedBroadcast) targets.push_back("255.255.255.255");
  if (FSettings.DirectedBroadcast)
    for (const std::string& b : DirectedBroadcasts(LocalIPv4Addresses())) targets.push_back(b);
  for (const std::string& t : FSettings.DiscoveryTargets) targets.push_back(t);
  std::vector<udp::endpoint> eps;
  for (const std::string& t : targets) {
    std::error_code ec;
    // make_address takes only literal addresses, so "localhost" is mapped to 127.0.0.1.
    const asio::ip::address a = asio::ip::make_address(t == "localhost" ? "127.0.0.1" : t, ec);
    if (ec) {
      Log("Síť: neplatný cíl hledání " + t);
      continue;
    }
    // Targets refused by NetTargetAllowed get no query.
    if (NetTargetAllowed(t, FEvents.OnLog))
      eps.emplace_back(a, static_cast<unsigned short>(FSettings.UdpPort));
  }
  TImpl* impl = FImpl.get();
  asio::post(impl->Io, [this, impl, eps = std::move(eps), query = DiscoveryQuery(FGameId)] {
    // A new search replaces the old one and forgets the hosts already found.
    impl->StopSearch();
    impl->Found.clear();
    std::error_code ec;
    impl->Search = std::make_unique<udp::socket>(impl->Io);
    impl->Search->open(udp::v4(), ec);
    if (!ec) impl->Search->set_option(asio::socket_base::broadcast(true), ec);
    // Port 0 lets the system choose a free port; hosts reply to whatever port the query came from.
    if (!ec) impl->Search->bind(udp::endpoint(udp::v4(), 0), ec);
    if (ec) {
      LogLater("Síť: hledání nejde spustit: " + Why(ec));
      impl->Search.reset();
      return;
    }
    impl->SearchTimer = std::make_unique<asio::steady_timer>(impl->Io);
    auto attemptLoop = std::make_shared<std::function<void(int)>>();
    *attemptLoop = [this, impl, eps, query, weak = std::weak_ptr(attemptLoop)](int n) {
      const auto attempt = weak.lock();
      if (!attempt) return;
      if (!impl->Search) return;
      if (n >= kSearchAttempts) {
        impl->StopSearch();
        LogLater("Síť: hledání skončilo");
        return;
      }
      for (const udp::endpoint& ep : eps) {
        std::error_code sec;
        impl->Search->send_to(asio::buffer(query), ep, 0, sec);
      }
      impl->SearchTimer->expires_after(kSearchWait);
      // StopSearch cancels the timer, which gives an error code here and so ends the attempts.
      impl->SearchTimer->async_wait([impl, attempt, n](std::error_code tec) {
        if (!tec && impl->Search) (*attempt)(n + 1);
      });
    };
    auto receiveLoop = std::make_shared<std::function<void()>>();
    *receiveLoop = [this, impl, weak = std::weak_ptr(receiveLoop)] {
      const auto receive = weak.lock();
      if (!receive || !impl->Search) return;
      impl->Search->async_receive_from(
          asio::buffer(impl->SearchBuf), impl->SearchFrom,
          [this, impl, receive](std::error_code rec, size_t n) {
            if (rec == asio::error::operation_aborted || !impl->Search) return;
            if (!rec) {
              TDiscoveryReply r;
              const std::string addr = impl->SearchFrom.address().to_string();
              const std::string_view d(impl->SearchBuf.data(), std::min(n, impl->SearchBuf.size()));
              // Replies that do not parse, or that carry another game id, are only logged.
              if (!ParseDiscoveryReply(d, r) || r.GameId != FGameId) {
                LogLater("Síť: datagram od " + addr + " zahozen (není odpověď hostitele)");
              } else if (impl->Found.insert(addr + ":" + std::to_string(r.Port)).second) {
                ToOwner([this, r, addr] {
                  if (FEvents.OnPeerFound) FEvents.OnPeerFound(r.HostName, addr, r.Port, r.GameId);
                });
              }
            }
            (*receive)();
          });
    };
    (*attemptLoop)(0);
    (*receiveLoop)();
  });
}

void TNetP2P::StopSearchingPeers() {
  TImpl* impl = FImpl.get();
  asio::post(impl->Io, [impl] { impl->StopSearch(); });
}

bool TNetP2P::ConnectToHost(const std::string& AHost, int APort) {
  if (!NetTargetAllowed(AHost, FEvents.OnLog)) return false;
  std::error_code ec;
  const asio::ip::address a =
      asio::ip::make_address(AHost == "localhost" ? "127.0.0.1" : AHost, ec);
  // The port is checked before the cast to unsigned short, which would wrap: 70000 would become
  // 4464.
  if (ec || APort <= 0 || APort > 65535) {
    Log("GUEST connect selhal: neplatná adresa " + AHost);
    return false;
  }
  FStopping = false;
  TImpl* impl = FImpl.get();
  asio::post(impl->Io, [this, impl, ep = tcp::endpoint(a, static_cast<unsigned short>(APort))] {
    auto c = std::make_shared<TImpl::TConn>(impl->Io);
    const int id = impl->NextId++;
    impl->Conns[id] = c;
    c->Timer.expires_after(kConnectTimeout);
    // Closing the socket at the deadline makes the pending connect fail with operation_aborted,
    // which Why reports as a timeout.
    c->Timer.async_wait([c](std::error_code tec) {
      std::error_code cec;
      if (!tec) c->Sock.close(cec);
    });
    c->Sock.async_connect(ep, [this, impl, id, c](std::error_code cec) {
      if (cec) {
        // Erased directly, because the owner never learned this id.
        impl->Conns.erase(id);
        const std::string why = Why(cec);
        ToOwner([this, why] { OnClientFailed(why); });
        return;
      }
      c->Timer.cancel();
      std::error_code nec;
      c->Sock.set_option(tcp::no_delay(true), nec);
      // Posted before reading starts, so the owner handles OnClientOpen, and its HELLO, before any
      // OnLine from this id.
      ToOwner([this, id] { OnClientOpen(id); });
      // Re-arms the same timer as the deadline for the host's first line.
      StartReading(id);
    });
  });
  return true;
}

std::string TNetP2P::LocalAddress() const {
  // A concrete listen address is returned as it is; a wildcard is replaced by the first local IPv4
  // address, or "" when there is none.
  if (FSettings.ListenAddress != "0.0.0.0" && FSettings.ListenAddress != "::")
    return FSettings.ListenAddress;
  const std::vector<std::string> a = LocalIPv4Addresses();
  return a.empty() ? std::string() : a.front();
}

void TNetP2P::Disconnect(const std::string& AReason) {
  // The base class writes BYE and requests the connection closes before the listener and search
  // sockets are stopped here.
  DisconnectBase(AReason);
  TImpl* impl = FImpl.get();
  asio::post(impl->Io, [impl] {
    impl->StopSearch();
    impl->StopHost();
  });
}

void TNetP2P::WriteLine(int AConn, const std::string& ALine) {
  TImpl* impl = FImpl.get();
  // Every line ends in CRLF; the receiving splitter drops the CR.
  asio::post(impl->Io, [impl, AConn, line = ALine + "\r\n"] {
    auto it = impl->Conns.find(AConn);
    if (it == impl->Conns.end()) return;
    auto c = it->second;
    c->Out.push_back(line);
    // A write loop is already running and will pick this line up from Out.
    if (c->Writing) return;
    auto writeLoop = std::make_shared<std::function<void()>>();
    *writeLoop = [impl, AConn, c, weak = std::weak_ptr(writeLoop)] {
      const auto write = weak.lock();
      if (!write) return;
      c->Writing = true;
      asio::async_write(c->Sock, asio::buffer(c->Out.front()),
                        [impl, AConn, c, write](std::error_code wec, size_t) {
                          // On a write error, the lines still queued are dropped and the loop
                          // stops.
                          c->Out.pop_front();
                          if (!wec && !c->Out.empty()) {
                            (*write)();
                            return;
                          }
                          c->Writing = false;
                          c->Out.clear();
                          // A close deferred by CloseConn or the destructor happens here, once the
                          // queue is empty or a write has failed.
                          if (c->CloseAfterWrite) impl->Close(AConn);
                        });
    };
    (*writeLoop)();
  });
}

void TNetP2P::CloseConn(int AConn) {
  TImpl* impl = FImpl.get();
  asio::post(impl->Io, [impl, AConn] {
    auto it = impl->Conns.find(AConn);
    if (it == impl->Conns.end()) return;
    it->second->CloseAfterWrite = true;
    // With a write in flight, the close waits for the write loop to finish.
    if (!it->second->Writing) impl->Close(AConn);
  });
}

}  // namespace kel
