// The captain's online account without a screen: what a profile keeps of it, the texts of
// the account card and the captain line, the recovery code, and the account operations as
// pairs: a Run… function that talks to the service (a job on the online worker, with the
// token the job was started with) and an Apply… function that the UI thread calls with its
// outcome, which changes the profile only when the same profile is still active and says
// what to show as a TOnlineDialog.
//
// Secrets: the token and the recovery code are stored only in the profile file (owner-only,
// written atomically by TProfileManager::Save). No text here that goes to a log or a
// dialog contains either, except the recovery code's own "share" text the player asks for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/online_client.h"
#include "records/profiles.h"

namespace kel {

// The last known online rating and ladder rank, and the profile they belong to.
struct TOnlineRating {
  std::string ProfileId;
  std::int32_t Elo = 0;
  std::int32_t Rank = 0;
};

// What a successful register, recover or rename gives the profile.
struct TOnlineIdentity {
  std::string ProfileId;  // the profile the job was started for
  std::int64_t AccountId = 0;
  std::string CallSign;
  std::string Token;
  std::int32_t Num = 0;  // 0 or less: the call sign's last two digits
};

// What the screen shows after an operation.
enum TOnlineDialogKind : Byte {
  odNone,          // nothing (the operation did not run)
  odInfo,          // a message with one button
  odOfferFreeNum,  // "Použít" registers (or renames) again with FreeNum, "Zrušit"
  odCreateOrCode,  // "Založit", "Zrušit", "Kód obnovy"
  odAccount,       // the account: "Sdílet kód", "Zavřít", "Jiný účet"
  odAskShortName,  // ask for a call-sign name (default Text's name), then register
};

struct TOnlineDialog {
  TOnlineDialogKind Kind = odNone;
  std::string Title;
  std::string Text;
  std::int32_t FreeNum = 0;  // odOfferFreeNum
  std::string DefaultInput;  // odAskShortName
  bool Saved = false;        // the profile changed and was saved
};

// The cleaned name followed by the profile's NetId as two digits.
std::string WantedCallSign(const TPlayerProfile& AProfile);
bool HasOnlineAccount(const TPlayerProfile& AProfile);
// Recovery code "Name07:" + 32 characters: the call sign without "#", ":" and the token.
// A secret: show it only when the player asks for it.
std::string RecoveryCode(const std::string& ACallSign, const std::string& AToken);
std::string RecoveryCode(const TPlayerProfile& AProfile);
// Parse trims; false unless the ":" is at the fourth character or later and the token has
// exactly 32 characters.
bool ParseRecoveryCode(std::string_view AText, std::string& ACallSign, std::string& AToken);
// The clipboard text offered as a recovery code: trimmed, ":" at the fourth character or
// later, at most 60 characters, and not the account's own code (any case).
std::string RecoveryDefault(std::string_view AClipboard, const std::string& AOwnCode);

// The online screen's account card (AProfile null: no captain).
std::string OnlineAccountCardText(const TPlayerProfile* AProfile, std::int32_t ACaptainLevel,
                                  const TOnlineRating& AKnown);
// The captain screen's online line.
std::string CaptainOnlineLine(const TPlayerProfile& AProfile, const TOnlineRating& AKnown);

// Stores the identity in the active profile when it is still AIdentity.ProfileId, saves
// the profiles and gives the log line; false (nothing changed) otherwise or when saving
// failed (AError).
bool SaveOnlineIdentity(TProfileManager& AProfiles, const TOnlineIdentity& AIdentity,
                        std::string& ALogLine, std::string& AError);

// ---- register ---------------------------------------------------------------------------

// The account button without an account: "Založit", "Zrušit", "Kód obnovy".
TOnlineDialog AccountButtonNoAccount(const TPlayerProfile& AProfile);
// "Založit": odAskShortName when the profile's name is too short for a call sign, else
// odNone (register the profile's name and NetId at once).
TOnlineDialog CreateAccountStart(const TPlayerProfile& AProfile);
// Before a registration job: odInfo when the name is too short (no job), else odNone.
TOnlineDialog CheckRegisterName(std::string_view AName);

struct TRegisterOutcome {
  TOnlineResult Result;
  TOnlineIdentity Identity;
  std::string Name;  // cleaned
  std::int32_t WantedNum = 0;
  std::int32_t ServiceNum = 0;  // the number the service said it gave, 0 when it said none
};
// Worker: register the cleaned AName with ANum for profile AProfileId.
TRegisterOutcome RunRegister(TOnlineClient& AClient, const std::string& AProfileId,
                             std::string_view AName, std::int32_t ANum);
// UI thread.
TOnlineDialog ApplyRegister(TProfileManager& AProfiles, const TRegisterOutcome& AOutcome,
                            std::string& ALogLine);

// ---- show, recover ----------------------------------------------------------------------

struct TLadderOutcome {
  TOnlineResult Result;
  std::string ProfileId;
  std::string Token;     // the token the job used (the typed one when recovering)
  std::string CallSign;  // the profile's (or the typed) call sign
  TOnlineLadderRow Me;
  bool MeFound = false;
};
// Worker: Ladder with AToken (the client's own token is restored afterwards).
TLadderOutcome RunLadder(TOnlineClient& AClient, const std::string& AProfileId,
                         const std::string& AToken, const std::string& ACallSign);
// UI thread: the account dialog, and the known rating when the own row was found.
TOnlineDialog ApplyShowAccount(const TLadderOutcome& AOutcome, TOnlineRating& AKnown);
// Before a recovery job: odInfo when the code is malformed (no job), else odNone.
TOnlineDialog CheckRecoveryCode(std::string_view AText);
// UI thread: saves the recovered identity.
TOnlineDialog ApplyRecover(TProfileManager& AProfiles, const TLadderOutcome& AOutcome,
                           TOnlineRating& AKnown, std::string& ALogLine);

// ---- rename -----------------------------------------------------------------------------

// Whether the profile's name or number no longer matches its call sign (and a rename is
// worth a request).
bool NeedsRename(const TPlayerProfile& AProfile);
struct TRenameOutcome {
  TOnlineResult Result;
  TOnlineIdentity Identity;
  std::string OldCallSign;
  std::string Name;  // cleaned
  std::int32_t WantedNum = 0;
};
TRenameOutcome RunRename(TOnlineClient& AClient, const TPlayerProfile& AProfile);
TOnlineDialog ApplyRename(TProfileManager& AProfiles, const TRenameOutcome& AOutcome,
                          std::string& ALogLine);

}  // namespace kel
