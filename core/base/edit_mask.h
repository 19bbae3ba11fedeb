// Edit masks for single-line fields: parses a mask and edits the text laid into its positions,
// byte by byte in Windows-1251, with no widget involved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Letter case by the rules of the Windows-1251 page: ASCII and every Cyrillic pair of the page
// (а-я/А-Я, ё/Ё, ў/Ў, є/Є, ї/Ї, і/І, ґ/Ґ, ђ/Ђ, ѓ/Ѓ, љ/Љ, њ/Њ, ќ/Ќ, ћ/Ћ, џ/Џ, ј/Ј, ѕ/Ѕ).
// Every other byte is returned unchanged. (Names differ from the file store's LowerCase1251 on
// purpose: that one lowers only A-Z and А-Я, as file names are compared.)
char CharUpper1251(char c);
char CharLower1251(char c);
// A letter of the Latin or the Cyrillic alphabet.
bool IsLetter1251(char c);

// The mask language. Each character of the mask is one of:
//   c  any character, optional        C  any character except a blank, required
//   l  a letter, optional              L  a letter, required
//   a  a letter or digit, optional     A  a letter or digit, required
//   9  a digit, optional               0  a digit, required
//   >  upper case for the positions that follow     <  lower case for them
//   <> no case change from here on
//   \  the next character is a literal (a trailing "\" is itself a literal)
//   anything else: a literal that keeps its place in the text.
// Case directives take no position; every other mask character is one position.
class EditMask {
 public:
  enum class Kind { kLiteral, kAnyChar, kLetter, kLetterOrDigit, kDigit };
  enum class CaseRule { kKeep, kUpper, kLower };
  struct Position {
    Kind kind = Kind::kLiteral;
    bool required = false;
    CaseRule caseRule = CaseRule::kKeep;
    char literal = 0;  // the character shown, for literal positions only
  };

  // What an unfilled input position shows.
  static constexpr char kPlaceholder = '_';

  EditMask() = default;
  explicit EditMask(std::string_view mask);

  // A mask without any position leaves the field plain.
  bool isPlain() const { return positions_.empty(); }
  int Size() const { return static_cast<int>(positions_.size()); }
  const Position& At(int pos) const { return positions_.at(static_cast<std::size_t>(pos)); }
  bool isInput(int pos) const;

  // Whether c may be typed at input position pos. A blank or the placeholder leaves a position
  // empty, so only optional positions take them.
  bool Accepts(int pos, char c) const;
  // c as position pos keeps it, after its case rule.
  char Shape(int pos, char c) const;

 private:
  std::vector<Position> positions_;
};

// The text of a masked field: one byte per mask position, the placeholder where nothing was
// typed. Cursor positions lie between characters, 0 to Size().
class MaskedText {
 public:
  // Whether an edit took effect, and where it leaves the cursor. A refused edit (applied false)
  // leaves the text, the cursor and any selection as they were.
  struct Edit {
    bool applied = false;
    int cursor = 0;
  };

  explicit MaskedText(EditMask mask);

  const EditMask& mask() const { return mask_; }
  int Size() const { return mask_.Size(); }

  // Lays text onto the positions one byte per position: a literal position skips its byte, an
  // input position takes it after its case rule, or stays empty for the placeholder or a byte it
  // does not accept. Surplus bytes are dropped. setText(DisplayText()) changes nothing.
  void setText(std::string_view text);

  // Literals in place and the placeholder at every empty input position.
  std::string DisplayText() const;
  // What the field hands back: the full length of the mask, literals in place, a blank at every
  // empty input position (a typed underscore cannot be told from the placeholder, so it too).
  std::string ReadBack() const;
  // Every required position holds something other than a blank.
  bool isComplete() const;

  // Replaces the selection [from, to) with text typed or pasted at from: each byte goes to the
  // next input position (a byte equal to the literal under the cursor steps over it); bytes a
  // position refuses are skipped, and what finds no position left is dropped. When no byte is
  // taken at all, nothing changes, the selection included.
  Edit Replace(int from, int to, std::string_view text);
  // Empties the input positions of [from, to); the cursor goes to from.
  Edit Clear(int from, int to);
  // Backspace at a cursor: removes the character of the nearest input position before it and
  // pulls the rest of that run of same-kind positions one place to the left.
  Edit Backspace(int cursor);
  // Delete at a cursor: the same for the nearest input position at or after it; the cursor stays.
  Edit Delete(int cursor);

 private:
  std::optional<int> NextInput(int from) const;
  void RemoveAt(int pos);

  EditMask mask_;
  std::string cells_;
};
