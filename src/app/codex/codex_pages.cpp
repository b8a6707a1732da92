/*
 * Builds every codex page by running the game's own rules on small throwaway battles, so each
 * figure is measured rather than stored. OpenSea makes an all-terrain-0 board with the given
 * ships, all turned to heading 0. Probes such as CodexSalvo, RepairOf, AreaAbilityOf and SalvoCost
 * each work on their own state: they move a target, heal, apply area damage or an attack, and read
 * the difference. The page builders combine those figures with language texts into TCodexItem
 * records, and the SVG helpers turn hex lists into diagram text. BuildCodexItems fixes the page
 * order that CodexShipItem and CodexTabItems index into.
 */
#include "app/codex/codex_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/battle_screen/battle_state.h"
#include "app/battle_screen/hud.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/format.h"
#include "rules/gunnery.h"
#include "rules/lang.h"
#include "rules/missions.h"
#include "rules/movement.h"

namespace kel {

namespace {

// The hex every probe puts the subject ship on; ship pages also centre their map and chart picture
// here.
constexpr THexCoord kCentre{10, 10};
// Radius of the zone diagram: the longest range in the game reaches this far.
constexpr int kZoneRadius = 4;
// The zones a page lists, strongest first; 0 is the bow.
constexpr int kZones[] = {5, 3, 1, 0};

// Open sea with the ships placed, everyone heading east.
TSimState OpenSea(const std::vector<TUnitPlacement>& APlacements) {
  // Terrain id 0 everywhere is the board the pages call open sea; CodexSalvo also uses id 0 as its
  // default terrain column.
  TMissionDef m;
  m.Width = BoardSize;
  m.Height = BoardSize;
  m.TerrainLayout.assign(CellCount, 0);
  m.Placements = APlacements;
  TSimState st = CreateBattleState(m);
  // Heading is forced to 0 after creation because every arc, zone and salvo test below passes
  // facing 0 explicitly.
  for (TUnit& u : st.Units) u.Facing = 0;
  return st;
}

// Scans the whole board instead of building rings, so hexes off the board are never returned and
// radius 0 yields only the centre. The row-major order matters because CodexSalvo and
// CodexZoneEfficiency stop at the first matching hex.
std::vector<THexCoord> HexesAround(const THexCoord& AC, int ARadius) {
  std::vector<THexCoord> out;
  for (int r = 0; r < BoardSize; ++r)
    for (int q = 0; q < BoardSize; ++q) {
      const THexCoord h{q, r};
      if (AC.Distance(h) <= ARadius) out.push_back(h);
    }
  return out;
}

// The zone of a hex as the pages count it: 0 bow, -1 stern, else the broadside zone.
int PageZone(const THexCoord& AFrom, const THexCoord& AHex) {
  // The bow arc is tested first, so a hex inside it counts as 0 whatever FireZone would report for
  // it.
  return InBowArc(AFrom, 0, AHex) ? 0 : FireZone(AFrom, 0, AHex);
}

// Whether the type's guns ignore the arcs (it fires astern too).
bool FiresEverywhere(int ATypeId) {
  // Both ships start on the centre; the enemy (side 2) is then moved onto each stern hex within
  // range, and the first hex the arc test accepts answers true.
  TSimState st = OpenSea({{ATypeId, 1, kCentre}, {0, 2, kCentre}});
  const int range = EffectiveAttackRange(st.Units[0]);
  for (const THexCoord& h : HexesAround(kCentre, range)) {
    if (h == kCentre || PageZone(kCentre, h) != -1) continue;
    st.Units[1].Pos = h;
    if (IsTargetInArc(st, 0, kCentre, 0, 1)) return true;
  }
  return false;
}

std::string Pct(int AValue) {
  return std::to_string(AValue) + " %";
}

std::string Q(std::string_view AKey) {
  return LangText(AKey);
}

std::string ZoneLabel(int AZone) {
  return LangText("codex.zone." + std::to_string(AZone));
}

// Terrain ids a ship can enter, in catalog order.
std::vector<int> PassableTerrain() {
  // The order of this list is the column order of every terrain table and of the sailing line, so
  // they line up.
  std::vector<int> out;
  for (int t = 0; t < TerrainTypeCount; ++t)
    if (GetTerrainType(t).Passable) out.push_back(t);
  return out;
}

// HP a ship of the type repairs at the start of its turn; 0 without repair.
int RepairOf(int ATypeId) {
  // HP is dropped to 1 so the heal has room, and the gain is the repair; e.g. if HealSide raises
  // it to 3, the result is 2.
  TSimState st = OpenSea({{ATypeId, 1, kCentre}});
  st.Units[0].HP = 1;
  st.HealSide(1);
  return st.Units[0].HP - 1;
}

// The active area ability: damage to each enemy ship, hexes hit, reload turns. False when the
// type has none.
bool AreaAbilityOf(int ATypeId, int& ADamage, int& AHexes, int& ACooldown) {
  // The attacker sits four rows north, out of the blast. Seven enemies fill the centre and its six
  // neighbours, so each enemy that loses HP marks one hex the area covers.
  std::vector<TUnitPlacement> p{{ATypeId, 1, {10, 6}}, {0, 2, kCentre}};
  for (int d = 0; d < 6; ++d) p.push_back({0, 2, kCentre.StepInDir(d)});
  TSimState st = OpenSea(p);
  int id = -1;
  TAbility a;
  // Returns before touching the outputs when there is no ability or it is not area damage, so
  // callers must initialise them.
  if (!GetActiveAbility(st.Units[0], id, a) || a.Effect != aeAreaDamage) return false;
  // A full copy taken before the blast, so HP loss can be read per unit afterwards.
  const TSimState before = st;
  ApplyAreaDamage(st, 0, kCentre, a);
  ADamage = 0;
  AHexes = 0;
  // Index 0 is the attacker; only the seven targets are counted. ADamage keeps the largest single
  // loss, not the sum.
  for (size_t i = 1; i < st.Units.size(); ++i) {
    const int hit = before.Units[i].HP - st.Units[i].HP;
    if (hit > 0) ++AHexes;
    ADamage = std::max(ADamage, hit);
  }
  ACooldown = a.Cooldown;
  return true;
}

// The attack of a fresh ship at (10, 10) with a new heading and cost; AP after it.
int ApAfter(TSimState AState, int ACost, Byte AFacing, const THexCoord& AFrom) {
  TGameAction a;
  a.Kind = akAttack;
  a.UnitIndex = 0;
  a.MoveTo = AFrom;
  a.NewFacing = AFacing;
  a.AttackTarget = AState.Units[1].Pos;
  a.HasAttack = true;
  a.Cost = ACost;
  return ApplyAction(AState, a).Units[0].Move;
}

// AP a salvo takes by itself; seen where nothing is halved, on a second salvo.
int SalvoCost() {
  // The target is two rows south. A zero-cost attack from where the ship stands leaves only the
  // salvo's own price in the difference.
  TSimState st = OpenSea({{0, 1, kCentre}, {0, 2, {10, 12}}});
  st.Units[0].SalvosThisTurn = 1;
  return st.Units[0].Move - ApAfter(st, 0, 0, kCentre);
}

// --- SVG ---------------------------------------------------------------------------------

struct TSvgHex {
  THexCoord Hex;
  // Colours are AARRGGBB: Rgb keeps the low 24 bits and Alpha turns the top byte into an opacity.
  unsigned Fill = 0xFF12324F;  // AARRGGBB
  unsigned Tint = 0;           // a second fill over the first; 0 none
  unsigned Stroke = 0xFF1E3A5F;
  double Width = 1;
};

// E.g. 0xFF12324F gives "#12324F"; the 8-byte buffer holds '#', six digits and the terminator.
std::string Rgb(unsigned ACol) {
  char b[8];
  std::snprintf(b, sizeof b, "#%06X", ACol & 0xFFFFFFu);
  return b;
}

std::string Num(double AValue) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", AValue);
  return b;
}

// E.g. a top byte of 0xFF gives "1.000" and 0x80 gives "0.502".
std::string Alpha(unsigned ACol) {
  char b[16];
  std::snprintf(b, sizeof b, "%.3f", static_cast<double>(ACol >> 24) / 255.0);
  return b;
}

constexpr double kHexPx = 20;  // corner radius of one hex in the picture

// The hexes, then the ship at the centre as a gold disc with its heading line.
std::string HexSvg(const std::vector<TSvgHex>& AHexes, const THexCoord& ACentre) {
  // The bounds start at 0, so the centre hex's position is always inside the picture even if it is
  // not in the list.
  const THexCenter c = HexCenter(ACentre);
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const TSvgHex& h : AHexes) {
    const THexCenter p = HexCenter(h.Hex);
    const double x = (p.X - c.X) * kHexPx, y = (p.Y - c.Y) * kHexPx;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  // One hex radius plus 4 px of margin, so the corners of the outermost hexes are not clipped.
  const double pad = kHexPx + 4;
  const double w = maxX - minX + 2 * pad, hgt = maxY - minY + 2 * pad;
  // Shifts so the leftmost and topmost hex centres land at the padding; the ship's centre hex ends
  // up at (ox, oy).
  const double ox = pad - minX, oy = pad - minY;
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
      "width=\"" +
      Num(w) + "\" height=\"" + Num(hgt) + "\" viewBox=\"0 0 " + Num(w) + " " + Num(hgt) + "\">\n";
  for (const TSvgHex& h : AHexes) {
    const THexCenter p = HexCenter(h.Hex);
    const double x = (p.X - c.X) * kHexPx + ox, y = (p.Y - c.Y) * kHexPx + oy;
    std::string d = "M";
    for (int k = 0; k < 6; ++k) {
      // Pointy top: the first corner straight up.
      const double a = (-90.0 + 60.0 * k) * M_PI / 180.0;
      // Corners at 96 % of the radius leave a thin seam between neighbouring hexes.
      const double r = kHexPx * 0.96;
      d += (k ? " L" : "") + Num(x + r * std::cos(a)) + " " + Num(y + r * std::sin(a));
    }
    d += " Z";
    s += "<path d=\"" + d + "\" fill=\"" + Rgb(h.Fill) + "\" fill-opacity=\"" + Alpha(h.Fill) +
         "\"/>\n";
    // A tint of 0 means no second fill path is written.
    if (h.Tint)
      s += "<path d=\"" + d + "\" fill=\"" + Rgb(h.Tint) + "\" fill-opacity=\"" + Alpha(h.Tint) +
           "\"/>\n";
    // The outline is a separate unfilled path, drawn last so it sits above both fills.
    s += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + Rgb(h.Stroke) + "\" stroke-opacity=\"" +
         Alpha(h.Stroke) + "\" stroke-width=\"" + Num(h.Width) + "\" stroke-linejoin=\"round\"/>\n";
  }
  // The ship is drawn at the centre hex's position. Its heading line always points along +x
  // (east), matching the heading-0 probes.
  const double cx = ox, cy = oy;
  s += "<circle cx=\"" + Num(cx + 1.5) + "\" cy=\"" + Num(cy + 3) + "\" r=\"" + Num(kHexPx * 0.45) +
       "\" fill=\"#1E1B2E\" fill-opacity=\"0.3\"/>\n";
  // A wide dark line under a narrower gold one gives the heading line an outline.
  s += "<line x1=\"" + Num(cx) + "\" y1=\"" + Num(cy) + "\" x2=\"" + Num(cx + kHexPx * 0.9) +
       "\" y2=\"" + Num(cy) +
       "\" stroke=\"#1E1B2E\" stroke-width=\"5\" stroke-linecap=\"round\"/>\n"
       "<line x1=\"" +
       Num(cx) + "\" y1=\"" + Num(cy) + "\" x2=\"" + Num(cx + kHexPx * 0.9) + "\" y2=\"" + Num(cy) +
       "\" stroke=\"#FFD166\" stroke-width=\"3\" stroke-linecap=\"round\"/>\n";
  s += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(kHexPx * 0.45) +
       "\" fill=\"#FFD166\" stroke=\"#1E1B2E\" stroke-width=\"2\"/>\n";
  s += "</svg>\n";
  return s;
}

// One green at rising opacity (0x3A, 0x5C, 0x80) for zones 1, 3 and 5; any other zone, bow and
// stern included, gets no tint.
unsigned ZoneTint(int AZone) {
  switch (AZone) {
    case 1:
      return 0x3A22C55E;
    case 3:
      return 0x5C22C55E;
    case 5:
      return 0x8022C55E;
    default:
      return 0;
  }
}

// Every hex within the diagram's radius by the zone a broadside ship with bow guns sees.
std::string ZonesSvg() {
  // The centre hex is left plain. Bow hexes are gold, stern hexes red, and broadside hexes green
  // by zone.
  std::vector<TSvgHex> hexes;
  for (const THexCoord& h : HexesAround(kCentre, kZoneRadius)) {
    TSvgHex x;
    x.Hex = h;
    if (h == kCentre) {
      hexes.push_back(x);
      continue;
    }
    const int z = PageZone(kCentre, h);
    if (z == 0) {
      x.Tint = 0x66FFD166;
      x.Stroke = 0xFFE0A93B;
    } else if (z < 0) {
      x.Tint = 0x30EF4444;
      x.Stroke = 0x80F87171;
    } else {
      x.Tint = ZoneTint(z);
      x.Stroke = 0xFF22C55E;
    }
    hexes.push_back(x);
  }
  return HexSvg(hexes, kCentre);
}

// Rows of action points: spent sailing or turning, on the salvo, lost to the halving, left.
struct TApRow {
  // Before is all AP at the start. The part lost to halving is not stored: it is whatever Before
  // leaves after Sail, Salvo and Left.
  int Before = 0;
  int Sail = 0;
  int Salvo = 0;
  int Left = 0;
};

// One row of circles per entry and one circle per AP of Before; the widest row sets the width, and
// most starts at 1 so the width stays positive.
std::string ApSvg(const std::vector<TApRow>& ARows) {
  int most = 1;
  for (const TApRow& r : ARows) most = std::max(most, r.Before);
  const double d = 26, gap = 8, pad = 10;
  const double w = pad * 2 + most * (d + gap) - gap;
  const double h = pad * 2 + static_cast<double>(ARows.size()) * (d + gap) - gap;
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
      "width=\"" +
      Num(w) + "\" height=\"" + Num(h) + "\" viewBox=\"0 0 " + Num(w) + " " + Num(h) + "\">\n";
  for (size_t i = 0; i < ARows.size(); ++i) {
    const TApRow& r = ARows[i];
    const double y = pad + static_cast<double>(i) * (d + gap) + d / 2;
    for (int k = 0; k < r.Before; ++k) {
      // Left to right: what sailing took, the salvo, the halving, what is left.
      unsigned fill = 0xFF4B5563;
      // E.g. Before 6, Sail 1, Salvo 2, Left 1: circle 0 is blue, 1–2 orange, 3–4 grey (the
      // halving) and 5 gold. Earlier branches win if the counts overlap.
      if (k < r.Sail)
        fill = 0xFF38BDF8;
      else if (k < r.Sail + r.Salvo)
        fill = 0xFFFF9F1C;
      else if (k >= r.Before - r.Left)
        fill = 0xFFFFD166;
      const double x = pad + k * (d + gap) + d / 2;
      s += "<circle cx=\"" + Num(x + 1) + "\" cy=\"" + Num(y + 2) + "\" r=\"" + Num(d / 2) +
           "\" fill=\"#1E1B2E\" fill-opacity=\"0.3\"/>\n<circle cx=\"" + Num(x) + "\" cy=\"" +
           Num(y) + "\" r=\"" + Num(d / 2 - 1) + "\" fill=\"" + Rgb(fill) +
           "\" stroke=\"#1E1B2E\" stroke-width=\"2\"/>\n";
    }
  }
  s += "</svg>\n";
  return s;
}

// A compass of the six directions with the wind of a fresh battle and the way it turns.
std::string WindSvg(int ADir) {
  // A 200 px square: centre at 100, hexagon corner radius 86.
  const double c = 100, rr = 86;
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
      "width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">\n";
  std::string d = "M";
  for (int k = 0; k < 6; ++k) {
    const double a = (-90.0 + 60.0 * k) * M_PI / 180.0;
    d += (k ? " L" : "") + Num(c + rr * std::cos(a)) + " " + Num(c + rr * std::sin(a));
  }
  s += "<path d=\"" + d +
       " Z\" fill=\"#143A5E\" stroke=\"#1E1B2E\" stroke-width=\"4\" stroke-linejoin=\"round\"/>\n";
  for (int k = 0; k < 6; ++k) {
    // Directions run clockwise from east, as on the board.
    const double a = 60.0 * k * M_PI / 180.0;
    // The dot for the current wind is larger and gold; the other five stay blue.
    const bool wind = k == ADir;
    s += "<circle cx=\"" + Num(c + 62 * std::cos(a)) + "\" cy=\"" + Num(c + 62 * std::sin(a)) +
         "\" r=\"" + (wind ? "9" : "6") + "\" fill=\"" + (wind ? "#FFD166" : "#3C7FAF") +
         "\" stroke=\"#1E1B2E\" stroke-width=\"2\"/>\n";
  }
  // The turn: an arc clockwise from the wind's direction to the next.
  const double a0 = (60.0 * ADir + 12) * M_PI / 180.0, a1 = (60.0 * ADir + 48) * M_PI / 180.0;
  s += "<path d=\"M" + Num(c + 62 * std::cos(a0)) + " " + Num(c + 62 * std::sin(a0)) +
       " A62 62 0 0 1 " + Num(c + 62 * std::cos(a1)) + " " + Num(c + 62 * std::sin(a1)) +
       "\" fill=\"none\" stroke=\"#E8F6FF\" stroke-opacity=\"0.6\" stroke-width=\"4\" "
       "stroke-linecap=\"round\"/>\n";
  // The wind arrow from the centre toward its direction.
  const double a = 60.0 * ADir * M_PI / 180.0;
  // u points along the wind and p across it. The shaft is 14 px wide from 40 px behind the centre
  // to 22 px ahead, and the head widens to 36 px and ends 48 px out.
  const double ux = std::cos(a), uy = std::sin(a), px = -uy, py = ux;
  const double tipX = c + 48 * ux, tipY = c + 48 * uy;
  const double tailX = c - 40 * ux, tailY = c - 40 * uy;
  const double baseX = c + 22 * ux, baseY = c + 22 * uy;
  std::string arrow = "M" + Num(tailX + 7 * px) + " " + Num(tailY + 7 * py) + " L" +
                      Num(baseX + 7 * px) + " " + Num(baseY + 7 * py) + " L" +
                      Num(baseX + 18 * px) + " " + Num(baseY + 18 * py) + " L" + Num(tipX) + " " +
                      Num(tipY) + " L" + Num(baseX - 18 * px) + " " + Num(baseY - 18 * py) + " L" +
                      Num(baseX - 7 * px) + " " + Num(baseY - 7 * py) + " L" + Num(tailX - 7 * px) +
                      " " + Num(tailY - 7 * py) + " Z";
  s += "<path d=\"" + arrow +
       "\" fill=\"#E8F6FF\" stroke=\"#1E1B2E\" stroke-width=\"3\" stroke-linejoin=\"round\"/>\n";
  s += "</svg>\n";
  return s;
}

// --- pages -------------------------------------------------------------------------------

// Types with guns, for the columns of the rule tables.
std::vector<int> ArmedTypes() {
  // Each test runs a full chart probe for the type, so every call repeats that work for all types.
  std::vector<int> out;
  for (int t = 0; t < UnitTypeCount; ++t)
    if (CodexShipChart(t).MaxRange > 0) out.push_back(t);
  return out;
}

// A frigate-like ship in a field of the terrain: how far she sails across it this turn.
std::string TerrainSvg(int ATerrain, int AType) {
  static const unsigned kFill[] = {0xFF143A5E, 0xFF2C8F9E, 0xFF557D38, 0xFF3A3F4F};
  // Terrain ids above 3 share the fourth colour; negative ids take the first.
  const unsigned fill = kFill[std::clamp(ATerrain, 0, 3)];
  TSimState st = OpenSea({{AType, 1, kCentre}});
  const std::vector<THexCoord> field = HexesAround(kCentre, 3);
  // The centre keeps terrain 0 so the ship starts on open sea; the three rings around it take the
  // shown terrain.
  for (const THexCoord& h : field)
    if (!(h == kCentre)) st.Terrain[static_cast<size_t>(HexIndex(h))] = static_cast<Byte>(ATerrain);
  const std::vector<TReachableHex> reach = ReachableHexes(st, 0);
  std::vector<TSvgHex> hexes;
  for (const THexCoord& h : field) {
    TSvgHex x;
    x.Hex = h;
    x.Fill = h == kCentre ? 0xFF143A5E : fill;
    for (const TReachableHex& r : reach)
      if (r.Coord == h && !(h == kCentre)) {
        // The same rule as the chart's Reach values: grey when less than 1 AP would remain after
        // getting there, cyan otherwise.
        x.Stroke = st.Units[0].Move - r.CostAP < 1 ? 0xD09CA3AF : 0xFF00D4FF;
        x.Width = 1.8;
      }
    hexes.push_back(x);
  }
  return HexSvg(hexes, kCentre);
}

// Builds one ship type's page from probes: stats, sailing costs, repair, area ability, a damage
// table by zone and terrain, and the reach-and-fire chart.
TCodexItem ShipPage(int t) {
  const TUnitType& type = GetUnitType(t);
  TCodexItem it;
  it.Tab = ctShips;
  it.Key = "ship." + std::to_string(t);
  it.PicKind = cpShipType;
  it.PicId = t;
  it.TypeId = t;
  it.Name = UnitTypeName(type);
  const TCodexChart chart = CodexShipChart(t);
  const std::string range = CodexRangeText(chart.MinRange, chart.MaxRange > 0 ? chart.MaxRange : 0);
  it.Stats =
      LangFormat("codex.ship.stats", {type.MaxHP, type.MoveRange, range, type.BaseWeaponDamage});

  // Sailing cost by terrain, repair and the area ability, each worked out by the rules.
  const TSimState one = OpenSea({{t, 1, kCentre}});
  std::string sail;
  for (int tt : PassableTerrain())
    sail += (sail.empty() ? "" : " · ") + TerrainName(GetTerrainType(tt)) + " " +
            std::to_string(StepCost(one.Units[0], tt)) + " AP";
  it.Stats += "\n" + LangFormat("codex.fact.sail", {sail});
  // The repair line appears only when the probe measured a positive heal.
  if (const int rep = RepairOf(t); rep > 0)
    it.Stats += "\n" + LangFormat("codex.fact.repair", {rep});
  int kegDmg = 0, kegHexes = 0, kegCool = 0;
  if (AreaAbilityOf(t, kegDmg, kegHexes, kegCool))
    it.Stats += "\n" + LangFormat("codex.fact.kegs", {kegDmg, kegHexes, kegCool});

  // Damage by zone and the target's terrain.
  if (chart.MaxRange > 0) {
    it.Table.Head.push_back(Q("codex.table.zone"));
    for (int tt : PassableTerrain()) it.Table.Head.push_back(TerrainName(GetTerrainType(tt)));
    // A ship that fires astern gets a single row, labelled with the stern label and filled with
    // its zone-5 figures.
    if (FiresEverywhere(t)) {
      std::vector<std::string> row{ZoneLabel(-1)};
      for (int tt : PassableTerrain()) row.push_back(std::to_string(CodexSalvo(t, 5, tt)));
      it.Table.Rows.push_back(row);
    } else {
      for (int z : kZones) {
        // A zone where the ship does no damage on terrain 0 is left out of the table entirely.
        if (CodexSalvo(t, z, 0) == 0) continue;
        std::vector<std::string> row{ZoneLabel(z)};
        for (int tt : PassableTerrain()) row.push_back(std::to_string(CodexSalvo(t, z, tt)));
        it.Table.Rows.push_back(row);
      }
    }
  }

  std::string info = TraitsText(t);
  if (!info.empty()) info += "\n\n";
  info += Q("codex.ship." + std::to_string(t));
  // The legend takes the salvo's AP cost and the efficiencies of zones 1, 3 and 5.
  info += "\n\n" + LangFormat("codex.map.legend", {SalvoCost(), CodexZoneEfficiency(1),
                                                   CodexZoneEfficiency(3), CodexZoneEfficiency(5)});
  it.Info = info;
  it.HasMap = true;
  // The map uses the same centre and heading 0 that CodexShipChart placed the ship with, so the
  // stored hexes line up.
  it.MapQ = kCentre.Q;
  it.MapR = kCentre.R;
  it.MapFacing = 0;
  it.MapHexes = chart.Hexes;
  it.Diagram = CodexChartSvg(it.MapHexes, it.MapQ, it.MapR);
  return it;
}

// TypeId stays -1, so CodexShipItem never returns one of these pages for a type.
TCodexItem ShipToCome(int APicture) {
  TCodexItem it;
  it.Tab = ctShips;
  it.Key = "ship.x" + std::to_string(APicture);
  it.PicKind = cpShipPicture;
  it.PicId = APicture;
  it.Name = Q("codex." + it.Key);
  it.Info = Q("codex." + it.Key + ".text");
  return it;
}

TCodexItem TerrainPage(int tt) {
  const TTerrainType& ter = GetTerrainType(tt);
  TCodexItem it;
  it.Tab = ctTerrain;
  it.Key = "terr." + std::to_string(tt);
  it.PicKind = cpTile;
  it.PicId = tt;
  it.Name = TerrainName(ter);
  // Impassable terrain gets only the blocked text: no table and no diagram.
  it.Stats = ter.Passable ? LangFormat("codex.terr.stats", {ter.MoveCost, ter.DefenseBonus})
                          : Q("codex.terr.blocked");
  if (ter.Passable) {
    it.Table.Head = {Q("codex.table.ship"), Q("codex.table.enter"), Q("codex.table.best")};
    for (int t = 0; t < UnitTypeCount; ++t) {
      // For each type, the AP to enter this terrain and the best salvo over the listed zones at a
      // target standing on it; "—" when no zone does damage.
      const TSimState one = OpenSea({{t, 1, kCentre}});
      int best = 0;
      for (int z : kZones) best = std::max(best, CodexSalvo(t, z, tt));
      it.Table.Rows.push_back({UnitTypeName(GetUnitType(t)),
                               std::to_string(StepCost(one.Units[0], tt)),
                               best > 0 ? std::to_string(best) : "—"});
    }
  }
  it.Info = Q("codex." + it.Key);
  if (ter.Passable) {
    const std::vector<int> armed = ArmedTypes();
    // The first armed type pictures the sailing; type 0 is used if no type has guns.
    const int t = armed.empty() ? 0 : armed.front();
    it.Diagram = TerrainSvg(tt, t);
    it.Info += "\n\n" + LangFormat("codex.terr.chart", {UnitTypeName(GetUnitType(t))});
  }
  return it;
}

// PicKind stays cpRes, so the picture comes from the ARes resource name.
TCodexItem RulePage(const std::string& AName, const std::string& ARes) {
  TCodexItem it;
  it.Tab = ctRules;
  it.Key = "rule." + AName;
  it.Res = ARes;
  it.Name = Q("codex." + it.Key);
  it.Info = Q("codex." + it.Key + ".text");
  return it;
}

TCodexItem ZonesPage() {
  TCodexItem it = RulePage("zones", "RULE_ZONES");
  // The figures are passed strongest zone first, then the bow.
  it.Stats = LangFormat("codex.rule.zones.stats", {CodexZoneEfficiency(5), CodexZoneEfficiency(3),
                                                   CodexZoneEfficiency(1), CodexZoneEfficiency(0)});
  it.Table.Head = {Q("codex.table.zone"), Q("codex.table.power")};
  const std::vector<int> armed = ArmedTypes();
  for (int t : armed) it.Table.Head.push_back(UnitTypeName(GetUnitType(t)));
  for (int z : kZones) {
    std::vector<std::string> row{ZoneLabel(z), Pct(CodexZoneEfficiency(z))};
    for (int t : armed) {
      // Measured against a target on terrain 0; "—" where the type does no damage in that zone.
      const int v = CodexSalvo(t, z, 0);
      row.push_back(v > 0 ? std::to_string(v) : "—");
    }
    it.Table.Rows.push_back(row);
  }
  it.Diagram = ZonesSvg();
  return it;
}

TCodexItem SalvoPage() {
  TCodexItem it = RulePage("salvo", "RULE_SALVO");
  // A frigate-like first type with guns, a target broadside at two hexes.
  const std::vector<int> armed = ArmedTypes();
  const int t = armed.empty() ? 0 : armed.front();
  // A target two rows south of the centre, matching the one SalvoCost uses.
  const THexCoord target{10, 12};
  const TSimState st = OpenSea({{t, 1, kCentre}, {0, 2, target}});
  const int full = st.Units[0].Move;
  const int salvo = SalvoCost();
  // What turning and one hex of sailing cost, as the rules charge them.
  TGameAction rot;
  // A one-step turn to heading 1. The AP it removes is what the rules actually charge, which may
  // differ from the nominal cost of 1.
  rot.Kind = akRotate;
  rot.MoveTo = kCentre;
  rot.NewFacing = 1;
  rot.Cost = 1;
  const int turn = full - ApplyAction(st, rot).Units[0].Move;
  const THexCoord ahead = kCentre.StepInDir(0);
  int sail = 0;
  // The cost of one hex east, read from the rules' own reachable list; it stays 0 if that hex is
  // not reachable.
  for (const TReachableHex& h : ReachableHexes(st, 0))
    if (h.Coord == ahead) sail = h.CostAP;
  struct TCase {
    const char* Key;
    int Cost;
    Byte Facing;
    THexCoord From;
  };
  // Three ways to reach the salvo: firing in place, turning first, or sailing one hex ahead first.
  // Each runs through ApAfter on an unchanged copy of st.
  const TCase cases[] = {{"codex.salvo.still", 0, 0, kCentre},
                         {"codex.salvo.turn", turn, 1, kCentre},
                         {"codex.salvo.sail", sail, 0, ahead}};
  std::vector<TApRow> rows;
  it.Table.Head = {Q("codex.table.action"), Q("codex.table.apbefore"), Q("codex.table.apafter")};
  for (const TCase& c : cases) {
    const int left = ApAfter(st, c.Cost, c.Facing, c.From);
    // The diagram row gets the measured salvo cost, while Left is what actually remained after the
    // action.
    rows.push_back({full, c.Cost, salvo, left});
    it.Table.Rows.push_back({Q(c.Key), std::to_string(full), std::to_string(left)});
  }
  it.Stats = LangFormat("codex.rule.salvo.stats", {salvo, UnitTypeName(GetUnitType(t)), full});
  it.Diagram = ApSvg(rows);
  it.DiagramScale = 1.25;
  return it;
}

TCodexItem WindPage() {
  TCodexItem it = RulePage("wind", "RULE_WIND");
  // A battle with no ships, used only for its starting wind direction.
  const TSimState st = OpenSea({});
  it.Stats =
      LangFormat("codex.rule.wind.stats", {CodexWindPeriod(), DirectionShortName(st.WindDir)});
  it.Diagram = WindSvg(st.WindDir);
  it.DiagramScale = 1.25;
  return it;
}

TCodexItem CaptainPage() {
  TCodexItem it = RulePage("captain", "MENU_PROFILE");
  int perLevel = 1;
  while (perLevel < 1000 && CaptainLevelOf(perLevel, 0) < 1) ++perLevel;
  const int top = CaptainLevelOf(1000, 0);
  it.Stats = LangFormat("codex.rule.captain.stats", {perLevel, top});
  // Two ships that show every kind of bonus: the first armed type and the fastest.
  std::vector<int> shown;
  const std::vector<int> armed = ArmedTypes();
  if (!armed.empty()) shown.push_back(armed.front());
  int fast = -1;
  for (int t = 0; t < UnitTypeCount; ++t)
    if (fast < 0 || GetUnitType(t).MoveRange > GetUnitType(fast).MoveRange) fast = t;
  if (fast >= 0 && std::find(shown.begin(), shown.end(), fast) == shown.end())
    shown.push_back(fast);
  it.Table.Head = {Q("codex.table.level"), Q("codex.table.bonus")};
  for (int t : shown) it.Table.Head.push_back(UnitTypeName(GetUnitType(t)));
  std::vector<TUnitPlacement> p;
  for (size_t i = 0; i < shown.size(); ++i)
    p.push_back({shown[i], 1, {static_cast<int>(2 + 2 * i), 2}});
  for (int lvl = 0; lvl <= top; ++lvl) {
    // A fresh state for each level, so the bonus of one row never stacks onto the next.
    TSimState st = OpenSea(p);
    ApplyCaptainBonus(st, 1, lvl);
    std::vector<std::string> row{std::to_string(lvl), CaptainBonusText(lvl)};
    for (const TUnit& u : st.Units)
      row.push_back(LangFormat("codex.table.ship3", {u.MaxMove, u.Damage, u.MaxHP}));
    it.Table.Rows.push_back(row);
  }
  return it;
}

TCodexItem ObjectPage(int n) {
  // Six resource names, indexed by n; BuildCodexItems passes exactly 0 to 5.
  static const char* const kRes[] = {"OBJ_BATTERY_OK", "OBJ_BATTERY_RUIN", "SHIPWRECK_1",
                                     "WHIRLPOOL_1",    "REEF_SKULL",       "FOG"};
  TCodexItem it;
  it.Tab = ctObjects;
  it.Key = "obj." + std::to_string(n);
  it.Res = kRes[n];
  it.Name = Q("codex." + it.Key);
  it.Info = Q("codex." + it.Key + ".text");
  return it;
}

}  // namespace

// Every hex within the radius gets reach, zone and minimum-range marks. E.g. range 3 with the
// farthest reachable hex at 4 gives radius 5; a gunless ship reaching 2 hexes gives 3.
TCodexChart CodexShipChart(int ATypeId) {
  TCodexChart c;
  const TSimState st = OpenSea({{ATypeId, 1, kCentre}});
  const TUnit& s = st.Units[0];
  const std::vector<TReachableHex> reach = ReachableHexes(st, 0);
  const int r = EffectiveAttackRange(s);
  const int minR = MinAttackRange(s);
  c.MinRange = minR;
  c.MaxRange = r;
  int far = 0;
  for (const TReachableHex& h : reach) far = std::max(far, kCentre.Distance(h.Coord));
  const int radius = std::max(3, std::max(r, far) + 1);
  // The astern probe runs only for armed types.
  const bool everywhere = r > 0 && FiresEverywhere(ATypeId);
  for (const THexCoord& h : HexesAround(kCentre, radius)) {
    TCodexHex x;
    x.Q = h.Q;
    x.R = h.R;
    for (const TReachableHex& rh : reach)
      if (rh.Coord == h && !(h == kCentre)) x.Reach = s.Move - rh.CostAP < 1 ? 2 : 1;
    const int d = kCentre.Distance(h);
    if (r > 0 && d >= minR && d <= r) {
      // Guns that ignore the arcs fire at full strength all round: drawn as the middle zone.
      const int z = everywhere ? 3 : FireZone(kCentre, 0, h);
      if (z > 0) x.Zone = z;
    }
    // Hexes closer than the minimum range are marked dead, excluding the ship's own hex; a minimum
    // of 1 marks none.
    if (r > 0 && d > 0 && d < minR) x.Dead = true;
    c.Hexes.push_back(x);
  }
  return c;
}

// E.g. (1, 3) gives "1–3", (2, 2) gives "2" and (1, 0) gives "—".
std::string CodexRangeText(int AMin, int AMax) {
  if (AMax <= 0) return "—";
  if (AMin < AMax) return std::to_string(AMin) + "–" + std::to_string(AMax);
  return std::to_string(AMax);
}

int CodexSalvo(int ATypeId, int AZone, int ATerrainId) {
  // Impassable terrain answers 0 at once, since no target could stand there.
  if (!GetTerrainType(ATerrainId).Passable) return 0;
  TSimState st = OpenSea({{ATypeId, 1, kCentre}, {0, 2, kCentre}});
  const int range = EffectiveAttackRange(st.Units[0]);
  // The first hex, in row-major order, that lies in the zone and passes the arc test gives the
  // figure; later hexes are never tried.
  for (const THexCoord& h : HexesAround(kCentre, range)) {
    if (h == kCentre || PageZone(kCentre, h) != AZone) continue;
    st.Units[1].Pos = h;
    if (!IsTargetInArc(st, 0, kCentre, 0, 1)) continue;
    // Only the target's own hex gets the terrain, so any terrain effect on the target applies to
    // this one hit.
    st.Terrain[static_cast<size_t>(HexIndex(h))] = static_cast<Byte>(ATerrainId);
    return ComputeDamage(st, 0, 1, kCentre, 0);
  }
  return 0;
}

int CodexZoneEfficiency(int AZone) {
  // A plain gun of strength 100 with no ability: the damage is the percentage.
  TSimState st = OpenSea({{0, 1, kCentre}, {0, 2, kCentre}});
  TUnit& a = st.Units[0];
  // Unlike CodexSalvo there is no arc test here, so any zone with a hex within kZoneRadius gets a
  // figure.
  a.TypeId = -1;
  a.Damage = 100;
  for (const THexCoord& h : HexesAround(kCentre, kZoneRadius)) {
    if (h == kCentre || PageZone(kCentre, h) != AZone) continue;
    st.Units[1].Pos = h;
    return ComputeDamage(st, 0, 1, kCentre, 0);
  }
  return 0;
}

int CodexWindPeriod() {
  TSimState st = OpenSea({});
  // The first turn may come early; the gap between the next two is the rhythm.
  std::vector<int> turns;
  Byte dir = st.WindDir;
  // Ends turns until three wind changes are seen, capped at 200 turns. E.g. changes at turns 2, 6
  // and 10 give 4; fewer than three changes give 0.
  for (int i = 0; i < 200 && turns.size() < 3; ++i) {
    st.EndTurn();
    if (st.WindDir != dir) {
      dir = st.WindDir;
      turns.push_back(st.TurnNumber);
    }
  }
  return turns.size() >= 3 ? turns[2] - turns[1] : 0;
}

std::vector<TCodexItem> BuildCodexItems() {
  std::vector<TCodexItem> items;
  // Pages go in tab order. The to-come ships use fixed picture numbers, and the object pages run 0
  // to 5 to match kRes.
  for (int t = 0; t < UnitTypeCount; ++t) items.push_back(ShipPage(t));
  for (int n : {4, 7, 8, 9, 10}) items.push_back(ShipToCome(n));
  for (int tt = 0; tt < TerrainTypeCount; ++tt) items.push_back(TerrainPage(tt));
  items.push_back(ZonesPage());
  items.push_back(SalvoPage());
  items.push_back(WindPage());
  items.push_back(CaptainPage());
  for (int n = 0; n < 6; ++n) items.push_back(ObjectPage(n));
  return items;
}

// A linear scan; the check ATypeId >= 0 keeps a negative id from matching the to-come pages, whose
// TypeId is -1.
int CodexShipItem(const std::vector<TCodexItem>& AItems, int ATypeId) {
  for (size_t i = 0; i < AItems.size(); ++i)
    if (AItems[i].Tab == ctShips && AItems[i].TypeId == ATypeId && ATypeId >= 0)
      return static_cast<int>(i);
  return -1;
}

std::vector<int> CodexTabItems(const std::vector<TCodexItem>& AItems, int ATab) {
  std::vector<int> out;
  for (size_t i = 0; i < AItems.size(); ++i)
    if (AItems[i].Tab == ATab) out.push_back(static_cast<int>(i));
  return out;
}

// The second line appears only when HP maximum, movement or damage differs from the type's base
// figures.
std::string CodexUnitText(const TUnit& AUnit) {
  const TUnitType& t = GetUnitType(AUnit.TypeId);
  std::string s = LangFormat("codex.unit", {AUnit.HP, AUnit.MaxHP, AUnit.MaxMove, AUnit.Damage});
  if (t.MaxHP != AUnit.MaxHP || t.MoveRange != AUnit.MaxMove || t.BaseWeaponDamage != AUnit.Damage)
    s += "\n" + LangFormat("codex.unit.type", {t.MaxHP, t.MoveRange, t.BaseWeaponDamage});
  return s;
}

// Dead hexes are tinted red. A zone tint replaces that, and a reach stroke overrides the zone's
// green one. Reachable hexes are drawn with a thicker outline.
std::string CodexChartSvg(const std::vector<TCodexHex>& AHexes, int ACenterQ, int ACenterR) {
  std::vector<TSvgHex> hexes;
  for (const TCodexHex& h : AHexes) {
    TSvgHex x;
    x.Hex = {h.Q, h.R};
    if (h.Dead) {
      x.Tint = 0x40EF4444;
      x.Stroke = 0xFFF87171;
    }
    if (h.Zone > 0) {
      x.Tint = ZoneTint(h.Zone);
      if (h.Reach == 0) x.Stroke = 0xFF22C55E;
    }
    if (h.Reach == 1) x.Stroke = 0xFF00D4FF;
    if (h.Reach == 2) x.Stroke = 0xD09CA3AF;
    x.Width = h.Reach ? 1.8 : 1;
    hexes.push_back(x);
  }
  return HexSvg(hexes, {ACenterQ, ACenterR});
}

}  // namespace kel
