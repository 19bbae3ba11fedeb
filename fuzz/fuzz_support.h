// Shared by the fuzz targets: a property check that stops the run with the failing input saved.
#pragma once

#include <cstdio>
#include <cstdlib>

// libFuzzer treats an abort as a crash and keeps the input that caused it, so a broken property
// is reported exactly like a memory fault.
#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)
