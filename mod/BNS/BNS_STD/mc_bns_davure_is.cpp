// European call or put under the BNS model by the importance-sampled
// sample-averaging estimators of the Monte Carlo framework, the option
// handed over as a one-asset basket (a put with the payoff coefficient -1
// and the strike -K). "Type of IS" shifts the Gaussian draws (1), the
// Poisson intensities (2) or both (3).
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_framework/mc_wrapper.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rng.h"
#include "mod/BNS/BNS_STD/bns_std.h"
#include "mod/BNS/bns.h"
#include "opt/STD/STD.h"

namespace {

enum { IS_STEPS = 0, IS_SAMPLES = 1, IS_TYPE = 2, IS_GENERATOR = 3 };
enum { IS_PRICE = 0, IS_STD_DEV = 1 };
enum { IS_GAUSSIAN = 1, IS_JUMP = 2, IS_GAUSSIAN_JUMP = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb.of TimeSteps", QUORVEL_POSINTTYPE, 50),
                  quorvel_int_var("Nb.of Samples", QUORVEL_POSINTTYPE, 40000),
                  quorvel_enum_var("Type of IS", &QuorvelEnumISType, IS_GAUSSIAN),
                  quorvel_enum_var("Random Generator", &QuorvelEnumMCRNGs, 0)});
constexpr auto kIsSteps = quorvel_param<int>(kParams, IS_STEPS, "Nb.of TimeSteps");
constexpr auto kIsSamples = quorvel_param<int>(kParams, IS_SAMPLES, "Nb.of Samples");
constexpr auto kIsType = quorvel_param<int>(kParams, IS_TYPE, "Type of IS");
constexpr auto kIsGenerator = quorvel_param<int>(kParams, IS_GENERATOR, "Random Generator");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Std_dev")});
constexpr auto kResultIsPrice = quorvel_param<double>(kResults, IS_PRICE, "Price");
constexpr auto kResultIsStdDev = quorvel_param<double>(kResults, IS_STD_DEV, "Std_dev");

constexpr char kHelp[] = "MC_BNS_IS";

int CALC_BNS_STD_MC_Davure_IS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (int err = bns_std_guard(mod)) return err;
  const int steps = kIsSteps(met->Par);
  const int samples = kIsSamples(met->Par);
  const int type = kIsType(met->Par);
  const int generator = kIsGenerator(met->Par);
  if (steps < 1 || samples < 2) {
    Fprintf(0, "\"Nb.of TimeSteps\" must be at least 1 and \"Nb.of Samples\" at least 2\n");
    return COMPUTATION_FAILED;
  }
  if (type < IS_GAUSSIAN || type > IS_GAUSSIAN_JUMP) {
    Fprintf(0, "Unknown importance sampling type %d\n", type);
    return COMPUTATION_FAILED;
  }
  NumFunc_1 *payoff = kStdPayoff(opt);
  const double s = payoff->Compute == Call ? 1.0 : payoff->Compute == Put ? -1.0 : 0.0;
  const double K = kStdPayoffStrike(payoff->Par);
  const double T = kStdMaturity(opt) - kBnsCurrentDate(mod);
  // A path takes its time steps and the jumps of the driving process, some
  // alpha max(1, lambda) T of them: the jumps of a path are bounded as the
  // steps are, then samples times (steps + jumps) by the budget, each
  // counted twice (the estimators and their importance-sampling weights: a
  // million samples of 50 steps take about 5 s).
  const double rate = std::fabs(kBnsAlpha(mod)) * std::fmax(1.0, std::fabs(kBnsLambda(mod)));
  const long long most_jumps = quorvel_mc_most_steps(1.0);
  if (!(rate * T <= static_cast<double>(most_jumps))) {
    char rule[200];
    std::snprintf(rule, sizeof rule,
                  "it takes at most %.6g (the expected jumps of a path, alpha max(1, lambda) T, "
                  "within %lld)",
                  static_cast<double>(most_jumps) / rate, most_jumps);
    return quorvel_refuse_param("MC_BNS_Davure_IS", "Maturity", T, rule);
  }
  if (int err = quorvel_mc_work_check("MC_BNS_Davure_IS", "Nb.of Samples", samples, 2,
                                      "Nb.of TimeSteps", steps, 2.0 * (1.0 + rate * T / steps)))
    return err;
  typedef std::vector<double> vec;
  Param P;
  P.insert("model type", T_STRING, "bns");
  P.insert("option size", T_INT, 1);
  P.insert("poisson size", T_INT, 1);
  P.insert("jump intensity", T_VECTOR, vec{kBnsAlpha(mod)});
  P.insert("kappa", T_VECTOR, vec{kBnsLambda(mod)});
  P.insert("jump size parameter", T_VECTOR, vec{kBnsBeta(mod)});
  P.insert("leverage parameter", T_VECTOR, vec{kBnsRho(mod)});
  P.insert("strike", T_DOUBLE, s * K);
  P.insert("spot", T_VECTOR, vec{kBnsSpot(mod)});
  P.insert("maturity", T_DOUBLE, T);
  P.insert("volatility", T_VECTOR, vec{kBnsCurrentVariance(mod)});
  P.insert("interest rate", T_DOUBLE, std::log(1.0 + kBnsInterest(mod) / 100.0));
  P.insert("dividend rate", T_VECTOR, vec{std::log(1.0 + kBnsDividend(mod) / 100.0)});
  P.insert("correlation", T_DOUBLE, 0.0);
  P.insert("option type", T_STRING, "basket");
  P.insert("step size", T_DOUBLE, 0.5);
  P.insert("timestep number", T_INT, steps);
  P.insert("sample number", T_LONG, static_cast<unsigned long>(samples));
  P.insert("payoff coefficients", T_VECTOR, vec{s});
  KovaRng *rng = kova_rng_create(generator);
  if (rng == nullptr) return MEMORY_ALLOCATION_FAILURE;
  // "MERSENNE (Random Seed)" takes the clock as its seed whatever is asked,
  // so it draws a new sample at every run; the other generators repeat
  // theirs.
  kova_rng_sseed(rng, 0);
  double price = 0.0, error = 0.0;
  const bool jump = type == IS_JUMP, gaussian_jump = type == IS_JUMP || type == IS_GAUSSIAN_JUMP;
  const int status = quorvel_guard([&]() {
    return MonteCarloWrapper(rng, P, false, false, true, false, false, jump, gaussian_jump, price,
                             error);
  });
  kova_rng_free(&rng);
  if (status != 0) return status;
  kResultIsPrice(met->Res) = price;
  kResultIsStdDev(met->Res) = error;
  if (quorvel_finite({price, error}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

PricingMethod BNS_STD_MC_Davure_IS = quorvel_method(
    "MC_BNS_Davure_IS", kParams, CALC_BNS_STD_MC_Davure_IS, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
