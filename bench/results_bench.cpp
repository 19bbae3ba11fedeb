// What the results cost: a journal of a million lines summarised (for the window, with every
// game kept, and for the command line, counts only), and the results window opened, drawn and
// closed on one player's 100 and 10,000 games, apart and in turn.
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/storage/history_journal.h"
#include "core/storage/journal_summary.h"
#include "desktop/results/results_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <random>
#include <string>
#include <vector>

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
    if (SummariseJournal(path, summary, keepGames) != FileStatus::kDone) {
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
// shown and painted whole.
void OpenDrawAndClose(const std::string& journal) {
  // The windows share what their charts took for their plots, as the game's do.
  static const auto layout = std::make_shared<ChartLayoutMemory>();
  ResultsWindow window(journal, Win1251("Маша"), nullptr, layout);
  window.show();
  QApplication::processEvents();
  benchmark::DoNotOptimize(window.grab().cacheKey());
  window.close();
}

// Every opening finds the heap as the last one left it, its pages already touched, so that the
// figure is the window's own work. Left alone, glibc moves its thresholds with the sizes freed,
// and whether an opening faults in fresh pages for its large buffers (the backing store, the
// grab, the charts' pictures) depends on what the previous one left at the top of the heap:
// with 10,000 games' journal and points it did on every opening, with 100 games' on none.
bool KeepTheHeapAsItIs() {
#ifdef __GLIBC__
  return mallopt(M_MMAP_THRESHOLD, 32 << 20) != 0 && mallopt(M_TRIM_THRESHOLD, 256 << 20) != 0;
#else
  return true;
#endif
}

// A journal of games of one player, the one whose charts the window draws: the most a chart can
// be asked to show. One game a line but for the arrivals and parameters lines among them.
void WriteGames(const std::string& path, int games) { WriteJournal(path, games * 20 / 19 + 2, 1); }

void BM_OpenResultsWindow(benchmark::State& state) {
  const int games = static_cast<int>(state.range(0));
  if (!KeepTheHeapAsItIs()) {
    state.SkipWithError("glibc refused the thresholds");
    return;
  }
  QTemporaryDir folder;
  const std::string path = HistoryPath(folder.path().toStdString());
  WriteGames(path, games);
  for (auto _ : state) OpenDrawAndClose(path);
}
BENCHMARK(BM_OpenResultsWindow)
    ->ArgName("games")
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// How much longer 10,000 games take to open than 100, measured in turn: each iteration opens
// 100 games twice and then 10,000 games twice, and times the second opening of each size. The
// counters give the median of each and their ratio. The two figures of the benchmark above are
// seconds apart, and on a shared machine whose speed drifts by tens of percent within a minute
// their ratio drifts with it; here they are milliseconds apart. Each timed opening follows one of
// its own size, as there: an opening leaves work to the next one (freed memory to sort, caches
// filled with its own data), and a small journal opened after a large one was measured a fifth
// of a millisecond slower, a large one after a small one as much faster.
void BM_OpenResultsWindowInTurn(benchmark::State& state) {
  if (!KeepTheHeapAsItIs()) {
    state.SkipWithError("glibc refused the thresholds");
    return;
  }
  QTemporaryDir folder;
  const std::string few = folder.filePath(QStringLiteral("100")).toStdString();
  const std::string many = folder.filePath(QStringLiteral("10000")).toStdString();
  if (!QDir().mkpath(QString::fromStdString(few)) || !QDir().mkpath(QString::fromStdString(many))) {
    state.SkipWithError("no folders for the journals");
    return;
  }
  WriteGames(HistoryPath(few), 100);
  WriteGames(HistoryPath(many), 10000);
  std::vector<double> fewTimes, manyTimes;
  QElapsedTimer timer;
  const auto openTwice = [&timer](const std::string& journal, std::vector<double>& times) {
    OpenDrawAndClose(journal);
    timer.start();
    OpenDrawAndClose(journal);
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  };
  for (auto _ : state) {
    openTwice(HistoryPath(few), fewTimes);
    openTwice(HistoryPath(many), manyTimes);
  }
  const double fewMedian = Median(fewTimes), manyMedian = Median(manyTimes);
  state.counters["ms_100"] = fewMedian;
  state.counters["ms_10000"] = manyMedian;
  state.counters["ratio"] = manyMedian / fewMedian;
}
BENCHMARK(BM_OpenResultsWindowInTurn)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
