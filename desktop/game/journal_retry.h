// The journal's writer on the event loop: lines that wait for a journal held by another process
// are retried by a timer of its own, and what still waits when the program ends is told.
#pragma once

#include "core/storage/journal_writer.h"

#include <QObject>

#include <functional>
#include <string>

class QTimer;

class JournalRetry : public QObject {
 public:
  // Retries for writer, which must outlive this object, from the moment an Append leaves lines
  // waiting. report gets one line per journal line still waiting at the end (stderr when
  // empty). Finish runs when the application quits, after the closing fade.
  explicit JournalRetry(JournalWriter& writer, QObject* parent = nullptr,
                        std::function<void(const std::string&)> report = nullptr);
  ~JournalRetry() override;

  // One last attempt for the waiting lines, then each one still waiting is reported.
  void Finish();

  QTimer* timer() const { return timer_; }

 private:
  void Retry();

  JournalWriter& writer_;
  QTimer* const timer_;
  std::function<void(const std::string&)> report_;
};
