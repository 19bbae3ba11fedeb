// The journal's writer on the event loop: a line that waits for a journal held by another
// process is retried by a timer of its own, and what still waits when the program ends is told.
#pragma once

#include "core/storage/journal_writer.h"

#include <QObject>

#include <functional>
#include <string>

class QTimer;

class JournalRetry : public QObject {
 public:
  // report gets one line per journal line still waiting at the end (stderr when empty). Finish
  // runs when the application quits, after the closing fade.
  explicit JournalRetry(std::string path, QObject* parent = nullptr,
                        std::function<void(const std::string&)> report = nullptr);

  // JournalWriter::Append; a line that waits starts the timer.
  void Append(const std::string& line);
  // One last attempt for the waiting lines, then each one still waiting is reported.
  void Finish();

  const JournalWriter& writer() const { return writer_; }
  QTimer* timer() const { return timer_; }

 private:
  void Retry();

  JournalWriter writer_;
  QTimer* const timer_;
  std::function<void(const std::string&)> report_;
};
