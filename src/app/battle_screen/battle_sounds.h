// Which sound effects an action and a turn call for, without Qt: a ship sails, fires a
// broadside or the fire-kegs when its action starts to be shown, and the hits and sinkings
// sound when it has landed.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/types.h"

namespace kel {

enum TSoundCue : Byte {
  scBroadside,
  scHit,
  scSail,
  scSink,
  scFireKeg,
  scBell,
  scClick,
  scCueCount,
};

// The file of a cue in the sounds folder ("broadside.wav").
const char* SoundFileName(TSoundCue ACue);

// As the action starts to be shown, on the battle before it.
std::vector<TSoundCue> SoundsAtStart(const TSimState& ABefore, const TGameAction& AAction);
// When it has landed: a hit when a ship lost HP, a sinking when one went down.
std::vector<TSoundCue> SoundsAtLanding(const TSimState& ABefore, const TSimState& AAfter);

// The effect's volume (0..1) for the captain's switch and volume (0..10); 0 is silence.
float SoundGain(bool AOn, std::int32_t AVolume);

}  // namespace kel
