/*
 * Checks where the program keeps its settings and journal: beside the executable or in the
 * player's data folder. The tests follow the decision in order: how the data folder's path comes
 * from two environment values, which folder is chosen, whether the chosen folder is made, and what
 * happens to the two files copied into it. The disk is a small map of path to access and the
 * actions are lambdas that record their calls or return a set status, so rows can describe
 * read-only media or other players' files without creating them. The later tests reuse the case
 * type and the map built for the choice table.
 */
#include "core/storage/data_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// --- the player's data folder from the environment ---

struct DataPathCase {
  const char* what;
  // An empty xdgDataHome or home stands for a variable that is not set. An empty expected means
  // that no data folder can be named.
  std::string xdgDataHome, home, expected;
};

// GoogleTest finds this overload through the argument's type and prints the row's description when
// a case fails, instead of the struct's raw bytes.
void PrintTo(const DataPathCase& c, std::ostream* out) { *out << c.what; }

class DataFolderPathTable : public ::testing::TestWithParam<DataPathCase> {};

TEST_P(DataFolderPathTable, FollowsTheXdgBaseDirectoryRules) {
  EXPECT_EQ(DataFolderPath(GetParam().xdgDataHome, GetParam().home), GetParam().expected);
}

// Only absolute paths count: a relative xdg value falls back to home, and a relative home gives no
// path at all, so the result never depends on the current folder. Joining must leave exactly one
// slash: "/data/p//" gives "/data/p/schetovik", and "/" gives "/schetovik", not "//schetovik".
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

constexpr PathAccess kMissing = PathAccess::kMissing;
constexpr PathAccess kReadOnly = PathAccess::kReadOnly;
constexpr PathAccess kOwnReadOnly = PathAccess::kOwnReadOnly;
constexpr PathAccess kWritable = PathAccess::kWritable;

// Kept without a trailing slash, because the file paths below are made by appending "/" and a
// name. The Cyrillic letters also carry a non-ASCII path through the code under test.
const std::string kProgram = "/opt/игра";
const std::string kData = "/home/p/.local/share/schetovik";

struct ChoiceCase {
  const char* what;
  // What the disk answers for the program folder itself and for the two files in it, in this
  // order.
  PathAccess folder, settings, journal;
  FilesHome expected;
  // Differs from kProgram, so a row that leaves it out describes a program that was not installed.
  // Rows are filled by position: one that changes dataFolder must also spell out this field.
  std::string installedFolder = "/usr/games";
  std::string dataFolder = kData;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.what; }

// Turns a row into the facts the choice is made from. Only three paths exist on this disk, and the
// lookup compares exact text, so a path spelled differently, say with a doubled slash, would read
// as missing.
FilesFolderFacts FactsOf(const ChoiceCase& c) {
  const std::map<std::string, PathAccess> disk = {
      {kProgram, c.folder},
      {kProgram + "/Программа.ini", c.settings},
      {kProgram + "/История.txt", c.journal},
  };
  return FilesFolderFacts{kProgram, c.installedFolder, c.dataFolder,
                          [disk](const std::string& path) {
                            const auto found = disk.find(path);
                            return found == disk.end() ? PathAccess::kMissing : found->second;
                          }};
}

class FilesHomeTable : public ::testing::TestWithParam<ChoiceCase> {};

// In a writable folder a missing file is no obstacle, and neither is one the player made
// read-only, but a kReadOnly file moves the home to the data folder. In a read-only folder both
// files must already be writable: writable settings with a missing journal still give kDataFolder,
// since the journal could not be created there.
TEST_P(FilesHomeTable, KeepsTheFilesBesideTheProgramWheneverTheyCanBeKeptThere) {
  EXPECT_EQ(ChooseFilesHome(FactsOf(GetParam())), GetParam().expected);
}

// Rows ending in kProgram make the program folder the installed one, which outweighs even three
// writable answers; a trailing slash must not hide the match. An empty installed folder matches
// nothing. An empty data folder leaves the choice at kDataFolder, and its absence is dealt with
// only when the folder is made.
INSTANTIATE_TEST_SUITE_P(
    Folders, FilesHomeTable,
    ::testing::Values(ChoiceCase{"first start in a writable folder", kWritable, kMissing, kMissing,
                                 FilesHome::kProgramFolder},
                      ChoiceCase{"both files there and writable", kWritable, kWritable, kWritable,
                                 FilesHome::kProgramFolder},
                      ChoiceCase{"the player's read-only settings in a writable folder stay",
                                 kWritable, kOwnReadOnly, kWritable, FilesHome::kProgramFolder},
                      ChoiceCase{"the player's read-only journal in a writable folder stays",
                                 kWritable, kMissing, kOwnReadOnly, FilesHome::kProgramFolder},
                      ChoiceCase{"another player's settings in a writable folder", kWritable,
                                 kReadOnly, kWritable, FilesHome::kDataFolder},
                      ChoiceCase{"another player's files in a writable folder", kWritable,
                                 kReadOnly, kReadOnly, FilesHome::kDataFolder},
                      ChoiceCase{"the player's read-only files in a read-only folder", kReadOnly,
                                 kOwnReadOnly, kOwnReadOnly, FilesHome::kDataFolder},
                      ChoiceCase{"writable files in a read-only folder", kReadOnly, kWritable,
                                 kWritable, FilesHome::kProgramFolder},
                      ChoiceCase{"installed: read-only folder, no files", kReadOnly, kMissing,
                                 kMissing, FilesHome::kDataFolder},
                      ChoiceCase{"read-only medium with both files", kReadOnly, kReadOnly,
                                 kReadOnly, FilesHome::kDataFolder},
                      ChoiceCase{"settings writable, journal cannot be created", kReadOnly,
                                 kWritable, kMissing, FilesHome::kDataFolder},
                      ChoiceCase{"journal writable, settings cannot be created", kReadOnly,
                                 kMissing, kWritable, FilesHome::kDataFolder},
                      ChoiceCase{"journal writable, settings read-only", kReadOnly, kReadOnly,
                                 kWritable, FilesHome::kDataFolder},
                      ChoiceCase{"the executable's folder is gone", kMissing, kMissing, kMissing,
                                 FilesHome::kDataFolder},
                      ChoiceCase{"the installed folder, even where it can be written", kWritable,
                                 kWritable, kWritable, FilesHome::kDataFolder, kProgram},
                      ChoiceCase{"the installed folder named with a trailing slash", kWritable,
                                 kMissing, kMissing, FilesHome::kDataFolder, kProgram + "/"},
                      ChoiceCase{"no installed folder known", kWritable, kMissing, kMissing,
                                 FilesHome::kProgramFolder, ""},
                      ChoiceCase{"no data folder: the choice is the same", kReadOnly, kMissing,
                                 kMissing, FilesHome::kDataFolder, "/usr/games", ""},
                      ChoiceCase{"no data folder, the installed folder", kWritable, kWritable,
                                 kWritable, FilesHome::kDataFolder, kProgram, ""}));

// --- the data folder is made when chosen and started from copies; without one, no home ---

TEST(FilesFolder, MakesTheDataFolderOnlyWhenItIsChosenAndStartsItFromCopies) {
  // A flat list of source and destination in turn, settings first. It is compared whole, so the
  // order of the two copies is checked as well.
  const std::vector<std::string> copies = {kProgram + "/Программа.ini", kData + "/Программа.ini",
                                           kProgram + "/История.txt", kData + "/История.txt"};
  const struct {
    const char* what;
    PathAccess folder;
    std::string dataFolder;
    bool makes;
    std::string expected;  // empty: no home, the defaults, nothing written
    std::vector<std::string> made, copied;
    bool reported;
  } cases[] = {
      {"program folder", kWritable, kData, true, kProgram, {}, {}, false},
      {"data folder", kReadOnly, kData, true, kData, {kData}, copies, false},
      {"data folder cannot be made", kReadOnly, kData, false, "", {kData}, {}, true},
      {"no data folder", kReadOnly, "", true, "", {}, {}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> made, copied, reports;
    // Both files are missing, so the folder's access alone decides: kWritable keeps the program
    // folder, kReadOnly leads to the data folder. FactsOf does not read the expected home, so the
    // one given here only fills its position.
    ChoiceCase choice{"", c.folder, kMissing, kMissing, FilesHome::kDataFolder};
    choice.dataFolder = c.dataFolder;
    const std::string folder = FilesFolder(
        FactsOf(choice),
        [&](const std::string& path) {
          // Recorded before the answer is given, so a failed attempt is listed too: the row that
          // cannot make the folder still expects {kData}, while the row without a data folder
          // expects no attempt.
          made.push_back(path);
          return c.makes;
        },
        [&](const std::string& from, const std::string& to) {
          copied.push_back(from);
          copied.push_back(to);
        },
        [&](const std::string& why) { reports.push_back(why); });
    EXPECT_EQ(folder, c.expected) << c.what;
    EXPECT_EQ(made, c.made) << c.what;
    EXPECT_EQ(copied, c.copied) << c.what;
    // Asserted rather than expected, because reports[0] is read below and would be out of range
    // without a report.
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u) << c.what;
    if (c.reported) {
      // The report has to name the program folder, even when it was the data folder that could not
      // be made.
      EXPECT_NE(reports[0].find(kProgram), std::string::npos) << reports[0];
      EXPECT_EQ(reports[0].find('\n'), std::string::npos) << "one line: " << reports[0];
    }
  }
}

// What becomes of each file the data folder starts from: one held by another program through
// every attempt, or whose copy met no room, waits for a later copy (the next start for the
// settings, the next append for the journal); a journal the player cannot read, or that cannot be
// copied, stays behind with one line saying so, and the data folder's journal starts empty.
TEST(PlaceFiles, TellsWhatCouldNotBeCopiedYetAndWhatStaysBehind) {
  const std::string settingsFrom = kProgram + "/Программа.ini";
  const std::string journalFrom = kProgram + "/История.txt";
  const struct {
    const char* what;
    // What the copy lambda returns for each file.
    FileStatus settings, journal;
    // The source path of a copy still to be made, or empty when none is pending.
    std::string settingsToCopy, journalToCopy;
    std::string reported;  // the file that the one line told names; empty: no line
  } cases[] = {
      {"both copied", FileStatus::kDone, FileStatus::kDone, "", "", ""},
      {"nothing to copy", FileStatus::kMissing, FileStatus::kMissing, "", "", ""},
      {"already there", FileStatus::kNameTaken, FileStatus::kNameTaken, "", "", ""},
      {"settings held", FileStatus::kHeld, FileStatus::kDone, settingsFrom, "", ""},
      {"journal held", FileStatus::kDone, FileStatus::kHeld, "", journalFrom, ""},
      {"journal unreadable", FileStatus::kDone, FileStatus::kRefused, "", "", journalFrom},
      {"journal not a file", FileStatus::kMissing, FileStatus::kNotAFile, "", "", journalFrom},
      // No room, or a failing disk, passes: tried again later, and told.
      {"settings without room", FileStatus::kNoRoom, FileStatus::kDone, settingsFrom, "",
       settingsFrom},
      {"journal without room", FileStatus::kDone, FileStatus::kNoRoom, "", journalFrom,
       journalFrom},
      {"journal read error", FileStatus::kDone, FileStatus::kReadError, "", journalFrom,
       journalFrom},
      {"settings write error", FileStatus::kWriteError, FileStatus::kDone, settingsFrom, "",
       settingsFrom},
  };
  for (const auto& c : cases) {
    std::vector<std::string> reports;
    // A read-only program folder without files always leads to the data folder, so each row varies
    // only the copy results.
    ChoiceCase choice{"", kReadOnly, kMissing, kMissing, FilesHome::kDataFolder};
    const FilesPlace place = PlaceFiles(
        FactsOf(choice), [](const std::string&) { return true; },
        [&](const std::string& from, const std::string&) {
          // The file is told apart by its source path. For "journal held" the settings copy
          // returns kDone and the journal copy kHeld, so journalToCopy becomes the journal's
          // source path and nothing is reported; with kNoRoom the same path is kept and one line
          // is reported as well.
          return from == settingsFrom ? c.settings : c.journal;
        },
        [&](const std::string& why) { reports.push_back(why); });
    // A failed copy does not change the home: the data folder stays chosen in every row.
    EXPECT_EQ(place.folder, kData) << c.what;
    EXPECT_EQ(place.settingsToCopy, c.settingsToCopy) << c.what;
    EXPECT_EQ(place.journalToCopy, c.journalToCopy) << c.what;
    ASSERT_EQ(reports.size(), c.reported.empty() ? 0u : 1u) << c.what;
    if (!c.reported.empty()) {
      EXPECT_NE(reports[0].find(c.reported), std::string::npos) << reports[0];
      EXPECT_EQ(reports[0].find('\n'), std::string::npos) << "one line: " << reports[0];
    }
  }
}

}  // namespace
