/*
 * Turns the service's answers into plain display values for the online screen. Each *Rows function
 * builds a fresh TOnlineList: its Kind, one item per entry with Title, Info, optional button
 * captions and a Key the buttons act on, and a summary InfoLine. Build matching runs through the
 * mission-set fingerprint and its ":v" version suffix. Entries from another build stay visible
 * with a version note but get no action button. The bot, waiting-card and log helpers are separate
 * pure functions that keep no state between calls.
 */
#include "app/screens/online_lists.h"

#include <algorithm>

#include "app/battle_screen/net_texts.h"
#include "net/net_battle.h"
#include "net/transport.h"
#include "records/replay.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

// A call sign from the service as the screen shows it.
std::string Shown(const std::string& ACallSign) {
  // Every call sign the screen shows passes through here: it is formatted first, then filtered by
  // SafePeerName.
  return SafePeerName(FormatCallSign(ACallSign));
}

std::string MissionTitle(int AId) {
  // Mission ids are zero-based but shown one-based, so id 0 gives "Mise 1: …".
  return Fmt("Mise %d: %s", AId + 1, MissionName(GetMission(AId)));
}

// The mission a lobby game's setup names, -1 when none.
int SetupMission(const std::string& ASetupJson) {
  // Any failure gives -1: an empty setup, JSON that does not parse, or a setup that SetupFromJson
  // rejects.
  if (ASetupJson.empty()) return -1;
  const Json v = JsonParse(ASetupJson, 8);
  if (v.is_discarded()) return -1;
  TNetSetup s;
  return SetupFromJson(v, s) ? s.MissionId : -1;
}

// Chooses the note for a peer on a different build. A fingerprint with no version suffix counts as
// an older app. Equal versions with a different fingerprint get the generic "other version" text.
// Otherwise the sign of CompareVersions decides: below zero means their build is older.
std::string VersionNote(const std::string& AMapHash, const TOnlineOwnBuild& AOwn) {
  const std::string theirs = FingerprintVersion(AMapHash);
  if (theirs.empty()) return "starší verze hry — ať si aplikaci aktualizuje";
  const int c = CompareVersions(theirs, AOwn.Version);
  if (c == 0) return "jiná verze hry";
  return c < 0 ? Fmt("starší verze v%s — ať si aplikaci aktualizuje", theirs)
               : Fmt("novější verze v%s — aktualizuj si aplikaci", theirs);
}

// A negative WaitS means the bot gave no wait time, so 30 s is shown. Otherwise 5 s is added as a
// margin, so WaitS 20 shows "do 25 s".
int WaitShown(const TOnlineBotInfo& ABot) {
  return ABot.WaitS < 0 ? 30 : ABot.WaitS + 5;
}

}  // namespace

// Any kind not listed here, olNone included, gets an empty title.
std::string OnlineListTitle(TOnlineListKind AKind) {
  switch (AKind) {
    case olFriends:
      return "👥 Přátelé";
    case olInvites:
      return "✉ Pozvánky";
    case olLobby:
      return "📜 Lobby";
    case olLadder:
      return "🏆 Žebříček";
    case olGames:
      return "🎮 Moje hry";
    case olReplays:
      return "☁ Moje záznamy";
    default:
      return std::string();
  }
}

// MissionSetFingerprint takes the version text, so Version has to be set before MapHash.
TOnlineOwnBuild OwnOnlineBuild() {
  TOnlineOwnBuild b;
  b.Rules = RulesFingerprint();
  b.Version = std::string(kAppVersion);
  b.MapHash = MissionSetFingerprint(b.Version);
  return b;
}

std::string FingerprintBase(const std::string& AMapHash) {
  // Cuts at the first ":v". For "abc:v0:11:9g" the base is "abc".
  const size_t at = AMapHash.find(":v");
  return at == std::string::npos ? AMapHash : AMapHash.substr(0, at);
}

// Takes everything after the first ":v" and turns colons into dots, so "abc:v0:11:9g" gives
// "0.11.9g". A hash without ":v" gives an empty string.
std::string FingerprintVersion(const std::string& AMapHash) {
  const size_t at = AMapHash.find(":v");
  if (at == std::string::npos) return std::string();
  std::string v = AMapHash.substr(at + 2);
  std::replace(v.begin(), v.end(), ':', '.');
  return v;
}

// One row per friend. Online and in-game badges are appended to the shown name.
TOnlineList FriendsRows(const std::vector<TOnlinePlayer>& AFriends) {
  TOnlineList l;
  l.Kind = olFriends;
  for (const TOnlinePlayer& p : AFriends) {
    TOnlineListItem r;
    r.Title = Shown(p.CallSign);
    if (p.Online) r.Title += "  🟢 online";
    if (p.InGame) r.Title += "  ⚔ hraje";
    r.Info = Fmt("ELO %d · výhry %d / prohry %d · vzájemně %d:%d", p.Elo, p.Wins, p.Losses, p.H2HMy,
                 p.H2HTheir);
    r.Btn1 = "Pozvat";
    // The second button is the delete one. The frame asks for a second press before it acts on it.
    r.Btn2 = "🗑";
    // The Key keeps the raw call sign, not the shown form, so the buttons act on the identity the
    // service uses.
    r.Key = p.CallSign;
    l.Rows.push_back(std::move(r));
  }
  l.InfoLine = l.Rows.empty() ? "Zatím žádní přátelé — přidej volací znak (např. Honza#07)."
                              : "Pozvat = hra jen pro něj (mise a čas na tah z Online); přijme "
                                "ji v Online › ✉ Pozvánky.";
  return l;
}

TOnlineList InviteRows(const std::vector<TOnlineInvite>& AInvites, const TOnlineOwnBuild& AOwn) {
  TOnlineList l;
  l.Kind = olInvites;
  for (const TOnlineInvite& i : AInvites) {
    TOnlineListItem r;
    r.Title = "Od " + Shown(i.FromCallSign);
    r.Info =
        Fmt("ELO %d · vzájemně %d:%d · %d s na tah", i.FromElo, i.H2HMy, i.H2HTheir, i.TurnSeconds);
    // An invitation can be accepted only when both the rules fingerprint and the map hash match
    // this build. Otherwise the row gets a version note instead of an "Přijmout" button.
    if (i.Rules != AOwn.Rules || i.MapHash != AOwn.MapHash)
      r.Info += " · " + VersionNote(i.MapHash, AOwn);
    else
      r.Btn1 = "Přijmout";
    r.Key = i.Code;
    l.Rows.push_back(std::move(r));
  }
  l.InfoLine = l.Rows.empty() ? "Žádné pozvánky."
                              : "Přijmout = připojit se (hostitel hraje za Královské, jeho mise).";
  return l;
}

// Rows are added in three passes, in this order: joinable games with a "Hrát" button, then
// same-mission games from another version with no button, then running games, which are shown for
// information only.
TOnlineList LobbyRows(const std::vector<TOnlineLobbyGame>& AGames,
                      const std::vector<TOnlineRunningGame>& ARunning, std::int32_t APrivateRunning,
                      const TOnlineOwnBuild& AOwn) {
  TOnlineList l;
  l.Kind = olLobby;
  int waiting = 0;
  for (const TOnlineLobbyGame& g : AGames) {
    // Games whose fingerprint differs from ours are skipped in this pass. Games whose base also
    // differs never appear at all.
    if (g.MapHash != AOwn.MapHash) continue;
    TOnlineListItem r;
    r.Title = Shown(g.HostCallSign);
    const int m = SetupMission(g.SetupJson);
    // The mission is named only when the setup gives an id inside the built-in range.
    if (m >= 0 && m < BuiltInMissionCount) r.Title += " · " + MissionTitle(m);
    // FirstSide 2 is labelled as the royal side. Any other value is labelled pirates.
    r.Info = Fmt("ELO %d · %d s na tah · ty: %s", g.HostElo, g.TurnSeconds,
                 std::string(g.FirstSide == 2 ? "⚓ Královští" : "☠ Piráti"));
    r.Btn1 = "Hrát";
    r.Key = g.Code;
    l.Rows.push_back(std::move(r));
    ++waiting;
  }
  // Another version of the same missions: listed so the players know, without a button.
  const std::string base = FingerprintBase(AOwn.MapHash);
  for (const TOnlineLobbyGame& g : AGames) {
    if (g.MapHash == AOwn.MapHash || FingerprintBase(g.MapHash) != base) continue;
    TOnlineListItem r;
    r.Title = Shown(g.HostCallSign);
    r.Info = VersionNote(g.MapHash, AOwn);
    l.Rows.push_back(std::move(r));
  }
  for (const TOnlineRunningGame& g : ARunning) {
    TOnlineListItem r;
    r.Title = "🎮 " + Shown(g.ACallSign) + " × " + Shown(g.BCallSign) + (g.Bot ? "  🤖" : "");
    r.Info =
        g.Status == "paired" ? "⏳ spárováni" : Fmt("tah %d · ELO %d × %d", g.Turn, g.AElo, g.BElo);
    l.Rows.push_back(std::move(r));
  }
  // The first InfoLine text depends only on the joinable games counted in "waiting", not on the
  // rows for other versions. The private-game count is added only when it is positive.
  l.InfoLine = waiting > 0 ? "Čekají na soupeře. Hrát = připojit se."
                           : "Teď nikdo nečeká — zkus Hrát (počká na soupeře).";
  l.InfoLine += Fmt("\n🎮 Právě hrají: %d", static_cast<int>(ARunning.size()));
  if (APrivateRunning > 0) l.InfoLine += Fmt(" · 🔒 soukromých her: %d", APrivateRunning);
  return l;
}

TOnlineList LadderRows(const std::vector<TOnlineLadderRow>& ATop, const TOnlineLadderRow& AMe,
                       bool AMeFound) {
  TOnlineList l;
  l.Kind = olLadder;
  for (const TOnlineLadderRow& row : ATop) {
    TOnlineListItem r;
    r.Title = Fmt("%d. %s", row.Rank, Shown(row.CallSign));
    // The own row is found by comparing raw call signs, and only when the own entry was found.
    if (AMeFound && row.CallSign == AMe.CallSign) r.Title += "  ← ty";
    r.Info = Fmt("ELO %d · výhry %d / prohry %d", row.Elo, row.Wins, row.Losses);
    l.Rows.push_back(std::move(r));
  }
  // There are three cases: no own entry, a ranked entry (Rank above 0), or an entry found but not
  // yet ranked.
  if (!AMeFound)
    l.InfoLine = "Top 50 online kapitánů.";
  else if (AMe.Rank > 0)
    l.InfoLine = Fmt("Ty: %d. místo · ELO %d · výhry %d / prohry %d", AMe.Rank, AMe.Elo, AMe.Wins,
                     AMe.Losses);
  else
    l.InfoLine = Fmt("Ty: zatím bez pořadí (odehraj online bitvu) · ELO %d", AMe.Elo);
  return l;
}

TOnlineList MyGamesRows(const std::vector<TOnlineGame>& AGames) {
  TOnlineList l;
  l.Kind = olGames;
  for (const TOnlineGame& g : AGames) {
    // MySide 1 makes the opponent side 2. Any other value makes it 1.
    const Byte opp = g.MySide == 1 ? 2 : 1;
    const TOnlineSide& me = g.SideRec(g.MySide);
    const TOnlineSide& them = g.SideRec(opp);
    TOnlineListItem r;
    // With no opponent yet, the game code stands in the title.
    r.Title = them.CallSign.empty() ? "🕓 " + g.Code : "⚔ " + Shown(them.CallSign);
    // Status decides the info text. Any status other than "finished", "void" or "open" is shown as
    // running, with its turn number.
    if (g.Status == "finished") {
      r.Info = g.WinnerSide == g.MySide ? "🏆 výhra" : "💀 prohra";
      if (me.HasEloDelta)
        r.Info += Fmt(" · ELO %s%d", std::string(me.EloDelta >= 0 ? "+" : ""), me.EloDelta);
      // The end reason is shown only when it is present and is not plain "win".
      if (!g.EndReason.empty() && g.EndReason != "win") r.Info += " · " + g.EndReason;
    } else if (g.Status == "void") {
      r.Info = "zrušena (" + g.EndReason + ")";
    } else if (g.Status == "open") {
      r.Info = "čeká na soupeře · kód " + g.Code;
    } else {
      r.Info = Fmt("běží · tah %d", g.Turn);
    }
    // A finished game against someone: the rematch is offered.
    if (g.Status == "finished" && !them.CallSign.empty()) r.Btn1 = "🔁 Odveta";
    // The Key is the opponent's call sign, and it stays empty for a game with no opponent yet.
    r.Key = them.CallSign;
    l.Rows.push_back(std::move(r));
  }
  l.InfoLine = l.Rows.empty() ? "Zatím žádné online hry."
                              : "Odveta = pozvánka pro soupeře (mise a čas z Online).";
  return l;
}

TOnlineList ReplayRows(const std::vector<TOnlineReplay>& AReplays) {
  TOnlineList l;
  l.Kind = olReplays;
  for (const TOnlineReplay& rp : AReplays) {
    // Replays whose code fails SafeReplayCode are dropped completely, not just shown without a
    // button.
    if (!SafeReplayCode(rp.Code)) continue;
    TOnlineListItem r;
    r.Title = rp.Code + " — " + SafePeerName(rp.Title, 120);
    r.Info = rp.FromCallSign.empty() ? std::string() : "od " + Shown(rp.FromCallSign);
    r.Btn1 = "⬇ Stáhnout";
    r.Key = rp.Code;
    l.Rows.push_back(std::move(r));
  }
  l.InfoLine = l.Rows.empty() ? "Na serveru nemáš žádné záznamy."
                              : "Kód záznamu pošli příteli — stáhne si ho v Online › ⬇ Kód.";
  return l;
}

std::string LadderPreview(const std::vector<TOnlineLadderRow>& ATop, const TOnlineLadderRow& AMe,
                          bool AMeFound) {
  // The medals are picked by index. The i < 3 bound keeps the index inside the three-entry array.
  static const char* const medals[] = {"🥇", "🥈", "🥉"};
  std::string out;
  for (size_t i = 0; i < ATop.size() && i < 3; ++i) {
    if (!out.empty()) out += "\n";
    out += Fmt("%s %s · %d", std::string(medals[i]), Shown(ATop[i].CallSign), ATop[i].Elo);
  }
  if (AMeFound) {
    if (!out.empty()) out += "\n";
    out += AMe.Rank > 0 ? Fmt("Ty: %d. místo · ELO %d", AMe.Rank, AMe.Elo)
                        : Fmt("Ty: zatím bez pořadí · ELO %d", AMe.Elo);
  }
  // When there are no top rows and no own entry, the placeholder text is returned instead of an
  // empty string.
  return out.empty() ? "Žebříček je zatím prázdný" : out;
}

// Without bot info a generic line is shown. With it, an online bot shows the wait from WaitShown,
// and an offline bot shows that only humans can join.
std::string QuickSubText(const TOnlineBotInfo& ABot) {
  if (!ABot.Known) return "Soupeř do pár sekund, jinak AI Bot";
  return ABot.Online ? Fmt("🟢 Soupeř, nebo AI Bot do %d s", WaitShown(ABot))
                     : "🔴 Soupeř, až někdo přijde (AI Bot nehlídá)";
}

std::string BotWaitHint(const TOnlineBotInfo& ABot) {
  if (!ABot.Known) return "Když nikdo nepřijde, připojí se 🤖 AI Bot (je-li ve službě).";
  return ABot.Online
             ? Fmt("Když nikdo nepřijde, do %d s se připojí 🤖 AI Bot.", WaitShown(ABot))
             : "🤖 AI Bot teď nehlídá — čekáš na lidi.";
}

// Builds the card text for each mode. A positive AGameId means the game already exists, and a zero
// or negative one shows the "still creating" text. In the friend and public modes an empty code
// means the same, and Share is set only once a code exists. The code mode never sets Share.
TWaitingCard WaitingCardFor(TOnlineMode AMode, const std::string& AInvite, std::int64_t AGameId,
                            const std::string& ACode, int AMissionId, int ATurnSeconds, bool ABotOk,
                            const TOnlineBotInfo& ABot) {
  TWaitingCard c;
  const std::string terms = Fmt("Mise %d · %d s na tah", AMissionId + 1, ATurnSeconds);
  const std::string version(kAppVersion);
  switch (AMode) {
    case omQuick:
      c.Title = "⚡ Rychlá hra";
      c.Text = AGameId > 0 ? Fmt("Čekám na soupeře…\nPřidá se kdokoli se stejnou verzí hry "
                                 "(v%s).\n%s",
                                 version, BotWaitHint(ABot))
                           : "Hledám soupeře…";
      break;
    case omFriend:
      if (!AInvite.empty()) {
        c.Title = "✉ Pozvánka";
        c.Text = AGameId > 0 ? Fmt("Pozvánka odešla hráči %s — čekám, až ji přijme (Online › ✉ "
                                   "Pozvánky).\n%s",
                                   Shown(AInvite), terms)
                             : "Zakládám hru…";
      } else {
        c.Title = "🤝 Hra s přítelem";
        c.Code = ACode;
        c.Share = !ACode.empty();
        c.Text = ACode.empty()
                     ? "Zakládám hru…"
                     : "Pošli kód příteli (Sdílet) — on zvolí Online › Připojit kódem.\n" + terms;
      }
      break;
    case omPublic:
      c.Title = "🏴 Veřejná hra";
      c.Code = ACode;
      c.Share = !ACode.empty();
      c.Text =
          ACode.empty()
              ? "Zakládám hru…"
              : Fmt("Hra čeká v Lobby — přidá se kdokoli s v%s, nebo pošli kód.\n%s\n%s", version,
                    std::string(ABotOk ? "Když nikdo nepřijde, může přijít 🤖 AI Bot."
                                       : "Bez AI Bota — čekáš jen na lidi."),
                    terms);
      break;
    case omCode:
      c.Title = "🔑 Připojit kódem";
      c.Code = ACode;
      c.Text = "Připojuji se…";
      break;
    default:
      break;
  }
  return c;
}

std::string OnlineStartLog(TOnlineMode AMode, const std::string& ACode, bool ABotOk,
                           const std::string& ACallSign, int AMissionId, int ATurnSeconds) {
  std::string what;
  switch (AMode) {
    case omQuick:
      what = "Rychlá hra";
      break;
    case omFriend:
      what = "hra s přítelem";
      break;
    case omCode:
      what = "připojení kódem " + ACode;
      break;
    // The default branch covers omPublic and also any other value such as omNone. Only the code
    // mode includes the code in the log line.
    default:
      what = std::string("veřejná hra") + (ABotOk ? " (i AI Bot)" : " (jen lidé)");
      break;
  }
  // The mission is written one-based, the same way as in MissionTitle.
  return Fmt("Online: %s jako %s (mise %d, tah %d s)", what, Shown(ACallSign), AMissionId + 1,
             ATurnSeconds);
}

}  // namespace kel
