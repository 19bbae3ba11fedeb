// Stored settings that could not be read at start-up (held by another program, their copy into
// the data folder not made yet) are read as soon as they can be, while the game runs: a timer
// tries again, and the game plays them from then on.
#pragma once

#include "core/game/game_parameters.h"
#include "core/storage/settings_file.h"

#include <QObject>

#include <functional>

class QTimer;

class SettingsRetry : public QObject {
 public:
  // How often the stored values are tried while they cannot be read.
  static constexpr int kRetryIntervalMs = 250;

  // settings must outlive this object; play gets the stored values once they are read. The
  // timer runs only while they are not known.
  SettingsRetry(SettingsFile& settings, std::function<void(const GameParameters&)> play,
                QObject* parent = nullptr);

  QTimer* timer() const { return timer_; }

 private:
  void Retry();

  SettingsFile& settings_;
  std::function<void(const GameParameters&)> play_;
  QTimer* const timer_;
};
