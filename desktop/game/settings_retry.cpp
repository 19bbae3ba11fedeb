/*
 * Ticks a timer until the settings file's stored values are known; only the tick whose own retry
 * succeeds passes them to play_.
 */
#include "desktop/game/settings_retry.h"

#include <QTimer>

#include <utility>

SettingsRetry::SettingsRetry(SettingsFile& settings,
                             std::function<void(const GameParameters&)> play, QObject* parent)
    : QObject(parent), settings_(settings), play_(std::move(play)), timer_(new QTimer(this)) {
  timer_->setInterval(kRetryIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { Retry(); });
  if (!settings_.storedValuesKnown()) timer_->start();
}

void SettingsRetry::Retry() {
  // Read meanwhile by the parameters dialog, or now.
  if (settings_.storedValuesKnown()) {
    timer_->stop();
    return;
  }
  if (settings_.RetryStoredValues()) {
    // Stopped before play_ runs, so no further tick arrives even if that callback runs an event
    // loop.
    timer_->stop();
    play_(settings_.ReadGameParameters());
  }
}
