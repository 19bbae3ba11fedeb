// How a test program ends once its tests have given their verdict.
#pragma once

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

// Under Wine a test program of windows now and then hangs in its teardown after the last test
// has passed (the application object and the system's own DLL detach notifications), and the
// run then waits for its time limit. The verdict is printed by then, so on Windows the program
// ends there, without that teardown; elsewhere it returns as usual.
inline int EndTestProgram(int result) {
#ifdef _WIN32
  std::fflush(nullptr);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}
