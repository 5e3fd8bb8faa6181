// Texts from the server and the page on their way into the log: escaped and
// cut to 2,000 characters.
#include <gtest/gtest.h>

#include <string>

#include "log/safe_text.hpp"
#include "network/protocol.hpp"

namespace velk {
namespace {

using namespace std::string_literals;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string cut_note(std::size_t characters) {
  return " [cut: " + std::to_string(characters) + " characters in all]";
}

TEST(SafeText, EscapesControlCharactersAndKeepsOtherText) {
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"plain", "[WSClient] Sent command get_bank_payments", "[WSClient] Sent command get_bank_payments"},
      {"newline", "a\nb", "a\\nb"},
      {"carriage return", "a\r\nb", "a\\r\\nb"},
      {"tab", "a\tb", "a\\tb"},
      {"forged line", "ok\n12/12/26 00:00:00 ERROR [App] forged",
       "ok\\n12/12/26 00:00:00 ERROR [App] forged"},
      {"colour sequence", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"title sequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"NUL", "a\0b"s, "a\\x00b"},
      {"other C0", "\x01\x08\x0b\x0c\x1f", "\\x01\\x08\\x0b\\x0c\\x1f"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 CSI as UTF-8",
       "\xc2\x9b"
       "2J",
       "\\u009b2J"},
      {"C1 NEL as UTF-8",
       "a\xc2\x85"
       "b",
       "a\\u0085b"},
      {"first and last C1", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
      {"no-break space is text",
       "1\xc2\xa0"
       "000",
       "1\xc2\xa0"
       "000"},
      {"line and paragraph separators",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       "a\\u2028b\\u2029"},
      {"8-bit CSI byte",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"multibyte text", "Überweisung €12 — 日本 😀", "Überweisung €12 — 日本 😀"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"lone continuation", "a\x80z", "a\\x80z"},
      {"lead byte without its continuation", "\xe2(x", "\\xe2(x"},
      {"character cut off at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
      {"backslashes stay", "C:\\Users\\ana", "C:\\Users\\ana"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(log::safe_text(c.text), c.want) << c.what;
}

TEST(SafeText, CutsAfterTwoThousandCharactersOnACharacterBoundary) {
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"1,999", repeat("a", 1999), repeat("a", 1999)},
      {"2,000", repeat("a", 2000), repeat("a", 2000)},
      {"2,001", repeat("a", 2001), repeat("a", 2000) + cut_note(2001)},
      // Characters, not bytes: 2,000 three-byte characters are kept whole.
      {"2,000 euro signs", repeat("€", 2000), repeat("€", 2000)},
      {"2,001 euro signs", repeat("€", 2001), repeat("€", 2000) + cut_note(2001)},
      {"cut between two multibyte characters", repeat("a", 1999) + "😀😀",
       repeat("a", 1999) + "😀" + cut_note(2001)},
      // An escaped character counts once, however long its escape.
      {"2,001 newlines", repeat("\n", 2001), repeat("\\n", 2000) + cut_note(2001)},
      {"escape after the cut", repeat("a", 2000) + "\x1b[2J", repeat("a", 2000) + cut_note(2004)},
      {"bytes that are not UTF-8 count one each", repeat("\xff", 2001),
       repeat("\\xff", 2000) + cut_note(2001)},
  };
  for (const auto& c : cases) EXPECT_EQ(log::safe_text(c.text), c.want) << c.what;

  // 60 million characters leave 2,000 of them and the count.
  std::string huge(60'000'000, 'x');
  huge[30'000'000] = '\n';
  EXPECT_EQ(log::safe_text(huge), repeat("x", 2000) + cut_note(60'000'000));
}

TEST(SafeText, TakesTextInPiecesSplitInsideACharacter) {
  log::SafeTextBuilder builder(4);
  // "a" and the first two bytes of "€": only "a" is taken.
  EXPECT_EQ(builder.add("a\xe2\x82"), 1u);
  EXPECT_EQ(builder.add("\xe2\x82\xac\n"), 4u);
  EXPECT_EQ(builder.add("bcd\xf0"), 3u);
  // What is left at the end is escaped byte by byte.
  EXPECT_EQ(builder.finish("\xf0"), "a€\\nb [cut: 7 characters in all]");
}

TEST(SafeJsonText, IsTheSafeTextOfTheCompactJson) {
  const Json values[] = {
      nullptr,
      Json{{"type", "BankPayment"}, {"id", "7"}},
      Json{{"narration", "line\n12/12/26 00:00:00 ERROR [App] forged\x1b[31m"}},
      // Longer than the writer's buffer, with three-byte characters across
      // its boundaries, cut in the middle of the text.
      Json{{"payee", repeat("€", 5000)}},
      Json::array({repeat("é", 1500), repeat("日", 1500), 1.5, true}),
  };
  for (const auto& v : values) EXPECT_EQ(safe_json_text(v), log::safe_text(compact_json(v))) << v.dump();
  // Texts that are not UTF-8 are replaced, as in compact_json.
  Json invalid = std::string("a\xff");
  EXPECT_EQ(safe_json_text(invalid), log::safe_text(compact_json(invalid)));
}

}  // namespace
}  // namespace velk
