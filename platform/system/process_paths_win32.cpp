#include "platform/system/process_paths.h"

#include "platform/system/win32_text.h"

#include <windows.h>

std::string ExecutablePath() {
  // GetModuleFileNameW cuts the name to fit and says so only through the length it returns, so
  // grow the buffer until the answer leaves room to spare (paths may pass MAX_PATH).
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return ProgramPathFromWide(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool SetCurrentFolder(const std::string& folder) {
  return ::SetCurrentDirectoryW(WideFromUtf8(folder).c_str()) != 0;
}
