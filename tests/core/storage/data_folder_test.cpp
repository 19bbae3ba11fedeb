#include "core/storage/data_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// --- the player's data folder from the environment ---

struct DataPathCase {
  const char* what;
  std::string xdgDataHome, home, expected;
};

void PrintTo(const DataPathCase& c, std::ostream* out) { *out << c.what; }

class DataFolderPathTable : public ::testing::TestWithParam<DataPathCase> {};

TEST_P(DataFolderPathTable, FollowsTheXdgBaseDirectoryRules) {
  EXPECT_EQ(DataFolderPath(GetParam().xdgDataHome, GetParam().home), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DataFolderPathTable,
    ::testing::Values(
        DataPathCase{"xdg data home wins", "/data/p", "/home/p", "/data/p/schetovik"},
        DataPathCase{"unset: home's .local/share", "", "/home/p", "/home/p/.local/share/schetovik"},
        DataPathCase{"a relative xdg data home is ignored", "data", "/home/p",
                     "/home/p/.local/share/schetovik"},
        DataPathCase{"trailing slashes dropped", "/data/p//", "/home/p", "/data/p/schetovik"},
        DataPathCase{"home with a trailing slash", "", "/home/p/",
                     "/home/p/.local/share/schetovik"},
        DataPathCase{"home is the root", "", "/", "/.local/share/schetovik"},
        DataPathCase{"xdg data home is the root", "/", "/home/p", "/schetovik"},
        DataPathCase{"no home at all", "", "", ""},
        DataPathCase{"relative home, no xdg", "", "home/p", ""}));

// --- the choice between the program folder and the data folder ---

constexpr PathAccess kMissing = PathAccess::Missing;
constexpr PathAccess kReadOnly = PathAccess::ReadOnly;
constexpr PathAccess kWritable = PathAccess::Writable;

const std::string kProgram = "/opt/игра";
const std::string kData = "/home/p/.local/share/schetovik";

struct ChoiceCase {
  const char* what;
  PathAccess folder, settings, journal;
  FilesHome expected;
  std::string installedFolder = "/usr/games";
  std::string dataFolder = kData;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.what; }

FilesFolderFacts FactsOf(const ChoiceCase& c) {
  const std::map<std::string, PathAccess> disk = {
      {kProgram, c.folder},
      {kProgram + "/Программа.ini", c.settings},
      {kProgram + "/История.txt", c.journal},
  };
  return FilesFolderFacts{kProgram, c.installedFolder, c.dataFolder,
                          [disk](const std::string& path) {
                            const auto found = disk.find(path);
                            return found == disk.end() ? PathAccess::Missing : found->second;
                          }};
}

class FilesHomeTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FilesHomeTable, KeepsTheFilesBesideTheProgramWheneverTheyCanBeKeptThere) {
  EXPECT_EQ(ChooseFilesHome(FactsOf(GetParam())), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FilesHomeTable,
    ::testing::Values(ChoiceCase{"first start in a writable folder", kWritable, kMissing, kMissing,
                                 FilesHome::ProgramFolder},
                      ChoiceCase{"both files there and writable", kWritable, kWritable, kWritable,
                                 FilesHome::ProgramFolder},
                      ChoiceCase{"read-only settings in a writable folder stay", kWritable,
                                 kReadOnly, kWritable, FilesHome::ProgramFolder},
                      ChoiceCase{"writable files in a read-only folder", kReadOnly, kWritable,
                                 kWritable, FilesHome::ProgramFolder},
                      ChoiceCase{"installed: read-only folder, no files", kReadOnly, kMissing,
                                 kMissing, FilesHome::DataFolder},
                      ChoiceCase{"read-only medium with both files", kReadOnly, kReadOnly,
                                 kReadOnly, FilesHome::DataFolder},
                      ChoiceCase{"settings writable, journal cannot be created", kReadOnly,
                                 kWritable, kMissing, FilesHome::DataFolder},
                      ChoiceCase{"journal writable, settings cannot be created", kReadOnly,
                                 kMissing, kWritable, FilesHome::DataFolder},
                      ChoiceCase{"journal writable, settings read-only", kReadOnly, kReadOnly,
                                 kWritable, FilesHome::DataFolder},
                      ChoiceCase{"the executable's folder is gone", kMissing, kMissing, kMissing,
                                 FilesHome::DataFolder},
                      ChoiceCase{"the installed folder, even where it can be written", kWritable,
                                 kWritable, kWritable, FilesHome::DataFolder, kProgram},
                      ChoiceCase{"the installed folder named with a trailing slash", kWritable,
                                 kMissing, kMissing, FilesHome::DataFolder, kProgram + "/"},
                      ChoiceCase{"no installed folder known", kWritable, kMissing, kMissing,
                                 FilesHome::ProgramFolder, ""},
                      ChoiceCase{"no data folder: the program folder, on what it can read",
                                 kReadOnly, kMissing, kMissing, FilesHome::ProgramFolder,
                                 "/usr/games", ""}));

// --- the data folder is made when chosen; when it cannot be, the program folder stays ---

TEST(FilesFolder, MakesTheDataFolderOnlyWhenItIsChosen) {
  const struct {
    PathAccess folder;
    bool makes;
    std::string expected;
    std::vector<std::string> made;
  } cases[] = {
      {kWritable, true, kProgram, {}},
      {kReadOnly, true, kData, {kData}},
      {kReadOnly, false, kProgram, {kData}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> made;
    const std::string folder =
        FilesFolder(FactsOf(ChoiceCase{"", c.folder, kMissing, kMissing, FilesHome::DataFolder}),
                    [&](const std::string& path) {
                      made.push_back(path);
                      return c.makes;
                    });
    EXPECT_EQ(folder, c.expected);
    EXPECT_EQ(made, c.made);
  }
}

}  // namespace
