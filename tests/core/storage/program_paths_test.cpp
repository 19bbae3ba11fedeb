/*
 * Checks how paths are taken apart, how Windows-1251 text is lowered, and how the program's own
 * folder and the installed folder are found. The path and lowering tables are pure text checks.
 * The executable test looks at the real running file and ties ExePath, ProgramFolder and the path
 * helpers together, while the marker table builds a scratch folder for each case.
 */
#include "core/storage/program_paths.h"

#include "core/base/win1251.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

namespace {

struct SplitCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* extension;
  const char* fileName;
};

// GoogleTest prints a failing parameter through this overload; without it the struct would show as
// raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.path; }

class SplitPathTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTable, SplitsAtTheLastSeparatorAndTheLastDotAfterIt) {
  const SplitCase& c = GetParam();
  const std::string path = Win1251(c.path);
  const PathParts parts = SplitPath(path);
  EXPECT_EQ(parts.folder, Win1251(c.folder));
  EXPECT_EQ(parts.name, Win1251(c.name));
  EXPECT_EQ(parts.extension, Win1251(c.extension));
  // The short helpers must agree with SplitPath on the folder, but the file name is compared with
  // its own column because trailing dots make it differ from name plus extension.
  EXPECT_EQ(FolderOfPath(path), Win1251(c.folder));
  EXPECT_EQ(FileNameOfPath(path), Win1251(c.fileName));
}

// Both slashes separate, even mixed in one path, and the folder comes without its closing
// separator, so "/prog" and "file.txt" both give an empty folder. A dot before the last separator
// is no extension: "dir.old\readme" has none. For "file.." SplitPath cuts at the last dot and
// leaves the name "file.", while FileNameOfPath drops both dots and gives "file".
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTable,
    ::testing::Values(SplitCase{R"(C:\Games\Counter\История.txt)", R"(C:\Games\Counter)", "История",
                                "txt", "История.txt"},
                      SplitCase{R"(C:/Games\Counter/История.txt)", R"(C:/Games\Counter)", "История",
                                "txt", "История.txt"},
                      SplitCase{"/home/игрок/Программа.ini", "/home/игрок", "Программа", "ini",
                                "Программа.ini"},
                      SplitCase{R"(C:\dir.old\readme)", R"(C:\dir.old)", "readme", "", "readme"},
                      SplitCase{R"(C:\dir\a.b.c)", R"(C:\dir)", "a.b", "c", "a.b.c"},
                      SplitCase{R"(C:\dir\.profile)", R"(C:\dir)", "", "profile", ".profile"},
                      SplitCase{R"(C:\dir\)", R"(C:\dir)", "", "", ""},
                      SplitCase{R"(C:\dir\file.)", R"(C:\dir)", "file", "", "file"},
                      SplitCase{R"(C:\dir\file..)", R"(C:\dir)", "file.", "", "file"},
                      SplitCase{"file.txt", "", "file", "txt", "file.txt"},
                      SplitCase{"/prog", "", "prog", "", "prog"}, SplitCase{"", "", "", "", ""}));

struct LowerCase {
  std::string text;
  std::string lowered;
};

void PrintTo(const LowerCase& c, std::ostream* out) { *out << Visible(c.text); }

class LowerCase1251Table : public ::testing::TestWithParam<LowerCase> {};

TEST_P(LowerCase1251Table, LowersOnlyLatinAndTheBasicCyrillicCapitals) {
  EXPECT_EQ(LowerCase1251(GetParam().text), GetParam().lowered);
}

// The signs @ [ ` { sit right beside the Latin letter ranges and catch a bound that is off by one.
// The last case uses raw bytes: C0 and DF, the ends of the capital range, move up by 20 hex to E0
// and FF, while E0, FF and A8 stay.
INSTANTIATE_TEST_SUITE_P(Texts, LowerCase1251Table,
                         ::testing::Values(LowerCase{"ABC xyz 09 @[`{", "abc xyz 09 @[`{"},
                                           LowerCase{Win1251("ИСТОРИЯ.TXT"),
                                                     Win1251("история.txt")},
                                           LowerCase{Win1251("АЯ"), Win1251("ая")},
                                           // Ё and the other letters outside А-Я stay as they are.
                                           LowerCase{Win1251("ЁЂЃЄЅІЇЈ"), Win1251("ЁЂЃЄЅІЇЈ")},
                                           LowerCase{std::string("\xC0\xDF\xE0\xFF\xA8", 5),
                                                     std::string("\xE0\xFF\xE0\xFF\xA8", 5)}));

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
  const std::string exe = ExePath();
  const std::filesystem::path built = FsPath(test_paths::ProgramPathsTestProgram());
  std::error_code error;
  // Compares the files themselves, not the spelling of their paths, so a link on the way does no
  // harm. With the error code a failed lookup gives false instead of throwing.
  EXPECT_TRUE(std::filesystem::equivalent(FsPath(exe), built, error)) << exe;
  EXPECT_EQ(FileNameOfPath(exe), Utf8Path(built.filename()));
  EXPECT_EQ(FolderOfPath(exe), ProgramFolder());
#ifndef _WIN32
  struct stat status;
  ASSERT_EQ(::stat(exe.c_str(), &status), 0) << exe;
  EXPECT_TRUE(status.st_mode & S_IXUSR);
  // Folder, slash and file name must join back into the very same path, with nothing lost in the
  // split.
  EXPECT_EQ(ProgramFolder() + "/" + FileNameOfPath(exe), exe);
#endif
}

// The all-users installer's marker beside the exe makes the folder the install's; nothing else
// does, and the build's own installed folder comes first.
struct InstalledCase {
  const char* what;
  const char* marker;  // "file", "folder" or "" under the marker's name
  const char* built;   // the build's installed folder
  // When true, the expected result is the scratch folder, whose path is known only at run time and
  // so cannot stand in the table.
  bool programFolderIsInstalled;
};

void PrintTo(const InstalledCase& c, std::ostream* out) { *out << c.what; }

class InstalledFolderTable : public ::testing::TestWithParam<InstalledCase> {};

TEST_P(InstalledFolderTable, IsTheProgramFolderOnlyWithTheMarker) {
  const InstalledCase& c = GetParam();
  ScratchFolder folder;
  WriteBytes(folder / "schetovik.exe", "exe");
  // A name that merely begins like the marker's must not count.
  WriteBytes(folder / "all-users.txt.bak", "not the marker");
  // The marker is written empty: its presence as a file is enough, whatever it holds.
  if (std::string(c.marker) == "file") WriteBytes(folder / kAllUsersMarker, "");
  if (std::string(c.marker) == "folder") {
    std::filesystem::create_directory(FsPath(folder / kAllUsersMarker));
  }
  // Without an accepted marker the built folder comes back as given, so an empty one means no
  // installed folder.
  const std::string expected =
      c.programFolderIsInstalled ? folder.path() : std::string(c.built);
  EXPECT_EQ(InstalledFolder(folder.path(), c.built), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, InstalledFolderTable,
    ::testing::Values(InstalledCase{"no_marker", "", "", false},
                      InstalledCase{"marker", "file", "", true},
                      InstalledCase{"folder_under_the_name", "folder", "", false},
                      InstalledCase{"built_folder_first", "file", "/usr/games", false},
                      InstalledCase{"built_folder_alone", "", "/usr/games", false}));

}  // namespace
