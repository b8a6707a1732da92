/*
 * Chooses the sound cues for an action as it starts to play and for its result once it has landed,
 * names each cue's file, and turns the captain's on switch and volume into a gain. SoundsAtStart
 * reads only the battle before the action. SoundsAtLanding compares the battle before and after
 * through ActionHits.
 */
#include "app/battle_screen/battle_sounds.h"

#include <algorithm>
#include <cmath>

#include "app/battle_screen/battle_feedback.h"
#include "rules/catalog.h"

namespace kel {

const char* SoundFileName(TSoundCue ACue) {
  // Indexed by the cue's value, so the order must follow TSoundCue. scCueCount sizes the table.
  static const char* const kFiles[scCueCount] = {
      "broadside.wav", "hit.wav", "sail.wav", "sink.wav", "firekeg.wav", "bell.wav", "click.wav"};
  // A value past the table gives an empty name rather than reading outside it.
  return ACue < scCueCount ? kFiles[ACue] : "";
}

std::vector<TSoundCue> SoundsAtStart(const TSimState& ABefore, const TGameAction& AAction) {
  // An action whose ship index is outside the unit list makes no sound.
  if (AAction.UnitIndex < 0 || AAction.UnitIndex >= static_cast<int>(ABefore.Units.size()))
    return {};
  const TUnit& ship = ABefore.Units[static_cast<size_t>(AAction.UnitIndex)];
  switch (AAction.Kind) {
    case akMove:
      // A move to the hex the ship already holds (a turn in place) is silent.
      if (AAction.MoveTo != ship.Pos) return {scSail};
      return {};
    case akAttack:
      return {scBroadside};
    case akAbility: {
      // Only the kegs make a noise of their own; the quieter abilities pass unheard.
      if (AAction.AbilityId < 0 || AAction.AbilityId >= AbilityCount) return {};
      if (GetAbility(AAction.AbilityId).Effect == aeAreaDamage) return {scFireKeg};
      return {};
    }
    default:
      return {};
  }
}

std::vector<TSoundCue> SoundsAtLanding(const TSimState& ABefore, const TSimState& AAfter) {
  bool hit = false, sunk = false;
  // Both cues can sound together. One mark with Damage > 0 is enough for a hit, and one Sunk mark
  // for a sinking.
  for (const THitMark& h : ActionHits(ABefore, AAfter)) {
    hit = hit || h.Damage > 0;
    sunk = sunk || h.Sunk;
  }
  std::vector<TSoundCue> cues;
  if (hit) cues.push_back(scHit);
  if (sunk) cues.push_back(scSink);
  return cues;
}

float SoundGain(bool AOn, std::int32_t AVolume) {
  if (!AOn) return 0.0f;
  // Loudness is heard on a log scale: each step is about 3 dB.
  const int v = std::clamp(AVolume, 0, 10);
  if (v == 0) return 0.0f;
  // Example: volume 10 gives 10^0 = 1.0. Volume 5 gives 10^(-15/20), about 0.178. Volume 1 gives
  // about 0.045.
  return static_cast<float>(std::pow(10.0, -3.0 * (10 - v) / 20.0));
}

}  // namespace kel
