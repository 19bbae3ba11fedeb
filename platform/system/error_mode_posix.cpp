#include "platform/system/error_mode.h"

#include <csignal>

void SetCriticalErrorMode() {
  // A POSIX system never interrupts the program with a box of its own when a file operation
  // fails; the call returns -1 with errno set and the store reports false. Windows needs
  // SetErrorMode(SEM_FAILCRITICALERRORS) for the same behaviour.
  //
  // A write beyond the file-size limit, though, raises SIGXFSZ, whose default action ends the
  // process in the middle of the write and leaves a cut file. Ignored, the write fails with
  // EFBIG like any other, and the save that made it restores what it changed.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}
