/*
 * Writes Json values in the compact escaped form described in json.h and parses text through
 * TJsonSaxBuilder with a depth limit. JsonDumpTo walks objects and arrays recursively and sends
 * every key and string through JsonQuoteTo, leaving other scalars to the library's own dump.
 * JsonKeyHash is a keyed SipHash with one round per eight-byte block and three closing rounds. Its
 * key is drawn from std::random_device once per process.
 */
#include "rules/json.h"

#include "rules/utf8.h"

#include <cstdint>
#include <random>

namespace kel {

namespace {

const char kHex[] = "0123456789abcdef";

// Writes four lower-case hex digits; callers pass values up to 0xFFFF.
void PutU16(std::uint32_t u, std::string& out) {
  out += "\\u";
  out += kHex[(u >> 12) & 15];
  out += kHex[(u >> 8) & 15];
  out += kHex[(u >> 4) & 15];
  out += kHex[u & 15];
}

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
      // Keys come out in the object's iteration order and are escaped the same way as string
      // values.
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
    // A discarded value, such as the result of a failed parse, is written as null.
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
  TJsonSaxBuilder<J> sax(AMaxDepth);
  try {
    // The parse counts only if sax_parse reports success and the builder recorded no failure;
    // otherwise the partial tree in sax.Root is dropped.
    if (J::sax_parse(AText.begin(), AText.end(), &sax) && !sax.Failed) return std::move(sax.Root);
  } catch (...) {
    // Out of memory on a huge text: refused like any other bad text.
  }
  return J(J::value_t::discarded);
}

std::uint64_t Rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

void SipRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = Rotl(v1, 13);
  v1 ^= v0;
  v0 = Rotl(v0, 32);
  v2 += v3;
  v3 = Rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = Rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = Rotl(v1, 17);
  v1 ^= v2;
  v2 = Rotl(v2, 32);
}

struct TSipKey {
  std::uint64_t K0, K1;
};

TSipKey DrawSipKey() {
  std::random_device rd;
  // Each 64-bit word joins two draws, the first shifted into the upper half.
  auto word = [&rd] { return (std::uint64_t{rd()} << 32) ^ std::uint64_t{rd()}; };
  const std::uint64_t k0 = word();
  return {k0, word()};
}

}  // namespace

std::size_t JsonKeyHash(std::string_view s) {
  // Drawn on first use and kept for the whole process, so hash values differ between runs and are
  // unfit for storing.
  static const TSipKey key = DrawSipKey();
  std::uint64_t v0 = key.K0 ^ 0x736f6d6570736575ULL;
  std::uint64_t v1 = key.K1 ^ 0x646f72616e646f6dULL;
  std::uint64_t v2 = key.K0 ^ 0x6c7967656e657261ULL;
  std::uint64_t v3 = key.K1 ^ 0x7465646279746573ULL;
  // Input is consumed in little-endian 8-byte words; whole is the length rounded down to a
  // multiple of 8.
  const size_t whole = s.size() & ~size_t{7};
  for (size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    for (int b = 7; b >= 0; --b)
      m = (m << 8) | static_cast<unsigned char>(s[i + static_cast<size_t>(b)]);
    v3 ^= m;
    SipRound(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The final word holds the 0 to 7 leftover bytes and, in its top byte, the length modulo 256: a
  // 10-byte key ends with bytes 8 and 9 plus 10 << 56.
  std::uint64_t last = static_cast<std::uint64_t>(s.size()) << 56;
  for (size_t i = whole; i < s.size(); ++i)
    last |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * (i - whole));
  v3 ^= last;
  SipRound(v0, v1, v2, v3);
  v0 ^= last;
  // Finalisation xors in 0xff, runs three rounds and folds all four state words into the result.
  v2 ^= 0xff;
  for (int r = 0; r < 3; ++r) SipRound(v0, v1, v2, v3);
  return static_cast<std::size_t>(v0 ^ v1 ^ v2 ^ v3);
}

Json JsonParse(std::string_view AText, int AMaxDepth) {
  return ParseWithDepth<Json>(AText, AMaxDepth);
}

JsonTree JsonParseTree(std::string_view AText, int AMaxDepth) {
  return ParseWithDepth<JsonTree>(AText, AMaxDepth);
}

}  // namespace kel
