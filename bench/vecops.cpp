/*
 * Times the library's sort, std::sort, an index sort and the reading of a matrix from text. All
 * take their numbers from one fixed-seed generator, so equal sizes mean equal data and the two
 * plain sorts can be compared directly.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kova/kova_matrix.h"
#include "kova/kova_qsort.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector.h"
#include "kova/kova_vector_ops.h"

static std::vector<double> random_doubles(int n) {
  // The constant seed repeats the same sequence on every call and every run.
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> x(n);
  for (auto &v : x) v = u(gen);
  return x;
}

// The library sort against std::sort on the same random doubles.
static void BM_KovaQsortDoubles(benchmark::State &state) {
  const std::vector<double> x = random_doubles(static_cast<int>(state.range(0)));
  std::vector<double> y;
  for (auto _ : state) {
    // Restores the unsorted order, since later passes would otherwise sort sorted data. The copy
    // is timed, here and in the std::sort benchmark alike; y keeps its capacity, so only the first
    // pass allocates.
    y = x;
    kova_qsort(y.data(), static_cast<int>(y.size()), 8, 1, nullptr, 1, 0, &__kova_cmp_i);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_KovaQsortDoubles)->Arg(1000)->Arg(100000);

static void BM_StdSortDoubles(benchmark::State &state) {
  const std::vector<double> x = random_doubles(static_cast<int>(state.range(0)));
  std::vector<double> y;
  for (auto _ : state) {
    y = x;
    std::sort(y.begin(), y.end());
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_StdSortDoubles)->Arg(1000)->Arg(100000);

static void BM_VectQsortIndex(benchmark::State &state) {
  const std::vector<double> x = random_doubles(static_cast<int>(state.range(0)));
  KovaVect *v = kova_vect_create(static_cast<int>(x.size()));
  KovaVectInt *t = kova_vect_int_new();
  for (auto _ : state) {
    // Refills v with the unsorted values inside the timed loop, so this copy counts too.
    std::copy(x.begin(), x.end(), v->array);
    kova_vect_qsort_index(v, t, 'i');
    benchmark::DoNotOptimize(t->array);
  }
  kova_vect_free(&v);
  kova_vect_int_free(&t);
}
BENCHMARK(BM_VectQsortIndex)->Arg(100000);

// Reading a 1000 x 10 text matrix.
static void BM_MatCreateFromFile(benchmark::State &state) {
  const std::string path = "bench_vecops_matrix.txt";
  KovaMat *m = kova_mat_create(1000, 10);
  // One value per entry: 1000 x 10 gives 10000.
  const std::vector<double> x = random_doubles(m->mn);
  std::copy(x.begin(), x.end(), m->array);
  FILE *f = std::fopen(path.c_str(), "w");
  kova_mat_fprint(f, m);
  // Closing flushes the buffered text, so the loop reads a complete file.
  std::fclose(f);
  kova_mat_free(&m);
  for (auto _ : state) {
    // Each pass creates a new matrix and must free it; the time covers reading, allocation and
    // release.
    KovaMat *r = kova_mat_create_from_file(path.c_str());
    benchmark::DoNotOptimize(r);
    kova_mat_free(&r);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_MatCreateFromFile);
