#include "platform/system/folder_entries.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct EntryCase {
  const char* name;
  int expected;  // -1: not listed
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

// The entries as an ordinary user who owns them lists them (root may write anything, so for
// root only the missing owner's write permission makes a file read-only), or why they could not
// be listed.
struct Listing {
  std::map<std::string, int> attributes;
  std::string failure;
};

Listing ListAsOrdinaryUser() {
  Listing listing;
  ScratchFolder f;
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
  if (RunningAsRoot()) {
    for (const auto& entry : std::filesystem::directory_iterator(f.path())) {
      ::lchown(entry.path().c_str(), 65534, 65534);
    }
  }
  ChildProcess child({"attributes", f.path()}, /*asNobody=*/true);
  std::istringstream lines(child.ReadAll());
  if (const int status = child.Wait(); status != 0) {
    listing.failure = "the listing child ended with " + std::to_string(status);
    return listing;
  }
  std::string line;
  while (std::getline(lines, line)) {
    const auto tab = line.find('\t');
    listing.attributes[line.substr(0, tab)] = std::stoi(line.substr(tab + 1), nullptr, 16);
  }
  return listing;
}

class FolderEntriesTable : public ::testing::TestWithParam<EntryCase> {
 protected:
  // Listed once for all cases. Done here rather than in a suite set-up: a suite set-up that
  // fails is reported as skipped cases, and a listing that could not be made must fail them.
  void SetUp() override {
    static const Listing listing = ListAsOrdinaryUser();
    ASSERT_EQ(listing.failure, "");
    listed_ = &listing.attributes;
  }
  const std::map<std::string, int>* listed_ = nullptr;
};

TEST_P(FolderEntriesTable, MapsFileKindsOntoWindowsAttributes) {
  const auto found = listed_->find(GetParam().name);
  const int attributes = found == listed_->end() ? -1 : found->second;
  EXPECT_EQ(attributes, GetParam().expected) << GetParam().name;
}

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
  // Without its owner's write permission a file is read-only for whoever asks, root included.
  WriteBytes(folder / "readonly", "x");
  ::chmod((folder / "readonly").c_str(), 0466);
  EXPECT_EQ(AttributesOfPath(folder / "readonly"), 0x21u);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadFolderEntries(folder.path(), entries));
  for (const FolderEntry& entry : entries) {
    if (entry.name == "readonly") {
      EXPECT_EQ(entry.attributes, 0x21u);
    }
  }
  EXPECT_EQ(AttributesOfPath("/dev/null"), 0x40u);
  EXPECT_EQ(AttributesOfPath(folder.path()), 0x10u);
  EXPECT_EQ(AttributesOfPath(folder / "dangling"), std::nullopt);
  EXPECT_TRUE(PathNamesAnything(folder / "dangling"));
  EXPECT_FALSE(PathNamesAnything(folder / "nowhere"));
}

}  // namespace
