// The cost of following the PC's address: one look-up (what the plugin does
// after every reported change, at the end of every wait, and on Windows at
// every poll) and opening the system's change reports for one wait.

#include <benchmark/benchmark.h>

#include <string>

#include "address_changes.h"
#include "internal_address.h"

namespace {

using namespace plovren_plugins::address_lookup;

void BM_LookUpTheAddress(benchmark::State& state) {
  for (auto _ : state) {
    std::string failure;
    benchmark::DoNotOptimize(internal_address(failure));
  }
}
BENCHMARK(BM_LookUpTheAddress);

void BM_OpenTheChangeReports(benchmark::State& state) {
  for (auto _ : state) {
    AddressChanges changes;
    benchmark::DoNotOptimize(changes.eventDriven());
  }
}
BENCHMARK(BM_OpenTheChangeReports);

}  // namespace

BENCHMARK_MAIN();
