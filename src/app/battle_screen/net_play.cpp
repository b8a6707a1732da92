// Networked play on the local network. The window is the host of the networked battle
// (TNetBattle): the battle session keeps the state, the replay and the rules' checks, the
// peer's side is a remote seat, and its actions are shown through the same animation as
// the computer's before the session applies them. The transport delivers its callbacks on
// the UI thread through the window's queue; the controller and transport of a game are
// dropped only outside their own callbacks, so a late one finds nothing.
#include <QString>

#include "app/battle_screen/battle_bars.h"
#include "app/battle_screen/net_panel.h"
#include "app/battle_screen/net_texts.h"
#include "app/board/assets.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_ui_queue.h"
#include "battle/game_over.h"
#include "net/lan_transport.h"
#include "net/loopback_link.h"
#include "net/net_battle.h"
#include "net/net_link.h"
#include "net/net_p2p.h"
#include "net/net_settings.h"
#include "net/online_client.h"
#include "records/state_hash.h"
#include "rules/format.h"
#include "rules/lang.h"
#include "rules/missions.h"

namespace kel {

namespace {

// Converts UTF-8 std::string text to QString for the widgets.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The owner the other captain commands.
Byte OtherOwner(Byte AOwner) {
  return AOwner == 1 ? 2 : 1;
}

}  // namespace

// The window as the controller's host: every call comes on the UI thread.
class TWindowNetHost final : public INetBattleHost {
 public:
  // Holds the window by reference. The window owns it in FNetHost, which CreateNetOverlays sets.
  explicit TWindowNetHost(TFormMain& AWin) : W(AWin) {}

  // State reads come from the session, not from FBattle.FState. The game counts as over when
  // either the screen or the session says so.
  TSimState NetGetState() const override { return W.FSession->State(); }
  bool NetIsGameOver() const override { return W.FBattle.FGameOver || W.FSession->Over(); }
  // Remote actions wait while an animation runs, so the peer's moves play one at a time.
  bool NetCanPlayRemote() const override { return !W.FBattle.FAnimating; }
  void NetStartBattle(const TNetStartInfo& AInfo) override { W.NetStartBattle(AInfo); }
  // The peer's action plays through AnimateAction, as the computer's does, and AOnDone is handed
  // on unchanged.
  void NetPlayRemote(const TGameAction& AAction, std::function<void()> AOnDone) override {
    W.AnimateAction(AAction, true, std::move(AOnDone));
  }
  std::string NetApplyRemote(const TGameAction& AAction) override {
    // The session checks, records and applies it, then looks for an immediate end.
    return W.FSession->PlayRemote(AAction);
  }
  void NetAfterRemoteAction() override {
    W.RefreshBattleBars();
    W.Repaint();
    W.CheckGameOver(vtImmediate);
  }
  void NetRemoteTurnEnded() override {
    W.AddLog(Fmt("--- Soupeř ukončil tah %d ---", W.FSession->State().TurnNumber));
    W.CheckGameOver(vtEndOfTurn);
  }
  // Ends the turn on a copy of the session state. The session adopts the copy and the screen state
  // mirrors it, keeping FSession and FBattle.FState equal.
  void NetEndTurn() override {
    TSimState st = W.FSession->State();
    st.EndTurn();
    W.FSession->Adopt(st);
    W.FBattle.FState = st;
  }
  void NetOwnTurnExpired() override {
    W.AddLog(Fmt("--- Můj tah %d propadl (čas vypršel) ---", W.FSession->State().TurnNumber));
    W.CheckGameOver(vtEndOfTurn);
  }
  // Clears any selection left from before the peer's turn. NetAutoStart then lets the autopilot
  // take the turn when it is enabled.
  void NetLocalTurnStarted() override {
    W.FBattle.ClearSelection();
    W.RefreshBattleBars();
    W.Repaint();
    W.SetStatus(QStringLiteral("Tvůj tah — zadej kurz své flotile"));
    W.NetAutoStart();
  }
  // Resumes the AI takeover that NetResumeAI deferred while the peer's queued actions were still
  // playing.
  void NetQueueDrained() override {
    if (W.FNetResumeAI) W.NetResumeAI();
  }
  void NetInfoChanged(const TTransportInfo& AInfo) override { W.NetInfoChanged(AInfo); }
  void NetOpponentEmote(int ACode) override {
    W.AddLog(Fmt("Síť: soupeř posílá emotikon %d", ACode));
    // Codes outside 1..EmoteCount are logged but not shown.
    if (ACode >= 1 && ACode <= EmoteCount && W.FEmoteToast) {
      W.FEmoteToast->Toast(Q(kel::EmoteToast(ACode, W.FNetRemoteName)), 3000, W.FGamePage->size(),
                           W.FTopBar->height());
    }
  }
  void NetLog(const std::string& ALine) override { W.AddLog("NET: " + ALine); }

 private:
  TFormMain& W;
};

// Needs FTopBar and FGamePage already built. The overlays are children of the game page, and the
// top bar's emoji button is connected here.
void TFormMain::CreateNetOverlays() {
  FNetHost = std::make_unique<TWindowNetHost>(*this);
  FNetCard = new TNetCard(FGamePage);
  FNetCard->OnPickHost = [this](int AIndex) { LanJoinHost(AIndex); };
  FNetCard->OnConnect = [this](const QString& ACode) { LanJoinCode(ACode); };
  FNetCard->OnCancel = [this] { LanCancel(); };
  FEmotePanel = new TEmotePanel(FGamePage);
  FEmotePanel->OnEmote = [this](int ACode) { SendEmote(ACode); };
  FEmoteToast = new TEmoteToast(FGamePage);
  connect(FTopBar->Emoji(), &QAbstractButton::clicked, this, [this] { EmoteClick(); });
}

// Re-places only the overlays that are visible. The emote panel goes below the top bar.
void TFormMain::LayoutNetOverlays() {
  if (!FGamePage) return;
  const QSize s = FGamePage->size();
  if (FNetCard && FNetCard->isVisible()) FNetCard->Place(s);
  if (FEmotePanel && FEmotePanel->isVisible()) FEmotePanel->Place(s, FTopBar->height());
}

// Any running net game is dropped before the link changes. The old transport is built on *FNet, so
// it must not outlive the link.
void TFormMain::SetNetLink(std::unique_ptr<INetLink> ALink) {
  DropNetGame();
  FNet = std::move(ALink);
}

// True when the session's replay is marked as a wifi game.
bool TFormMain::NetPlayed() const {
  return FSession && FSession->Replay().Mode == "wifi";
}

// The controller is reset before the transport it was built on. The link is kept, but its search
// stops and its events are cleared, so no callback reaches the dropped game.
void TFormMain::DropNetGame() {
  FNetBattle.reset();
  FNetTransport.reset();
  FOnlineTransport.reset();
  FOnlineTimer.stop();
  FNetJoining = false;
  if (FNet) {
    FNet->StopSearchingPeers();
    FNet->SetEvents({});
  }
}

// Creates the link on first use and returns the local address through AAddress. With no address,
// the player is warned and sent back to the LAN setup, and false stops the caller.
bool TFormMain::NetAddressOk(std::string& AAddress) {
  // One link for the window's life: the settings (and their environment overrides) are
  // read when the first LAN game starts.
  if (!FNet) FNet = std::make_unique<TNetP2P>(AppUiQueue(), FProfiles.CurrentName());
  AAddress = FNet ? FNet->LocalAddress() : std::string();
  if (!AAddress.empty()) return true;
  ShowInfo(QStringLiteral("📶 Síť"), QStringLiteral("Nejsi připojen k WiFi / hotspotu."), 0,
           mkWarning);
  ShowLanSetup();
  return false;
}

// Needs FNet set, which NetAddressOk ensures. It resets the per-game flags and bumps FNetAttempt,
// so callbacks scheduled for an earlier attempt see a mismatch and do nothing. It then builds a
// fresh LAN transport on FNet and a controller over it with the window host.
void TFormMain::MakeNetGame() {
  DropNetGame();
  FNetLeft = false;
  FNetVoidSeen = false;
  FNetResumeAI = false;
  FNetRemoteName.clear();
  ++FNetAttempt;
  // Links that are a TNetLinkBase get the current profile name, which may have changed since the
  // link was made.
  if (auto* p2p = dynamic_cast<TNetLinkBase*>(FNet.get()))
    p2p->SetPlayerName(FProfiles.CurrentName());
  const TNetSettings settings = NetSettingsFromEnv();
  FNetTransport = std::make_unique<TLanTransport>(*FNet, kLanGameId, settings.TcpPort);
  FNetBattle = std::make_unique<TNetBattle>(*FNetHost, *FNetTransport);
}

namespace {

// Builds this side's details: captain level, avatar (0 without a profile), rules fingerprint,
// name, app version, and the flag colour with its top byte masked off.
TNetSideInfo OwnSide(const TPlayerProfile* AProfile, const std::string& AName, TColor AFlag) {
  TNetSideInfo me;
  me.Lvl = CaptainLevelOf(AProfile);
  me.Avatar = AProfile ? AProfile->AvatarIdx : 0;
  me.Rules = RulesFingerprint();
  me.Name = AName;
  me.App = std::string(kAppVersion);
  me.Col = static_cast<std::int32_t>(AFlag & 0xFFFFFF);
  return me;
}

}  // namespace

// Hosts as owner 1. The setup carries the mission, the bonus flag, the host profile, and
// fingerprints of the rules and of the map. On success, the waiting card shows the local address
// and the connect code.
void TFormMain::LanHost() {
  std::string address;
  if (!NetAddressOk(address)) return;
  MakeNetGame();
  TBattleScreenState& b = FBattle;
  const TPlayerProfile* p = FProfiles.GetActive();
  // The flag index is clamped to 0..4 before it indexes CaptainColors.
  const TColor flag = CaptainColors[static_cast<size_t>(std::clamp(CaptainFlag(), 0, 4))];
  TNetSetup setup;
  setup.MissionId = b.FCurrentMissionId;
  setup.Bonuses = b.FBonusesOn;
  setup.HostLvl = CaptainLevelOf(p);
  setup.HostAvatar = p ? p->AvatarIdx : 0;
  setup.HostOwner = 1;
  setup.Rules = RulesFingerprint();
  setup.MapHash = MissionFingerprint(GetMission(b.FCurrentMissionId));
  setup.AppVersion = std::string(kAppVersion);
  setup.HostCol = static_cast<std::int32_t>(flag & 0xFFFFFF);
  std::string code;
  if (!FNetBattle->HostGame(setup, OwnSide(p, FProfiles.CurrentName(), flag), 0, code)) {
    FNetWaiting = false;  // the transport's snapshot says why
    return;
  }
  FNetWaiting = true;
  const QString text = Q(Fmt("Čekám na soupeře… (IP %s) — soupeř zvolí Připojit se", address));
  SetStatus(text);
  AddLog("Síť: hostuji hru na " + address);
  FNetCard->ShowWaiting(QStringLiteral("📡 Hostuješ bitvu"),
                        text + QStringLiteral("\nNenajde-li tě, ať zadá tento kód:"), Q(code));
  LayoutNetOverlays();
  RefreshBattleBars();
}

// Starts a search, not a game: no transport exists until a host is picked (LanJoinHost) or a code
// is typed (LanJoinCode).
void TFormMain::LanJoin() {
  std::string address;
  if (!NetAddressOk(address)) return;
  DropNetGame();
  ++FNetAttempt;
  FNetLeft = false;
  FNetJoining = true;
  FNetWaiting = true;
  FFoundHosts.clear();
  // Until a host is picked the window alone listens to the link: every host that answers
  // joins the list, each once.
  TNetLinkEvents ev;
  ev.OnPeerFound = [this](const std::string& AName, const std::string& AAddr, int APort,
                          const std::string& AGameId) {
    // Answers that arrive after a pick, or that carry another game id, are dropped. A host is
    // known by its address and port, so a second answer from the same one is not added again.
    if (!FNetJoining || AGameId != kLanGameId) return;
    for (const TFoundHost& h : FFoundHosts)
      if (h.Address == AAddr && h.Port == APort) return;
    FFoundHosts.push_back({SafePeerName(AName), AAddr, APort});
    AddLog(Fmt("Síť: nalezena hra %s (%s:%d)", FFoundHosts.back().Name, AAddr, APort));
    FNetCard->SetHosts(FFoundHosts);
    FNetCard->SetText(QStringLiteral("Vyber hostitele (nebo zadej jeho kód):"));
    LayoutNetOverlays();
    // With the autopilot on, the first host found is joined after this callback returns. The
    // attempt check drops the join if the search was cancelled or restarted in the meantime.
    if (FNetAutoLvl > 0 && FFoundHosts.size() == 1) {
      const unsigned attempt = FNetAttempt;
      RunAfter(
          [this, attempt] {
            if (attempt == FNetAttempt) LanJoinHost(0);
          },
          0);
    }
  };
  ev.OnLog = [this](const std::string& ALine) { AddLog("NET: " + ALine); };
  FNet->SetEvents(std::move(ev));
  FNet->StartSearchingPeers();
  SetStatus(QStringLiteral("Hledám hru na síti… (Nová hra = zrušit)"));
  FNetCard->ShowJoin(QStringLiteral("🔎 Připojit se"),
                     QStringLiteral("Hledám hru na síti… (nebo zadej kód hostitele)"));
  LayoutNetOverlays();
  // The search is asked again while the card is open; after 10 s without a host the
  // player is told, and the code field stays for a host that cannot be found.
  const unsigned attempt = FNetAttempt;
  // Each delayed call carries the attempt it belongs to and does nothing once FNetAttempt has
  // moved on or joining has stopped.
  for (int ms : {3500, 7000}) {
    RunAfter(
        [this, attempt] {
          if (attempt == FNetAttempt && FNetJoining && FNet) FNet->StartSearchingPeers();
        },
        ms);
  }
  RunAfter(
      [this, attempt] {
        if (attempt != FNetAttempt || !FNetJoining || !FFoundHosts.empty()) return;
        AddLog("Síť: hra nenalezena do 10 s");
        FNetCard->SetText(Q(LangText("net.notfound")));
        LayoutNetOverlays();
        ShowInfo(QStringLiteral("📶 Síť"), Q(LangText("net.notfound")), 0, mkInfo);
      },
      10000);
}

// Out-of-range picks are ignored. A pick is turned into a connect string, so a found host and a
// typed code join the same way.
void TFormMain::LanJoinHost(int AIndex) {
  if (!FNetJoining || AIndex < 0 || AIndex >= static_cast<int>(FFoundHosts.size())) return;
  const TFoundHost h = FFoundHosts[static_cast<size_t>(AIndex)];
  LanJoinCode(Q(MakeConnectString(kLanGameId, h.Address, h.Port)));
}

// Acts only while joining. A code that fails ParseConnectString leaves the search running and
// shows a warning. A valid code stops the search, clears FNetJoining so late peer answers are
// ignored, and builds a new game before JoinGame.
void TFormMain::LanJoinCode(const QString& ACode) {
  if (!FNetJoining || !FNet) return;
  const std::string code = ACode.trimmed().toStdString();
  std::string addr, token;
  int port = 0;
  if (!ParseConnectString(code, kLanGameId, addr, port, token)) {
    ShowInfo(QStringLiteral("📶 Síť"),
             QStringLiteral("Kód hostitele má tvar kel|adresa:port| — zkontroluj ho."), 4,
             mkWarning);
    return;
  }
  FNet->StopSearchingPeers();
  FNetJoining = false;
  MakeNetGame();
  const TPlayerProfile* p = FProfiles.GetActive();
  const TColor flag = CaptainColors[static_cast<size_t>(std::clamp(CaptainFlag(), 0, 4))];
  FNetWaiting = true;
  FNetCard->ShowWaiting(QStringLiteral("🔎 Připojit se"),
                        Q(Fmt("Připojuji se k %s:%d…", addr, port)), QString());
  LayoutNetOverlays();
  if (!FNetBattle->JoinGame(code, OwnSide(p, FProfiles.CurrentName(), flag)))
    FNetWaiting = false;  // the snapshot says why
}

// Bumps FNetAttempt so pending search and auto-join callbacks lapse. If a controller exists but no
// battle has started, the peer is told through Leave, and FNetLeft makes NetInfoChanged ignore
// what follows.
void TFormMain::LanCancel() {
  ++FNetAttempt;
  FNetJoining = false;
  FNetWaiting = false;
  if (FNetBattle && !FBattle.FNetGame) {
    FNetLeft = true;
    FNetBattle->Leave("cancelled");
  }
  if (FNet) FNet->StopSearchingPeers();
  FNetCard->hide();
  AddLog("Síť: čekání zrušeno");
  ShowLanSetup();
}

// Switches the window to a net battle. It clears hotseat and AI vs AI and takes the local side
// from the start info, where anything but 2 means 1. It starts the mission, then applies both
// captains' bonuses to the new state and calls HandScreenToSession.
void TFormMain::NetStartBattle(const TNetStartInfo& AInfo) {
  TBattleScreenState& b = FBattle;
  FOnlinePlayed = FOnlineTransport != nullptr;
  if (FOnlinePlayed) OnlineBattleStarted(AInfo);
  b.FHotseat = false;
  b.FAIvsAI = false;
  FNetCard->hide();
  FNetWaiting = false;
  FNetJoining = false;
  FNetResumeAI = false;
  b.FNetGame = true;
  b.FBonusesOn = AInfo.Bonuses;
  b.FCustomActive = false;
  b.FLocalSide = AInfo.LocalOwner == 2 ? 2 : 1;
  // Online the name is the service's call sign, shown as players know it.
  FNetRemoteName = SafePeerName(FOnlinePlayed ? FormatCallSign(AInfo.OppName) : AInfo.OppName);
  FNetRemoteAvatar = AvatarResName(AInfo.OppAvatar).toStdString();
  // A colour of 0 or below is kept as 0.
  FNetOppCol = static_cast<TColor>(AInfo.OppCol > 0 ? AInfo.OppCol : 0);
  SetUIMode(1);
  ShowBoardPage();
  NewGame(AInfo.MissionId, b.FAILevel);
  if (AInfo.Bonuses) {
    ApplyCaptainBonus(b.FState, 1, AInfo.RoyalLvl);
    ApplyCaptainBonus(b.FState, 2, AInfo.PirateLvl);
    HandScreenToSession();
    AddLog(Fmt("Síť: bonusy kapitánů zapnuty (Královští úroveň %d, Piráti úroveň %d)",
               AInfo.RoyalLvl, AInfo.PirateLvl));
  }
  const Byte local = b.FLocalSide;
  SetStatus(Q(NetStartStatus(FNetRemoteName, local, b.FState.ActivePlayer == local)));
  AddLog(Fmt("Síť: hra zahájena s %s, hraješ za %s (%s)", FNetRemoteName, FleetAccusative(local),
             std::string(AInfo.IsHost ? "hostitel" : "připojený")));
  // The joiner always gets the mission card; the host gets it only in online play.
  if (!AInfo.IsHost || FOnlinePlayed) {
    const TMissionDef m = GetMission(AInfo.MissionId);
    ShowInfo(FOnlinePlayed ? Q("🌐 Online · " + FNetRemoteName) : QStringLiteral("📡 WiFi bitva"),
             Q(NetStartCardText(AInfo.MissionId, MissionName(m), AInfo.Bonuses, local,
                                b.FState.ActivePlayer)),
             5, mkInfo);
  }
  RefreshBattleBars();
  Repaint();
  NetAutoStart();
}

// Handles transport snapshots in order. The online handler goes first, and nothing is done once
// this side has left. A version mismatch before play, or any error other than a disconnect, hides
// the card and reports the failure. A disconnect means a lost connection. A connected peer before
// the start updates the waiting text. During play, a void other than a cancel, or the peer's win
// report for this side, ends the game.
void TFormMain::NetInfoChanged(const TTransportInfo& AInfo) {
  if (FOnlineTransport && OnlineInfoChanged(AInfo)) return;
  if (FNetLeft) return;
  TBattleScreenState& b = FBattle;
  const bool playing = b.FNetGame;
  if (AInfo.State == tsFinished && AInfo.Reason == "version_mismatch" && !playing) {
    FNetWaiting = false;
    FNetCard->hide();
    const std::string opp = FNetBattle ? FNetBattle->OppApp() : std::string();
    ShowInfo(QStringLiteral("📶 Jiná verze hry"),
             Q("Soupeř: " + VersionAdvice(opp, kAppVersion) +
               Fmt(" (ty máš v%s).", std::string(kAppVersion))),
             0, mkWarning);
    ShowLanSetup();
    return;
  }
  if (AInfo.State == tsError && AInfo.Reason != "disconnect") {
    FNetWaiting = false;
    FNetCard->hide();
    ShowInfo(QStringLiteral("📶 Síť"),
             AInfo.Reason == "host_failed"
                 ? QStringLiteral("Hostování selhalo (port obsazen?).")
                 : Q("Připojení k " + SafePeerName(AInfo.RemoteName) + " selhalo."),
             0, mkWarning);
    if (!playing) ShowLanSetup();
    return;
  }
  if (AInfo.State == tsError) {
    NetLostConnection();
    return;
  }
  if (AInfo.State == tsConnected && !playing && !AInfo.RemoteName.empty()) {
    const QString text =
        Q(Fmt("Připojeno k %s — čekám na start hry…", SafePeerName(AInfo.RemoteName)));
    SetStatus(text);
    if (FNetCard->isVisible()) FNetCard->SetText(text);
    return;
  }
  if (!playing || b.FGameOver) return;
  if (AInfo.Status == gsVoid && AInfo.EndReason != "cancelled") {
    NetVoided(AInfo.EndReason);
    return;
  }
  // The peer gave up: its report names this side the winner before the rules did.
  if (AInfo.Status == gsFinished && AInfo.EndReason == "win" && AInfo.WinnerSide == AInfo.MySide) {
    AddLog("*** Síť: Soupeř se vzdal. ***");
    NetEndBattle(b.FLocalSide, "Soupeř se vzdal.");
  }
}

// Runs once per game, guarded by FNetVoidSeen, which MakeNetGame resets. Clearing FNetGame makes
// later snapshots stop at the playing check in NetInfoChanged.
void TFormMain::NetVoided(const std::string& AReason) {
  if (FNetVoidSeen) return;
  FNetVoidSeen = true;
  AddLog("⚠️ Síť: hra zrušena (" + AReason + ")");
  ShowInfo(QStringLiteral("📶 Síť"), Q(NetVoidText(AReason)), 0, mkError);
  // Over without a result; nothing more comes from the peer.
  FSession->Surrender();
  FBattle.FGameOver = true;
  FBattle.FNetGame = false;
  FBattle.ClearSelection();
  SetStatus(QStringLiteral("Síťová hra zrušena"));
  RefreshBattleBars();
  Repaint();
}

// Saves profiles first. If still waiting, it goes back to the setup; outside a battle, it only
// sets the status. Mid-battle, a battle already over just reports its end; otherwise the player
// chooses between an AI takeover and ending the game.
void TFormMain::NetLostConnection() {
  TBattleScreenState& b = FBattle;
  SaveProfiles();
  AddLog("Síť: spojení ukončeno");
  if (FNetWaiting) {
    // The peer went before the battle started: back to the LAN setup.
    FNetWaiting = false;
    FNetCard->hide();
    ShowLanSetup();
    ShowInfo(QStringLiteral("📶 Síť"), QStringLiteral("Síťové spojení ukončeno"), 3, mkInfo);
    return;
  }
  if (!b.FNetGame) {
    SetStatus(QStringLiteral("Síťové spojení ukončeno"));
    return;
  }
  b.FNetGame = false;
  if (b.FGameOver || FSession->Over()) {
    SetStatus(QStringLiteral("Síťová bitva skončila"));
    RefreshBattleBars();
    return;
  }
  RefreshBattleBars();
  if (FOnlineTransport) {
    ShowAsk(
        QStringLiteral("🌐 Online hra přerušena"),
        QStringLiteral("Spojení se serverem se nepodařilo obnovit. Dohrát proti AI (bez online "
                       "výsledku a ELO)?\n(Ano = soupeřovu flotilu převezme AI, Ne = ukončit "
                       "hru)"),
        QStringLiteral("Ano"), QStringLiteral("Ne"), [this] { NetResumeAI(); },
        [this] { EndNetGame(); });
    return;
  }
  ShowAsk(
      QStringLiteral("📶 Soupeř se odpojil"),
      QStringLiteral("Dohrát hru proti AI?\n(Ano = jeho flotilu převezme AI, Ne = ukončit hru)"),
      QStringLiteral("Ano"), QStringLiteral("Ne"), [this] { NetResumeAI(); },
      [this] { EndNetGame(); });
}

// Defers while an animation runs or the controller still has queued peer actions, setting
// FNetResumeAI so NetQueueDrained calls back. Otherwise it seats a level-3 computer on the other
// side. On the AI's turn, the session is begun so the AI plays at once.
void TFormMain::NetResumeAI() {
  TBattleScreenState& b = FBattle;
  if (b.FGameOver || FSession->Over()) {
    FNetResumeAI = false;
    return;
  }
  // What the peer sent before it went is shown first; the controller says when it is done.
  if (b.FAnimating || (FNetBattle && FNetBattle->QueueLength() > 0)) {
    FNetResumeAI = true;
    return;
  }
  FNetResumeAI = false;
  const Byte other = OtherOwner(b.FLocalSide);
  TSeat s;
  s.Kind = skComputer;
  s.Level = 3;
  s.Profile = GetLevelProfile(3);
  s.Name = LevelShortName(s.Profile, 1);
  FSession->SetSeat(other, s);
  b.FAILevel = 3;
  b.FAIProfile = s.Profile;
  AddLog("Síť: soupeřovu flotilu převzala AI (" + s.Name + ")");
  RefreshBattleBars();
  Repaint();
  if (b.FState.ActivePlayer == b.FLocalSide)
    SetStatus(QStringLiteral("Tvůj tah — soupeře teď hraje AI"));
  else
    FSession->Begin();
}

// Tells the peer only once, since FNetLeft guards against a second Leave. It resets every net
// flag, sets the local side back to 1, hides the overlays and shows the menu. The controller
// itself stays until DropNetGame.
void TFormMain::EndNetGame() {
  TBattleScreenState& b = FBattle;
  if (FNetBattle && !FNetLeft) {
    FNetLeft = true;
    FNetBattle->Leave("end");
  }
  b.FNetGame = false;
  FNetWaiting = false;
  FNetResumeAI = false;
  FNetJoining = false;
  b.FLocalSide = 1;
  if (FNetCard) FNetCard->hide();
  if (FEmotePanel) FEmotePanel->hide();
  AddLog("Síť: síťová hra ukončena");
  ShowMenu();
}

void TFormMain::NetLeaveAsk() {
  // Online a running battle is only left by resigning.
  if (FOnlineTransport && FBattle.FNetGame && !FBattle.FGameOver) {
    NetResign();
    return;
  }
  // Leave is sent inside the Yes callback before EndNetGame, so FNetLeft is already set there and
  // no second leave follows.
  ShowAsk(QStringLiteral("📶 Síť"), QStringLiteral("Ukončit síťovou hru?"), QStringLiteral("Ano"),
          QStringLiteral("Ne"), [this] {
            if (FNetBattle && !FNetLeft) {
              FNetLeft = true;
              FNetBattle->Leave("Hráč ukončil síťovou hru");
            }
            EndNetGame();
          });
}

// Online, a non-negative FOnlineOppOff, the opponent's offline time in seconds, changes the
// question to suggest waiting, since two lapsed turns in a row would win.
void TFormMain::NetResign() {
  if (!FBattle.FNetGame || FBattle.FGameOver) return;
  QString ask = QStringLiteral("Vzdát síťovou bitvu? Soupeř vyhraje a započte se ti prohra.");
  if (FOnlineTransport)
    ask = FOnlineOppOff >= 0
              ? Q(Fmt("Soupeř je offline (%d s). Počkej — 2 propadlé tahy za sebou a vyhráváš ty. "
                      "Přesto vzdát? Započte se ti prohra (i online ELO).",
                      FOnlineOppOff))
              : QStringLiteral(
                    "Vzdát online bitvu? Soupeř vyhraje a započte se ti prohra (i online ELO).");
  ShowAsk(QStringLiteral("🏳️ Vzdát se"), ask, QStringLiteral("Vzdát"),
          QStringLiteral("Hrát dál"), [this] {
            TBattleScreenState& b = FBattle;
            // Checked again on confirm, because the battle may have ended or an action started
            // while the question was open.
            if (!b.FNetGame || b.FGameOver || b.FAnimating) return;
            const Byte winner = OtherOwner(b.FLocalSide);
            // The peer hears it as its win, then the goodbye.
            if (FNetBattle) {
              // Online the service hears the resignation from the leave itself.
              if (!FOnlineTransport)
                FNetBattle->Transport().Report(0, FNetBattle->SideOfOwner(winner));
              FNetLeft = true;
              FNetBattle->Leave("resign");
            }
            AddLog("*** Síť: Vzdal ses. ***");
            NetEndBattle(winner, "Vzdal ses.");
          });
}

// Decides the end here instead of through the rules. DecideGameOver builds the outcome for the
// given winner, its log lines are added, and the status shows ANote with a win or loss prefix. A
// call after the game is over does nothing.
void TFormMain::NetEndBattle(Byte AWinner, const std::string& ANote) {
  TBattleScreenState& b = FBattle;
  if (b.FGameOver) return;
  HandScreenToSession();
  FSession->Surrender();  // the session stops; this end is decided here
  TEndInput in;
  in.Winner = AWinner;
  in.LocalSide = b.FLocalSide;
  TBattleEnd end;
  end.Winner = AWinner;
  end.Outcome = DecideGameOver(in);
  for (const std::string& l : end.Outcome.Log) AddLog(l);
  b.FEndNote = ANote;
  SetStatus(Q((AWinner == b.FLocalSide ? "🏆 Vítězství — " : "💀 Porážka — ") + ANote));
  ShowBattleEnd(end);
}

// Counts only winners 1 or 2 of a running net game. The result goes to the controller and into the
// profile's record against the peer's name.
void TFormMain::NetBattleEnded(Byte AWinner) {
  TBattleScreenState& b = FBattle;
  if (!b.FNetGame || (AWinner != 1 && AWinner != 2)) return;
  if (FNetBattle) FNetBattle->ReportResult(AWinner);
  FProfiles.RecordNetResult(FNetRemoteName, AWinner == b.FLocalSide ? grWin : grLoss);
}

// LocalEndTurn runs before the turn is ended locally, while the state is still the one the turn
// finished with. Pump is called once the turn has passed.
void TFormMain::NetEndOwnTurn() {
  TBattleScreenState& b = FBattle;
  TSimState st = FSession->State();
  if (FNetBattle) FNetBattle->LocalEndTurn();  // the hash of the battle as it stands
  st.EndTurn();
  FSession->Adopt(st);
  b.FState = st;
  RefreshBattleBars();
  Repaint();
  SetStatus(QStringLiteral("Tah soupeře (síť)…"));
  if (FNetBattle) FNetBattle->Pump();
}

// Toggles the panel only during a live net battle; otherwise it hides the panel.
void TFormMain::EmoteClick() {
  if (!FBattle.FNetGame || FBattle.FGameOver) {
    FEmotePanel->hide();
    return;
  }
  FEmotePanel->setVisible(!FEmotePanel->isVisible());
  LayoutNetOverlays();
}

// The panel closes on any pick, and invalid codes or no net game send nothing. The watch starts at
// a send, so a second pick 2 s later is dropped without a word.
void TFormMain::SendEmote(int ACode) {
  FEmotePanel->hide();
  if (!FBattle.FNetGame || !FNetBattle || ACode < 1 || ACode > EmoteCount) return;
  // At most one emote in three seconds.
  if (FEmoteWatch.isValid() && FEmoteWatch.elapsed() < 3000) return;
  FEmoteWatch.start();
  FNetBattle->SendEmote(ACode);
  AddLog("Síť: posílám emotikon " + EmoteGlyph(ACode));
  FEmoteToast->Toast(Q(kel::EmoteToast(ACode, "ty")), 3000, FGamePage->size(), FTopBar->height());
}

// Runs the autopilot for the local side when FNetAutoLvl > 0. A job plans the whole turn from a
// copy of the session state, then NetAutoNext plays it one action at a time. FNetAutoGen stamps
// the job so a result from an older start is discarded, and FNetAutoRunning keeps a second start
// out.
void TFormMain::NetAutoStart() {
  TBattleScreenState& b = FBattle;
  if (FNetAutoLvl <= 0 || !b.FNetGame || b.FGameOver || FNetAutoRunning ||
      b.FState.ActivePlayer != b.FLocalSide)
    return;
  FNetAutoRunning = true;
  const TAILevelProfile profile = GetLevelProfile(FNetAutoLvl);
  const std::string level = LevelShortName(profile, 1);
  SetStatus(Q(Fmt("Síť: za tebe hraje AI (%s)…", level)));
  AddLog(Fmt("Síť: tah %d hraje autopilot %s", b.FState.TurnNumber, level));
  const unsigned gen = ++FNetAutoGen;
  FJobs.Run<TAITurn>([state = FSession->State(),
                      profile](std::stop_token) { return PlanTurnLocked(state, profile); },
                     [this, gen](TAITurn ATurn) {
                       if (gen != FNetAutoGen) return;
                       FNetAutoActs = std::move(ATurn.Actions);
                       FNetAutoIdx = 0;
                       NetAutoNext();
                     });
}

// Plays at most one planned action per call. It stops when the game ends or the turn has passed.
// Actions for dead or out-of-range units are skipped, and an action that animates calls back when
// it lands. When the list runs out, the turn ends.
void TFormMain::NetAutoNext() {
  TBattleScreenState& b = FBattle;
  if (!FNetAutoRunning) return;
  if (b.FGameOver || !b.FNetGame || b.FState.ActivePlayer != b.FLocalSide) {
    FNetAutoRunning = false;
    RefreshBattleBars();
    return;
  }
  if (b.FAnimating) return;  // the action that runs calls again when it lands
  while (FNetAutoIdx < FNetAutoActs.size()) {
    const TGameAction a = FNetAutoActs[FNetAutoIdx++];
    if (a.UnitIndex < 0 || a.UnitIndex >= static_cast<int>(b.FState.Units.size()) ||
        !b.FState.Units[static_cast<size_t>(a.UnitIndex)].Alive)
      continue;
    const int landed = FSession->Replay().ActionCount();
    DoPlayerAction(a);
    if (!b.FAnimating && FSession->Replay().ActionCount() == landed) {
      // Refused: the next one after this pass of the event loop (a landed one asks itself).
      const unsigned gen = FNetAutoGen;
      RunAfter(
          [this, gen] {
            if (gen == FNetAutoGen) NetAutoNext();
          },
          0);
    }
    return;
  }
  FNetAutoRunning = false;
  EndPlayerTurn();
}

// --screenshots: the host's waiting card and the join card with a host found, on a link
// that never leaves the process.
void RenderNetScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  // Each shot is followed by LanCancel, so the next one starts from the LAN setup. The host list
  // is filled directly through SetHosts, so no search is needed. SetNetLink(nullptr) drops any
  // game and the loopback link before the menu returns.
  w.SetNetLink(std::make_unique<TLoopbackLink>(AppUiQueue(), "Kapitán"));
  w.Battle().FCurrentMissionId = 0;
  w.OnAIPicked(7);
  ASave("lan_waiting");
  w.LanCancel();
  w.OnAIPicked(8);
  w.NetCard()->SetHosts(
      {{"Jana", "192.168.1.23", kLanTcpPort}, {"Hák", "192.168.1.40", kLanTcpPort}});
  ASave("lan_join");
  w.LanCancel();
  w.SetNetLink(nullptr);
  w.ShowMenu();
}

}  // namespace kel
