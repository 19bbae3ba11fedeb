// The settings file "Программа.ini": rebuilt at start-up, read into the game parameters, and
// written by the parameters dialog.
#pragma once

#include "core/base/line_list.h"
#include "core/game/game_parameters.h"

#include <string>

class SettingsFile {
 public:
  // An empty folder means that the files have no home: the defaults serve, nothing is written.
  explicit SettingsFile(const std::string& programFolder);
  // A settings file that start-up could not copy into folder yet (held by another program, or
  // no room there): the rebuild tries the copy once more; failing that, the defaults serve and
  // nothing is written, so that a later try copies the stored values (RetryDueCopy, a save of
  // the parameters, the next start).
  SettingsFile(const std::string& programFolder, std::string toCopy);

  const std::string& SettingsPath() const { return path_; }
  const LineList& SettingsLines() const { return lines_; }

  // Loads the file and rewrites it in the fixed seven-line layout, values carried over as text.
  void RebuildSettingsFile();
  // Tries once more, without waiting, the copy that start-up could not make. True when it is no
  // longer due (made now, or found needless): the file is then rebuilt and the lines hold the
  // stored values, which the game should now play. False when nothing changed. Called before
  // the parameters dialog shows the values.
  bool RetryDueCopy();
  // The start-up values: parsed, a rejected text gives the default, values outside what the
  // game can play are brought to the nearest dialog limit.
  GameParameters ReadGameParameters() const;
  // The apply step of "Применить": parses the three texts first (a ConvertError leaves
  // everything unchanged), limits, and writes the file. Returns the parameters as they now
  // stand; the caller records them in the journal. saved, when given, tells whether the file
  // took them: false when the save failed (held by another program through every attempt, no
  // room, not writable, or the stored values still wait to be copied into the folder and
  // could not be now: nothing is made then); the values then hold until the program ends.
  // Where the files have no home nothing is to be written, and nothing failed (true).
  GameParameters ApplyParameters(const std::string& seriaText, const std::string& strokText,
                                 const std::string& timeriText, int trackBarPosition,
                                 bool* saved = nullptr);

 private:
  // True while the copy from toCopy_ is still due after one more try.
  bool CopyStillDue();

  std::string path_;
  std::string toCopy_;
  LineList lines_;
};
