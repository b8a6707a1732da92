// The online account's texts without the service: recovery codes, the account card and the
// captain line, and when a changed captain needs a rename.
#include <gtest/gtest.h>

#include "net/online_account.h"

namespace kel::test {
namespace {

// The 32-character length matters: the parse cases below accept only a token of exactly this
// length.
const std::string kToken(32, 'T');

// RecoveryCode drops the '#' from the call sign and joins it to the token with a colon. Parsing
// trims spaces around both parts.
TEST(OnlineAccount, RecoveryCodes) {
  EXPECT_EQ(RecoveryCode("Jana#07", kToken), "Jana07:" + kToken);
  struct TCase {
    std::string Text;
    bool Ok;
    const char* CallSign;
  };
  const TCase cases[] = {
      {"Jana07:" + kToken, true, "Jana07"},
      {"  Jana07 : " + kToken + "  ", true, "Jana07"},
      {"Jana07:" + kToken.substr(1), false, ""},  // 31
      {"Jana07:" + kToken + "X", false, ""},      // 33
      {"Jan:" + kToken, true, "Jan"},             // ":" at the fourth character
      {"Ja:" + kToken, false, ""},
      {kToken, false, ""},
      {"", false, ""},
  };
  // Both outputs start as "?" so that a successful parse is seen to overwrite them.
  for (const TCase& c : cases) {
    std::string cs = "?", token = "?";
    EXPECT_EQ(ParseRecoveryCode(c.Text, cs, token), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(cs, c.CallSign) << c.Text;
      EXPECT_EQ(token, kToken) << c.Text;
    }
  }
  const std::string own = "Jana07:" + kToken;
  // RecoveryDefault returns the trimmed text when it parses as another player's code. It returns
  // an empty string for malformed or overlong text and for the player's own code, compared without
  // regard to letter case in either part.
  EXPECT_EQ(RecoveryDefault("  Petr11:" + kToken + " ", own), "Petr11:" + kToken);
  EXPECT_EQ(RecoveryDefault("JANA07:" + std::string(32, 't'), own), "") << "own code, any case";
  EXPECT_EQ(RecoveryDefault("ab:cd", own), "");
  EXPECT_EQ(RecoveryDefault("Petr11:" + kToken + std::string(30, 'x'), own), "");
}

// Before OnlineCallSign and OnlineToken are set, the card proposes a call sign built from the name
// without spaces, a '#' and NetId as two digits, so 7 gives "#07".
TEST(OnlineAccount, CardLineAndRename) {
  TPlayerProfile p;
  p.Id = "P1";
  p.Name = "Jiří Novák";
  p.NetId = 7;
  TOnlineRating known{"P1", 1234, 5};
  EXPECT_EQ(OnlineAccountCardText(nullptr, 1, known), "Bez profilu kapitána.");
  EXPECT_EQ(OnlineAccountCardText(&p, 2, known),
            "Bez online účtu.\nVolací znak bude JiříNovák#07 (Účet).");
  EXPECT_EQ(CaptainOnlineLine(p, known), "🌐 Online účet — založit");
  EXPECT_FALSE(NeedsRename(p)) << "no account";
  p.OnlineCallSign = "JiříNovák07";
  p.OnlineToken = kToken;
  EXPECT_EQ(OnlineAccountCardText(&p, 2, known),
            "JiříNovák#07\nKapitán úrovně 2 · 🌐 ELO 1234 · 5. místo");
  EXPECT_EQ(CaptainOnlineLine(p, known), "🌐 Online: JiříNovák#07 · ELO 1234 · 5.");
  // ELO and rank appear only when the rating's Id matches the profile's Id; otherwise just the
  // call sign is shown.
  const TOnlineRating others{"P2", 1500, 1};
  EXPECT_EQ(CaptainOnlineLine(p, others), "🌐 Online: JiříNovák#07");
  EXPECT_EQ(RecoveryCode(p), "JiříNovák07:" + kToken);
  EXPECT_FALSE(NeedsRename(p));
  // Once NetId is 8, the stored call sign ending in 07 no longer fits, so a rename is needed.
  p.NetId = 8;
  EXPECT_TRUE(NeedsRename(p));
  p.Name = "Jo";
  EXPECT_FALSE(NeedsRename(p)) << "too short to rename to";
}

}  // namespace
}  // namespace kel::test
