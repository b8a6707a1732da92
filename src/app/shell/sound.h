// The window's sound effects. Each cue's effect is made on first use from the sounds built
// into the program. Silent, without opening any audio device, when muted: KEL_MUTE set, the
// offscreen platform (tests and screenshots), or no audio output at all.
#pragma once

#include <QSoundEffect>
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "app/battle_screen/battle_sounds.h"

namespace kel {

class TSoundPlayer {
 public:
  TSoundPlayer();
  ~TSoundPlayer();

  // The captain's switch and volume.
  void Configure(bool AOn, std::int32_t AVolume);
  void Play(TSoundCue ACue);
  void Play(const std::vector<TSoundCue>& ACues);

  bool Muted() const { return FMuted; }
  float Gain() const { return FGain; }
  // The cues asked for lately, also while muted or switched off (for the tests).
  const std::deque<TSoundCue>& Asked() const { return FAsked; }
  void ClearAsked() { FAsked.clear(); }

 private:
  bool FMuted = true;
  float FGain = 0;
  std::deque<TSoundCue> FAsked;
  std::array<std::unique_ptr<QSoundEffect>, scCueCount> FEffects;
};

}  // namespace kel
