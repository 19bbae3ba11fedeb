#include "desktop/game/journal_retry.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <utility>

JournalRetry::JournalRetry(std::string path, QObject* parent,
                           std::function<void(const std::string&)> report)
    : QObject(parent), writer_(std::move(path)), timer_(new QTimer(this)), report_(std::move(report)) {
  timer_->setInterval(JournalWriter::kRetryIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { Retry(); });
  // The program ends when the closing fade ends; until then the timer goes on retrying.
  if (QCoreApplication* const app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { Finish(); });
  }
}

void JournalRetry::Append(const std::string& line) {
  if (writer_.Append(line) == JournalWriter::Result::kWaiting) timer_->start();
}

void JournalRetry::Retry() {
  if (writer_.RetryPending()) timer_->stop();
}

void JournalRetry::Finish() {
  timer_->stop();
  writer_.RetryPending();
  for (const std::string& line : writer_.PendingReport()) {
    if (report_) {
      report_(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
}
