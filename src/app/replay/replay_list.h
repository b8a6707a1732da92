// The replay list without a screen: the files with their selection, and packing the
// selected ones into one zip in the documents folder.
#pragma once

#include <string>
#include <vector>

#include "records/replay.h"

namespace kel {

inline constexpr char kNoReplaysText[] =
    "Zatím žádný záznam — dohraj bitvu (ukládá se sama, posledních 20).";

class TReplayPick {
 public:
  // New files; the selection is cleared.
  void Load(std::vector<std::string> AFiles);
  const std::vector<std::string>& Files() const { return FFiles; }
  bool Selected(int AIndex) const;
  void Toggle(int AIndex);
  // Selects every row, or clears them all when all were selected.
  void ToggleAll();
  int Count() const;
  std::vector<std::string> SelectedFiles() const;

 private:
  std::vector<std::string> FFiles;
  std::vector<bool> FSel;
};

// A row's text: the replay's summary, or its file name when it cannot be read; one line.
std::string ReplayRowText(const std::string& APath);
// The row's text after its mark, "☑ " or "☐ ".
std::string ReplayRowLabel(bool ASelected, const std::string& AText);

// "bitvy_yyyymmdd_hhnn.zip" in ADir; "_2", "_3" … before ".zip" when the name is taken, so
// an earlier pack of the same minute stays.
std::string ReplayZipPath(const std::string& ADir, const TLocalDateTime& AWhen);

struct TReplayPack {
  bool Ok = false;
  std::string Error;                 // Czech, when not Ok
  int Packed = 0;                    // files in the zip
  std::vector<std::string> Missing;  // selected files that were gone (or unreadable)
};

// Packs the files (deflate, each under its own name) into AZipPath, written atomically.
// Files that are gone are left out and named in Missing; nothing left to pack is a failure.
TReplayPack PackReplays(const std::vector<std::string>& AFiles, const std::string& AZipPath);

// The message after packing ASelected replays into AZipPath.
std::string ReplayPackText(const TReplayPack& APack, int ASelected, const std::string& AZipPath);

}  // namespace kel
