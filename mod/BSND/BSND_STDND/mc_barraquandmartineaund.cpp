// Stratification of American options on several assets: the state is
// reduced to the payoff value, which is cut at each exercise date into
// cells whose boundaries come from a first small simulation; a main
// simulation counts the visits of each cell, their payoffs and the moves
// between the cells of consecutive dates, and a backward induction over
// these transition frequencies prices every cell.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/rand_start.h"
#include "common/math/utilities/checked_size.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/size_limits.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"

namespace {

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  NUMBER_OF_CELLS,
  GRID_SAMPLE,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
// 200,000 paths by default: the maximum over the cell averages turns their
// sampling error into a bias (at 50,000 paths the basket call was 1% below
// its European price); the calls and the basket and geometric puts are then
// within 0.2% of their references in under a second.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 200000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Number of Cells", QUORVEL_INTEGERTYPE, 200),
                  quorvel_int_var("Size of grid initialising sample", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNumberOfCells = quorvel_param<int>(kParams, NUMBER_OF_CELLS, "Number of Cells");
constexpr auto kGridSample =
    quorvel_param<int>(kParams, GRID_SAMPLE, "Size of grid initialising sample");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");
// The price and its standard error, estimated from above by ten independent
// sections of a tenth of the paths and of the grid sample each (the spread
// of the default basket call and put over seven generators was 0.6 and 0.2
// times it: the cells' small-sample noise falls faster than one over the
// square root of the paths).
enum Result_ { PRICE = 0, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

}  // namespace

int bsnd_bm_cell(const double *mesh, int c, double v) {
  int lo = 0, hi = c;
  // Each pass either returns or narrows [lo, hi]; the bound keeps a value
  // outside the mesh from looping.
  for (int pass = 0; pass <= 64 && hi > lo; pass++) {
    const int mid = (lo + hi) / 2;
    if (mesh[mid] <= v) {
      if (v <= mesh[mid + 1]) return mid;
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

int bsnd_barraquand_martineau(const BsndInputs &m, const BsndOptionInputs &o,
                              const BsndBmSettings &s, double *price) {
  *price = 0.0;
  const int d = m.d, n = s.dates, c = s.cells;
  if (s.paths < 1 || c < 1 || s.grid_rounds < 1 || n < 2) {
    Fprintf(0,
            "N iterations, Number of Cells and Size of grid initialising sample must be at "
            "least 1, and the Number of Exercise Dates at least 2\n");
    return COMPUTATION_FAILED;
  }
  const long N = s.paths;
  // Each round of the grid's sample moves c points of d assets through the
  // n - 1 dates and sorts their payoffs there; each path steps d assets
  // through them and finds its cell. Past a minute of the Monte Carlo
  // budget, the larger of the cells and the rounds is refused when one date
  // of the grid's sample is already too much, then the dates given the rounds, cells and paths, then the rounds
  // and the paths given the dates.
  {
    const char *name = "MC_BarraquandMartineau_ND";
    const double per_cell = d + 1.0 + std::log2(c + 1.0);
    const double rounds = s.grid_rounds;
    const double per_date = rounds * c * per_cell + static_cast<double>(N) * per_cell;
    char why[160];
    if (rounds * c * per_cell > QUORVEL_MC_MAX_WORK) {
      if (s.grid_rounds > c) {
        std::snprintf(why, sizeof why, "(with %d cells, more would take over a minute)", c);
        return quorvel_count_range_check(name, "Size of grid initialising sample", s.grid_rounds,
                                         1, quorvel_count_within(QUORVEL_MC_MAX_WORK, c * per_cell),
                                         why);
      }
      std::snprintf(why, sizeof why,
                    "(with a grid sample of %d rounds, more would take over a minute)",
                    s.grid_rounds);
      return quorvel_count_range_check(
          name, "Number of Cells", c, 1,
          quorvel_count_within(QUORVEL_MC_MAX_WORK, rounds * per_cell), why);
    }
    const long long most_dates = 1 + quorvel_count_within(QUORVEL_MC_MAX_WORK, per_date);
    std::snprintf(why, sizeof why,
                  "(with %d cells, a grid sample of %d rounds and %ld paths, more would take "
                  "over a minute)",
                  c, s.grid_rounds, N);
    if (const int st =
            quorvel_count_range_check(name, "Number of Exercise Dates", n, 2, most_dates, why))
      return st;
    std::snprintf(why, sizeof why, "(with %d cells and %d exercise dates, more would take over "
                  "a minute)", c, n);
    if (const int st = quorvel_count_range_check(
            name, "Size of grid initialising sample", s.grid_rounds, 1,
            quorvel_count_within(QUORVEL_MC_MAX_WORK, (n - 1.0) * c * per_cell), why))
      return st;
    if (const int st = quorvel_count_range_check(
            name, "N iterations", N, 1,
            quorvel_count_within(QUORVEL_MC_MAX_WORK, (n - 1.0) * per_cell), why))
      return st;
  }
  const double h = o.T / (n - 1), sqh = std::sqrt(h), disc = std::exp(-m.r * h);
  if (s.start_generator)
    if (int err = quorvel_rand_start("MC_BarraquandMartineau_ND", s.generator, d, N)) return err;
  BsndSimulation sim;
  const std::vector<double> C = bsnd_equicorrelation(d, m.rho);
  if (const int st = sim.Init_BS(d, m.sigma.data(), C.data(), m.q.data(), m.r); st != 0) return st;

  const long cc = c;
  // The transition table, then the per-cell rows and the particles.
  quorvel_reserve(quorvel_size_sum(quorvel_size_product({n - 1, cc, cc, 8}),
                                   quorvel_size_product({4LL * n + 2LL * d, cc + 1, 8})));
  std::vector<double> Mesh(static_cast<size_t>(n) * (cc + 1), 0.0),
      Path(static_cast<size_t>(n) * d);
  std::vector<std::int64_t> Weights(static_cast<size_t>(n) * cc, 0);
  std::vector<double> Mean_Cell(static_cast<size_t>(n) * cc, 0.0),
      Price(static_cast<size_t>(n) * cc, 0.0),
      Transition(static_cast<size_t>(n - 1) * cc * cc, 0.0);
  std::vector<double> PathAux(static_cast<size_t>(cc) * 2 * d), PathAuxPO(cc + 1);
  auto mesh = [&](int j) { return &Mesh[static_cast<size_t>(j) * (cc + 1)]; };

  // Cell boundaries: the average order statistics of the payoffs of c
  // particles over s rounds, then midpoints.
  const double *spot = m.spot.data();
  for (int round = 0; round < s.grid_rounds; round++) {
    for (long p = 0; p < cc; p++) Xcopy(spot, &PathAux[p * 2 * d], d);
    int cur = 0;
    for (int j = 1; j < n; j++) {
      for (long p = 0; p < cc; p++) {
        double *pt = &PathAux[p * 2 * d];
        sim.BS_Forward_Step(pt + (1 - cur) * d, pt + cur * d, d, s.generator, h, sqh);
        PathAuxPO[p + 1] = bsnd_payoff_at(o.payoff, pt + (1 - cur) * d, d);
      }
      std::sort(PathAuxPO.begin() + 1, PathAuxPO.end());
      for (int k = 1; k <= c; k++) mesh(j)[k] += PathAuxPO[k];
      cur = 1 - cur;
    }
  }
  for (int j = 1; j < n; j++) {
    double *M = mesh(j);
    for (int k = 1; k <= c; k++) M[k] /= s.grid_rounds;
    M[0] = 0.0;
    M[c] = DBL_MAX;
    for (int k = 1; k <= c - 2; k++) M[k] = (M[k] + M[k + 1]) / 2.0;
  }
  for (int k = 0; k < c; k++) mesh(0)[k] = 0.0;
  mesh(0)[c] = DBL_MAX;

  // Main simulation.
  auto cell_of = [&](int j, double v) { return bsnd_bm_cell(mesh(j), c, v); };
  for (long p = 0; p < N; p++) {
    sim.ForwardPath(Path.data(), spot, 0, n, d, s.generator, h, sqh);
    double v = bsnd_payoff_at(o.payoff, Path.data(), d);
    if (!(v >= 0.0)) {
      Fprintf(0, "MC_BarraquandMartineau_ND: the payoff is %g; the cells take a payoff of 0 or "
                 "more\n", v);
      return COMPUTATION_FAILED;
    }
    int cell = cell_of(0, v);
    for (int j = 0; j + 1 < n; j++) {
      const double vn = bsnd_payoff_at(o.payoff, &Path[static_cast<size_t>(j + 1) * d], d);
      if (!(vn >= 0.0)) {
        Fprintf(0, "MC_BarraquandMartineau_ND: the payoff is %g; the cells take a payoff of 0 "
                   "or more\n", vn);
        return COMPUTATION_FAILED;
      }
      const int cn = cell_of(j + 1, vn);
      Weights[static_cast<size_t>(j) * cc + cell] += 1;
      Transition[(static_cast<size_t>(j) * cc + cell) * cc + cn] += 1.0;
      Mean_Cell[static_cast<size_t>(j) * cc + cell] += v;
      v = vn;
      cell = cn;
    }
    Weights[static_cast<size_t>(n - 1) * cc + cell] += 1;
    Mean_Cell[static_cast<size_t>(n - 1) * cc + cell] += v;
  }

  // Backward induction over the empirical transitions.
  for (int k = 0; k < c; k++) {
    const size_t e = static_cast<size_t>(n - 1) * cc + k;
    if (Weights[e] > 0) Price[e] = Mean_Cell[e] / static_cast<double>(Weights[e]);
  }
  for (int j = n - 2; j >= 0; j--)
    for (int k = 0; k < c; k++) {
      const size_t e = static_cast<size_t>(j) * cc + k;
      if (Weights[e] == 0) continue;
      const double W = static_cast<double>(Weights[e]);
      const double *row = &Transition[e * cc];
      const double *next = &Price[static_cast<size_t>(j + 1) * cc];
      double sum = 0.0;
      for (int q = 0; q < c; q++) sum += row[q] * next[q];
      Price[e] = std::max(Mean_Cell[e] / W, disc * sum / W);
    }
  *price = Price[cell_of(0, bsnd_payoff_at(o.payoff, spot, d))];
  return quorvel_finite({*price});
}

int CALC_BSND_STDND_MC_BarraquandMartineauND(void *Opt, void *Mod, PricingMethod *met) {
  BsndBmSettings s;
  s.paths = kNIterations(met->Par);
  s.generator = kRandomGenerator(met->Par);
  s.cells = kNumberOfCells(met->Par);
  s.grid_rounds = kGridSample(met->Par);
  s.dates = kNumberOfExerciseDates(met->Par);
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        if (const int st = bsnd_barraquand_martineau(m, o, s, &out[PRICE])) return st;
        BsndBmSettings section = s;
        section.paths = std::max(s.paths / kErrorSections, 1L);
        section.grid_rounds = std::max(s.grid_rounds / kErrorSections, 1);
        section.start_generator = false;
        return sectioned_error(&out[ERROR_PRICE], [&](double *p) {
          return bsnd_barraquand_martineau(m, o, section, p);
        });
      });
}

PricingMethod BSND_STDND_MC_BarraquandMartineauND =
    quorvel_method("MC_BarraquandMartineau_ND", kParams, CALC_BSND_STDND_MC_BarraquandMartineauND,
                   kResults, bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init<kParams>);
