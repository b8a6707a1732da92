// Replays on the command line: verify recordings, show them, pack and unpack them.
#include <unistd.h>
#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "records/replay.h"
#include "rules/file_io.h"
#include "rules/text_util.h"

namespace kel::cli {

namespace {

constexpr int kMismatch = 1;

// Every file is checked; a load failure always overwrites code with Fail's result, while a
// mismatch sets kMismatch only if code is still 0, so one unreadable file wins over any number of
// mismatches.
int Verify(const Args& files) {
  int code = 0;
  for (const std::string& f : files) {
    TReplay r;
    if (!r.LoadFromFile(f)) {
      code = Fail(f + ": záznam nejde načíst");
      continue;
    }
    std::string info;
    const bool ok = r.Verify(info);
    std::cout << f << ": " << info << "\n";
    if (!ok && code == 0) code = kMismatch;
  }
  return code;
}

// One action of a recording: its kind (taken modulo 6), destination and new facing, a target only
// for attacks and abilities, the cost only when it isn't zero, and the hash stored with it.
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

int Show(const std::string& file) {
  TReplay r;
  if (!r.LoadFromFile(file)) return Fail("záznam nejde načíst: " + file);
  static const char* const kSide[3] = {"?", "Královští", "Piráti"};
  std::cout << r.Summary() << "\n";
  // Half-turns and their actions are numbered from 1 for display.
  for (size_t i = 0; i < r.Frames.size(); ++i) {
    const TReplayFrame& f = r.Frames[i];
    std::cout << "Půltah " << i + 1 << ": kolo " << f.St.TurnNumber << ", na tahu "
              << kSide[f.St.ActivePlayer % 3] << " (" << f.Acts.size() << " akcí)\n";
    for (size_t k = 0; k < f.Acts.size(); ++k)
      std::cout << "  " << k + 1 << ". " << ActionLine(f.Acts[k]) << "\n";
  }
  return 0;
}

// A leading UTF-8 BOM is dropped, and the text is packed only after it parses as a recording; what
// gets packed is the file's own text, not a re-serialised copy.
int Pack(const std::string& file) {
  std::string err;
  const auto bytes = ReadFileBytes(file, err);
  if (!bytes) return Fail(err);
  std::string_view text = *bytes;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  TReplay r;
  if (!r.FromJson(JsonParse(text))) return Fail("soubor není záznam bitvy: " + file);
  std::cout << PackReplayText(text) << "\n";
  return 0;
}

int Unpack() {
  std::string err;
  // The whole of standard input is read and trimmed before unpacking, so a trailing newline from a
  // pipe doesn't break the packed text.
  const auto in = ReadStreamBytes(STDIN_FILENO, "standardní vstup", err);
  if (!in) return Fail(err);
  std::string text;
  if (!UnpackReplayText(Trim(*in), text)) return Fail("text nejde rozbalit");
  TReplay r;
  // The unpacked text is printed only if it parses as a recording, and it is printed as unpacked.
  if (!r.FromJson(JsonParse(text))) return Fail("rozbalený text není záznam bitvy");
  std::cout << text << "\n";
  return 0;
}

}  // namespace

TCommand AddReplay(CLI::App& app) {
  struct TArgs {
    Args Files;
    // show and pack share File because only one subcommand runs per invocation.
    std::string File;
  };
  const auto a = std::make_shared<TArgs>();
  CLI::App* c = app.add_subcommand("replay", "ověří, ukáže, zabalí a rozbalí záznamy bitev");
  CLI::App* verify = c->add_subcommand(
      "verify", "přehraje každý záznam znovu; kód 0 vše sedí, 1 rozpor, 2 nečitelný soubor");
  verify->add_option("files", a->Files, "záznamy bitev")->required()->type_name("SOUBOR");
  CLI::App* show = c->add_subcommand("show", "souhrn záznamu, pak akce každého půltahu");
  show->add_option("file", a->File, "záznam bitvy")->required()->type_name("SOUBOR");
  CLI::App* pack = c->add_subcommand("pack", "zabalený text záznamu k odeslání (zlib, pak Base64)");
  pack->add_option("file", a->File, "záznam bitvy")->required()->type_name("SOUBOR");
  CLI::App* unpack = c->add_subcommand(
      "unpack", "zabalený text ze standardního vstupu, JSON záznamu na standardní výstup");
  return {c, [=] {
            if (verify->parsed()) return Verify(a->Files);
            if (show->parsed()) return Show(a->File);
            if (pack->parsed()) return Pack(a->File);
            if (unpack->parsed()) return Unpack();
            return kBadCommandLine;
          }};
}

}  // namespace kel::cli
