// The history journal's lines, kept until they are written: a line that the journal cannot take
// now (another process holds it, there is no room, the history still waits to be copied into the
// data folder, the file refuses it) waits here, every later line waits behind it, and a retry
// from the caller's timer writes them, in the order of the events, once the journal takes them.
#pragma once

#include "core/base/line_list.h"
#include "platform/system/file_status.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class JournalWriter {
 public:
  // How often the caller's timer retries while lines wait. Behind a hold, as often as an append
  // of another copy of the program tries its own attempts (a pause of 0 to 9 ms), so that a
  // waiting line gets as fair a turn at the journal as a new one; behind anything else (no
  // room, a refusal), which no other copy's moment of luck ends, ten times a second.
  static constexpr int kHeldRetryIntervalMs = 5;
  static constexpr int kRetryIntervalMs = 100;

  explicit JournalWriter(std::string path);
  // A journal whose history is still to be copied to path (held by another program at
  // start-up, or no room for it there): until the copy is made, nothing is written to path;
  // every write first tries the copy, and the lines wait behind it. A journal that cannot be
  // copied for good (this player may not read it) is reported on stderr, and path starts
  // without it.
  JournalWriter(std::string path, std::string toCopy);
  const std::string& path() const { return path_; }
  // True while the history waits to be copied: path must not be made meanwhile.
  bool waitsForCopy() const { return !toCopy_.empty(); }
  // The journal that holds the player's history now: the one the history waits in while it
  // waits to be copied, path otherwise.
  const std::string& historyNow() const { return toCopy_.empty() ? path_ : toCopy_; }

  // Adds line after those still waiting, and tries to write them all. With none waiting it gets
  // the attempts and pauses of every append, which wait out a short hold. Behind waiting lines
  // it gets one attempt without a pause, together with them: the window must not wait. kDone
  // when every line is in the journal; otherwise what kept them out, and they wait. Where the
  // files have no home nothing is written, by design (start-up said so): kRefused, and nothing
  // waits.
  FileStatus Append(const std::string& line);
  // One attempt without a pause for every waiting line at once, in order. True when no line
  // waits any more.
  bool RetryPending();
  // The last attempts for the end of the program: the attempts and pauses of every append.
  // True when no line waits any more.
  bool FinalAttempt();

  // Called whenever an Append leaves lines waiting: the caller's timer starts retrying then.
  void setOnWaiting(std::function<void()> onWaiting) { onWaiting_ = std::move(onWaiting); }
  // The pause before the next retry, by what kept the lines out the last time.
  int retryIntervalMs() const;

  const LineList& pending() const { return pending_; }
  FileStatus lastStatus() const { return last_; }
  // For the end of the program: one line per line still waiting, naming the journal, why it
  // could not take the line, and the line's text (UTF-8). Empty when none waits.
  std::vector<std::string> PendingReport() const;

 private:
  FileStatus WritePending(bool waitOutHolds);

  std::string path_;
  std::string toCopy_;
  LineList pending_;
  FileStatus last_ = FileStatus::kDone;
  std::function<void()> onWaiting_;
};
