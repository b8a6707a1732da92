// Which sounds a battle calls for: sailing, broadsides and the kegs as an action is shown,
// hits and sinkings when it lands, and how loud the captain wants them.
#include <gtest/gtest.h>

#include <QFile>

#include "app/battle_screen/battle_sounds.h"
#include "rules/missions.h"

namespace kel {
namespace {

// Our ship, type 0 of owner 1, becomes unit 0 at (5, 5); a type 1 ship of owner 2 becomes unit 1
// at (7, 5).
TSimState TwoShips() {
  TMissionDef m;
  m.Placements = {TUnitPlacement::Create(0, 1, {5, 5}), TUnitPlacement::Create(1, 2, {7, 5})};
  return CreateBattleState(m);
}

// Only these four fields are set; every other field keeps TGameAction's defaults.
TGameAction Act(TActionKind AKind, int AUnit, THexCoord ATo = {-1, -1}, int AAbility = 0) {
  TGameAction a;
  a.Kind = AKind;
  a.UnitIndex = AUnit;
  a.MoveTo = ATo;
  a.AbilityId = AAbility;
  return a;
}

// A move sounds only when its target differs from the ship's own hex, only ability 4 sounds, and
// an out-of-range unit index, high or negative, gives no cue.
TEST(BattleSounds, WhatAnActionSoundsLikeAsItIsShown) {
  const TSimState st = TwoShips();
  const THexCoord here = st.Units[0].Pos;
  struct TCase {
    const char* What;
    TGameAction Action;
    std::vector<TSoundCue> Cues;
  };
  const TCase cases[] = {
      {"sails", Act(akMove, 0, {6, 5}), {scSail}},
      {"a move that stays put", Act(akMove, 0, here), {}},
      {"turns", Act(akRotate, 0, here), {}},
      {"fires", Act(akAttack, 0, st.Units[1].Pos), {scBroadside}},
      {"the fire-kegs", Act(akAbility, 0, here, 4), {scFireKeg}},
      {"a quiet ability", Act(akAbility, 0, here, 2), {}},
      {"an ability out of the table", Act(akAbility, 0, here, 99), {}},
      {"waits", Act(akWait, 0, here), {}},
      {"no such ship", Act(akAttack, 7, here), {}},
      {"a negative ship", Act(akMove, -1, {6, 5}), {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SoundsAtStart(st, c.Action), c.Cues) << c.What;
}

// Cues come from comparing the two states: lost HP gives scHit, and a ship no longer Alive gives
// scHit followed by scSink.
TEST(BattleSounds, HitsAndSinkingsAsTheActionLands) {
  const TSimState before = TwoShips();
  TSimState hurt = before;
  hurt.Units[1].HP -= 3;
  TSimState sunk = before;
  sunk.Units[1].Alive = false;
  // This state is the before side of the last case, so going from it to the full state is a gain
  // in HP.
  TSimState healed = before;
  healed.Units[0].HP -= 2;
  struct TCase {
    const char* What;
    const TSimState& Before;
    const TSimState& After;
    std::vector<TSoundCue> Cues;
  };
  const TCase cases[] = {
      {"nothing changed", before, before, {}},
      {"a hit", before, hurt, {scHit}},
      {"a sinking", before, sunk, {scHit, scSink}},
      {"HP won back is no hit", healed, before, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SoundsAtLanding(c.Before, c.After), c.Cues) << c.What;
}

// Gain is 0 when sound is off or the volume is 0 or below, 1 at 10, the same as 10 above it, and
// strictly rising from 1 to 10.
TEST(BattleSounds, LoudnessFollowsTheSwitchAndTheVolume) {
  EXPECT_EQ(SoundGain(false, 10), 0.0f);
  EXPECT_EQ(SoundGain(true, 0), 0.0f);
  EXPECT_FLOAT_EQ(SoundGain(true, 10), 1.0f);
  EXPECT_EQ(SoundGain(true, 42), SoundGain(true, 10));
  EXPECT_EQ(SoundGain(true, -3), 0.0f);
  for (int v = 1; v < 10; ++v) EXPECT_LT(SoundGain(true, v), SoundGain(true, v + 1)) << v;
}

TEST(BattleSounds, EveryCueIsBuiltIntoTheProgram) {
  // A cue without its file would be silence nobody notices: each is a short PCM WAV.
  for (int c = 0; c < scCueCount; ++c) {
    // Each cue's file is looked up in the Qt resource tree under :/sounds/ by the name
    // SoundFileName gives it.
    const QString name = QLatin1String(SoundFileName(static_cast<TSoundCue>(c)));
    QFile f(QStringLiteral(":/sounds/") + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    // The first 44 bytes of a canonical WAV file: the RIFF tag at offset 0, WAVE at 8, and the
    // audio format at 20, where 1 means PCM.
    const QByteArray head = f.read(44);
    ASSERT_EQ(head.size(), 44) << name.toStdString();
    EXPECT_EQ(head.left(4), QByteArray("RIFF")) << name.toStdString();
    EXPECT_EQ(head.mid(8, 4), QByteArray("WAVE")) << name.toStdString();
    EXPECT_EQ(static_cast<int>(head[20]), 1) << name.toStdString() << ": not PCM";
    // Each file must stay under 200 KiB.
    EXPECT_LT(f.size(), 200 * 1024) << name.toStdString();
  }
}

}  // namespace
}  // namespace kel
