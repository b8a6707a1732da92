// The guide's tours as lists of steps: what each step points at, whether it waits for the
// player, which board hexes the player may click and what the camera keeps in view. Plain
// records without Qt; the overlay shows them, the window resolves their keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// An info step is read and confirmed with the Next button; an await step waits for an event.
enum TGuideMode { gmInfo = 0, gmAwait = 1 };

struct TGuideStep {
  std::string Key;     // the step's name; its texts are "guide." + set key + "." + Key + …
  std::string Anchor;  // what the spotlight surrounds; "" or "none" for no spotlight
  TGuideMode Mode = gmInfo;
  std::string Event;  // await steps: the event that completes the step (any case)
  bool Warn = false;  // drawn in the warning accent
  std::string Allow;  // battle lesson: clickable hexes; "" all, "none" none, else a key list
  std::string Frame;  // key list the camera keeps in view; "show:" + ship in the ship lesson
};

TGuideStep MakeGuideStep(std::string AKey, std::string AAnchor, TGuideMode AMode,
                         std::string AEvent = {}, bool AWarn = false, std::string AAllow = {},
                         std::string AFrame = {});

// The tours by the set keys the window starts them with.
std::vector<TGuideStep> SettingsTourSteps();              // "settings"
std::vector<TGuideStep> QuestionSteps(std::string AKey);  // "ask": one info step
std::vector<TGuideStep> WelcomeTourSteps();               // "welcome"
std::vector<TGuideStep> BattleLessonSteps();              // "battle"
std::vector<TGuideStep> ShipLessonSteps();                // "ships"

// "guide." + set key + "." + step key: the prefix of a step's texts.
std::string GuideTextPrefix(std::string_view ASetKey, std::string_view AStepKey);

// The ship a ship-lesson frame shows with its reach ("show:" + index), or -1.
int GuideFrameShow(std::string_view AFrame);

}  // namespace kel
