/*
 * Input helpers shared by the keelwright-cli commands. ReadInput chooses between stdin, inline
 * JSON and a file. LoadState parses that text and unwraps apply's {"state": …} output before
 * building a battle state. ParseInt and ParseUnit accept only whole-string integers. Fail and
 * PrintJson are the two ways a command ends, with one stderr line or one JSON line.
 */
#include "cli/cli_common.h"

#include <unistd.h>
#include <charconv>
#include <iostream>

#include "records/state_json.h"
#include "rules/file_io.h"

namespace kel::cli {

int Fail(const std::string& msg) {
  std::cerr << "keelwright-cli: " << msg << "\n";
  return kBadInput;
}

std::optional<std::string> ReadInput(const std::string& arg, std::string& err) {
  if (arg == "-") return ReadStreamBytes(STDIN_FILENO, "standardní vstup", err);
  // Inline JSON is recognised only by its first character, so a file path starting with '{' or '['
  // is read as JSON text.
  if (!arg.empty() && (arg.front() == '{' || arg.front() == '[')) return arg;
  return ReadFileBytes(arg, err);
}

std::optional<TSimState> LoadState(const std::string& arg, std::string& err) {
  auto text = ReadInput(arg, err);
  if (!text) return std::nullopt;
  Json j = JsonParse(*text);
  if (j.is_discarded()) {
    err = "stav není platný JSON";
    return std::nullopt;
  }
  // Unwraps only when "state" holds an object. Otherwise the whole value is tried as a state.
  if (j.is_object() && j.contains("state") && j["state"].is_object()) j = j["state"];
  TSimState st;
  if (!StateFromJson(j, st)) {
    err = "JSON není stav bitvy";
    return std::nullopt;
  }
  return st;
}

std::optional<int> ParseInt(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole string must be a number: "12a", " 12", "+12" and out-of-range values are all
  // refused.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<int> ParseUnit(const TSimState& st, const std::string& s, std::string& err) {
  auto v = ParseInt(s);
  // The error names the ship count. For example, "7" on a five-ship state gives "loď 7 ve stavu
  // není (lodí: 5)".
  if (!v || *v < 0 || *v >= static_cast<int>(st.Units.size())) {
    err = "loď " + s + " ve stavu není (lodí: " + std::to_string(st.Units.size()) + ")";
    return std::nullopt;
  }
  return v;
}

void PrintJson(const Json& v) {
  std::cout << JsonDump(v) << "\n";
}

}  // namespace kel::cli
