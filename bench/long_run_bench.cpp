// Resident memory over a thousand games in a row through the game window's handlers: it must
// stay flat. Prints the resident set after game 1, 100 and 1000 and the time per game.
#include "tests/desktop/game/long_run_games.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// VmRSS of this process, in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  LongRun run(folder.path().toStdString());

  QElapsedTimer clock;
  clock.start();
  long first = 0, last = 0;
  for (int game = 1; game <= 1000; ++game) {
    run.Play(game % 2 == 1);
    if (game == 1 || game == 100 || game == 1000) {
      const long kib = ResidentKiB();
      if (game == 1) first = kib;
      last = kib;
      std::printf("after game %4d: resident %.1f MiB (%ld KiB)\n", game, kib / 1024.0, kib);
    }
  }
  const double ms = clock.nsecsElapsed() / 1e6;
  std::printf("1000 games in %.0f ms, %.2f ms per game; resident growth from game 1: %.1f%%\n", ms,
              ms / 1000, 100.0 * (last - first) / first);
  return 0;
}
