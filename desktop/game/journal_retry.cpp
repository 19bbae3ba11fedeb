#include "desktop/game/journal_retry.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <utility>

JournalRetry::JournalRetry(JournalWriter& writer, QObject* parent,
                           std::function<void(const std::string&)> report)
    : QObject(parent), writer_(writer), timer_(new QTimer(this)), report_(std::move(report)) {
  timer_->setInterval(JournalWriter::kRetryIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { Retry(); });
  writer_.setOnWaiting([this] { timer_->start(); });
  // The program ends when the closing fade ends; until then the timer goes on retrying.
  if (QCoreApplication* const app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { Finish(); });
  }
}

JournalRetry::~JournalRetry() { writer_.setOnWaiting(nullptr); }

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
