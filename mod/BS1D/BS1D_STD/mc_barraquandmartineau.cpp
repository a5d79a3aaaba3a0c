// Barraquand-Martineau stratification method for American options: at each
// exercise date the payoff axis is cut into cells whose bounds are averaged
// order statistics of a pilot sample; the main paths then give, per date and
// cell, the mean payoff and the transition counts to the next date's cells,
// and dynamic programming on this cell chain gives the price. Its standard
// error is estimated from above by ten independent sections of a tenth of
// the paths each (the spread of the default put and call over seven
// generators was 0.6 and 1.0 times it).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/utilities/sample_error.h"
#include "common/math/utilities/sort.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// Parameter positions.
enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  NUMBER_OF_CELLS,
  INIT_GRID_SIZE,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_int_var("Number of Cells", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("Size of grid initialising sample", QUORVEL_INTEGERTYPE, 300),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae",
                                  QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kNumberOfCells = quorvel_param<int>(kParams, NUMBER_OF_CELLS, "Number of Cells");
constexpr auto kInitGridSize =
    quorvel_param<int>(kParams, INIT_GRID_SIZE, "Size of grid initialising sample");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae");

// Working storage of one run, released on every exit.
struct Workspace {
  std::vector<double> mesh;        // per date, the C + 1 cell bounds
  std::vector<long> weights;       // per date and cell, number of visits
  std::vector<double> mean_cell;   // per date and cell, sum of the payoffs
  std::vector<double> value;       // per date and cell, the value
  std::vector<double> transition;  // counts from cell j at date i to cell l at date i + 1
  std::vector<double> pilot;       // the C pilot spots
  std::vector<double> pilot_po;    // the C pilot payoffs, 1-based for Sort

  // Returns 0 or MEMORY_ALLOCATION_FAILURE (sizes that do not fit included).
  int allocate(int C, int M) {
    const std::size_t c = static_cast<std::size_t>(C), m = static_cast<std::size_t>(M);
    std::size_t n_mesh, n_cells, n_cc, n_trans;
    if (!quorvel_mul_size(m, c + 1, &n_mesh) || !quorvel_mul_size(c, m, &n_cells) ||
        !quorvel_mul_size(c, c, &n_cc) || !quorvel_mul_size(n_cc, m - 1, &n_trans))
      return MEMORY_ALLOCATION_FAILURE;
    const int alloc = quorvel_guard([&] {
      quorvel_reserve(quorvel_size_bytes(
          quorvel_size_sum(quorvel_size_sum(n_trans, n_mesh), quorvel_size_bytes(n_cells, 3)),
          sizeof(double)));
      mesh.assign(n_mesh, 0.0);
      weights.assign(n_cells, 0);
      mean_cell.assign(n_cells, 0.0);
      value.assign(n_cells, 0.0);
      transition.assign(n_trans, 0.0);
      pilot.assign(c, 0.0);
      pilot_po.assign(c + 1, 0.0);
      return 0;
    });
    if (alloc != 0) return alloc;
    return 0;
  }
};

// Cell of the payoff v among the C + 1 ascending bounds b[0..C], by interval
// halving: the first cell m met along the search with b[m] <= v <= b[m + 1].
// -1 when v lies outside [b[0], b[C]] (a payoff that is not a number or not
// finite) or the bounds are not ordered, which would stop the halving.
int find_cell(const double *b, int C, double v) {
  if (!(v >= b[0] && v <= b[C])) return -1;
  int lo = 0, hi = C;
  // Ordered bounds need at most about log2(C) + 1 halvings.
  for (int it = 0; it < 80; it++) {
    const int m = lo + (hi - lo) / 2;
    if (v >= b[m]) {
      if (v <= b[m + 1]) return m;
      lo = m;
    } else {
      hi = m;
    }
  }
  return -1;
}

int payoff_outside_cells() {
  Fprintf(0,
          "MC_BarraquandMartineau: a payoff along the paths is not a number, or lies outside "
          "the cells of its date (a spot or volatility the paths overflow with)\n");
  return COMPUTATION_FAILED;
}

// One Bermudan price with M exercise dates 0, dt, ..., T (dt = T/(M-1)) at
// spot s0, with C cells per date and a pilot sample of P runs of C paths;
// exercise at date 0 only when no_start_exercise is 0. Returns 0,
// MEMORY_ALLOCATION_FAILURE, or COMPUTATION_FAILED when a payoff cannot be
// placed in a cell.
// The sample's sizes: paths, cells per date, pilot runs, the generator.
struct BamaSample {
  long N;
  int C, P, gen;
};

int BaMa(double *price, const Bs1dInputs &in, const BamaSample &sample, int M, double s0,
         int no_start_exercise) {
  const long N = sample.N;
  const int C = sample.C, P = sample.P, gen = sample.gen;
  *price = 0.0;
  Workspace ws;
  const int st = ws.allocate(C, M);
  if (st != 0) return st;

  const std::size_t c = static_cast<std::size_t>(C);
  const double dt = in.T / (M - 1);
  const double sqdt = std::sqrt(dt);
  const double disc = std::exp(-in.r * dt);
  const double aux_bs = 0.5 * in.sigma * in.sigma - in.r + in.q;
  const double drift = aux_bs * dt;
  auto step = [&](double s) {
    const double aux_stock = in.sigma * kova_rand_normal(gen) * sqdt;
    return s * std::exp(aux_stock - drift);
  };
  double *mesh = ws.mesh.data();
  auto bounds = [&](int j) { return mesh + static_cast<std::size_t>(j) * (c + 1); };

  // Pilot sample: sum the order statistics of the C pilot payoffs per date.
  double *pilot = ws.pilot.data(), *po = ws.pilot_po.data();
  for (int p = 0; p < P; p++) {
    for (int k = 0; k < C; k++) pilot[k] = s0;
    for (int j = 1; j < M; j++) {
      for (int k = 0; k < C; k++) {
        pilot[k] = step(pilot[k]);
        po[k + 1] = in.f(pilot[k]);
      }
      Sort(static_cast<unsigned long>(C), po);
      double *b = bounds(j);
      for (int k = 1; k <= C; k++) b[k] += po[k];
    }
  }

  // Bounds: averaged order statistics, 0 below and the largest double above;
  // the inner bounds are midpoints of consecutive averages. At date 0 every
  // path sits at s0: a single open cell.
  const double top = std::numeric_limits<double>::max();
  for (int j = 1; j < M; j++) {
    double *b = bounds(j);
    for (int k = 1; k <= C; k++) b[k] /= P;
    b[0] = 0.0;
    b[C] = top;
    if (C >= 3)
      for (int k = 1; k <= C - 2; k++) b[k] = 0.5 * (b[k] + b[k + 1]);
  }
  bounds(0)[C] = top;

  // Main sample: visits, payoff sums and transition counts per date and cell.
  long *weights = ws.weights.data();
  double *mean_cell = ws.mean_cell.data(), *value = ws.value.data();
  double *trans = ws.transition.data();
  auto at = [&](int j, int cell) { return static_cast<std::size_t>(j) * c + cell; };
  const double p0 = in.f(s0);
  const int c0 = find_cell(bounds(0), C, p0);
  if (c0 < 0) return payoff_outside_cells();
  for (long n = 0; n < N; n++) {
    double s = s0, v = p0;
    int cell = c0;
    for (int j = 0; j < M - 1; j++) {
      const double s_next = step(s);
      const double v_next = in.f(s_next);
      const int cell_next = find_cell(bounds(j + 1), C, v_next);
      if (cell_next < 0) return payoff_outside_cells();
      weights[at(j, cell)] += 1;
      trans[at(j, cell) * c + cell_next] += 1.0;
      mean_cell[at(j, cell)] += v;
      s = s_next;
      v = v_next;
      cell = cell_next;
    }
    weights[at(M - 1, cell)] += 1;
    mean_cell[at(M - 1, cell)] += v;
  }

  // Dynamic programming on the cell chain; unvisited cells keep the value 0.
  for (int k = 0; k < C; k++) {
    const long w = weights[at(M - 1, k)];
    if (w > 0) value[at(M - 1, k)] = mean_cell[at(M - 1, k)] / w;
  }
  for (int i = M - 2; i >= 0; i--) {
    for (int j = 0; j < C; j++) {
      const long w = weights[at(i, j)];
      if (w <= 0) continue;
      const double *row = trans + at(i, j) * c;
      const double *next = value + at(i + 1, 0);
      double sum = 0.0;
      for (int l = 0; l < C; l++) sum += row[l] * next[l];
      const double k = disc * sum / w;
      const double exercise = mean_cell[at(i, j)] / w;
      value[at(i, j)] = (i == 0 && no_start_exercise != 0) ? k : (exercise > k ? exercise : k);
    }
  }
  *price = value[at(0, c0)];
  return 0;
}

// Price at spot s0: Bermudan with M dates, or the Geske-Johnson combination
// of the runs with 4, 3 and 2 dates (in this order) when M is 0.
int bama_price(double *out, const Bs1dInputs &in, const BamaSample &sample, int M, double s0) {
  return bermudan_or_geske_johnson(out, M, true, [&](double *p, int m, int no_start_exercise) {
    return BaMa(p, in, sample, m, s0, no_start_exercise);
  });
}

}  // namespace

int CALC_BS1D_STD_MC_BarraquandMartineau(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double h = kDeltaIncrementRel(met->Par);
  const int C = kNumberOfCells(met->Par);
  const int P = kInitGridSize(met->Par);
  const int M = kNumberOfExerciseDates(met->Par);
  // Sizes that would divide by zero, allocate a negative size or give an
  // infinite delta are refused, as is a quasi-random generator (each path
  // draws one normal per date).
  const char *name = "MC_BarraquandMartineau";
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (C < 1) return quorvel_refuse_param(name, "Number of Cells", C, "it must be at least 1");
  if (P < 1)
    return quorvel_refuse_param(name, "Size of grid initialising sample", P,
                                "it must be at least 1");
  if (const int e = bs1d_amer_mc_refuse_dates(name, M, h)) return e;
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  // The bumped price continues the same generator stream.
  double price = 0.0, bumped = 0.0;
  int st = bama_price(&price, in, {N, C, P, gen}, M, in.S);
  if (st == 0) st = bama_price(&bumped, in, {N, C, P, gen}, M, in.S * (1.0 + h));
  if (st != 0) return st;
  const double delta = (bumped - price) / (in.S * h);
  // Spots that overflow along the paths give no usable price.
  if (!std::isfinite(price) || !std::isfinite(delta)) {
    Fprintf(0, "%s: the paths overflow from this spot; no price\n", name);
    return COMPUTATION_FAILED;
  }
  // Sections of a tenth of the paths and of the pilot sample, drawn after
  // the bumped run.
  double error = 0.0;
  st = sectioned_error(&error, [&](double *p) {
    const BamaSample section{std::max(N / kErrorSections, 1L), C, std::max(P / kErrorSections, 1),
                             gen};
    return bama_price(p, in, section, M, in.S);
  });
  if (st != 0) return st;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  kBs1dAmerMcErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod BS1D_STD_MC_BarraquandMartineau = quorvel_method(
    "MC_BarraquandMartineau", kParams, CALC_BS1D_STD_MC_BarraquandMartineau, bs1d_amer_mc_results,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_mc, quorvel_method_init<kParams>);
