// The online service's answers: one answer text (its first byte picks the HTTP status) read
// by every operation of the client, so every record reader sees it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/online_client.h"

namespace {

// Returns the same prepared answer for every request, so each client operation below reads the one
// fuzzed body and status.
class TFixedAnswer final : public kel::IHttpPoster {
 public:
  kel::THttpAnswer Answer;
  kel::THttpAnswer Post(const kel::THttpRequest&) override { return Answer; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no status byte to pick from.
  if (size == 0) return 0;
  static const int statuses[] = {200, 400, 404, 409, 429, 500, 502, 0};
  auto http = std::make_shared<TFixedAnswer>();
  // The first byte picks a status by remainder. Byte 10 gives 10 % 8 = 2, which is 404, and byte 7
  // gives status 0, which the next line marks as unanswered.
  http->Answer.Status = statuses[data[0] % 8];
  http->Answer.Answered = http->Answer.Status != 0;
  // The bytes after the first become the body, so a one-byte input gives an empty body.
  http->Answer.Body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  kel::TOnlineClient c("kel", "http://127.0.0.1:1/?r=", http);
  c.Token = "t";
  kel::TOnlineGame g;
  std::int64_t id = 0, seq = 0;
  std::int32_t elo = 0, my = 0, their = 0;
  std::string cs, token, code;
  double last = 0;
  bool found = false, cancelled = false;
  kel::TOnlinePlayer p;
  std::vector<kel::TOnlinePlayer> friends;
  std::vector<kel::TOnlineInvite> invites;
  std::vector<kel::TOnlineGameBrief> briefs;
  std::vector<kel::TOnlineLadderRow> top;
  kel::TOnlineLadderRow me;
  std::vector<kel::TOnlineLobbyGame> lobby;
  std::vector<kel::TOnlineGame> games;
  kel::TOnlineReplay rep;
  std::vector<kel::TOnlineReplay> reps;
  const kel::Json none = kel::Json::object();
  // Results are ignored; only the readers' handling of the body matters. The outputs are shared,
  // so later operations may start from values that earlier ones wrote.
  c.Register("Ada", 7, id, cs, token, elo);
  c.Rename("Ada", 7, cs);
  c.FindPlayer("Bob", p);
  c.H2H("Bob", my, their, last);
  c.FriendsList(friends);
  c.Inbox(invites, briefs);
  c.Ladder(top, me, found);
  c.Lobby(1, lobby);
  c.AppInfo();
  c.Match(1, 1, "m", none, 60, 1, none, g);
  c.Act(1, 1, 1, none, seq);
  c.Emote(1, 1, id);
  c.Heartbeat("i", 30, "");
  c.Leave(1, cancelled, g);
  c.MyGames(games);
  c.ReplayUpload("t", "d", code, last);
  c.ReplayGet("ABC123", rep);
  c.ReplayMine(reps);
  (void)kel::ExtractGameCode(http->Answer.Body);
  (void)kel::CleanOnlineName(http->Answer.Body);
  return 0;
}
