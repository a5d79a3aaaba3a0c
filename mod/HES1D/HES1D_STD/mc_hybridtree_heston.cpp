// European call or put by simulation along the hybrid variance tree: the
// variance moves on the recombining tree of common/math/lattice/hybrid_variance_tree.h, and the
// log-price with the variance's influence removed takes a Gaussian step
// whose variance is the conditional one, (1 - rho^2) V h.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum { HM_TIME_STEPS = 0, HM_ITERATIONS = 1, HM_GENERATOR = 2, HM_CONFIDENCE = 3 };
enum { HM_PRICE = 0, HM_INF_PRICE = 1, HM_SUP_PRICE = 2 };

// 200000 paths: at 50000 the put's standard error was 1.4% of its value
// (0.0081 on 0.5675); four times the paths halve it, in about a second.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 50),
                  quorvel_int_var("N Iterations", QUORVEL_INTEGERTYPE, 200000),
                  hes1d_mc_generator(), hes1d_mc_confidence()});
constexpr auto kHmTimeSteps = quorvel_param<int>(kParams, HM_TIME_STEPS, "N steps time");
constexpr auto kHmIterations = quorvel_param<int>(kParams, HM_ITERATIONS, "N Iterations");
constexpr auto kHmGenerator = quorvel_param<int>(kParams, HM_GENERATOR, "RandomGenerator");
constexpr auto kHmConfidence = quorvel_param<double>(kParams, HM_CONFIDENCE, "Confidence Value");
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kResultHmPrice = quorvel_param<double>(kResults, HM_PRICE, "Price");
constexpr auto kResultHmInfPrice = quorvel_param<double>(kResults, HM_INF_PRICE, "Inf Price");
constexpr auto kResultHmSupPrice = quorvel_param<double>(kResults, HM_SUP_PRICE, "Sup Price");

constexpr char kHelp[] = "mc_hybridtree_bates";

}  // namespace

int MCHybridTree_Heston(const Hes1dInputs &in, const HybridTreeMcRun &run, double *ptprice,
                        double *ptinf, double *ptsup) {
  NumFunc_1 *payoff = in.payoff;
  const double S0 = in.S, T = in.T, r = in.r, q = in.q, V0 = in.V0, kappa = in.kappa,
               theta = in.theta, sigma = in.sigma, rho = in.rho, confidence = run.confidence;
  const int n = run.steps, generator = run.generator;
  const long M = run.paths;
  Hes1dHybridTree tree;
  hes1d_hybrid_tree(n, T, V0, kappa, theta, sigma, &tree);
  const double z = hes1d_mc_z(confidence);
  const int status = kova_rand_init(generator, n, M);
  if (status != 0) return status;
  const double h = tree.h, sh = std::sqrt(h), ro = rho / sigma, rb = std::sqrt(1.0 - rho * rho);
  const Hes1dMcOut out = hes1d_mc_run(payoff, M, S0, T, r, z, [&]() {
    double X = std::log(S0);
    int k = 0;
    for (int s = 0; s < n; s++) {
      const double v = tree.var(s, k);
      // Two uniforms a step, the Gaussian by inversion. Box-Muller's spare
      // normal would make the draws repeat with a period of four uniforms
      // every two steps, and the lagged subtractive generator (key 0) ties
      // each draw to the draws 24 and 55 places back: in that rhythm the
      // tree's moves become dependent on earlier spot shocks, and the price
      // drifts away from the model's value as the steps grow.
      const double Z = kova_inv_cdfnor(kova_rand_uni(generator));
      const double U = kova_rand_uni(generator);
      k = U < tree.p_up(s, k) ? tree.k_up(s, k) : tree.k_down(s, k);
      const double v1 = tree.var(s + 1, k);
      X += ro * (v1 - v) + ((r - q) - v / 2.0 - kappa * ro * (theta - v)) * h +
           std::sqrt(v) * rb * sh * Z;
    }
    return std::exp(X);
  });
  *ptprice = out.price;
  *ptinf = out.inf_price;
  *ptsup = out.sup_price;
  return 0;
}

int CALC_HES1D_STD_MC_HybridTree_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const int n = kHmTimeSteps(met->Par);
  const long M = kHmIterations(met->Par);
  const int generator = kHmGenerator(met->Par);
  if (int err = hes1d_mc_guard(in, M, generator, false)) return err;
  if (int err = quorvel_confidence_check(met)) return err;
  if (n < 1) {
    Fprintf(0, "\"N steps time\" must be at least 1\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(in.V0 >= 0.0) || !(std::fabs(in.rho) <= 1.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative and \"Rho\" must lie in [-1, 1]\n");
    return COMPUTATION_FAILED;
  }
  double *res[3] = {&kResultHmPrice(met->Res), &kResultHmInfPrice(met->Res),
                    &kResultHmSupPrice(met->Res)};
  const int status = quorvel_guard([&]() {
    return MCHybridTree_Heston(in, {n, M, generator, kHmConfidence(met->Par)},
                               res[0], res[1], res[2]);
  });
  if (status != 0) return status;
  if (quorvel_finite({*res[0], *res[1], *res[2]}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

PricingMethod HES1D_STD_MC_HybridTree_Heston = quorvel_method(
    "MC_HybridTree", kParams, CALC_HES1D_STD_MC_HybridTree_Heston, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
