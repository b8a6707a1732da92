// The user's maps folder ("KeelhaulMaps" in the documents folder) and its file names.
// The documents folder is always given by the caller, so tests point it at a temp folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/map_v2.h"

namespace kel {

inline constexpr std::string_view UserMapsFolderName = "KeelhaulMaps";
// Longest map name kept for a file name, in bytes before ".json".
constexpr size_t MaxMapFileNameBytes = 120;

// ADocumentsDir + "/KeelhaulMaps", created when missing (a failure shows when writing).
std::string UserMapsFolder(const std::string& ADocumentsDir);

// The file name of a map name: without control characters and  " * / : < > ? \ |,
// trimmed, plus ".json". Nothing for a name that ends up empty, only dots or blanks,
// a reserved device name, not UTF-8, or longer than MaxMapFileNameBytes.
std::optional<std::string> MapFileName(std::string_view AName);

enum TMapSaveResult { msSaved, msExists, msBadName, msFailed };

struct TMapSave {
  TMapSaveResult Result = msFailed;
  std::string Path;
  // Czech, for the status line or the CLI; empty when saved.
  std::string Message;
};

// Writes the text atomically as AFolder/MapFileName(AName). An existing file is kept and
// reported (msExists) unless AOverwrite is set.
TMapSave SaveMapText(const std::string& AFolder, std::string_view AName, std::string_view AText,
                     bool AOverwrite);

// A map file's text read the way the editor lists it: campaign text with ParseCampaign,
// anything else with ParseLegacyMap (as a one-map campaign).
struct TMapFileRead {
  bool IsCampaign = false;
  bool Ok = false;
  TCampaignV2 Campaign;
  std::vector<std::string> Messages;
};
TMapFileRead ReadMapText(std::string_view AText);

// Map text pasted into the editor, read as a file is; on success Text is what goes into the
// maps folder (campaign text repaired) and Name the file's name: the campaign's id, else its
// name, else "mapa_v2". Texts over the file limit are refused unread.
struct TMapImport {
  TMapFileRead Read;
  std::string Text;
  std::string Name;
};
TMapImport ImportMapText(std::string_view AText);

struct TUserMapFile {
  std::string Path;
  // File name without ".json".
  std::string Name;
  TMapFileRead Read;
};
// The "*.json" files of the folder in sorted order; unreadable files are listed with
// their message.
std::vector<TUserMapFile> ListUserMaps(const std::string& AFolder);

}  // namespace kel
