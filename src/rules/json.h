// The one JSON writer for everything that leaves the process: compact, keys in insertion
// order, and every character below U+0020 or above U+007F written as a \u escape
// (surrogate pairs above U+FFFF). Invalid UTF-8 is written as U+FFFD, never thrown.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rules/json_map.h"

namespace kel {

using Json = nlohmann::basic_json<TJsonObjectMap>;

std::string JsonDump(const Json& AValue);
void JsonDumpTo(const Json& AValue, std::string& AOut);
// A JSON string literal (with quotes) for one text.
void JsonQuoteTo(std::string_view AText, std::string& AOut);

// Parses without throwing; a discarded value on any error. Nesting deeper than
// AMaxDepth counts as an error, so hostile input cannot exhaust the stack.
Json JsonParse(std::string_view AText, int AMaxDepth = 64);

// The same parse into objects kept as sorted maps, for readers that only look keys up.
using JsonTree = nlohmann::json;
JsonTree JsonParseTree(std::string_view AText, int AMaxDepth = 64);

// Builds the tree for J::sax_parse. Of a repeated key the last value counts, in the place
// of the first. On a syntax error, or nesting deeper than AMaxDepth, it stops and keeps
// what it built so far; Open then holds the containers left unfinished.
template <class J>
class TJsonSaxBuilder {
 public:
  using number_integer_t = typename J::number_integer_t;
  using number_unsigned_t = typename J::number_unsigned_t;
  using number_float_t = typename J::number_float_t;
  using string_t = typename J::string_t;
  using binary_t = typename J::binary_t;

  explicit TJsonSaxBuilder(int AMaxDepth) : FMaxDepth(AMaxDepth) {}

  J Root;
  std::vector<J*> Open;
  bool Failed = false;

  bool null() { return Add(J(nullptr)); }
  bool boolean(bool v) { return Add(J(v)); }
  bool number_integer(number_integer_t v) { return Add(J(v)); }
  bool number_unsigned(number_unsigned_t v) { return Add(J(v)); }
  bool number_float(number_float_t v, const string_t&) { return Add(J(v)); }
  bool string(string_t& v) { return Add(J(std::move(v))); }
  bool binary(binary_t&) { return Fail(); }
  bool start_object(std::size_t) { return Start(J(J::value_t::object)); }
  bool start_array(std::size_t) { return Start(J(J::value_t::array)); }
  bool key(string_t& k) {
    FSlot = &(*Open.back())[std::move(k)];
    return true;
  }
  bool end_object() { return End(); }
  bool end_array() { return End(); }
  template <class TException>
  bool parse_error(std::size_t, const std::string&, const TException&) {
    return Fail();
  }

  bool IsOpen(const J* v) const {
    for (const J* o : Open)
      if (o == v) return true;
    return false;
  }

 private:
  int FMaxDepth;
  J* FSlot = nullptr;

  bool Fail() {
    Failed = true;
    return false;
  }
  bool Add(J&& v) {
    if (Open.empty()) {
      Root = std::move(v);
      FSlot = &Root;
    } else if (Open.back()->is_array()) {
      Open.back()->push_back(std::move(v));
      FSlot = &Open.back()->back();
    } else {
      *FSlot = std::move(v);
    }
    return true;
  }
  bool Start(J&& v) {
    if (static_cast<int>(Open.size()) >= FMaxDepth) return Fail();
    Add(std::move(v));
    Open.push_back(FSlot);
    return true;
  }
  bool End() {
    Open.pop_back();
    return true;
  }
};

}  // namespace kel
