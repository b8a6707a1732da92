#include "net/online_account.h"

namespace kel {

std::string WantedCallSign(const TPlayerProfile&) {
  return {};
}
bool HasOnlineAccount(const TPlayerProfile& AProfile) {
  return !AProfile.OnlineToken.empty();
}
std::string RecoveryCode(const TPlayerProfile&) {
  return {};
}
bool ParseRecoveryCode(std::string_view, std::string&, std::string&) {
  return false;
}
std::string RecoveryDefault(std::string_view, const TPlayerProfile*) {
  return {};
}
std::string OnlineAccountCardText(const TPlayerProfile*, std::int32_t, const TOnlineRating&) {
  return {};
}
std::string CaptainOnlineLine(const TPlayerProfile&, const TOnlineRating&) {
  return {};
}
bool SaveOnlineIdentity(TProfileManager&, const TOnlineIdentity&, std::string&, std::string&) {
  return false;
}
TOnlineDialog AccountButtonNoAccount(const TPlayerProfile&) {
  return {};
}
TOnlineDialog CheckRegisterName(std::string_view) {
  return {};
}
TRegisterOutcome RunRegister(TOnlineClient&, const std::string&, std::string_view, std::int32_t) {
  return {};
}
TOnlineDialog ApplyRegister(TProfileManager&, const TRegisterOutcome&, std::string&) {
  return {};
}
TLadderOutcome RunLadder(TOnlineClient&, const std::string&, const std::string&,
                         const std::string&) {
  return {};
}
TOnlineDialog ApplyShowAccount(const TLadderOutcome&, TOnlineRating&) {
  return {};
}
TOnlineDialog CheckRecoveryCode(std::string_view) {
  return {};
}
TOnlineDialog ApplyRecover(TProfileManager&, const TLadderOutcome&, TOnlineRating&, std::string&) {
  return {};
}
bool NeedsRename(const TPlayerProfile&) {
  return false;
}
TRenameOutcome RunRename(TOnlineClient&, const TPlayerProfile&) {
  return {};
}
TOnlineDialog ApplyRename(TProfileManager&, const TRenameOutcome&, std::string&) {
  return {};
}

}  // namespace kel
