// What the results cost: a journal of a million lines summarised (for the window, with every
// game kept, and for the command line, counts only), and the results window opened, drawn and
// closed on one player's 10,000 games.
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/storage/history_journal.h"
#include "core/storage/journal_summary.h"
#include "desktop/results/results_window.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <random>
#include <string>

namespace {

// A journal as years of play leave it: a visit of one of the players every 20 lines, a
// parameters line now and then, results in between, victories and defeats mixed.
void WriteJournal(const std::string& path, int lines, int players = 5) {
  const std::string names[] = {Win1251("Маша"), Win1251("Петя"), Win1251("Игорь"),
                               Win1251("Оля"), "Sam"};
  std::mt19937 random(7);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (i % 20 == 0) {
      text += ArrivalLine(names[random() % players], "05.03.2024 07:08:09");
    } else if (i % 500 == 1) {
      text += ParametersLine({static_cast<std::uint8_t>(1 + random() % 20), 5, 1500, 3});
    } else {
      const auto total = static_cast<std::int32_t>(random() % 80);
      text += random() % 3 == 0 ? DefeatLine(total, total + 1) : VictoryLine(total);
    }
    text += "\r\n";
  }
  std::ofstream(path, std::ios::binary) << text;
}

void BM_SummariseJournal(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const bool keepGames = state.range(1) != 0;
  QTemporaryDir folder;
  const std::string path = HistoryPath(folder.path().toStdString());
  WriteJournal(path, lines);
  for (auto _ : state) {
    JournalSummary summary;
    if (SummariseJournal(path, summary, keepGames) != StreamedRead::kRead) {
      state.SkipWithError("the journal was not read");
      break;
    }
    benchmark::DoNotOptimize(summary.players.data());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_SummariseJournal)
    ->ArgNames({"lines", "games_kept"})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the command to a drawn window: the journal read, the table and charts made, the window
// shown and painted whole. All the games are one player's, the one whose charts the window
// draws: the most a chart can be asked to show.
void BM_OpenResultsWindow(benchmark::State& state) {
  const int games = static_cast<int>(state.range(0));
#ifdef __GLIBC__
  // Every opening finds the heap as the last one left it, its pages already touched, so that the
  // figure is the window's own work. Left alone, glibc moves its thresholds with the sizes freed,
  // and whether an opening faults in fresh pages for its large buffers (the backing store, the
  // grab, the charts' pictures) depends on what the previous one left at the top of the heap:
  // with 10,000 games' journal and points it did on every opening, with 100 games' on none.
  if (mallopt(M_MMAP_THRESHOLD, 32 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 256 << 20) == 0) {
    state.SkipWithError("glibc refused the thresholds");
    return;
  }
#endif
  QTemporaryDir folder;
  const std::string path = HistoryPath(folder.path().toStdString());
  // One game a line but for the arrivals and parameters lines among them.
  WriteJournal(path, games * 20 / 19 + 2, 1);
  for (auto _ : state) {
    ResultsWindow window(path, Win1251("Маша"));
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab().cacheKey());
    window.close();
  }
}
BENCHMARK(BM_OpenResultsWindow)
    ->ArgName("games")
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
