// The main of benchmarks that measure with the heap the program itself runs with.
#include <benchmark/benchmark.h>

#include "app/heap_pages.h"

int main(int argc, char** argv) {
  app::prepare_heap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
