// The history journal's lines, written in the order of the events even when another process
// holds the journal for longer than one append's attempts: such a line waits here, every later
// line waits behind it, and a retry from the caller's timer writes them once the journal is free.
#pragma once

#include "core/base/line_list.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class JournalWriter {
 public:
  // The caller's timer calls RetryPending no more often than this while lines wait.
  static constexpr int kRetryIntervalMs = 100;

  explicit JournalWriter(std::string path);
  // A journal whose history is still to be copied to path (held by another program at
  // start-up, or no room for it there): until the copy is made, nothing is written to path;
  // every write first tries the copy. The lines wait while it is held, and are lost while there
  // is no room (as on any full disk), the copy staying due. A journal that cannot be copied for
  // good is reported on stderr, and path starts without it.
  JournalWriter(std::string path, std::string toCopy);
  const std::string& path() const { return path_; }
  // True while the history waits to be copied: path must not be made meanwhile.
  bool waitsForCopy() const { return !toCopy_.empty(); }
  // The journal that holds the player's history now: the one the history waits in while it
  // waits to be copied, path otherwise.
  const std::string& historyNow() const { return toCopy_.empty() ? path_ : toCopy_; }

  enum class Result {
    kWritten,  // in the journal, after every earlier line
    kWaiting,  // another process holds the journal: the line waits for a retry
    kFailed,   // the journal cannot take it (no room, a file-size limit, a read-only file): lost,
               // and told on stderr, one line each with the journal's name and the line's text
  };

  // Adds line after those still waiting. With none waiting it gets the attempts and pauses of
  // every append, which wait out a short hold. Behind waiting lines it gets one attempt without
  // a pause, together with them: the journal is known to be held, and the window must not wait.
  Result Append(const std::string& line);
  // One attempt without a pause for every waiting line at once, in order. True when no line
  // waits any more: written, or lost to an error other than a hold (as any line is).
  bool RetryPending();

  // Called whenever an Append leaves lines waiting: the caller's timer starts retrying then.
  void setOnWaiting(std::function<void()> onWaiting) { onWaiting_ = std::move(onWaiting); }

  const LineList& pending() const { return pending_; }
  // For the end of the program: one line per line still waiting, naming the journal and giving
  // the line's text (UTF-8), so that no line is dropped unseen. Empty when none waits.
  std::vector<std::string> PendingReport() const;

 private:
  Result WritePending(bool waitOutHolds);
  // Drops the waiting lines, telling each on stderr.
  Result LosePending();

  std::string path_;
  std::string toCopy_;
  LineList pending_;
  std::function<void()> onWaiting_;
};
