// StrToIntDigits on any text: the result, or the conversion error, is what the decimal digits of
// the text say, computed here digit by digit in 128 bits; and a number written in decimal with
// any noise between its digits reads back as itself.
#include "core/base/text_helpers.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

struct Expected {
  bool error = false;
  std::string cleaned;  // what the error message quotes
  std::int32_t value = 0;
};

// The sign comes from a leading "-" of a text of at least two characters, every other non-digit
// is dropped, and the digits must fit a signed 64-bit number, which then wraps to 32 bits.
Expected Oracle(const std::string& text) {
  Expected expected;
  const bool negative = text.size() >= 2 && text.front() == '-';
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  expected.cleaned = (negative ? "-" : "") + digits;
  if (expected.cleaned.empty()) return expected;
  if (digits.empty()) {
    expected.error = true;  // a lone "-"
    return expected;
  }
  const unsigned __int128 limit =
      negative ? (unsigned __int128)1 << 63 : ((unsigned __int128)1 << 63) - 1;
  unsigned __int128 magnitude = 0;
  for (const char digit : digits) {
    magnitude = magnitude * 10 + static_cast<unsigned>(digit - '0');
    if (magnitude > limit) {
      expected.error = true;
      return expected;
    }
  }
  const std::uint64_t bits =
      negative ? ~static_cast<std::uint64_t>(magnitude) + 1 : static_cast<std::uint64_t>(magnitude);
  expected.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  return expected;
}

std::optional<std::int32_t> Parse(const std::string& text, std::string* message) {
  try {
    return StrToIntDigits(text);
  } catch (const ConvertError& error) {
    *message = error.what();
    return std::nullopt;
  }
}

void CheckAgainstOracle(const std::string& text) {
  std::string message;
  const auto parsed = Parse(text, &message);
  const Expected expected = Oracle(text);
  FUZZ_CHECK(parsed.has_value() == !expected.error);
  if (parsed) {
    FUZZ_CHECK(*parsed == expected.value);
  } else {
    FUZZ_CHECK(message == "'" + expected.cleaned + "' is not a valid integer value");
  }
}

// Characters that are neither digits nor a minus sign: a player's typing noise.
char Noise(FuzzedDataProvider& data) {
  char c = data.ConsumeIntegral<char>();
  while ((c >= '0' && c <= '9') || c == '-') c = static_cast<char>(c + 11);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);

  // Any text at all.
  CheckAgainstOracle(data.ConsumeRandomLengthString(64));

  // A 32-bit number in decimal, with noise anywhere after its first character, reads as itself.
  const auto number = data.ConsumeIntegral<std::int32_t>();
  const std::string written = std::to_string(number);
  std::string noisy(1, written.front());
  for (std::size_t i = 1; i < written.size(); ++i) {
    while (data.ConsumeBool()) noisy.push_back(Noise(data));
    noisy.push_back(written[i]);
  }
  while (data.remaining_bytes() > 0 && data.ConsumeBool()) noisy.push_back(Noise(data));
  std::string message;
  const auto parsed = Parse(noisy, &message);
  FUZZ_CHECK(parsed.has_value() && *parsed == number);
  return 0;
}
