// The real duration of the splash window's fade-out (nominal 1270 ms) on the platform Qt runs
// on: QT_QPA_PLATFORM=offscreen, or a display (DISPLAY=:99 under Xvfb).
#include "desktop/app/application.h"
#include "desktop/app/fade.h"
#include "desktop/app/splash_window.h"
#include "tests/support/controls.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// One whole fade of a shown splash window, from the tick in which the game window closed to
// the end of the program's loop. Counters: splashTimer ticks taken, and the most steps one tick had
// to take to catch up.
void BM_SplashFade(benchmark::State& state) {
  for (auto _ : state) {
    SplashWindow splash;  // no game window: its first tick starts the fade at once
    splash.show();
    QCoreApplication::processEvents();
    int ticks = 0, mostSteps = 0, lastAlpha = SplashFade::kOpaque;
    QObject::connect(FindControl<QTimer>(splash, "splashTimer"), &QTimer::timeout, [&] {
      ++ticks;
      mostSteps = std::max(mostSteps, lastAlpha - splash.alphaValue());
      lastAlpha = splash.alphaValue();
    });
    QElapsedTimer clock;
    QTimer::singleShot(0, &splash, [&] {
      clock.start();
      splash.OnSplashTimer();
      ++ticks;
      lastAlpha = splash.alphaValue();
    });
    QCoreApplication::exec();
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    state.counters["ticks"] = ticks;
    state.counters["most_steps_in_a_tick"] = mostSteps;
  }
  state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_SplashFade)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  SchetovikApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
