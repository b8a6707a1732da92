// The animator: one action at a time on the 20 ms timer, sailing, then the shot (with the
// camera's zoom in and back), then a pause, then the completion, called exactly once. A
// new battle or the window's end drops a running animation without calling it.
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/battle_screen/planning.h"
#include "app/board/animation.h"
#include "app/board/board_view.h"
#include "app/guide/guide_overlay.h"
#include "app/shell/main_window.h"
#include "app/shell/sound.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/rounding.h"

namespace kel {

namespace {

// Indexed by the speed after AnimMsPerHex clamps it. Speeds 0 and 2 share 110 ms, so at speed 0,
// where nothing sails, shots and pauses run at the same tempo as at speed 2.
constexpr std::array<int, 4> kMsPerHex = {110, 190, 110, 40};

TPt Centre(const THexCoord& AHex) {
  const THexCenter c = HexCenter(AHex);
  return {c.X, c.Y};
}

}  // namespace

// Out-of-range speeds are clamped rather than rejected. For example, 7 becomes 3 (40 ms) and -1
// becomes 0 (110 ms).
int AnimMsPerHex(int ASpeed) {
  return kMsPerHex[static_cast<size_t>(std::clamp(ASpeed, 0, 3))];
}

float AnimRate(int ASpeed) {
  return 100.0f / static_cast<float>(AnimMsPerHex(ASpeed));
}

// Zero or negative frames or rate give 0 ticks. Example: 28 shot frames at 100 / 110 ≈ 0.909 units
// per tick is 30.8, which rounds up to 31 ticks. The small epsilon keeps a quotient that float
// error pushes just past a whole number from gaining a tick.
int AnimTicksFor(float AFrames, float ARate) {
  if (AFrames <= 0 || ARate <= 0) return 0;
  return static_cast<int>(std::ceil(AFrames / ARate - 1e-4f));
}

// Fills FAnim and starts the timer; AnimTick plays it from there. With speed 0 and no shot, the
// completion runs synchronously and FAnimating is never set. The FBattleGen stamp lets AnimTick
// drop the animation if a new battle begins.
void TFormMain::StartAnimation(int AUnit, const std::vector<THexCoord>& ARoute, Byte AFinalFacing,
                               THexCoord AShotHex, int APauseFrames, bool AOpponent,
                               TProc AOnDone) {
  TBattleScreenState& b = FBattle;
  // One animation at a time: one still running completes first.
  while (b.FAnimating) FinishAnimation();
  TAnimState& a = FAnim;
  // AnimateAction sets the keg flag just before the call; taking it here means it marks only this
  // animation.
  a.ShotBarrel = FNextBarrel;
  FNextBarrel = false;
  // (-1, -1) means no shot. The shot also needs shot effects switched on.
  const bool shot = b.FAnimShotOn && AShotHex.Q >= 0 && AShotHex.R >= 0;
  const int speed = std::clamp(AOpponent ? b.FSpeedOpp : b.FSpeedMine, 0, 3);
  a.Rate = AnimRate(speed);
  if (speed == 0 && !shot) {
    if (AOnDone) AOnDone();
    return;
  }

  const TSimState& st = b.FState;
  // AnimateAction passes -1 for an action without a valid unit. In that case no ship moves and
  // only a shot, if there is one, plays.
  const bool ship = AUnit >= 0 && AUnit < static_cast<int>(st.Units.size());
  a.Path.clear();
  a.Seg = 0;
  a.SubF = 0;
  b.FAnimUnit = -1;
  // The route is also copied into FPlannedPath, so the board keeps drawing it during the sail;
  // AnimTick clears it on arrival. The first heading is the direction of the first step times 60°.
  if (speed >= 1 && ARoute.size() >= 2 && ship) {
    a.Path.assign(ARoute.begin(), ARoute.end());
    b.FAnimUnit = AUnit;
    b.FPlannedPath = ARoute;
    b.FPlannedEndFacing = AFinalFacing;
    b.FAnimPos = Centre(ARoute.front());
    b.FAnimFacingDeg = 60.0f * HexDirectionTo(ARoute[0], ARoute[1]);
  } else if (ship) {
    // No sailing: the ship shows at once where and how the action leaves it (it jumps, or
    // turns in place), so its shot leaves from the right hex and side.
    b.FAnimUnit = AUnit;
    b.FAnimPos = Centre(ARoute.empty() ? st.Units[static_cast<size_t>(AUnit)].Pos : ARoute.back());
    b.FAnimFacingDeg = 60.0f * AFinalFacing;
  }
  a.FinalFacing = AFinalFacing;
  a.ShotHex = {-1, -1};
  a.ShotAlpha = 0;
  a.ShotF = 0;
  a.ShotFrame = 0;
  a.ShotTotal = 0;
  a.ShotKill = false;
  // Returns the camera to shot-zoom state 0, so AnimTick's shot phase decides afresh whether to
  // zoom in.
  FBoard->Camera().ResetShotZoom();
  if (shot) {
    a.ShotHex = AShotHex;
    // The shot leaves from the end of the route, else from the ship's current hex, else from the
    // target hex itself when no ship acts.
    a.ShotFrom = ARoute.size() >= 2 ? ARoute.back()
                 : ship             ? st.Units[static_cast<size_t>(AUnit)].Pos
                                    : AShotHex;
    const int target = UnitIndexAt(st, AShotHex);
    // The kill is predicted before the action is applied: damage from the shot's origin with the
    // final facing, compared with the target's current HP. Firing at the acting ship itself or at
    // a dead unit never counts as a kill.
    a.ShotKill = ship && target >= 0 && target != AUnit &&
                 st.Units[static_cast<size_t>(target)].Alive &&
                 ComputeDamage(st, AUnit, target, a.ShotFrom, AFinalFacing) >=
                     st.Units[static_cast<size_t>(target)].HP;
    a.ShotTotal = a.ShotKill ? ShotFramesKill : ShotFramesPlain;
    // ShotF counts down by Rate each tick. ShotFrame is its ceiling and stays above 0 while any of
    // the shot is left.
    a.ShotF = static_cast<float>(a.ShotTotal);
    a.ShotFrame = a.ShotTotal;
  }
  a.PauseF = static_cast<float>(APauseFrames);
  a.OnDone = std::move(AOnDone);
  a.Gen = FBattleGen;
  a.Ticks = 0;
  b.FAnimating = true;
  // The guide's dim layer would hide the move it talks about.
  if (FGuide) FGuide->SetQuiet(true);
  FAnimTimer.start();
  Repaint();
}

// Each tick does one phase and returns, in this order: sailing, then zooming in on the shot, the
// shot frames, clearing the effects, zooming back, the pause, and finally FinishAnimation.
void TFormMain::AnimTick() {
  TBattleScreenState& b = FBattle;
  TAnimState& a = FAnim;
  // A stale tick from an earlier battle, or one after the animation ended, stops the timer without
  // calling the completion.
  if (!b.FAnimating || a.Gen != FBattleGen) {
    StopAnimation();
    return;
  }
  ++a.Ticks;
  TBoardCamera& cam = FBoard->Camera();

  // Sailing, hex by hex.
  if (a.Path.size() >= 2) {
    const int segs = static_cast<int>(a.Path.size()) - 1;
    if (a.Seg < segs) {
      a.SubF += a.Rate;
      // Leftover progress carries into the next segment. Because the test is a strict >, exactly 5
      // units stays on the current segment for one more tick, drawn at the far hex.
      while (a.SubF > AnimUnitsPerHex && a.Seg < segs) {
        a.SubF -= AnimUnitsPerHex;
        ++a.Seg;
      }
    }
    if (a.Seg < segs) {
      const THexCoord& h0 = a.Path[static_cast<size_t>(a.Seg)];
      const THexCoord& h1 = a.Path[static_cast<size_t>(a.Seg) + 1];
      const TPt c0 = Centre(h0), c1 = Centre(h1);
      const float f = a.SubF / AnimUnitsPerHex;
      b.FAnimPos = {c0.X + (c1.X - c0.X) * f, c0.Y + (c1.Y - c0.Y) * f};
      if (b.FZoomToShip || b.FAnimFollow) cam.FollowPan(cam.BoardToScreen(b.FAnimPos), 0.2f);
      // On the last segment the ship turns to its final facing only once progress reaches about 5
      // units, that is on arrival. Before that it points along the step.
      const bool turned = a.Seg == segs - 1 && a.SubF >= 4.99f;
      b.FAnimFacingDeg = 60.0f * (turned ? a.FinalFacing : HexDirectionTo(h0, h1));
      Repaint();
      return;
    }
    // Arrival: the ship snaps to the last hex and its final facing. The path is cleared so that
    // later ticks go on to the shot phase.
    b.FAnimPos = Centre(a.Path.back());
    b.FAnimFacingDeg = 60.0f * a.FinalFacing;
    a.Path.clear();
    b.FPlannedPath.clear();
    Repaint();
  }

  QTimer& zoom = FBoard->ZoomTimer();
  // Reached when there is no shot or the shot has finished: the effects are hidden first, then the
  // camera zooms back, then the pause runs.
  if (a.ShotFrame <= 0) {
    if (a.ShotHex.Q >= 0 || a.ShotAlpha > 0) {
      a.ShotHex = {-1, -1};
      a.ShotAlpha = 0;
      Repaint();
    }
    // State 2 means a shot played. If zooming back starts a camera move, the zoom timer drives it,
    // and later ticks wait while the state is 3 and the timer is active.
    if (cam.ShotZoomState() == 2) {
      cam.ShotZoomBack();  // only when the player left the camera alone
      if (cam.Zooming()) {
        zoom.start();
        return;
      }
    }
    if (cam.ShotZoomState() == 3 && zoom.isActive()) return;
    // The pause counts down in rate units. The default 2 frames at rate 0.909 lasts 3 ticks.
    if (a.PauseF > 0) {
      a.PauseF -= a.Rate;
      return;
    }
    FinishAnimation();
    return;
  }

  // The shot: zoom in first when it would be small or partly off the view.
  if (cam.ShotZoomState() == 0) {
    FBoard->LayoutCamera(FBoard->size());
    cam.ShotZoom(a.ShotFrom, a.ShotHex);
    if (cam.ShotZoomState() == 1 && cam.Zooming()) {
      zoom.start();
      return;
    }
  }
  if (cam.ShotZoomState() == 1 && zoom.isActive()) return;
  // State 2 is set once any zoom-in has ended. The effect frames count down only from this point.
  cam.SetShotZoomState(2);
  a.ShotAlpha = 1;
  a.ShotF -= a.Rate;
  a.ShotFrame = std::max(0, static_cast<int>(std::ceil(a.ShotF)));
  Repaint();
}

// Clears everything except OnDone, Gen and Ticks, and turns the guide's dim layer back on. Whether
// the completion runs is left to the caller.
void TFormMain::ResetAnimation() {
  TBattleScreenState& b = FBattle;
  TAnimState& a = FAnim;
  FAnimTimer.stop();
  b.FAnimating = false;
  b.FAnimUnit = -1;
  if (FGuide) FGuide->SetQuiet(false);
  a.Path.clear();
  a.ShotHex = {-1, -1};
  a.ShotAlpha = 0;
  a.ShotF = 0;
  a.ShotFrame = 0;
  a.ShotTotal = 0;
  a.PauseF = 0;
  if (FBoard) FBoard->Camera().ResetShotZoom();
}

void TFormMain::FinishAnimation() {
  ResetAnimation();
  // Everything is cleared before the completion runs: it may start the next animation.
  TProc done = std::move(FAnim.OnDone);
  FAnim.OnDone = nullptr;
  Repaint();
  if (done) done();
}

// Drops the completion without calling it. The planned path is cleared only if an animation was
// running, so a route the player plans while idle is kept.
void TFormMain::StopAnimation() {
  const bool was = FBattle.FAnimating;
  ResetAnimation();
  FAnim.OnDone = nullptr;
  if (was) FBattle.FPlannedPath.clear();
  Repaint();
}

// Logs the action, plays its starting sounds, may pan the camera, and builds the route and shot
// hex for StartAnimation. An invalid unit index skips all of that.
void TFormMain::AnimateAction(const TGameAction& AAction, bool AOpponent, TProc AOnDone) {
  TBattleScreenState& b = FBattle;
  const TSimState& st = b.FState;
  if (AAction.UnitIndex < 0 || AAction.UnitIndex >= static_cast<int>(st.Units.size())) {
    StartAnimation(-1, {}, AAction.NewFacing, {-1, -1}, 0, AOpponent, std::move(AOnDone));
    return;
  }
  FSound->Play(SoundsAtStart(st, AAction));
  const TUnit& ship = st.Units[static_cast<size_t>(AAction.UnitIndex)];
  // Owner 1 is logged as "Flotila"; any other owner is logged as "Piráti".
  const std::string side = ship.Owner == 1 ? "Flotila" : "Piráti";
  const std::string name = UnitTypeName(GetUnitType(ship.TypeId));
  const int turn = st.TurnNumber;
  const THexCoord to = AAction.MoveTo;
  const bool moves = to != ship.Pos;
  const int speed = AOpponent ? b.FSpeedOpp : b.FSpeedMine;

  // Recomputed for each action, so the follow setting reflects the modes active at that moment.
  b.FAnimFollow = b.FFollowAI || b.FAutoFinish || FTrainingActive || FShipTrain;
  // Only moves, rotations and attacks pull the camera to the ship's starting hex. Abilities and
  // waits leave the camera where it is.
  const bool pulled =
      AAction.Kind == akMove || AAction.Kind == akRotate || AAction.Kind == akAttack;
  if ((b.FZoomToShip || b.FAnimFollow) && pulled) {
    FBoard->Camera().FollowPan(FBoard->Camera().HexToScreen(ship.Pos), 1.0f);
    Repaint();
  }

  std::vector<THexCoord> route;
  THexCoord shotHex{-1, -1};
  // Pause frames after the action: 2 by default, 4 after a turn in place.
  int pause = 2;
  switch (AAction.Kind) {
    case akMove:
      AddLog(Fmt("Tah %d [%s]: %s pluje na [%d,%d] (kurz %s)", turn, side, name, to.Q, to.R,
                 DirectionName(AAction.NewFacing)));
      break;
    case akRotate:
      AddLog(Fmt("Tah %d [%s]: %s otáčí příď na kurz %s", turn, side, name,
                 DirectionName(AAction.NewFacing)));
      pause = 4;
      break;
    case akAttack: {
      const TShotLogText t = ShotLogText(st, AAction);
      if (!moves)
        AddLog(Fmt("Tah %d [%s]: %s pálí na %s — %s (-%d HP)", turn, side, name, t.Target, t.Hit,
                   t.Damage));
      else
        AddLog(Fmt("Tah %d [%s]: %s pluje na [%d,%d] (kurz %s) a pálí na %s — %s (-%d HP)", turn,
                   side, name, to.Q, to.R, DirectionName(AAction.NewFacing), t.Target, t.Hit,
                   t.Damage));
      shotHex = AAction.AttackTarget;
      break;
    }
    case akAbility: {
      const int dmg = KegDamageShown(ship);
      const THexCoord at = AAction.AttackTarget;
      if (!moves)
        AddLog(
            Fmt("Tah %d [%s]: %s odpaluje Zápalné sudy na [%d,%d] — plošný zásah i sousedních "
                "hexů (-%d HP)",
                turn, side, name, at.Q, at.R, dmg));
      else
        AddLog(
            Fmt("Tah %d [%s]: %s pluje na [%d,%d] (kurz %s) a odpaluje Zápalné sudy na [%d,%d] "
                "— plošný zásah i sousedních hexů (-%d HP)",
                turn, side, name, to.Q, to.R, DirectionName(AAction.NewFacing), at.Q, at.R, dmg));
      // Marks the next animation as a fire-keg; StartAnimation consumes the flag. The burn is
      // recorded on the target hex for the ship's owner.
      FNextBarrel = true;
      b.AddBurn(at, ship.Owner);
      shotHex = at;
      break;
    }
    case akWait:
      AddLog(Fmt("Tah %d [%s]: %s drží pozici", turn, side, name));
      break;
    default:
      break;
  }
  // A route is built only for move, attack and ability actions that change the hex.
  if (moves && (AAction.Kind == akMove || AAction.Kind == akAttack || AAction.Kind == akAbility))
    route = ActionRoute(AAction, speed, nullptr);
  StartAnimation(AAction.UnitIndex, route, AAction.NewFacing, shotHex, pause, AOpponent,
                 std::move(AOnDone));
}

// Expects a valid unit index. Returns empty when the ship stays put. At speed 0 the route is a
// two-hex jump, and only for a shot with effects on, so the shot leaves from the new hex. A
// planned route is reused only if it starts at the ship and ends at MoveTo; otherwise FindPath
// builds one.
std::vector<THexCoord> TFormMain::ActionRoute(const TGameAction& AAction, int ASpeed,
                                              const std::vector<THexCoord>* APlanned) const {
  const TSimState& st = FBattle.FState;
  const TUnit& ship = st.Units[static_cast<size_t>(AAction.UnitIndex)];
  if (AAction.MoveTo == ship.Pos) return {};
  if (ASpeed <= 0) {
    // No sailing: a shot still needs the hex it leaves from; the ship jumps there.
    const bool shoots =
        FBattle.FAnimShotOn && (AAction.Kind == akAttack || AAction.Kind == akAbility);
    return shoots ? std::vector<THexCoord>{ship.Pos, AAction.MoveTo} : std::vector<THexCoord>{};
  }
  if (APlanned && APlanned->size() >= 2 && APlanned->front() == ship.Pos &&
      APlanned->back() == AAction.MoveTo)
    return *APlanned;
  return FindPath(st, ship.Pos, AAction.MoveTo, AAction.UnitIndex);
}

// Without a unit on the target hex the text stays "Hex [q,r]" and "Salva" with 0 damage. Damage
// and fire zone are computed from MoveTo and NewFacing, meaning the position after the move.
TShotLogText ShotLogText(const TSimState& AState, const TGameAction& AAction) {
  TShotLogText t;
  t.Target = Fmt("Hex [%d,%d]", AAction.AttackTarget.Q, AAction.AttackTarget.R);
  t.Hit = "Salva";
  const int ti = UnitIndexAt(AState, AAction.AttackTarget);
  if (ti >= 0) {
    t.Target = UnitTypeName(GetUnitType(AState.Units[static_cast<size_t>(ti)].TypeId));
    t.Damage = ComputeDamage(AState, AAction.UnitIndex, ti, AAction.MoveTo, AAction.NewFacing);
    t.Hit = HitText(FireZone(AAction.MoveTo, AAction.NewFacing, AAction.AttackTarget));
  }
  return t;
}

// Example: Damage 30 with Skill 85 gives 25.5, which rounds half-even to 26. With Skill 75 it
// gives 22.5, which rounds to 22.
int KegDamageShown(const TUnit& AShip) {
  return RoundHalfEven(static_cast<double>(AShip.Damage) * AShip.Skill / 100.0);
}

}  // namespace kel
