// European calls and puts under Bates by Monte Carlo on the hybrid tree: the
// variance path is drawn on the recombining variance tree, the log-price
// conditionally on it (its Gaussian part decorrelated from the variance
// move) with Poisson numbers of Gaussian jumps in every step.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_hybrid.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

// Simulates on one variance tree that is built before the first path and shared by all of them,
// and reports the discounted mean payoff with a two-sided confidence interval. The entry point
// checks the model values, reads the settings from the method record and passes the addresses of
// the three result slots, which the simulation fills itself. It does so only after the mean and
// the interval's half-width pass the finiteness check, so a failed run leaves the slots as they
// were.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("N Iterations", QUORVEL_INTEGERTYPE, 155000),
                  hes1d_mc_generator(), hes1d_mc_confidence()});
static_assert(kParams.n == MERHES1D_MCHT_NPAR);
constexpr auto kMerhes1dMchtSteps =
    quorvel_param<int>(kParams, MERHES1D_MCHT_STEPS, "N steps time");
constexpr auto kMerhes1dMchtPaths =
    quorvel_param<int>(kParams, MERHES1D_MCHT_PATHS, "N Iterations");
constexpr auto kMerhes1dMchtGenerator =
    quorvel_param<int>(kParams, MERHES1D_MCHT_GENERATOR, "RandomGenerator");
constexpr auto kMerhes1dMchtConfidence =
    quorvel_param<double>(kParams, MERHES1D_MCHT_CONFIDENCE, "Confidence Value");

// These are positions in kResults: each accessor below pairs one with a label, so a reordered list
// needs the same reordering here.
enum McHybridResult { MCHT_PRICE = 0, MCHT_INF_PRICE = 1, MCHT_SUP_PRICE = 2 };
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kResultMchtPrice = quorvel_param<double>(kResults, MCHT_PRICE, "Price");
constexpr auto kResultMchtInfPrice = quorvel_param<double>(kResults, MCHT_INF_PRICE, "Inf Price");
constexpr auto kResultMchtSupPrice = quorvel_param<double>(kResults, MCHT_SUP_PRICE, "Sup Price");

constexpr char kHelp[] = "mc_hybridtree_bates";

}  // namespace

int MCHybridTree_Bates(const Merhes1dInputs &bates, const HybridTreeMcRun &run, double *price,
                       double *inf_price, double *sup_price) {
  NumFunc_1 *payoff = bates.payoff;
  const double T = bates.T, S0 = bates.m.S, r = bates.m.r, q = bates.m.q, V0 = bates.m.V0,
               kappa = bates.m.kappa, theta = bates.m.theta, sigma = bates.m.sigma,
               rho = bates.m.rho, lambda = bates.m.lambda, muJ = bates.m.m, vJ = bates.m.v,
               confidence = run.confidence;
  const int N = run.steps, generator = run.generator;
  const long M = run.paths;
  if (N < 1) {
    Fprintf(0, "\"N steps time\" must be at least 1\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  // The standard error divides by sqrt(M - 1), which needs two paths.
  if (M < 2) {
    Fprintf(0, "\"N Iterations\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  // The spot step divides by sigma in b_rs, so a deterministic variance is refused; the negated
  // comparison also refuses NaN.
  if (!(sigma > 0.0)) {
    Fprintf(0, "\"Volatility of Variance\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(confidence > 0.0 && confidence < 1.0)) {
    Fprintf(0, "\"Confidence Value\" must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = merhes1d_jump_work_check("MC_HybridTree", M, N, lambda, T)) return err;
  return quorvel_guard([&]() -> int {
    Hes1dHybridTree tree;
    hes1d_hybrid_tree(N, T, V0, kappa, theta, sigma, &tree);
    // A confidence of 0.95 asks for the 0.975 quantile, about 1.96, leaving 2.5% in each tail.
    const double z = kova_inv_cdfnor((1.0 + confidence) / 2.0);
    if (const int status = kova_rand_init(generator, N, M)) return status;
    const double dt = tree.h, sdt = std::sqrt(dt), b_rs = rho / sigma;
    const double decor = std::sqrt(1.0 - rho * rho);
    const double disc = std::exp(-r * T);
    // eps is the mean jump factor. With muJ = 0 and vJ = 0.02 it is exp(0.01), about 1.01005, so
    // lambda = 0.1 takes about 0.001005 a year off the log-drift.
    const double eps = std::exp(muJ + vJ / 2.0), sJ = std::sqrt(vJ);
    double sum = 0.0, sum2 = 0.0;
    for (long path = 0; path < M; path++) {
      double X = std::log(S0), V = V0;
      int k = 0;
      for (int n = 0; n < N; n++) {
        const double Z = kova_rand_normal(generator);
        const double U = kova_rand_uni(generator);
        // k is a node index at date n before this line and at date n + 1 after it, hence var(n +
        // 1, k) below.
        k = U < tree.p_up(n, k) ? tree.k_up(n, k) : tree.k_down(n, k);
        const double Vn = tree.var(n + 1, k);
        // From the variance equation, sqrt(V) dW = (dV - kappa (theta - V) dt) / sigma, so the
        // correlated part of the spot noise is rho / sigma times the tree's move less its drift. Z
        // carries only the independent remainder, weighted by sqrt(1 - rho^2). V must still be the
        // value at the start of the step, so it is replaced only at the end of the loop.
        X += b_rs * (Vn - V) +
             ((r - q) - V / 2.0 - kappa * b_rs * (theta - V) - lambda * (eps - 1.0)) * dt +
             std::sqrt(V) * decor * sdt * Z;
        const long J = lambda > 0.0 ? kova_rand_poisson(lambda * dt, generator) : 0;
        if (J > 0) {
          double factor = 1.0;
          // The logarithm of the product equals the sum of J normal jumps with mean muJ and
          // variance vJ.
          for (long j = 0; j < J; j++) factor *= std::exp(muJ + sJ * kova_rand_normal(generator));
          X += std::log(factor);
        }
        V = Vn;
      }
      const double value = payoff->Compute(payoff->Par, std::exp(X)) * disc;
      sum += value;
      sum2 += value * value;
    }
    const double mean = sum / static_cast<double>(M);
    // Rounding can leave this difference slightly negative when the path values are nearly equal;
    // the clamp keeps the square root real.
    const double var = std::fmax(sum2 / static_cast<double>(M) - mean * mean, 0.0);
    // This variance divides by M, so dividing it by M - 1 here equals the unbiased sample variance
    // over M.
    const double half = z * std::sqrt(var) / std::sqrt(static_cast<double>(M) - 1.0);
    if (const int err = quorvel_finite({mean, half})) return err;
    *price = mean;
    *inf_price = mean - half;
    *sup_price = mean + half;
    return 0;
  });
}

int CALC_MERHES1D_STD_MC_HybridTree_Bates(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  const Merhes1dModelInputs &m = in.m;
  if (const int err = merhes1d_check_inputs(m)) return err;
  return MCHybridTree_Bates(
      in,
      {kMerhes1dMchtSteps(met->Par), kMerhes1dMchtPaths(met->Par),
       kMerhes1dMchtGenerator(met->Par),
       kMerhes1dMchtConfidence(met->Par)},
      &kResultMchtPrice(met->Res), &kResultMchtInfPrice(met->Res),
      &kResultMchtSupPrice(met->Res));
}

PricingMethod MERHES1D_STD_MC_HybridTree_Bates = quorvel_method(
    "MC_HybridTree", kParams, CALC_MERHES1D_STD_MC_HybridTree_Bates, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
