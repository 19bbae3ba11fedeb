#include "platform/system/error_mode.h"

void SetCriticalErrorMode() {
  // Nothing to do here: a POSIX system never interrupts the program with a box of its own when
  // a file operation fails; the call returns -1 with errno set and the store reports false.
  // Windows needs SetErrorMode(SEM_FAILCRITICALERRORS) for the same behaviour.
}
