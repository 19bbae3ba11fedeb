// Preloaded into copies of the program by the shared-journal tests, to make their journal's
// trouble reproducible: SCHETOVIK_SLOW_JOURNAL_MS waits that long before every write to a file
// named История.txt, as a slow network share would, so that copies appending at once overlap;
// SCHETOVIK_NO_LOCKS answers every flock as a file system without a lock service does (ENOLCK).
#include <dlfcn.h>
#include <sys/file.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

int IsJournal(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return 0;
  target[length] = '\0';
  return strstr(target, "\xD0\x98\xD1\x81\xD1\x82\xD0\xBE\xD1\x80\xD0\xB8\xD1\x8F.txt") != nullptr;
}

void PauseBeforeWrite(int fd) {
  const char* const ms = getenv("SCHETOVIK_SLOW_JOURNAL_MS");
  if (ms == nullptr || !IsJournal(fd)) return;
  const long wait = atol(ms);
  const struct timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == nullptr) real = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
  PauseBeforeWrite(fd);
  return real(fd, bytes, size);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (real == nullptr) real = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pwrite"));
  PauseBeforeWrite(fd);
  return real(fd, bytes, size, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off_t offset) {
  return pwrite(fd, bytes, size, offset);
}

int flock(int fd, int operation) {
  static int (*real)(int, int);
  if (getenv("SCHETOVIK_NO_LOCKS") != nullptr) {
    errno = ENOLCK;
    return -1;
  }
  if (real == nullptr) real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
  return real(fd, operation);
}

}  // extern "C"
