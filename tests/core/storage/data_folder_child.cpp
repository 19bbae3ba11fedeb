// Prints the folder that start-up would choose for the two files, with the real system behind
// it: data_folder_child <program folder> <installed folder> [find]. With "find", the folder is
// only looked for, as the results command does, and nothing is made. The tests run it as an
// ordinary user, whose rights on the folders are what the choice must judge.
#include "core/storage/data_folder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "find")) return 2;
  const std::string folder = FilesFolder(SystemFilesFolderFacts(argv[1], argv[2]),
                                         argc == 4 ? FolderIsOrCouldBeMade : MakePrivateFolders);
  std::printf("%s\n", folder.c_str());
  return 0;
}
