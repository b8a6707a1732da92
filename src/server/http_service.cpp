#include "server/http_service.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>

#include "records/json_writer.h"

namespace kel {

std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

THttpService::THttpService(TServiceCore& ACore, std::function<std::int64_t()> AClock, int AThreads)
    : FCore(ACore), FClock(std::move(AClock)), FServer(std::make_unique<httplib::Server>()) {
  // Each keep-alive connection holds a pool thread; 64 clients need at least as many.
  FServer->new_task_queue = [AThreads] {
    return new httplib::ThreadPool(static_cast<size_t>(AThreads));
  };
  // Answers go out at once: Nagle's wait on top of the client's delayed ACK costs 40 ms.
  FServer->set_tcp_nodelay(true);
  // The library listens with a queue of 5: a crowd of clients connecting at once would see
  // dropped connections. Start listens again on the same socket with a longer queue.
  FServer->set_socket_options([this](socket_t ASock) {
    httplib::default_socket_options(ASock);
    FListenSocket = ASock;
  });
  FServer->set_keep_alive_max_count(100000);
  FServer->set_keep_alive_timeout(30);
  FServer->set_read_timeout(10);
  FServer->set_write_timeout(10);
  // Bodies past the core's own limit are still read so that it answers "too_large"; far
  // larger ones the library refuses, and the error handler answers the same.
  FServer->set_payload_max_length(ACore.Config().MaxBody * 4);
  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    TRequest r;
    r.Method = req.method;
    r.Route = req.get_param_value("r");
    r.Token = req.get_header_value("X-Token");
    r.Body = req.body;
    r.Peer = req.remote_addr;
    r.NowMs = FClock();
    if (req.path != "/") r.Route = "\x01";  // only the base path serves routes
    TAnswer a = FCore.Handle(r);
    res.status = a.Status;
    res.set_content(a.Body, "application/json");
  };
  FServer->Post(".*", serve);
  FServer->Get(".*", serve);
  FServer->Put(".*", serve);
  FServer->Delete(".*", serve);
  FServer->Patch(".*", serve);
  FServer->Options(".*", serve);
  FServer->set_error_handler([this](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* err = res.status == 413   ? "too_large"
                      : res.status == 404 ? "no_route"
                      : res.status == 405 ? "bad_method"
                                          : "bad_json";
    Json j = Json::object();
    j["ok"] = false;
    j["err"] = err;
    j["server_now"] = IsoUtc(FClock());
    res.set_content(JsonDump(j), "application/json");
  });
}

THttpService::~THttpService() {
  Stop();
}

bool THttpService::Start(const std::string& AHost, int APort, std::string& AErr) {
  if (APort == 0) {
    FPort = FServer->bind_to_any_port(AHost);
    if (FPort <= 0) {
      AErr = "nelze naslouchat na " + AHost;
      return false;
    }
  } else {
    if (!FServer->bind_to_port(AHost, APort)) {
      AErr = "nelze naslouchat na " + AHost + ":" + std::to_string(APort);
      return false;
    }
    FPort = APort;
  }
  if (FListenSocket >= 0) ::listen(FListenSocket, SOMAXCONN);
  FThread = std::thread([this] { FServer->listen_after_bind(); });
  for (int i = 0; i < 5000 && !FServer->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void THttpService::Stop() {
  if (FThread.joinable()) {
    FServer->stop();
    FThread.join();
  }
}

}  // namespace kel
