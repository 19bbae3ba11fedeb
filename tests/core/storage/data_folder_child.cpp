// Prints the folder that start-up would choose for the two files, with the real system behind
// it: data_folder_child <program folder> <installed folder> [find]. With "find", it prints the
// journal that the results command reads instead, looked for without making or copying anything,
// and on stderr what the results command would tell besides.
// The tests run it as an ordinary user, whose rights on the folders are what the choice must
// judge.
#include "core/storage/data_folder.h"
#include "platform/system/process_paths.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // The folders in UTF-8 on every system (Windows gives main() the ANSI code page).
  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  if (arguments.size() == 3 && arguments[2] == "find") {
    std::string why;
    std::printf("%s\n",
                JournalToRead(SystemFilesFolderFacts(arguments[0], arguments[1]), why).c_str());
    if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
    return 0;
  }
  if (arguments.size() != 2) return 2;
  const std::string folder =
      FilesFolder(SystemFilesFolderFacts(arguments[0], arguments[1]), MakePrivateFolders);
  std::printf("%s\n", folder.c_str());
  return 0;
}
