// Shared by the fuzz targets: a property check that stops the run with the failing input saved,
// and the lines that every reader of the files must see in a run of bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// libFuzzer treats an abort as a crash and keeps the input that caused it, so a broken property
// is reported exactly like a memory fault.
#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

// The lines of the bytes worked out byte by byte: CR, LF and CR LF each end a line, NUL reads as a
// blank, and bytes after the last line end make a last line.
inline std::vector<std::string> ExpectedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes seen since the last line end
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line.push_back(c == '\0' ? ' ' : c);
    open = true;
  }
  if (open) lines.push_back(line);
  return lines;
}
