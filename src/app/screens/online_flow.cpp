// The window's side of the online screen: the account, the lists, starting online games and
// the waiting card, shared replays. Every service call is a job on the one online worker; its
// answer comes back on the UI thread while the window lives, and a list answer is dropped
// when its list is no longer shown.
#include <QClipboard>
#include <QGuiApplication>
#include <QStackedWidget>

#include "app/battle_screen/battle_state.h"
#include "app/battle_screen/net_panel.h"
#include "app/battle_screen/net_texts.h"
#include "app/screens/menu_frame.h"
#include "app/screens/online_frame.h"
#include "app/screens/online_lists.h"
#include "app/screens/online_texts.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_ui_queue.h"
#include "battle/game_over.h"
#include "net/net_battle.h"
#include "net/online_transport.h"
#include "net/online_worker.h"
#include "records/replay.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Client log lines that go to the battle log: failures, and nothing of the game's own chatter.
bool LogWorthy(const std::string& ALine) {
  // A line containing " -> ok" is a success and is dropped. Lines starting with one of the game
  // prefixes are dropped whatever their outcome. Every other line is logged.
  if (ALine.find(" -> ok") != std::string::npos) return false;
  for (const char* r : {"game/act", "game/end", "game/poll", "game/report", "game/emote"})
    if (ALine.rfind(r, 0) == 0) return false;
  return true;
}

// Call signs as typed or shown ("Ana#11", "ana11") name the same account.
bool SameCallSign(const std::string& A, const std::string& B) {
  // Empty names never match, not even each other. Otherwise the normalised forms are compared
  // ignoring case.
  if (A.empty() || B.empty()) return false;
  return QString::fromStdString(NormalizeCallSign(A))
             .compare(QString::fromStdString(NormalizeCallSign(B)), Qt::CaseInsensitive) == 0;
}

// One result shape serves all list and inbox jobs. Each job fills only the fields it needs, and
// the rest keep their defaults.
struct TListOutcome {
  TOnlineResult R;
  TOnlineList L;
  TOnlineBotInfo Bot;
  std::string Preview;  // ladder
  TOnlineLadderRow Me;
  bool MeFound = false;
  std::vector<TOnlineInvite> Invites;
};

// Counts the placements belonging to one owner. OnlineStart uses owners 1 and 2 to size the turn
// clock.
int ShipsOf(const TMissionDef& AMission, Byte AOwner) {
  int n = 0;
  for (const TUnitPlacement& p : AMission.Placements) n += p.Owner == AOwner ? 1 : 0;
  return n;
}

}  // namespace

TOnlineWorker& TFormMain::Online() {
  // The worker is created on first use, with the URL from SetOnlineUrl or, if none was set, from
  // the environment. A later SetOnlineUrl does not reach a worker that already exists.
  if (!FOnlineWorker) {
    auto client = std::make_unique<TOnlineClient>(
        "kel", FOnlineUrl.empty() ? OnlineUrlFromEnv() : FOnlineUrl);
    client->AppVer = std::string(kAppVersion);
    // Lines of the worker thread reach the log through the UI queue while the window lives.
    auto post = [watch = FOnlineLife.Watch(), this](const std::string& ALine) {
      PostResult(AppUiQueue(), watch, ALine, [this](std::string l) { OnlineLog(l); });
    };
    client->OnLog = post;
    FOnlineWorker = std::make_unique<TOnlineWorker>(std::move(client));
    FOnlineWorker->OnLog = post;
  }
  return *FOnlineWorker;
}

void TFormMain::SetOnlineUrl(std::string AUrl) {
  FOnlineUrl = std::move(AUrl);
}

void TFormMain::OnlineLog(const std::string& ALine) {
  if (LogWorthy(ALine)) AddLog("HTTP: " + ALine);
}

// Builds the online frame, connects each of its actions to a window method and sets up four
// timers. Only the inbox timer starts here; ShowOnline starts the lobby timer and OnlineRematch
// the rematch timer.
void TFormMain::CreateOnlineFrame() {
  FOnline = new TfrmOnline(FStack);
  FStack->addWidget(FOnline);
  FOnline->OnBack = [this] { OnlineBack(); };
  FOnline->OnAccount = [this] { OnlineAccountClick(); };
  FOnline->OnQuick = [this] { OnlineStart(omQuick); };
  FOnline->OnCreate = [this] { OnlineStart(omFriend); };
  FOnline->OnPublic = [this] { OnlineStart(omPublic); };
  FOnline->OnJoin = [this](const QString& AText) {
    // The typed text is reduced to a game code and written back into the field. An empty code
    // starts nothing.
    const std::string code = ExtractGameCode(AText.toStdString());
    FOnline->SetJoinCodeText(Q(code));
    if (!code.empty()) OnlineStart(omCode, code);
  };
  FOnline->OnPaste = [this] {
    const QClipboard* cb = QGuiApplication::clipboard();
    // Pasting only fills the field; unlike OnJoin, it starts no game.
    const std::string code = cb ? ExtractGameCode(cb->text().toStdString()) : std::string();
    if (!code.empty()) FOnline->SetJoinCodeText(Q(code));
  };
  FOnline->OnWifi = [this] { ShowLanSetup(); };
  FOnline->OnCancel = [this] { OnlineCancelWaiting(); };
  FOnline->OnShare = [this] {
    // Without a transport, or before the transport knows a code, the info is empty and nothing is
    // shared.
    const TTransportInfo info = FOnlineTransport ? FOnlineTransport->Info() : TTransportInfo{};
    if (info.Code.empty()) return;
    const TPlayerProfile* p = FProfiles.GetActive();
    const std::string text =
        Fmt("Zahraj si se mnou Keelwright přes internet: Online › Připojit kódem %s (%s)",
            info.Code, FormatCallSign(p ? p->OnlineCallSign : std::string()));
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(Q(text));
    ShowInfo(QStringLiteral("🤝 Kód hry"),
             Q("Pozvánka s kódem " + info.Code + " je ve schránce."), 3, mkInfo);
  };
  FOnline->OnList = [this](TOnlineListKind AKind) { OnlineOpenList(AKind); };
  FOnline->OnListAction = [this](int AIndex, int AButton) { OnlineListAction(AIndex, AButton); };
  FOnline->OnFriendAdd = [this](const QString& AText) { OnlineFriendAdd(AText); };
  FOnline->OnReplayCode = [this] { OnlineFetchReplay(FOnline->ReplayCodeText()); };
  // The intervals are 15 s for the inbox, 10 s for the lobby, 3 s for the rematch check and 1 s
  // for the clock.
  FInboxTimer.setInterval(15000);
  connect(&FInboxTimer, &QTimer::timeout, this, [this] { OnlineInboxPoll(); });
  FInboxTimer.start();
  FLobbyTimer.setInterval(10000);
  connect(&FLobbyTimer, &QTimer::timeout, this, [this] { OnlineLobbyPoll(); });
  FRematchTimer.setInterval(3000);
  connect(&FRematchTimer, &QTimer::timeout, this, [this] { OnlineRematchTick(); });
  FOnlineTimer.setInterval(1000);
  connect(&FOnlineTimer, &QTimer::timeout, this, [this] { OnlineClockTick(); });
}

// The frame is built on the first visit. Each refresh started below is a separate job whose answer
// arrives later and independently.
void TFormMain::ShowOnline() {
  if (!FOnline) CreateOnlineFrame();
  SetUIMode(0);
  FMenuBar->hide();
  FOnline->ShowMain();
  FStack->setCurrentWidget(FOnline);
  OnlineRefreshAccount();
  SetStatus(QStringLiteral("Online — hra přes internet"));
  OnlineInboxPoll();
  OnlineLadderPreview();
  if (!FLobbyTimer.isActive()) FLobbyTimer.start();
  // A game older than the service's minimum hears so at once, not at its first start.
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(), [](TOnlineClient& c) { return c.AppInfo(); },
      [this](TOnlineResult r) {
        // A failed answer still counts when its error says an update is required. Other failures
        // are ignored.
        const bool forced = r.Err == oeUpdateRequired;
        if (!r.Ok && !forced) return;
        const std::string own(kAppVersion);
        AddLog(Fmt("Online: server min. verze „%s“, ty v%s", r.MinVer, own));
        const std::string text = OnlineVersionText(r.MinVer, own, forced);
        // The notice is shown only while the online screen is still current, so a late answer does
        // not pull the player out of another screen.
        if (text.empty() || !FOnline || FStack->currentWidget() != FOnline) return;
        AddLog("Online: " + text);
        // No store link for this platform: back to the menu with the text.
        ShowMenu();
        ShowInfo(QStringLiteral("⬆ Aktualizuj hru"), Q(text), 0, mkWarning);
      });
}

// Backs out one level at a time: an open list first, then the options view unless the waiting card
// is up, then any wait before returning to the menu. False means the online screen was not
// current.
bool TFormMain::OnlineBack() {
  if (!FOnline || FStack->currentWidget() != FOnline) return false;
  if (FOnline->ListOpen()) {
    FOnline->CloseList();
    return true;
  }
  if (FOnline->OptionsOpen() && !FOnline->WaitingShown()) {
    FOnline->ShowMain();
    return true;
  }
  if (FNetWaiting) OnlineCancelWaiting();
  ShowMenu();
  return true;
}

void TFormMain::OnlineRefreshAccount() {
  if (!FOnline) return;
  const TPlayerProfile* p = FProfiles.GetActive();
  FOnline->SetAccountText(Q(OnlineAccountCardText(p, CaptainLevelOf(p), FOnlineRating)));
  // If the stored rating belongs to another profile, or there is no profile, the ladder preview
  // returns to its default text.
  if (!p || p->Id != FOnlineRating.ProfileId) FOnline->SetLadderPreview(Q(kLadderPreviewDefault));
}

// ---- the account ----------------------------------------------------------------------------

void TFormMain::OnlineDialog(const TOnlineDialog& ADialog) {
  const QString title = Q(ADialog.Title), text = Q(ADialog.Text);
  // Each dialog kind becomes an info box, a question or an input. Their buttons lead to the next
  // account step, and odNone or any other kind shows nothing.
  switch (ADialog.Kind) {
    case odInfo:
      ShowInfo(title, text, 0, mkInfo);
      break;
    case odOfferFreeNum: {
      const TPlayerProfile* p = FProfiles.GetActive();
      const std::string name = p ? p->Name : std::string();
      const std::int32_t num = ADialog.FreeNum;
      // Name and number are captured now, so the registration uses the values from the moment the
      // question was shown.
      ShowAsk(title, text, QStringLiteral("Použít"), QStringLiteral("Zrušit"),
              [this, name, num] { OnlineRegister(name, num); });
      break;
    }
    case odCreateOrCode:
      ShowAsk(
          title, text, QStringLiteral("Založit"), QStringLiteral("Zrušit"),
          [this] { OnlineCreateAccount(); }, nullptr, QStringLiteral("Kód obnovy"),
          [this] { OnlineAskRecovery(); });
      break;
    case odAccount:
      ShowAsk(
          title, text, QStringLiteral("Sdílet kód"), QStringLiteral("Zavřít"),
          [this] {
            const TPlayerProfile* p = FProfiles.GetActive();
            if (!p || !HasOnlineAccount(*p)) return;
            // The player asked for it: the one place the code leaves the profile.
            if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(Q(RecoveryCode(*p)));
            ShowInfo(QStringLiteral("🌐 Kód obnovy"), QStringLiteral("Kód obnovy je ve schránce."),
                     3, mkInfo);
          },
          nullptr, QStringLiteral("Jiný účet"), [this] { OnlineAskRecovery(); });
      break;
    case odAskShortName: {
      const TPlayerProfile* p = FProfiles.GetActive();
      // Without a profile, the number defaults to 0.
      const std::int32_t num = p ? p->NetId : 0;
      ShowInput(title, text, Q(ADialog.DefaultInput),
                [this, num](const QString& AName) { OnlineRegister(AName.toStdString(), num); });
      break;
    }
    default:
      break;
  }
}

void TFormMain::OnlineAccountClick() {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p) return;
  // Without an account, the dialog for creating one opens. With one, RunLadder checks the account
  // on the worker, and the answer goes to ApplyShowAccount together with FOnlineRating.
  if (!HasOnlineAccount(*p)) {
    OnlineDialog(AccountButtonNoAccount(*p));
    return;
  }
  SetStatus(Q("🌐 Ověřuji online účet " + FormatCallSign(p->OnlineCallSign) + "…"));
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [id = p->Id, token = p->OnlineToken, cs = p->OnlineCallSign](TOnlineClient& c) {
        return RunLadder(c, id, token, cs);
      },
      [this](TLadderOutcome o) {
        OnlineDialog(ApplyShowAccount(o, FOnlineRating));
        OnlineRefreshAccount();
      });
}

void TFormMain::OnlineCreateAccount() {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p) return;
  const TOnlineDialog ask = CreateAccountStart(*p);
  // CreateAccountStart may first need to ask something. Only when it returns odNone does
  // registration proceed with the profile's own name and number.
  if (ask.Kind != odNone) {
    OnlineDialog(ask);
    return;
  }
  OnlineRegister(p->Name, p->NetId);
}

void TFormMain::OnlineRegister(const std::string& AName, std::int32_t ANum) {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p) return;
  // The name is checked locally, before any request is made.
  const TOnlineDialog bad = CheckRegisterName(AName);
  if (bad.Kind != odNone) {
    OnlineDialog(bad);
    return;
  }
  SetStatus(Q("🌐 Registruji " + CleanOnlineName(AName) + "…"));
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [id = p->Id, name = AName, ANum](TOnlineClient& c) { return RunRegister(c, id, name, ANum); },
      [this](TRegisterOutcome o) {
        std::string line;
        // ApplyRegister may fill a log line. The account card is refreshed before the dialog
        // opens, so it is current behind it.
        const TOnlineDialog d = ApplyRegister(FProfiles, o, line);
        if (!line.empty()) AddLog(line);
        OnlineRefreshAccount();
        OnlineDialog(d);
      });
}

void TFormMain::OnlineAskRecovery() {
  const TPlayerProfile* p = FProfiles.GetActive();
  const QClipboard* cb = QGuiApplication::clipboard();
  // The profile's own code is passed only when it has an account. RecoveryDefault chooses the
  // input's default from it and the clipboard text.
  const std::string own = p && HasOnlineAccount(*p) ? RecoveryCode(*p) : std::string();
  ShowInput(QStringLiteral("🌐 Kód obnovy"),
            QStringLiteral("Kód ve tvaru Jméno07:… (na původním zařízení Profil › Online účet › "
                           "Sdílet kód obnovy)."),
            Q(RecoveryDefault(cb ? cb->text().toStdString() : std::string(), own)),
            [this](const QString& ACode) { OnlineRecover(ACode.toStdString()); });
}

void TFormMain::OnlineRecover(const std::string& ACode) {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p) return;
  const TOnlineDialog bad = CheckRecoveryCode(ACode);
  if (bad.Kind != odNone) {
    OnlineDialog(bad);
    return;
  }
  std::string cs, token;
  // A code that passed the check but does not split into call sign and token stops here without a
  // message.
  if (!ParseRecoveryCode(ACode, cs, token)) return;
  SetStatus(QStringLiteral("🌐 Ověřuji kód obnovy…"));
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [id = p->Id, token, cs](TOnlineClient& c) { return RunLadder(c, id, token, cs); },
      [this](TLadderOutcome o) {
        std::string line;
        const TOnlineDialog d = ApplyRecover(FProfiles, o, FOnlineRating, line);
        if (!line.empty()) AddLog(line);
        OnlineRefreshAccount();
        OnlineDialog(d);
      });
}

void TFormMain::OnlineSyncName() {
  const TPlayerProfile* p = FProfiles.GetActive();
  // Runs only for a profile with an account whose online name NeedsRename reports as out of date.
  if (!p || !HasOnlineAccount(*p) || !NeedsRename(*p)) return;
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [profile = *p](TOnlineClient& c) { return RunRename(c, profile); },
      [this](TRenameOutcome o) {
        std::string line;
        const TOnlineDialog d = ApplyRename(FProfiles, o, line);
        if (!line.empty()) AddLog(line);
        OnlineRefreshAccount();
        if (d.Kind == odOfferFreeNum) {
          // "Použít": the profile takes the free code, then the name is synchronised again.
          const std::int32_t num = d.FreeNum;
          ShowAsk(Q(d.Title), Q(d.Text), QStringLiteral("Použít"), QStringLiteral("Zrušit"),
                  [this, num] {
                    // The active profile is looked up again, since it may have changed while the
                    // question was open. OnlineSyncName then starts a new rename with the stored
                    // number.
                    TPlayerProfile* now = FProfiles.GetActive();
                    if (!now) return;
                    now->NetId = num;
                    SaveProfiles();
                    OnlineSyncName();
                  });
          return;
        }
        OnlineDialog(d);
      });
}

// ---- lists ------------------------------------------------------------------------------------

void TFormMain::OnlineOpenList(int AKind, bool ASilent) {
  const TPlayerProfile* p = FProfiles.GetActive();
  // Lists need an account, so without one the account flow opens instead.
  if (!p || !HasOnlineAccount(*p)) {
    OnlineAccountClick();
    return;
  }
  const auto kind = static_cast<TOnlineListKind>(AKind);
  // ASilent refreshes in place without reopening the list. Polls and friend edits use it this way.
  if (!ASilent) FOnline->OpenList(kind);
  const TOnlineOwnBuild own = OwnOnlineBuild();
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [kind, own, token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        TListOutcome o;
        switch (kind) {
          case olFriends: {
            std::vector<TOnlinePlayer> f;
            o.R = c.FriendsList(f);
            o.L = FriendsRows(f);
            break;
          }
          case olInvites: {
            std::vector<TOnlineGameBrief> games;
            o.R = c.Inbox(o.Invites, games);
            o.L = InviteRows(o.Invites, own);
            break;
          }
          case olLobby: {
            std::vector<TOnlineLobbyGame> g;
            o.R = c.Lobby(own.Rules, g);
            // The lobby call also leaves running games, the private game count and bot info on the
            // client, and they are read right after it.
            o.L = LobbyRows(g, c.LastRunning, c.LastPrivateRunning, own);
            o.Bot = c.LastBot;
            break;
          }
          case olLadder: {
            std::vector<TOnlineLadderRow> top;
            o.R = c.Ladder(top, o.Me, o.MeFound);
            o.L = LadderRows(top, o.Me, o.MeFound);
            o.Preview = LadderPreview(top, o.Me, o.MeFound);
            break;
          }
          case olGames: {
            std::vector<TOnlineGame> g;
            o.R = c.MyGames(g);
            o.L = MyGamesRows(g);
            break;
          }
          case olReplays: {
            std::vector<TOnlineReplay> r;
            o.R = c.ReplayMine(r);
            o.L = ReplayRows(r);
            break;
          }
          default:
            break;
        }
        o.L.Kind = kind;
        return o;
      },
      [this, kind, id = p->Id](TListOutcome o) {
        if (!FOnline) return;
        if (!o.R.Ok) {
          // A failed list goes to ListFailed. A good one first updates bot info, the invite count
          // or the stored rating and preview, then fills the list.
          FOnline->ListFailed(kind, OnlineResultText(o.R));
          return;
        }
        if (kind == olLobby) FOnline->SetBotInfo(o.Bot);
        if (kind == olInvites) FOnline->SetInvites(static_cast<int>(o.Invites.size()));
        if (kind == olLadder && o.MeFound) {
          FOnlineRating = {id, o.Me.Elo, o.Me.Rank};
          FOnline->SetLadderPreview(Q(o.Preview));
        }
        FOnline->FillList(o.L);
      });
}

void TFormMain::OnlineListAction(int AIndex, int AButton) {
  if (!FOnline) return;
  // Rows are taken from the list the frame shows, so the index refers to what the player saw.
  // Out-of-range indices are ignored.
  const TOnlineList& l = FOnline->Shown();
  if (AIndex < 0 || AIndex >= static_cast<int>(l.Rows.size())) return;
  const std::string key = l.Rows[static_cast<size_t>(AIndex)].Key;
  switch (l.Kind) {
    case olFriends:
      // Button 1 on a friend starts an invitation. Any other button removes the friend and reloads
      // the list silently if it is still the friends list.
      if (AButton == 1) {
        OnlineStart(omFriend, {}, key);
        return;
      }
      if (const TPlayerProfile* p = FProfiles.GetActive()) {
        RunOnlineJob(
            Online(), AppUiQueue(), FOnlineLife.Watch(),
            [key, token = p->OnlineToken](TOnlineClient& c) {
              c.Token = token;
              return c.FriendRemove(key);
            },
            [this](TOnlineResult r) {
              if (!r.Ok)
                ShowInfo(QStringLiteral("👥 Přátelé"), Q(OnlineResultText(r)), 0, mkWarning);
              if (FOnline && FOnline->ListKind() == olFriends) OnlineOpenList(olFriends, true);
            });
      }
      return;
    case olInvites:
    case olLobby:
      // For invitations and lobby games, the row key is a game code to join. An empty key does
      // nothing.
      if (!key.empty()) OnlineStart(omCode, key);
      return;
    case olGames:
      // A rematch: an invitation for the last opponent.
      if (!key.empty()) OnlineStart(omFriend, {}, key);
      return;
    case olReplays:
      // For replays, the key is the replay code, which OnlineFetchReplay checks before use.
      OnlineFetchReplay(Q(key));
      return;
    default:
      return;
  }
}

void TFormMain::OnlineFriendAdd(const QString& ACallSign) {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p || !HasOnlineAccount(*p)) return;
  // The typed call sign is normalised first. An empty result sends no request.
  const std::string cs = NormalizeCallSign(ACallSign.toStdString());
  if (cs.empty()) return;
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [cs, token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        return c.FriendAdd(cs);
      },
      [this](TOnlineResult r) {
        if (!r.Ok) {
          ShowInfo(QStringLiteral("👥 Přátelé"), Q(OnlineResultText(r)), 0, mkWarning);
          return;
        }
        if (FOnline && FOnline->ListKind() == olFriends) OnlineOpenList(olFriends, true);
      });
}

void TFormMain::OnlineLadderPreview() {
  const TPlayerProfile* p = FProfiles.GetActive();
  // FLadderBusy keeps a second preview from starting while one is outstanding. The answer clears
  // it before any early return.
  if (!p || !HasOnlineAccount(*p) || FLadderBusy) return;
  FLadderBusy = true;
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        TListOutcome o;
        std::vector<TOnlineLadderRow> top;
        o.R = c.Ladder(top, o.Me, o.MeFound);
        o.Preview = LadderPreview(top, o.Me, o.MeFound);
        return o;
      },
      [this, id = p->Id](TListOutcome o) {
        FLadderBusy = false;
        if (!o.R.Ok || !FOnline) return;
        const TPlayerProfile* now = FProfiles.GetActive();
        if (!now || now->Id != id) return;  // another captain meanwhile
        if (o.MeFound) FOnlineRating = {id, o.Me.Elo, o.Me.Rank};
        FOnline->SetLadderPreview(Q(o.Preview));
        OnlineRefreshAccount();
      });
}

void TFormMain::OnlineInboxPoll() {
  const TPlayerProfile* p = FProfiles.GetActive();
  // The poll counts as shown only while the menu or the online screen is current.
  const bool shown =
      FStack->currentWidget() == FMenu || (FOnline && FStack->currentWidget() == FOnline);
  if (!p || !HasOnlineAccount(*p)) {
    // Without an account there is nothing to poll, and tile 7's badge is cleared.
    FMenu->SetTileBadge(7, QString());
    return;
  }
  // No poll while an earlier one is outstanding, a network game or wait is on, or neither screen
  // is current.
  if (FInboxBusy || FBattle.FNetGame || FNetWaiting || !shown) return;
  FInboxBusy = true;
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        TListOutcome o;
        std::vector<TOnlineGameBrief> games;
        o.R = c.Inbox(o.Invites, games);
        return o;
      },
      [this](TListOutcome o) {
        FInboxBusy = false;
        if (!o.R.Ok) return;
        const int n = static_cast<int>(o.Invites.size());
        if (FOnline) FOnline->SetInvites(n);
        FMenu->SetTileBadge(7, n > 0 ? QStringLiteral("✉ %1").arg(n) : QString());
        // FInviteSeen is the highest game id already announced. With seen 40 and invitations 38
        // and 45, 45 is announced and becomes the new mark.
        std::int64_t top = FInviteSeen;
        std::string from;
        for (const TOnlineInvite& i : o.Invites)
          // The awaited rematch partner's invitation is accepted by the rematch, not announced.
          if (i.GameId > top && !SameCallSign(i.FromCallSign, FRematchPartner)) {
            top = i.GameId;
            from = FormatCallSign(i.FromCallSign);
          }
        // Nothing is announced while a message box is up or a game or wait is on. FInviteSeen then
        // stays, so a later poll can announce the same invitation.
        if (top <= FInviteSeen || FMsg->isVisible() || FBattle.FNetGame || FNetWaiting) return;
        FInviteSeen = top;
        AddLog("Online: pozvánka od " + SafePeerName(from));
        ShowAsk(QStringLiteral("✉ Pozvánka"), Q(SafePeerName(from) + " tě zve ke hře."),
                QStringLiteral("✉ Pozvánky"), QStringLiteral("Teď ne"), [this] {
                  if (FStack->currentWidget() != FOnline) ShowOnline();
                  OnlineOpenList(olInvites);
                });
      });
}

void TFormMain::OnlineLobbyPoll() {
  // With the lobby list open and no wait on, the poll only refreshes that list. While waiting with
  // the card up, it builds a summary of who else waits and who is playing.
  if (!FOnline || FStack->currentWidget() != FOnline || FLobbyBusy || FBattle.FNetGame) return;
  if (FOnline->ListKind() == olLobby && !FNetWaiting) {
    OnlineOpenList(olLobby, true);
    return;
  }
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!FNetWaiting || !FOnline->WaitingShown() || !p || !HasOnlineAccount(*p)) return;
  FLobbyBusy = true;
  const TOnlineOwnBuild own = OwnOnlineBuild();
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [own, token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        TListOutcome o;
        std::vector<TOnlineLobbyGame> g;
        o.R = c.Lobby(own.Rules, g);
        o.Bot = c.LastBot;
        std::vector<std::string> hosts;
        for (const TOnlineLobbyGame& x : g)
          if (x.MapHash == own.MapHash) hosts.push_back(FormatCallSign(x.HostCallSign));
        std::string line;
        if (hosts.empty()) {
          line = "📜 V Lobby teď nikdo jiný nečeká";
        } else {
          std::string names;
          // At most three names are listed. Five hosts show the count 5, three names and " …".
          for (size_t i = 0; i < hosts.size() && i < 3; ++i)
            names += (i ? ", " : "") + SafePeerName(hosts[i]);
          if (hosts.size() > 3) names += " …";
          line = Fmt("📜 V Lobby čeká %d: %s", static_cast<int>(hosts.size()), names);
        }
        if (!c.LastRunning.empty()) {
          std::string pairs;
          for (size_t i = 0; i < c.LastRunning.size() && i < 3; ++i) {
            const TOnlineRunningGame& r = c.LastRunning[i];
            pairs += (i ? ", " : "") + SafePeerName(FormatCallSign(r.ACallSign)) + " × " +
                     SafePeerName(FormatCallSign(r.BCallSign)) + (r.Bot ? " 🤖" : "");
          }
          if (c.LastRunning.size() > 3) pairs += " …";
          line += Fmt("\n🎮 Právě hrají (%d): %s", static_cast<int>(c.LastRunning.size()), pairs);
        }
        // The private game count is added only when above zero.
        if (c.LastPrivateRunning > 0) line += Fmt("\n🔒 soukromých her: %d", c.LastPrivateRunning);
        o.Preview = line;
        return o;
      },
      [this](TListOutcome o) {
        FLobbyBusy = false;
        if (!o.R.Ok || !FOnline) return;
        FOnline->SetBotInfo(o.Bot);
        // The summary is shown only if the wait and its card are still on when the answer arrives.
        if (FNetWaiting && FOnline->WaitingShown()) FOnline->SetWaitingExtra(o.Preview);
      });
}

// ---- starting games ---------------------------------------------------------------------------

void TFormMain::OnlineStart(int AMode, const std::string& ACode, const std::string& AInvite) {
  TBattleScreenState& b = FBattle;
  // No new game starts while a battle animates, the AI thinks or a waiting card is already shown.
  if (b.FAnimating || b.FAIThinking || (FOnline && FOnline->WaitingShown())) return;
  // Everything below runs inside the callback given to ConfirmDropSuspended, so the start happens
  // only when that callback is called.
  ConfirmDropSuspended([this, AMode, ACode, AInvite] {
    const TPlayerProfile* p = FProfiles.GetActive();
    if (!p || !HasOnlineAccount(*p)) {
      OnlineAccountClick();
      return;
    }
    if (!FOnline) CreateOnlineFrame();
    if (FStack->currentWidget() != FOnline) ShowOnline();
    TBattleScreenState& bs = FBattle;
    const auto mode = static_cast<TOnlineMode>(AMode);
    // The last game's controller says goodbye before a new one starts.
    if (FNetBattle && !FNetLeft) FNetBattle->Leave("new");
    // The previous game's state is dropped and the per-game flags reset. FNetAttempt counts up
    // once per start.
    DropNetGame();
    FNetLeft = false;
    FNetVoidSeen = false;
    FNetResumeAI = false;
    FNetRemoteName.clear();
    ++FNetAttempt;
    FOnlineMode = AMode;
    FOnlineInvite = AInvite;
    // A bot is allowed only in a public game and only when the frame's option allows it.
    FOnlineBotOk = mode == omPublic && FOnline->PublicBotOk();
    FOnlineMission = FOnline->MissionId();
    const TMissionDef m = GetMission(FOnlineMission);
    // The turn time depends on the ship counts of owners 1 and 2 in the chosen mission and on the
    // frame's pace.
    FOnlineTurnSecs = OnlineTurnSeconds(ShipsOf(m, 1), ShipsOf(m, 2), FOnline->Pace());
    // The client carries this captain's token for the game's requests.
    Online().Enqueue(
        [w = FOnlineWorker.get(), token = p->OnlineToken] { w->Client().Token = token; });
    // The transport uses the same worker and UI queue and carries the rules and mission-set
    // fingerprints. FNetBattle is built on top of it, so the transport must exist first.
    FOnlineTransport = TOnlineTransport::Create(Online(), AppUiQueue(), 1, RulesFingerprint(),
                                                MissionSetFingerprint(std::string(kAppVersion)),
                                                mode == omPublic, FOnlineBotOk);
    FNetBattle = std::make_unique<TNetBattle>(*FNetHost, *FOnlineTransport);
    FOnlineTransport->SetOnRebuild([this](const TOnlineRebuild& r) { OnlineRebuild(r); });
    bs.FCurrentMissionId = FOnlineMission;
    bs.FBonusesOn = false;
    bs.FCustomActive = false;

    // CaptainFlag is clamped to 0..4 to index CaptainColors. The colour is sent without its top
    // byte, so 0xFF38BDF8 becomes 0x38BDF8.
    const TColor flag = CaptainColors[static_cast<size_t>(std::clamp(CaptainFlag(), 0, 4))];
    TNetSetup setup;
    setup.MissionId = FOnlineMission;
    setup.Bonuses = false;
    setup.HostLvl = CaptainLevelOf(p);
    setup.HostAvatar = p->AvatarIdx;
    // An owner set by OnlineRematch takes precedence once over the frame's choice and is then
    // cleared.
    setup.HostOwner = FRematchOwner ? FRematchOwner : FOnline->HostOwner();
    FRematchOwner = 0;
    setup.Rules = RulesFingerprint();
    setup.MapHash = MissionFingerprint(m);
    setup.AppVersion = std::string(kAppVersion);
    setup.HostCol = static_cast<std::int32_t>(flag & 0xFFFFFF);
    TNetSideInfo me;
    me.Lvl = CaptainLevelOf(p);
    me.Avatar = p->AvatarIdx;
    me.Rules = RulesFingerprint();
    me.Name = FormatCallSign(p->OnlineCallSign);
    me.App = std::string(kAppVersion);
    me.Col = static_cast<std::int32_t>(flag & 0xFFFFFF);

    // The waiting flag and card are set before the request. A failed request undoes both right
    // after.
    FNetWaiting = true;
    FOnline->ShowWaiting(WaitingCardFor(mode, AInvite, 0, mode == omCode ? ACode : std::string(),
                                        FOnlineMission, FOnlineTurnSecs, FOnlineBotOk,
                                        FOnline->BotInfo()));
    AddLog(OnlineStartLog(mode, ACode, FOnlineBotOk, p->OnlineCallSign, FOnlineMission,
                          FOnlineTurnSecs));
    std::string code;
    bool ok = false;
    // Quick match and code joining each have their own call. Friend and public games both host,
    // with a friend's call sign passed in AInvite.
    switch (mode) {
      case omQuick:
        ok = FNetBattle->QuickMatch(setup, me, FOnlineTurnSecs);
        break;
      case omCode:
        ok = FNetBattle->JoinGame(ACode, me);
        break;
      default:
        ok = FNetBattle->HostGame(setup, me, FOnlineTurnSecs, code, AInvite);
        break;
    }
    if (!ok) {
      FNetWaiting = false;
      FOnline->HideWaiting();
    }
  });
}

void TFormMain::OnlineRematch() {
  // The player who hosted the last game invites the partner with the sides swapped. The other
  // player waits up to a minute for that invitation, which OnlineRematchTick checks. A partner
  // whose name starts with AIBot gets a quick game instead.
  const std::string partner = FOnlineOpp;
  if (partner.empty()) return;
  if (QString::fromStdString(partner).startsWith(QStringLiteral("AIBot"), Qt::CaseInsensitive)) {
    AddLog("Online: znovu proti AI Botovi — Rychlá hra");
    OnlineStart(omQuick);
    return;
  }
  const std::string shown = SafePeerName(FormatCallSign(partner));
  if (FOnlineWasHost) {
    AddLog("Online: odveta — pozvánka pro " + shown + " (strany prohozené)");
    // Owner 1 becomes 2, and any other owner becomes 1.
    FRematchOwner = FOnlineOwnOwner == 1 ? 2 : 1;
    OnlineStart(omFriend, {}, partner);
    return;
  }
  AddLog("Online: odveta — čekám na pozvánku od " + shown);
  FRematchPartner = partner;
  // The deadline is 60000 ms after now on FClock.
  FRematchDeadline = FClock.elapsed() + 60000;
  TWaitingCard card;
  card.Title = "🔁 Odveta";
  card.Text =
      Fmt("Čekám na pozvánku od %s — odvetu zakládá ten, kdo zakládal minulou hru (nejvýš "
          "1 min).",
          shown);
  FOnline->ShowWaiting(card);
  FRematchTimer.start();
}

void TFormMain::OnlineRematchTick() {
  // The timer stops itself once the rematch wait has ended by any path: no partner left, no card,
  // a game started, or another wait on.
  if (FRematchPartner.empty() || !FOnline || !FOnline->WaitingShown() || FBattle.FNetGame ||
      FNetWaiting) {
    FRematchTimer.stop();
    return;
  }
  const std::string shown = SafePeerName(FormatCallSign(FRematchPartner));
  // Past the deadline, the wait ends with a message suggesting other ways to play.
  if (FClock.elapsed() > FRematchDeadline) {
    FRematchPartner.clear();
    FRematchTimer.stop();
    FOnline->HideWaiting();
    AddLog("Online: odveta — pozvánka nepřišla");
    ShowInfo(QStringLiteral("🔁 Odveta"),
             Q(shown + " odvetu nezaložil — zkus ⚡ Hrát, nebo ho pozvi z 👥 Přátel."), 0, mkInfo);
    return;
  }
  const TPlayerProfile* p = FProfiles.GetActive();
  // FRematchBusy skips a tick while the previous inbox request is still outstanding.
  if (FRematchBusy || !p || !HasOnlineAccount(*p)) return;
  FRematchBusy = true;
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        TListOutcome o;
        std::vector<TOnlineGameBrief> games;
        o.R = c.Inbox(o.Invites, games);
        return o;
      },
      [this](TListOutcome o) {
        FRematchBusy = false;
        if (!o.R.Ok || FRematchPartner.empty() || !FOnline || !FOnline->WaitingShown()) return;
        const TOnlineOwnBuild own = OwnOnlineBuild();
        // Accepts the first invitation from the partner whose rules and map hash match this build.
        // Any other invitation is skipped.
        for (const TOnlineInvite& i : o.Invites) {
          if (!SameCallSign(i.FromCallSign, FRematchPartner) || i.Rules != own.Rules ||
              i.MapHash != own.MapHash)
            continue;
          const std::string from = SafePeerName(FormatCallSign(FRematchPartner));
          FRematchPartner.clear();
          FRematchTimer.stop();
          FOnline->HideWaiting();
          AddLog("Online: odveta — přijímám pozvánku od " + from);
          // The invitation's code is joined through OnlineStart, the same path a typed code takes.
          OnlineStart(omCode, i.Code);
          return;
        }
      });
}

void TFormMain::OnlineWaitingUpdate(const TTransportInfo& AInfo) {
  // Rebuilds the waiting card with the game id and code the transport now reports. It is ignored
  // when no wait is on.
  if (!FOnline || !FNetWaiting) return;
  FOnline->ShowWaiting(WaitingCardFor(static_cast<TOnlineMode>(FOnlineMode), FOnlineInvite,
                                      AInfo.GameId, AInfo.Code, FOnlineMission, FOnlineTurnSecs,
                                      FOnlineBotOk, FOnline->BotInfo()));
}

void TFormMain::OnlineCancelWaiting() {
  // Cancels a rematch wait and a game wait alike. The controller is told to leave only while no
  // network game has started, and FNetLeft records that it has left.
  if (FOnline) FOnline->HideWaiting();
  FRematchPartner.clear();
  FRematchTimer.stop();
  FNetWaiting = false;
  if (FNetBattle && FOnlineTransport && !FBattle.FNetGame) {
    FNetLeft = true;
    FNetBattle->Leave("cancel");
  }
  AddLog("Online: čekání zrušeno");
}

void TFormMain::OnlineLeaveNow(const std::string& AReason) {
  // Leaves at most once per game, guarded by FNetLeft, then blocks on the worker's Flush(3000)
  // before clearing the waiting flag.
  if (!FOnlineTransport || !FNetBattle) return;
  if (!FNetLeft) {
    FNetLeft = true;
    FNetBattle->Leave(AReason);
  }
  // The leave was queued before this marker: waiting for it waits for the leave.
  if (FOnlineWorker) FOnlineWorker->Flush(3000);
  FNetWaiting = false;
}

// ---- shared replays ---------------------------------------------------------------------------

void TFormMain::OnlineFetchReplay(const QString& AText) {
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p || !HasOnlineAccount(*p)) {
    ShowInfo(QStringLiteral("⬇ Kód záznamu"),
             QStringLiteral("Nejdřív online účet (Profil › 🌐 Online účet)."), 0, mkInfo);
    return;
  }
  // The code is taken from whatever text was given, such as a pasted invitation line, before the
  // format check.
  const std::string code = ExtractGameCode(AText.toStdString());
  // Only a code of six letters and digits may become part of a file name.
  if (!SafeReplayCode(code)) {
    ShowInfo(QStringLiteral("⬇ Kód záznamu"),
             QStringLiteral("Kód má 6 znaků (písmena a číslice), např. K7QX2M."), 0, mkInfo);
    return;
  }
  SetStatus(Q("⬇ Stahuji záznam " + code + "…"));
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [code, token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        std::pair<TOnlineResult, TOnlineReplay> out;
        out.first = c.ReplayGet(code, out.second);
        return out;
      },
      [this, code](std::pair<TOnlineResult, TOnlineReplay> got) {
        if (!got.first.Ok) {
          ShowInfo(QStringLiteral("⬇ Záznamy"),
                   Q("Nic nestaženo.\n⚠" + code + ": " + OnlineResultText(got.first)), 0,
                   mkWarning);
          return;
        }
        std::string text, err, info;
        TReplay r;
        // Reading succeeds only if unpacking, JSON reading and at least one frame all succeed.
        // Verify must then pass as well.
        const bool read = UnpackReplayText(got.second.Data, text) && r.FromJson(JsonParse(text)) &&
                          !r.Frames.empty();
        if (!read || !r.Verify(info)) {
          ShowInfo(QStringLiteral("⬇ Záznamy"), Q("Nic nestaženo.\n⚠" + code + ": poškozená data"),
                   0, mkWarning);
          return;
        }
        // A replay without a creation time gets the current local time before its file name is
        // built.
        if (!r.Created.IsSet()) r.Created = TLocalDateTime::Now();
        const std::string path = ReplayFileName(r, code);
        // An empty path or a failed save reports err and keeps nothing.
        if (path.empty() || !r.SaveToFile(path, err)) {
          ShowInfo(QStringLiteral("⬇ Záznamy"), Q("Nic nestaženo.\n⚠" + code + ": " + err), 0,
                   mkWarning);
          return;
        }
        // Title and sender pass through SafePeerName before they reach the log and the question.
        const std::string line = "\n" + code + " — " + SafePeerName(got.second.Title, 120) + " (" +
                                 SafePeerName(FormatCallSign(got.second.FromCallSign)) + ")";
        AddLog("⬇ Záznamy stažené ze serveru:" + line);
        ShowAsk(QStringLiteral("⬇ Záznamy"), Q("Staženo do Záznamů:" + line),
                QStringLiteral("▶ Přehrát"), QStringLiteral("Zavřít"),
                [this, path] { OpenReplayFile(path); });
      });
}

void TFormMain::OnlineUploadReplay() {
  // Uploads the last saved replay, FLastReplay, packed as text. A packed size over 24000 bytes is
  // refused before any request.
  const TPlayerProfile* p = FProfiles.GetActive();
  if (!p || !HasOnlineAccount(*p)) {
    ShowInfo(QStringLiteral("🌐 Záznamy"),
             QStringLiteral("Nejdřív online účet (Profil › 🌐 Online účet)."), 0, mkInfo);
    return;
  }
  TReplay r;
  if (FLastReplay.empty() || !r.LoadFromFile(FLastReplay)) {
    ShowInfo(QStringLiteral("🌐 Záznamy"), QStringLiteral("Nic k nahrání."), 0, mkInfo);
    return;
  }
  const std::string packed = PackReplayText(JsonDump(r.ToJson()));
  if (packed.size() > 24000) {
    ShowInfo(QStringLiteral("🌐 Záznamy"),
             Q(Fmt("Nic k nahrání.\n%s: %d B > %d B", FLastReplay, static_cast<int>(packed.size()),
                   24000)),
             0, mkInfo);
    return;
  }
  const std::string title = ReplayShareTitle(r);
  SetStatus(QStringLiteral("🌐 Nahrávám…"));
  RunOnlineJob(
      Online(), AppUiQueue(), FOnlineLife.Watch(),
      [title, packed, token = p->OnlineToken](TOnlineClient& c) {
        c.Token = token;
        std::pair<TOnlineResult, std::string> out;
        TUtcDays expires = 0;
        // The expiry from the service is read into a local and not used further here.
        out.first = c.ReplayUpload(title, packed, out.second, expires);
        return out;
      },
      [this, title](std::pair<TOnlineResult, std::string> up) {
        if (!up.first.Ok) {
          std::string text = OnlineResultText(up.first);
          // A rate limit adds the wait in minutes, derived from RetryAfter.
          if (up.first.Err == oeRateLimited)
            text += Fmt(" Zkus to za %d min (nahráno 0 z 1).", RetryMinutes(up.first.RetryAfter));
          ShowInfo(QStringLiteral("🌐 Záznamy"), Q(text), 0, mkWarning);
          return;
        }
        // A code that is not one of ours is not passed on.
        if (!SafeReplayCode(up.second)) return;
        FOnlineReplayCode = up.second;
        // The clipboard gets the code, two spaces, the title and a CRLF.
        if (QClipboard* cb = QGuiApplication::clipboard())
          cb->setText(Q(up.second + "  " + title + "\r\n"));
        AddLog("Online: záznam nahrán pod kódem " + up.second);
        SetStatus(Q("☁ Záznam nahrán: " + up.second));
        ShowInfo(QStringLiteral("🌐 Záznamy"), Q("\n" + up.second + " — " + title), 0, mkInfo);
      });
}

}  // namespace kel
