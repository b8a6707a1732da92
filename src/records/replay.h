// Replays: the start state of every half-turn with the actions played in it and the hash
// before each action. Saved as one JSON file per battle, verified by playing it again,
// listed and pruned on disk, and packed into a short text for sending.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_writer.h"
#include "rules/types.h"

namespace kel {

// The version text this build writes into replays and shows to peers.
inline constexpr std::string_view kAppVersion = "0.11.9g";

// A local date and time to the second; all zero means "not set".
struct TLocalDateTime {
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  std::int32_t Day = 0;
  std::int32_t Hour = 0;
  std::int32_t Minute = 0;
  std::int32_t Second = 0;

  bool IsSet() const { return Year > 0; }
  static TLocalDateTime Now();
  friend bool operator==(const TLocalDateTime&, const TLocalDateTime&) = default;
};

struct TReplayAct {
  TGameAction A;
  std::int64_t Hash = 0;  // StateHash of the state just before A

  friend bool operator==(const TReplayAct&, const TReplayAct&) = default;
};

// One half-turn: the state when its first action was recorded, and its actions in order.
struct TReplayFrame {
  TSimState St;
  std::vector<TReplayAct> Acts;

  friend bool operator==(const TReplayFrame&, const TReplayFrame&) = default;
};

class TReplay {
 public:
  std::string AppVersion;
  std::string Mode;  // "ai", "aivsai", "hotseat", "wifi" or "online"
  std::string Royal;
  std::string Pirate;
  std::string Title;
  std::string Desc;
  std::string MissionName;
  std::string FileName;  // last saved to or loaded from
  std::int32_t MissionId = 0;
  Byte LocalSide = 1;
  TLocalDateTime Created;
  std::int64_t FinalHash = 0;
  std::vector<TReplayFrame> Frames;

  void Clear();
  // AState is the battle state just before AAction is played.
  void AddAction(const TSimState& AState, const TGameAction& AAction);
  int ActionCount() const;

  Json ToJson() const;
  // False when AValue is not a replay; the replay then keeps what was read before the fault.
  bool FromJson(const Json& AValue);
  // Writes atomically (UTF-8 with a byte-order mark); false with the Czech reason.
  bool SaveToFile(const std::string& AFileName, std::string& AError);
  bool SaveToFile(const std::string& AFileName);
  bool LoadFromFile(const std::string& AFileName);
  // The same with the Czech reason of a failure.
  bool LoadFromFile(const std::string& AFileName, std::string& AError);

  // Plays every half-turn again from its own start state and compares the hashes.
  bool Verify(std::string& AInfo) const;
  // "mission · d. m. h:nn · Royal × Pirate · title · N tahů"
  std::string Summary() const;

  friend bool operator==(const TReplay&, const TReplay&) = default;
};

// The replay folder: the setting, then $KEL_REPLAY_DIR, then "Replays" beside the
// executable when that can be written, else UserDataDir() + "/Replays". Created when missing.
std::string ReplayDir();
// An empty path returns to the default.
void SetReplayDir(const std::string& APath);
// Full paths of "bitva_*.json" in ReplayDir, newest (highest name) first.
std::vector<std::string> ReplayFiles();
// Deletes every listed replay after the first AKeep.
void PruneReplays(int AKeep);
// "bitva_yyyymmdd_hhnnss.json" in ReplayDir for a battle just recorded.
std::string NewReplayFileName(const TLocalDateTime& AWhen);
// The path for a received replay: "bitva_" + Created + "_" + tag + ".json". The tag comes
// from outside, so only [A-Z0-9]{1,16} (after upper-casing) is taken; empty otherwise.
std::string ReplayFileName(const TReplay& AReplay, std::string_view ATag);
// One line for sharing: mission · outcome · opponent, at most 120 UTF-16 units.
std::string ReplayShareTitle(const TReplay& AReplay);

// The packed form that players and the service exchange: zlib (level 9), then Base64.
std::string PackReplayText(std::string_view AText);
// Refuses text that is not packed, not UTF-8, empty, or would inflate past the cap.
bool UnpackReplayText(std::string_view APacked, std::string& AText);
inline constexpr size_t kMaxUnpackedReplay = 8u << 20;

// Formats a date as the replay files need: "yyyy-mm-dd hh:nn:ss", "yyyymmdd_hhnnss",
// "d. m. h:nn". An unset date formats as 1899-12-30 00:00:00, the zero of older builds.
enum TReplayTimeFormat { rtIso, rtFile, rtShort };
std::string FormatReplayTime(const TLocalDateTime& AWhen, TReplayTimeFormat AFormat);

}  // namespace kel
