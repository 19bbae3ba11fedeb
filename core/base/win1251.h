// Conversion between the Windows-1251 byte strings that the program keeps and Qt's text.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Decodes Windows-1251 bytes. The one byte that the code page leaves undefined (0x98)
// becomes U+FFFD so that it shows as a replacement mark instead of vanishing.
QString FromWin1251(std::string_view bytes);

// Encodes text as Windows-1251. A character that the code page lacks becomes "?",
// one per character (a surrogate pair counts as one character).
std::string ToWin1251(const QString& text);

// Decodes a text whose lines are broken by CR, LF or CR LF (labels, memo) into Qt text with
// "\n" line breaks, which is what Qt's widgets break lines on.
QString FromWin1251Lines(std::string_view bytes);

// Windows-1251 bytes of a UTF-8 literal from our sources, e.g. Win1251("Игрок").
std::string Win1251(std::string_view utf8);
