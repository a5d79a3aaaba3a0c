// European knock-out calls and puts with rebate under Bates by Monte Carlo
// on the Alfonsi scheme with exact jump times, the barrier monitored at the
// end of every time step; the delta from a shifted copy of each path.
#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/MERHES1D/MERHES1D_LIM/merhes1d_lim.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"

namespace {

enum { OUT_DELTA_INCREMENT = MERHES1D_MC_NPAR, OUT_NPAR };

constexpr QuorvelVarList kParams =
    quorvel_join(merhes1d_mc_params(50000, 100),
                 quorvel_list({quorvel_real_var("Delta Increment Rel", QUORVEL_REALTYPE, 0.01)}));
static_assert(kParams.n == OUT_NPAR);

int MERHES1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

// One copy of a path: alive until the barrier is crossed, then worth the
// rebate discounted from the crossing.
struct Copy {
  bool alive = true;
  double value = 0.0;
};

}  // namespace

int MCAlfonsi_BatesOut(int is_up, NumFunc_1 *payoff, long paths, int steps, int generator,
                       int order, const Merhes1dModelInputs &m, double L, double R, double T,
                       double confidence, double delta_rel, Hes1dMcOut *out) {
  if (const int status = kova_rand_init(generator, steps, paths)) return status;
  const BatesPaths sim(m, T, steps, generator, order);
  const double z = hes1d_mc_z(confidence);
  const double logL = std::log(L), D = std::exp(-m.r * T), h = sim.h();
  const auto beyond = [&](double x) { return is_up ? x > logL : x < logL; };
  double sv = 0.0, sv2 = 0.0, sd = 0.0, sd2 = 0.0;
  for (long i = 0; i < paths; i++) {
    Copy base, shifted;
    double ST = m.S;
    sim.path([&](int j, double S) {
      const double x = std::log(S);
      const double rebate = R * std::exp(-m.r * j * h);
      if (base.alive && beyond(x)) {
        base.alive = false;
        base.value = rebate;
      }
      if (shifted.alive && beyond(x + delta_rel)) {
        shifted.alive = false;
        shifted.value = rebate;
      }
      ST = S;
      return base.alive || shifted.alive;
    });
    if (base.alive) base.value = payoff->Compute(payoff->Par, ST) * D;
    if (shifted.alive) shifted.value = payoff->Compute(payoff->Par, ST * std::exp(delta_rel)) * D;
    const double v = base.value, d = (shifted.value - v) / (m.S * delta_rel);
    sv += v;
    sv2 += v * v;
    sd += d;
    sd2 += d * d;
  }
  const double n = static_cast<double>(paths);
  const double mv = sv / n, md = sd / n;
  out->price = mv;
  out->err_price = std::sqrt(std::fmax(sv2 / n - mv * mv, 0.0)) / std::sqrt(n - 1.0);
  out->delta = md;
  out->err_delta = std::sqrt(std::fmax(sd2 / n - md * md, 0.0)) / std::sqrt(n - 1.0);
  out->inf_price = out->price - z * out->err_price;
  out->sup_price = out->price + z * out->err_price;
  out->inf_delta = out->delta - z * out->err_delta;
  out->sup_delta = out->delta + z * out->err_delta;
  return 0;
}

int CALC_MERHES1D_LIM_MC_Alfonsi_Bates_Out(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dLimInputs in = merhes1d_lim_inputs(Opt, Mod);
  Merhes1dMcSettings s;
  if (const int err = merhes1d_mc_settings(met, in.m, &s)) return err;
  const double delta_rel = met->Par[OUT_DELTA_INCREMENT].Vvalue.V_DOUBLE;
  if (!(delta_rel > 0.0) || !std::isfinite(delta_rel)) {
    Fprintf(0, "\"Delta Increment Rel\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.L > 0.0) || !std::isfinite(in.L)) {
    Fprintf(0, "The limit must be positive\n");
    return COMPUTATION_FAILED;
  }
  Hes1dMcOut out;
  const int status =
      MCAlfonsi_BatesOut(in.up != 0 ? 1 : 0, in.payoff, s.paths, s.steps, s.generator, s.order,
                         in.m, in.L, in.R, in.T, s.confidence, delta_rel, &out);
  if (status != 0) return status;
  return hes1d_mc_finish(met, out, 0);
}

// The European knock-out options: not knock-in, not Parisian, not American.
int CHK_OPT_MERHES1D_LIM_MC_Alfonsi_Bates_Out(Option *opt, Model *) {
  const VAR *p = opt->OptionParams;
  return (p[LIM_IN].Vvalue.V_INT == 0 && p[LIM_EXERCISE].Vvalue.V_INT == 0 &&
          p[LIM_PARISIAN].Vvalue.V_INT == 0)
             ? 0
             : 1;
}

PricingMethod MERHES1D_LIM_MC_Alfonsi_Bates_Out = quorvel_method(
    "MC_Alfonsi_Bates_Out", kParams, CALC_MERHES1D_LIM_MC_Alfonsi_Bates_Out, quorvel_mc_results,
    CHK_OPT_MERHES1D_LIM_MC_Alfonsi_Bates_Out, CHK_mc, MERHES1D_LIM_Init);
