#include "core/base/edit_mask.h"

#include "core/base/win1251.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kNameMask[] = ">c<ccccccccccccccccc";

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }
std::string Placeholders(int count) { return std::string(static_cast<std::size_t>(count), '_'); }

// Types the bytes one by one as keystrokes do, each at the cursor the previous one left.
MaskedText TypeInto(std::string_view mask, const std::string& typed, int* cursorOut = nullptr) {
  MaskedText text{EditMask(mask)};
  int cursor = 0;
  for (const char c : typed) {
    const MaskedText::Edit edit = text.Replace(cursor, cursor, std::string(1, c));
    if (edit.applied) cursor = edit.cursor;
  }
  if (cursorOut != nullptr) *cursorOut = cursor;
  return text;
}

// The case rules against Qt's Unicode case mapping, restricted to what the page can hold.
TEST(Case1251, AgreesWithUnicodeWithinThePage) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;  // undefined in the page
    const char byte = static_cast<char>(b);
    const QString decoded = FromWin1251(std::string(1, byte));
    const auto expect = [byte](const QString& mapped) {
      const std::string encoded = ToWin1251(mapped);
      const bool representable = encoded.size() == 1 && (encoded != "?" || mapped == "?");
      return representable ? encoded[0] : byte;
    };
    EXPECT_EQ(CharUpper1251(byte), expect(decoded.toUpper())) << "byte " << b;
    EXPECT_EQ(CharLower1251(byte), expect(decoded.toLower())) << "byte " << b;
    const QChar ch = decoded.at(0);
    const bool alphabetLetter = ch.isLetter() && (ch.script() == QChar::Script_Latin ||
                                                  ch.script() == QChar::Script_Cyrillic);
    EXPECT_EQ(IsLetter1251(byte), alphabetLetter) << "byte " << b;
  }
}

TEST(Case1251, CyrillicPairsOfThePage) {
  const std::string lower = Win1251("абвяёўєїіґђѓљњќћџјѕ");
  const std::string upper = Win1251("АБВЯЁЎЄЇІҐЂЃЉЊЌЋЏЈЅ");
  ASSERT_EQ(lower.size(), upper.size());
  for (std::size_t i = 0; i < lower.size(); ++i) {
    EXPECT_EQ(CharUpper1251(lower[i]), upper[i]) << "pair " << i;
    EXPECT_EQ(CharLower1251(upper[i]), lower[i]) << "pair " << i;
    EXPECT_EQ(CharUpper1251(upper[i]), upper[i]) << "pair " << i;
  }
}

TEST(EditMask, NameMaskHasEighteenOptionalPositions) {
  const EditMask mask(kNameMask);
  ASSERT_EQ(mask.Size(), 18);
  for (int p = 0; p < mask.Size(); ++p) {
    EXPECT_EQ(mask.At(p).kind, EditMask::Kind::kAnyChar) << p;
    EXPECT_FALSE(mask.At(p).required) << p;
    EXPECT_EQ(mask.At(p).caseRule,
              p == 0 ? EditMask::CaseRule::kUpper : EditMask::CaseRule::kLower);
  }
  const MaskedText empty(mask);
  EXPECT_EQ(empty.DisplayText(), Placeholders(18));
  EXPECT_EQ(empty.ReadBack(), Blanks(18));
  EXPECT_TRUE(empty.isComplete());
}

TEST(EditMask, MasksWithoutPositionsArePlain) {
  EXPECT_TRUE(EditMask("").isPlain());
  EXPECT_TRUE(EditMask("<>").isPlain());
  EXPECT_TRUE(EditMask("><").isPlain());
  EXPECT_FALSE(EditMask("-").isPlain());
}

struct TypingCase {
  const char* mask;
  const char* typed;    // UTF-8, typed one character at a time
  const char* display;  // UTF-8
  const char* readBack;
  int cursor;
};

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, LandsOnPositions) {
  const TypingCase& c = GetParam();
  int cursor = -1;
  const MaskedText text = TypeInto(c.mask, Win1251(c.typed), &cursor);
  EXPECT_EQ(FromWin1251(text.DisplayText()), QString::fromUtf8(c.display));
  EXPECT_EQ(FromWin1251(text.ReadBack()), QString::fromUtf8(c.readBack));
  EXPECT_EQ(cursor, c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    EditMask, Typing,
    ::testing::Values(
        // The name mask: first letter upper case, the rest lower case, Cyrillic included.
        TypingCase{kNameMask, "иВАНОВ", "Иванов____________", "Иванов            ", 6},
        // A typed underscore cannot be told from the placeholder: it reads back as a blank.
        TypingCase{kNameMask, "a_b", "A_b_______________", "A b               ", 3},
        TypingCase{kNameMask, "ёЁЁ", "Ёёё_______________", "Ёёё               ", 3},
        TypingCase{kNameMask, "ўЎєЄїЇіІґҐ", "Ўўєєїїііґґ________", "Ўўєєїїііґґ        ", 10},
        TypingCase{kNameMask, "ђЂѓЃљЉњЊќЌћЋџЏјЈѕЅ", "Ђђѓѓљљњњќќћћџџјјѕѕ", "Ђђѓѓљљњњќќћћџџјјѕѕ", 18},
        TypingCase{kNameMask, "mcDONALD 3!", "Mcdonald 3!_______", "Mcdonald 3!       ", 11},
        TypingCase{kNameMask, " иван", " иван_____________", " иван             ", 5},
        // A nineteenth character finds no position.
        TypingCase{kNameMask, "абвгдеёжзийклмнопрс", "Абвгдеёжзийклмнопр", "Абвгдеёжзийклмнопр",
                   18},
        // Literals keep their place; typing one steps over it.
        TypingCase{"99.99", "1234", "12.34", "12.34", 5},
        TypingCase{"99.99", "12.34", "12.34", "12.34", 5},
        TypingCase{"99.99", "1a2", "12.__", "12.  ", 2},
        TypingCase{"\\+0 999", "7495", "+7 495", "+7 495", 6},
        TypingCase{"\\+0 999", "+7 4", "+7 4__", "+7 4  ", 4},
        TypingCase{"a\\", "x", "x\\", "x\\", 1}, TypingCase{"\\_9", "5", "_5", "_5", 2},
        // Position kinds and case directives.
        TypingCase{"LL", "1a2Б", "aБ", "aБ", 2}, TypingCase{"aA", "-x5", "x5", "x5", 2},
        TypingCase{">ll<>l", "abc", "ABc", "ABc", 3}, TypingCase{"<ll", "ЯZ", "яz", "яz", 2},
        TypingCase{"C9", " _x ", "x ", "x ", 2}, TypingCase{"0", "_ ", "_", " ", 0}));

TEST(MaskedText, SetTextLaysBytesOntoPositions) {
  MaskedText text{EditMask(kNameMask)};
  text.setText(Win1251("иВАН"));
  EXPECT_EQ(text.DisplayText(), Win1251("Иван") + Placeholders(14));
  text.setText(Win1251("Это имя длиннее восемнадцати букв"));
  EXPECT_EQ(text.ReadBack(), Win1251("Это имя длиннее во"));

  // Literal positions skip their byte, refused bytes leave a position empty, and the shown
  // text reads back unchanged.
  MaskedText date{EditMask("99.99")};
  date.setText("1x/34");
  EXPECT_EQ(date.DisplayText(), "1_.34");
  const std::string shown = date.DisplayText();
  date.setText(shown);
  EXPECT_EQ(date.DisplayText(), shown);
}

TEST(MaskedText, RequiredPositionsMakeItComplete) {
  MaskedText text{EditMask("0C")};
  EXPECT_FALSE(text.isComplete());
  text.setText("1 ");
  EXPECT_FALSE(text.isComplete());  // a blank does not fill a required position
  text.setText("1x");
  EXPECT_TRUE(text.isComplete());
}

// Editing an existing "Иванов" in the name field.
class NameEditing : public ::testing::Test {
 protected:
  NameEditing() : text_(TypeInto(kNameMask, Win1251("иванов"))) {}
  std::string Shown() const { return text_.DisplayText(); }
  MaskedText text_;
};

TEST_F(NameEditing, BackspaceRemovesTheCharacterBeforeTheCursor) {
  MaskedText::Edit edit = text_.Backspace(6);
  EXPECT_TRUE(edit.applied);
  EXPECT_EQ(edit.cursor, 5);
  EXPECT_EQ(Shown(), Win1251("Ивано") + Placeholders(13));

  // Removing the first letter pulls the rest left under the case rules of their new places.
  edit = text_.Backspace(1);
  EXPECT_EQ(edit.cursor, 0);
  EXPECT_EQ(Shown(), Win1251("Вано") + Placeholders(14));

  edit = text_.Backspace(0);
  EXPECT_FALSE(edit.applied);
  EXPECT_EQ(Shown(), Win1251("Вано") + Placeholders(14));
}

TEST_F(NameEditing, DeleteRemovesTheCharacterAtTheCursorAndKeepsIt) {
  MaskedText::Edit edit = text_.Delete(2);
  EXPECT_TRUE(edit.applied);
  EXPECT_EQ(edit.cursor, 2);
  EXPECT_EQ(Shown(), Win1251("Ивнов") + Placeholders(13));
  EXPECT_FALSE(text_.Delete(18).applied);
}

TEST_F(NameEditing, TypingOverwritesAndReplacesASelection) {
  MaskedText::Edit edit = text_.Replace(1, 1, Win1251("Г"));
  EXPECT_EQ(edit.cursor, 2);
  EXPECT_EQ(Shown(), Win1251("Иганов") + Placeholders(12));

  edit = text_.Replace(1, 4, "x");
  EXPECT_EQ(edit.cursor, 2);
  EXPECT_EQ(Shown(), Win1251("Иx__ов") + Placeholders(12));

  edit = text_.Clear(0, 18);
  EXPECT_EQ(edit.cursor, 0);
  EXPECT_EQ(text_.ReadBack(), Blanks(18));
}

TEST_F(NameEditing, PastedTextStopsAtTheLastPosition) {
  const MaskedText::Edit edit = text_.Replace(16, 16, "ABCDEF");
  EXPECT_EQ(edit.cursor, 18);
  EXPECT_EQ(Shown(), Win1251("Иванов") + Placeholders(10) + "ab");
}

TEST(MaskedText, RefusedTypingKeepsTheSelection) {
  MaskedText text = TypeInto("99.99", "1234");
  const MaskedText::Edit edit = text.Replace(0, 5, "x");
  EXPECT_FALSE(edit.applied);
  EXPECT_EQ(edit.cursor, 0);
  EXPECT_EQ(text.DisplayText(), "12.34");
}

TEST(MaskedText, RemovingStopsAtLiterals) {
  MaskedText text = TypeInto("99-99", "1234");
  MaskedText::Edit edit = text.Backspace(3);  // cursor just after the dash
  EXPECT_EQ(edit.cursor, 1);
  EXPECT_EQ(text.DisplayText(), "1_-34");
  edit = text.Delete(2);  // cursor on the dash: the next input position goes
  EXPECT_EQ(edit.cursor, 2);
  EXPECT_EQ(text.DisplayText(), "1_-4_");
}

}  // namespace
