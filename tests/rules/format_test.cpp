/*
 * Pins down the printf-like formatter through three entry points. FormatText reports success and
 * writes its output. FmtArgs gives back the format string unchanged when formatting fails. Fmt
 * takes plain C++ values. Each table row runs through the same loop, so adding a case only means
 * adding a row. The cases fix these rules: precision pads integers with zeros while width pads
 * with blanks; %x prints upper-case hex of the 64-bit value; %f defaults to two decimals; widths
 * and precisions count UTF-8 characters, not bytes; "%1:s" picks an argument by its index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/format.h"

namespace kel {
namespace {

TEST(Format, Placeholders) {
  // Each row builds its TFmtArg list from strings, ints, unsigned and double literals. The rows
  // show that ties round away from zero: 2.5 gives 3 and 0.125 gives 0.13. They also show that
  // 1.005 gives 1.00, because the rounding sees the stored binary value. A negative result that
  // rounds to zero prints without a sign, as -0.4 gives "0". Extra arguments are ignored.
  struct Case {
    const char* fmt;
    std::vector<TFmtArg> args;
    const char* want;
  } cases[] = {
      {"%s", {"abc"}, "abc"},
      {"%d", {42}, "42"},
      {"%d", {-7}, "-7"},
      {"[%d,%d]", {3, 4}, "[3,4]"},
      {"CAMP_%.2d", {1}, "CAMP_01"},
      {"%.2d", {123}, "123"},
      {"%.3d", {-5}, "-005"},
      {"%D", {5}, "5"},
      {"%u", {7u}, "7"},
      {"%x", {255}, "FF"},
      {"%x", {-1}, "FFFFFFFFFFFFFFFF"},
      // The classic meaning: the 0 of a width is a digit, padding is blanks; zeros come
      // from the precision.
      {"%08x", {255}, "      FF"},
      {"%.8x", {255}, "000000FF"},
      {"%f", {3.14159}, "3.14"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-2.5}, "-3"},
      {"%.0f", {0.5}, "1"},
      {"%.0f", {0.4}, "0"},
      {"%.0f", {-0.4}, "0"},
      {"%.2f", {-0.001}, "0.00"},
      {"%.2f", {0.125}, "0.13"},
      {"%.2f", {1.005}, "1.00"},
      {"%.2f", {99.999}, "100.00"},
      {"%.2f", {0.0}, "0.00"},
      {"%.0f", {1e20}, "100000000000000000000"},
      {"%.2f", {1234.5f}, "1234.50"},
      {"%%", {}, "%"},
      {"%d%%", {50}, "50%"},
      {"Plavba %d AP · obrana +%d %%", {2, 25}, "Plavba 2 AP · obrana +25 %"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%4s|", {"čš"}, "  čš|"},
      {"%.3s", {"čeština"}, "češ"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%*d", {4, 7}, "   7"},
      {"%d", {1, 2}, "1"},  // unused arguments are fine
      {"bez parametrů", {}, "bez parametrů"},
  };
  for (const Case& c : cases) {
    std::string out;
    // Streaming c.fmt names the failing row in the report. The second check still runs when the
    // first fails.
    EXPECT_TRUE(FormatText(c.fmt, c.args, out)) << c.fmt;
    EXPECT_EQ(out, c.want) << c.fmt;
  }
}

TEST(Format, WrongOrMissingArgumentsFail) {
  // Rows cover a missing argument, an argument of the wrong kind for its conversion, a lone or
  // unknown conversion letter, a "%" followed by a space, widths and precisions too large to
  // accept, a non-integer "*" width, and an argument index past the end of the list.
  struct Case {
    const char* fmt;
    std::vector<TFmtArg> args;
  } cases[] = {
      {"%s", {}},
      {"%d %d", {1}},
      {"%d", {"x"}},
      {"%d", {1.5}},
      {"%f", {1}},
      {"%s", {5}},
      {"%x", {2.0}},
      {"%", {}},
      {"abc %", {1}},
      {"10 % síly", {1}},
      {"%q", {1}},
      {"%.", {1}},
      {"%999999999s", {"a"}},
      {"%.999999999d", {1}},
      {"%*d", {"x", 1}},
      {"%5:s", {"a"}},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_FALSE(FormatText(c.fmt, c.args, out)) << c.fmt;
    // A failed format must not produce partial output through FmtArgs: it returns the format text
    // exactly as given.
    EXPECT_EQ(FmtArgs(c.fmt, c.args), c.fmt) << "unformatted text comes back";
  }
}

TEST(Format, FmtTakesPlainValues) {
  const std::string name = "Jan";
  const size_t count = 3;
  // A size_t passes for %d. The value 2.25 with %.1f gives 2.3, by the same tie rule as above.
  EXPECT_EQ(Fmt("%s má %d lodě, %.1f %%", name, count, 2.25), "Jan má 3 lodě, 2.3 %");
  // With no arguments, a placeholder is left in the text as written instead of failing loudly.
  EXPECT_EQ(Fmt("%d"), "%d");
  EXPECT_EQ(Fmt("%s", std::string_view("pohled")), "pohled");
}

}  // namespace
}  // namespace kel
