/*
 * Parses an edit mask into a list of positions and applies edits to a byte string that has exactly
 * one cell per position. The constructor fixes each position's kind, case rule and literal;
 * Accepts then tests a byte and Shape applies the case rule before the byte is stored. MaskedText
 * overwrites cells and never inserts or erases them, so literals keep their index. Both classes
 * take letters and case from one pair of Windows-1251 tables built at compile time.
 */
#include "core/base/edit_mask.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Case pairs of the page outside the two contiguous alphabets: lower case byte, upper case byte.
constexpr std::array<std::pair<unsigned char, unsigned char>, 15> kCyrillicPairs = {{
    {0x90, 0x80},  // ђ Ђ
    {0x83, 0x81},  // ѓ Ѓ
    {0x9A, 0x8A},  // љ Љ
    {0x9C, 0x8C},  // њ Њ
    {0x9D, 0x8D},  // ќ Ќ
    {0x9E, 0x8E},  // ћ Ћ
    {0x9F, 0x8F},  // џ Џ
    {0xA2, 0xA1},  // ў Ў
    {0xBC, 0xA3},  // ј Ј
    {0xB4, 0xA5},  // ґ Ґ
    {0xB8, 0xA8},  // ё Ё
    {0xBA, 0xAA},  // є Є
    {0xBF, 0xAF},  // ї Ї
    {0xB3, 0xB2},  // і І
    {0xBE, 0xBD},  // ѕ Ѕ
}};

struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

constexpr CaseTables MakeCaseTables() {
  CaseTables tables;
  // Identity comes first, so a byte without a partner maps to itself in both tables; IsLetter1251
  // depends on that.
  for (int b = 0; b < 256; ++b) {
    tables.upper[b] = static_cast<unsigned char>(b);
    tables.lower[b] = static_cast<unsigned char>(b);
  }
  const auto pair = [&tables](int lower, int upper) {
    tables.upper[lower] = static_cast<unsigned char>(upper);
    tables.lower[upper] = static_cast<unsigned char>(lower);
  };
  for (int b = 'a'; b <= 'z'; ++b) pair(b, b - 'a' + 'A');
  for (int b = 0xE0; b <= 0xFF; ++b) pair(b, b - 0x20);  // а-я, А-Я
  for (const auto& [lower, upper] : kCyrillicPairs) pair(lower, upper);
  return tables;
}

constexpr CaseTables kCase = MakeCaseTables();

// Where char is signed, 0xE0 would be -32: a wrong table index, and below 0x20 in IsControl.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsControl(char c) { return Byte(c) < 0x20 || Byte(c) == 0x7F; }

}  // namespace

char CharUpper1251(char c) { return static_cast<char>(kCase.upper[Byte(c)]); }

char CharLower1251(char c) { return static_cast<char>(kCase.lower[Byte(c)]); }

// Every letter of both alphabets in the page has a case partner, and nothing else has one.
bool IsLetter1251(char c) { return CharUpper1251(c) != CharLower1251(c); }

EditMask::EditMask(std::string_view mask) {
  CaseRule caseRule = CaseRule::kKeep;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char m = mask[i];
    // Tested before the single '<', which would otherwise set lower case and leave '>' to switch
    // to upper.
    if (m == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
      caseRule = CaseRule::kKeep;
      ++i;
      continue;
    }
    if (m == '>') {
      caseRule = CaseRule::kUpper;
      continue;
    }
    if (m == '<') {
      caseRule = CaseRule::kLower;
      continue;
    }
    Position position;
    position.caseRule = caseRule;
    switch (m) {
      case 'c':
      case 'C':
        position.kind = Kind::kAnyChar;
        break;
      case 'l':
      case 'L':
        position.kind = Kind::kLetter;
        break;
      case 'a':
      case 'A':
        position.kind = Kind::kLetterOrDigit;
        break;
      case '9':
      case '0':
        position.kind = Kind::kDigit;
        break;
      case '\\':
        // At a trailing backslash i stays put, so mask[i] is the backslash itself. m keeps the
        // backslash in either case, so an escaped 'C' is not marked required.
        if (i + 1 < mask.size()) ++i;
        position.literal = mask[i];
        break;
      default:
        position.literal = m;
        break;
    }
    position.required =
        position.kind != Kind::kLiteral && (m == 'C' || m == 'L' || m == 'A' || m == '0');
    positions_.push_back(position);
  }
}

bool EditMask::isInput(int pos) const {
  return pos >= 0 && pos < Size() && At(pos).kind != Kind::kLiteral;
}

bool EditMask::Accepts(int pos, char c) const {
  if (!isInput(pos) || IsControl(c)) return false;
  const Position& position = At(pos);
  // Decided before the kind, so an optional digit position takes a blank although a blank is no
  // digit.
  if (c == ' ' || c == kPlaceholder) return !position.required;
  switch (position.kind) {
    case Kind::kAnyChar:
      return true;
    case Kind::kLetter:
      return IsLetter1251(c);
    case Kind::kLetterOrDigit:
      return IsLetter1251(c) || IsDigit(c);
    case Kind::kDigit:
      return IsDigit(c);
    case Kind::kLiteral:
      break;
  }
  return false;
}

char EditMask::Shape(int pos, char c) const {
  switch (At(pos).caseRule) {
    case CaseRule::kUpper:
      return CharUpper1251(c);
    case CaseRule::kLower:
      return CharLower1251(c);
    case CaseRule::kKeep:
      break;
  }
  return c;
}

MaskedText::MaskedText(EditMask mask) : mask_(std::move(mask)) { setText({}); }

// Byte p of the text belongs to position p, literals included: with the mask "00.00", "12.34"
// fits, but "1234" gives "12.4_" because the '3' falls on the point.
void MaskedText::setText(std::string_view text) {
  cells_.assign(static_cast<std::size_t>(Size()), EditMask::kPlaceholder);
  for (int p = 0; p < Size(); ++p) {
    if (!mask_.isInput(p)) {
      cells_[p] = mask_.At(p).literal;
      continue;
    }
    if (static_cast<std::size_t>(p) >= text.size()) continue;
    const char c = text[p];
    if (c != EditMask::kPlaceholder && mask_.Accepts(p, c)) cells_[p] = mask_.Shape(p, c);
  }
}

std::string MaskedText::DisplayText() const { return cells_; }

std::string MaskedText::ReadBack() const {
  std::string text = cells_;
  for (int p = 0; p < Size(); ++p) {
    if (mask_.isInput(p) && text[p] == EditMask::kPlaceholder) text[p] = ' ';
  }
  return text;
}

bool MaskedText::isComplete() const {
  for (int p = 0; p < Size(); ++p) {
    if (mask_.isInput(p) && mask_.At(p).required &&
        (cells_[p] == EditMask::kPlaceholder || cells_[p] == ' ')) {
      return false;
    }
  }
  return true;
}

std::optional<int> MaskedText::NextInput(int from) const {
  for (int p = std::max(from, 0); p < Size(); ++p) {
    if (mask_.isInput(p)) return p;
  }
  return std::nullopt;
}

// Overwrites from the cursor on and shifts nothing: "9" at 0 turns "12.34" into "92.34". Unlike
// setText, both "1234" and "12.34" fill the mask "00.00", since NextInput passes over the point.
MaskedText::Edit MaskedText::Replace(int from, int to, std::string_view text) {
  from = std::clamp(from, 0, Size());
  to = std::clamp(to, from, Size());
  // Work on a copy: a keystroke the mask refuses must not eat the selection either.
  MaskedText result = *this;
  result.Clear(from, to);
  int cursor = from;
  bool taken = false;
  for (const char c : text) {
    // Stepping over a literal counts as taken, so typing just the point moves the cursor and also
    // empties the selection.
    if (cursor < Size() && !mask_.isInput(cursor) && mask_.At(cursor).literal == c) {
      ++cursor;
      taken = true;
      continue;
    }
    const std::optional<int> pos = NextInput(cursor);
    if (!pos) break;
    // The cursor stays, so the next byte is tried at the same position.
    if (!mask_.Accepts(*pos, c)) continue;
    result.cells_[*pos] = c == EditMask::kPlaceholder ? c : mask_.Shape(*pos, c);
    cursor = *pos + 1;
    taken = true;
  }
  if (!taken) return {false, from};
  *this = std::move(result);
  return {true, cursor};
}

MaskedText::Edit MaskedText::Clear(int from, int to) {
  from = std::clamp(from, 0, Size());
  to = std::clamp(to, from, Size());
  for (int p = from; p < to; ++p) {
    if (mask_.isInput(p)) cells_[p] = EditMask::kPlaceholder;
  }
  return {true, from};
}

// pos must be an input position. With the mask "00.00", removing position 0 of "12.34" gives
// "2_.34": the run ends at the literal.
void MaskedText::RemoveAt(int pos) {
  int end = pos;
  while (mask_.isInput(end + 1) && mask_.At(end + 1).kind == mask_.At(pos).kind) ++end;
  for (int p = pos; p < end; ++p) {
    const char moved = cells_[p + 1];
    // Positions of one kind can differ in case rule and in being required, so a moved byte is
    // tested and shaped anew: a blank from a '9' may not enter a '0'.
    cells_[p] = moved != EditMask::kPlaceholder && mask_.Accepts(p, moved) ? mask_.Shape(p, moved)
                                                                           : EditMask::kPlaceholder;
  }
  cells_[end] = EditMask::kPlaceholder;
}

MaskedText::Edit MaskedText::Backspace(int cursor) {
  cursor = std::clamp(cursor, 0, Size());
  // Literals are passed over: from cursor 3 in "12.34" the '2' goes and the cursor lands at 1.
  for (int p = cursor - 1; p >= 0; --p) {
    if (mask_.isInput(p)) {
      RemoveAt(p);
      return {true, p};
    }
  }
  return {false, cursor};
}

MaskedText::Edit MaskedText::Delete(int cursor) {
  cursor = std::clamp(cursor, 0, Size());
  const std::optional<int> pos = NextInput(cursor);
  if (!pos) return {false, cursor};
  RemoveAt(*pos);
  return {true, cursor};
}
