#include "rules/json.h"

#include "rules/utf8.h"

#include <cstdint>

namespace kel {

namespace {

const char kHex[] = "0123456789abcdef";

void PutU16(std::uint32_t u, std::string& out) {
  out += "\\u";
  out += kHex[(u >> 12) & 15];
  out += kHex[(u >> 8) & 15];
  out += kHex[(u >> 4) & 15];
  out += kHex[u & 15];
}

// Depth guard for the parser: counts open containers as they start.
template <class J>
struct DepthGuard {
  int max;
  int depth = 0;
  bool exceeded = false;
  bool operator()(int d, typename J::parse_event_t ev, J&) {
    (void)d;
    using E = typename J::parse_event_t;
    if (ev == E::object_start || ev == E::array_start) {
      if (++depth > max) exceeded = true;
    } else if (ev == E::object_end || ev == E::array_end) {
      --depth;
    }
    // Once too deep, keep nothing more: the result is thrown away anyway.
    return !exceeded;
  }
};

}  // namespace

void JsonQuoteTo(std::string_view s, std::string& out) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const std::uint32_t cp = NextCodePoint(s, i);
    if (cp == '"')
      out += "\\\"";
    else if (cp == '\\')
      out += "\\\\";
    else if (cp < 0x20 || (cp > 0x7F && cp <= 0xFFFF))
      PutU16(cp, out);
    else if (cp > 0xFFFF) {
      const std::uint32_t v = cp - 0x10000;
      PutU16(0xD800 + (v >> 10), out);
      PutU16(0xDC00 + (v & 0x3FF), out);
    } else
      out += static_cast<char>(cp);
  }
  out += '"';
}

void JsonDumpTo(const Json& v, std::string& out) {
  switch (v.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        JsonQuoteTo(it.key(), out);
        out += ':';
        JsonDumpTo(it.value(), out);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        JsonDumpTo(e, out);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      JsonQuoteTo(v.get_ref<const std::string&>(), out);
      break;
    case Json::value_t::discarded:
      out += "null";
      break;
    default:
      // Numbers, booleans and null carry no text to escape.
      out += v.dump();
      break;
  }
}

std::string JsonDump(const Json& v) {
  std::string out;
  JsonDumpTo(v, out);
  return out;
}

namespace {

template <class J>
J ParseWithDepth(std::string_view AText, int AMaxDepth) {
  DepthGuard<J> guard{AMaxDepth};
  J j = J::parse(
      AText.begin(), AText.end(),
      [&guard](int d, typename J::parse_event_t ev, J& p) { return guard(d, ev, p); },
      /*allow_exceptions=*/false);
  if (guard.exceeded) return J(J::value_t::discarded);
  return j;
}

}  // namespace

Json JsonParse(std::string_view AText, int AMaxDepth) {
  return ParseWithDepth<Json>(AText, AMaxDepth);
}

JsonTree JsonParseTree(std::string_view AText, int AMaxDepth) {
  return ParseWithDepth<JsonTree>(AText, AMaxDepth);
}

}  // namespace kel
