// --screenshots: the online screen with its lists filled from sample answers, the waiting
// card, and an online battle's first look (the start card and the turn clock). Nothing is
// sent: the captain here has no account, so the screen asks the service for nothing.
#include <functional>

#include "app/battle_screen/battle_state.h"
#include "app/battle_screen/net_texts.h"
#include "app/screens/online_frame.h"
#include "app/screens/online_lists.h"
#include "app/screens/online_texts.h"
#include "app/shell/main_window.h"
#include "net/net_battle.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

void RenderOnlineScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  w.ShowOnline();
  TfrmOnline* f = w.OnlineFrame();
  TOnlineBotInfo bot;
  bot.Known = true;
  bot.Online = true;
  bot.WaitS = 20;
  f->SetBotInfo(bot);
  f->SetInvites(1);
  std::vector<TOnlineLadderRow> top(5);
  const char* names[] = {"Ana11", "Tarn07", "Korzar42", "Bosman03", "Kapitan01"};
  for (size_t i = 0; i < top.size(); ++i) {
    top[i].Rank = static_cast<int>(i) + 1;
    top[i].CallSign = names[i];
    top[i].Elo = 1460 - 35 * static_cast<int>(i);
    top[i].Wins = 12 - static_cast<int>(i) * 2;
    top[i].Losses = 3 + static_cast<int>(i);
  }
  f->SetLadderPreview(Q(LadderPreview(top, top[4], true)));
  ASave("online");

  const TOnlineOwnBuild own = OwnOnlineBuild();
  TNetSetup setup;
  setup.MissionId = 2;
  TOnlineLobbyGame g1, g2, old;
  g1.Code = "K7QX2M";
  g1.HostCallSign = "Ana11";
  g1.HostElo = 1460;
  g1.MapHash = own.MapHash;
  g1.SetupJson = JsonDump(SetupToJson(setup));
  g2 = g1;
  g2.HostCallSign = "Bosman03";
  g2.HostElo = 1355;
  g2.FirstSide = 2;
  g2.TurnSeconds = 120;
  old = g1;
  old.HostCallSign = "Plavcik12";
  old.MapHash = FingerprintBase(own.MapHash) + ":v0:11:8";
  TOnlineRunningGame run;
  run.ACallSign = "Tarn07";
  run.BCallSign = "AIBotKormidlo03";
  run.Bot = true;
  run.Turn = 7;
  run.AElo = 1425;
  run.BElo = 1300;
  f->OpenList(olLobby);
  f->FillList(LobbyRows({g1, g2, old}, {run}, 2, own));
  ASave("online_lobby");

  f->OpenList(olLadder);
  f->FillList(LadderRows(top, top[4], true));
  ASave("online_ladder");

  TOnlinePlayer a, b;
  a.CallSign = "Ana11";
  a.Elo = 1460;
  a.Wins = 12;
  a.Losses = 3;
  a.Online = true;
  a.H2HMy = 1;
  a.H2HTheir = 2;
  b = a;
  b.CallSign = "Korzar42";
  b.Online = false;
  b.InGame = true;
  f->OpenList(olFriends);
  f->FillList(FriendsRows({a, b}));
  ASave("online_friends");
  f->CloseList();

  f->ShowOptions();
  ASave("online_options");
  f->ShowMain();
  f->ShowWaiting(WaitingCardFor(omFriend, "", 12, "K7QX2M", 0, 50, false, bot));
  f->SetWaitingExtra(
      "📜 V Lobby čeká 2: Ana#11, Bosman#03\n🎮 Právě hrají (1): Tarn#07 × "
      "AIBotKormidlo#03 🤖");
  ASave("online_waiting");
  f->HideWaiting();

  // An online battle as it opens: the start card over the board and the clock in the status.
  w.NewGame(0, 2);
  w.Battle().FNetGame = true;
  w.SetUIMode(1);
  w.ShowBoardPage();
  w.SetStatus(Q(OnlineClockStatus(47, -1, true)));
  w.ShowInfo(QStringLiteral("🌐 Online · Ana#11"),
             Q(NetStartCardText(0, MissionName(GetMission(0)), false, 1, 1)), 5, mkInfo);
  ASave("online_battle");
  w.Msg()->CloseOverlay();
  w.Battle().FNetGame = false;
  w.ShowMenu();
}

}  // namespace kel
