// Speed of the canon over the full span, -2000 to +4000: the eclipse elements
// of every syzygy, the lines of every candidate, both as the run does them,
// and the ground points of every eclipse.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canon/candidates.hpp"
#include "canon/records.hpp"
#include "files/canon_output.hpp"
#include "geography/eclipse_point.hpp"
#include "lunar/eclipse.hpp"

namespace {

using namespace vantaris;

lunation_span full_span() { return span_of_years(-2000, 4000); }

// An eclipse candidate before its event time.
struct candidate {
  std::int32_t k = 0;
  syzygy_elements elements;
};

std::vector<candidate> full_span_candidates() {
  std::vector<candidate> candidates;
  walk_candidates(
      full_span(), [] {},
      [&](const syzygy_elements& elements, const event_time& event) {
        // The lunation value k + phase / 4 holds k exactly.
        const auto k = static_cast<std::int32_t>(event.lunation - elements.phase / 4.0);
        candidates.push_back({k, elements});
      });
  return candidates;
}

// compute_syzygy for all 148,446 syzygies; items are syzygies.
void compute_syzygy_full_span(benchmark::State& state) {
  syzygy_elements elements;
  std::int64_t syzygies = 0;
  for (auto _ : state) {
    for_each_syzygy(full_span(), [&](std::int32_t k, std::int16_t phase) {
      compute_syzygy(k, phase, elements);
      benchmark::DoNotOptimize(elements);
      ++syzygies;
    });
  }
  state.SetItemsProcessed(syzygies);
}
BENCHMARK(compute_syzygy_full_span)->Unit(benchmark::kMillisecond);

// The candidates of the span through compute_event_time, the eclipse decision
// and the record formatters into one memory buffer; items are canon lines,
// bytes their bytes.
void canon_lines_full_span(benchmark::State& state) {
  const std::vector<candidate> candidates = full_span_candidates();
  std::vector<char> buffer(candidates.size() * record_capacity);
  event_time event;
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    char* out = buffer.data();
    for (const candidate& c : candidates) {
      compute_event_time(c.k, c.elements.phase, c.elements.jde, event);
      const auto format = [&](const auto& eclipse) {
        return eclipse ? format_record(out, event, *eclipse) : 0;
      };
      const std::size_t length = c.elements.phase == 0 ? format(solar_eclipse_of(c.elements))
                                                       : format(lunar_eclipse_of(c.elements));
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

// Both together, as the run does them, into a canon in memory: the whole span
// without the program's start, the files and the console.
void canon_full_span(benchmark::State& state) {
  memory_canon_output output;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    output.begin();
    walk_candidates(
        full_span(), [] {},
        [&](const syzygy_elements& elements, const event_time& event) {
          if (elements.phase == 0) {
            write_solar_record(output.solar_file(), event, elements);
          } else {
            write_lunar_record(output.lunar_file(), event, elements);
          }
        });
    bytes += static_cast<std::int64_t>(output.solar.text.size() + output.lunar.text.size());
    benchmark::DoNotOptimize(output.solar.text.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(canon_full_span)->Unit(benchmark::kMillisecond);

// What a ground point is made from: an eclipse's instant, Delta T, gamma and F.
struct point_input {
  bool solar = true;
  double jde = 0.0;
  double delta_t = 0.0;
  double gamma = 0.0;
  double arg_latitude = 0.0;
};

// greatest_eclipse_point and sublunar_point for every eclipse of the span
// (28,701), from their inputs gathered untimed; items are points.
void ground_points_full_span(benchmark::State& state) {
  std::vector<point_input> inputs;
  walk_candidates(
      full_span(), [] {},
      [&](const syzygy_elements& elements, const event_time& event) {
        const auto add = [&](const auto& eclipse) {
          if (eclipse) {
            inputs.push_back({elements.phase == 0, event.jde, event.delta_t, eclipse->gamma,
                              elements.arg_latitude});
          }
        };
        if (elements.phase == 0) {
          add(solar_eclipse_of(elements));
        } else {
          add(lunar_eclipse_of(elements));
        }
      });
  std::int64_t points = 0;
  for (auto _ : state) {
    for (const point_input& in : inputs) {
      benchmark::DoNotOptimize(
          in.solar ? greatest_eclipse_point(in.jde, in.delta_t, in.gamma, in.arg_latitude)
                   : sublunar_point(in.jde, in.delta_t, in.gamma, in.arg_latitude));
    }
    points += static_cast<std::int64_t>(inputs.size());
  }
  state.SetItemsProcessed(points);
}
BENCHMARK(ground_points_full_span)->Unit(benchmark::kMillisecond);

}  // namespace
