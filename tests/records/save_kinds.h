// The four kinds of player file the game saves (captains, a replay, a user map, the
// exported log), each in two versions of different length, written through the game's own
// writers. The kill-loop helper saves them alternately; the crash test compares with them.
#pragma once

#include <cstdint>
#include <string>

#include "records/log_export.h"
#include "records/profiles.h"
#include "records/recorded_battle.h"
#include "records/user_dirs.h"
#include "rules/resources.h"
#include "rules/user_maps.h"

namespace kel::testing {

enum class TSaveKind { Profile, Replay, Map, Log };
inline constexpr TSaveKind kSaveKinds[] = {TSaveKind::Profile, TSaveKind::Replay, TSaveKind::Map,
                                           TSaveKind::Log};
inline constexpr const char* kSaveMapName = "Bouřlivé mělčiny";

inline const char* SaveKindName(TSaveKind AKind) {
  switch (AKind) {
    case TSaveKind::Profile:
      return "profile";
    case TSaveKind::Replay:
      return "replay";
    case TSaveKind::Map:
      return "map";
    case TSaveKind::Log:
      return "log";
  }
  return "?";
}

// The file a kind is saved to in the folder.
inline std::string SaveKindFile(TSaveKind AKind, const std::string& ADir) {
  switch (AKind) {
    case TSaveKind::Profile:
      return JoinPath(ADir, ProfileFileName());
    case TSaveKind::Replay:
      return JoinPath(ADir, "bitva_20260301_140509.json");
    case TSaveKind::Map:
      return JoinPath(ADir, MapFileName(kSaveMapName).value_or("map.json"));
    case TSaveKind::Log:
      return JoinPath(ADir, "keelhauls_battle_log.txt");
  }
  return {};
}

// Both versions of one kind, made once (a replay takes a playout to record).
class TSaveVersions {
 public:
  explicit TSaveVersions(TSaveKind AKind) : FKind(AKind) {
    for (int v = 0; v < 2; ++v) {
      switch (AKind) {
        case TSaveKind::Profile:
          FProfiles[v] = MakeProfiles(v);
          break;
        case TSaveKind::Replay:
          FReplays[v] = RecordBattle(1 + v, 7 + v, 300 + 100 * v);
          break;
        case TSaveKind::Map:
          FTexts[v] = std::string(ResourceText(v == 0 ? "CAMP_01" : "CAMP_04").value_or(""));
          break;
        case TSaveKind::Log:
          FTexts[v] = MakeLog(v);
          break;
      }
    }
  }

  // Saves version AVersion (0 or 1) into ADir; false with the writer's reason.
  bool Save(const std::string& ADir, int AVersion, std::string& AError) {
    const int v = AVersion & 1;
    switch (FKind) {
      case TSaveKind::Profile:
        SetDocumentsDir(ADir);
        return FProfiles[v].Save(AError);
      case TSaveKind::Replay:
        return FReplays[v].SaveToFile(SaveKindFile(FKind, ADir), AError);
      case TSaveKind::Map: {
        const TMapSave r = SaveMapText(ADir, kSaveMapName, FTexts[v], true);
        AError = r.Message;
        return r.Result == msSaved;
      }
      case TSaveKind::Log:
        SetDocumentsDir(ADir);
        return ExportLogFile(FTexts[v], AError);
    }
    return false;
  }

 private:
  TSaveKind FKind;
  TProfileManager FProfiles[2];
  TReplay FReplays[2];
  std::string FTexts[2];

  // Captains with a rating history, every field fixed so both processes write the same bytes.
  static TProfileManager MakeProfiles(int AVersion) {
    TProfileManager m;
    for (int i = 0; i < 4 + AVersion; ++i) {
      m.AddPlayer("Kapitán Žluťoučký " + std::to_string(i), i, 1200 + 10 * i, 0, false, 0, true);
      TPlayerProfile& p = *m.Get(i);
      p.Id = "p_1767225600_" + std::to_string(100 + i);
      p.CreatedUtc = "2026-01-01T00:00:00Z";
      for (int g = 0; g < 60 + 40 * AVersion; ++g)
        p.EloHistory.push_back({"2026-02-01T10:00:00Z", 1 + g % 5, 1000 + 100 * (g % 5),
                                g % 3 == 0 ? "loss" : "win", 1200 + g, 1201 + g, 1});
    }
    m.SelectPlayer(AVersion);
    return m;
  }

  static std::string MakeLog(int AVersion) {
    std::string s;
    for (int i = 0; i < 400 + 200 * AVersion; ++i)
      s += "12:" + std::to_string(10 + i % 50) + ":00 Fregata pálí na šalupu, zásah " +
           std::to_string(i) + "\n";
    return s;
  }
};

}  // namespace kel::testing
