// Barraquand-Martineau stratification for American options on two assets:
// at every exercise date the payoff axis is cut into cells whose bounds are
// averaged order statistics of a grid sample; the main paths give, per date
// and cell, the mean payoff and the transition counts to the next date's
// cells, and dynamic programming on this chain of cells gives the price.
// Deltas are forward differences of runs from shifted starting points.
// The cell averages carry the sampling error of the paths, and the maximum
// over them turns it into a bias: at 20,000 paths the calls without
// dividends came out 1.1% to 1.4% below their European prices; 200,000
// paths by default bring the calls and the basket put within 0.2% in about
// a second.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/utilities/sample_error.h"
#include "common/math/utilities/sort.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"

namespace {

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  NUMBER_OF_CELLS,
  GRID_SAMPLE_SIZE,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 200000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_int_var("Number of Cells", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("Size of grid initialising sample", QUORVEL_INTEGERTYPE, 300),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae)",
                                  QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kNumberOfCells = quorvel_param<int>(kParams, NUMBER_OF_CELLS, "Number of Cells");
constexpr auto kGridSampleSize =
    quorvel_param<int>(kParams, GRID_SAMPLE_SIZE, "Size of grid initialising sample");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae)");

// Cell of the payoff v among the M + 1 ascending bounds b[0..M], by interval
// halving: the first cell m met along the search with b[m] <= v <= b[m + 1].
// -1 when v lies outside [b[0], b[M]] (negative, not a number or not finite).
int find_cell(const double *b, int M, double v) {
  if (!(v >= b[0] && v <= b[M])) return -1;
  int lo = 0, hi = M;
  // Ordered bounds need at most about log2(M) + 1 halvings.
  for (int it = 0; it < 80; it++) {
    const int mid = lo + (hi - lo) / 2;
    if (v >= b[mid]) {
      if (v <= b[mid + 1]) return mid;
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return -1;
}

int payoff_outside_cells() {
  Fprintf(0,
          "MC_BarraquandMartineau2d: a payoff along the paths is not a number, or lies "
          "outside the cells of its date (spots or volatilities the paths overflow with)\n");
  return COMPUTATION_FAILED;
}

}  // namespace

int bs2d_cells_run(double *price, const Bs2dInputs &in, const Bs2dAmerRun &run, int M, int K) {
  const long N = run.N;
  const int gen = run.gen, n = run.n, no_start_exercise = run.no_start_exercise;
  const double x1 = run.x1, x2 = run.x2;
  *price = 0.0;
  const std::size_t c = static_cast<std::size_t>(M), dates = static_cast<std::size_t>(n);
  std::vector<double> mesh, mean_cell, value, transition, grid, grid_po;
  std::vector<long> weights;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_bytes(quorvel_size_sum(quorvel_size_product({n - 1LL, M, M}),
                                                        quorvel_size_product({n, M + 1LL, 4})),
                                       sizeof(double)));
    mesh.assign(dates * (c + 1), 0.0);
    weights.assign(dates * c, 0);
    mean_cell.assign(dates * c, 0.0);
    value.assign(dates * c, 0.0);
    transition.assign((dates - 1) * c * c, 0.0);
    grid.assign(2 * c, 0.0);
    grid_po.assign(c + 1, 0.0);
    return 0;
  });
  if (alloc != 0) return alloc;

  const Bs2dVolMatrix L = bs2d_vol_matrix(in.m);
  const double r = in.m.r;
  const double dt = in.T / (n - 1);
  const double sqdt = std::sqrt(dt);
  const double disc = std::exp(-r * dt);
  const double a1 = 0.5 * L.l11 * L.l11 - r + in.m.q1;
  const double a2 = 0.5 * (L.l21 * L.l21 + L.l22 * L.l22) - r + in.m.q2;
  // One step of a path: the first normal drives both assets, the second
  // only the second asset.
  auto step = [&](double &y1, double &y2) {
    const double z1 = kova_rand_normal(gen) * sqdt;
    const double z2 = kova_rand_normal(gen) * sqdt;
    y1 *= std::exp(L.l11 * z1 - a1 * dt);
    y2 *= std::exp(L.l21 * z1 + L.l22 * z2 - a2 * dt);
  };
  auto bounds = [&](int j) { return mesh.data() + static_cast<std::size_t>(j) * (c + 1); };

  // Grid sample: sum the order statistics of the M grid payoffs per date.
  double *g = grid.data(), *po = grid_po.data();
  for (int s = 0; s < K; s++) {
    for (int k = 0; k < M; k++) {
      g[2 * k] = x1;
      g[2 * k + 1] = x2;
    }
    for (int j = 1; j < n; j++) {
      for (int k = 0; k < M; k++) {
        step(g[2 * k], g[2 * k + 1]);
        po[k + 1] = in.f(g[2 * k], g[2 * k + 1]);
      }
      Sort(static_cast<unsigned long>(M), po);
      double *b = bounds(j);
      for (int k = 1; k <= M; k++) b[k] += po[k];
    }
  }

  // Bounds: averaged order statistics, 0 below and the largest double
  // above; the inner bounds but the last are midpoints of consecutive
  // averages. At date 0 every path sits at the start: all bounds 0 but the
  // top one.
  const double top = std::numeric_limits<double>::max();
  for (int j = 1; j < n; j++) {
    double *b = bounds(j);
    for (int k = 1; k <= M; k++) b[k] /= K;
    b[0] = 0.0;
    b[M] = top;
    for (int k = 1; k <= M - 2; k++) b[k] = 0.5 * (b[k] + b[k + 1]);
  }
  bounds(0)[M] = top;

  // Main sample: visits, payoff sums and transition counts per date and cell.
  auto at = [&](int j, int cell) { return static_cast<std::size_t>(j) * c + cell; };
  const double p0 = in.f(x1, x2);
  const int c0 = find_cell(bounds(0), M, p0);
  if (c0 < 0) return payoff_outside_cells();
  for (long i = 0; i < N; i++) {
    double y1 = x1, y2 = x2, v = p0;
    int cell = c0;
    for (int j = 0; j < n - 1; j++) {
      step(y1, y2);
      const double v_next = in.f(y1, y2);
      const int cell_next = find_cell(bounds(j + 1), M, v_next);
      if (cell_next < 0) return payoff_outside_cells();
      weights[at(j, cell)] += 1;
      transition[at(j, cell) * c + cell_next] += 1.0;
      mean_cell[at(j, cell)] += v;
      v = v_next;
      cell = cell_next;
    }
    weights[at(n - 1, cell)] += 1;
    mean_cell[at(n - 1, cell)] += v;
  }

  // Dynamic programming on the cells; cells without paths keep the value 0.
  for (int k = 0; k < M; k++) {
    const long w = weights[at(n - 1, k)];
    if (w > 0) value[at(n - 1, k)] = mean_cell[at(n - 1, k)] / w;
  }
  for (int j = n - 2; j >= 0; j--) {
    const double *next = value.data() + at(j + 1, 0);
    for (int k = 0; k < M; k++) {
      const long w = weights[at(j, k)];
      if (w <= 0) continue;
      const double *row = transition.data() + at(j, k) * c;
      double sum = 0.0;
      for (int l = 0; l < M; l++) sum += row[l] * next[l];
      const double cont = disc * sum / w;
      const double exercise = mean_cell[at(j, k)] / w;
      value[at(j, k)] =
          (j == 0 && no_start_exercise != 0) ? cont : (exercise > cont ? exercise : cont);
    }
  }
  *price = value[at(0, c0)];
  return 0;
}

namespace {

// "Price", "Delta1", "Delta2", and the standard error of the price,
// estimated from above by ten independent sections of a tenth of the paths
// each (the spread of the default put on the minimum over seven generators
// was 0.8 times it).
enum Result_ { BAMA_ERROR_PRICE = BS2D_RES_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(bs2d_price_deltas, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultBs2dResPrice = quorvel_param<double>(kResults, BS2D_RES_PRICE, "Price");
constexpr auto kResultBs2dResDelta1 = quorvel_param<double>(kResults, BS2D_RES_DELTA1, "Delta1");
constexpr auto kResultBs2dResDelta2 = quorvel_param<double>(kResults, BS2D_RES_DELTA2, "Delta2");
constexpr auto kResultBamaErrorPrice =
    quorvel_param<double>(kResults, BAMA_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

}  // namespace

int CALC_BS2D_STD2D_MC_BarraquandMartineau2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double delta = kDeltaIncrementRel(met->Par);
  const int M = kNumberOfCells(met->Par);
  const int K = kGridSampleSize(met->Par);
  const int n_ex = kNumberOfExerciseDates(met->Par);
  // Refused: one exercise date (no time step), no cell, an empty grid
  // sample (its averages divide by 0), a zero spot shift (the deltas divide
  // by 0), and a quasi-random generator (every path draws two normals per
  // date from one stream).
  const char *name = "MC_BarraquandMartineau2d";
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (M < 1) return quorvel_refuse_param(name, "Number of Cells", M, "it must be at least 1");
  if (K < 1)
    return quorvel_refuse_param(name, "Size of grid initialising sample", K,
                                "it must be at least 1");
  if (n_ex < 0 || n_ex == 1)
    return quorvel_refuse_param(name, "Number of Exercise Dates (0->Geske Johnson Formulae)", n_ex,
                                "it must be 0 (Geske-Johnson) or at least 2");
  if (!(delta > 0.0))
    return quorvel_refuse_param(name, "Delta Increment Rel", delta, "it must be positive");
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  // The extrapolation runs 4, 3 and 2 dates from every point; the
  // sections take a tenth of the paths and of the grid sample.
  Bs2dThreeStartResult r;
  const int st = bs2d_three_start(
      name, in, delta, n_ex, false,
      [&](double *out, int n, int z, double x1, double x2, bool section) {
        if (section)
          return bs2d_cells_run(out, in, {std::max(N / kErrorSections, 1L), gen, n, x1, x2, z}, M,
                                std::max(K / kErrorSections, 1));
        return bs2d_cells_run(out, in, {N, gen, n, x1, x2, z}, M, K);
      },
      &r);
  if (st != 0) return st;
  kResultBs2dResPrice(met->Res) = r.price;
  kResultBs2dResDelta1(met->Res) = r.delta1;
  kResultBs2dResDelta2(met->Res) = r.delta2;
  kResultBamaErrorPrice(met->Res) = r.error;
  return 0;
}

PricingMethod BS2D_STD2D_MC_BarraquandMartineau2D =
    quorvel_method("MC_BarraquandMartineau2d", kParams, CALC_BS2D_STD2D_MC_BarraquandMartineau2D,
                   kResults, bs2d_american_only, CHK_mc, quorvel_method_init<kParams>);
