#include "core/storage/journal_writer.h"

#include "core/base/win1251.h"
#include "core/storage/history_journal.h"
#include "core/storage/text_file_store.h"

#include <cstdio>
#include <utility>

JournalWriter::JournalWriter(std::string path) : path_(std::move(path)) {}

JournalWriter::JournalWriter(std::string path, std::string toCopy)
    : path_(std::move(path)), toCopy_(std::move(toCopy)) {}

FileStatus JournalWriter::Append(const std::string& line) {
  const bool waitOutHolds = pending_.empty();
  pending_.push_back(line);
  const FileStatus status = WritePending(waitOutHolds);
  if (!pending_.empty() && onWaiting_) onWaiting_();
  return status;
}

bool JournalWriter::RetryPending() {
  if (!pending_.empty()) WritePending(/*waitOutHolds=*/false);
  return pending_.empty();
}

bool JournalWriter::FinalAttempt() {
  if (!pending_.empty()) WritePending(/*waitOutHolds=*/true);
  return pending_.empty();
}

int JournalWriter::retryIntervalMs() const {
  return last_ == FileStatus::kHeld ? kHeldRetryIntervalMs : kRetryIntervalMs;
}

FileStatus JournalWriter::WritePending(bool waitOutHolds) {
  // Where the files have no home nothing is written by design, and start-up has said so.
  if (path_.empty()) {
    pending_.clear();
    return last_ = FileStatus::kRefused;
  }
  if (!toCopy_.empty()) {
    const FileStatus copied = CopyTextFile(toCopy_, path_, waitOutHolds);
    // Held, no room, a failing disk: the history is copied later, and the lines wait behind it,
    // so that they land after it.
    if (Passes(copied)) return last_ = copied;
    // This player may not read the history: it stays behind for good, and the journal here
    // starts without it. Nothing to copy, or a journal already there: nothing to wait for.
    if (copied != FileStatus::kDone && copied != FileStatus::kMissing &&
        copied != FileStatus::kNameTaken) {
      std::fprintf(stderr, "schetovik: %s\n", HistoryLeftBehindNote(toCopy_, path_).c_str());
    }
    toCopy_.clear();
  }
  last_ = AppendJournalLines(path_, pending_, waitOutHolds);
  if (last_ == FileStatus::kDone) pending_.clear();
  return last_;
}

std::vector<std::string> JournalWriter::PendingReport() const {
  std::vector<std::string> report;
  const std::string why = toCopy_.empty() ? DescribeFileStatus(last_)
                                          : std::string("its history waits to be copied: ") +
                                                DescribeFileStatus(last_);
  for (const std::string& line : pending_) {
    report.push_back("schetovik: not written to " + path_ + " (" + why +
                     "): " + FromWin1251(line).toStdString());
  }
  return report;
}
