// Maximum and minimum options under the Wishart model by Monte Carlo with
// random-order splitting: the covariance matrix as the square of a Gaussian
// factor with floor(alpha) rows, and Euler steps of the log-prices.
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"

namespace {

enum McBpParam { MCBP_ITERATIONS = 0, MCBP_STEPS = 1, MCBP_GENERATOR = 2, MCBP_CONFIDENCE = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 10),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kIterations = quorvel_param<long>(kParams, MCBP_ITERATIONS, "N iterations");
constexpr auto kSteps = quorvel_param<long>(kParams, MCBP_STEPS, "TimeStepNumber");
constexpr auto kGenerator = quorvel_param<int>(kParams, MCBP_GENERATOR, "RandomGenerator");
constexpr auto kConfidence = quorvel_param<double>(kParams, MCBP_CONFIDENCE, "Confidence Value");

}  // namespace

int MCBaldiPisaniWishart(const Wishart2dInputs &in, NumFunc_2 *payoff, double T, double c, long N,
                         long M, int gen, double out[4]) {
  // A step of a path moves the Gaussian factor's rows and the two
  // log-prices, in random order. Two paths at least for a standard error.
  if (int err = quorvel_mc_work_check("MC_BaldiPisani_Wishart", "N iterations", N, 2,
                                      "TimeStepNumber", M, 10.0))
    return err;
  WishartFactorScheme scheme;
  if (int err = scheme.setup(in, T, M, gen)) return err;
  return wishart_mc(
      scheme, in.r, T, N, M, gen, c, in.S0,
      [payoff](const double *S, double) { return payoff->Compute(payoff->Par, S[0], S[1]); }, out);
}

int CALC_WISHART2D_STD2D_MC_BaldiPisani_Wishart(void *Opt, void *Mod, PricingMethod *met) {
  if (int err = quorvel_confidence_check(met)) return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  Wishart2dInputs in;
  if (int err = wishart2d_inputs(static_cast<const VAR *>(Mod), &in)) return err;
  const double T = kStd2dMaturity(opt) - in.t0;
  const VAR *par = met->Par;
  double out[WISHART2D_RES_N];
  const int err =
      MCBaldiPisaniWishart(in, kStd2dPayoff(opt), T, kConfidence(par), kIterations(par),
                           kSteps(par), kGenerator(par), out);
  if (err != 0) return err;
  wishart2d_write_results(met->Res, out);
  return 0;
}

PricingMethod WISHART2D_STD2D_MC_BaldiPisani_Wishart =
    quorvel_method("MC_BaldiPisani_Wishart", kParams, CALC_WISHART2D_STD2D_MC_BaldiPisani_Wishart,
                   kWishart2dMcResults, quorvel_chk_accepts<wishart2d_std2d_accepts>, CHK_mc,
                   quorvel_method_init<kParams>);
