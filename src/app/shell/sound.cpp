#include "app/shell/sound.h"

#include <QAudioDevice>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QUrl>
#include <cstdlib>

namespace kel {

namespace {

constexpr size_t kAskedKept = 64;

bool MutedHere() {
  if (const char* m = std::getenv("KEL_MUTE"); m && *m && std::string_view(m) != "0") return true;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return true;
  // No audio device is silence, not an error.
  return QMediaDevices::audioOutputs().isEmpty();
}

}  // namespace

TSoundPlayer::TSoundPlayer() : FMuted(MutedHere()) {}

TSoundPlayer::~TSoundPlayer() = default;

void TSoundPlayer::Configure(bool AOn, std::int32_t AVolume) {
  FGain = SoundGain(AOn, AVolume);
  for (auto& e : FEffects)
    if (e) e->setVolume(FGain);
}

void TSoundPlayer::Play(TSoundCue ACue) {
  if (ACue >= scCueCount) return;
  FAsked.push_back(ACue);
  if (FAsked.size() > kAskedKept) FAsked.pop_front();
  if (FMuted || FGain <= 0) return;
  auto& e = FEffects[ACue];
  if (!e) {
    e = std::make_unique<QSoundEffect>();
    e->setSource(QUrl(QStringLiteral("qrc:/sounds/") + QLatin1String(SoundFileName(ACue))));
  }
  e->setVolume(FGain);
  // A sound still loading starts once it is ready; one already playing starts over.
  e->play();
}

void TSoundPlayer::Play(const std::vector<TSoundCue>& ACues) {
  for (TSoundCue c : ACues) Play(c);
}

}  // namespace kel
