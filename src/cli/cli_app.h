// The command line as every keelwright program reads it (CLI11): Czech help texts, --version,
// and one Czech line with exit code 2 for anything it cannot use.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace kel::cli {

// Exit code of a command line the program cannot use.
constexpr int kBadCommandLine = 2;

// Readies a program's root command: help and --version flags, Czech headings, and the help
// flag and headings inherited by every subcommand added after this call.
void SetupProgram(CLI::App& AApp, const std::string& AVersion);

// The one-line usage of a command, made from its options and arguments: "battle --map MAPA
// [--seed N] ...", "map check SOUBOR...".
std::string UsageLine(const CLI::App& AApp);

// Ignores SIGXFSZ, so that a write past `ulimit -f` fails with the program's own message and
// removes its temporary file instead of killing the process, then reads the command line.
// Returns the exit code to stop with (0 after help or version, kBadCommandLine after one line
// on stderr), or nothing when the program goes on. Unknown arguments starting with a single
// dash are left for AKeepSingleDash (Qt's own options) instead of being refused.
std::optional<int> StartProgram(CLI::App& AApp, int AArgc, const char* const* AArgv,
                                bool AKeepSingleDash = false);

// Value checks in Czech: the text of the refusal, empty when the value is fine.
CLI::Validator CzechCheck(std::function<std::string(const std::string&)> ACheck);
// A file or folder path: an empty one would quietly write nothing.
CLI::Validator PathCheck(const std::string& AOption);

}  // namespace kel::cli
