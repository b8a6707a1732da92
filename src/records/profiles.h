// Captain profiles: the local player identities, their ratings against the computer,
// their records against network opponents, their preferences and online credentials.
// All of them live in one file in the user's documents folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/contract.h"

namespace kel {

// One rated game against the computer.
struct TEloEntry {
  std::string TsUtc;  // "yyyy-mm-ddThh:nn:ssZ"
  std::int32_t AILevel = 0;
  std::int32_t AIElo = 0;
  std::string ResultStr;  // "win", "loss" or "draw"
  std::int32_t EloBefore = 0;
  std::int32_t EloAfter = 0;
  std::int32_t Delta = 0;

  friend bool operator==(const TEloEntry&, const TEloEntry&) = default;
};

// The record against one network opponent, keyed by the opponent's name.
struct TNetOppStat {
  std::string OppKey;
  std::int32_t Wins = 0;
  std::int32_t Losses = 0;
  std::int32_t Draws = 0;

  friend bool operator==(const TNetOppStat&, const TNetOppStat&) = default;
};

// Member defaults are the values a missing key reads as; AddPlayer sets its own.
struct TPlayerProfile {
  std::string Id;
  std::string Name;
  std::int32_t AvatarIdx = 0;
  std::string CreatedUtc;
  std::int32_t Elo = 1200;
  std::int32_t Wins = 0;
  std::int32_t Losses = 0;
  std::int32_t Draws = 0;
  std::int32_t GamesVsAI = 0;
  std::int32_t Lang = 0;
  bool ConfirmMove = false;
  bool AutoZoom = false;
  std::int32_t NetId = 0;
  std::int32_t NetWins = 0;
  std::int32_t NetLosses = 0;
  std::int32_t NetDraws = 0;
  std::vector<TNetOppStat> NetOpponents;
  std::vector<TEloEntry> EloHistory;  // oldest first, never trimmed
  std::int32_t PrefSpeedMine = 2;     // 0..3, 0 = sailing not animated
  bool PrefAnimShot = true;
  std::int32_t PrefSpeedOpp = 2;  // 0..3, 0 = the opponent's actions not followed
  std::int32_t PrefHudFont = 0;
  std::int32_t PrefFlag = 0;
  bool PrefDetailed = false;
  std::int32_t PrefZoomLevel = 3;
  bool PrefAutoEnd = false;
  std::string CampStars;
  bool PrefAutoNext = true;
  std::int32_t PrefGuide = 0;  // 1 tour done, 2 training won, 4 guide off, 8 training declined
  bool PrefAdBanner = true;
  bool PrefSound = true;
  std::int32_t PrefVolume = 7;  // 0..10
  std::int64_t OnlineId = 0;
  std::string OnlineCallSign;
  std::string OnlineToken;  // a secret: never logged, never shown

  friend bool operator==(const TPlayerProfile&, const TPlayerProfile&) = default;
};

// The profile file's name in the documents folder.
std::string ProfileFileName();
void SetProfileFileName(const std::string& AName);
// DocumentsDir() + ProfileFileName().
std::string ProfileFilePath();

// Every captain of the machine. One instance lives for the whole run; every method that
// changes data changes memory only, and callers Save afterwards.
class TProfileManager {
 public:
  TProfileManager() = default;

  // Reads the file. Returns false when the file exists but is damaged or unreadable; the
  // manager then holds the captains that could be read, the damaged file is copied aside
  // (see DamagedCopy) and ANote says so in Czech. A missing file is not an error.
  bool Load(std::string& ANote);
  bool Load();
  // Writes the file atomically with owner-only permissions. On failure the old file is
  // untouched, memory keeps the change and AError holds the Czech reason. Refuses to
  // overwrite a damaged file that could not be copied aside first.
  bool Save(std::string& AError);
  bool Save();

  std::string AddPlayer(const std::string& AName, std::int32_t AAvatarIdx, std::int32_t AStartElo,
                        std::int32_t ALang, bool AConfirmMove, std::int32_t ANetId, bool AAutoZoom);
  std::string AddPlayer(const std::string& AName, std::int32_t AAvatarIdx, std::int32_t ALang,
                        bool AConfirmMove, std::int32_t ANetId, bool AAutoZoom);
  void DeletePlayer(const std::string& AId);
  void UpdatePlayer(const std::string& AId, const std::string& AName, std::int32_t AAvatarIdx,
                    std::int32_t ALang, bool AConfirmMove, std::int32_t ANetId, bool AAutoZoom);
  void UpdatePlayer(int AIndex, const std::string& AName, std::int32_t AAvatarIdx,
                    std::int32_t ALang, bool AConfirmMove, std::int32_t ANetId, bool AAutoZoom);
  void SetActive(const std::string& AId);
  void SelectPlayer(int AIndex);

  const std::string& ActiveId() const { return FActiveId; }
  // Pointers stay valid until the list changes (AddPlayer, DeletePlayer, Load).
  TPlayerProfile* GetActive();
  TPlayerProfile* Get(int AIndex);
  TPlayerProfile GetCopy(int AIndex) const;
  int Count() const { return static_cast<int>(FPlayers.size()); }
  int IndexOfId(const std::string& AId) const;
  bool FindById(const std::string& AId, TPlayerProfile& AProfile) const;
  std::int32_t CurrentLang() const;
  std::string CurrentName() const;

  void RecordGameResult(std::int32_t AILevel, std::int32_t AIElo, TGameResult AResult);
  void RecordNetResult(const std::string& AOppKey, TGameResult AResult);
  void GetScoreVsAI(std::int32_t AILevel, int& AWins, int& ALosses) const;
  void GetNetScoreVsOpp(const std::string& AOppKey, int& AWins, int& ALosses) const;

  // Win 1, draw 0.5, loss 0.
  static double ResultToScore(TGameResult R);
  // expected = 1 / (10^((AIElo - PlayerElo) / 400) + 1); the new rating is
  // PlayerElo + K * (Score - expected) rounded half to even, in double precision.
  static int CalcNewElo(int PlayerElo, int AIElo, double Score, int K);

  bool NoSave() const { return FNoSave; }
  void SetNoSave(bool AValue) { FNoSave = AValue; }
  std::int32_t AdGames() const { return FAdGames; }
  void SetAdGames(std::int32_t AValue) { FAdGames = AValue; }
  // Where the last damaged file was copied; empty when none.
  const std::string& DamagedCopy() const { return FDamagedCopy; }

  // The file's text for the captains in memory (UTF-8 with a byte-order mark).
  std::string ToFileText() const;

 private:
  std::vector<TPlayerProfile> FPlayers;
  std::string FActiveId;
  std::int32_t FAdGames = 0;
  bool FNoSave = false;
  std::string FDamagedCopy;
  // Set while a damaged file sits at the path without a copy aside: Save must not overwrite it.
  bool FDamagedUnsaved = false;
  std::optional<std::string> FDamagedBytes;

  bool PreserveDamaged(std::string& AError);
};

// The current time in UTC as "yyyy-mm-ddThh:nn:ssZ".
std::string NowUtcText();

}  // namespace kel
