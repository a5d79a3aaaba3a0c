// European knock-out calls and puts by Monte Carlo on the paths of the
// Alfonsi scheme. The barrier is monitored continuously: besides the end of
// every time step, the probability that the log-spot crossed it within the
// step (a Brownian bridge with the step's integrated variance) knocks out
// that share of the path and pays the rebate.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/mc_paths/knock_out_mc.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"

namespace {

// These indices are positions in kParams below, so the two must change together: iterations, steps
// and generator fill 0 to 2, which puts the confidence at 3.
enum { OUT_CONFIDENCE = 3, OUT_ORDER = 4, OUT_DELTA_INCREMENT = 5 };

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(100000), hes1d_mc_steps(100), hes1d_mc_generator(),
                  hes1d_mc_confidence(), quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_REALTYPE, 0.01)});
constexpr auto kOutConfidence = quorvel_param<double>(kParams, OUT_CONFIDENCE, "Confidence Value");
constexpr auto kOutOrder = quorvel_param<int>(kParams, OUT_ORDER, "Cir Order");
constexpr auto kOutDeltaIncrement =
    quorvel_param<double>(kParams, OUT_DELTA_INCREMENT, "Delta Increment Rel");

}  // namespace

// Both tracks of the delta come from one simulated path. Only S is stepped, and the shifted track
// is S times e^delta_rel, because the shift adds a constant to the log-spot and leaves the
// variance alone. The same draws therefore serve both.
int MCAlfonsiOut(const Hes1dLimInputs &in, const Hes1dMcCommon &c, int order, double alpha,
                 double delta_rel, Hes1dMcOut *out) {
  const int is_up = in.up != 0;
  NumFunc_1 *payoff = in.m.payoff;
  const long M = c.M;
  const int N = c.N, generator = c.generator;
  const Hes1dMcModel m = hes1d_mc_model(in.m);
  const double L = in.L, R = in.R;
  const double z = hes1d_mc_z(alpha);
  // The generator must be set up for N steps and M paths before the first draw. On a nonzero
  // status the function returns without writing *out.
  const int status = kova_rand_init(generator, N, M);
  if (status != 0) return status;
  // With T = 1 and N = 100, h is 0.01 and sh is 0.1. The unit draws are multiplied by sh to become
  // Brownian increments over one step.
  const double h = m.T / N, sh = std::sqrt(h), a = m.kappa * m.theta;
  // "Cir Order" 1 is the second-order scheme, any other key the third.
  const AlfonsiOrder type = order == 1 ? AlfonsiOrder::Second : AlfonsiOrder::Third;
  const AlfonsiStep step{.gen = generator,
                         .order = type,
                         .a = a,
                         .kappa = m.kappa,
                         .sigma = m.sigma,
                         .mu = m.r - m.q,
                         .rho = m.rho,
                         .thr = alfonsi_threshold(m.kappa, a, m.sigma, h, type)};
  // This discounts the payoff from maturity. The rate also goes to ko by itself, since a rebate is
  // paid at a knock-out time j h that differs from path to path.
  const double D = std::exp(-m.r * m.T);
  KnockOutMc ko(is_up != 0, L, R, m.r, m.S0, delta_rel);
  for (long i = 0; i < M; i++) {
    // IV starts at zero and accumulates over the whole path, so one step's variance is a
    // difference of two values.
    double V = m.V0, IV = 0.0, S = m.S0, IS = 0.0, x = std::log(m.S0);
    ko.start_path();
    for (int j = 1; j <= N; j++) {
      const double Y =
          type == AlfonsiOrder::Second ? DiscLawMatch5(generator) : DiscLawMatch7(generator);
      const double G = kova_rand_normal(generator);
      // fct_Heston overwrites its state in place, so the values at the start of the step must be
      // saved first.
      const double IV_prev = IV, x_prev = x;
      fct_Heston(&V, &IV, &S, &IS, step, h, Y * sh, G * sh);
      x = std::log(S);
      // The log-spot's variance over the step is the integrated variance.
      if (!ko.step(x_prev, x, IV - IV_prev, j * h, true)) break;
    }
    // With delta_rel = 0.01, a path ending at 120 gives the shifted track about 121.21. After an
    // early break S is the spot of the stopping step, not of maturity.
    ko.finish(payoff->Compute(payoff->Par, S),
              payoff->Compute(payoff->Par, S * std::exp(delta_rel)), D);
  }
  const KnockOutMcResults r = ko.results(z);
  *out = {r.price,     r.delta,     r.err_price, r.err_delta,
          r.inf_price, r.sup_price, r.inf_delta, r.sup_delta};
  return 0;
}

int CALC_HES1D_LIM_MC_Alfonsi_HestonOut(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dLimInputs in = hes1d_lim_inputs(Opt, Mod);
  Hes1dMcCommon c;
  if (int err = hes1d_mc_common(met, in.m, false, &c)) return err;
  const double delta_rel = kOutDeltaIncrement(met->Par);
  // The negated comparison also refuses a NaN, which a plain "<= 0" test would let through.
  if (!(delta_rel > 0.0) || !std::isfinite(delta_rel)) {
    Fprintf(0, "\"Delta Increment Rel\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.L > 0.0)) {
    Fprintf(0, "The limit must be positive\n");
    return COMPUTATION_FAILED;
  }
  Hes1dMcOut out;
  const int status =
      MCAlfonsiOut(in, c, kOutOrder(met->Par), kOutConfidence(met->Par), delta_rel, &out);
  return hes1d_mc_finish(met, out, status);
}

// Early exercise is refused because the payoff is evaluated once per path, after the time loop.
int CHK_OPT_HES1D_LIM_MC_Alfonsi_HestonOut(Option *opt, Model *) {
  return hes1d_lim_knock_out_euro(opt);
}

PricingMethod HES1D_LIM_MC_Alfonsi_HestonOut = quorvel_method(
    "MC_Alfonsi_Out", kParams, CALC_HES1D_LIM_MC_Alfonsi_HestonOut, quorvel_mc_results,
    CHK_OPT_HES1D_LIM_MC_Alfonsi_HestonOut, CHK_mc, quorvel_method_init<kParams>);
