/*
 * Builds the guide's tours as fixed step lists and the two helpers that read them. MakeGuideStep
 * packs its arguments into a TGuideStep. InfoSteps turns key and anchor pairs into info steps for
 * the settings and welcome tours. The battle and ship lessons spell out each step with its event,
 * clickable hexes and camera frame. GuideTextPrefix builds the key prefix of a step's texts, and
 * GuideFrameShow reads the ship a frame shows.
 */
#include "app/guide/guide_steps.h"

#include "app/guide/guide_keys.h"

namespace kel {

// The brace list fills TGuideStep in its declared field order: Key, Anchor, Mode, Event, Warn,
// Allow, Frame. Reordering the struct's fields would silently hand these arguments to the wrong
// fields.
TGuideStep MakeGuideStep(std::string AKey, std::string AAnchor, TGuideMode AMode,
                         std::string AEvent, bool AWarn, std::string AAllow, std::string AFrame) {
  return TGuideStep{std::move(AKey),   std::move(AAnchor), AMode, std::move(AEvent), AWarn,
                    std::move(AAllow), std::move(AFrame)};
}

namespace {

// Each pair becomes an info step with no event and no warning. Allow and Frame are left empty, and
// the step record reads an empty Allow as every hex clickable.
std::vector<TGuideStep> InfoSteps(
    std::initializer_list<std::pair<const char*, const char*>> AList) {
  std::vector<TGuideStep> r;
  r.reserve(AList.size());
  for (const auto& [key, anchor] : AList) r.push_back(MakeGuideStep(key, anchor, gmInfo));
  return r;
}

}  // namespace

std::vector<TGuideStep> SettingsTourSteps() {
  return InfoSteps({{"intro", "set:tabs"},
                    {"center", "set:center"},
                    {"zoomsel", "set:zoomsel"},
                    {"shot", "set:shot"},
                    {"autoend", "set:autoend"},
                    {"autonext", "set:autonext"},
                    {"speed", "set:speed"},
                    {"speedopp", "set:speedopp"},
                    {"more", "set:detail"},
                    {"font", "set:font"},
                    {"guide", "set:guide"},
                    {"welcome", "set:welcome"}});
}

// A single info step with no spotlight; the key picks the question. Started under set "ask" with
// key "training", its texts begin "guide.ask.training".
std::vector<TGuideStep> QuestionSteps(std::string AKey) {
  return {MakeGuideStep(std::move(AKey), "none", gmInfo)};
}

std::vector<TGuideStep> WelcomeTourSteps() {
  return InfoSteps({{"hello", "none"},
                    {"profile", "tile:1"},
                    {"profiles", "tile:3"},
                    {"continue", "tile:10"},
                    {"campaign", "tile:4"},
                    {"maps", "tile:5"},
                    {"hotseat", "tile:6"},
                    {"wifi", "tile:7"},
                    {"ships", "tile:12"},
                    {"settings", "tile:11"},
                    {"log", "none"},
                    {"bye", "none"}});
}

// Await steps pair their event with Allow keys that limit clicks. For example, "sl_plan" waits for
// "plan" and lets only hex 13,16 and unit 1 be clicked. "plan@12,13" keeps the anchor "plan" and
// points the hand at hex 12,13. "drag:9,12>8,11" draws an arrow between two hexes.
std::vector<TGuideStep> BattleLessonSteps() {
  // Ship 0 is the frigate, 1 the sloop, 2 the pirate, 3 the pirate that joins later.
  const std::string duel = "unit:0|unit:2";
  return {
      MakeGuideStep("welcome", "ships:all", gmInfo, "", false, "none"),
      MakeGuideStep("sl_select", "ship:1", gmAwait, "select", false, "unit:1"),
      MakeGuideStep("sl_plan", "hex:13,16", gmAwait, "plan", false, "hex:13,16|unit:1",
                    "unit:1|hex:13,16"),
      MakeGuideStep("sl_sail", "hex:13,16", gmAwait, "move", false, "hex:13,16|unit:1",
                    "unit:1|hex:13,16"),
      MakeGuideStep("sl_more", "ship:1", gmInfo, "", false, "none"),
      MakeGuideStep("sl_plan2", "hex:12,14", gmAwait, "plan", false, "hex:12,14|unit:1",
                    "unit:1|hex:12,14"),
      MakeGuideStep("sl_green", "plan@12,13", gmInfo, "", false, "none"),
      MakeGuideStep("sl_plan3", "hex:11,13", gmAwait, "plan", false, "hex:11,13|unit:1",
                    "unit:1|hex:11,13"),
      MakeGuideStep("sl_white", "plan@12,12", gmInfo, "", false, "none"),
      MakeGuideStep("sl_sail3", "hex:11,13", gmAwait, "move", false, "hex:11,13|unit:1",
                    "unit:1|hex:11,13"),
      MakeGuideStep("pi_look", "ship:2", gmAwait, "inspect", false, "unit:2", "zoom:5|unit:2"),
      MakeGuideStep("pi_info", "area:2,4", gmInfo, "", false, "none"),
      MakeGuideStep("pi_detail", "ctl:shipinfo", gmInfo, "", false, "none"),
      MakeGuideStep("pi_help", "ctl:help", gmInfo, "", false, "none"),
      MakeGuideStep("fr_select", "ship:0", gmAwait, "select", false, "unit:0", duel),
      MakeGuideStep("fr_plan", "hex:9,11", gmAwait, "plan", false, "hex:9,11", duel),
      MakeGuideStep("fr_drag", "drag:9,12>8,11", gmAwait, "pathedit", true, "none", duel),
      MakeGuideStep("fr_z5", "plan@9,9", gmInfo, "", false, "none"),
      MakeGuideStep("fr_z3", "plan@10,9", gmInfo, "", false, "none"),
      MakeGuideStep("fr_sail", "hex:9,11", gmAwait, "move", false, "hex:9,11", duel),
      MakeGuideStep("fire", "ship:2", gmAwait, "fire", false, "unit:2", duel),
      MakeGuideStep("half", "none", gmInfo, "", true, "none"),
      MakeGuideStep("endturn", "ctl:endturn", gmAwait, "endturn", false, "none", "ships:all"),
      MakeGuideStep("aiturn", "ships:all", gmAwait, "myturn", false, "none"),
      MakeGuideStep("pirate2", "ship:3", gmInfo, "", false, "none", "unit:1|unit:3"),
      MakeGuideStep("finish", "ships:all", gmInfo),
  };
}

// Allow stays empty here, so the whole board stays clickable. Each ship step frames an area plus
// "show:N", which GuideFrameShow turns into ship N whose reach is shown.
std::vector<TGuideStep> ShipLessonSteps() {
  return {
      MakeGuideStep("intro", "ships:all", gmInfo, "", false, "", "zoom:5|unit:2"),
      MakeGuideStep("frigate", "area:0,5", gmInfo, "", false, "", "area:0,5|show:0"),
      MakeGuideStep("sloop", "area:1,6", gmInfo, "", false, "", "area:1,6|show:1"),
      MakeGuideStep("galleon", "area:2,3", gmInfo, "", false, "", "area:2,3|show:2"),
      MakeGuideStep("mortar", "area:3,3", gmInfo, "", false, "", "area:3,3|show:3"),
      MakeGuideStep("convoy", "area:4,3", gmInfo, "", false, "", "area:4,3|show:4"),
      MakeGuideStep("rings", "ships:all", gmInfo, "", false, "", "zoom:5|unit:2"),
      MakeGuideStep("fleet", "ctl:fleet", gmAwait, "fleeton", false, "", "ships:all"),
      MakeGuideStep("fleet_go", "ships:all", gmAwait, "fleet", false, "", "ships:all"),
      MakeGuideStep("finish", "ships:all", gmInfo, "", false, "", "zoom:5|unit:2"),
  };
}

// For set "battle" and step "fire", this gives "guide.battle.fire"; the step's text keys continue
// from this prefix.
std::string GuideTextPrefix(std::string_view ASetKey, std::string_view AStepKey) {
  std::string r = "guide.";
  r.append(ASetKey);
  r += '.';
  r.append(AStepKey);
  return r;
}

// Takes the number after the first key that begins with "show:". For example, "area:0,5|show:0"
// gives 0, and a frame with no such key gives -1.
int GuideFrameShow(std::string_view AFrame) {
  for (std::string_view k : SplitGuideKeys(AFrame))
    if (k.substr(0, 5) == "show:") return GuideNumber(k.substr(5));
  return -1;
}

}  // namespace kel
