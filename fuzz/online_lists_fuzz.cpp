// The online screen's lists: one answer of the service read by the list operations, then
// turned into the rows, the ladder preview and the info lines the screen shows (lobby setups
// are parsed again there, fingerprints split, call signs formatted).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/screens/online_lists.h"
#include "net/online_client.h"

namespace {

class TFixedAnswer final : public kel::IHttpPoster {
 public:
  kel::THttpAnswer Answer;
  kel::THttpAnswer Post(const kel::THttpRequest&) override { return Answer; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto http = std::make_shared<TFixedAnswer>();
  http->Answer.Status = 200;
  http->Answer.Answered = true;
  http->Answer.Body.assign(reinterpret_cast<const char*>(data), size);
  kel::TOnlineClient c("kel", "http://127.0.0.1:1/?r=", http);
  c.Token = "t";
  static const kel::TOnlineOwnBuild own = kel::OwnOnlineBuild();
  std::vector<kel::TOnlinePlayer> friends;
  c.FriendsList(friends);
  kel::FriendsRows(friends);
  std::vector<kel::TOnlineInvite> invites;
  std::vector<kel::TOnlineGameBrief> briefs;
  c.Inbox(invites, briefs);
  kel::InviteRows(invites, own);
  std::vector<kel::TOnlineLobbyGame> lobby;
  c.Lobby(own.Rules, lobby);
  kel::LobbyRows(lobby, c.LastRunning, c.LastPrivateRunning, own);
  kel::QuickSubText(c.LastBot);
  std::vector<kel::TOnlineLadderRow> top;
  kel::TOnlineLadderRow me;
  bool found = false;
  c.Ladder(top, me, found);
  kel::LadderRows(top, me, found);
  kel::LadderPreview(top, me, found);
  std::vector<kel::TOnlineGame> games;
  c.MyGames(games);
  kel::MyGamesRows(games);
  std::vector<kel::TOnlineReplay> replays;
  c.ReplayMine(replays);
  kel::ReplayRows(replays);
  for (const kel::TOnlineLobbyGame& g : lobby) {
    kel::FingerprintBase(g.MapHash);
    kel::FingerprintVersion(g.MapHash);
  }
  return 0;
}
