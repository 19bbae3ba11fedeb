// Prints the folder that start-up would choose for the two files, with the real system behind
// it: data_folder_child <program folder> <installed folder> [find]. With "find", it prints the
// journal that the results command reads instead, looked for without making or copying anything.
// The tests run it as an ordinary user, whose rights on the folders are what the choice must
// judge.
#include "core/storage/data_folder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[3]) == "find") {
    std::string why;
    std::printf("%s\n", JournalToRead(SystemFilesFolderFacts(argv[1], argv[2]), why).c_str());
    return 0;
  }
  if (argc != 3) return 2;
  const std::string folder = FilesFolder(SystemFilesFolderFacts(argv[1], argv[2]), MakePrivateFolders);
  std::printf("%s\n", folder.c_str());
  return 0;
}
