// Replays on the command line: verify recordings, show them, pack and unpack them.
#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "records/replay.h"
#include "rules/file_io.h"
#include "rules/text_util.h"

namespace kel::cli {

namespace {

constexpr int kMismatch = 1;

int Verify(const Args& files) {
  if (files.empty()) return Fail("použití: replay verify FILE...");
  int code = 0;
  for (const std::string& f : files) {
    TReplay r;
    if (!r.LoadFromFile(f)) {
      std::cout << f << ": záznam nejde načíst\n";
      code = kBadInput;
      continue;
    }
    std::string info;
    const bool ok = r.Verify(info);
    std::cout << f << ": " << info << "\n";
    if (!ok && code == 0) code = kMismatch;
  }
  return code;
}

std::string ActionLine(const TReplayAct& x) {
  static const char* const kKind[6] = {"plavba",    "otočení", "salva",
                                       "schopnost", "kotví",   "zvláštní"};
  const TGameAction& a = x.A;
  std::ostringstream s;
  s << "loď " << a.UnitIndex << " " << kKind[a.Kind % 6] << " → (" << a.MoveTo.Q << ","
    << a.MoveTo.R << ") směr " << static_cast<int>(a.NewFacing);
  if (a.Kind == akAttack || a.Kind == akAbility)
    s << " cíl (" << a.AttackTarget.Q << "," << a.AttackTarget.R << ")";
  if (a.Cost != 0) s << " cena " << a.Cost;
  s << " · hash " << x.Hash;
  return s.str();
}

int Show(const Args& a) {
  if (a.size() != 1) return Fail("použití: replay show FILE");
  TReplay r;
  if (!r.LoadFromFile(a[0])) return Fail("záznam nejde načíst: " + a[0]);
  static const char* const kSide[3] = {"?", "Královští", "Piráti"};
  std::cout << r.Summary() << "\n";
  for (size_t i = 0; i < r.Frames.size(); ++i) {
    const TReplayFrame& f = r.Frames[i];
    std::cout << "Půltah " << i + 1 << ": kolo " << f.St.TurnNumber << ", na tahu "
              << kSide[f.St.ActivePlayer % 3] << " (" << f.Acts.size() << " akcí)\n";
    for (size_t k = 0; k < f.Acts.size(); ++k)
      std::cout << "  " << k + 1 << ". " << ActionLine(f.Acts[k]) << "\n";
  }
  return 0;
}

int Pack(const Args& a) {
  if (a.size() != 1) return Fail("použití: replay pack FILE");
  const auto bytes = ReadFileBytes(a[0]);
  if (!bytes) return Fail("nelze číst soubor: " + a[0]);
  std::string_view text = *bytes;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  TReplay r;
  if (!r.FromJson(JsonParse(text))) return Fail("soubor není záznam bitvy: " + a[0]);
  std::cout << PackReplayText(text) << "\n";
  return 0;
}

int Unpack(const Args& a) {
  if (!a.empty()) return Fail("použití: replay unpack <ZABALENY_TEXT");
  std::ostringstream in;
  in << std::cin.rdbuf();
  std::string text;
  if (!UnpackReplayText(Trim(in.str()), text)) return Fail("text nejde rozbalit");
  TReplay r;
  if (!r.FromJson(JsonParse(text))) return Fail("rozbalený text není záznam bitvy");
  std::cout << text << "\n";
  return 0;
}

}  // namespace

int CmdReplay(const Args& a) {
  const std::string sub = a.empty() ? std::string() : a[0];
  const Args rest(a.begin() + (a.empty() ? 0 : 1), a.end());
  if (sub == "verify") return Verify(rest);
  if (sub == "show") return Show(rest);
  if (sub == "pack") return Pack(rest);
  if (sub == "unpack") return Unpack(rest);
  return Fail("použití: replay verify FILE... | show FILE | pack FILE | unpack");
}

}  // namespace kel::cli
