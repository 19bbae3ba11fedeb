/*
 * Checks how journal lines become a summary per player, first from lines in memory and then from
 * journal files on disk. In memory, lines go through a JournalSummariser in order and the result
 * is flattened to one UTF-8 string, so that a single comparison covers names, order, counts and
 * marks. The file tests write exact bytes under a scratch folder and call SummariseJournal,
 * checking both the returned FileStatus and the summary it fills. Line order matters throughout:
 * an arrival names the player who gets the results after it, and a parameters line bears on the
 * games that follow.
 */
#include "core/game/journal_lines.h"
#include "core/storage/journal_summary.h"

#include "core/base/random_generator.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/history_journal.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"
#include "platform/system/shared_files.h"

#include "tests/support/storage_test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Names leave the summary as Windows-1251 bytes while the expected strings in this source are
// UTF-8, so a name is converted before it joins the text.
std::string Utf8(const std::string& win1251) { return FromWin1251(win1251).toStdString(); }

// The whole summary in one line of UTF-8, so that a case states all it expects:
// "<name> visits=<n> games=<n> won=<n> last=<date> [<right>/<answer>V|D ...] {<date>:<games>/<won>
// ...}" per player, "; " between players, then "unrecognised=<n>". A game played with other
// parameters than the player's game before it is marked with "^".
std::string Describe(const JournalSummary& summary) {
  std::string text;
  // Players are written in the order the summary holds them, so a case also fixes that order: the
  // one in which the names first appear in the journal.
  for (const PlayerSummary& player : summary.players) {
    // A null lastVisit prints as a dash, because an empty string would be easy to overlook in a
    // failed comparison.
    text += Utf8(player.name) + " visits=" + std::to_string(player.visits) +
            " games=" + std::to_string(player.games) + " won=" + std::to_string(player.victories) +
            " last=" +
            (player.lastVisit.isNull() ? "-" : player.lastVisit.toString("dd.MM.yyyy").toStdString());
    text += " [";
    for (const GameRecord& game : player.gameList) {
      // The last character written tells whether a separator is due: after the opening bracket
      // none is, while after a game the text ends in V or D and a blank goes first. No games give
      // [], two give [37/37V 40/38D].
      if (text.back() != '[') text += ' ';
      // The right total stands before the player's answer, so DefeatLine(40, 38) shows as 40/38D.
      // A victory line holds one number, which the record carries on both sides: VictoryLine(37)
      // shows as 37/37V.
      text += std::string(game.parametersChanged ? "^" : "") + std::to_string(game.rightTotal) +
              "/" + std::to_string(game.answer) + (game.victory ? "V" : "D");
    }
    text += "] {";
    // Results read before the first arrival stand in a visit without a date, which is listed here
    // but not counted in visits. A victory, then an arrival of the default name and another
    // victory give visits=1 with {-:1/1 01.02.2024:1/1}.
    for (const VisitRecord& visit : player.visitList) {
      if (text.back() != '{') text += ' ';
      text += (visit.date.isNull() ? "-" : visit.date.toString("dd.MM.yyyy").toStdString()) + ":" +
              std::to_string(visit.games) + "/" + std::to_string(visit.victories);
    }
    text += "}; ";
  }
  return text + "unrecognised=" + std::to_string(summary.unrecognisedLines);
}

// The summariser carries the current player and parameters from one line to the next, so the lines
// must be added in journal order, without their line ends, and Finish comes after the last.
JournalSummary Summarise(const std::vector<std::string>& lines, bool keepGames = true) {
  JournalSummariser summariser(keepGames);
  for (const std::string& line : lines) summariser.Add(line);
  return summariser.Finish();
}

// Only the name is converted to the journal's encoding. The stamp is passed on as it is, which
// works while it is plain ASCII, the same bytes in UTF-8 and Windows-1251.
std::string Arrival(const char* name, const char* stamp = "01.02.2024 10:11:12") {
  return ArrivalLine(Win1251(name), stamp);
}

struct FragmentCase {
  const char* what;
  std::vector<std::string> lines;  // Windows-1251, as the journal holds them
  const char* expected;            // Describe() of the summary
};

// The tests are named by index alone, since GoogleTest allows no blanks or punctuation in such
// names; this text is what tells a reader which case failed.
void PrintTo(const FragmentCase& c, std::ostream* out) { *out << c.what; }

class JournalFragments : public ::testing::TestWithParam<FragmentCase> {};

// Comparing the whole text also shows what must not happen. In the case of lines the game never
// writes, several of the 22 rejected lines name another player, yet the victory after them still
// goes to the player who arrived before them.
TEST_P(JournalFragments, GiveTheirSummary) {
  EXPECT_EQ(Describe(Summarise(GetParam().lines)), GetParam().expected);
}

// The two sets differ in their first value alone, which is enough for a game after one to count as
// changed against a game after the other.
const GameParameters kSeven{7, 3, 2000, 4};
const GameParameters kNine{9, 3, 2000, 4};

// A mark compares the parameters with those of the same player's previous game, however many
// parameters lines lie between. In the first such case game 1 has no earlier game and game 2
// follows the same kSeven; before game 3, kNine and then kSeven leave the values as they were;
// only game 4, after kNine, is marked. The comparison is kept for each player apart: one kNine
// line marks the next game of both players in the case after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalFragments,
    ::testing::Values(
        FragmentCase{"empty", {}, "unrecognised=0"},
        FragmentCase{"a visit without games",
                     {Arrival("Маша")},
                     "Маша visits=1 games=0 won=0 last=01.02.2024 [] {01.02.2024:0/0}; "
                     "unrecognised=0"},
        FragmentCase{"a victory and a defeat with both its numbers",
                     {Arrival("Маша"), VictoryLine(37), DefeatLine(40, 38)},
                     "Маша visits=1 games=2 won=1 last=01.02.2024 [37/37V 40/38D] "
                     "{01.02.2024:2/1}; unrecognised=0"},
        FragmentCase{"negative answers and the largest numbers",
                     {Arrival("Петя"), DefeatLine(0, -12), VictoryLine(-3),
                      DefeatLine(std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min())},
                     "Петя visits=1 games=3 won=1 last=01.02.2024 [0/-12D -3/-3V "
                     "2147483647/-2147483648D] {01.02.2024:3/1}; unrecognised=0"},
        FragmentCase{"results before the first arrival stand under the prompt's default name",
                     {VictoryLine(5), Arrival("Маша"), DefeatLine(6, 7), Arrival("Игрок"),
                      VictoryLine(8)},
                     "Игрок visits=1 games=2 won=2 last=01.02.2024 [5/5V 8/8V] "
                     "{-:1/1 01.02.2024:1/1}; "
                     "Маша visits=1 games=1 won=0 last=01.02.2024 [6/7D] {01.02.2024:1/0}; "
                     "unrecognised=0"},
        FragmentCase{"visits of one name gather, in the order of the names' first lines",
                     {Arrival("Маша", "01.02.2024 10:11:12"), VictoryLine(1),
                      Arrival("Петя", "02.02.2024 10:11:12"), DefeatLine(2, 3),
                      Arrival("Маша", "03.02.2024 08:00:00"), VictoryLine(4), DefeatLine(5, 6),
                      VictoryLine(7)},
                     "Маша visits=2 games=4 won=3 last=03.02.2024 [1/1V 4/4V 5/6D 7/7V] "
                     "{01.02.2024:1/1 03.02.2024:3/2}; "
                     "Петя visits=1 games=1 won=0 last=02.02.2024 [2/3D] {02.02.2024:1/0}; "
                     "unrecognised=0"},
        FragmentCase{"names are bytes: case, blanks and the arrow inside a name count",
                     {Arrival("Маша"), Arrival("маша"), Arrival("Маша "),
                      ArrivalLine(Win1251("a :> b"), "05.03.2024 07:08:09"),
                      ArrivalLine(Win1251("   Победа! Всего \"1\""), "05.03.2024 07:08:09")},
                     "Маша visits=1 games=0 won=0 last=01.02.2024 [] {01.02.2024:0/0}; "
                     "маша visits=1 games=0 won=0 last=01.02.2024 [] {01.02.2024:0/0}; "
                     "Маша  visits=1 games=0 won=0 last=01.02.2024 [] {01.02.2024:0/0}; "
                     "a :> b visits=1 games=0 won=0 last=05.03.2024 [] {05.03.2024:0/0}; "
                     "   Победа! Всего \"1\" visits=1 games=0 won=0 last=05.03.2024 [] "
                     "{05.03.2024:0/0}; unrecognised=0"},
        FragmentCase{"stamps with the locale's other time separators",
                     {ArrivalLine("A", "05.03.2024 07.08.09"), ArrivalLine("B", "29.02.2024 23 59 59")},
                     "A visits=1 games=0 won=0 last=05.03.2024 [] {05.03.2024:0/0}; "
                     "B visits=1 games=0 won=0 last=29.02.2024 [] {29.02.2024:0/0}; "
                     "unrecognised=0"},
        FragmentCase{"a parameters line marks the next game only when its values change the game",
                     {ParametersLine(kSeven), Arrival("Маша"), VictoryLine(1), ParametersLine(kSeven),
                      VictoryLine(2), ParametersLine(kNine), ParametersLine(kSeven), VictoryLine(3),
                      ParametersLine(kNine), VictoryLine(4)},
                     "Маша visits=1 games=4 won=4 last=01.02.2024 [1/1V 2/2V 3/3V ^4/4V] "
                     "{01.02.2024:4/4}; unrecognised=0"},
        FragmentCase{"a change made by another player marks the next game of each player",
                     {Arrival("Маша"), VictoryLine(1), Arrival("Петя"), VictoryLine(2),
                      ParametersLine(kNine), VictoryLine(3), Arrival("Маша"), VictoryLine(4)},
                     "Маша visits=2 games=2 won=2 last=01.02.2024 [1/1V ^4/4V] "
                     "{01.02.2024:1/1 01.02.2024:1/1}; "
                     "Петя visits=1 games=2 won=2 last=01.02.2024 [2/2V ^3/3V] "
                     "{01.02.2024:2/2}; unrecognised=0"},
        FragmentCase{"blank lines carry nothing and are not counted",
                     {"", "   ", Arrival("Маша"), "", VictoryLine(1)},
                     "Маша visits=1 games=1 won=1 last=01.02.2024 [1/1V] {01.02.2024:1/1}; "
                     "unrecognised=0"},
        FragmentCase{"lines the game never writes are counted and change nothing",
                     {Arrival("Маша"),
                      "hello",
                      Win1251("   Победа! Всего \"05\""),
                      Win1251("   Победа! Всего \"+5\""),
                      Win1251("   Победа! Всего \"-0\""),
                      Win1251("   Победа! Всего \"2147483648\""),
                      Win1251("   Победа! Всего \"5\" "),
                      Win1251("  Победа! Всего \"5\""),
                      Win1251("   победа! Всего \"5\""),
                      Win1251("   Поражение! Правильный ответ 40, а не 38"),
                      Win1251("   Поражение! Правильный ответ 40,а не 38!"),
                      Win1251("   Поражение! Правильный ответ , а не 38!"),
                      Win1251("   Параметры: seria = 7; strok = 3; timeri = 2000"),
                      Win1251("   Параметры: seria = 256; strok = 3; timeri = 2000; trud = 4"),
                      Win1251("Петя :> 31.02.2024 10:11:12"),
                      Win1251("Петя :> 01.02.2024 24:11:12"),
                      Win1251("Петя :> 01.02.2024 10:11"),
                      Win1251("Петя :> 01.02.2024 10:11:123"),
                      Win1251("Петя :> 01.02.2024 10:11-12"),
                      Win1251("Петя :> 1.02.2024 10:11:12 "),
                      Win1251("Петя:> 01.02.2024 10:11:12"),
                      " :> 01.02.2024 10:11:12",
                      // The game's own texts in another encoding, as another program writes them.
                      std::string("   Победа! Всего \"5\""),
                      VictoryLine(6)},
                     "Маша visits=1 games=1 won=1 last=01.02.2024 [6/6V] {01.02.2024:1/1}; "
                     "unrecognised=22"}),
    [](const auto& info) { return std::to_string(info.index); });

// The command line's table needs only the counts: they are the same without the games.
TEST(JournalSummariser, CountsWithoutKeepingTheGames) {
  // The victory before any arrival adds the default-named player, so three players are compared,
  // not two.
  const std::vector<std::string> lines = {VictoryLine(1), Arrival("Маша"), DefeatLine(2, 3),
                                          Arrival("Петя"), VictoryLine(4), "junk"};
  const JournalSummary kept = Summarise(lines, true);
  const JournalSummary counted = Summarise(lines, false);
  // This must stop the test when it fails: the loop below indexes the counted players by the
  // number of kept ones and would run past a shorter list.
  ASSERT_EQ(counted.players.size(), kept.players.size());
  for (std::size_t i = 0; i < kept.players.size(); ++i) {
    EXPECT_EQ(counted.players[i].name, kept.players[i].name);
    EXPECT_EQ(counted.players[i].visits, kept.players[i].visits);
    EXPECT_EQ(counted.players[i].games, kept.players[i].games);
    EXPECT_EQ(counted.players[i].victories, kept.players[i].victories);
    EXPECT_EQ(counted.players[i].lastVisit, kept.players[i].lastVisit);
    // Leaving out the games also leaves out the visits, so the totals above cannot be taken from
    // the sizes of these lists; code that needs results by visit has to keep the games.
    EXPECT_TRUE(counted.players[i].gameList.empty());
    EXPECT_TRUE(counted.players[i].visitList.empty());
  }
  EXPECT_EQ(counted.unrecognisedLines, 1);
}

// --- the journal as a file ---

class JournalFile : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  // Members are initialised in the order of their declaration, so folder_ must stay above path_,
  // which is built from it.
  std::string path_ = HistoryPath(folder_.path());
};

// Every line form a journal has had: the game's CR LF, and LF or CR from an editor or an older
// copy, mixed, with or without a break at the end.
TEST_F(JournalFile, EveryLineEndGivesTheSameSummary) {
  // The parameters line comes after two games, so the last game is marked in the expected text. A
  // line end read wrongly around it would lose the mark or raise the unrecognised count.
  const std::vector<std::string> lines = {Arrival("Маша"), VictoryLine(37), DefeatLine(40, 38),
                                          ParametersLine(kSeven), VictoryLine(12)};
  const std::string expected = Describe(Summarise(lines));
  // The reference is held against a literal first; otherwise a mistake shared by all the forms
  // would make them agree on a wrong summary.
  ASSERT_EQ(expected,
            "Маша visits=1 games=3 won=2 last=01.02.2024 [37/37V 40/38D ^12/12V] "
            "{01.02.2024:3/2}; unrecognised=0");
  const struct {
    const char* what;
    // One end for each of the five lines above: a sixth line needs a sixth end in every form, or
    // the loop below reads past this array.
    const char* ends[5];
    bool finalBreak;
  } forms[] = {
      {"CR LF", {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}, true},
      {"LF", {"\n", "\n", "\n", "\n", "\n"}, true},
      {"CR", {"\r", "\r", "\r", "\r", "\r"}, true},
      {"LF CR", {"\n\r", "\n\r", "\n\r", "\n\r", "\n\r"}, true},
      {"mixed", {"\r\n", "\n", "\r", "\r\n", "\n"}, true},
      {"no final break", {"\r\n", "\r\n", "\r\n", "\r\n", ""}, false},
  };
  for (const auto& form : forms) {
    std::string bytes;
    // With LF CR, the CR can count as a second break and leave a blank line after each real one.
    // Blank lines are not counted, so the summary stays the same.
    for (std::size_t i = 0; i < lines.size(); ++i) bytes += lines[i] + form.ends[i];
    WriteBytes(path_, bytes);
    JournalSummary summary;
    EXPECT_EQ(SummariseJournal(path_, summary), FileStatus::kDone) << form.what;
    EXPECT_EQ(Describe(summary), expected) << form.what;
  }
}

// A line of another program or of damaged bytes, however long, is one line not recognised; the
// lines around it are read as ever, also where it spans the reader's blocks. A line of blanks
// longer than the reader takes is no blank line: what comes after its start is unknown.
TEST_F(JournalFile, AnOverlongLineIsOneUnrecognisedLine) {
  // The start of this line is a whole victory line. A reader that cut the line at its limit and
  // parsed the rest as usual would count a victory here, and won would be 2 instead of 1.
  const std::string longLine = VictoryLine(1) + std::string(200000, '7');
  // Three lines are too long: the one above, one a single byte over the limit, and blanks over the
  // limit with an x after them. Normal lines stand between and after them, and the final defeat
  // has no line end, so losing its place after a long line would show in the counts.
  WriteBytes(path_, Arrival("Маша") + "\r\n" + longLine + "\r\n" + VictoryLine(2) + "\r\n" +
                        std::string(kLongestJournalLine + 1, 'x') + "\r\n" +
                        std::string(kLongestJournalLine + 1, ' ') + "x\r\n" + DefeatLine(3, 4));
  JournalSummary summary;
  ASSERT_EQ(SummariseJournal(path_, summary), FileStatus::kDone);
  EXPECT_EQ(Describe(summary),
            "Маша visits=1 games=2 won=1 last=01.02.2024 [2/2V 3/4D] {01.02.2024:2/1}; "
            "unrecognised=3");
}

TEST_F(JournalFile, IsReadWithoutAnyChange) {
  // LF, CR and a missing final break are all forms an append would rewrite as CR LF, so any such
  // tidying while reading would change these bytes.
  const std::string bytes = Arrival("Маша") + "\n" + VictoryLine(1) + "\r" + "junk";
  WriteBytes(path_, bytes);
  // Reading must not need the right to write: with this mode, opening the file for writing fails
  // for an ordinary user.
  ASSERT_TRUE(SetFileMode(path_, 0444));
  const auto writtenBefore = std::filesystem::last_write_time(FsPath(path_));
#ifndef _WIN32
  struct stat before;
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
#endif
  JournalSummary summary;
  EXPECT_EQ(SummariseJournal(path_, summary), FileStatus::kDone);
  EXPECT_EQ(summary.players.size(), 1u);
  EXPECT_EQ(ReadBytes(path_), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(FsPath(path_)), writtenBefore);
#ifndef _WIN32
  struct stat after;
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  // The same inode shows that the file was not replaced by a new one with equal contents, which
  // comparing the bytes alone would miss.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
#endif
}

TEST_F(JournalFile, WhatIsNotAReadableJournalIsToldApart) {
  // Scripted zeros stand in for the program's random draws, so that any pauses between attempts do
  // not depend on chance.
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  JournalSummary summary;
  // A leftover count in the caller's summary: the call has to clear it even when there is no
  // journal, or the text below would say 99.
  summary.unrecognisedLines = 99;

  // Missing, also with its folder: an empty summary.
  EXPECT_EQ(SummariseJournal(path_, summary), FileStatus::kMissing);
  EXPECT_EQ(Describe(summary), "unrecognised=0");
  EXPECT_EQ(SummariseJournal(folder_ / "no/История.txt", summary), FileStatus::kMissing);
  EXPECT_FALSE(PathNamesAnything(folder_ / "no")) << "nothing is made";

  // A folder under the journal's name exists but cannot be read as a file, so it has a status of
  // its own, apart from a missing journal. It is removed again to free the name for the next step.
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(path_)));
  EXPECT_EQ(SummariseJournal(path_, summary), FileStatus::kNotAFile);
  ASSERT_TRUE(std::filesystem::remove(FsPath(path_)));

  WriteBytes(path_, Arrival("Маша") + "\r\n");
  // One byte over the limit is enough to be refused. The file still begins with a valid arrival,
  // so an empty summary shows that nothing of its start was passed on.
  ASSERT_TRUE(ResizeFile(path_, kLargestTextFile + 1));
  EXPECT_EQ(SummariseJournal(path_, summary), FileStatus::kTooLong);
  EXPECT_EQ(Describe(summary), "unrecognised=0");
}

// Reads fail through the pread hook of the POSIX files.
#ifndef _WIN32
// Half a journal is no summary: a read that fails on the way gives none.
TEST_F(JournalFile, AReadThatFailsGivesNoSummary) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += VictoryLine(i) + "\r\n";  // several blocks
  WriteBytes(path_, Arrival("Маша") + "\r\n" + bytes);
  // Static because the hook is a plain function pointer: a lambda converts to one only without
  // captures, and without them it can still use a static. It keeps its value between runs of the
  // test, hence the reset below.
  static int reads;
  reads = 0;
  const PositionedRead previous =
      ExchangePositionedRead([](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t {
        // Only the second read fails and later ones would succeed, so a reader that skipped the
        // failure and went on would end with a summary that lacks a block.
        if (++reads == 2) {
          errno = EIO;
          return -1;
        }
        return ::pread(fd, buffer, size, offset);
      });
  JournalSummary summary;
  const FileStatus outcome = SummariseJournal(path_, summary);
  // The hook is shared by the whole process, so the former one is put back before the checks, and
  // their own outcome cannot leave it in place for later tests.
  ExchangePositionedRead(previous);
  EXPECT_EQ(outcome, FileStatus::kReadError);
  // The arrival at the very start of the file was within reach of the first read, so this shows
  // that players already gathered are dropped on failure.
  EXPECT_TRUE(summary.players.empty());
}
#endif  // !_WIN32

// The journal is read under the lock a load takes: alongside another load, and not while a save
// holds it (the attempts of every load, then it gives up).
TEST_F(JournalFile, ReadsBesideALoadButNotThroughASave) {
  WriteBytes(path_, Arrival("Маша") + "\r\n" + VictoryLine(1) + "\r\n");
  for (const char* hold : {"shared", "exclusive"}) {
    ChildProcess holder({"hold", path_, hold});
    // The holder's byte is awaited before the journal is read; without it the summary could run
    // before the child has its lock, and the exclusive case would pass or fail by chance.
    ASSERT_EQ(holder.ReadByte(), 'r') << hold;
    // Exactly as many draws as one load makes before it gives up on a held file. If the number of
    // attempts changes, this count and the one checked at the end of the loop change with it.
    ScriptedGenerator pauses(std::vector<int>(300, 0));
    ProgramGeneratorOverride use(pauses);
    JournalSummary summary;
    const bool shared = std::string(hold) == "shared";
    EXPECT_EQ(SummariseJournal(path_, summary),
              shared ? FileStatus::kDone : FileStatus::kHeld)
        << hold;
    EXPECT_EQ(summary.players.size(), shared ? 1u : 0u) << hold;
    // Beside a shared holder the first attempt succeeds and draws nothing; against an exclusive
    // one all 300 draws are used, which shows that the load kept trying before it reported kHeld.
    EXPECT_EQ(pauses.consumed(), shared ? 0u : 300u) << hold;
  }
}

}  // namespace
