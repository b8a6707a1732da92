/*
 * Runs one networked game against the online service on the worker thread. Each public operation
 * queues a job, and the job calls the client through Call, which handles retries and back-off.
 * Every successful answer is a whole game snapshot, which goes to Apply. Apply compares the
 * snapshot with TWork's counters (LastSeq, LastEmote, DeliveredTurn, MovedIn), posts only the new
 * opponent actions, half-turn ends, emotes and status changes to the UI queue, and then re-arms
 * the worker's polling tick. TWork is touched only inside worker jobs, and FUiInfo only inside
 * closures run through ToUi. A game starts with CreateGame, JoinGame or QuickMatch, which reset
 * TWork through BeginGame; requests about a game are skipped until a positive GameId has been
 * applied.
 */
#include "net/online_transport.h"

#include <algorithm>

#include "rules/format.h"

namespace kel {

namespace {

// With a fresh back-off, Call makes six failing network requests with five waits of 2, 4, 8, 16
// and 30 s in between. The slept total reaches 60000 ms after the fifth wait, which exceeds
// kGiveUpMs, so the sixth failure returns.
constexpr int kMaxBackoffMs = 30000;
constexpr int kGiveUpMs = 59999;
constexpr int kMatchEveryMs = 10000;
constexpr int kLeaveRetryMs = 30000;
constexpr int kLeaveRetries = 5;

// Any text that does not parse to a JSON object becomes an empty object, so callbacks always
// receive an object.
Json ObjectFromText(const std::string& AText) {
  Json v = JsonParse(AText);
  return v.is_object() ? v : Json::object();
}

// Decides whether a new snapshot is worth posting to the UI. Only the fields listed here count,
// and the opponent's last-seen time counts in 15-second buckets. For example, 16 and 29 both fall
// in bucket 1 and are treated as equal, while 29 and 30 differ.
bool SameForScreen(const TTransportInfo& a, const TTransportInfo& b) {
  return a.Status == b.Status && a.Turn == b.Turn && a.SideToMove == b.SideToMove &&
         a.Missed == b.Missed && a.Claim == b.Claim && a.OppOnline == b.OppOnline &&
         a.RemoteName == b.RemoteName && a.Code == b.Code && a.DeadlineUtc == b.DeadlineUtc &&
         a.Reason == b.Reason && a.WinnerSide == b.WinnerSide && a.MyReady == b.MyReady &&
         a.OppReady == b.OppReady && a.OppLastSeenS / 15 == b.OppLastSeenS / 15;
}

// Only 1 and 2 are valid sides; every other value, including negative ones, becomes 0 (no side).
Byte SideByte(std::int32_t ASide) {
  return ASide == 1 || ASide == 2 ? static_cast<Byte>(ASide) : 0;
}

}  // namespace

// The worker thread's view of the game, reset as a whole by BeginGame.
struct TOnlineTransport::TWork {
  TTransportInfo Info;  // the working snapshot
  std::int64_t GameId = 0;
  Byte MySide = 0;
  std::string Setup = "{}", Side = "{}";  // JSON texts
  std::int64_t LastSeq = 0;
  std::int64_t LastEmote = 0;
  std::int32_t DeliveredTurn = 0;  // ends delivered up to this half-turn
  Byte MovedIn = 0;                // the side that moved in DeliveredTurn
  // Set on the first snapshot whose status is neither empty nor "open"; from then on, turn ends
  // are derived.
  bool Started = false;
  // True while QuickMatch keeps calling Match. It is cleared by any non-open snapshot, by a fatal
  // Fail and by DoLeave.
  bool Matching = false;
  Json MatchSetup = Json::object(), MatchSide = Json::object();
  std::int32_t MatchSeconds = 0;
  Byte MatchFirst = 0;
  // MatchSent and MatchAt rate-limit repeated Match calls to one per kMatchEveryMs once a game id
  // exists.
  bool MatchSent = false;
  std::int64_t MatchAt = 0;
  // Persists across Call invocations and is reset only by a successful request or a new transport.
  // A later failing call therefore starts from the previous wait, and UpdateTick never polls
  // faster than this value.
  int BackoffMs = 0;
  // A Report the service could not route; Apply sends it with an EndTurn once it is this side's
  // move in a running game.
  bool PendingReport = false;
  int PendingFlags = 0, PendingResult = 0;
  bool Done = false;
};

std::shared_ptr<TOnlineTransport> TOnlineTransport::Create(TOnlineWorker& AWorker, IUiQueue& AQueue,
                                                           std::int32_t AProto, std::int32_t ARules,
                                                           std::string AMapHash, bool APublic,
                                                           bool ABotOk) {
  return std::shared_ptr<TOnlineTransport>(
      new TOnlineTransport(AWorker, AQueue, AProto, ARules, std::move(AMapHash), APublic, ABotOk));
}

TOnlineTransport::TOnlineTransport(TOnlineWorker& AWorker, IUiQueue& AQueue, std::int32_t AProto,
                                   std::int32_t ARules, std::string AMapHash, bool APublic,
                                   bool ABotOk)
    : FWorker(AWorker),
      FWorkerAlive(AWorker.AliveWatch()),
      FQueue(AQueue),
      FProto(AProto),
      FRules(ARules),
      FMapHash(std::move(AMapHash)),
      FPublic(APublic),
      FBotOk(ABotOk),
      FWork(std::make_unique<TWork>()) {}

// The worker may already be destroyed; its tick is cleared only while the alive watch has not
// expired.
TOnlineTransport::~TOnlineTransport() {
  if (!FWorkerAlive.expired()) FWorker.ClearTick(this);
}

// ---- plumbing ----------------------------------------------------------------------------

void TOnlineTransport::Job(std::function<void(TOnlineTransport&)> AFn) {
  // The job holds a strong reference, so the transport lives at least until the job has run.
  FWorker.Enqueue([self = shared_from_this(), fn = std::move(AFn)] { fn(*self); });
}

// The closure keeps the object alive, but skips fn once FLife's watch reports it is no longer
// alive.
void TOnlineTransport::ToUi(std::function<void(TOnlineTransport&)> AFn) {
  FQueue.Post([self = shared_from_this(), watch = FLife.Watch(), fn = std::move(AFn)] {
    if (watch.Alive()) fn(*self);
  });
}

// Info is copied on the worker thread; only the UI-thread closure writes FUiInfo.
void TOnlineTransport::DeliverInfo() {
  ToUi([info = FWork->Info](TOnlineTransport& t) {
    t.FUiInfo = info;
    if (t.FOnInfo) t.FOnInfo(t.FUiInfo);
  });
}

void TOnlineTransport::LogUi(const std::string& ALine) {
  ToUi([ALine](TOnlineTransport& t) {
    if (t.FOnLog) t.FOnLog(ALine);
  });
}

// Repeats ARequest until it succeeds or a failure is final. A rate limit waits the server's
// retry_after, clamped to at least 1 s, at most three times. Network errors back off as traced at
// kMaxBackoffMs. Any other error, or a refusal made locally, returns at once.
TOnlineResult TOnlineTransport::Call(const char* AName,
                                     const std::function<TOnlineResult()>& ARequest) {
  TWork& w = *FWork;
  int slept = 0, pauses = 0;
  for (;;) {
    TOnlineResult r = ARequest();
    if (r.Ok) {
      w.BackoffMs = 0;
      // A success after network trouble clears the "network" reason and republishes Info once.
      if (w.Info.Reason == "network") {
        w.Info.Reason.clear();
        DeliverInfo();
      }
      return r;
    }
    // A fourth rate-limit answer falls through and is returned by the next check, because its
    // error is not oeNetwork.
    if (r.Err == oeRateLimited && pauses < 3) {
      ++pauses;
      const int s = std::clamp(r.RetryAfter, 1, kOnlineMaxRetryAfterS);
      LogUi(Fmt("%s: server žádá pauzu %d s", AName, s));
      FWorker.Sleep(s * 1000);
      continue;
    }
    if (r.Err != oeNetwork || r.ErrCode == kOnlineRefusedLocally) return r;
    // The wait doubles from 2000 ms and is capped at kMaxBackoffMs: 2000, 4000, 8000, 16000,
    // 30000, 30000.
    w.BackoffMs = w.BackoffMs == 0 ? 2000 : std::min(w.BackoffMs * 2, kMaxBackoffMs);
    if (w.Info.Reason != "network") {
      w.Info.Reason = "network";
      DeliverInfo();
    }
    LogUi(Fmt("%s: síť nedostupná (%s), další pokus za %d s", AName, r.Msg, w.BackoffMs / 1000));
    // The give-up test runs before sleeping, so a stopping worker or a finished game returns the
    // last failure without waiting.
    if (slept > kGiveUpMs || FWorker.Stopping() || w.Done) return r;
    FWorker.Sleep(w.BackoffMs);
    slept += w.BackoffMs;
  }
}

// Records the error as Info.Reason. Only a fatal call, or the errors no_game and not_player, end
// the transport with tsError; other failures keep polling at the back-off interval.
void TOnlineTransport::Fail(const char* AName, const TOnlineResult& r, bool AFatal) {
  TWork& w = *FWork;
  LogUi(Fmt("%s: HTTP %d %s %s", AName, r.Http, r.ErrCode, r.Msg));
  w.Info.Reason = r.Err == oeNetwork ? std::string("network") : r.ErrCode;
  if (AFatal || r.Err == oeNoGame || r.Err == oeNotPlayer) {
    w.Info.State = tsError;
    w.Done = true;
    w.Matching = false;
  }
  DeliverInfo();
  UpdateTick();  // back off, or stop when done
}

// Keeps one periodic poll registered under this transport, or removes it once the game is done.
void TOnlineTransport::UpdateTick() {
  TWork& w = *FWork;
  if (w.Done) {
    FWorker.ClearTick(this);
    return;
  }
  // The interval is 2000 ms while waiting for the opponent or while paired, 3000 ms while open,
  // and 10000 ms otherwise. For example, a running game on the opponent's move with an 8000 ms
  // back-off polls every 8000 ms.
  int ms = 10000;
  if (w.Info.Status == gsRunning && w.Info.SideToMove != w.MySide)
    ms = 2000;
  else if (w.Info.Status == gsOpen)
    ms = 3000;
  else if (w.Info.Status == gsPaired)
    ms = 2000;
  ms = std::max(ms, w.BackoffMs);
  // The tick holds only a weak pointer, so a registered tick never keeps the transport alive.
  std::weak_ptr<TOnlineTransport> weak = weak_from_this();
  FWorker.SetTick(
      this,
      [weak] {
        if (auto self = weak.lock()) self->PollNow();
      },
      ms);
}

// ---- snapshots ---------------------------------------------------------------------------

void TOnlineTransport::Apply(const TOnlineGame& G) {
  TWork& w = *FWork;
  // Snapshots without a positive game id are ignored entirely, leaving every counter unchanged.
  if (G.GameId <= 0) return;
  w.GameId = G.GameId;
  // A side reported by the service wins; otherwise a side already known is kept, and with neither,
  // side 1 is assumed.
  if (G.MySide == 1 || G.MySide == 2)
    w.MySide = static_cast<Byte>(G.MySide);
  else if (w.MySide != 1 && w.MySide != 2)
    w.MySide = 1;
  // An empty or "{}" setup never overwrites the one given to BeginGame.
  if (!G.SetupJson.empty() && G.SetupJson != "{}") w.Setup = G.SetupJson;
  const TOnlineSide& me = G.SideRec(w.MySide);
  const TOnlineSide& opp = G.SideRec(3 - w.MySide);

  TTransportInfo& I = w.Info;
  // Saves the previous state so Info is posted only when a screen-relevant field changes.
  const TTransportInfo before = I;
  I.GameId = G.GameId;
  I.Code = G.Code;
  I.MySide = w.MySide;
  I.Turn = G.Turn;
  I.SideToMove = SideByte(G.SideToMove);
  I.DeadlineUtc = G.Deadline;
  I.ServerNowUtc = FWorker.Client().LastServerNow;
  I.TurnSeconds = G.TurnSeconds;
  I.Missed = opp.Missed;
  I.Claim = SideByte(G.Claim);
  I.WinnerSide = SideByte(G.WinnerSide);
  I.EndReason = G.EndReason;
  I.RemoteName = opp.CallSign;
  I.MyElo = me.Elo;
  I.OppElo = opp.Elo;
  if (me.HasEloDelta) I.MyEloDelta = me.EloDelta;
  I.OppOnline = opp.Online;
  I.OppLastSeenS = opp.LastSeenS;
  I.ReadyWait = G.ReadyWait;
  I.MissLimit = G.MissLimit;
  I.MyReady = me.Ready;
  I.OppReady = opp.Ready;
  // An unknown status string leaves Status and State as they were. Finished and void both end the
  // transport by setting Done.
  if (G.Status == "open") {
    I.Status = gsOpen;
    I.State = tsWaiting;
  } else if (G.Status == "paired") {
    I.Status = gsPaired;
    I.State = tsConnected;
  } else if (G.Status == "running") {
    I.Status = gsRunning;
    I.State = tsConnected;
  } else if (G.Status == "finished") {
    I.Status = gsFinished;
    I.State = tsFinished;
    w.Done = true;
  } else if (G.Status == "void") {
    I.Status = gsVoid;
    I.State = tsFinished;
    w.Done = true;
  }
  if (G.Status != "open") w.Matching = false;
  if (!SameForScreen(before, I)) DeliverInfo();

  // First start: half-turns before the current one are treated as already delivered. MovedIn is
  // the side that moved in the current half-turn. For example, with Turn 3 and side 2 to move, the
  // turn is odd, so MovedIn is 2; with Turn 4 it would be side 1.
  if (!w.Started && G.Status != "open" && !G.Status.empty()) {
    w.Started = true;
    w.DeliveredTurn = 1;
    if (G.Status == "running" && SideByte(G.SideToMove) && G.Turn > 0)
      w.MovedIn = G.Turn % 2 == 1 ? SideByte(G.SideToMove) : SideByte(3 - G.SideToMove);
    else if (SideByte(G.FirstSide))
      w.MovedIn = SideByte(G.FirstSide);
    else
      w.MovedIn = SideByte(G.SideToMove);
    // The start callback gets the stored setup and the opponent's side JSON, both parsed to
    // objects.
    ToUi([setup = w.Setup, side = opp.SideJson](TOnlineTransport& t) {
      if (t.FOnStart) t.FOnStart(ObjectFromText(setup), ObjectFromText(side));
    });
  }

  // next is shared by every deliverUpTo call below, so each action of G is examined at most once
  // per Apply.
  size_t next = 0;  // actions of G not yet looked at
  // Stops at the first action past ATurn, so actions are expected in turn order. Actions up to
  // LastSeq are skipped, each new one advances LastSeq, and only the opponent's actions reach the
  // UI.
  auto deliverUpTo = [&](std::int32_t ATurn, bool AAll) {
    for (; next < G.Actions.size(); ++next) {
      const TOnlineAction& a = G.Actions[next];
      if (!AAll && a.Turn > ATurn) break;
      if (a.Seq <= w.LastSeq) continue;
      w.LastSeq = a.Seq;
      if (a.Side == w.MySide) continue;
      ToUi([turn = a.Turn, data = a.Data](TOnlineTransport& t) {
        if (t.FOnAction) t.FOnAction(turn, ObjectFromText(data));
      });
    }
  };
  // Replays every half-turn that ended since the last snapshot. Each half-turn's actions are
  // posted before its end, and an end is posted only for half-turns the opponent moved in.
  if (w.Started && w.DeliveredTurn > 0 && w.DeliveredTurn < G.Turn) {
    // The result is the claim if there is one, else the winner of a finished game, else 0.
    const int result = G.Claim ? G.Claim : G.Status == "finished" ? G.WinnerSide : 0;
    const Byte oppSide = static_cast<Byte>(3 - w.MySide);
    for (std::int32_t j = w.DeliveredTurn; j < G.Turn; ++j) {
      deliverUpTo(j, false);
      if (w.MovedIn == oppSide) {
        // The opponent's hash is attached only when it belongs to exactly this half-turn;
        // otherwise -1 is sent. Example: me 1, DeliveredTurn 3, MovedIn 2, G.Turn 5. At j=3 the
        // actions of turn 3 and an end for 3 are posted, and MovedIn becomes 1. At j=4 the actions
        // are posted without an end.
        const std::int64_t hash = opp.HasLastHash && opp.LastTurnHash == j ? opp.LastHash : -1;
        ToUi([j, hash, result](TOnlineTransport& t) {
          if (t.FOnEndTurn) t.FOnEndTurn(j, hash, 0, result);
        });
      }
      w.MovedIn = static_cast<Byte>(3 - w.MovedIn);
    }
  }
  // Whatever was not consumed above, including actions of the current half-turn, is delivered now.
  deliverUpTo(0, true);
  if (w.Started) {
    // Realigns the counters with the service, so the next snapshot replays only half-turns after
    // this one.
    if (G.Turn > 0) w.DeliveredTurn = G.Turn;
    if (SideByte(G.SideToMove)) w.MovedIn = SideByte(G.SideToMove);
  }

  for (const TOnlineEmote& e : G.Emotes) {
    if (e.Id <= w.LastEmote) continue;
    w.LastEmote = e.Id;
    if (e.Side == w.MySide) continue;
    ToUi([code = e.Code](TOnlineTransport& t) {
      if (t.FOnEmote) t.FOnEmote(code);
    });
  }
  // Raises the counter to the service's last emote id even when no emote was delivered, so the
  // next poll does not refetch them.
  w.LastEmote = std::max(w.LastEmote, G.LastEmoteId);

  // Sends the unrouted report as an end of this side's turn with hash -1; its answer is applied
  // recursively.
  if (w.PendingReport && G.Status == "running" && G.SideToMove == w.MySide) {
    w.PendingReport = false;
    TOnlineGame g;
    const TOnlineResult r = Call("end (náhrada report)", [&] {
      return FWorker.Client().EndTurn(w.GameId, G.Turn, -1, w.PendingFlags, w.PendingResult, g);
    });
    if (r.Ok)
      Apply(g);
    else
      Fail("end (náhrada report)", r, false);
  }
  UpdateTick();
}

void TOnlineTransport::PollGame(std::int64_t ASinceSeq) {
  TWork& w = *FWork;
  TOnlineGame g;
  const TOnlineResult r =
      Call("poll", [&] { return FWorker.Client().Poll(w.GameId, ASinceSeq, w.LastEmote, g); });
  if (r.Ok)
    Apply(g);
  else
    Fail("poll", r, false);
}

void TOnlineTransport::PollNow() {
  TWork& w = *FWork;
  if (FPaused || w.Done) return;
  const std::int64_t now = FWorker.Clock().NowMs();
  // Matching is due with no game yet, before the first Match, or at least kMatchEveryMs after the
  // last one. Example: 4 s after a Match with a game id, this only polls; after 10 s it polls and
  // then matches again.
  const bool matchDue =
      w.Matching && (w.GameId == 0 || !w.MatchSent || now - w.MatchAt >= kMatchEveryMs);
  if (!matchDue) {
    if (w.GameId > 0) PollGame(w.LastSeq);
    return;
  }
  // The game is polled first, because its snapshot may end matching or finish the game.
  if (w.GameId > 0) {
    PollGame(w.LastSeq);
    if (!w.Matching || w.Done) return;
  }
  // The time is recorded before the request, so a slow Match still counts from when it was sent.
  w.MatchAt = FWorker.Clock().NowMs();
  w.MatchSent = true;
  TOnlineGame g;
  const TOnlineResult r = Call("match", [&] {
    return FWorker.Client().Match(FProto, FRules, FMapHash, w.MatchSetup, w.MatchSeconds,
                                  w.MatchFirst, w.MatchSide, g);
  });
  if (r.Ok)
    Apply(g);
  else
    Fail("match", r, true);
}

// Starts a fresh TWork; only the network back-off carries over, so a new game does not hammer a
// failing service.
void TOnlineTransport::BeginGame(const Json& ASetup, const Json& AMySide, Byte AMySideNo) {
  TWork& w = *FWork;
  const int backoff = w.BackoffMs;
  w = TWork{};
  w.BackoffMs = backoff;
  w.Setup = JsonDump(ASetup.is_object() ? ASetup : Json::object());
  w.Side = JsonDump(AMySide.is_object() ? AMySide : Json::object());
  w.MySide = AMySideNo;
  w.Info.MySide = AMySideNo;
  w.Info.State = tsWaiting;
  w.Info.Status = gsOpen;
}

// ---- operations --------------------------------------------------------------------------

bool TOnlineTransport::CreateGame(const Json& ASetup, const Json& AMySide,
                                  std::int32_t ATurnSeconds, Byte AFirstSide, bool AIsPublic,
                                  const std::string& AInviteCallSign, std::string& ACode) {
  // The code is never returned here; it arrives later through Info().Code after the job's Apply.
  ACode.clear();
  Job([setup = ASetup, side = AMySide, ATurnSeconds, AFirstSide, AIsPublic,
       invite = AInviteCallSign](TOnlineTransport& t) {
    t.BeginGame(setup, side, 1);
    t.DeliverInfo();
    TOnlineGame g;
    const TOnlineResult r = t.Call("create", [&] {
      // The game is public when either this call or the transport's creation asks for it.
      return t.FWorker.Client().CreateGameEx(t.FProto, t.FRules, t.FMapHash, setup, ATurnSeconds,
                                             AFirstSide, AIsPublic || t.FPublic, t.FBotOk, invite,
                                             side, g);
    });
    if (r.Ok)
      t.Apply(g);
    else
      t.Fail("create", r, true);
  });
  return true;
}

bool TOnlineTransport::JoinGame(const std::string& ACode, const Json& AMySide) {
  Job([code = ACode, side = AMySide](TOnlineTransport& t) {
    t.BeginGame(Json::object(), side, 2);
    t.DeliverInfo();
    TOnlineGame g;
    const TOnlineResult r = t.Call("join", [&] {
      return t.FWorker.Client().JoinGame(t.FProto, t.FRules, t.FMapHash, code, side, g);
    });
    if (r.Ok)
      t.Apply(g);
    else
      t.Fail("join", r, true);
  });
  return true;
}

bool TOnlineTransport::QuickMatch(const Json& ASetup, const Json& AMySide,
                                  std::int32_t ATurnSeconds, Byte AFirstSide) {
  Job([setup = ASetup, side = AMySide, ATurnSeconds, AFirstSide](TOnlineTransport& t) {
    t.BeginGame(setup, side, 1);
    TWork& w = *t.FWork;
    w.Matching = true;
    w.MatchSetup = setup.is_object() ? setup : Json::object();
    w.MatchSide = side.is_object() ? side : Json::object();
    w.MatchSeconds = ATurnSeconds;
    w.MatchFirst = AFirstSide;
    t.DeliverInfo();
    t.PollNow();
  });
  return true;
}

void TOnlineTransport::SendAction(std::int32_t ATurn, const Json& AData) {
  Job([ATurn, data = AData](TOnlineTransport& t) { t.DoAct(ATurn, data); });
}

void TOnlineTransport::DoAct(std::int32_t ATurn, const Json& AData) {
  TWork& w = *FWork;
  if (w.Done || w.GameId <= 0) return;
  // The sequence number proposed for the new action is one past the last one seen. sends counts
  // every request attempt, including network retries inside Call.
  std::int64_t seq = w.LastSeq + 1, newSeq = 0;
  int sends = 0;
  auto act = [&] {
    ++sends;
    return FWorker.Client().Act(w.GameId, seq, ATurn, AData, newSeq);
  };
  TOnlineResult r = Call("act", act);
  if (!r.Ok && r.Err == oeBadSeq) {
    // If a resent request is told the server expects seq+1, an earlier attempt whose answer was
    // lost already stored it. The action is recorded as sent and is not repeated.
    if (r.Expected == seq + 1 && sends > 1) {
      LogUi(Fmt("act: akce %d už na serveru je (ztracená odpověď) — neopakuji", seq));
      w.LastSeq = std::max(w.LastSeq, seq);
      return;
    }
    if (r.Expected > 0) {
      LogUi(Fmt("act: špatné pořadí (%d, čeká %d) — dotaz na hru a opakuji", seq, r.Expected));
      PollGame(w.LastSeq);
      if (w.Done) return;
      // Example: with LastSeq 7, seq 8 and expected 10, a poll raising LastSeq to 9 gives a retry
      // with seq = max(10, 10) = 10. Only one retry is made.
      seq = std::max(w.LastSeq + 1, r.Expected);
      sends = 0;
      r = Call("act", act);
    }
  }
  if (r.Ok) {
    w.LastSeq = std::max(w.LastSeq, newSeq);
    return;
  }
  if (r.Err == oeDeadline) LogUi("act: čas tahu vypršel, tah neplatí");
  // These refusals mean the local copy may be out of step with the server, so the full action list
  // is fetched for a rebuild instead of failing.
  if (r.Err == oeDeadline || r.Err == oeNotYourTurn || r.Err == oeBadTurn || r.Err == oeBadSeq) {
    RebuildAfterRefusal(r);
    return;
  }
  Fail("act", r, false);
  // Refused by the rules: the service voided the game; its snapshot says so.
  if (r.Err == oeIllegal) PollGame(w.LastSeq);
}

// Polls from sequence 0 to get every action of both sides. Apply still posts only actions past
// LastSeq, while the rebuild callback receives the whole list.
void TOnlineTransport::RebuildAfterRefusal(const TOnlineResult& AResult) {
  TWork& w = *FWork;
  TOnlineGame g;
  const TOnlineResult r =
      Call("poll", [&] { return FWorker.Client().Poll(w.GameId, 0, w.LastEmote, g); });
  if (!r.Ok) {
    Fail("poll", r, false);
    return;
  }
  Apply(g);
  TOnlineRebuild rb;
  rb.Reason = AResult.ErrCode;
  rb.Turn = g.Turn;
  rb.SideToMove = SideByte(g.SideToMove);
  rb.Actions = g.Actions;
  LogUi(Fmt("act: server akci odmítl (%s) — stav se obnoví ze serveru (%d akcí)", AResult.ErrCode,
            rb.Actions.size()));
  ToUi([rb = std::move(rb)](TOnlineTransport& t) {
    if (t.FOnRebuild) t.FOnRebuild(rb);
  });
}

void TOnlineTransport::SendEndTurn(std::int32_t ATurn, std::int64_t AHash, int AFlags,
                                   int AGameResult) {
  Job([ATurn, AHash, AFlags, AGameResult](TOnlineTransport& t) {
    TWork& w = *t.FWork;
    if (w.Done || w.GameId <= 0) return;
    TOnlineGame g;
    const TOnlineResult r = t.Call("end", [&] {
      return t.FWorker.Client().EndTurn(w.GameId, ATurn, AHash, AFlags, AGameResult, g);
    });
    if (r.Ok) {
      t.Apply(g);
    } else if (r.Err == oeDeadline) {
      t.LogUi("end: čas tahu vypršel, server tah uzavřel sám");
      t.PollGame(w.LastSeq);
    } else if (r.Err == oeNotRunning) {
      t.PollGame(w.LastSeq);
    } else {
      t.Fail("end", r, false);
    }
  });
}

void TOnlineTransport::Report(int AFlags, int AGameResult) {
  Job([AFlags, AGameResult](TOnlineTransport& t) {
    TWork& w = *t.FWork;
    if (w.Done || w.GameId <= 0) return;
    TOnlineGame g;
    const TOnlineResult r = t.Call(
        "report", [&] { return t.FWorker.Client().Report(w.GameId, AFlags, AGameResult, g); });
    if (r.Ok) {
      t.Apply(g);
    } else if (r.Err == oeNoRoute) {
      w.PendingReport = true;
      w.PendingFlags = AFlags;
      w.PendingResult = AGameResult;
      t.LogUi("report: server ho nezná — výsledek odejde v mém dalším konci tahu");
      t.PollGame(w.LastSeq);
    } else if (r.Err == oeNotRunning) {
      t.PollGame(w.LastSeq);
    } else {
      t.Fail("report", r, false);
    }
  });
}

void TOnlineTransport::SendEmote(int ACode) {
  Job([ACode](TOnlineTransport& t) {
    TWork& w = *t.FWork;
    if (w.Done || w.GameId <= 0) return;
    std::int64_t id = 0;
    // This goes directly to the client, not through Call: no retries or back-off, and a failure is
    // only logged.
    const TOnlineResult r = t.FWorker.Client().Emote(w.GameId, ACode, id);
    if (!r.Ok) t.LogUi("emote: " + r.ErrCode);
  });
}

void TOnlineTransport::Leave(const std::string& AReason) {
  Job([reason = AReason](TOnlineTransport& t) { t.DoLeave(reason); });
}

void TOnlineTransport::DoLeave(const std::string& AReason) {
  TWork& w = *FWork;
  w.Matching = false;
  // No leave request is sent when the game is over, never existed, or this side holds the claim.
  if (!w.Done && w.GameId > 0 && w.Info.Claim != w.MySide) {
    bool cancelled = false;
    TOnlineGame g;
    const std::int64_t id = w.GameId;
    const TOnlineResult r = Call("leave", [&] { return FWorker.Client().Leave(id, cancelled, g); });
    if (!r.Ok) {
      LogUi("leave: " + r.ErrCode + " " + r.Msg);
      // Only network failures not refused locally are retried later; any other refusal is just
      // logged.
      if (r.Err == oeNetwork && r.ErrCode != kOnlineRefusedLocally) RetryLeave(id, 1);
    } else if (cancelled) {
      w.Info.Status = gsVoid;
      w.Info.EndReason = "cancelled";
    } else {
      Apply(g);
    }
  }
  // Whatever the request's outcome, the transport finishes here and its tick is removed.
  w.Done = true;
  w.Info.State = tsFinished;
  w.Info.Reason = AReason;
  DeliverInfo();
  FWorker.ClearTick(this);
}

// Schedules up to kLeaveRetries attempts, numbered 1 to 5, each kLeaveRetryMs after the previous
// failure. These go straight to the client without Call's back-off, and each queued attempt keeps
// the transport alive.
void TOnlineTransport::RetryLeave(std::int64_t AGameId, int AAttempt) {
  // The transport is done: this only tells the service, and gives up after a few tries
  // (the service's expiry of open games covers the rest).
  FWorker.EnqueueAfter(
      [self = shared_from_this(), AGameId, AAttempt] {
        bool cancelled = false;
        TOnlineGame g;
        const TOnlineResult r = self->FWorker.Client().Leave(AGameId, cancelled, g);
        if (r.Ok) {
          self->LogUi("leave: odešlo napodruhé");
        } else if (r.Err == oeNetwork && AAttempt < kLeaveRetries) {
          self->RetryLeave(AGameId, AAttempt + 1);
        }
      },
      kLeaveRetryMs);
}

// Unpausing happens inside the job, after Done is checked, so a finished transport stays as it is.
void TOnlineTransport::Poll() {
  Job([](TOnlineTransport& t) {
    if (t.FWork->Done) return;
    t.FPaused = false;
    t.PollNow();
  });
}

// FPaused is written on the caller's thread and read by PollNow; clearing it also queues an
// immediate poll.
void TOnlineTransport::SetPaused(bool APaused) {
  FPaused = APaused;
  if (!APaused) Poll();
}

void TOnlineTransport::Ready() {
  Job([](TOnlineTransport& t) {
    TWork& w = *t.FWork;
    if (w.Done || w.GameId <= 0) return;
    TOnlineGame g;
    const TOnlineResult r = t.Call("ready", [&] { return t.FWorker.Client().Ready(w.GameId, g); });
    // A successful answer without a game id changes nothing; a failure is logged and followed by a
    // poll to resync.
    if (r.Ok && g.GameId > 0) {
      t.Apply(g);
    } else if (!r.Ok) {
      t.LogUi("ready: " + r.ErrCode + " " + r.Msg);
      t.PollGame(w.LastSeq);
    }
  });
}

}  // namespace kel
