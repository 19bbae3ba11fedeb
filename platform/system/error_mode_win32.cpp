#include "platform/system/error_mode.h"

#include <windows.h>

void SetCriticalErrorMode() {
  // A drive that is not ready (an empty card reader, a network drive gone) then fails the file
  // operation with an error code instead of stopping the program with the system's own box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS);
}
