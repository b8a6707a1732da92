// The online screen's lists and lines as plain values, without Qt: the rows of the friends,
// invitations, lobby, ladder and my-games lists from the service's answers, the ladder
// preview, the bot texts and the waiting card's texts of each way to start a game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/online_client.h"

namespace kel {

enum TOnlineListKind { olNone, olFriends, olInvites, olLobby, olLadder, olGames, olReplays };

// One row: title and info on two lines, up to two buttons (empty: no button).
struct TOnlineListItem {
  std::string Title;
  std::string Info;
  std::string Btn1;
  std::string Btn2;
  // What the buttons act on: a call sign (friends) or a game / replay code.
  std::string Key;
};

struct TOnlineList {
  TOnlineListKind Kind = olNone;
  std::string InfoLine;
  std::vector<TOnlineListItem> Rows;
};

// The page title of a list kind.
std::string OnlineListTitle(TOnlineListKind AKind);

// What this build plays: the rules fingerprint and the mission-set fingerprint with its
// version suffix, and the version text.
struct TOnlineOwnBuild {
  std::int32_t Rules = 0;
  std::string MapHash;
  std::string Version;
};
TOnlineOwnBuild OwnOnlineBuild();

// A mission-set fingerprint without its ":v…" version suffix.
std::string FingerprintBase(const std::string& AMapHash);
// The version of a fingerprint's suffix ("0.11.9g"), empty without one.
std::string FingerprintVersion(const std::string& AMapHash);

TOnlineList FriendsRows(const std::vector<TOnlinePlayer>& AFriends);
TOnlineList InviteRows(const std::vector<TOnlineInvite>& AInvites, const TOnlineOwnBuild& AOwn);
TOnlineList LobbyRows(const std::vector<TOnlineLobbyGame>& AGames,
                      const std::vector<TOnlineRunningGame>& ARunning, std::int32_t APrivateRunning,
                      const TOnlineOwnBuild& AOwn);
TOnlineList LadderRows(const std::vector<TOnlineLadderRow>& ATop, const TOnlineLadderRow& AMe,
                       bool AMeFound);
TOnlineList MyGamesRows(const std::vector<TOnlineGame>& AGames);
TOnlineList ReplayRows(const std::vector<TOnlineReplay>& AReplays);
// The ladder tile's preview: the top three and the own place.
std::string LadderPreview(const std::vector<TOnlineLadderRow>& ATop, const TOnlineLadderRow& AMe,
                          bool AMeFound);
inline const char* kLadderPreviewDefault = "TOP 3 a tvoje místo — klepni pro celé pořadí";

// Bot texts from the last bot info.
std::string QuickSubText(const TOnlineBotInfo& ABot);
std::string BotWaitHint(const TOnlineBotInfo& ABot);

// The ways to start an online game.
enum TOnlineMode { omNone = 0, omQuick = 1, omFriend = 2, omCode = 3, omPublic = 4 };

// The waiting card while the transport waits (title, code shown, text, sharing).
struct TWaitingCard {
  std::string Title;
  std::string Code;
  std::string Text;
  bool Share = false;
};
// AInvite: the call sign invited (friend game); AGameId/ACode from the snapshot.
TWaitingCard WaitingCardFor(TOnlineMode AMode, const std::string& AInvite, std::int64_t AGameId,
                            const std::string& ACode, int AMissionId, int ATurnSeconds, bool ABotOk,
                            const TOnlineBotInfo& ABot);
// The log line of a start: "Online: %s jako %s (mise %d, tah %d s)".
std::string OnlineStartLog(TOnlineMode AMode, const std::string& ACode, bool ABotOk,
                           const std::string& ACallSign, int AMissionId, int ATurnSeconds);

}  // namespace kel
