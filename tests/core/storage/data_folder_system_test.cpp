// The files' folder chosen on real folders by a child running as "nobody" (uid 65534), since
// root may write anywhere and would not show what a player meets.
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;

struct ChildResult {
  int status = -1;
  std::string output;
  std::string errors;  // what it wrote on stderr
};

// Runs data_folder_child with only the given environment, as nobody or as ourselves.
// find: only look for the folder, making nothing.
ChildResult RunChild(const std::vector<std::string>& environment, bool asNobody,
                     const std::string& programFolder, const std::string& installedFolder,
                     bool find = false) {
  std::vector<std::string> words;
  if (asNobody) {
    words = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  words.push_back("env");
  words.push_back("-i");
  for (const auto& variable : environment) words.push_back(variable);
  // As nobody, from where nobody can reach it: the build folder may be closed to other users.
  words.push_back(asNobody ? ReachableExecutable(test_paths::DataFolderChild())
                             : test_paths::DataFolderChild());
  words.push_back(programFolder);
  words.push_back(installedFolder);
  if (find) words.push_back("find");
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipeEnds[2], errorEnds[2];
  if (::pipe(pipeEnds) != 0 || ::pipe(errorEnds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(errorEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::close(errorEnds[0]);
    ::close(errorEnds[1]);
    // Folders are made as the player's umask says; the usual one here.
    ::umask(022);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  ::close(errorEnds[1]);
  ChildResult result;
  char buffer[512];
  ssize_t got;
  // Both are a line or two, far below what a pipe holds, so one after the other cannot block.
  while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  while ((got = ::read(errorEnds[0], buffer, sizeof buffer)) > 0) result.errors.append(buffer, got);
  ::close(pipeEnds[0]);
  ::close(errorEnds[0]);
  ::waitpid(pid, &result.status, 0);
  while (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
  return result;
}

void MakeFolder(const std::string& path, mode_t mode, uid_t owner) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
}

void MakeFileWith(const std::string& path, const std::string& bytes, mode_t mode, uid_t owner) {
  WriteBytes(path, bytes);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
}

void MakeFile(const std::string& path, mode_t mode, uid_t owner) {
  MakeFileWith(path, "seria=5\r\n", mode, owner);
}

class FilesFolderAsPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "these cases need root to set up folders for another user";
    ::chmod(scratch_.path().c_str(), 0755);
    MakeFolder(home_, 0700, kNobody);
  }

  ChildResult AsPlayer(const std::string& programFolder, const std::string& home,
                       bool find = false) {
    return RunChild({"HOME=" + home}, true, programFolder, "/usr/games", find);
  }

  // Runs the child as the player with nothing yet in their home, and checks that the files' home
  // is the data folder, started from copies of the folder's settings and journal.
  void ExpectDataFolderStartedFrom(const std::string& folder, const std::string& settings,
                                   const std::string& journal, const char* name) {
    std::filesystem::remove_all(home_ + "/.local");
    const ChildResult result = AsPlayer(folder, home_);
    ASSERT_EQ(result.status, 0) << name;
    EXPECT_EQ(result.output, data_) << name;
    EXPECT_EQ(ReadBytes(data_ + "/Программа.ini"), settings) << name;
    EXPECT_EQ(ReadBytes(data_ + "/История.txt"), journal) << name;
  }

  ScratchFolder scratch_;
  const std::string home_ = scratch_ / "home";
  const std::string data_ = home_ + "/.local/share/schetovik";
};

// Folders where the files can be kept: the player's own (also with settings they made
// read-only), and one they may not write whose files they may.
TEST_F(FilesFolderAsPlayer, AFolderThatCanKeepTheFilesKeepsThem) {
  struct File {
    const char* name;
    mode_t mode;
    uid_t owner;
  };
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
    std::vector<File> files;
  } cases[] = {
      {"portable", 0755, kNobody, {}},
      {"locked", 0755, kNobody, {{"Программа.ini", 0444, kNobody}}},
      {"own files in a shared folder", 01777, 0, {{"Программа.ini", 0444, kNobody},
                                                  {"История.txt", 0644, kNobody}}},
      {"granted", 0755, 0, {{"Программа.ini", 0644, kNobody}, {"История.txt", 0644, kNobody}}},
  };
  for (const auto& c : cases) {
    const std::string folder = scratch_ / c.name;
    MakeFolder(folder, c.mode, c.owner);
    for (const File& file : c.files) MakeFile(folder + "/" + file.name, file.mode, file.owner);
    const ChildResult result = AsPlayer(folder, home_);
    ASSERT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.output, folder) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(home_ + "/.local"));
}

// An installed program's folder and a read-only medium: the data folder, made private to the
// player together with the missing parents.
TEST_F(FilesFolderAsPlayer, AFolderTheyCannotWriteSendsTheFilesToTheDataFolder) {
  const std::string installed = scratch_ / "installed";
  MakeFolder(installed, 0755, 0);
  const std::string medium = scratch_ / "medium";
  MakeFolder(medium, 0555, 0);
  MakeFile(medium + "/Программа.ini", 0444, 0);
  MakeFile(medium + "/История.txt", 0444, 0);
  for (const std::string& folder : {installed, medium}) {
    const ChildResult result = AsPlayer(folder, home_);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.output, data_) << folder;
  }
  for (const std::string& made : {home_ + "/.local", home_ + "/.local/share", data_}) {
    struct stat status;
    ASSERT_EQ(::stat(made.c_str(), &status), 0) << made;
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u) << made;
    EXPECT_EQ(status.st_uid, kNobody) << made;
  }
}

TEST_F(FilesFolderAsPlayer, XdgDataHomeNamesTheDataFolder) {
  const std::string installed = scratch_ / "installed";
  MakeFolder(installed, 0755, 0);
  const std::string dataHome = home_ + "/data";
  const ChildResult result =
      RunChild({"HOME=" + home_, "XDG_DATA_HOME=" + dataHome}, true, installed, "/usr/games");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.output, dataHome + "/schetovik");
  EXPECT_TRUE(std::filesystem::is_directory(dataHome + "/schetovik"));
}

// Without a data folder (none can be made, no home, a relative home) the files have no home:
// the game runs on its defaults, writes nothing, and says why in one line. The installed folder
// never becomes their home, whoever could write it.
TEST_F(FilesFolderAsPlayer, WithoutADataFolderNothingIsTheFilesHome) {
  const std::string installed = scratch_ / "installed";
  MakeFolder(installed, 0755, 0);
  const std::string foreignHome = scratch_ / "foreign";
  MakeFolder(foreignHome, 0755, 0);
  const struct {
    const char* what;
    std::vector<std::string> environment;
    bool asNobody;
  } cases[] = {
      {"a home the player cannot write", {"HOME=" + foreignHome}, true},
      {"no home but the password database's, which does not exist", {}, true},
      {"a relative home", {"HOME=home"}, true},
      {"root with a relative home", {"HOME=home", "XDG_DATA_HOME=data"}, false},
  };
  for (const auto& c : cases) {
    const ChildResult result = RunChild(c.environment, c.asNobody, installed, installed);
    ASSERT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.output, "") << c.what;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << c.what;
    EXPECT_NE(result.errors.find("defaults"), std::string::npos) << c.what << ": " << result.errors;
  }
  EXPECT_FALSE(std::filesystem::exists(foreignHome + "/.local"));
  EXPECT_TRUE(std::filesystem::is_empty(installed));
}

// Files the player cannot keep where they are (a read-only medium; another player's files in a
// folder the player may write): the data folder, started from copies of the readable files, so
// that the stored values and the history carry over. The files where they were stay untouched.
TEST_F(FilesFolderAsPlayer, FilesThatCannotBeKeptAreCopiedToTheDataFolder) {
  const std::string settings = "seria=2\r\n";
  const std::string journal = "masha :> 01.01.2024 10:00:00\r\n";
  const struct {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
    uid_t owner;
  } cases[] = {
      {"medium", 0555, 0444, 0},
      {"shared", 0777, 0644, 1234},
      {"sticky", 01777, 0644, 1234},
  };
  for (const auto& c : cases) {
    const std::string folder = scratch_ / c.name;
    MakeFolder(folder, c.folderMode, 0);
    MakeFileWith(folder + "/Программа.ini", settings, c.fileMode, c.owner);
    MakeFileWith(folder + "/История.txt", journal, c.fileMode, c.owner);
    ASSERT_NO_FATAL_FAILURE(ExpectDataFolderStartedFrom(folder, settings, journal, c.name));
    for (const char* name : {"/Программа.ini", "/История.txt"}) {
      struct stat status;
      ASSERT_EQ(::stat((data_ + name).c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, kNobody) << c.name << name;
    }
    EXPECT_EQ(ReadBytes(folder + "/Программа.ini"), settings) << c.name;
    EXPECT_EQ(ReadBytes(folder + "/История.txt"), journal) << c.name;

    // A data folder that holds the files already keeps them.
    WriteBytes(data_ + "/Программа.ini", "seria=9\r\n");
    const ChildResult again = AsPlayer(folder, home_);
    EXPECT_EQ(again.output, data_) << c.name;
    EXPECT_EQ(ReadBytes(data_ + "/Программа.ini"), "seria=9\r\n") << c.name;
  }
}

// The store reads and writes a file under any case of its name, so the choice judges that file:
// another user's ИСТОРИЯ.TXT that the player may not write, in a folder the player may, is the
// journal every append would fail on. The data folder is chosen and starts from its copy.
TEST_F(FilesFolderAsPlayer, AnotherCaseOfANameIsTheFileTheChoiceJudges) {
  const std::string settings = "seria=2\r\n";
  const std::string journal = "masha :> 01.01.2024 10:00:00\r\n";
  const struct {
    const char* name;
    const char* settingsName;
    const char* journalName;
  } cases[] = {
      {"journal", "Программа.ini", "ИСТОРИЯ.TXT"},
      {"settings", "ПРОГРАММА.INI", "История.txt"},
      {"both", "программа.ini", "история.txt"},
  };
  for (const auto& c : cases) {
    const std::string folder = scratch_ / c.name;
    MakeFolder(folder, 0777, 0);
    MakeFileWith(folder + "/" + c.settingsName, settings, 0644, 1234);
    MakeFileWith(folder + "/" + c.journalName, journal, 0644, 1234);
    ExpectDataFolderStartedFrom(folder, settings, journal, c.name);
  }
}

// A file under a link that every save refuses is no place to keep it, whatever the file the link
// leads to allows: the choice judges it as the save will. The player's own link to a cloud
// folder that is not mounted leads nowhere; another user's link in a folder all may write is
// one the save does not follow. The data folder is chosen for both; the player's own link to a
// file the player may write keeps the files where they are.
TEST_F(FilesFolderAsPlayer, ALinkEverySaveRefusesSendsTheFilesToTheDataFolder) {
  const std::string elsewhere = scratch_ / "elsewhere";
  MakeFolder(elsewhere, 0755, kNobody);
  MakeFile(elsewhere + "/История.txt", 0644, kNobody);
  const struct {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    std::string pointsTo;
    uid_t linkOwner;
    bool kept;
  } cases[] = {
      {"dangling", 0755, kNobody, scratch_ / "cloud/История.txt", kNobody, false},
      {"planted", 0777, 0, elsewhere + "/История.txt", 1234, false},
      {"own link", 0755, kNobody, elsewhere + "/История.txt", kNobody, true},
  };
  for (const auto& c : cases) {
    const std::string folder = scratch_ / c.name;
    MakeFolder(folder, c.folderMode, c.folderOwner);
    const std::string link = folder + "/История.txt";
    ASSERT_EQ(::symlink(c.pointsTo.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const ChildResult result = AsPlayer(folder, home_);
    ASSERT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.output, c.kept ? folder : data_) << c.name;
  }
  EXPECT_EQ(ReadBytes(elsewhere + "/История.txt"), "seria=5\r\n");
}

// A journal beside the program that this player may not read: the game's data folder starts its
// journal empty and says on stderr why the history stays behind; looking for the journal, as the
// results command does, finds that same data folder journal, and says the same.
TEST_F(FilesFolderAsPlayer, AJournalThePlayerCannotReadStaysBehindForTheGameAndTheResults) {
  const std::string medium = scratch_ / "medium";
  MakeFolder(medium, 0755, 0);
  MakeFile(medium + "/История.txt", 0600, 1234);
  ASSERT_EQ(::chmod(medium.c_str(), 0555), 0);

  const ChildResult found = AsPlayer(medium, home_, true);
  ASSERT_EQ(found.status, 0);
  EXPECT_EQ(found.output, data_ + "/История.txt");
  EXPECT_NE(found.errors.find("stays behind"), std::string::npos) << found.errors;
  EXPECT_FALSE(std::filesystem::exists(data_)) << "looking makes nothing";

  const ChildResult chosen = AsPlayer(medium, home_);
  ASSERT_EQ(chosen.status, 0);
  EXPECT_EQ(chosen.output, data_);
  EXPECT_NE(chosen.errors.find("stays behind"), std::string::npos) << chosen.errors;
  EXPECT_EQ(std::count(chosen.errors.begin(), chosen.errors.end(), '\n'), 1) << chosen.errors;
}

// Looking for the journal, as the results command does, finds the one the game would read, and
// makes and copies nothing on the way: a data folder not made yet is where the game would make
// it, and a journal the game would copy there is read where it is.
TEST_F(FilesFolderAsPlayer, LookingForTheJournalFindsTheGamesAndMakesNothing) {
  const std::string journal = "masha :> 01.01.2024 10:00:00\r\n";
  const std::string portable = scratch_ / "portable";
  MakeFolder(portable, 0755, kNobody);
  const std::string installed = scratch_ / "installed";
  MakeFolder(installed, 0755, 0);
  // A read-only medium with a journal, which the game copies to the data folder.
  const std::string medium = scratch_ / "medium";
  MakeFolder(medium, 0755, 0);
  WriteBytes(medium + "/История.txt", journal);
  ASSERT_EQ(::chmod(medium.c_str(), 0555), 0);
  const std::string mediumHome = scratch_ / "medium-home";
  MakeFolder(mediumHome, 0700, kNobody);
  const std::string mediumData = mediumHome + "/.local/share/schetovik";
  const std::string emptyHome = scratch_ / "empty-home";
  MakeFolder(emptyHome, 0700, kNobody);
  const std::string foreignHome = scratch_ / "foreign";
  MakeFolder(foreignHome, 0755, 0);
  // A file where the data folder would go: it cannot be made there.
  const std::string blockedHome = scratch_ / "blocked";
  MakeFolder(blockedHome, 0700, kNobody);
  for (const char* part : {"/.local", "/.local/share"}) {
    MakeFolder(blockedHome + part, 0700, kNobody);
  }
  MakeFile(blockedHome + "/.local/share/schetovik", 0644, kNobody);
  const struct {
    const char* what;
    std::string program, home, expected;
    std::function<void()> before;  // what the player's folders hold before the look
  } cases[] = {
      {"portable", portable, home_, portable + "/История.txt", [] {}},
      {"installed, no data folder yet", installed, home_, data_ + "/История.txt", [] {}},
      {"installed, the data folder made", installed, home_, data_ + "/История.txt", [] {}},
      {"a medium, no data folder yet", medium, mediumHome, medium + "/История.txt", [] {}},
      {"a medium, its journal copied", medium, mediumHome, mediumData + "/История.txt", [] {}},
      {"a medium, an empty data folder", medium, emptyHome, medium + "/История.txt",
       [&] {
         for (const char* part : {"/.local", "/.local/share", "/.local/share/schetovik"}) {
           MakeFolder(emptyHome + part, 0700, kNobody);
         }
       }},
      // Where no data folder can be had, the installed folder is never the files' home: the
      // game runs on its defaults and the lookup finds no journal either.
      {"installed, a home the player cannot write", installed, foreignHome, "", [] {}},
      {"installed, a file in the data folder's place", installed, blockedHome, "", [] {}},
  };
  for (const auto& c : cases) {
    c.before();
    const std::string data = c.home + "/.local/share/schetovik";
    const bool madeBefore = std::filesystem::exists(data);
    const bool journalBefore = std::filesystem::exists(data + "/История.txt");
    const ChildResult found = AsPlayer(c.program, c.home, true);
    ASSERT_EQ(found.status, 0) << c.what;
    EXPECT_EQ(found.output, c.expected) << c.what;
    EXPECT_EQ(std::filesystem::exists(data), madeBefore) << c.what;
    EXPECT_EQ(std::filesystem::exists(data + "/История.txt"), journalBefore) << c.what;
    // The game's own choice: the journal found lies in its folder, or is the one it copies.
    const ChildResult chosen = AsPlayer(c.program, c.home);
    ASSERT_EQ(chosen.status, 0) << c.what;
    if (c.expected.empty()) {
      EXPECT_EQ(chosen.output, "") << c.what;
    } else {
      EXPECT_EQ(ReadBytes(chosen.output + "/История.txt"), ReadBytes(c.expected)) << c.what;
    }
  }
  EXPECT_EQ(ReadBytes(mediumData + "/История.txt"), journal);
}

// Root may write the installed folder, yet it is the package's; also when it is named through
// a symbolic link.
TEST_F(FilesFolderAsPlayer, TheInstalledFolderIsNeverTheFilesHomeEvenForRoot) {
  const std::string installed = scratch_ / "installed";
  MakeFolder(installed, 0755, 0);
  const std::string link = scratch_ / "games";
  ASSERT_EQ(::symlink(installed.c_str(), link.c_str()), 0);
  const std::string rootHome = scratch_ / "roothome";
  MakeFolder(rootHome, 0700, 0);
  for (const std::string& named : {installed, link}) {
    const ChildResult result = RunChild({"HOME=" + rootHome}, false, installed, named);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.output, rootHome + "/.local/share/schetovik") << named;
  }
  const ChildResult elsewhere = RunChild({"HOME=" + rootHome}, false, installed, "/usr/games");
  ASSERT_EQ(elsewhere.status, 0);
  EXPECT_EQ(elsewhere.output, installed);
}

}  // namespace
