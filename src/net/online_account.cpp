/*
 * Builds the captain's online account texts and dialogs, and turns service answers into profile
 * changes. Each service action is split in two steps. A Run function calls TOnlineClient and packs
 * the answer into an outcome value. The matching Apply function reads that outcome and returns the
 * dialog to show, storing the identity into the active profile through SaveOnlineIdentity when the
 * answer is good. The Check and Start functions return an empty dialog when the input can go
 * ahead, and a dialog otherwise.
 */
#include "net/online_account.h"

#include "rules/format.h"
#include "rules/text_util.h"
#include "rules/utf8.h"

namespace kel {

namespace {

const char* const kCallSignTitle = "🌐 Volací znak";
const char* const kAccountTitle = "🌐 Online účet";
const char* const kRecoveryTitle = "🌐 Kód obnovy";

TOnlineDialog Info(std::string ATitle, std::string AText) {
  TOnlineDialog d;
  d.Kind = odInfo;
  d.Title = std::move(ATitle);
  d.Text = std::move(AText);
  return d;
}

// %.2d pads to at least two digits: 7 gives "07", while 123 stays "123".
std::string TwoDigits(std::int32_t ANum) {
  return Fmt("%.2d", ANum);
}

// The call sign's last two characters as a number, 0 when they are not digits.
std::int32_t NumOfCallSign(std::string_view ACallSign) {
  // "Ana07" gives 7; "Ab", "x5" and one-character input give 0.
  if (ACallSign.size() < 2) return 0;
  const char a = ACallSign[ACallSign.size() - 2], b = ACallSign.back();
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

// A missing or rejected token is handled like an account the service does not know.
bool UnknownAccount(const TOnlineResult& r) {
  return r.Err == oeNoToken || r.Err == oeBadToken;
}

// A cached rating is shown only when it was stored for this profile's id and has a positive ELO.
// This keeps another captain's rating off the card.
bool OwnRating(const TPlayerProfile& AProfile, const TOnlineRating& AKnown) {
  return !AProfile.Id.empty() && AKnown.ProfileId == AProfile.Id && AKnown.Elo > 0;
}

// Runs ACall with AToken in the client and puts the client's own token back.
template <class F>
auto WithToken(TOnlineClient& AClient, const std::string& AToken, F ACall) {
  // The client's own token is kept and restored after the call, so a token not yet in any profile
  // can be used for one request.
  const std::string own = AClient.Token;
  AClient.Token = AToken;
  auto r = ACall();
  AClient.Token = own;
  return r;
}

}  // namespace

// NetId 7 with the cleaned name "Ana" gives "Ana07".
std::string WantedCallSign(const TPlayerProfile& AProfile) {
  return CleanOnlineName(AProfile.Name) + TwoDigits(AProfile.NetId);
}

bool HasOnlineAccount(const TPlayerProfile& AProfile) {
  return !AProfile.OnlineToken.empty();
}

// Drops every '#' from the call sign, then joins it and the token with ':'. For example, "Ana#07"
// and token T give "Ana07:T".
std::string RecoveryCode(const std::string& ACallSign, const std::string& AToken) {
  std::string cs;
  for (char c : ACallSign)
    if (c != '#') cs += c;
  return cs + ":" + AToken;
}

std::string RecoveryCode(const TPlayerProfile& AProfile) {
  return HasOnlineAccount(AProfile) ? RecoveryCode(AProfile.OnlineCallSign, AProfile.OnlineToken)
                                    : std::string();
}

// Splits at the first colon, which must be at index 3 or later after trimming. The trimmed token
// after it must be exactly 32 characters; its characters are not checked. The outputs are written
// only on success.
bool ParseRecoveryCode(std::string_view AText, std::string& ACallSign, std::string& AToken) {
  const std::string_view t = Trim(AText);
  const size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon < 3) return false;
  const std::string_view token = Trim(t.substr(colon + 1));
  if (token.size() != 32) return false;
  ACallSign = std::string(Trim(t.substr(0, colon)));
  AToken = std::string(token);
  return true;
}

// Clipboard text is offered as a default only when it looks like a code: a colon at index 3 or
// later, and at most 60 characters. It must also differ from the captain's own code, ignoring
// ASCII case. Otherwise the result is empty.
std::string RecoveryDefault(std::string_view AClipboard, const std::string& AOwnCode) {
  const std::string_view t = Trim(AClipboard);
  const size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon < 3 || t.size() > 60) return {};
  if (!AOwnCode.empty() && AsciiLower(t) == AsciiLower(AOwnCode)) return {};
  return std::string(t);
}

std::string OnlineAccountCardText(const TPlayerProfile* AProfile, std::int32_t ACaptainLevel,
                                  const TOnlineRating& AKnown) {
  if (!AProfile) return "Bez profilu kapitána.";
  if (!HasOnlineAccount(*AProfile))
    return Fmt("Bez online účtu.\nVolací znak bude %s (Účet).",
               FormatCallSign(WantedCallSign(*AProfile)));
  std::string s =
      Fmt("%s\nKapitán úrovně %d", FormatCallSign(AProfile->OnlineCallSign), ACaptainLevel);
  // ELO, and the rank only when positive, appear only for this profile's own rating.
  if (OwnRating(*AProfile, AKnown)) {
    s += Fmt(" · 🌐 ELO %d", AKnown.Elo);
    if (AKnown.Rank > 0) s += Fmt(" · %d. místo", AKnown.Rank);
  }
  return s;
}

std::string CaptainOnlineLine(const TPlayerProfile& AProfile, const TOnlineRating& AKnown) {
  if (!HasOnlineAccount(AProfile)) return "🌐 Online účet — založit";
  std::string s = "🌐 Online: " + FormatCallSign(AProfile.OnlineCallSign);
  if (OwnRating(AProfile, AKnown)) {
    s += Fmt(" · ELO %d", AKnown.Elo);
    if (AKnown.Rank > 0) s += Fmt(" · %d.", AKnown.Rank);
  }
  return s;
}

bool SaveOnlineIdentity(TProfileManager& AProfiles, const TOnlineIdentity& AId,
                        std::string& ALogLine, std::string& AError) {
  // Refuses with no change, and leaves AError untouched, when no profile is active or the outcome
  // was made for a different profile. The Apply functions rely on this to drop a stale answer
  // silently.
  TPlayerProfile* p = AProfiles.GetActive();
  if (!p || AId.ProfileId.empty() || p->Id != AId.ProfileId) return false;
  const TPlayerProfile before = *p;
  p->OnlineId = AId.AccountId;
  p->OnlineCallSign = AId.CallSign;
  p->OnlineToken = AId.Token;
  // The service's number wins. Otherwise the call sign's last two digits are used. NetId changes
  // only for 1 to 99, so a call sign ending in "00" or in letters leaves it alone.
  const std::int32_t num = AId.Num > 0 ? AId.Num : NumOfCallSign(AId.CallSign);
  if (num >= 1 && num <= 99) p->NetId = num;
  if (!AProfiles.Save(AError)) {
    *p = before;  // what is not on disk is not the account
    return false;
  }
  ALogLine = Fmt("Online: účet %s uložen do profilu %s", AId.CallSign, p->Name);
  return true;
}

TOnlineDialog AccountButtonNoAccount(const TPlayerProfile& AProfile) {
  TOnlineDialog d;
  d.Kind = odCreateOrCode;
  d.Title = kAccountTitle;
  d.Text =
      Fmt("Pro hru přes internet dostaneš volací znak = jméno a kód z profilu: %s. Podle něj tě "
          "najdou přátelé.\nMáš už účet na jiném zařízení? Zvol Kód obnovy.",
          FormatCallSign(WantedCallSign(AProfile)));
  return d;
}

TOnlineDialog CreateAccountStart(const TPlayerProfile& AProfile) {
  // A cleaned name of three or more code points needs no question. A shorter one asks for a name,
  // using the profile name as the default.
  if (CodePointCount(CleanOnlineName(AProfile.Name)) >= 3) return {};
  TOnlineDialog d;
  d.Kind = odAskShortName;
  d.Title = kCallSignTitle;
  d.Text = "Jméno v profilu je krátké. Zadej 3–16 písmen nebo číslic, bez mezer.";
  d.DefaultInput = AProfile.Name;
  return d;
}

TOnlineDialog CheckRegisterName(std::string_view AName) {
  if (CodePointCount(CleanOnlineName(AName)) > 2) return {};
  return Info(kCallSignTitle, OnlineErrText(oeBadName));
}

// ServiceNum comes from LastNum only on success. Identity.Num copies it, so a non-positive value
// makes SaveOnlineIdentity fall back to the call sign digits. The ELO the client returns is not
// used.
TRegisterOutcome RunRegister(TOnlineClient& AClient, const std::string& AProfileId,
                             std::string_view AName, std::int32_t ANum) {
  TRegisterOutcome o;
  o.Name = CleanOnlineName(AName);
  o.WantedNum = ANum;
  o.Identity.ProfileId = AProfileId;
  std::int32_t elo = 0;
  o.Result = AClient.Register(o.Name, ANum, o.Identity.AccountId, o.Identity.CallSign,
                              o.Identity.Token, elo);
  if (o.Result.Ok) o.ServiceNum = AClient.LastNum;
  o.Identity.Num = o.ServiceNum;
  return o;
}

TOnlineDialog ApplyRegister(TProfileManager& AProfiles, const TRegisterOutcome& AOut,
                            std::string& ALogLine) {
  const TOnlineResult& r = AOut.Result;
  const std::string wanted = FormatCallSign(AOut.Name + TwoDigits(AOut.WantedNum));
  // The order of these checks matters. A busy number with a free number from 1 to 99 is offered
  // first. A busy number without one, or a full name, means all numbers are taken. Only then do
  // other failures get the generic text.
  if (r.Err == oeNumBusy && r.FreeNum >= 1 && r.FreeNum <= 99) {
    TOnlineDialog d;
    d.Kind = odOfferFreeNum;
    d.Title = kCallSignTitle;
    d.FreeNum = r.FreeNum;
    d.Text = Fmt("%s už má jiný kapitán. Volný je %s — použít? (kód v profilu se změní)", wanted,
                 FormatCallSign(AOut.Name + TwoDigits(r.FreeNum)));
    return d;
  }
  if (r.Err == oeNameFull || r.Err == oeNumBusy)
    return Info(kCallSignTitle,
                Fmt("Pro jméno %s jsou čísla 01–99 obsazená — změň v Profilu jméno.", AOut.Name));
  if (!r.Ok) return Info(kCallSignTitle, OnlineResultText(r));
  std::string error;
  if (!SaveOnlineIdentity(AProfiles, AOut.Identity, ALogLine, error)) {
    // Another captain became active meanwhile: this answer is not theirs.
    if (error.empty()) return {};
    return Info(kCallSignTitle, error);
  }
  TOnlineDialog d = Info("🌐 Vítej online",
                         Fmt("Tvůj volací znak: %s\nPodle něj tě najdou přátelé. Kód obnovy (pro "
                             "jiné zařízení) najdeš v Profilu › Online účet.",
                             FormatCallSign(AOut.Identity.CallSign)));
  // The note appears only when the service gave no number. For example, if 7 was wanted and the
  // call sign ends in "12", the text reports the change. When ServiceNum is positive, no note is
  // added even if the numbers differ.
  const std::int32_t got = NumOfCallSign(AOut.Identity.CallSign);
  if (AOut.ServiceNum <= 0 && got != AOut.WantedNum)
    d.Text +=
        Fmt("\nKód %.2d u tohoto jména už někdo má — server přidělil %s, kód v profilu "
            "změněn.",
            AOut.WantedNum, TwoDigits(got));
  d.Saved = true;
  return d;
}

// Runs the ladder with the given token instead of the client's own, so a typed recovery token can
// be checked before it is saved. The top rows are discarded; only the caller's own row is kept.
TLadderOutcome RunLadder(TOnlineClient& AClient, const std::string& AProfileId,
                         const std::string& AToken, const std::string& ACallSign) {
  TLadderOutcome o;
  o.ProfileId = AProfileId;
  o.Token = AToken;
  o.CallSign = ACallSign;
  std::vector<TOnlineLadderRow> top;
  o.Result = WithToken(AClient, AToken, [&] { return AClient.Ladder(top, o.Me, o.MeFound); });
  return o;
}

TOnlineDialog ApplyShowAccount(const TLadderOutcome& AOut, TOnlineRating& AKnown) {
  const TOnlineResult& r = AOut.Result;
  const std::string cs = FormatCallSign(AOut.CallSign);
  // Success with the caller's row updates the cached rating. An Ok answer without that row is
  // treated like an unknown account and offers to create one or enter a code.
  if (r.Ok && AOut.MeFound) {
    AKnown = {AOut.ProfileId, AOut.Me.Elo, AOut.Me.Rank};
    TOnlineDialog d;
    d.Kind = odAccount;
    d.Title = "🌐 " + cs;
    d.Text = Fmt("Online ELO %d · %s · výhry %d / prohry %d", AOut.Me.Elo,
                 AOut.Me.Rank > 0 ? Fmt("%d. místo v žebříčku", AOut.Me.Rank)
                                  : std::string("zatím bez pořadí"),
                 AOut.Me.Wins, AOut.Me.Losses) +
             "\n\nKód obnovy = klíč k účtu (jako heslo). Pošli si ho jen sobě; na jiném "
             "zařízení ho zadáš v Profilu › Online účet › Kód obnovy.";
    return d;
  }
  if (r.Ok || UnknownAccount(r)) {
    TOnlineDialog d;
    d.Kind = odCreateOrCode;
    d.Title = kAccountTitle;
    d.Text = Fmt("Server účet %s nezná. Založit nový volací znak, nebo zadat kód obnovy?", cs);
    return d;
  }
  return Info("🌐 " + cs, OnlineResultText(r) + "\nVolací znak: " + cs);
}

TOnlineDialog CheckRecoveryCode(std::string_view AText) {
  std::string cs, token;
  if (ParseRecoveryCode(AText, cs, token)) return {};
  return Info(kRecoveryTitle, "Kód obnovy má tvar Jméno07: a 32 znaků za dvojtečkou.");
}

TOnlineDialog ApplyRecover(TProfileManager& AProfiles, const TLadderOutcome& AOut,
                           TOnlineRating& AKnown, std::string& ALogLine) {
  const TOnlineResult& r = AOut.Result;
  // The saved call sign is the one in the service's row, not the one typed in the code. The cached
  // rating is updated only after the save succeeds.
  if (r.Ok && AOut.MeFound) {
    TOnlineIdentity id;
    id.ProfileId = AOut.ProfileId;
    id.AccountId = AOut.Me.Id;
    id.CallSign = AOut.Me.CallSign;
    id.Token = AOut.Token;
    std::string error;
    if (!SaveOnlineIdentity(AProfiles, id, ALogLine, error))
      return error.empty() ? TOnlineDialog{} : Info(kRecoveryTitle, error);
    AKnown = {AOut.ProfileId, AOut.Me.Elo, AOut.Me.Rank};
    TOnlineDialog d = Info("🌐 Účet obnoven", Fmt("Volací znak %s · online ELO %d",
                                                 FormatCallSign(AOut.Me.CallSign), AOut.Me.Elo));
    // A note is added when the code's call sign and the account's differ after normalising and
    // case folding.
    if (!SameTextFolded(NormalizeCallSign(AOut.Me.CallSign), NormalizeCallSign(AOut.CallSign)))
      d.Text += "\n(kód patří znaku " + AOut.Me.CallSign + ", ne " + AOut.CallSign + ")";
    d.Saved = true;
    return d;
  }
  if (r.Ok || UnknownAccount(r))
    return Info(kRecoveryTitle, "Server takový účet nezná — zkontroluj kód.");
  return Info(kRecoveryTitle, OnlineResultText(r));
}

// Names shorter than three code points never ask for a rename. Otherwise a rename is due when the
// wanted call sign differs from the stored one, ignoring case.
bool NeedsRename(const TPlayerProfile& AProfile) {
  if (!HasOnlineAccount(AProfile)) return false;
  if (CodePointCount(CleanOnlineName(AProfile.Name)) <= 2) return false;
  return !SameTextFolded(WantedCallSign(AProfile), NormalizeCallSign(AProfile.OnlineCallSign));
}

TRenameOutcome RunRename(TOnlineClient& AClient, const TPlayerProfile& AProfile) {
  TRenameOutcome o;
  o.Name = CleanOnlineName(AProfile.Name);
  o.WantedNum = AProfile.NetId;
  o.OldCallSign = AProfile.OnlineCallSign;
  o.Identity.ProfileId = AProfile.Id;
  o.Identity.AccountId = AProfile.OnlineId;
  o.Identity.Token = AProfile.OnlineToken;
  o.Result = WithToken(AClient, AProfile.OnlineToken,
                       [&] { return AClient.Rename(o.Name, AProfile.NetId, o.Identity.CallSign); });
  // The service number is read only on success. On failure, Identity.Num keeps the outcome's
  // default.
  if (o.Result.Ok) o.Identity.Num = AClient.LastNum;
  return o;
}

TOnlineDialog ApplyRename(TProfileManager& AProfiles, const TRenameOutcome& AOut,
                          std::string& ALogLine) {
  const TOnlineResult& r = AOut.Result;
  const std::string old = FormatCallSign(AOut.OldCallSign);
  // Success also needs a returned call sign. An Ok answer without one skips the save and ends with
  // the empty dialog below.
  if (r.Ok && !AOut.Identity.CallSign.empty()) {
    std::string error;
    if (!SaveOnlineIdentity(AProfiles, AOut.Identity, ALogLine, error))
      return error.empty() ? TOnlineDialog{} : Info(kAccountTitle, error);
    TOnlineDialog d = Info(kAccountTitle,
                           "Volací znak změněn na " + FormatCallSign(AOut.Identity.CallSign) + ".");
    d.Saved = true;
    return d;
  }
  // When the service has no rename route, the captain keeps the old call sign.
  if (r.Err == oeNoRoute)
    return Info(kAccountTitle,
                Fmt("Online zůstáváš %s — přejmenování účtu server zatím neumí.", old));
  // Same order as in ApplyRegister: first a free number is offered, then all numbers are reported
  // taken, then other errors.
  if (r.Err == oeNumBusy && r.FreeNum >= 1 && r.FreeNum <= 99) {
    TOnlineDialog d;
    d.Kind = odOfferFreeNum;
    d.Title = kAccountTitle;
    d.FreeNum = r.FreeNum;
    d.Text = Fmt(
        "%s už má jiný kapitán. Volný je %s — použít? (kód v profilu se změní; jinak zůstáváš %s)",
        FormatCallSign(AOut.Name + TwoDigits(AOut.WantedNum)),
        FormatCallSign(AOut.Name + TwoDigits(r.FreeNum)), old);
    return d;
  }
  if (r.Err == oeNameFull || r.Err == oeNumBusy)
    return Info(kAccountTitle, Fmt("Pro jméno %s jsou čísla 01–99 obsazená — online zůstáváš %s.",
                                   AOut.Name, old));
  if (r.Ok) return {};
  return Info(kAccountTitle, OnlineResultText(r) + "\nOnline zůstáváš " + old + ".");
}

}  // namespace kel
