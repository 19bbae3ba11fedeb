/*
 * Checks how file kinds and permissions on a POSIX disk turn into Windows attribute bits. The
 * suite builds one folder of sample entries, has a child process list it, and parses the output
 * into a map that the table's cases share. A separate test asks for the attributes of single paths
 * directly, without the child.
 */
#include "platform/folder_entries.h"

#include "tests/storage_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The value is a signed int so that -1 can stand beside the attribute bits.
struct EntryCase {
  const char* name;
  int expected;  // -1: not listed
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class FolderEntriesTable : public ::testing::TestWithParam<EntryCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    const ScratchFolder& f = *folder_;
    WriteBytes(f / "plain", "x");
    WriteBytes(f / ".hidden", "x");
    WriteBytes(f / "readonly", "x");
    ::chmod((f / "readonly").c_str(), 0444);
    WriteBytes(f / ".both", "x");
    ::chmod((f / ".both").c_str(), 0444);
    ::mkdir((f / "sub").c_str(), 0755);
    ::mkfifo((f / "pipe").c_str(), 0666);
    ::symlink((f / "plain").c_str(), (f / "link-to-plain").c_str());
    ::symlink((f / "sub").c_str(), (f / "link-to-sub").c_str());
    ::symlink((f / "nowhere").c_str(), (f / "dangling").c_str());

    // Listed by an ordinary user who owns the entries: root may write anything, so nothing
    // would read as read-only for root.
    if (RunningAsRoot()) {
      // lchown changes a link itself, not its target, so the dangling link can be handed over too.
      for (const auto& entry : std::filesystem::directory_iterator(f.path())) {
        ::lchown(entry.path().c_str(), 65534, 65534);
      }
    }
    ChildProcess child({"attributes", f.path()}, /*asNobody=*/true);
    std::istringstream listing(child.ReadAll());
    ASSERT_EQ(child.Wait(), 0);
    std::string line;
    // Each line is a name, a tab and the bits in hexadecimal: ".both", a tab and "23" is stored as
    // 0x23.
    while (std::getline(listing, line)) {
      const auto tab = line.find('\t');
      listed_[line.substr(0, tab)] = std::stoi(line.substr(tab + 1), nullptr, 16);
    }
  }
  static void TearDownTestSuite() { delete folder_; }

  // Static because SetUpTestSuite runs once, before the first case, while each case gets its own
  // fixture object.
  static ScratchFolder* folder_;
  static std::map<std::string, int> listed_;
};

ScratchFolder* FolderEntriesTable::folder_ = nullptr;
std::map<std::string, int> FolderEntriesTable::listed_;

TEST_P(FolderEntriesTable, MapsFileKindsOntoWindowsAttributes) {
  const auto found = listed_.find(GetParam().name);
  const int attributes = found == listed_.end() ? -1 : found->second;
  EXPECT_EQ(attributes, GetParam().expected) << GetParam().name;
}

// The bits add up: 0x20 archive, 0x02 hidden for a leading dot and 0x01 read-only make 0x23 for
// ".both". A folder is 0x10 and a pipe counts as a device, 0x40. Links show their target's bits.
INSTANTIATE_TEST_SUITE_P(Entries, FolderEntriesTable,
                         ::testing::Values(EntryCase{"plain", 0x20}, EntryCase{".hidden", 0x22},
                                           EntryCase{"readonly", 0x21}, EntryCase{".both", 0x23},
                                           EntryCase{"sub", 0x10}, EntryCase{"pipe", 0x40},
                                           EntryCase{"link-to-plain", 0x20},
                                           EntryCase{"link-to-sub", 0x10},
                                           EntryCase{"dangling", -1}, EntryCase{".", -1},
                                           EntryCase{"..", -1}));

TEST(AttributesOfPath, FollowsLinksAndKnowsDevices) {
  ScratchFolder folder;
  WriteBytes(folder / ".file", "x");
  ::symlink((folder / "nowhere").c_str(), (folder / "dangling").c_str());
  EXPECT_EQ(AttributesOfPath(folder / ".file"), 0x22u);
  EXPECT_EQ(AttributesOfPath("/dev/null"), 0x40u);
  EXPECT_EQ(AttributesOfPath(folder.path()), 0x10u);
  EXPECT_EQ(AttributesOfPath(folder / "dangling"), std::nullopt);
  // The two functions differ on a dangling link: the attributes need a target, while here the
  // link's own name is enough.
  EXPECT_TRUE(PathNamesAnything(folder / "dangling"));
  EXPECT_FALSE(PathNamesAnything(folder / "nowhere"));
}

}  // namespace
