// Stochastic mesh for American options on several assets: b nodes per
// exercise date, each continuation value the average of the next-date node
// values weighted by the one-step transition density divided by the mesh
// density of the next-date node. The backward induction over the mesh gives
// one price; fresh forward paths that exercise by the mesh's continuation
// estimates give the other. Neither exercises where the payoff is below the
// continuation floor of the payoff (bsnd_continuation_floor): the mesh's
// error exercised calls without dividends early (2% to 3% below their
// European prices). The forward price carries the European control of
// BsndStoppedControl, which takes most of its sampling error.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/rand_start.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"

namespace {

enum Param { N_ITERATIONS = 0, RANDOM_GENERATOR, MESH_SIZE, NUMBER_OF_EXERCISE_DATES, NPAR };
// Default sizes. The backward price takes at every date the larger of the
// payoff and a weighted mean over the mesh, and its upward errors add up
// from date to date: with 200 nodes and 20 dates it was three times the
// geometric put's value (10.6 against 3.33). 1000 nodes and 5 dates give a
// forward price at the Bermudan value of those dates and a backward price a
// few per cent above it, in two to three seconds.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Mesh Size", QUORVEL_INTEGERTYPE, 1000),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 5)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kMeshSize = quorvel_param<int>(kParams, MESH_SIZE, "Mesh Size");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");
enum Result { PRICE_FORWARD = 0, PRICE_BACKWARD, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price Forward"), quorvel_result("Price Backward"),
                  quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

}  // namespace

int bsnd_broadie_glasserman(const BsndInputs &m, const BsndOptionInputs &o, const BsndBgSettings &s,
                            double *forward, double *backward, double *forward_error) {
  *forward = *backward = 0.0;
  if (forward_error != nullptr) *forward_error = 0.0;
  const int d = m.d, n = s.dates, b = s.mesh;
  if (s.paths < 1 || b < 1 || n < 2) {
    Fprintf(0,
            "N iterations and Mesh Size must be at least 1, and the Number of Exercise Dates "
            "at least 2\n");
    return COMPUTATION_FAILED;
  }
  const long N = s.paths;
  const double r = m.r, h = o.T / (n - 1), sqh = std::sqrt(h), disc = std::exp(-r * h);
  if (int err = quorvel_rand_start("MC_BroadieGlassermann_ND", s.generator, d, N)) return err;
  BsndSimulation sim;
  const std::vector<double> C = bsnd_equicorrelation(d, m.rho);
  if (const int st = sim.Init_BS(d, m.sigma.data(), C.data(), m.q.data(), r); st != 0) return st;
  if (const int st = sim.BS_Transition_Allocation(d, h); st != 0) return st;

  const long bn = static_cast<long>(b) * n;
  quorvel_reserve(quorvel_size_product({b, n, d + 2LL, 8}));
  std::vector<double> Mesh(bn * d), Price(bn, 0.0), Path(static_cast<size_t>(n) * d),
      InvDensity(bn, 0.0);
  auto node = [&](long i, int j) { return &Mesh[(i * n + j) * d]; };
  auto price = [&](long i, int j) -> double & { return Price[i * n + j]; };
  auto f = [&](const double *x, const double *y) { return sim.BS_TD(x, y, d, h); };
  const double *S0 = m.spot.data();

  // The mesh.
  for (long i = 0; i < b; i++) sim.BS_Forward_Step(node(i, 1), S0, d, s.generator, h, sqh);
  for (int j = 2; j < n; j++)
    for (long i = 0; i < b; i++) {
      long parent = static_cast<long>(kova_rand_uni(s.generator) * b);
      parent = std::clamp(parent, 0L, static_cast<long>(b) - 1);
      sim.BS_Forward_Step(node(i, j), node(parent, j - 1), d, s.generator, h, sqh);
    }
  // Inverse mesh densities of the dates 2 .. n-1.
  for (int j = n - 1; j >= 2; j--)
    for (long i = 0; i < b; i++) {
      double g = 0.0;
      for (long k = 0; k < b; k++) g += f(node(k, j - 1), node(i, j));
      InvDensity[static_cast<long>(j - 1) * b + i] = b / g;
    }
  // Continuation at x of date j (1 <= j <= n-2).
  auto continuation = [&](const double *x, int j) {
    double sum = 0.0;
    const double *inv = &InvDensity[static_cast<long>(j) * b];
    for (long k = 0; k < b; k++) sum += price(k, j + 1) * f(x, node(k, j + 1)) * inv[k];
    return disc / b * sum;
  };

  for (long i = 0; i < b; i++) price(i, n - 1) = bsnd_payoff_at(o.payoff, node(i, n - 1), d);
  // Exercised where the payoff is at least the estimate and the floor.
  auto exercised = [&](double e, double c, const double *x, int j) {
    return e >= c && e >= bsnd_continuation_floor(m, o.payoff, x, o.T - j * h);
  };
  for (int j = n - 2; j >= 1; j--)
    for (long a = 0; a < b; a++) {
      const double e = bsnd_payoff_at(o.payoff, node(a, j), d), c = continuation(node(a, j), j);
      price(a, j) = exercised(e, c, node(a, j), j) ? e : c;
    }
  double C0 = 0.0;
  for (long k = 0; k < b; k++) C0 += price(k, 1);
  C0 *= disc / b;
  const double P0 = bsnd_payoff_at(o.payoff, S0, d);
  const bool exercise0 = P0 > C0 && exercised(P0, C0, S0, 0);
  *backward = exercise0 ? P0 : C0;

  if (exercise0) {
    *forward = *backward;
  } else {
    // The discounted European control at each path's stopping date
    // (BsndStoppedControl) corrects the mean payment.
    const BsndStoppedControl control(m, o.payoff);
    BsndControlSums sums;
    auto pay = [&](const double *x, int i) {
      const double disc_i = Discount(r, i * h);
      sums.add(bsnd_payoff_at(o.payoff, x, d) * disc_i,
               control.active ? control.at(x, o.T - i * h) * disc_i : 0.0);
    };
    for (long p = 0; p < N; p++) {
      Xcopy(S0, Path.data(), d);
      for (int i = 1; i < n; i++) {
        double *pt = &Path[static_cast<size_t>(i) * d];
        sim.BS_Forward_Step(pt, pt - d, d, s.generator, h, sqh);
        if (i == n - 1) {
          pay(pt, i);
          break;
        }
        const double e = bsnd_payoff_at(o.payoff, pt, d);
        // The floor first: it is cheap and spares the mesh sum where it
        // forbids exercise.
        if (e < bsnd_continuation_floor(m, o.payoff, pt, o.T - i * h)) continue;
        if (continuation(pt, i) - e > 0.0) continue;
        pay(pt, i);
        break;
      }
    }
    *forward = sums.estimate(control.active ? control.at(S0, o.T) : 0.0);
    if (forward_error != nullptr) *forward_error = sums.error();
  }
  return quorvel_finite({*forward, *backward, forward_error != nullptr ? *forward_error : 0.0});
}

int CALC_BSND_STDND_MC_BroadieGlassermannND(void *Opt, void *Mod, PricingMethod *met) {
  BsndBgSettings s;
  s.paths = kNIterations(met->Par);
  s.generator = kRandomGenerator(met->Par);
  s.mesh = kMeshSize(met->Par);
  s.dates = kNumberOfExerciseDates(met->Par);
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        return bsnd_broadie_glasserman(m, o, s, &out[PRICE_FORWARD], &out[PRICE_BACKWARD],
                                       &out[ERROR_PRICE]);
      });
}

PricingMethod BSND_STDND_MC_BroadieGlassermannND =
    quorvel_method("MC_BroadieGlassermann_ND", kParams, CALC_BSND_STDND_MC_BroadieGlassermannND,
                   kResults, bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init<kParams>);
