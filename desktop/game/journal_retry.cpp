#include "desktop/game/journal_retry.h"

#include "core/base/win1251.h"
#include "desktop/widgets/message_box.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <utility>

JournalRetry::JournalRetry(JournalWriter& writer, QObject* parent,
                           std::function<void(const std::string&)> report)
    : QObject(parent), writer_(writer), timer_(new QTimer(this)), report_(std::move(report)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { Retry(); });
  writer_.setOnWaiting([this] { StartTimer(); });
  // The program ends when the closing fade ends; until then the timer goes on retrying.
  if (QCoreApplication* const app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { Finish(); });
  }
}

JournalRetry::~JournalRetry() { writer_.setOnWaiting(nullptr); }

void JournalRetry::StartTimer() {
  // Each retry waits as long as what kept the lines out asks for: a hold, a few milliseconds,
  // as another copy's own attempts do; anything else, a tenth of a second.
  timer_->start(writer_.retryIntervalMs());
}

void JournalRetry::Retry() {
  if (!writer_.RetryPending()) StartTimer();
}

void JournalRetry::TellBeforeFade(
    const std::function<void(const std::vector<std::string>& lines)>& tell) {
  if (writer_.FinalAttempt()) {
    timer_->stop();
    return;
  }
  tell(writer_.pending());
  StartTimer();
}

void JournalRetry::Finish() {
  timer_->stop();
  // One attempt only: the player has been told, and the program must not linger.
  writer_.RetryPending();
  for (const std::string& line : writer_.PendingReport()) {
    if (report_) {
      report_(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
}

void ShowUnwrittenJournalLines(const std::vector<std::string>& lines) {
  std::string text = Win1251(
      "Эти строки не удалось записать в журнал истории (файл занят другой программой, на диске "
      "нет места или файл недоступен для записи):");
  for (const std::string& line : lines) text += "\r" + line;
  ShowMessageBox("", text);
}
