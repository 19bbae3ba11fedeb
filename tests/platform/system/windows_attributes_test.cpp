// The attribute bits that Windows reports for an entry, as the program sees them, and whether the
// file store then takes the entry for a file. Wine reports the archive bit on every file and no
// reparse point for a link, so only this table shows what the other values become on a real
// Windows.
#include "core/storage/program_paths.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

namespace {

// Windows' own values of the bits the table uses.
constexpr std::uint32_t kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kDirectory = 0x10,
                        kArchive = 0x20, kDevice = 0x40, kNormal = 0x80, kTemporary = 0x100,
                        kSparse = 0x200, kReparsePoint = 0x400, kCompressed = 0x800,
                        kOffline = 0x1000, kNotContentIndexed = 0x2000, kEncrypted = 0x4000,
                        kPinned = 0x80000, kUnpinned = 0x100000, kRecallOnOpen = 0x40000,
                        kRecallOnDataAccess = 0x400000;

// Reparse tags: links to another name (IsReparseTagNameSurrogate) and data kept elsewhere.
constexpr std::uint32_t kSymbolicLinkTag = 0xA000000C, kMountPointTag = 0xA0000003,
                        kCloudTag = 0x9000001A, kDeduplicationTag = 0x80000013;
constexpr std::uint32_t kNoTag = 0;
constexpr std::optional<std::uint32_t> kNowhere = std::nullopt;

struct ReportedCase {
  const char* what;
  std::uint32_t reported;                // as FindFirstFileW gives it
  std::uint32_t tag;                     // its reparse tag (dwReserved0)
  std::optional<std::uint32_t> target;   // what a link leads to, as the system reports it
  std::optional<std::uint32_t> seen;     // as the program sees it; nothing: left out
  bool file;                             // taken for a present file
};

void PrintTo(const ReportedCase& c, std::ostream* out) { *out << c.what; }

class WindowsAttributes : public ::testing::TestWithParam<ReportedCase> {};

TEST_P(WindowsAttributes, AreTheReportedValueAndAdmittedByTheTable) {
  const ReportedCase& c = GetParam();
  const auto seen = AttributesFromWindows(c.reported, c.tag, c.target);
  EXPECT_EQ(seen, c.seen) << std::hex << "reported 0x" << c.reported;
  EXPECT_EQ(seen && IntegerInList(*seen, AdmittedFileAttributes()), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Reported, WindowsAttributes,
    ::testing::Values(
        // Files as they are mostly found: written since the last backup.
        ReportedCase{"archive", kArchive, kNoTag, kNowhere, kArchive, true},
        ReportedCase{"archive_readonly", kArchive | kReadOnly, kNoTag, kNowhere,
                     kArchive | kReadOnly, true},
        ReportedCase{"archive_hidden_system", kArchive | kHidden | kSystem, kNoTag, kNowhere,
                     kArchive | kHidden | kSystem, true},
        ReportedCase{"archive_temporary", kArchive | kTemporary, kNoTag, kNowhere,
                     kArchive | kTemporary, true},
        ReportedCase{"archive_compressed_unindexed", kArchive | kCompressed | kNotContentIndexed,
                     kNoTag, kNowhere, kArchive | kCompressed | kNotContentIndexed, true},
        // The archive bit cleared (attrib -a, robocopy /M): the combinations the table holds.
        ReportedCase{"normal", kNormal, kNoTag, kNowhere, kNormal, true},
        ReportedCase{"system", kSystem, kNoTag, kNowhere, kSystem, true},
        ReportedCase{"compressed", kCompressed, kNoTag, kNowhere, kCompressed, true},
        ReportedCase{"readonly", kReadOnly, kNoTag, kNowhere, kReadOnly, true},
        ReportedCase{"hidden_system_unindexed", kHidden | kSystem | kNotContentIndexed, kNoTag,
                     kNowhere, kHidden | kSystem | kNotContentIndexed, true},
        // ... and those it leaves out.
        ReportedCase{"not_content_indexed", kNotContentIndexed, kNoTag, kNowhere,
                     kNotContentIndexed, false},
        ReportedCase{"compressed_readonly", kCompressed | kReadOnly, kNoTag, kNowhere,
                     kCompressed | kReadOnly, false},
        ReportedCase{"normal_readonly", kNormal | kReadOnly, kNoTag, kNowhere,
                     kNormal | kReadOnly, false},
        // Encrypted, offline, sparse: never a file of ours.
        ReportedCase{"encrypted", kArchive | kEncrypted, kNoTag, kNowhere, kArchive | kEncrypted,
                     false},
        ReportedCase{"offline", kArchive | kOffline, kNoTag, kNowhere, kArchive | kOffline, false},
        ReportedCase{"sparse", kArchive | kSparse, kNoTag, kNowhere, kArchive | kSparse, false},
        // A synced folder's cloud placeholders and a deduplicated file: reparse points that are
        // no links, seen as reported.
        ReportedCase{"cloud", kArchive | kReparsePoint | kOffline | kRecallOnDataAccess, kCloudTag,
                     kNowhere, kArchive | kReparsePoint | kOffline | kRecallOnDataAccess, false},
        ReportedCase{"cloud_pinned", kArchive | kReparsePoint | kPinned, kCloudTag, kArchive,
                     kArchive | kReparsePoint | kPinned, false},
        ReportedCase{"deduplicated", kArchive | kReparsePoint | kSparse, kDeduplicationTag,
                     kNowhere, kArchive | kReparsePoint | kSparse, false},
        // Links: seen as what they lead to, left out when they lead nowhere.
        ReportedCase{"link_to_file", kArchive | kReparsePoint, kSymbolicLinkTag, kArchive,
                     kArchive, true},
        ReportedCase{"link_to_readonly_file", kReparsePoint, kSymbolicLinkTag,
                     kArchive | kReadOnly, kArchive | kReadOnly, true},
        ReportedCase{"dangling_link", kArchive | kReparsePoint, kSymbolicLinkTag, kNowhere,
                     kNowhere, false},
        ReportedCase{"link_to_folder", kDirectory | kReparsePoint, kSymbolicLinkTag, kDirectory,
                     kDirectory, false},
        ReportedCase{"junction", kDirectory | kReparsePoint, kMountPointTag, kDirectory,
                     kDirectory, false},
        // Never a file: folders and devices, whatever else they carry.
        ReportedCase{"directory", kDirectory, kNoTag, kNowhere, kDirectory, false},
        ReportedCase{"directory_archive", kDirectory | kArchive, kNoTag, kNowhere,
                     kDirectory | kArchive, false},
        ReportedCase{"hidden_system_directory", kDirectory | kHidden | kSystem, kNoTag, kNowhere,
                     kDirectory | kHidden | kSystem, false},
        ReportedCase{"device", kDevice, kNoTag, kNowhere, kDevice, false},
        ReportedCase{"device_archive", kDevice | kArchive, kNoTag, kNowhere, kDevice | kArchive,
                     false}));

}  // namespace
