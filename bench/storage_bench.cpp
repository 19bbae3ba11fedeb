// Costs of the storage steps that the player waits for: a journal append (a whole read and a
// whole rewrite, so it grows with the journal) and the settings rebuild at start-up.
#include "storage/history_journal.h"
#include "storage/settings_file.h"
#include "toolkit/win1251.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// A fresh folder (under $SCHETOVIK_BENCH_DIR, /tmp by default), removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("SCHETOVIK_BENCH_DIR");
    std::string name = std::string(base != nullptr ? base : "/tmp") + "/schetovik-bench-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~BenchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A journal of a long-used program: arrivals, parameter changes and results, mixed.
std::string JournalOf(int lines) {
  const std::string arrival = Win1251("Маша :> 01.02.2024 10:11:12");
  const std::string parameters = ParametersLine({7, 3, 2000, 4});
  const std::string result = DefeatLine(117, 115);
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    bytes += (i % 10 == 0 ? arrival : i % 3 == 0 ? parameters : result) + "\r\n";
  }
  return bytes;
}

void BM_AppendJournalLine(benchmark::State& state) {
  BenchFolder folder;
  const std::string path = HistoryPath(folder.path());
  const std::string journal = JournalOf(static_cast<int>(state.range(0)));
  const std::string line = VictoryLine(37);
  WriteBytes(path, journal);
  for (auto _ : state) {
    benchmark::DoNotOptimize(AppendJournalLine(path, line));
    state.PauseTiming();
    WriteBytes(path, journal);  // every append meets a journal of the same length
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(journal.size()));
}
BENCHMARK(BM_AppendJournalLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_RebuildSettingsFile(benchmark::State& state) {
  BenchFolder folder;
  const std::string old = "seria=7\r\nstrok=3\r\n; a note\r\ntimeri=2000\r\ntrud=4\r\n";
  WriteBytes(folder.path() + "/Программа.ini", old);
  for (auto _ : state) {
    SettingsFile settings(folder.path());
    settings.RebuildSettingsFile();
    benchmark::DoNotOptimize(settings.ReadGameParameters());
  }
}
BENCHMARK(BM_RebuildSettingsFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
