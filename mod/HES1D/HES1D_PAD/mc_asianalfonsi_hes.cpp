// Fixed-strike Asian call or put on the continuous average under Heston by
// Monte Carlo on Alfonsi's second- or third-order discretisation of the
// variance, with the spot's running time integral carried along each path;
// the delta is the pathwise estimator (the average is proportional to the
// spot).
#include <cmath>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum AlfonsiParam {
  AL_ITERATIONS = HES1D_MC_ITERATIONS,
  AL_STEPS = HES1D_MC_STEPS,
  AL_GENERATOR = HES1D_MC_GENERATOR,
  AL_CONFIDENCE,
  AL_CIR_ORDER,
  AL_NPAR
};

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(90000), hes1d_mc_steps(100), hes1d_mc_generator(),
                  hes1d_mc_confidence(), quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
static_assert(kParams.n == AL_NPAR);
constexpr auto kAlConfidence = quorvel_param<double>(kParams, AL_CONFIDENCE, "Confidence Value");
constexpr auto kAlCirOrder = quorvel_param<int>(kParams, AL_CIR_ORDER, "Cir Order");

}  // namespace

int CALC_HES1D_PAD_MC_AsianAlfonsi_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dPadInputs in = hes1d_pad_inputs(Opt, Mod);
  Hes1dPadSeason season;
  if (const int err = hes1d_pad_season(in, &season)) return err;
  Hes1dMcCommon c;
  if (const int err = hes1d_mc_common(met, hes1d_pad_model_inputs(in), false, &c)) return err;
  const long N = c.M;
  const int M = c.N, g = c.generator;
  // "Cir Order" 1 is the second-order scheme, any other key the third.
  const AlfonsiOrder type = kAlCirOrder(met->Par) == 1 ? AlfonsiOrder::Second : AlfonsiOrder::Third;
  const double T = in.T, h = T / M, sh = std::sqrt(h), a = in.kappa * in.theta;
  const AlfonsiStep step{.gen = g,
                         .order = type,
                         .a = a,
                         .kappa = in.kappa,
                         .sigma = in.sigma,
                         .mu = in.r - in.q,
                         .rho = in.rho,
                         .thr = alfonsi_threshold(in.kappa, a, in.sigma, h, type)};
  const double z = hes1d_mc_z(kAlConfidence(met->Par));
  if (const int st = kova_rand_init(g, M, N)) return st;

  // The payoff of the remaining average against the effective strike.
  const Hes1dPadStrikeSwap strike(in.payoff, season.K);
  NumFunc_2 *p = in.payoff;
  Hes1dMcSums sums;
  for (long n = 0; n < N; n++) {
    double V = in.V0, W = 0, S = season.S, I = 0;
    for (int j = 0; j < M; j++) {
      const double Y = type == AlfonsiOrder::Second ? DiscLawMatch5(g) : DiscLawMatch7(g);
      const double G = kova_rand_normal(g);
      fct_Heston(&V, &W, &S, &I, step, h, Y * sh, G * sh);
    }
    const double A = I / T;
    const double v = p->Compute(p->Par, S, A);
    // d(A)/d(S0) = A/S0 whatever the scaling of the spot.
    sums.add(v, v > 0 && in.S > 0 ? A / in.S : 0);
  }
  const Hes1dMcOut out = sums.results(N, std::exp(-in.r * T), z, in.fixed_put());
  return hes1d_mc_finish(met, out, 0);
}

PricingMethod HES1D_PAD_MC_AsianAlfonsi_Heston = quorvel_method(
    "MC_Alfonsi_Asian", kParams, CALC_HES1D_PAD_MC_AsianAlfonsi_Heston, quorvel_mc_results,
    quorvel_chk_accepts<hes1d_pad_fixed_asian_option>, CHK_mc, quorvel_method_init<kParams>);
