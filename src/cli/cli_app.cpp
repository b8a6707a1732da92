/*
 * Readies CLI11 commands with a Czech help formatter and runs the parse. Every unusable command
 * line becomes one stderr line, "program: reason; použití: usage", with exit code 2. SetupProgram
 * sets the formatter, option defaults, help and version flags and extras on the root. StartProgram
 * then regroups subcommand help flags, parses, and answers help or version. CLI11 errors are
 * translated by Reason, and leftover arguments are checked last because extras are allowed.
 * UsageArgs supplies the argument list both to the help's usage line and to the refusal line.
 */
#include "cli/cli_app.h"

#include <csignal>
#include <iostream>
#include <sstream>

namespace kel::cli {

namespace {

// Column, in displayed characters, where help descriptions start.
constexpr std::size_t kColumn = 30;

std::size_t Chars(const std::string& s) {
  std::size_t n = 0;
  // Skips UTF-8 continuation bytes (10xxxxxx), so "č", which is two bytes, counts as one
  // character.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// One help row: the name column padded by characters, not bytes, so Czech names line up.
std::string HelpRow(const std::string& name, const std::string& desc) {
  std::string out = "  " + name;
  const std::size_t used = Chars(out);
  if (desc.empty()) return out + "\n";
  // A name that reaches the column pushes its description to the next line, indented to the
  // column.
  if (used >= kColumn)
    out += "\n" + std::string(kColumn, ' ');
  else
    out += std::string(kColumn - used, ' ');
  for (char c : desc) {
    out += c;
    // Each newline inside a description is followed by column-wide indentation, so continuation
    // lines stay aligned.
    if (c == '\n') out += std::string(kColumn, ' ');
  }
  return out + "\n";
}

bool IsHelpOrVersion(const CLI::App& app, const CLI::Option* o) {
  return o == app.get_help_ptr() || o == app.get_help_all_ptr() || o->get_name() == "--version";
}

// What a person types for an option or argument: "--map MAPA", "STAV", "SOUBOR...".
std::string Shown(const CLI::Option* o) {
  const std::string type = o->get_type_name();
  if (o->get_positional()) {
    std::string s = type.empty() ? o->get_name() : type;
    // An argument taking a vector of values gets "...", as in "SOUBOR...".
    if (o->get_expected_max() >= CLI::detail::expected_max_vector_size) s += "...";
    return s;
  }
  std::string s = o->get_name(false, false);
  // Flags, whose type size is 0, show only their name. Valued options add their type name.
  if (o->get_type_size() != 0 && !type.empty()) s += " " + type;
  return s;
}

// Lists options first, then positionals, then the subcommands joined by "|" with " …". Help and
// version flags are left out, and anything optional is put in brackets.
std::string UsageArgs(const CLI::App& app) {
  std::string out;
  auto add = [&out](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
  for (const CLI::Option* o : app.get_options({})) {
    if (o->get_positional() || IsHelpOrVersion(app, o)) continue;
    add(o->get_required() ? Shown(o) : "[" + Shown(o) + "]");
  }
  for (const CLI::Option* o : app.get_options({})) {
    if (!o->get_positional()) continue;
    add(o->get_required() ? Shown(o) : "[" + Shown(o) + "]");
  }
  std::string subs;
  for (const CLI::App* s : app.get_subcommands({}))
    subs += (subs.empty() ? "" : "|") + s->get_name();
  if (!subs.empty()) add(subs + " …");
  return out;
}

class TCzechFormatter : public CLI::Formatter {
 public:
  TCzechFormatter() {
    label("Usage", "Použití");
    label("Positionals", "Argumenty");
    label("REQUIRED", "povinná");
  }
  std::string make_usage(const CLI::App* app, std::string name) const override {
    const std::string args = UsageArgs(*app);
    return "Použití: " + name + (args.empty() ? "" : " " + args) + "\n";
  }
  std::string make_option(const CLI::Option* o, bool positional) const override {
    std::string name = positional ? Shown(o) : o->get_name(false, true);
    if (!positional && o->get_type_size() != 0 && !o->get_type_name().empty())
      name += " " + o->get_type_name();
    return HelpRow(name, o->get_description());
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    return HelpRow(sub->get_name(), sub->get_description());
  }
};

// The command the parse reached: the root, or the deepest subcommand chosen.
const CLI::App* Reached(const CLI::App& root) {
  const CLI::App* app = &root;
  for (;;) {
    const auto chosen = app->get_subcommands();
    if (chosen.empty()) return app;
    app = chosen.front();
  }
}

std::string ProgramName(const CLI::App& app) {
  const CLI::App* root = &app;
  while (root->get_parent()) root = root->get_parent();
  return root->get_name();
}

// An option or argument as the message names it.
std::string NameIn(const CLI::App& app, const std::string& name) {
  const CLI::Option* o = app.get_option_no_throw(name);
  // A name that matches no option is used as CLI11 gave it.
  if (!o) return name;
  return o->get_positional() ? Shown(o) : o->get_name(false, false);
}

std::string Before(const std::string& s, const std::string& mark) {
  const std::size_t at = s.find(mark);
  return at == std::string::npos ? s : s.substr(0, at);
}

// CLI11 reports in English; the option it names is taken out and the reason said in Czech.
std::string Reason(const CLI::App& app, const CLI::Error& e) {
  const std::string what = e.what(), kind = e.get_name();
  if (kind == "ValidationError") {
    // Keeps only the text after the first ": ". For checks made with CzechCheck this is their
    // Czech refusal.
    const std::size_t at = what.find(": ");
    return at == std::string::npos ? what : what.substr(at + 2);
  }
  if (kind == "RequiredError") {
    const std::string name = NameIn(app, Before(what, " is required"));
    return name.starts_with("-") ? "chybí volba " + name : "chybí " + name;
  }
  if (kind == "ArgumentMismatch") {
    if (what.starts_with("Expected "))
      return NameIn(app, Before(what.substr(what.find(" to ") + 4), ",")) + " potřebuje hodnotu";
    const std::string name = NameIn(app, Before(what, ":"));
    if (what.find("At Most") != std::string::npos) return name + " má příliš mnoho hodnot";
    return name + " potřebuje hodnotu";
  }
  if (kind == "ConversionError") {
    // 19 is the length of the "Could not convert: " prefix being cut off.
    const std::string name = what.starts_with("Could not convert: ")
                                 ? Before(what.substr(19), " = ")
                                 : Before(what, ":");
    return NameIn(app, name) + " nemá platnou hodnotu";
  }
  // Error kinds not handled above get one generic Czech line.
  return "příkazová řádka nejde přečíst";
}

}  // namespace

std::string UsageLine(const CLI::App& app) {
  std::string path = app.get_name();
  // Prepends parent names but stops before the root. A subcommand reads "map check SOUBOR...",
  // while the root itself shows its own name.
  for (const CLI::App* p = app.get_parent(); p && p->get_parent(); p = p->get_parent())
    path = p->get_name() + " " + path;
  const std::string args = UsageArgs(app);
  return path + (args.empty() ? "" : " " + args);
}

namespace {

// The one line for a command line that cannot be used.
int Refuse(const CLI::App& app, const std::string& reason) {
  std::cerr << ProgramName(app) << ": " << reason << "; použití: " << UsageLine(app) << "\n";
  return kBadCommandLine;
}

// Arguments the parse left over: an unknown option, an unknown command, one too many.
std::optional<int> RefuseLeftovers(const CLI::App& root, bool keepSingleDash) {
  // Walks down the chosen subcommands. At each level the first leftover argument refuses the whole
  // line: first as an unknown option, then as an unknown command where subcommands exist but none
  // was chosen, else as an extra argument.
  for (const CLI::App* app = &root;;) {
    const auto chosen = app->get_subcommands();
    for (const std::string& arg : app->remaining(false)) {
      // With keepSingleDash, only "--" arguments are judged, and anything else is left for the
      // caller.
      if (keepSingleDash && !arg.starts_with("--")) continue;
      // A lone "-" is not treated as an option.
      if (arg.starts_with("-") && arg.size() > 1) return Refuse(*app, "neznámá volba " + arg);
      if (chosen.empty() && !app->get_subcommands({}).empty())
        return Refuse(*app, "neznámý příkaz " + arg);
      return Refuse(*app, "nadbytečný argument " + arg);
    }
    if (chosen.empty()) {
      // The deepest command reached still has subcommands, but none was given.
      if (!app->get_subcommands({}).empty()) return Refuse(*app, "chybí příkaz");
      return std::nullopt;
    }
    app = chosen.front();
  }
}

// A subcommand makes its help flag before it takes over the option defaults: the flag is put
// into the group of the others here.
void GroupHelpFlags(CLI::App& app) {
  if (CLI::Option* help = app.get_help_ptr()) help->group("Volby");
  // Recurses, so nested subcommands get the grouping too.
  for (CLI::App* sub : app.get_subcommands({})) GroupHelpFlags(*sub);
}

}  // namespace

void SetupProgram(CLI::App& app, const std::string& version) {
  app.formatter(std::make_shared<TCzechFormatter>());
  // An option given twice keeps its last value, as the programs always did.
  app.option_defaults()->group("Volby")->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "ukáže tuto nápovědu a skončí");
  app.set_version_flag("--version", app.get_name() + " " + version,
                       "ukáže verzi programu a skončí");
  // Left-over arguments are refused in Czech after the parse, not by CLI11.
  app.allow_extras();
  app.group("Příkazy");
}

std::optional<int> StartProgram(CLI::App& app, int argc, const char* const* argv,
                                bool keepSingleDash) {
  std::signal(SIGXFSZ, SIG_IGN);
  GroupHelpFlags(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    const CLI::App& at = *Reached(app);
    return Refuse(at, Reason(at, e));
  }
  return RefuseLeftovers(app, keepSingleDash);
}

CLI::Validator CzechCheck(std::function<std::string(const std::string&)> check) {
  // CLI11 treats a non-empty returned string as the error. The empty name and description keep the
  // validator out of the help text.
  return CLI::Validator([check](std::string& value) { return check(value); }, "", "");
}

CLI::Validator PathCheck(const std::string& option) {
  return CzechCheck([option](const std::string& v) {
    // Only an empty path is refused.
    return v.empty() ? option + " potřebuje cestu, ne prázdný text" : std::string();
  });
}

}  // namespace kel::cli
