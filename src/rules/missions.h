// Built-in missions, battle creation and the captain's bonus.
#pragma once

#include <string>

#include "rules/types.h"

namespace kel {

constexpr int BuiltInMissionCount = 6;
constexpr int TrainingMissionId = -2;
constexpr int ShipTrainingMissionId = -3;

// Missions 0..5; any other id gives an empty mission with Id -1.
TMissionDef GetMission(int AId);
TMissionDef TrainingMission();
TMissionDef ShipTrainingMission();
// Mission by id including the two trainings (-2, -3); Id -1 when there is none.
TMissionDef MissionById(int AId);
std::string MissionName(const TMissionDef& AMission);

TSimState CreateBattleState(const TMissionDef& AMission);

// Strengthens the live ships of ASide in place; the report is empty when nothing applied.
std::string ApplyCaptainBonus(TSimState& AState, Byte ASide, int ALevel);

}  // namespace kel
