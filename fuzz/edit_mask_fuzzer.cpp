// The edit mask on any mask and any sequence of edits: the text always has one character per
// position, literals in place, every filled position holding something it accepts in its case;
// an edit touches only the positions it may, and a refused edit changes nothing.
#include "core/base/edit_mask.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Mask characters, so that masks of every kind come up; any other byte is a literal.
const char kMaskAlphabet[] = "cClLaA90<>\\_ -.:/";

std::string Mask(FuzzedDataProvider& data) {
  std::string mask;
  const int length = data.ConsumeIntegralInRange(0, 24);
  for (int i = 0; i < length; ++i) {
    mask.push_back(
        data.ConsumeBool()
            ? kMaskAlphabet[data.ConsumeIntegralInRange<std::size_t>(0, sizeof kMaskAlphabet - 2)]
            : data.ConsumeIntegral<char>());
  }
  return mask;
}

// Typed text: mostly letters, digits and blanks of both alphabets, with any byte now and then.
std::string Typed(FuzzedDataProvider& data) {
  static const char kTyped[] = "aZ09 _-.\xE0\xC0\xFF\xB8\xA8\xA2\x9A\xB3";
  std::string text;
  const int length = data.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < length; ++i) {
    text.push_back(data.ConsumeBool()
                       ? kTyped[data.ConsumeIntegralInRange<std::size_t>(0, sizeof kTyped - 2)]
                       : data.ConsumeIntegral<char>());
  }
  return text;
}

void CheckInvariants(const MaskedText& text) {
  const EditMask& mask = text.mask();
  const std::string shown = text.DisplayText();
  const std::string readBack = text.ReadBack();
  FUZZ_CHECK(static_cast<int>(shown.size()) == mask.Size());
  FUZZ_CHECK(static_cast<int>(readBack.size()) == mask.Size());
  bool complete = true;
  for (int p = 0; p < mask.Size(); ++p) {
    const char c = shown[static_cast<std::size_t>(p)];
    const char back = readBack[static_cast<std::size_t>(p)];
    if (!mask.isInput(p)) {
      FUZZ_CHECK(c == mask.At(p).literal && back == c);
      continue;
    }
    if (c == EditMask::kPlaceholder) {
      FUZZ_CHECK(back == ' ');
    } else {
      FUZZ_CHECK(mask.Accepts(p, c));
      FUZZ_CHECK(mask.Shape(p, c) == c);
      FUZZ_CHECK(back == c);
    }
    if (mask.At(p).required && (c == EditMask::kPlaceholder || c == ' ')) complete = false;
  }
  FUZZ_CHECK(text.isComplete() == complete);

  // What the field shows, laid in again, changes nothing; what it hands back reads back the same.
  MaskedText again = text;
  again.setText(shown);
  FUZZ_CHECK(again.DisplayText() == shown);
  again.setText(readBack);
  FUZZ_CHECK(again.ReadBack() == readBack);
}

int FilledPositions(const MaskedText& text) {
  int filled = 0;
  for (int p = 0; p < text.Size(); ++p) {
    filled += text.mask().isInput(p) &&
              text.DisplayText()[static_cast<std::size_t>(p)] != EditMask::kPlaceholder;
  }
  return filled;
}

// Removing a character never makes one appear: one filled position fewer when the removed one
// held something (more when a pulled character does not fit its new place), never more.
void CheckRemoval(const std::string& before, int filledBefore, const MaskedText& after,
                  int removed) {
  const bool held = before[static_cast<std::size_t>(removed)] != EditMask::kPlaceholder;
  FUZZ_CHECK(FilledPositions(after) <= filledBefore - (held ? 1 : 0));
}

// Positions outside [from, to) are as they were.
void CheckUnchangedOutside(const std::string& before, const std::string& after, int from, int to) {
  for (int p = 0; p < static_cast<int>(before.size()); ++p) {
    if (p >= from && p < to) continue;
    FUZZ_CHECK(before[static_cast<std::size_t>(p)] == after[static_cast<std::size_t>(p)]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  MaskedText text{EditMask(Mask(data))};
  const int length = text.Size();
  CheckInvariants(text);

  while (data.remaining_bytes() > 0) {
    const std::string before = text.DisplayText();
    const int filledBefore = FilledPositions(text);
    const int a = data.ConsumeIntegralInRange(-2, length + 2);
    const int b = data.ConsumeIntegralInRange(-2, length + 2);
    const int from = std::clamp(a, 0, length);
    switch (data.ConsumeIntegralInRange(0, 4)) {
      case 0:
        text.setText(Typed(data));
        break;
      case 1: {
        const auto edit = text.Replace(a, b, Typed(data));
        const int to = std::clamp(b, from, length);
        if (edit.applied) {
          FUZZ_CHECK(edit.cursor >= from && edit.cursor <= length);
          CheckUnchangedOutside(before, text.DisplayText(), from, std::max(to, edit.cursor));
        } else {
          FUZZ_CHECK(edit.cursor == from && text.DisplayText() == before);
        }
        break;
      }
      case 2: {
        const auto edit = text.Clear(a, b);
        const int to = std::clamp(b, from, length);
        FUZZ_CHECK(edit.applied && edit.cursor == from);
        CheckUnchangedOutside(before, text.DisplayText(), from, to);
        for (int p = from; p < to; ++p) {
          if (text.mask().isInput(p)) {
            FUZZ_CHECK(text.DisplayText()[static_cast<std::size_t>(p)] == EditMask::kPlaceholder);
          }
        }
        break;
      }
      case 3: {
        const auto edit = text.Backspace(a);
        if (edit.applied) {
          FUZZ_CHECK(edit.cursor < from && text.mask().isInput(edit.cursor));
          CheckRemoval(before, filledBefore, text, edit.cursor);
          CheckUnchangedOutside(before, text.DisplayText(), edit.cursor, length);
          for (int p = edit.cursor + 1; p < from; ++p) FUZZ_CHECK(!text.mask().isInput(p));
        } else {
          FUZZ_CHECK(edit.cursor == from && text.DisplayText() == before);
          for (int p = 0; p < from; ++p) FUZZ_CHECK(!text.mask().isInput(p));
        }
        break;
      }
      case 4: {
        const auto edit = text.Delete(a);
        FUZZ_CHECK(edit.cursor == from);
        if (edit.applied) {
          int removed = from;
          while (!text.mask().isInput(removed)) ++removed;
          CheckRemoval(before, filledBefore, text, removed);
        } else {
          FUZZ_CHECK(text.DisplayText() == before);
          for (int p = from; p < length; ++p) FUZZ_CHECK(!text.mask().isInput(p));
        }
        // Nothing before the cursor moves.
        CheckUnchangedOutside(before, text.DisplayText(), from, length);
        break;
      }
    }
    CheckInvariants(text);
  }
  return 0;
}
