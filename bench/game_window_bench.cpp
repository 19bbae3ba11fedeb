// How steadily the game window's timer paces the series, and what painting a full field costs.
#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "desktop/game/field_canvas.h"
#include "desktop/game/field_painting.h"
#include "desktop/game/game_window.h"
#include "desktop/widgets/form_font.h"
#include "tests/support/controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(std::ceil(fraction * values.size())) - 1;
  return values[std::min(index, values.size() - 1)];
}

// Periods between the ticks that show the series, on the real game window and its timer.
// Arguments: timeri in ms, number of periods to measure.
void BM_SeriesPeriod(benchmark::State& state) {
  const int timeri = static_cast<int>(state.range(0));
  const int periods = static_cast<int>(state.range(1));
  QTemporaryDir folder;
  ClockSeededGenerator random;
  std::vector<double> measured;
  for (auto _ : state) {
    GameFiles files(folder.path().toStdString());
    GameWindow window(files, random, [] { return Win1251("Замер"); });
    GameParameters parameters = window.session().parameters();
    parameters.seria = static_cast<std::uint8_t>(periods + 1);
    parameters.timeri = timeri;
    window.setParameters(parameters);
    window.show();
    window.NewGame();

    // The first series tick sets the interval; every later one comes timeri after the one before.
    QElapsedTimer clock;
    clock.start();
    std::vector<double> stamps;
    QEventLoop loop;
    QObject::connect(FindControl<QTimer>(window, "gameTimer"), &QTimer::timeout, &loop, [&] {
      stamps.push_back(clock.nsecsElapsed() / 1e6);
      if (static_cast<int>(stamps.size()) > periods) loop.quit();
    });
    loop.exec();
    for (std::size_t i = 1; i < stamps.size(); ++i) measured.push_back(stamps[i] - stamps[i - 1]);
  }
  state.counters["nominal_ms"] = timeri;
  state.counters["median_ms"] = Percentile(measured, 0.5);
  state.counters["p95_ms"] = Percentile(measured, 0.95);
  state.counters["max_ms"] = Percentile(measured, 1.0);
  state.counters["periods"] = static_cast<double>(measured.size());
}
BENCHMARK(BM_SeriesPeriod)
    ->Args({10, 200})
    ->Args({1500, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A cleared field and a series of 140 numbered cubes: every cell of the field, the most one
// series can hold. Argument 1: cubes and numbers laid from prepared pictures, as the game does;
// 0: every one rasterised afresh, as before the pictures (the same pixels, see the field tests).
void BM_PaintNumberedSeries(benchmark::State& state) {
  FieldCanvas field;
  field.setFont(FormFont(11));
  field.setFixedSize(560, 400);
  field.setPicturesCached(state.range(0) != 0);
  field.show();
  std::vector<std::string> numbers;
  for (int i = 1; i <= 140; ++i) numbers.push_back(std::to_string(i));
  for (auto _ : state) {
    ClearField(field);
    for (int i = 0; i < 140; ++i) DrawCube(field, i % 14, i / 14, numbers[i]);
    benchmark::DoNotOptimize(field.image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * 140);
}
BENCHMARK(BM_PaintNumberedSeries)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
