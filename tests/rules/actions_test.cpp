/*
 * Tests the action validator, the action applier and the legal-move generator against one fixed
 * seven-ship board. IsLegalAction returns the first reason that applies, and the table test fixes
 * the order in which the reasons are checked. ApplyAction is checked for AP use, end-of-turn
 * flags, sinking, cooldowns, determinism, and for unvalidated input leaving the state intact.
 * LegalActions must only produce actions the validator accepts, with one listed exception for a
 * cell that costs more than the remaining AP.
 */
#include <gtest/gtest.h>

#include "rules/actions.h"
#include "rules/missions.h"

namespace kel {
namespace {

// Royal frigate 0 at (10,10) heading east with a pirate frigate on its starboard beam at
// (10,12); a Royal mortar, a sunk pirate, a Royal sloop and a pirate sloop astern.
class Actions : public ::testing::Test {
 protected:
  // Unit indices follow placement order, so index 0 is the Royal frigate, 1 the pirate frigate, 2
  // the mortar, 3 the pirate to be sunk, 4 and 6 the sloops. Unit 3 gets both Alive false and HP 0
  // so the two fields agree.
  void SetUp() override {
    TMissionDef m;
    m.Placements = {TUnitPlacement::Create(0, 1, {10, 10}), TUnitPlacement::Create(0, 2, {10, 12}),
                    TUnitPlacement::Create(3, 1, {4, 4}),   TUnitPlacement::Create(0, 2, {1, 1}),
                    TUnitPlacement::Create(1, 1, {11, 10}), TUnitPlacement::Create(1, 2, {8, 11}),
                    TUnitPlacement::Create(0, 2, {4, 7})};
    s = CreateBattleState(m);
    s.Units[0].Facing = 0;
    s.Units[3].Alive = false;
    s.Units[3].HP = 0;
  }

  // The target and ability id default to empty, so callers that do not attack or use an ability
  // can leave them out.
  static TGameAction Act(TActionKind k, int u, THexCoord to, int f, int cost, THexCoord target = {},
                         int ab = 0) {
    TGameAction a;
    a.Kind = k;
    a.UnitIndex = u;
    a.MoveTo = to;
    a.NewFacing = static_cast<Byte>(f);
    a.Cost = cost;
    a.AttackTarget = target;
    a.AbilityId = ab;
    return a;
  }

  // Returns "ok" or the refusal text. It also checks that the reason string is empty exactly when
  // the action is legal.
  std::string Why(const TGameAction& a) const {
    std::string r;
    const bool ok = IsLegalAction(s, a, r);
    EXPECT_EQ(ok, r.empty());
    return ok ? "ok" : r;
  }

  TSimState s;
};

// The cases go down the checks in the order the validator applies them: unit index, sunk, side,
// already acted, heading range 0..5 and negative cost, then the per-kind rules. The unknown-kind
// cases show that reach and path cost are tested before the kind is rejected.
TEST_F(Actions, RefusalsInTheirOrder) {
  const THexCoord home{10, 10}, foe{10, 12};
  struct Case {
    const char* what;
    void (*prep)(TSimState&);
    TGameAction act;
    const char* reason;
  } cases[] = {
      {"no such ship", nullptr, Act(akWait, 99, home, 0, 0), "neplatná loď"},
      {"negative index", nullptr, Act(akWait, -1, home, 0, 0), "neplatná loď"},
      {"sunk ship of the other side", nullptr, Act(akWait, 3, {1, 1}, 1, 0), "potopená loď"},
      {"other side's ship", nullptr, Act(akWait, 1, foe, 1, 0), "loď není na tahu"},
      {"ship already acted", [](TSimState& t) { t.Units[0].HasActedThisTurn = true; },
       Act(akWait, 0, home, 0, 0), "loď už jednala"},
      {"heading 6", nullptr, Act(akMove, 0, home, 6, 0), "kurz"},
      {"negative cost", nullptr, Act(akMove, 0, {11, 10}, 0, -1), "cena"},
      {"turn to the same heading", nullptr, Act(akRotate, 0, home, 0, 1), "otočení na stejný kurz"},
      {"turn for 2 even with AP", nullptr, Act(akRotate, 0, home, 3, 2), "cena otočení"},
      {"turn for 1", nullptr, Act(akRotate, 0, home, 3, 1), "ok"},
      {"anchor anywhere", nullptr, Act(akWait, 0, {0, 19}, 0, 0), "ok"},
      {"sail onto a friend", nullptr, Act(akMove, 0, {11, 10}, 0, 1), "cíl mimo dojezd"},
      {"sail too far", nullptr, Act(akMove, 0, {17, 10}, 0, 7), "cíl mimo dojezd"},
      {"sail off the board", nullptr, Act(akMove, 0, {-1, 10}, 0, 1), "cíl mimo dojezd"},
      {"sail below the path cost", nullptr, Act(akMove, 0, {10, 11}, 1, 0),
       "cena pod nejkratší cestu"},
      {"sail above the AP", nullptr, Act(akMove, 0, {10, 11}, 1, 6), "cena nad AP"},
      {"sail with a new heading", nullptr, Act(akMove, 0, {10, 11}, 3, 2), "ok"},
      {"salvo from another hex after a salvo", [](TSimState& t) { t.Units[0].SalvosThisTurn = 1; },
       Act(akAttack, 0, {9, 10}, 1, 1, foe), "pohyb po salvě"},
      {"free turn with a salvo", nullptr, Act(akAttack, 0, home, 1, 0, foe), "natočení zdarma"},
      {"no AP for the salvo", [](TSimState& t) { t.Units[0].Move = 1; },
       Act(akAttack, 0, home, 1, 1, foe), "AP na salvu"},
      {"salvo at an empty hex", nullptr, Act(akAttack, 0, home, 0, 0, {12, 12}), "cíl salvy"},
      {"salvo at a friend", nullptr, Act(akAttack, 0, home, 0, 0, {11, 10}), "cíl salvy"},
      {"salvo at the sunk ship's hex", nullptr, Act(akAttack, 0, home, 0, 0, {1, 1}), "cíl salvy"},
      {"salvo astern", nullptr, Act(akAttack, 0, home, 0, 0, {8, 11}), "cíl mimo výseč / dostřel"},
      {"salvo out of range", nullptr, Act(akAttack, 0, home, 0, 0, {4, 7}),
       "cíl mimo výseč / dostřel"},
      {"salvo on the beam", nullptr, Act(akAttack, 0, home, 0, 0, foe), "ok"},
      {"ability without one", nullptr, Act(akAbility, 0, home, 0, 0, foe, 4), "schopnost"},
      {"ability with the wrong id", nullptr, Act(akAbility, 2, {4, 4}, 4, 0, {4, 7}, 1),
       "schopnost"},
      {"ability cooling down", [](TSimState& t) { t.Units[2].AbilityCooldown = 1; },
       Act(akAbility, 2, {4, 4}, 4, 0, {4, 7}, 4), "schopnost"},
      {"no AP for the ability", [](TSimState& t) { t.Units[2].Move = 0; },
       Act(akAbility, 2, {4, 4}, 4, 0, {4, 7}, 4), "AP na schopnost"},
      {"ability at an empty hex", nullptr, Act(akAbility, 2, {4, 4}, 4, 0, {4, 8}, 4),
       "cíl schopnosti"},
      {"ability at a friend", nullptr, Act(akAbility, 2, {4, 4}, 4, 0, {10, 10}, 4),
       "cíl schopnosti"},
      {"ability out of reach", nullptr, Act(akAbility, 2, {4, 4}, 4, 0, {10, 12}, 4),
       "cíl schopnosti mimo dosah"},
      {"ability in reach", nullptr, Act(akAbility, 2, {4, 4}, 4, 0, {4, 7}, 4), "ok"},
      {"special", nullptr, Act(akSpecial, 0, home, 0, 0), "neznámý druh akce"},
      {"unknown kind, reach tested first", nullptr,
       Act(static_cast<TActionKind>(9), 0, {18, 18}, 0, 0), "cíl mimo dojezd"},
      {"unknown kind, cost tested first", nullptr,
       Act(static_cast<TActionKind>(9), 0, {10, 11}, 0, 0), "cena pod nejkratší cestu"},
      {"unknown kind", nullptr, Act(static_cast<TActionKind>(9), 0, {10, 11}, 0, 1),
       "neznámý druh akce"},
  };
  // Each case starts from a copy of the fixture, so a prep step never leaks into later cases.
  const TSimState base = s;
  for (const Case& c : cases) {
    s = base;
    if (c.prep) c.prep(s);
    EXPECT_EQ(Why(c.act), c.reason) << c.what;
  }
}

// Each case runs on a fresh copy and lists the frigate's AP and acted flag after every step.
// Anchoring in place for free leaves 5, which is the frigate's starting AP here. A 180° turn
// leaves 4 whether the action says cost 0 or 1.
TEST_F(Actions, ApExamplesOfAFrigate) {
  const THexCoord home{10, 10}, foe{10, 12};
  struct Step {
    TGameAction act;
    int move;
    bool done;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"turn 180 in place", {{Act(akRotate, 0, home, 3, 0), 4, false}}},
      {"turn charged 1 at cost 1", {{Act(akRotate, 0, home, 3, 1), 4, false}}},
      {"salvo from the own hex halves the rest", {{Act(akAttack, 0, home, 0, 0, foe), 2, false}}},
      {"turn then salvo", {{Act(akAttack, 0, home, 3, 1, foe), 1, false}}},
      {"second salvo ends the turn",
       {{Act(akAttack, 0, home, 0, 0, foe), 2, false},
        {Act(akAttack, 0, home, 0, 0, foe), 1, true}}},
      {"sailing after a salvo ends the turn",
       {{Act(akAttack, 0, home, 0, 0, foe), 2, false}, {Act(akMove, 0, {9, 10}, 3, 1), 1, true}}},
      {"sail longer than needed is charged in full", {{Act(akMove, 0, {10, 11}, 3, 2), 3, false}}},
      {"own hex for 0 turns for free", {{Act(akMove, 0, home, 2, 0), 5, false}}},
      {"sail, turn and fire", {{Act(akAttack, 0, {9, 10}, 0, 2, foe), 1, false}}},
      {"anchor", {{Act(akWait, 0, home, 0, 0), 0, true}}},
  };
  const TSimState base = s;
  for (const Case& c : cases) {
    TSimState t = base;
    for (const Step& st : c.steps) {
      std::string r;
      ASSERT_TRUE(IsLegalAction(t, st.act, r)) << c.what << ": " << r;
      const TSimState before = t;
      t = ApplyAction(t, st.act);
      // The state kept from before the step must still equal its own Clone once ApplyAction has
      // returned.
      EXPECT_EQ(before, before.Clone());
      EXPECT_EQ(t.Units[0].Move, st.move) << c.what;
      EXPECT_EQ(t.Units[0].HasActedThisTurn, st.done) << c.what;
      // After every step, even salvos and anchoring, the ship stands on MoveTo with NewFacing.
      EXPECT_EQ(t.Units[0].Pos, st.act.MoveTo);
      EXPECT_EQ(t.Units[0].Facing, st.act.NewFacing);
    }
  }
}

// With 1 AP left, a salvo that also turns is refused. A salvo without a turn is allowed, drains AP
// to 0 and ends the ship's turn, so even waiting is then refused.
TEST_F(Actions, OneApLeft) {
  s.Units[0].Move = 1;
  std::string r;
  EXPECT_FALSE(IsLegalAction(s, Act(akAttack, 0, {10, 10}, 1, 1, {10, 12}), r));
  EXPECT_EQ(r, "AP na salvu");
  const TGameAction shot = Act(akAttack, 0, {10, 10}, 0, 0, {10, 12});
  ASSERT_TRUE(IsLegalAction(s, shot, r));
  const TSimState t = ApplyAction(s, shot);
  EXPECT_EQ(t.Units[0].Move, 0);
  EXPECT_TRUE(t.Units[0].HasActedThisTurn);
  EXPECT_FALSE(IsLegalAction(t, Act(akWait, 0, {10, 10}, 0, 0), r));
  EXPECT_EQ(r, "loď už jednala");
}

TEST_F(Actions, ShallowsCostTwo) {
  // Terrain 1 makes hex (9,10) cost 2 to enter, so a cost of 1 is refused and paying 2 leaves 5 -
  // 2 = 3.
  s.Terrain[static_cast<size_t>(HexIndex({9, 10}))] = 1;
  std::string r;
  EXPECT_FALSE(IsLegalAction(s, Act(akMove, 0, {9, 10}, 3, 1), r));
  const TSimState t = ApplyAction(s, Act(akMove, 0, {9, 10}, 3, 2));
  EXPECT_EQ(t.Units[0].Move, 3);
}

TEST_F(Actions, AttackFromANewHexNeedsOnlyThePathCost) {
  // Any heading passes the validator at the path cost; the generators add the turn.
  std::string r;
  EXPECT_TRUE(IsLegalAction(s, Act(akAttack, 0, {9, 10}, 0, 1, {10, 12}), r)) << r;
  EXPECT_TRUE(IsLegalAction(s, Act(akAttack, 0, {9, 10}, 3, 1, {10, 12}), r)) << r;
}

// The beam salvo deals exactly 10, so it sinks the target: HP 0, not alive, its hex reported empty
// (-1), and 3 XP to the shooter.
TEST_F(Actions, SinkingSalvo) {
  s.Units[1].HP = 10;  // the beam salvo does exactly 10
  const TSimState t = ApplyAction(s, Act(akAttack, 0, {10, 10}, 0, 0, {10, 12}));
  EXPECT_EQ(t.Units[1].HP, 0);
  EXPECT_FALSE(t.Units[1].Alive);
  EXPECT_EQ(t.Units[0].XP, 3);
  EXPECT_EQ(UnitIndexAt(t, {10, 12}), -1);
  // Applying the same action to the same state again must give an equal state.
  const TSimState u = ApplyAction(s, Act(akAttack, 0, {10, 10}, 0, 0, {10, 12}));
  EXPECT_EQ(u, t);  // the same state and action always give the same state
}

TEST_F(Actions, FireKegsCooldown) {
  // The mortar's ability 4 sets a cooldown of 2, ends the ship's turn, leaves 2 AP and deals 8 to
  // the sloop at (4,7) (22 to 14).
  const TGameAction kegs = Act(akAbility, 2, {4, 4}, 4, 0, {4, 7}, 4);
  TSimState t = ApplyAction(s, kegs);
  EXPECT_EQ(t.Units[2].AbilityCooldown, 2);
  EXPECT_TRUE(t.Units[2].HasActedThisTurn);
  EXPECT_EQ(t.Units[2].Move, 2);
  EXPECT_EQ(t.Units[6].HP, 22 - 8);
  std::string r;
  // After two EndTurn calls the ability is still refused; after four it is allowed again.
  t.EndTurn();
  t.EndTurn();
  EXPECT_FALSE(IsLegalAction(t, kegs, r));
  EXPECT_EQ(r, "schopnost");
  t.EndTurn();
  t.EndTurn();
  EXPECT_TRUE(IsLegalAction(t, kegs, r)) << r;
}

TEST_F(Actions, UnvalidatedActionsNeverBreakTheState) {
  // An out-of-range unit and the special kind return the state unchanged.
  const TSimState a = ApplyAction(s, Act(akAttack, 99, {10, 10}, 0, 0, {10, 12}));
  EXPECT_EQ(a, s);
  const TSimState b = ApplyAction(s, Act(akSpecial, 0, {3, 3}, 2, 7));
  EXPECT_EQ(b, s);
  // A rotation charged 40 clamps AP at 0 rather than going negative.
  const TSimState c = ApplyAction(s, Act(akRotate, 0, {10, 10}, 2, 40));
  EXPECT_EQ(c.Units[0].Move, 0);
}

TEST_F(Actions, LegalActionsAreLegal) {
  // Units 0, 2 and 4 belong to the Royal side, which the tests treat as the side to move.
  for (int u : {0, 2, 4}) {
    const auto list = LegalActions(s, u);
    ASSERT_FALSE(list.empty());
    // Each list starts with staying in place and ends with anchoring. Every entry must pass the
    // validator, and exactly five rotations are listed, one for each of the other five headings.
    EXPECT_EQ(list.front().Kind, akMove);
    EXPECT_EQ(list.front().MoveTo, s.Units[static_cast<size_t>(u)].Pos);
    EXPECT_EQ(list.back().Kind, akWait);
    int rotations = 0, attacks = 0, abilities = 0;
    for (const TGameAction& a : list) {
      std::string r;
      EXPECT_TRUE(IsLegalAction(s, a, r)) << "unit " << u << " kind " << int(a.Kind) << ": " << r;
      rotations += a.Kind == akRotate;
      attacks += a.Kind == akAttack;
      abilities += a.Kind == akAbility;
      if (a.Kind == akAttack) {
        EXPECT_TRUE(a.HasAttack);
      }
    }
    EXPECT_EQ(rotations, 5);
    if (u == 0) {
      EXPECT_GT(attacks, 0);
    }
    if (u == 2) {
      EXPECT_GT(abilities, 0);
    }
  }
  // A sunk ship and a nonexistent index get empty lists.
  EXPECT_TRUE(LegalActions(s, 3).empty());
  EXPECT_TRUE(LegalActions(s, 42).empty());
}

// After one salvo, any further attack the generator offers must come from the ship's current hex,
// matching the validator's refusal of movement after a salvo.
TEST_F(Actions, AfterASalvoOnlyTheOwnHexFires) {
  s = ApplyAction(s, Act(akAttack, 0, {10, 10}, 0, 0, {10, 12}));
  for (const TGameAction& a : LegalActions(s, 0))
    if (a.Kind == akAttack) {
      EXPECT_EQ(a.MoveTo, THexCoord(10, 10));
    }
}

TEST_F(Actions, SilkSailsCellIsListedButRefused) {
  // With Upgrades 3 and 1 AP, the generator lists a cell costing 2 that the validator refuses. The
  // test requires every refusal to be that one reason at cost 2.
  s.Units[0].Upgrades = 3;
  s.Units[0].Move = 1;
  int refused = 0;
  for (const TGameAction& a : LegalActions(s, 0)) {
    std::string r;
    if (!IsLegalAction(s, a, r)) {
      EXPECT_EQ(r, "cena nad AP");
      EXPECT_EQ(a.Cost, 2);
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kel
