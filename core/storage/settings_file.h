// The settings file "Программа.ini": rebuilt at start-up, read into the game parameters, and
// written by the parameters dialog.
#pragma once

#include "core/base/line_list.h"
#include "core/game/game_parameters.h"
#include "platform/system/file_status.h"

#include <optional>
#include <string>

// What "Применить" made of the dialog's fields: the values the game plays from now on, and how
// their save ended (kDone where the files have no home: nothing is to be written there).
struct AppliedParameters {
  GameParameters parameters;
  FileStatus saved = FileStatus::kDone;
};

// A stored value is only ever replaced by one the player set: values that could not be read
// are never written over with the defaults that stand in for them.
class SettingsFile {
 public:
  // An empty folder means that the files have no home: the defaults serve, nothing is written.
  explicit SettingsFile(const std::string& programFolder);
  // A settings file that start-up could not copy into folder yet (held by another program, or
  // no room there): the stored values are unknown until the copy is made (RetryStoredValues, a
  // save of the parameters, the next start); nothing is made in folder meanwhile.
  SettingsFile(const std::string& programFolder, std::string toCopy);

  const std::string& settingsPath() const { return path_; }
  const LineList& settingsLines() const { return lines_; }

  // Loads the file and rewrites it in the fixed seven-line layout, values carried over as text.
  // A file that is there but cannot be read (held through every attempt, not readable by this
  // player) is left as it is, and the defaults stand in for its values until it can be read.
  void RebuildSettingsFile();
  // False while the stored values could not be read yet: the lines hold the defaults that
  // stand in for them.
  bool storedValuesKnown() const { return storedKnown_; }
  // Tries once more, without waiting, to read the stored values that could not be read yet
  // (the copy start-up could not make, a file held or unreadable at start-up). True when they
  // have just been read: the lines hold them and the game should now play them
  // (ReadGameParameters). False when nothing changed.
  bool RetryStoredValues();
  // The start-up values: parsed, a rejected text gives the default, values outside what the
  // game can play are brought to the nearest dialog limit. Values the player applied and that
  // could not be saved stay in force over the stored ones until the program ends.
  GameParameters ReadGameParameters() const;
  // The apply step of "Применить": parses the three texts first (a ConvertError leaves
  // everything unchanged) and limits them. shown: what the dialog showed (by default what the
  // lines give). The save is one locked step on the file as it stands: a value the player
  // changed from what was shown is written; one the player left is written as it came out of
  // the dialog where the file still holds the value shown, and otherwise kept as the file holds
  // it (another copy of the program changed it, or the dialog showed the defaults that stood in
  // for values that could not be read), and the game then plays the file's. A file that cannot
  // be read is not written at all (saved tells why); the values then hold until the program
  // ends.
  AppliedParameters ApplyParameters(const std::string& seriaText, const std::string& strokText,
                                    const std::string& timeriText, int trackBarPosition,
                                    const std::optional<GameParameters>& shown = std::nullopt);

 private:
  void Rebuild(bool waitOutHolds);
  // The status of one more try of the copy from toCopy_ (kDone once it is no longer due).
  FileStatus TryDueCopy(bool waitOutHolds);

  std::string path_;
  std::string toCopy_;
  LineList lines_;
  bool storedKnown_ = false;
  // "key=value" lines of values the player applied whose save failed: in force until the end.
  LineList unsaved_;
};
