// Speed of the canon's two halves over the full span, -2000 to +4000:
// the eclipse elements of every syzygy, and the lines of every candidate.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canon/event_time.hpp"
#include "canon/records.hpp"
#include "canon/run.hpp"
#include "lunar/syzygy.hpp"

namespace {

using namespace vantaris;

constexpr std::int16_t phases[] = {0, 2};

lunation_span full_span() { return span_of_years(-2000, 4000); }

// An eclipse candidate as the run sees it.
struct candidate {
  std::int32_t k = 0;
  std::int16_t phase = 0;
  syzygy_elements elements;
};

std::vector<candidate> full_span_candidates() {
  const lunation_span span = full_span();
  std::vector<candidate> candidates;
  syzygy_elements elements;
  for (std::int32_t k = span.k_first; k < span.k_last; ++k) {
    for (const std::int16_t phase : phases) {
      compute_syzygy(k, phase, elements);
      if (elements.eclipse_possible != 0) {
        candidates.push_back({k, phase, elements});
      }
    }
  }
  return candidates;
}

// Formats one candidate's line at out; returns its length, 0 for no eclipse.
std::size_t format_candidate(char* out, const candidate& c, event_time& event) {
  compute_event_time(c.k, c.phase, c.elements.jde, event);
  return c.elements.phase == 0 ? format_solar_record(out, event, c.elements)
                               : format_lunar_record(out, event, c.elements);
}

// compute_syzygy for all 148,446 syzygies; items are syzygies.
void compute_syzygy_full_span(benchmark::State& state) {
  const lunation_span span = full_span();
  syzygy_elements elements;
  std::int64_t syzygies = 0;
  for (auto _ : state) {
    for (std::int32_t k = span.k_first; k < span.k_last; ++k) {
      for (const std::int16_t phase : phases) {
        compute_syzygy(k, phase, elements);
        benchmark::DoNotOptimize(elements);
      }
    }
    syzygies += 2 * static_cast<std::int64_t>(span.k_last - span.k_first);
  }
  state.SetItemsProcessed(syzygies);
}
BENCHMARK(compute_syzygy_full_span)->Unit(benchmark::kMillisecond);

// The candidates of the span through compute_event_time and the record
// formatters into one memory buffer; items are canon lines, bytes their bytes.
void canon_lines_full_span(benchmark::State& state) {
  const std::vector<candidate> candidates = full_span_candidates();
  std::vector<char> buffer(candidates.size() * record_capacity);
  event_time event;
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    char* out = buffer.data();
    for (const candidate& c : candidates) {
      const std::size_t length = format_candidate(out, c, event);
      out += length;
      lines += length != 0 ? 1 : 0;
    }
    bytes += out - buffer.data();
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(bytes);
  state.counters["candidates"] = static_cast<double>(candidates.size());
}
BENCHMARK(canon_lines_full_span)->Unit(benchmark::kMillisecond);

// Both halves together, as the run does them, into a memory buffer: the
// whole span without the program's start, files and console.
void canon_full_span(benchmark::State& state) {
  const lunation_span span = full_span();
  std::vector<char> buffer(full_span_candidates().size() * record_capacity);
  syzygy_elements elements;
  event_time event;
  std::int64_t lines = 0;
  for (auto _ : state) {
    char* out = buffer.data();
    for (std::int32_t k = span.k_first; k < span.k_last; ++k) {
      for (const std::int16_t phase : phases) {
        compute_syzygy(k, phase, elements);
        if (elements.eclipse_possible != 0) {
          const std::size_t length = format_candidate(out, {k, phase, elements}, event);
          out += length;
          lines += length != 0 ? 1 : 0;
        }
      }
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(canon_full_span)->Unit(benchmark::kMillisecond);

}  // namespace
