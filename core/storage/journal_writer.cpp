#include "core/storage/journal_writer.h"

#include "core/base/win1251.h"
#include "core/storage/history_journal.h"

#include <cstdio>
#include <utility>

JournalWriter::JournalWriter(std::string path) : path_(std::move(path)) {}

JournalWriter::JournalWriter(std::string path, std::string toCopy)
    : path_(std::move(path)), toCopy_(std::move(toCopy)) {}

JournalWriter::Result JournalWriter::Append(const std::string& line) {
  const bool waitOutHolds = pending_.empty();
  pending_.push_back(line);
  const Result result = WritePending(waitOutHolds);
  if (result == Result::kWaiting && onWaiting_) onWaiting_();
  return result;
}

bool JournalWriter::RetryPending() {
  if (!pending_.empty()) WritePending(/*waitOutHolds=*/false);
  return pending_.empty();
}

JournalWriter::Result JournalWriter::WritePending(bool waitOutHolds) {
  if (!toCopy_.empty()) {
    switch (CopyTextFileTelling(toCopy_, path_, waitOutHolds)) {
      case CopyOutcome::kHeld:
        return Result::kWaiting;
      case CopyOutcome::kNotNow:
        // No room for the history (or a read failed): no room for the lines either. They are
        // lost as on any full disk; the history is not, and the next line tries its copy again.
        return LosePending();
      case CopyOutcome::kUnreadable:
      case CopyOutcome::kFailed:
        std::fprintf(stderr, "schetovik: %s\n", HistoryLeftBehindNote(toCopy_, path_).c_str());
        break;
      case CopyOutcome::kCopied:
      case CopyOutcome::kNothing:
        break;
    }
    toCopy_.clear();
  }
  switch (AppendJournalLines(path_, pending_, waitOutHolds)) {
    case WriteOutcome::kWritten:
      pending_.clear();
      return Result::kWritten;
    case WriteOutcome::kHeld:
      return Result::kWaiting;
    case WriteOutcome::kFailed:
      break;
  }
  // Only a hold passes by itself; any other failure would fail again, as a single line always
  // has.
  return LosePending();
}

JournalWriter::Result JournalWriter::LosePending() {
  // Where the files have no home nothing is written by design, and start-up has said so.
  if (!path_.empty()) {
    for (const std::string& line : pending_) {
      std::fprintf(stderr, "schetovik: not written to %s, which cannot take it: %s\n",
                   path_.c_str(), FromWin1251(line).toStdString().c_str());
    }
  }
  pending_.clear();
  return Result::kFailed;
}

std::vector<std::string> JournalWriter::PendingReport() const {
  std::vector<std::string> report;
  for (const std::string& line : pending_) {
    report.push_back("schetovik: not written to " + path_ +
                     ", held by another program: " + FromWin1251(line).toStdString());
  }
  return report;
}
