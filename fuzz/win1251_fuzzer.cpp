// The Windows-1251 conversion on any bytes and any text: bytes survive decoding and encoding
// again (the one undefined byte becomes "?"), one character per byte, "?" only for what the page
// lacks, and line breaks of every kind become exactly one "\n".
#include "core/base/win1251.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckBytes(const std::string& bytes) {
  const QString text = FromWin1251(bytes);
  FUZZ_CHECK(static_cast<std::size_t>(text.size()) == bytes.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    FUZZ_CHECK(!text.at(i).isSurrogate());
    // ASCII stays itself; the upper half never decodes to ASCII.
    FUZZ_CHECK(byte < 0x80 ? text.at(i).unicode() == byte : text.at(i).unicode() >= 0x80);
    FUZZ_CHECK((byte == 0x98) == (text.at(i).unicode() == 0xFFFD));
  }

  std::string expected = bytes;
  std::replace(expected.begin(), expected.end(), '\x98', '?');
  FUZZ_CHECK(ToWin1251(text) == expected);
  FUZZ_CHECK(Win1251(text.toUtf8().toStdString()) == expected);

  // Lines: CR LF, a lone CR and a lone LF are each one break.
  const QString lines = FromWin1251Lines(bytes);
  FUZZ_CHECK(!lines.contains(QLatin1Char('\r')));
  std::size_t breaks = 0;
  std::string unbroken;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      ++breaks;
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      unbroken.push_back(bytes[i]);
    }
  }
  FUZZ_CHECK(static_cast<std::size_t>(lines.count(QLatin1Char('\n'))) == breaks);
  QString withoutBreaks = lines;
  withoutBreaks.remove(QLatin1Char('\n'));
  FUZZ_CHECK(withoutBreaks == FromWin1251(unbroken));
}

// Every character that some byte of the page stands for (0x98 stands for none).
const QList<QString>& PageCharacters() {
  static const QList<QString> characters = [] {
    QList<QString> list;
    for (int byte = 0; byte < 256; ++byte) {
      if (byte != 0x98) list.push_back(FromWin1251(std::string(1, static_cast<char>(byte))));
    }
    return list;
  }();
  return characters;
}

// Any UTF-16 text, lone surrogates included: one byte per character (a surrogate pair is one),
// and a character comes back from the bytes unless it became "?".
void CheckText(const std::vector<char16_t>& units) {
  const QString text(reinterpret_cast<const QChar*>(units.data()),
                     static_cast<qsizetype>(units.size()));
  const std::string bytes = ToWin1251(text);
  std::vector<QString> characters;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pair =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    characters.push_back(text.mid(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  FUZZ_CHECK(bytes.size() == characters.size());
  const QString back = FromWin1251(bytes);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const QString& character = characters[i];
    const QChar decoded = back.at(static_cast<qsizetype>(i));
    if (bytes[i] == '?') {
      // Either a real question mark or a character that the page lacks.
      FUZZ_CHECK(character == QStringLiteral("?") || !PageCharacters().contains(character));
    } else {
      FUZZ_CHECK(character.size() == 1 && decoded == character.at(0));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  CheckBytes(provider.ConsumeRandomLengthString(256));
  std::vector<char16_t> units;
  while (provider.remaining_bytes() >= 2) {
    // Mostly Cyrillic and ASCII, with the rest of the plane and surrogates now and then.
    const auto unit = provider.ConsumeIntegral<std::uint16_t>();
    const int kind = unit % 4;
    units.push_back(static_cast<char16_t>(kind == 0   ? unit
                                          : kind == 1 ? 0x0400 + unit % 0x60
                                                      : unit % 0x80));
  }
  CheckText(units);
  return 0;
}
