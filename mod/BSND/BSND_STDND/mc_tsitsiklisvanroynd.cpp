// Regression Monte Carlo for American options on several assets with the
// value itself as regression target: at each exercise date the value is the
// larger of the payoff and the least-squares estimate of the discounted
// next-date value. The paths are built backwards in time by a Brownian
// bridge, so only one date of every path is held. The cash flow of the
// exercise rule that the regression defines is carried alongside.
#include <algorithm>
#include <cmath>
#include <memory>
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
#include "kova/kova_linalg.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"

namespace {

// Each enumerator is a position in kParams, so a new setting goes at the same place in both lists,
// before NPAR.
enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  BASIS,
  APPROXIMATION_ORDER,
  NUMBER_OF_EXERCISE_DATES,
  PAYOFF_REGRESSOR,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Approximation order", QUORVEL_INTEGERTYPE, 3),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Use Payoff as Regressor", &QuorvelEnumBool, 1)});
// This catches a missing or extra entry but not two entries in swapped order.
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kApproximationOrder =
    quorvel_param<int>(kParams, APPROXIMATION_ORDER, "Approximation order");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");
constexpr auto kPayoffRegressor =
    quorvel_param<int>(kParams, PAYOFF_REGRESSOR, "Use Payoff as Regressor");
// These positions also index the out array that the pricing lambda fills, so they must follow the
// order of kResults.
enum Result { FORWARD_PRICE = 0, BACKWARD_PRICE, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Forward Price"), quorvel_result("Backward Price"),
                  quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

// The free function takes the address of a pointer; here that is the deleter's own parameter, not
// the pointer held by the unique_ptr.
struct BasisFree {
  void operator()(KovaBasis *b) const { kova_basis_free(&b); }
};
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

}  // namespace

// VP holds the regression value of each path and FP the cash flow of its exercise rule, both
// discounted one date ahead of the prices in X. A pass of the date loop therefore finds them
// already discounted to its own date, and after date 1 their means are values at time 0.
// forward_error may be null, while forward and backward are written without a test.
int bsnd_tsitsiklis_van_roy(const BsndInputs &m, const BsndOptionInputs &o,
                            const BsndTvrSettings &s, double *forward, double *backward,
                            double *forward_error) {
  *forward = *backward = 0.0;
  if (forward_error != nullptr) *forward_error = 0.0;
  const int d = m.d, n = s.dates, mr = s.order;
  // At least two dates are needed, today and maturity, because the step below divides by n - 1.
  if (s.paths < 1 || mr < 1 || n < 2) {
    Fprintf(0,
            "N iterations and Approximation order must be at least 1, and the Number of "
            "Exercise Dates at least 2\n");
    return COMPUTATION_FAILED;
  }
  const long N = s.paths;
  // A path's step at each date draws and moves d assets, then evaluates and
  // regresses mr functions of them: about d + mr d + mr^2 steps of the Monte
  // Carlo budget.
  if (const int st = quorvel_mc_work_check("MC_TsitsiklisVanRoy_ND", "N iterations", N, 1,
                                           "Number of Exercise Dates", n,
                                           d + static_cast<double>(mr) * (d + mr)))
    return st;
  // The n dates include time 0: T = 1 with 10 dates gives nine steps of 1/9.
  const double T = o.T, h = T / (n - 1), disc = std::exp(-h * m.r);
  if (int err = quorvel_rand_start("MC_TsitsiklisVanRoy_ND", s.generator, d, N)) return err;
  BsndSimulation sim;
  const std::vector<double> C = bsnd_equicorrelation(d, m.rho);
  if (const int st = sim.Init_BS(d, m.sigma.data(), C.data(), m.q.data(), m.r); st != 0) return st;
  // The normal equations of the regression: mr x mr.
  if (const int st = quorvel_check_budget(quorvel_size_product({mr, mr + 2LL, 8}))) return st;
  std::unique_ptr<KovaBasis, BasisFree> B(kova_basis_create(s.basis, mr, d));
  if (B == nullptr) {
    Fprintf(0,
            "MC_TsitsiklisVanRoy_ND: no regression basis of %d functions in %d variables; a "
            "smaller Approximation order\n",
            mr, d);
    return MEMORY_ALLOCATION_FAILURE;
  }
  std::unique_ptr<KovaMat, void (*)(KovaMat *)> M(kova_mat_create_from_zero(mr, mr),
                                                  [](KovaMat *x) { kova_mat_free(&x); });
  std::unique_ptr<KovaVect, VectFree> Res(kova_vect_create_from_zero(mr));
  if (B == nullptr || M == nullptr || Res == nullptr) return MEMORY_ALLOCATION_FAILURE;
  // W and X take N d doubles each, VP and FP N each: 50,000 paths on 3 assets need 50,000 x 8 x 8
  // bytes, or 3.2 million.
  quorvel_reserve(quorvel_size_product({N, 2LL * d + 2, 8}));
  std::vector<double> W(N * d), X(N * d), VP(N), FP(N), phi(mr), rhs(mr);

  const double *spot = m.spot.data();
  // Value update at date k (the last date when last).
  auto update = [&](bool last) {
    // Except at the last date, Res must already hold the coefficients fitted at the date whose
    // prices are in X.
    for (long i = 0; i < N; i++) {
      const double *x = &X[i * d];
      // The payoff is discounted to the previous date at once, which is why the continuation
      // estimate below also takes one factor disc.
      const double g = disc * bsnd_payoff_at(o.payoff, x, d);
      if (last) {
        VP[i] = FP[i] = g;
        continue;
      }
      bsnd_regressors(B.get(), o.payoff, x, x, d, mr, s.payoff_regressor, phi.data());
      double c = 0.0;
      for (int j = 0; j < mr; j++) c += Res->array[j] * phi[j];
      const double V = std::max(g, disc * c);
      VP[i] = V;
      // V is a copy of one of the two values, so the exact comparison is sound, and a tie counts
      // as exercise. With disc = 0.99 and payoff 10, g is 9.9: an estimate of 9.8 gives 9.702 and
      // the path exercises, while 10.5 gives 10.395 and the path keeps its own later cash flow,
      // discounted once more.
      FP[i] = g == V ? V : disc * FP[i];
    }
  };

  // The bridge starts from the Brownian values at maturity, and the loop then overwrites W in
  // place with earlier and earlier dates, so the dates must be visited in descending order.
  Init_Brownian_Bridge(W.data(), static_cast<int>(N), d, s.generator, T);
  sim.Backward_Path(X.data(), W.data(), spot, static_cast<int>(N), d, T);
  update(true);
  // Date 0 is left out because all paths share the spot there, so a plain mean replaces the
  // regression. With two dates the loop does not run.
  for (int k = n - 2; k >= 1; k--) {
    Compute_Brownian_Bridge(W.data(), d, static_cast<int>(N), s.generator, k * h, h);
    sim.Backward_Path(X.data(), W.data(), spot, static_cast<int>(N), d, k * h);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    std::fill(M->array, M->array + mr * mr, 0.0);
    // X is now at date k while VP still comes from date k + 1, so the fit must be finished before
    // update overwrites VP.
    for (long i = 0; i < N; i++) {
      const double *x = &X[i * d];
      bsnd_regressors(B.get(), o.payoff, x, x, d, mr, s.payoff_regressor, phi.data());
      for (int a = 0; a < mr; a++) {
        rhs[a] += VP[i] * phi[a];
        for (int b = 0; b < mr; b++) M->array[a * mr + b] += phi[a] * phi[b];
      }
    }
    // The solver takes the right-hand side in Res and leaves the coefficients there, where update
    // reads them.
    for (int a = 0; a < mr; a++) Res->array[a] = rhs[a];
    kova_mat_ls(M.get(), Res.get());
    update(false);
  }
  double sv = 0.0, sf = 0.0, sff = 0.0;
  for (long i = 0; i < N; i++) {
    sv += VP[i];
    sf += FP[i];
    sff += FP[i] * FP[i];
  }
  // Exercise today is worth the undiscounted payoff at the spot, a floor under both prices.
  const double P0 = bsnd_payoff_at(o.payoff, spot, d);
  *backward = std::max(P0, sv / N);
  *forward = std::max(P0, sf / N);
  // When immediate exercise wins, the forward price is a known amount with no sampling error.
  const double error = P0 > sf / N ? 0.0 : sample_mean_error(sf, sff, static_cast<double>(N));
  if (forward_error != nullptr) *forward_error = error;
  return quorvel_finite({*forward, *backward, error});
}

int CALC_BSND_STDND_MC_TsitsiklisVanRoyND(void *Opt, void *Mod, PricingMethod *met) {
  BsndTvrSettings s;
  s.paths = kNIterations(met->Par);
  s.generator = kRandomGenerator(met->Par);
  s.basis = kBasis(met->Par);
  s.order = kApproximationOrder(met->Par);
  s.dates = kNumberOfExerciseDates(met->Par);
  s.payoff_regressor = kPayoffRegressor(met->Par) != 0;
  // out has NRES slots, and the Result positions decide which price lands in which result.
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        return bsnd_tsitsiklis_van_roy(m, o, s, &out[FORWARD_PRICE], &out[BACKWARD_PRICE],
                                       &out[ERROR_PRICE]);
      });
}

PricingMethod BSND_STDND_MC_TsitsiklisVanRoyND =
    quorvel_method("MC_TsitsiklisVanRoy_ND", kParams, CALC_BSND_STDND_MC_TsitsiklisVanRoyND,
                   kResults, bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init<kParams>);
