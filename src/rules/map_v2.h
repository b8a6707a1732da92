// Campaign and map files, format "keelwright/2": the lenient reader with its repair step
// and Czech messages, the writer, the older custom-map format and the built-in campaigns.
// Readers never throw: every problem ends as a message and a false result.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/types.h"

namespace kel {

struct TMapV2 {
  std::int32_t Id = 0;
  std::string NameCZ;
  std::string NameEN;
  std::string StoryCZ;
  std::string VictoryCZ;
  std::string DefeatCZ;
  std::int32_t AILevel = 2;
  TMissionDef Mission;
  // Starting heading of each ship, parallel to Mission.Placements.
  std::vector<Byte> Facings;
  // 0 small, 1 medium, 2 large.
  std::int32_t SizeClass = 0;
  bool FreePlay = false;
  // Marker on the campaign picture, 0..100 each; -1 when absent.
  float MapX = -1;
  float MapY = -1;
};

struct TCampaignV2 {
  std::string Id;
  std::string NameCZ;
  std::string NameEN;
  std::string IntroCZ;
  std::vector<TMapV2> Maps;
  std::string MapImage;
  std::string TileImage;
  // Markers of maps still to come, 0..100.
  std::vector<float> SoonX;
  std::vector<float> SoonY;
  bool Hidden = false;
  // "CAMP_01" for a built-in campaign, empty for one read from a file.
  std::string Resource;
};

inline constexpr std::string_view CampaignFormatTag = "keelwright/2";
// No real map comes near it; the readers refuse a side with more ships.
inline constexpr int MaxShipsPerSide = 60;

// Cuts the text to its outermost braces and, when that is no JSON yet, quotes bare keys
// and drops trailing commas. AFixes counts the repairs.
std::string RepairJson(std::string_view AText, int& AFixes);

// True when every map read without error. Messages come in the order found; errors start
// with "CHYBA ", warnings with "Varování". Maps holds every map that was an object.
bool ParseCampaign(std::string_view AText, TCampaignV2& ACampaign,
                   std::vector<std::string>& AMessages);

bool IsCampaignText(std::string_view AText);

// Breadth-first over passable board cells; ships are ignored.
bool PathExists(std::span<const Byte> ATerrain, const THexCoord& AFrom, const THexCoord& ATo);

// A one-map campaign of the live ships, pretty-printed.
std::string StateToCampaignJson(const TSimState& AState, const std::string& AName);
// The same with the texts, level, free flag and marker of AMeta (unless its name is empty).
std::string StateToCampaignJsonWithMeta(const TSimState& AState, const std::string& AName,
                                        const TMapV2& AMeta);

// The older custom-map format: a base mission, hex terrain and [type, side, q, r, facing]
// ships. False for a text that is no object or has no "units" array, and (with a "CHYBA"
// message in AMessages when given) for two ships on one hex or a side of more than
// MaxShipsPerSide ships. Ship entries that cannot be placed are skipped with a warning.
bool ParseLegacyMap(std::string_view AText, TMissionDef& AMission, std::vector<Byte>& AFacings,
                    std::vector<std::string>* AMessages = nullptr);

// The start state of a map: the battle of the mission with the facings on the first ships.
TSimState CreateMapBattleState(const TMissionDef& AMission, std::span<const Byte> AFacings);
// The computer level of a map, 1..5.
int MapAILevel(const TMapV2& AMap);

// Size class from the passable cells: their larger span > 15 is large, > 10 medium.
int ComputeSizeClass(std::span<const Byte> ATerrain);
// Size class letter "S", "M" or "L"; objective key ("destroy_all", ...).
const char* SizeClassName(int ASizeClass);
const char* ObjectiveKey(TVictoryKind AKind);

// The campaigns of the resources CAMP_01..CAMP_09, hidden ones last; read once per run.
const std::vector<TCampaignV2>& LoadBuiltInCampaigns();
// The log lines of campaigns that could not be read ("Kampaň %s: nejde načíst (%s)").
const std::vector<std::string>& BuiltInCampaignLog();
// The same reading without the cache.
std::vector<TCampaignV2> ReadBuiltInCampaigns(std::vector<std::string>& ALog);

}  // namespace kel
