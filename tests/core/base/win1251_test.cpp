/*
 * Converts between Windows-1251 bytes and Qt strings both ways and checks what stands in for a
 * character or byte that has no counterpart on the other side.
 */
#include "core/base/win1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Win1251, EveryDefinedByteSurvivesARoundTrip) {
  for (int byte = 0; byte < 256; ++byte) {
    // 0x98 is the one byte without a character: it decodes to U+FFFD and goes back as "?", so it
    // cannot survive the round trip.
    if (byte == 0x98) continue;
    const std::string original(1, static_cast<char>(byte));
    EXPECT_EQ(ToWin1251(FromWin1251(original)), original) << "byte " << byte;
  }
}

TEST(Win1251, CyrillicLettersMapToTheirCodes) {
  EXPECT_EQ(Win1251("АЯая"), "\xC0\xDF\xE0\xFF");
  EXPECT_EQ(Win1251("Ёё№"), "\xA8\xB8\xB9");
  EXPECT_EQ(FromWin1251("\xD1\xF7\xE5\xF2\xEE\xE2\xE8\xEA"), QString::fromUtf8("Счетовик"));
}

TEST(Win1251, CharactersOutsideThePageBecomeQuestionMarks) {
  EXPECT_EQ(Win1251("Ωmega"), "?mega");
  EXPECT_EQ(Win1251("日本"), "??");
  // One character outside the basic plane is one "?", not two.
  EXPECT_EQ(Win1251("a\U0001F600b"), "a?b");
}

TEST(Win1251, TheUndefinedByteDecodesToAVisibleMark) {
  const QString text = FromWin1251("a\x98z");
  ASSERT_EQ(text.size(), 3);
  EXPECT_EQ(text.at(1), QChar(0xFFFD));
  EXPECT_EQ(ToWin1251(text), "a?z");
}

TEST(Win1251, LineBreaksOfAnyKindBecomeNewlines) {
  // "\r\n" counts as one break, while a "\r" on its own is a whole one.
  EXPECT_EQ(FromWin1251Lines("a\rb\r\nc\nd"), QStringLiteral("a\nb\nc\nd"));
  EXPECT_EQ(FromWin1251Lines("\r\r"), QStringLiteral("\n\n"));
}

}  // namespace
