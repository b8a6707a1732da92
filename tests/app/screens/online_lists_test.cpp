// The online screen's lists from the service's answers: which lobby games can be joined and
// which only explained, invitations of another build without a button, the ladder's own row,
// the friends' rows, my games with a rematch, replay codes that are not ours left out, and the
// waiting card of each way to start a game.
#include <gtest/gtest.h>

#include "app/screens/online_lists.h"
#include "net/net_battle.h"
#include "records/replay.h"

namespace kel {
namespace {

TOnlineOwnBuild Own() {
  return OwnOnlineBuild();
}

// The own MapHash ends in a version part. FingerprintVersion returns that part, and it must equal
// kAppVersion. FingerprintBase drops it. Because the suffix literal is fixed here, this test holds
// only for the build whose version is written as :v0:11:9g. A hash with no such suffix gives an
// empty version, and its base is the whole string.
TEST(OnlineLists, FingerprintSplitsIntoBaseAndVersion) {
  const TOnlineOwnBuild own = Own();
  EXPECT_EQ(FingerprintVersion(own.MapHash), std::string(kAppVersion));
  EXPECT_EQ(FingerprintBase(own.MapHash) + ":v0:11:9g", own.MapHash);
  EXPECT_EQ(FingerprintVersion("missions:6:ABCDEF01"), "");
  EXPECT_EQ(FingerprintBase("missions:6:ABCDEF01"), "missions:6:ABCDEF01");
}

// Each case feeds one lobby game with the own build. The title is checked only as a prefix, and
// the info only when the case gives one. A row with no button must also have an empty Key, so only
// joinable games carry the game code.
TEST(OnlineLists, LobbyJoinsOnlyOwnBuildAndExplainsAnotherVersion) {
  const TOnlineOwnBuild own = Own();
  const std::string base = FingerprintBase(own.MapHash);
  TNetSetup setup;
  setup.MissionId = 2;
  struct TCase {
    std::string MapHash;
    std::string SetupJson;
    int FirstSide;
    bool Listed;
    std::string Title, Info, Button;
  };
  // With SetupJson for mission id 2, the title reads "Mise 3", shown one-based. FirstSide 1 gives
  // the joiner the Piráti line and FirstSide 2 the Královští line. Broken or unknown setup JSON
  // still lists the game, only without the mission in the title. Another version of the same base
  // is listed without a button, with text for an older or newer build. A bare base with no version
  // counts as older. A different base is not listed at all.
  const TCase cases[] = {
      {own.MapHash, JsonDump(SetupToJson(setup)), 1, true,
       "Tarn#07 · Mise 3: ", "ELO 1250 · 60 s na tah · ty: ☠ Piráti", "Hrát"},
      {own.MapHash, "", 2, true, "Tarn#07", "ELO 1250 · 60 s na tah · ty: ⚓ Královští", "Hrát"},
      {own.MapHash, "{\"mission\":9}", 1, true, "Tarn#07", "", "Hrát"},  // no such mission
      {own.MapHash, "{not json", 1, true, "Tarn#07", "", "Hrát"},
      {base + ":v0:11:9a", "", 1, true, "Tarn#07",
       "starší verze v0.11.9a — ať si aplikaci aktualizuje", ""},
      {base + ":v0:12:0", "", 1, true, "Tarn#07", "novější verze v0.12.0 — aktualizuj si aplikaci",
       ""},
      {base, "", 1, true, "Tarn#07", "starší verze hry — ať si aplikaci aktualizuje", ""},
      {"missions:6:00000000:v0:11:9g", "", 1, false, "", "", ""},  // other missions: not shown
  };
  for (const TCase& c : cases) {
    // The hash and setup label any failing case, since all cases share the same assertions.
    SCOPED_TRACE(c.MapHash + " " + c.SetupJson);
    TOnlineLobbyGame g;
    g.Code = "ABC123";
    g.HostCallSign = "Tarn07";
    g.HostElo = 1250;
    g.MapHash = c.MapHash;
    g.SetupJson = c.SetupJson;
    g.FirstSide = c.FirstSide;
    // No running games and zero private games, so the row list and the info line come only from
    // this one waiting game.
    const TOnlineList l = LobbyRows({g}, {}, 0, own);
    // ASSERT ends this case before Rows[0] is read on an empty list.
    ASSERT_EQ(l.Rows.size(), c.Listed ? 1u : 0u);
    if (!c.Listed) {
      // rfind with position 0 is a starts-with check; the empty lobby's info line begins with "Teď
      // nikdo nečeká".
      EXPECT_EQ(l.InfoLine.rfind("Teď nikdo nečeká", 0), 0u);
      continue;
    }
    const TOnlineListItem& r = l.Rows[0];
    EXPECT_EQ(r.Title.rfind(c.Title, 0), 0u) << r.Title;
    if (!c.Info.empty()) {
      EXPECT_EQ(r.Info, c.Info);
    }
    EXPECT_EQ(r.Btn1, c.Button);
    EXPECT_EQ(r.Key, c.Button.empty() ? "" : "ABC123");
  }
}

// Waiting games come first and running games follow, so the two running games are rows 1 and 2.
// The Bot flag adds 🤖 to the title. Call signs show as Name#NN. A "paired" status replaces the
// turn and ELO info. The info line counts the two running games and the private count passed in,
// here 3. Running rows have no button.
TEST(OnlineLists, LobbyShowsGamesInProgressAfterTheWaitingOnes) {
  TOnlineLobbyGame g;
  g.HostCallSign = "Tarn07";
  g.MapHash = Own().MapHash;
  TOnlineRunningGame run;
  run.ACallSign = "Ana11";
  run.BCallSign = "AIBotPlavcik07";
  run.Bot = true;
  run.Turn = 5;
  run.AElo = 1210;
  run.BElo = 1100;
  TOnlineRunningGame paired = run;
  paired.Status = "paired";
  paired.Bot = false;
  const TOnlineList l = LobbyRows({g}, {run, paired}, 3, Own());
  ASSERT_EQ(l.Rows.size(), 3u);
  EXPECT_EQ(l.Rows[1].Title, "🎮 Ana#11 × AIBotPlavcik#07  🤖");
  EXPECT_EQ(l.Rows[1].Info, "tah 5 · ELO 1210 × 1100");
  EXPECT_EQ(l.Rows[2].Info, "⏳ spárováni");
  EXPECT_TRUE(l.Rows[1].Btn1.empty());
  EXPECT_EQ(l.InfoLine,
            "Čekají na soupeře. Hrát = připojit se.\n🎮 Právě hrají: 2 · 🔒 soukromých her: 3");
}

// The same rules and the same map hash give an accept button, with the invitation code as Key.
// Info shows H2HMy:H2HTheir as "2:1". An older version, or Rules differing by one, leaves the row
// without a button. The older row also says which version it is. An empty list gives only the info
// line.
TEST(OnlineLists, InvitationOfAnotherBuildHasNoAcceptButton) {
  const TOnlineOwnBuild own = Own();
  TOnlineInvite same;
  same.Code = "QWE123";
  same.FromCallSign = "Ana11";
  same.FromElo = 1300;
  same.H2HMy = 2;
  same.H2HTheir = 1;
  same.Rules = own.Rules;
  same.MapHash = own.MapHash;
  TOnlineInvite older = same;
  older.MapHash = FingerprintBase(own.MapHash) + ":v0:10:0";
  TOnlineInvite otherRules = same;
  otherRules.Rules = own.Rules + 1;
  const TOnlineList l = InviteRows({same, older, otherRules}, own);
  ASSERT_EQ(l.Rows.size(), 3u);
  EXPECT_EQ(l.Rows[0].Title, "Od Ana#11");
  EXPECT_EQ(l.Rows[0].Info, "ELO 1300 · vzájemně 2:1 · 60 s na tah");
  EXPECT_EQ(l.Rows[0].Btn1, "Přijmout");
  EXPECT_EQ(l.Rows[0].Key, "QWE123");
  EXPECT_TRUE(l.Rows[1].Btn1.empty());
  EXPECT_NE(l.Rows[1].Info.find("starší verze v0.10.0"), std::string::npos);
  EXPECT_TRUE(l.Rows[2].Btn1.empty());
  EXPECT_EQ(InviteRows({}, own).InfoLine, "Žádné pozvánky.");
}

// Ranks run 1 to 4 and Elo 1400, 1390, 1380, 1370. The captain is the second row, with wins and
// losses added. Only that row gets "← ty". The preview shows the first three with medals, then the
// captain's place. A captain with the default Rank gets the unranked text. Passing false for the
// third argument drops the personal line, and with no rows the preview reads as an empty ladder.
TEST(OnlineLists, LadderMarksTheOwnRowAndSaysWhereTheCaptainStands) {
  std::vector<TOnlineLadderRow> top(4);
  const char* names[] = {"Ana11", "Tarn07", "Bob22", "Cyril33"};
  for (size_t i = 0; i < top.size(); ++i) {
    top[i].Rank = static_cast<int>(i) + 1;
    top[i].CallSign = names[i];
    top[i].Elo = 1400 - 10 * static_cast<int>(i);
  }
  TOnlineLadderRow me = top[1];
  me.Wins = 3;
  me.Losses = 1;
  const TOnlineList l = LadderRows(top, me, true);
  EXPECT_EQ(l.Rows[1].Title, "2. Tarn#07  ← ty");
  EXPECT_EQ(l.Rows[0].Title, "1. Ana#11");
  EXPECT_EQ(l.InfoLine, "Ty: 2. místo · ELO 1390 · výhry 3 / prohry 1");
  EXPECT_EQ(
      LadderPreview(top, me, true),
      "🥇 Ana#11 · 1400\n🥈 Tarn#07 · 1390\n🥉 Bob#22 · 1380\nTy: 2. místo · ELO 1390");

  TOnlineLadderRow unranked;
  unranked.CallSign = "New01";
  unranked.Elo = 1200;
  EXPECT_EQ(LadderRows(top, unranked, true).InfoLine,
            "Ty: zatím bez pořadí (odehraj online bitvu) · ELO 1200");
  EXPECT_EQ(LadderRows(top, {}, false).InfoLine, "Top 50 online kapitánů.");
  EXPECT_EQ(LadderPreview({}, unranked, true), "Ty: zatím bez pořadí · ELO 1200");
  EXPECT_EQ(LadderPreview({}, {}, false), "Žebříček je zatím prázdný");
}

// Online and InGame each add a marker to the title. H2HTheir is left at its default, so the score
// reads 1:0. Key is the raw call sign that the invite and delete buttons act on. An empty list
// tells the player how to add a friend.
TEST(OnlineLists, FriendsRowsInviteAndDelete) {
  TOnlinePlayer p;
  p.CallSign = "Ana11";
  p.Elo = 1300;
  p.Wins = 4;
  p.Losses = 2;
  p.Online = true;
  p.InGame = true;
  p.H2HMy = 1;
  const TOnlineList l = FriendsRows({p});
  ASSERT_EQ(l.Rows.size(), 1u);
  EXPECT_EQ(l.Rows[0].Title, "Ana#11  🟢 online  ⚔ hraje");
  EXPECT_EQ(l.Rows[0].Info, "ELO 1300 · výhry 4 / prohry 2 · vzájemně 1:0");
  EXPECT_EQ(l.Rows[0].Btn1, "Pozvat");
  EXPECT_EQ(l.Rows[0].Btn2, "🗑");
  EXPECT_EQ(l.Rows[0].Key, "Ana11");
  EXPECT_EQ(FriendsRows({}).InfoLine, "Zatím žádní přátelé — přidej volací znak (např. Honza#07).");
}

// MySide 2 equals WinnerSide 2, so the row reads as a win. The opponent's name comes from
// Sides[0], and the ELO change from Sides[1], the own side. The rematch button's Key is the
// opponent's raw call sign. The open game shows its code and has no button.
TEST(OnlineLists, MyGamesOfferARematchAfterAFinishedGame) {
  TOnlineGame won;
  won.GameId = 1;
  won.Status = "finished";
  won.MySide = 2;
  won.WinnerSide = 2;
  won.EndReason = "timeout";
  won.Sides[0].CallSign = "Ana11";
  won.Sides[1].HasEloDelta = true;
  won.Sides[1].EloDelta = 16;
  TOnlineGame open;
  open.GameId = 2;
  open.Status = "open";
  open.Code = "ZZ99AA";
  open.MySide = 1;
  const TOnlineList l = MyGamesRows({won, open});
  ASSERT_EQ(l.Rows.size(), 2u);
  EXPECT_EQ(l.Rows[0].Title, "⚔ Ana#11");
  EXPECT_EQ(l.Rows[0].Info, "🏆 výhra · ELO +16 · timeout");
  EXPECT_EQ(l.Rows[0].Btn1, "🔁 Odveta");
  EXPECT_EQ(l.Rows[0].Key, "Ana11");
  EXPECT_EQ(l.Rows[1].Info, "čeká na soupeře · kód ZZ99AA");
  EXPECT_TRUE(l.Rows[1].Btn1.empty());
}

// Only the six-character uppercase code survives. The path-like code and the lowercase one are
// both dropped, and the kept row's title joins code and replay title with a dash.
TEST(OnlineLists, ReplayRowsKeepOnlySafeCodes) {
  TOnlineReplay good, bad, lower;
  good.Code = "K7QX2M";
  good.Title = "Mise 1 · výhra";
  bad.Code = "../x.j";
  lower.Code = "k7qx2m";
  const TOnlineList l = ReplayRows({good, bad, lower});
  ASSERT_EQ(l.Rows.size(), 1u);
  EXPECT_EQ(l.Rows[0].Key, "K7QX2M");
  EXPECT_EQ(l.Rows[0].Title, "K7QX2M — Mise 1 · výhra");
}

// GameId 0 means no game exists yet. Quick play then searches, and with an id it waits. Friend
// mode with an invited call sign reports the invitation. Without one it shows the code to share,
// or, with no game yet, that it is being created. Public mode shows the code and the Lobby wait.
// Code mode shows the code being joined but offers no sharing.
TEST(OnlineLists, WaitingCardOfEachStart) {
  TOnlineBotInfo bot;
  bot.Known = true;
  bot.Online = true;
  bot.WaitS = 20;
  struct TCase {
    TOnlineMode Mode;
    std::string Invite;
    std::int64_t GameId;
    std::string Code;
    bool BotOk;
    std::string Title, Shown, TextStart;
    bool Share;
  };
  const TCase cases[] = {
      {omQuick, "", 0, "", false, "⚡ Rychlá hra", "", "Hledám soupeře…", false},
      {omQuick, "", 5, "", false, "⚡ Rychlá hra", "", "Čekám na soupeře…", false},
      {omFriend, "Ana11", 5, "ABC123", false, "✉ Pozvánka", "",
       "Pozvánka odešla hráči Ana#11 — čekám", false},
      {omFriend, "", 5, "ABC123", false, "🤝 Hra s přítelem", "ABC123", "Pošli kód příteli",
       true},
      {omFriend, "", 0, "", false, "🤝 Hra s přítelem", "", "Zakládám hru…", false},
      {omPublic, "", 5, "ABC123", true, "🏴 Veřejná hra", "ABC123", "Hra čeká v Lobby", true},
      {omCode, "", 0, "ABC123", false, "🔑 Připojit kódem", "ABC123", "Připojuji se…", false},
  };
  for (const TCase& c : cases) {
    // The title plus GameId tells apart the two quick cases and the three friend cases.
    SCOPED_TRACE(c.Title + " " + std::to_string(c.GameId));
    const TWaitingCard w = WaitingCardFor(c.Mode, c.Invite, c.GameId, c.Code, 0, 60, c.BotOk, bot);
    EXPECT_EQ(w.Title, c.Title);
    EXPECT_EQ(w.Code, c.Shown);
    EXPECT_EQ(w.Text.rfind(c.TextStart, 0), 0u) << w.Text;
    EXPECT_EQ(w.Share, c.Share);
  }
  // With the bot online and WaitS 20, the quick card names the seconds until the AI Bot joins.
  const TWaitingCard quick = WaitingCardFor(omQuick, "", 5, "", 0, 60, false, bot);
  EXPECT_NE(quick.Text.find("do 25 s se připojí 🤖 AI Bot"), std::string::npos);
}

// Known false gives the neutral text. Known and Online with no WaitS fall back to 30 s. Known but
// not Online tells the player that only people will come.
TEST(OnlineLists, BotTextsFollowTheLastBotInfo) {
  TOnlineBotInfo none;
  TOnlineBotInfo on;
  on.Known = true;
  on.Online = true;
  TOnlineBotInfo off;
  off.Known = true;
  EXPECT_EQ(QuickSubText(none), "Soupeř do pár sekund, jinak AI Bot");
  EXPECT_EQ(QuickSubText(on), "🟢 Soupeř, nebo AI Bot do 30 s");  // unknown wait: 30 s
  EXPECT_EQ(QuickSubText(off), "🔴 Soupeř, až někdo přijde (AI Bot nehlídá)");
  EXPECT_EQ(BotWaitHint(off), "🤖 AI Bot teď nehlídá — čekáš na lidi.");
}

// The mission index is shown one-based, and the turn seconds as given. The raw call sign is
// formatted as Name#NN, and code mode names its code. Public mode with false as the third argument
// is logged as humans only.
TEST(OnlineLists, StartLogNamesTheWayAndTheCallSign) {
  EXPECT_EQ(OnlineStartLog(omQuick, "", false, "Tarn07", 0, 50),
            "Online: Rychlá hra jako Tarn#07 (mise 1, tah 50 s)");
  EXPECT_EQ(OnlineStartLog(omCode, "ABC123", false, "Tarn07", 2, 60),
            "Online: připojení kódem ABC123 jako Tarn#07 (mise 3, tah 60 s)");
  EXPECT_EQ(OnlineStartLog(omPublic, "", false, "Tarn07", 0, 30),
            "Online: veřejná hra (jen lidé) jako Tarn#07 (mise 1, tah 30 s)");
}

}  // namespace
}  // namespace kel
