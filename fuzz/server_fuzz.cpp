// One request to the online service: the first line names the route, the rest is the body.
// It runs over the service's core on an in-memory database with a player already signed in
// and a game already running, so bodies reach the routes, the referee and the storage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/json_writer.h"
#include "server/service_core.h"

namespace {

struct TWorld {
  kel::TServiceCore Core{"sqlite::memory:", Config()};
  std::string Token;
  std::int64_t Now = 1797163200000;

  static kel::TServiceConfig Config() {
    kel::TServiceConfig c;
    c.RateBurst = c.SignupBurst = c.UploadBurst = 1e12;
    return c;
  }
  kel::Json Send(const std::string& ARoute, const std::string& AToken, const std::string& ABody) {
    kel::TRequest r;
    r.Route = ARoute;
    r.Token = AToken;
    r.Body = ABody;
    r.NowMs = Now;
    return kel::JsonParse(Core.Handle(r).Body);
  }
  TWorld() {
    std::string err;
    if (!Core.Open(err)) std::abort();
    Token = Send("player/register", "", R"({"name":"Fuzzer"})").value("token", std::string());
    const std::string guest =
        Send("player/register", "", R"({"name":"Soupeř"})").value("token", std::string());
    const std::string game =
        R"({"proto":1,"rules":1,"map_hash":"m","setup_json":{"mission":0},"turn_seconds":60)";
    const kel::Json created = Send("game/create", Token, game + "}");
    const std::string code = created["game"].value("code", std::string());
    Send("game/join", guest, R"({"proto":1,"rules":1,"map_hash":"m","code":")" + code + "\"}");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TWorld world;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return 0;
  kel::TRequest r;
  r.Route = std::string(text.substr(0, nl));
  r.Body = std::string(text.substr(nl + 1));
  r.Token = world.Token;
  r.NowMs = (world.Now += 1000);
  const kel::TAnswer a = world.Core.Handle(r);
  // Every answer is one JSON object that says whether it succeeded.
  const kel::Json answer = kel::JsonParse(a.Body);
  if (!answer.is_object() || !answer.contains("ok") || !answer.contains("server_now")) std::abort();
  if ((a.Status == 200) != answer.value("ok", false)) std::abort();
  // A database failure is the only server error; bad input never causes one.
  if (a.Status >= 500) std::abort();
  world.Core.Sweep(r.NowMs);
  return 0;
}
