// The one JSON writer for everything that leaves the process: compact, keys in insertion
// order, and every character below U+0020 or above U+007F written as a \u escape
// (surrogate pairs above U+FFFF). Invalid UTF-8 is written as U+FFFD, never thrown.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kel {

using Json = nlohmann::ordered_json;

std::string JsonDump(const Json& AValue);
void JsonDumpTo(const Json& AValue, std::string& AOut);
// A JSON string literal (with quotes) for one text.
void JsonQuoteTo(std::string_view AText, std::string& AOut);

// Parses without throwing; a discarded value on any error. Nesting deeper than
// AMaxDepth counts as an error, so hostile input cannot exhaust the stack.
Json JsonParse(std::string_view AText, int AMaxDepth = 64);

// The same parse into objects kept as sorted maps, for readers that only look keys up:
// a hostile text with many thousand keys then costs n log n instead of n squared.
using JsonTree = nlohmann::json;
JsonTree JsonParseTree(std::string_view AText, int AMaxDepth = 64);

}  // namespace kel
