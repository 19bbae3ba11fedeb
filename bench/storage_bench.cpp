// Costs of the storage steps that the player waits for: a journal append (it grows with the
// journal), the settings rebuild at start-up, and loading a file, also for runaway files of
// 50 MB (one-letter lines with CR or LF ends, and ordinary CR LF lines).
//
// The 50 MB cases run each step in a child process of its own, so that its peak resident memory
// (ru_maxrss of that child alone, from wait4) is the step's own and not the largest of all steps
// run before it. "Nothing" is the same child doing nothing: its figure is the floor every other
// one stands on. Run with --benchmark_repetitions=5 for medians.
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/storage/history_journal.h"
#include "core/storage/settings_file.h"
#include "core/storage/text_file_store.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Written through to the disk, so that the measured step does not pay for flushing it.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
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
BENCHMARK(BM_AppendJournalLine)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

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

// --- runaway files of 50 MB ---

constexpr std::size_t kRunawaySize = 50'000'000;

enum class Ends { kCr, kLf, kCrLf };
// kAppendInPlace: the journal has a second link, so the rewrite happens in the file itself.
enum class Step { kNothing, kLoad, kRebuild, kAppend, kAppendInPlace };

std::string RunawayFile(Ends ends) {
  if (ends == Ends::kCrLf) {
    std::string bytes = JournalOf(static_cast<int>(kRunawaySize / 40));
    bytes.resize(kRunawaySize - kRunawaySize % 2);
    const std::size_t cut = bytes.rfind("\r\n");
    bytes.resize(cut + 2);
    return bytes;
  }
  std::string bytes;
  bytes.reserve(kRunawaySize);
  const char end = ends == Ends::kCr ? '\r' : '\n';
  while (bytes.size() < kRunawaySize) {
    bytes.push_back('a');
    bytes.push_back(end);
  }
  return bytes;
}

struct ChildFigures {
  double seconds = 0;
  long peakKilobytes = 0;
  bool done = false;  // what the step gave
};

// Runs step in a child process; its time as the child measured it, its own peak memory, and
// what it gave.
template <typename Step>
ChildFigures RunInChild(const Step& step) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipeFds[0]);
    const auto start = std::chrono::steady_clock::now();
    const bool done = step();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool sent = ::write(pipeFds[1], &seconds, sizeof seconds) == sizeof seconds &&
                      ::write(pipeFds[1], &done, sizeof done) == sizeof done;
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipeFds[1]);
  ChildFigures figures;
  const bool received = ::read(pipeFds[0], &figures.seconds, sizeof figures.seconds) ==
                            static_cast<ssize_t>(sizeof figures.seconds) &&
                        ::read(pipeFds[0], &figures.done, sizeof figures.done) ==
                            static_cast<ssize_t>(sizeof figures.done);
  ::close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the measured step failed");
  }
  figures.peakKilobytes = usage.ru_maxrss;
  return figures;
}

void BM_RunawayFile(benchmark::State& state, Step step, Ends ends) {
  BenchFolder folder;
  const std::string path =
      folder.path() + (step == Step::kRebuild ? "/Программа.ini" : "/История.txt");
  std::size_t size = 0;
  {
    const std::string bytes = RunawayFile(ends);
    size = bytes.size();
    WriteBytes(path, bytes);
  }  // the parent keeps nothing of it: a forked child starts from the parent's memory
  const std::string original = folder.path() + "/original";
  std::filesystem::copy_file(path, original);
  const auto restore = [&] {
    std::filesystem::remove(path);
    std::filesystem::copy_file(original, path);
    ::sync();
    if (step == Step::kAppendInPlace) {
      std::filesystem::remove(path + ".link");
      std::filesystem::create_hard_link(path, path + ".link");
    }
  };
  restore();
  ChildFigures last;
  for (auto _ : state) {
    last = RunInChild([&] {
      switch (step) {
        case Step::kNothing:
          return true;
        case Step::kLoad: {
          LineList lines;
          return LoadTextFile(lines, path) == FileStatus::kDone;
        }
        case Step::kRebuild: {
          SettingsFile settings(folder.path());
          settings.RebuildSettingsFile();
          benchmark::DoNotOptimize(settings.ReadGameParameters());
          return true;
        }
        case Step::kAppend:
        case Step::kAppendInPlace:
          return AppendJournalLine(path, VictoryLine(37)) == FileStatus::kDone;
      }
      return false;
    });
    state.SetIterationTime(last.seconds);
    restore();
  }
  state.counters["peak_MB"] = static_cast<double>(last.peakKilobytes) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["done"] = last.done ? 1 : 0;
}

BENCHMARK_CAPTURE(BM_RunawayFile, nothing, Step::kNothing, Ends::kCrLf)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#define SCHETOVIK_RUNAWAY(step, ends, name)           \
  BENCHMARK_CAPTURE(BM_RunawayFile, name, step, ends) \
      ->UseManualTime()                               \
      ->Iterations(1)                                 \
      ->Unit(benchmark::kMillisecond)
SCHETOVIK_RUNAWAY(Step::kLoad, Ends::kCr, load_cr);
SCHETOVIK_RUNAWAY(Step::kLoad, Ends::kLf, load_lf);
SCHETOVIK_RUNAWAY(Step::kLoad, Ends::kCrLf, load_crlf);
SCHETOVIK_RUNAWAY(Step::kRebuild, Ends::kCr, rebuild_cr);
SCHETOVIK_RUNAWAY(Step::kRebuild, Ends::kLf, rebuild_lf);
SCHETOVIK_RUNAWAY(Step::kRebuild, Ends::kCrLf, rebuild_crlf);
SCHETOVIK_RUNAWAY(Step::kAppend, Ends::kCr, append_cr);
SCHETOVIK_RUNAWAY(Step::kAppend, Ends::kLf, append_lf);
SCHETOVIK_RUNAWAY(Step::kAppend, Ends::kCrLf, append_crlf);
SCHETOVIK_RUNAWAY(Step::kAppendInPlace, Ends::kCr, append_in_place_cr);
SCHETOVIK_RUNAWAY(Step::kAppendInPlace, Ends::kLf, append_in_place_lf);
SCHETOVIK_RUNAWAY(Step::kAppendInPlace, Ends::kCrLf, append_in_place_crlf);
#undef SCHETOVIK_RUNAWAY

}  // namespace

BENCHMARK_MAIN();
