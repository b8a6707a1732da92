/*
 * Turns the battle state into the HUD's texts and decisions: turn and objective labels, wind and
 * AP lines, the side banner, button availability, the ship card, the report card and its short
 * form, ship traits, and the bottom bar's geometry and card hit-testing. Each function reads the
 * simulation or screen state and returns values without changing that state. The painting code
 * measures and draws these strings. Other screen code stores the result in THudState. HudHitAt
 * reads back the card rectangles that painting stored in THudState, so cards must be drawn before
 * presses on them resolve.
 */
#include "app/battle_screen/hud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>

#include "app/board/assets.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/text_util.h"

namespace kel {

namespace {

constexpr int kConvoyType = 4;

int RoundEven(double AValue) {
  return static_cast<int>(std::nearbyint(AValue));
}

// A magnitude with at most one decimal, the Czech way ("1,5", "2").
std::string OneDecimal(double AValue) {
  // Works in whole tenths so one rounding decides both parts: 1.5 gives 15, printed "1,5"; 2.0
  // gives 20, printed "2" with no decimal part.
  const int tenths = RoundEven(AValue * 10);
  std::string s = std::to_string(tenths / 10);
  if (tenths % 10 != 0) s += "," + std::to_string(std::abs(tenths % 10));
  return s;
}

bool StartsWith(std::string_view s, std::string_view p) {
  // substr clamps to the string's length, so a prefix longer than the text just fails to match.
  return s.substr(0, p.size()) == p;
}

const TUnit* Guarded(const TSimState& AState) {
  // A negative or too-large index means no guarded ship, and callers fall back to generic wording.
  const int g = AState.Objective.GuardedUnitIdx;
  if (g < 0 || g >= static_cast<int>(AState.Units.size())) return nullptr;
  return &AState.Units[static_cast<size_t>(g)];
}

const std::string& TypeName(int ATypeId) {
  return UnitTypeName(GetUnitType(ATypeId));
}

// The arrow of a direction: its short name cut before the first blank.
std::string Arrow(int ADir) {
  const std::string s = DirectionShortName(ADir);
  const size_t sp = s.find(' ');
  // A name with no blank is returned whole.
  return sp == std::string::npos ? s : s.substr(0, sp);
}

int LiveShips(const TSimState& AState, Byte ASide) {
  return static_cast<int>(
      std::count_if(AState.Units.begin(), AState.Units.end(),
                    [&](const TUnit& u) { return u.Alive && u.Owner == ASide; }));
}

const TAILevelProfile& SideProfile(const TBattleScreenState& AB, Byte ASide) {
  // Only in computer-versus-computer play does side 1 get its own profile; every other case uses
  // the main computer profile.
  return ASide == 1 && AB.FAIvsAI ? AB.FAIProfileRoyal : AB.FAIProfile;
}

int SideLevel(const TBattleScreenState& AB, Byte ASide) {
  const TAILevelProfile& p = SideProfile(AB, ASide);
  // A profile level above 0 wins; otherwise the screen's stored level for that side is used.
  if (p.AILevel > 0) return p.AILevel;
  return ASide == 1 && AB.FAIvsAI ? AB.FVsRoyalLvl : AB.FAILevel;
}

}  // namespace

std::vector<TShipTrait> ShipTraits(int ATypeId) {
  return ShipTraits(GetUnitType(ATypeId));
}

std::vector<TShipTrait> ShipTraits(const TUnitType& t) {
  std::vector<TShipTrait> out;
  // A type with no positive attack range gets the no-cannon trait ahead of its abilities.
  if (t.AttackRange <= 0) out.push_back({"TRAIT_NOCANNON", "Bez děl", "Bez děl"});
  for (int id : t.AbilityIds) {
    const TAbility& a = GetAbility(id);
    // An ability whose looked-up Id is negative is skipped, so it adds no trait.
    if (a.Id < 0) continue;
    const std::string& n = AbilityName(a);
    const double m = a.Magnitude;
    switch (a.Effect) {
      case aeDamageMult:
        // Magnitudes are shown in player terms: a damage multiplier of 1.5 reads "×1,5", and a
        // self-heal of 0.1 reads "+10 % HP/tah".
        out.push_back({"TRAIT_BROADSIDE", Fmt("%s ×%s", n, OneDecimal(m)),
                       Fmt("%s (salva ×%s)", n, OneDecimal(m))});
        break;
      case aeExtraRange:
        out.push_back({"TRAIT_LONGRANGE", Fmt("%s +%d", n, RoundEven(m)),
                       Fmt("%s (dostřel +%d)", n, RoundEven(m))});
        break;
      case aeSelfHeal:
        out.push_back({"TRAIT_REPAIR", Fmt("Oprava +%d %% HP/tah", RoundEven(100 * m)),
                       Fmt("%s (+%d %% HP každý tah)", n, RoundEven(100 * m))});
        break;
      case aeIgnoreTerrain:
        out.push_back({"TRAIT_KEEL", n + " (mělčiny)", n + " (mělčina bez postihu)"});
        break;
      case aeAreaDamage:
        out.push_back({"TRAIT_FIREKEGS", n + " (AI)",
                       Fmt("%s (plošný zásah, nabíjení %d tahy; zatím jen AI)", n, a.Cooldown)});
        break;
      default:
        // Other effects get an empty resource, so the trait panel draws no icon for them, only the
        // name.
        out.push_back({"", n, n});
        break;
    }
  }
  return out;
}

std::string TraitsText(int ATypeId) {
  const std::vector<TShipTrait> traits = ShipTraits(ATypeId);
  if (traits.empty()) return {};
  // Example: two traits give "Vlastnosti: " followed by the first sentence, " · ", then the
  // second.
  std::string s = traits.size() == 1 ? "Vlastnost: " : "Vlastnosti: ";
  for (size_t i = 0; i < traits.size(); ++i) s += (i ? " · " : "") + traits[i].Long;
  return s;
}

int CaptainLevelOf(int AWins, int ANetWins) {
  // Integer division, then a clamp: 7 wins plus 4 network wins give 11/3 = 3; 20 in total gives 6,
  // capped to 5.
  return std::clamp((AWins + ANetWins) / 3, 0, 5);
}

std::string ShortenReport(const std::string& AText) {
  // Removes "[q,r]" coordinates together with an optional preceding "do", "na" or "v". It also
  // removes bracket notes that start with kurz, cena or HP.
  static const std::regex kCoords(R"(\s*(do|na|v)?\s*\[\d+,\d+\])");
  static const std::regex kNotes(R"(\s*\((kurz|cena|HP)[^)]*\))");
  // Example: "Plavba do [3,4] — Cena 2 AP" becomes "Plavba — Cena 2 AP" here. It then splits into
  // "Plavba" and "Cena 2 AP", and the result is "Plavba".
  std::string s = std::regex_replace(AText, kCoords, "");
  s = std::regex_replace(s, kNotes, "");

  // Pieces: cut at every " — " and at line breaks outside brackets.
  std::vector<std::string> pieces;
  std::string cur;
  // Nesting depth of round and square brackets, so a line break inside a bracket stays within its
  // piece; a stray closer never drives it below zero.
  int depth = 0;
  static constexpr std::string_view kDash = " — ";
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    // The dash separator splits at any depth and is compared as bytes, which suits the multi-byte
    // UTF-8 dash.
    if (s.compare(i, kDash.size(), kDash) == 0) {
      pieces.push_back(cur);
      cur.clear();
      i += kDash.size();
      continue;
    }
    if (c == '(' || c == '[') ++depth;
    if ((c == ')' || c == ']') && depth > 0) --depth;
    if ((c == '\n' || c == '\r') && depth == 0) {
      pieces.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
    ++i;
  }
  pieces.push_back(cur);

  // The first piece that is not empty, not a bare label and not a price, remaining-AP, ship or
  // target-heading line is the summary.
  for (const std::string& p : pieces) {
    const std::string_view t = Trim(p);
    if (t.empty() || t == "Hex" || t == "Cíl:") continue;
    if (StartsWith(t, "Cena") || StartsWith(t, "Zbývá") || StartsWith(t, "Loď:") ||
        StartsWith(t, "Kurz v cíli"))
      continue;
    return std::string(t);
  }
  // When every piece is filtered out, the trimmed original comes back with its coordinates and
  // notes kept.
  return std::string(Trim(AText));
}

TTurnLabel TurnLabel(const TSimState& AState, Byte ALocalSide, const std::string& ATag) {
  const TObjective& o = AState.Objective;
  // A cap of 0 or less means no round limit, so only the turn number is shown.
  const int cap = o.GameTurnLimit();
  TTurnLabel l;
  l.Text = cap > 0 ? Fmt("TAH %d/%d", AState.TurnNumber, cap) : Fmt("TAH %d", AState.TurnNumber);
  if (!ATag.empty()) l.Text += " · " + ATag;
  const bool capKind = o.Kind == vkDestroyAll || o.Kind == vkReachHex || o.Kind == vkHoldHex;
  // The alert lights only for the side that must reach the objective, from two turns before the
  // cap: with a cap of 20 it lights from turn 18.
  l.Alert = cap > 0 && capKind && o.Side == ALocalSide && AState.TurnNumber >= cap - 2;
  return l;
}

std::string HotseatName(const TBattleScreenState& AB, Byte ASide, const std::string& AP1Name) {
  // Side 1 is always the captain; any other side counts as the second player.
  if (ASide == 1) return AP1Name;
  return AB.FP2Name.empty() ? "Hráč 2" : AB.FP2Name;
}

std::string TurnTag(const TBattleScreenState& AB, const std::string& AP1Name) {
  const Byte active = AB.FState.ActivePlayer;
  // Hotseat is checked before network play. Outside both, only side 2's turn gets a tag, so
  // TurnLabel adds no " · " on the player's own turn.
  if (AB.FHotseat) return HotseatName(AB, active, AP1Name);
  if (AB.FNetGame) return active == AB.FLocalSide ? "Tvůj tah" : "Soupeř";
  return active == 2 ? "Piráti" : "";
}

std::string ObjectiveLabelText(const TSimState& AState, Byte ALocalSide, bool ADetailed) {
  const TObjective& o = AState.Objective;
  // The same objective reads as an order to the side it belongs to and as the opposite task to the
  // other side.
  const bool own = o.Side == ALocalSide;
  const TUnit* g = Guarded(AState);
  std::string s;
  switch (o.Kind) {
    case vkDestroyAll:
      s = own ? "🎯 Znič nepřátelskou flotilu" : "🎯 Ubraň se — znič útočníky";
      break;
    case vkReachHex:
      // A guarded ship of the convoy type is named as a convoy. A guarded ship owned by side 1 is
      // named by its type. Otherwise any ship counts.
      if (g && g->TypeId == kConvoyType)
        s = own ? "🎯 Doprovoď konvoj do přístavu" : "🎯 Zastav konvoj před přístavem";
      else if (g && g->Owner == 1)
        s = own ? "🎯 Doprav do cíle: " + TypeName(g->TypeId)
                : "🎯 Zastav " + TypeName(g->TypeId) + " před cílem";
      else
        s = own ? "🎯 Dopluj kteroukoli lodí do cíle" : "🎯 Nedovol nepříteli doplout do cíle";
      // Coordinates in detailed mode are added here only for the reach objective; hold always
      // shows them.
      if (ADetailed) s += Fmt(" (%d,%d)", o.TargetHex.Q, o.TargetHex.R);
      break;
    case vkHoldHex:
      s = own ? Fmt("🎯 Drž pozici [%d,%d]", o.TargetHex.Q, o.TargetHex.R)
              : Fmt("🎯 Nedovol jim držet [%d,%d]", o.TargetHex.Q, o.TargetHex.R);
      // The hold line pairs the running hold counter with TurnLimit, the number of rounds needed.
      s += Fmt(" · ⚓ %d/%d kol", AState.HoldCounter, o.TurnLimit);
      break;
    case vkProtectUnit:
      if (own)
        s = g ? "🎯 Ochraň: " + TypeName(g->TypeId) : "🎯 Ochraň svou loď";
      else
        s = g ? "🎯 Potop: " + TypeName(g->TypeId) : "🎯 Potop chráněnou loď";
      break;
    case vkSurviveTurns:
      s = own ? Fmt("🎯 Přežij %d kol — utíkej", o.TurnLimit)
              : Fmt("🎯 Potop je do %d. kola", o.TurnLimit);
      break;
    default:
      s = own ? "🎯 Ovládni vody" : "🎯 Ubraň své vody";
      break;
  }
  return s;
}

std::string ObjectiveInfoText(const TSimState& AState, Byte ALocalSide,
                              const std::string& AObjectiveText) {
  const TObjective& o = AState.Objective;
  std::string text = AObjectiveText;
  // strlen gives the byte length of the UTF-8 target mark, so every copy is erased whole before
  // trimming.
  for (size_t p; (p = text.find("🎯")) != std::string::npos;) text.erase(p, std::strlen("🎯"));
  text = std::string(Trim(text));
  if (o.Kind == vkReachHex || o.Kind == vkHoldHex)
    text += Fmt("\nCílový hex [%d,%d] — žlutý kruh na mapě", o.TargetHex.Q, o.TargetHex.R);
  // For hold, TurnLimit is the needed streak and GameTurnLimit the overall round cap. Other kinds
  // show a round count only when TurnLimit is positive.
  if (o.Kind == vkHoldHex)
    text +=
        Fmt("\nDrž %d kol v řadě · tah %d z %d", o.TurnLimit, AState.TurnNumber, o.GameTurnLimit());
  else if (o.TurnLimit > 0)
    text += Fmt("\nTah %d z %d", AState.TurnNumber, o.TurnLimit);
  // The opponent is side 2 for local side 1 and side 1 otherwise, so ships of any third side are
  // counted on neither line.
  const Byte other = ALocalSide == 1 ? 2 : 1;
  text +=
      Fmt("\nLodě: tvoje %d · soupeř %d", LiveShips(AState, ALocalSide), LiveShips(AState, other));
  return text;
}

TObjectiveFocus ObjectiveFocus(const TSimState& AState) {
  const TObjective& o = AState.Objective;
  TObjectiveFocus f;
  if (o.Kind == vkReachHex || o.Kind == vkProtectUnit) {
    const TUnit* g = Guarded(AState);
    // A sunk guarded ship leaves Ship at {-1,-1}, so the tap has only the hex to zoom to.
    if (g && g->Alive) f.Ship = g->Pos;
  }
  if ((o.Kind == vkReachHex || o.Kind == vkHoldHex) && o.TargetHex.OnBoard()) f.Hex = o.TargetHex;
  return f;
}

std::string ApText(const TBattleScreenState& AB) {
  const TUnit* u = AB.SelectedUnit();
  if (!u) return "AP —";
  // A planned path of fewer than two hexes is treated as no plan. Otherwise the remainder is
  // shown: Move 5, MaxMove 7 and cost 3 give "AP 5/7 → 2".
  if (AB.FPlannedPath.size() < 2) return Fmt("AP %d/%d", u->Move, u->MaxMove);
  return Fmt("AP %d/%d → %d", u->Move, u->MaxMove, u->Move - AB.PlannedCost());
}

std::string WindText(const TSimState& AState, bool ADetailed) {
  // Detailed mode shows the full short direction name. The compact form shows only the arrow
  // before its first blank.
  if (ADetailed) return Fmt("💨 %s · %d", DirectionShortName(AState.WindDir), AState.WindStrength);
  return Fmt("💨 %s %d", Arrow(AState.WindDir), AState.WindStrength);
}

std::string NextShipCaption(const TSimState& AState) {
  const Byte side = AState.ActivePlayer;
  int ready = 0;
  for (size_t i = 0; i < AState.Units.size(); ++i) {
    const TUnit& u = AState.Units[i];
    // Ready means alive, on the active side, with AP left and allowed to act by the rules. The
    // denominator counts every live ship of that side, giving e.g. "Další loď (2/4)".
    if (u.Alive && u.Owner == side && u.Move > 0 && AState.CanAct(static_cast<int>(i))) ++ready;
  }
  return Fmt("Další loď (%d/%d)", ready, LiveShips(AState, side));
}

THudButtons HudButtons(const TBattleScreenState& AB) {
  THudButtons b;
  // The local player may act only on their own turn and not while the computer thinks, an
  // animation runs, the battle is over or both sides are computer-played.
  b.MyTurn = AB.FState.ActivePlayer == AB.FLocalSide && !AB.FAIThinking && !AB.FAnimating &&
             !AB.FGameOver && !AB.FAIvsAI;
  // Ship buttons also need a selected ship.
  b.ShipButtons = b.MyTurn && AB.FSelected >= 0;
  b.NextEnd = b.MyTurn;
  b.Surrender = !AB.FGameOver;
  b.TakeOverVisible = AB.FAIvsAI;
  b.FleetVisible = !AB.FAIvsAI;
  // Fleet availability checks only game over and whose turn it is, not the thinking or animating
  // flags.
  b.FleetEnabled = !AB.FGameOver && AB.FState.ActivePlayer == AB.FLocalSide;
  b.FleetLit = AB.FFleetMode || AB.FFleetRunning;
  b.NetVisible = AB.FNetGame && !AB.FGameOver;
  return b;
}

std::string LevelAvatar(int ALevel) {
  // Out-of-range levels are clamped: 0 gives "FACE_AI_1" and 9 gives "FACE_AI_5".
  return "FACE_AI_" + std::to_string(std::clamp(ALevel, 1, 5));
}

TSideBanner SideBanner(const TBattleScreenState& AB, const TBannerPeople& APeople) {
  TSideBanner s;
  s.Side = AB.FState.ActivePlayer;
  const std::string captainFace = AvatarResName(APeople.CaptainAvatar).toStdString();
  // The branches are checked in order. The first one that matches decides: hotseat, computer
  // versus computer, a remote opponent still awaited, the local side, a network opponent, and
  // finally a computer opponent.
  if (AB.FHotseat) {
    s.Avatar = s.Side == 1
                   ? captainFace
                   : (AB.FP2Avatar >= 0 ? AvatarResName(AB.FP2Avatar).toStdString() : "AI_HOTSEAT");
    s.Name = "Kapitán " + HotseatName(AB, s.Side, APeople.CaptainName);
  } else if (AB.FAIvsAI) {
    s.Avatar = LevelAvatar(SideLevel(AB, s.Side));
    s.Name = SideProfile(AB, s.Side).NameShortCZ + (s.Side == 1 ? " · Královští" : " · Piráti");
  } else if (AB.FNetGame && APeople.WaitingForNet && s.Side != AB.FLocalSide) {
    s.Avatar = "WIFI";
    s.Name = "Soupeř přes WiFi";
  } else if (s.Side == AB.FLocalSide) {
    s.Avatar = captainFace;
    s.Name = "Kapitán " + APeople.CaptainName;
  } else if (AB.FNetGame) {
    s.Avatar = APeople.NetOppAvatar.empty() ? "AI_CLIENT" : APeople.NetOppAvatar;
    s.Name = APeople.NetOppName + " · soupeř";
  } else {
    s.Avatar = LevelAvatar(SideLevel(AB, s.Side));
    s.Name = SideProfile(AB, s.Side).NameShortCZ + " · AI";
  }
  // State priority: game over beats thinking, which beats waiting for the network; otherwise the
  // side is simply on turn.
  if (AB.FGameOver)
    s.State = "bitva skončila";
  else if (AB.FAIThinking)
    s.State = "hraje…";
  else if (APeople.WaitingForNet)
    s.State = "čekám na soupeře…";
  else
    s.State = "na tahu";
  // Side 1 uses the player colour and every other side uses the computer colour.
  s.Color = s.Side == 1 ? AB.FPlayerColor : AB.FAIColor;
  return s;
}

TShipCard ShipCardFor(const TBattleScreenState& AB, int AIndex) {
  const auto& units = AB.FState.Units;
  TShipCard c;
  // An out-of-range or sunk ship gives the placeholder card with Unit -1. That turns off the info
  // mark and the trait panel when painted.
  if (AIndex < 0 || AIndex >= static_cast<int>(units.size()) ||
      !units[static_cast<size_t>(AIndex)].Alive) {
    c.Title = "Loď: nevybrána";
    c.Body = "Klikni na loď pro detail";
    return c;
  }
  const TUnit& u = units[static_cast<size_t>(AIndex)];
  const TUnitType& t = GetUnitType(u.TypeId);
  c.Unit = AIndex;
  c.Color = u.Owner == 1 ? AB.FPlayerColor : (u.Owner == 2 ? AB.FAIColor : 0xFFF1FAEE);
  // Own ships get no mark, owner 3 is marked neutral, and any other owner is marked as an enemy.
  const std::string mark =
      u.Owner == AB.FLocalSide ? "" : (u.Owner == 3 ? " · neutrální" : " · nepřítel");
  const std::string heading = Arrow(u.Facing);
  std::string equip;
  if (u.Upgrades > 0) {
    equip = "\nVýbava ";
    // One star per upgrade level; the name is looked up by that same level.
    for (int i = 0; i < u.Upgrades; ++i) equip += "★";
    equip += " " + GetUpgrade(u.Upgrades).NameCZ;
  }
  c.Title = Fmt("%s · %d/%d HP", UnitTypeName(t), u.HP, u.MaxHP);
  // Hit points above the type's base are shown as a bonus, e.g. MaxHP 30 on a type with 25 adds "
  // (+5)".
  if (u.MaxHP > t.MaxHP) c.Title += Fmt(" (+%d)", u.MaxHP - t.MaxHP);
  const int range = EffectiveAttackRange(u);
  // Ships with a range of at least 1 get the gunnery lines. Salvos are shown out of 2, the minimum
  // range as at least 1, and the side mark follows the salvo count.
  if (range >= 1) {
    std::string dmg = Fmt("%d DMG", u.Damage);
    if (u.Damage > t.BaseWeaponDamage) dmg += Fmt(" (+%d)", u.Damage - t.BaseWeaponDamage);
    c.Body = Fmt("Příď %s · salvy %d/2%s\nSalva %s · %d %% · dostřel %d–%d%s%s", heading,
                 u.SalvosThisTurn, mark, dmg, u.Skill, std::max(1, MinAttackRange(u)), range,
                 CanFireBow(u) ? " (boky+příď)" : " (boky)", equip);
  } else {
    c.Body = Fmt("Příď %s%s\nTransport (bez děl)%s", heading, mark, equip);
  }
  return c;
}

std::string ReportCardTitle(const TBattleScreenState& AB) {
  // A negative Q means no hex has been clicked yet.
  if (AB.FLastClickHex.Q < 0) return "● Hlášení";
  if (AB.FDetailedReport) return Fmt("● Hlášení · [%d,%d]", AB.FLastClickHex.Q, AB.FLastClickHex.R);
  return "● Hlášení";
}

TColor ReportCardTitleColor(const TBattleScreenState& AB) {
  // The title colour shows whether the report belongs to a clicked hex.
  return AB.FLastClickHex.Q < 0 ? 0xFF38BDF8 : 0xFF10B981;
}

std::string ReportCardBody(const TBattleScreenState& AB, const THudState& AHud,
                           const std::string& AStatus) {
  std::string body;
  // A pending status text overrides the click report. After a hex click, the action line follows
  // its description.
  if (!AStatus.empty())
    body = AStatus;
  else if (AB.FLastClickHex.Q < 0)
    body = AB.FLastClickDesc;
  else
    body = AB.FLastClickDesc + "\n" + AB.FLastClickAction;
  if (AB.FDetailedReport) {
    const TUnit* u = AB.SelectedUnit();
    // The AP line is skipped when the text already mentions AP, so it is not shown twice.
    if (u && body.find(" AP") == std::string::npos) {
      if (AB.FPlannedPath.size() < 2) {
        body +=
            Fmt("\nAP %d/%d (%s)", u->Move, u->MaxMove, u->Move < 1 ? "bez salvy" : "salva možná");
      } else {
        // Example: Move 5 and a plan costing 4 give "Plán −4 AP, zbývá 1/5 (salva možná)"; a
        // remainder under 1 reads "bez salvy".
        const int c = AB.PlannedCost(), left = u->Move - c;
        body += Fmt("\nPlán −%d AP, zbývá %d/%d (%s)", c, left, u->Move,
                    left < 1 ? "bez salvy" : "salva možná");
      }
    }
    return body;
  }
  // The stored short form is reused only when it was made for this same status text; otherwise the
  // body is shortened afresh.
  if (!AHud.FReportShort.empty() && AStatus == AHud.FReportFor) return AHud.FReportShort;
  return ShortenReport(body);
}

std::vector<std::string> WrapCardText(const std::string& ABody, double AWidth,
                                      const std::function<double(std::string_view)>& AMeasure,
                                      int AMaxLines) {
  std::string text;
  // Carriage returns are dropped so "\r\n" splits like "\n".
  for (char c : ABody)
    if (c != '\r') text += c;
  std::vector<std::string> lines;
  auto full = [&] { return static_cast<int>(lines.size()) >= AMaxLines; };
  for (std::string_view para : Split(text, '\n')) {
    if (full()) break;
    std::string line;
    for (std::string_view word : Split(para, ' ')) {
      // Empty words from repeated spaces are skipped, so runs of blanks collapse. A paragraph with
      // no words adds no line.
      if (word.empty()) continue;
      if (line.empty()) {
        line = word;
        continue;
      }
      std::string wider = line + " " + std::string(word);
      // Greedy fill: a word joins the line while the measured width fits. A single word wider than
      // AWidth still gets a line of its own and is never split.
      if (AMeasure(wider) <= AWidth) {
        line = std::move(wider);
      } else {
        lines.push_back(line);
        // Stops as soon as the limit is reached, dropping the rest of the text.
        if (full()) return lines;
        line = word;
      }
    }
    if (!line.empty()) lines.push_back(line);
  }
  if (static_cast<int>(lines.size()) > AMaxLines) lines.resize(static_cast<size_t>(AMaxLines));
  return lines;
}

TBottomBarGeometry BottomBarLayout(double W) {
  TBottomBarGeometry g;
  // Two 44-high rows at y 6 and 56 with 6 margins give 6+44+6+44+6 = 106, the bar height.
  const double y1 = 6, y2 = 56, h = 44;
  g.Avatar = {6, y1, 44, h};
  g.RotRight = {W - 54, y1, 48, h};
  g.RotLeft = {W - 108, y1, 48, h};
  g.WindAP = {W - 210, y1, 96, h};
  // The side banner fills the gap between the avatar and the wind/AP box, never narrower than 20.
  g.Side = {56, y1, std::max(20.0, W - 210 - 6 - 56), h};
  g.Surrender = {6, y2, 44, h};
  g.Cancel = {56, y2, 44, h};
  // Three equal buttons share the width after the fixed 106 on the left, two gaps of 6 and a right
  // margin of 6. At W = 400 each is 92 wide, ending at 394.
  const double bw = (W - 124) / 3;
  g.Wait = {106, y2, bw, h};
  g.Next = {106 + bw + 6, y2, bw, h};
  g.EndTurn = {106 + 2 * (bw + 6), y2, bw, h};
  // The take-over button spans the same row as the action buttons, which HudButtons hides when it
  // is shown.
  g.TakeOver = {56, y2, W - 6 - 56, h};
  return g;
}

THudHit HudHitAt(const THudState& AHud, double AX, double AY) {
  const QPointF p(AX, AY);
  const QRectF& s = AHud.FShipCardRect;
  // An unpainted rect is invalid and never hit. The stored ship rect includes the trait panel, so
  // presses there are absorbed.
  if (s.isValid() && s.contains(p)) {
    if (AY >= s.top() + AHud.FHudHdrH) return hhSwallow;
    // The 22-wide strip left of the fold mark is the info circle, live only while the card shows a
    // ship; the rest of the header folds the card.
    if (AHud.FShipCardUnit >= 0 && AX >= s.right() - 44 && AX < s.right() - 22) return hhShipInfo;
    return hhShipToggle;
  }
  const QRectF& l = AHud.FLogCardRect;
  if (l.isValid() && l.contains(p)) return AY < l.top() + AHud.FHudHdrH ? hhLogToggle : hhSwallow;
  return hhNone;
}

}  // namespace kel
