// The journal's writer on the event loop: lines that wait for the journal (held by another
// process, no room, a history still to be copied) are retried by a timer of its own, what still
// waits when the game window closes is told to the player, and what waits at the very end is
// told on stderr.
#pragma once

#include "core/storage/journal_writer.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QTimer;

class JournalRetry : public QObject {
 public:
  // Retries for writer, which must outlive this object, from the moment an Append leaves lines
  // waiting, at the pace the writer asks for. report gets one line per journal line still
  // waiting at the end (stderr when empty). Finish runs when the application quits, after the
  // closing fade.
  explicit JournalRetry(JournalWriter& writer, QObject* parent = nullptr,
                        std::function<void(const std::string&)> report = nullptr);
  ~JournalRetry() override;

  // Before the closing fade: the last attempts (with the pauses of every append), then the
  // lines still waiting go to tell, the player's message box, with why. The timer goes on
  // trying through the fade.
  void TellBeforeFade(const std::function<void(const std::vector<std::string>& lines)>& tell);
  // One last attempt for the waiting lines, then each one still waiting is reported.
  void Finish();

  QTimer* timer() const { return timer_; }

 private:
  void Retry();
  void StartTimer();

  JournalWriter& writer_;
  QTimer* const timer_;
  std::function<void(const std::string&)> report_;
};

// The player's message box for lines that the journal could not take by the end of the game.
void ShowUnwrittenJournalLines(const std::vector<std::string>& lines);
