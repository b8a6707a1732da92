// Shared plumbing of keelwright-cli: reading inputs, failing with one clear line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/json_writer.h"
#include "rules/types.h"

namespace kel::cli {

using Args = std::vector<std::string>;

// Exit code for bad input; commands print one line on stderr and return it.
constexpr int kBadInput = 2;

int Fail(const std::string& AMessage);
// The text of a file path, "-" for stdin, or the argument itself when it is JSON text.
std::optional<std::string> ReadInput(const std::string& AArg, std::string& AError);
// A state from a state JSON or from an object with a "state" key (apply's output).
std::optional<TSimState> LoadState(const std::string& AArg, std::string& AError);
std::optional<int> ParseInt(const std::string& AText);
// A unit index that exists in the state.
std::optional<int> ParseUnit(const TSimState& AState, const std::string& AText,
                             std::string& AError);
void PrintJson(const Json& AValue);

}  // namespace kel::cli
