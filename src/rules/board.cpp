/*
 * Applies editor brushes to a TSimState and names them. Kinds 0..3 set one hex's terrain through
 * PatternTerrain. Kinds 4..9 stamp the centre and six neighbours from kMacro. Kinds 10..15 place a
 * ship through PlaceShip, and 16 marks the ship on the hex as not alive. BrushName and the two
 * predicates classify the same kind numbers.
 */
#include "rules/board.h"

#include <algorithm>

#include "rules/catalog.h"

namespace kel {

namespace {

// Indexed by brush kind, so it must hold exactly BrushCount names.
const char* const kBrushNames[BrushCount] = {
    "Jednotlivý hex: Hluboké moře (1 hex)",
    "Jednotlivý hex: Mělčina / Písčina (1 hex)",
    "Jednotlivý hex: Útes / Skalisko (1 hex)",
    "Jednotlivý hex: Pevnostní ostrov (1 hex)",
    "Makro: Ostrov se zátokou a pláží (7 hexů)",
    "Makro: Útesová bariéra a skaliska (7 hexů)",
    "Makro: Pevnostní přístav (Citadela) (7 hexů)",
    "Makro: Korálový atol a mělčina (7 hexů)",
    "Makro: Velké skalisko (7 hexů)",
    "Makro: Hluboké moře (vyčištění 7 hexů)",
    "Loď: Šalupa hráče (Vlastní loď)",
    "Loď: Fregata hráče (Vlastní loď)",
    "Loď: Řadová galeona hráče (Vlastní loď)",
    "Loď: Pirátská Šalupa (AI piráti)",
    "Loď: Pirátská Fregata (AI piráti)",
    "Loď: Pirátská Galeona (AI piráti)",
    "Loď: Smazat loď na vybraném hexu",
};

// Centre, then the ring from the brush's first direction clockwise; kinds 4..9.
const Byte kMacro[6][7] = {
    {2, 0, 1, 3, 3, 2, 1}, {3, 1, 3, 3, 1, 0, 0}, {2, 0, 1, 2, 3, 2, 1},
    {1, 0, 1, 1, 1, 1, 1}, {3, 3, 3, 3, 3, 3, 3}, {0, 0, 0, 0, 0, 0, 0},
};

// Type of a ship brush: sloop, frigate, galleon for each side.
constexpr int kShipType[6] = {1, 0, 2, 1, 0, 2};

}  // namespace

std::string BrushName(int k) {
  // A kind outside 0..BrushCount-1 gets a fallback name instead of reading past the table.
  if (k < 0 || k >= BrushCount) return "Neznámý vzor";
  return kBrushNames[k];
}

bool BrushIsSingleHex(int k) {
  // Ship brushes count as single-hex too. Only the macros 4..9 cover seven hexes.
  return (k >= 0 && k <= 3) || (k >= 10 && k <= 16);
}
bool BrushIsShip(int k) {
  return k >= 10 && k <= 16;
}

// Brushes 2 and 3 swap: brush 2 gives terrain 3 and brush 3 gives terrain 2.
int PatternTerrain(int k) {
  switch (k) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 2;
    default:
      return -1;
  }
}

bool PlaceShip(TSimState& st, const THexCoord& hex, int facing, int typeId, Byte owner) {
  if (!hex.OnBoard()) return false;
  if (!GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(hex))]).Passable) return false;
  // A ship already on the hex is reset in place and keeps its Id. Otherwise the new Id is one
  // above the largest: with Ids 1, 2 and 5 it is 6, and an empty list gives 1.
  const int at = UnitIndexAt(st, hex);
  TUnit* u;
  if (at >= 0) {
    const int keepId = st.Units[static_cast<size_t>(at)].Id;
    u = &st.Units[static_cast<size_t>(at)];
    *u = TUnit{};
    u->Id = keepId;
  } else {
    int maxId = 0;
    for (const TUnit& x : st.Units) maxId = std::max(maxId, x.Id);
    st.Units.push_back(TUnit{});
    u = &st.Units.back();
    u->Id = maxId + 1;
  }
  // Stats come from the type; an unknown typeId gives the catalog's empty record.
  const TUnitType& t = GetUnitType(typeId);
  u->Owner = owner;
  u->TypeId = typeId;
  u->Pos = hex;
  u->Facing = static_cast<Byte>(facing);
  u->HP = u->MaxHP = t.MaxHP;
  u->Move = u->MaxMove = t.MoveRange;
  u->Damage = t.BaseWeaponDamage;
  u->Skill = 100;
  u->Alive = true;
  return true;
}

void TSimState::ApplyBrush(const THexCoord& hex, int rotation, int kind) {
  if (!hex.OnBoard()) return;
  if (kind >= 0 && kind <= 3) {
    Terrain[static_cast<size_t>(HexIndex(hex))] = static_cast<Byte>(PatternTerrain(kind));
  } else if (kind == 16) {
    const int at = UnitIndexAt(*this, hex);
    // The ship stays in Units and is only flagged as not alive.
    if (at >= 0) Units[static_cast<size_t>(at)].Alive = false;
  } else if (kind >= 10 && kind <= 15) {
    // Rotation is folded into 0..5, so -1 becomes 5.
    int f = rotation % 6;
    if (f < 0) f += 6;
    // Kinds 10..12 are royal and 13..15 are pirates; kShipType picks sloop, frigate or galleon.
    PlaceShip(*this, hex, f, kShipType[kind - 10], kind <= 12 ? SideRoyal : SidePirates);
  } else if (kind >= 4 && kind <= 9) {
    const Byte* m = kMacro[kind - 4];
    // The centre is always written. A neighbour off the board is skipped, so a stamp at the edge
    // is partial.
    Terrain[static_cast<size_t>(HexIndex(hex))] = m[0];
    for (int i = 0; i < 6; ++i) {
      const THexCoord n = hex.StepInDir(rotation + i);
      if (n.OnBoard()) Terrain[static_cast<size_t>(HexIndex(n))] = m[1 + i];
    }
  }
}

}  // namespace kel
