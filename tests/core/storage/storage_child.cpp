// Runs storage routines in a process of its own, for the tests that need a second copy of the
// program: one that saves until it is killed, appends alongside another, or holds a file; and
// for the permission cases, one that runs a single step as an ordinary user.
#include "core/base/random_generator.h"
#include "core/storage/history_journal.h"
#include "core/storage/settings_file.h"
#include "core/storage/text_file_store.h"
#include "platform/system/error_mode.h"
#include "platform/system/folder_entries.h"
#include "platform/system/process_paths.h"
#include "platform/system/shared_files.h"

#include "tests/support/storage_test_support.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pauses of 0 ms, so that 300 failed attempts take no time.
class NoPauses final : public RandomGenerator {
 public:
  int draw(int) override { return 0; }
};

void Signal(char byte) {
#ifdef _WIN32
  if (::_write(1, &byte, 1) != 1) ::_exit(3);
#else
  if (::write(1, &byte, 1) != 1) ::_exit(3);
#endif
}

void WaitForEndOfInput() {
  char byte;
#ifdef _WIN32
  while (::_read(0, &byte, 1) > 0) {
  }
#else
  while (::read(0, &byte, 1) > 0) {
  }
#endif
}

}  // namespace

int main(int rawArgc, char** rawArgv) {
#ifdef _WIN32
  // The tests read what the child prints byte for byte, without CR before every LF.
  ::_setmode(1, _O_BINARY);
#endif
  // The paths in UTF-8 on every system (Windows gives main() the ANSI code page).
  const std::vector<std::string> arguments = ProgramArguments(rawArgc, rawArgv);
  const int argc = static_cast<int>(arguments.size()) + 1;
  std::vector<const char*> argv = {rawArgv[0]};
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  const std::string path = argv[2];

  if (mode == "save-loop") {
    const LineList a = AlternatingContent('A'), b = AlternatingContent('B');
    if (SaveTextFile(b, path) != FileStatus::kDone) return 1;
    Signal('r');
    for (;;) {
      SaveTextFile(a, path);
      SaveTextFile(b, path);
    }
  }
  if (mode == "append-loop") {
    if (AppendTextLine(path, "appended 0") != FileStatus::kDone) return 1;
    Signal('r');
    for (int i = 1;; ++i) AppendTextLine(path, "appended " + std::to_string(i));
  }
  if (mode == "append" && argc == 5) {
    const std::string tag = argv[3];
    const int count = std::atoi(argv[4]);
    WaitForEndOfInput();
    bool all = true;
    for (int i = 0; i < count; ++i)
      all = AppendJournalLine(path, tag + " " + std::to_string(i)) == FileStatus::kDone && all;
    return all ? 0 : 1;
  }
  if (mode == "hold" && argc == 4) {
    const bool exclusive = std::strcmp(argv[3], "exclusive") == 0;
    std::unique_ptr<LoadingFile> loading;
    std::unique_ptr<SavingFile> saving;
    while (!loading && !saving) {
      if (exclusive) {
        saving = SavingFile::Open(path).file;
      } else {
        loading = LoadingFile::Open(path).file;
      }
    }
    Signal('r');
    WaitForEndOfInput();
    return 0;
  }
#ifdef _WIN32
  if (mode == "hold-unshared") {
    // Another program (an editor, a backup tool) that opens the file and shares it with nobody.
    const HANDLE file = ::CreateFileW(FsPath(path).wstring().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    Signal('r');
    WaitForEndOfInput();
    ::CloseHandle(file);
    return 0;
  }
#endif
  if ((mode == "save" || mode == "append-one") && argc == 4) {
    NoPauses noPauses;
    ProgramGeneratorOverride quick(noPauses);
    const FileStatus done =
        mode == "save" ? SaveTextFile({argv[3]}, path) : AppendJournalLine(path, argv[3]);
    return done == FileStatus::kDone ? 0 : 1;
  }
  if (mode == "save-lines") {  // the lines: every argument after the path
    NoPauses noPauses;
    ProgramGeneratorOverride quick(noPauses);
    return SaveTextFile(LineList(argv.begin() + 3, argv.begin() + argc), path) == FileStatus::kDone
               ? 0
               : 1;
  }
#ifndef _WIN32
  if (mode == "save-limited" && argc == 4) {
    // A file size limit makes writes fail the way a full disk does, once the program's own
    // start-up has told the system not to end the process for it.
    SetCriticalErrorMode();
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(std::atol(argv[3]));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    NoPauses noPauses;
    ProgramGeneratorOverride quick(noPauses);
    return SaveTextFile(LineList(5000, std::string(100, 'x')), path) == FileStatus::kDone ? 0 : 1;
  }
#endif
  if (mode == "rebuild") {  // path: the program folder
    NoPauses noPauses;
    ProgramGeneratorOverride quick(noPauses);
    SettingsFile settings(path);
    settings.RebuildSettingsFile();
    const GameParameters parameters = settings.ReadGameParameters();
    std::printf("%d %d %d %d\n", parameters.seria, parameters.strok, parameters.timeri,
                parameters.trud);
    return 0;
  }
  if (mode == "present") {
    std::printf("%d\n", FileIsPresent(path) ? 1 : 0);
    return 0;
  }
  if (mode == "attributes") {
    std::vector<FolderEntry> entries;
    if (!ReadFolderEntries(path, entries)) return 1;
    for (const auto& entry : entries) std::printf("%s\t%x\n", entry.name.c_str(), entry.attributes);
    return 0;
  }
  return 2;
}
