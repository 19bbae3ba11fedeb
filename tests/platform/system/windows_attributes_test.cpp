// The attribute bits that Windows reports for an entry, as the program sees them, and whether the
// file store then takes the entry for a file. Wine reports the archive bit on every file, so only
// this table shows what a file without it becomes on a real Windows.
#include "core/storage/program_paths.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace {

// Windows' own values of the bits the table uses.
constexpr std::uint32_t kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kDirectory = 0x10,
                        kArchive = 0x20, kDevice = 0x40, kNormal = 0x80, kTemporary = 0x100,
                        kSparse = 0x200, kReparsePoint = 0x400, kCompressed = 0x800,
                        kOffline = 0x1000, kNotContentIndexed = 0x2000, kEncrypted = 0x4000,
                        kPinned = 0x80000, kUnpinned = 0x100000, kRecallOnOpen = 0x40000,
                        kRecallOnDataAccess = 0x400000;

struct ReportedCase {
  const char* what;
  std::uint32_t reported;  // as FindFirstFileW gives it
  std::uint32_t seen;      // as the program sees it
  bool file;               // taken for a present file
};

void PrintTo(const ReportedCase& c, std::ostream* out) { *out << c.what; }

class WindowsAttributes : public ::testing::TestWithParam<ReportedCase> {};

TEST_P(WindowsAttributes, KeepPlainFilesAndOnlyThem) {
  const ReportedCase& c = GetParam();
  const std::uint32_t seen = AttributesFromWindows(c.reported);
  EXPECT_EQ(seen, c.seen) << std::hex << "reported 0x" << c.reported;
  EXPECT_EQ(IntegerInList(seen, AdmittedFileAttributes()), c.file) << std::hex << "0x" << seen;
}

INSTANTIATE_TEST_SUITE_P(
    Reported, WindowsAttributes,
    ::testing::Values(
        // Files as they are mostly found: written since the last backup.
        ReportedCase{"archive", kArchive, kArchive, true},
        ReportedCase{"archive_readonly", kArchive | kReadOnly, kArchive | kReadOnly, true},
        ReportedCase{"archive_hidden_system", kArchive | kHidden | kSystem, kArchive | kHidden,
                     true},
        ReportedCase{"archive_temporary", kArchive | kTemporary, kArchive, true},
        ReportedCase{"archive_compressed_unindexed", kArchive | kCompressed | kNotContentIndexed,
                     kArchive, true},
        // The archive bit cleared (attrib -a, robocopy /M): still the player's files.
        ReportedCase{"normal", kNormal, kArchive, true},
        ReportedCase{"system", kSystem, kArchive, true},
        ReportedCase{"compressed", kCompressed, kArchive, true},
        ReportedCase{"not_content_indexed", kNotContentIndexed, kArchive, true},
        ReportedCase{"encrypted", kEncrypted, kArchive, true},
        ReportedCase{"readonly", kReadOnly, kReadOnly, true},
        ReportedCase{"hidden_system", kHidden | kSystem, kHidden, true},
        ReportedCase{"compressed_readonly", kCompressed | kReadOnly, kReadOnly, true},
        // A synced folder's cloud placeholders, with and without the archive bit.
        ReportedCase{"cloud_archive", kArchive | kOffline | kRecallOnDataAccess | kUnpinned,
                     kArchive, true},
        ReportedCase{"cloud_pinned", kPinned | kRecallOnOpen, kArchive, true},
        ReportedCase{"sparse", kSparse, kArchive, true},
        // Never a file: folders and devices, whatever else they carry.
        ReportedCase{"directory", kDirectory, kDirectory, false},
        ReportedCase{"directory_archive", kDirectory | kArchive, kDirectory | kArchive, false},
        ReportedCase{"directory_link", kDirectory | kReparsePoint, kDirectory, false},
        ReportedCase{"directory_normal", kDirectory | kNormal, kDirectory, false},
        ReportedCase{"hidden_system_directory", kDirectory | kHidden | kSystem,
                     kDirectory | kHidden, false},
        ReportedCase{"device", kDevice, kDevice, false},
        ReportedCase{"device_archive", kDevice | kArchive, kDevice | kArchive, false}));

}  // namespace
