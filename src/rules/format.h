// Text formatting with the placeholders of our texts, in the classic Format meaning:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d (integer), u (unsigned), x (upper-case hex), f (fixed, 2 decimals by
// default), s (text) and "%%" for a percent sign. Width pads with blanks (right-aligned,
// left with "-"); a leading 0 in the width is just a digit, so "%08x" pads with blanks and
// "%.8x" with zeros. Precision is the least number of digits for d, u and x, the decimals
// for f (rounded half away from zero at 18 significant digits) and the most characters
// for s. Width or precision "*" takes an integer argument; "%1:s" picks argument 1.
// Every text shown to people goes through here: a placeholder without an argument of its
// kind fails the whole format instead of printing something half-filled.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kel {

struct TFmtArg {
  std::variant<std::int64_t, double, std::string> Value;

  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TFmtArg(T AValue)
      : Value(static_cast<std::int64_t>(AValue)) {}
  TFmtArg(double AValue) : Value(AValue) {}
  TFmtArg(float AValue) : Value(static_cast<double>(AValue)) {}
  TFmtArg(std::string AValue) : Value(std::move(AValue)) {}
  TFmtArg(std::string_view AValue) : Value(std::string(AValue)) {}
  TFmtArg(const char* AValue) : Value(std::string(AValue ? AValue : "")) {}
};

// False (and AOut unspecified) when the format is malformed or an argument is missing or
// of the wrong kind. Unused arguments are allowed.
bool FormatText(std::string_view AFormat, std::span<const TFmtArg> AArgs, std::string& AOut);

// The formatted text, or AFormat unchanged when it cannot be formatted with these arguments.
std::string FmtArgs(std::string_view AFormat, std::span<const TFmtArg> AArgs);

template <class... A>
std::string Fmt(std::string_view AFormat, const A&... AArgs) {
  if constexpr (sizeof...(A) == 0) {
    return FmtArgs(AFormat, {});
  } else {
    const TFmtArg args[] = {TFmtArg(AArgs)...};
    return FmtArgs(AFormat, args);
  }
}

}  // namespace kel
