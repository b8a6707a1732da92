// The guide's anchor keys and the hexes a key list names, on a small battle: a selected
// Royal frigate, a pirate sloop near the edge and a sunk pirate.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/guide/guide_keys.h"
#include "rules/gunnery.h"
#include "rules/missions.h"

namespace kel {
namespace {

// Each case gives what ReadGuideKey should return: kind, name (only ctl and set keys have one), A
// and B. A number that is missing or unreadable gives -1, as in "unit:x", the overlong
// "ship:99999999999" and "hex:3". Each number is read on its own, so "hex:,4" still gives B = 4.
// The prefix must match exactly, case included.
TEST(GuideKeys, ReadsEveryForm) {
  struct Case {
    const char* key;
    TGuideKeyKind kind;
    const char* name;
    int a, b;
  } cases[] = {
      {"ctl:endturn", gkCtl, "endturn", -1, -1},
      {"ctl:shipinfo", gkCtl, "shipinfo", -1, -1},
      {"set:font", gkSet, "font", -1, -1},
      {"tile:4", gkTile, "", 4, -1},
      {"ship:2", gkShip, "", 2, -1},
      {"unit:0", gkUnit, "", 0, -1},
      {"unit:x", gkUnit, "", -1, -1},
      {"ship:99999999999", gkShip, "", -1, -1},
      {"hex:0,0", gkHex, "", 0, 0},
      {"hex:12,134", gkHex, "", 12, 134},
      // R is read from three characters at most.
      {"hex:3,1234", gkHex, "", 3, 123},
      {"hex:3,12x", gkHex, "", 3, -1},
      {"hex:3", gkHex, "", -1, -1},
      {"hex:,4", gkHex, "", -1, 4},
      {"hex:-1,2", gkHex, "", -1, 2},
      {"area:1,2", gkArea, "", 1, 2},
      {"area:1,1000", gkArea, "", 1, 1000},
      {"drag:10,11", gkDrag, "", 10, 11},
      {"drag:10,11>tady zatoč", gkDrag, "", 10, 11},
      {"drag:10,11>", gkDrag, "", 10, 11},
      {"drag:>10,11", gkDrag, "", -1, -1},
      {"zoom:4", gkZoom, "", 4, -1},
      {"ships:all", gkShipsAll, "", -1, -1},
      {"plan", gkPlan, "", -1, -1},
      {"plan@12,13", gkNone, "", -1, -1},
      {"ships:some", gkNone, "", -1, -1},
      {"", gkNone, "", -1, -1},
      {"HEX:1,1", gkNone, "", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const TGuideKey k = ReadGuideKey(c.key);
    EXPECT_EQ(k.Kind, c.kind);
    EXPECT_EQ(k.Name, c.name);
    EXPECT_EQ(k.A, c.a);
    EXPECT_EQ(k.B, c.b);
  }
}

// Empty pieces are kept: the empty string is one empty key, and "unit:1||hex:2,3|" gives four
// keys, two of them empty.
TEST(GuideKeys, SplitKeepsEmptyKeys) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitGuideKeys(""), V{""});
  EXPECT_EQ(SplitGuideKeys("plan"), V{"plan"});
  EXPECT_EQ(SplitGuideKeys("unit:1||hex:2,3|"), (V{"unit:1", "", "hex:2,3", ""}));
}

// The first zoom key with a level above zero wins, so "zoom:0|zoom:3" gives 3. A bad or negative
// level, or no zoom key at all, gives 0.
TEST(GuideKeys, FrameZoomIsTheFirstLevelOfOneOrMore) {
  struct Case {
    const char* frame;
    int zoom;
  } cases[] = {
      {"ships:all|zoom:4", 4}, {"ships:all", 0}, {"zoom:0|zoom:3", 3},
      {"zoom:x|plan", 0},      {"zoom:-2", 0},   {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GuideFrameZoom(c.frame), c.zoom) << c.frame;
}

class GuideHexSets : public ::testing::Test {
 protected:
  void SetUp() override {
    TMissionDef m;
    m.Placements = {TUnitPlacement::Create(0, 1, {8, 10}), TUnitPlacement::Create(1, 2, {15, 4}),
                    TUnitPlacement::Create(1, 2, {5, 5})};
    s = CreateBattleState(m);
    // Clearing Alive and HP sinks unit 2, so keys that name it give no hexes.
    s.Units[2].Alive = false;
    s.Units[2].HP = 0;
  }
  TSimState s;
};

// "area:1,1" gives the hexes within 1 of unit 1, row by row. A radius of 0, a sunk unit or a unit
// index past the list give nothing.
TEST_F(GuideHexSets, KeysGiveTheirHexesInOrder) {
  using V = std::vector<THexCoord>;
  // The sloop at (15,4) on an even row and its six neighbours, row by row.
  const V around{{14, 3}, {15, 3}, {14, 4}, {15, 4}, {16, 4}, {14, 5}, {15, 5}};
  struct Case {
    const char* list;
    V hexes;
  } cases[] = {
      {"ships:all", {{8, 10}, {15, 4}}},
      {"unit:1", {{15, 4}}},
      {"unit:2", {}},  // sunk
      {"unit:3", {}},
      {"unit:-1", {}},
      {"hex:0,0", {{0, 0}}},
      {"hex:-1,0", {}},
      {"hex:0,x", {}},
      {"area:1,1", around},
      {"area:1,0", {}},
      {"area:2,3", {}},  // sunk
      {"area:7,1", {}},
      {"unit:1|unit:1|hex:3,4|unit:0", {{15, 4}, {15, 4}, {3, 4}, {8, 10}}},
      {"zoom:4|ctl:endturn|ship:0|drag:1,1|nonsense||", {}},
      {"plan", {}},  // nothing selected
      {"", {}},
  };
  // With no selection (-1) and no route, "plan" adds nothing. Order and duplicates are kept. Keys
  // that name no hex (zoom, ctl, ship, drag) add nothing.
  for (const Case& c : cases) EXPECT_EQ(GuideHexes(s, -1, {}, c.list), c.hexes) << c.list;
}

TEST_F(GuideHexSets, PlanIsTheShipItsRouteAndTheFiringAreaAtTheRouteEnd) {
  using V = std::vector<THexCoord>;
  // The 18 area hexes below rely on this range of 2: 6 hexes at distance 1 plus 12 at distance 2
  // round the route's end.
  ASSERT_EQ(EffectiveAttackRange(s.Units[0]), 2);
  const V route{{8, 10}, {9, 10}, {10, 10}};

  // Without a route, the plan is only the selected ship's hex and has no firing area.
  EXPECT_EQ(GuideHexes(s, 0, {}, "plan"), (V{{8, 10}}));

  const V plan = GuideHexes(s, 0, route, "plan");
  // 1 ship hex + 3 route hexes + 18 area hexes = 22. The route starts on the ship's own hex, so
  // (8,10) appears twice.
  ASSERT_EQ(plan.size(), 1u + route.size() + 18u);
  EXPECT_EQ(V(plan.begin(), plan.begin() + 4), (V{{8, 10}, {8, 10}, {9, 10}, {10, 10}}));
  const V area(plan.begin() + 4, plan.end());
  for (const THexCoord& h : area) {
    const int d = h.Distance({10, 10});
    EXPECT_TRUE(d == 1 || d == 2) << h.Q << "," << h.R;
  }
  EXPECT_TRUE(std::is_sorted(area.begin(), area.end(), [](const THexCoord& a, const THexCoord& b) {
    return a.R != b.R ? a.R < b.R : a.Q < b.Q;
  }));
  // Keys after the plan follow it.
  const V more = GuideHexes(s, 0, route, "plan|unit:1");
  EXPECT_EQ(more.size(), plan.size() + 1);
  EXPECT_EQ(more.back(), (THexCoord{15, 4}));
}

TEST_F(GuideHexSets, PlanNearTheEdgeKeepsToTheBoard) {
  // The route ends at (19,0) on row 0, so some hexes near that end lie off the board and must be
  // dropped.
  const std::vector<THexCoord> plan = GuideHexes(s, 1, {{15, 4}, {19, 0}}, "plan");
  ASSERT_GE(plan.size(), 3u);
  for (const THexCoord& h : plan) EXPECT_TRUE(h.OnBoard()) << h.Q << "," << h.R;
}

}  // namespace
}  // namespace kel
