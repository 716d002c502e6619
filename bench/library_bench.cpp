// The library against the program over the full span, -2000 to +4000, side
// by side in one run: both canons through the public API as vectors, the two
// canons asked for one after the other, the visit that stores nothing, and
// a console run of the program as a process (the answers from a file, the
// output to /dev/null, the canon files made new in a temporary directory).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vantaris/canon.hpp>
#include <vector>

namespace {

constexpr int first_year = -2000;
constexpr int last_year = 4000;

// Bytes the entries of a canon take, and the bytes its vectors hold.
template <typename Entry>
std::size_t used_bytes(const std::vector<Entry>& entries) {
  return entries.size() * sizeof(Entry);
}
template <typename Entry>
std::size_t held_bytes(const std::vector<Entry>& entries) {
  return entries.capacity() * sizeof(Entry);
}

// vantaris::canon: both vectors from one pass; items are entries.
void library_canon_full_span(benchmark::State& state) {
  std::size_t entries = 0;
  vantaris::eclipse_canon canon;
  for (auto _ : state) {
    canon = vantaris::canon(first_year, last_year);
    benchmark::DoNotOptimize(canon.solar.data());
    benchmark::DoNotOptimize(canon.lunar.data());
    entries += canon.solar.size() + canon.lunar.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(entries));
  state.counters["MiB_used"] =
      static_cast<double>(used_bytes(canon.solar) + used_bytes(canon.lunar)) / (1 << 20);
  state.counters["MiB_held"] =
      static_cast<double>(held_bytes(canon.solar) + held_bytes(canon.lunar)) / (1 << 20);
}
BENCHMARK(library_canon_full_span)->Unit(benchmark::kMillisecond);

// The same, each time into memory the process has to map anew, as a first
// call finds it: the vectors of the time before are freed and the C
// library's heap handed back to the system (malloc_trim) untimed.
void library_canon_full_span_fresh_memory(benchmark::State& state) {
  std::size_t entries = 0;
  for (auto _ : state) {
    {
      const vantaris::eclipse_canon canon = vantaris::canon(first_year, last_year);
      benchmark::DoNotOptimize(canon.solar.data());
      benchmark::DoNotOptimize(canon.lunar.data());
      entries += canon.solar.size() + canon.lunar.size();
      state.PauseTiming();
    }
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(library_canon_full_span_fresh_memory)->Unit(benchmark::kMillisecond);

// vantaris::solar_canon alone: a pass over the new moons only.
void library_solar_canon_full_span(benchmark::State& state) {
  std::size_t entries = 0;
  for (auto _ : state) {
    const std::vector<vantaris::solar_canon_entry> solar =
        vantaris::solar_canon(first_year, last_year);
    benchmark::DoNotOptimize(solar.data());
    entries += solar.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(library_solar_canon_full_span)->Unit(benchmark::kMillisecond);

// vantaris::next_solar_eclipse from 2027 January 1: a few lunations.
void library_next_solar_eclipse(benchmark::State& state) {
  const double from = vantaris::julian_day(2027, 1, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vantaris::next_solar_eclipse(from));
  }
}
BENCHMARK(library_next_solar_eclipse)->Unit(benchmark::kMicrosecond);

// vantaris::solar_canon, then vantaris::lunar_canon: a pass over each phase.
void library_solar_then_lunar_canon_full_span(benchmark::State& state) {
  std::size_t entries = 0;
  for (auto _ : state) {
    const std::vector<vantaris::solar_canon_entry> solar =
        vantaris::solar_canon(first_year, last_year);
    const std::vector<vantaris::lunar_canon_entry> lunar =
        vantaris::lunar_canon(first_year, last_year);
    benchmark::DoNotOptimize(solar.data());
    benchmark::DoNotOptimize(lunar.data());
    entries += solar.size() + lunar.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(library_solar_then_lunar_canon_full_span)->Unit(benchmark::kMillisecond);

// vantaris::visit_canon, each entry read once.
void library_visit_full_span(benchmark::State& state) {
  std::size_t entries = 0;
  double sum = 0.0;
  for (auto _ : state) {
    vantaris::visit_canon(
        first_year, last_year,
        [&](const vantaris::solar_canon_entry& entry) {
          sum += entry.gamma;
          ++entries;
        },
        [&](const vantaris::lunar_canon_entry& entry) {
          sum += entry.gamma;
          ++entries;
        });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(library_visit_full_span)->Unit(benchmark::kMillisecond);

// vantaris::canon and every entry's line, as a user who wants the lines.
void library_canon_with_lines_full_span(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const vantaris::eclipse_canon canon = vantaris::canon(first_year, last_year);
    for (const vantaris::solar_canon_entry& entry : canon.solar) {
      bytes += entry.line().size();
    }
    for (const vantaris::lunar_canon_entry& entry : canon.lunar) {
      bytes += entry.line().size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(library_canon_with_lines_full_span)->Unit(benchmark::kMillisecond);

// The program, VANTARIS_EXECUTABLE, run as a process for the full span with
// headers; the canon files are removed before each run, so that each makes
// them new.
void console_run_full_span(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vantaris_bench." + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "answers") << first_year << '\n' << last_year << "\ny\n";
  const std::string answers = (dir / "answers").string();
  char* const arguments[] = {const_cast<char*>(VANTARIS_EXECUTABLE), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, answers.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove(dir / "eclsolar.txt", ignored);
    fs::remove(dir / "ecllunar.txt", ignored);
    state.ResumeTiming();
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, VANTARIS_EXECUTABLE, &actions, nullptr, arguments, environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not run to its end");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  fs::remove_all(dir);
}
BENCHMARK(console_run_full_span)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
