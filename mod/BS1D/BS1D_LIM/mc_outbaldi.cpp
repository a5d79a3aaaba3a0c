// European single-barrier knock-out with its rebate paid at the hit, by Monte
// Carlo with the Brownian-bridge test of a crossing between two dates of the
// grid (Baldi). The delta is the difference quotient of a path pair started
// at ln S and ln S + inc with the same draws.
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_mc.h"

// "Delta Method": both members give the finite-difference delta of the path
// pair.
QuorvelEnumMember DeltaMethodBaldi_members[] = {
    {"Finite Difference", 1, 0, {}},
    {"Malliavin", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum DeltaMethodBaldi = {sizeof(QuorvelEnumMember), DeltaMethodBaldi_members,
                                "DeltaMethodBaldi"};

namespace {

// 20000 paths keep the standard error of every default knock-out below 1%
// of its price.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("TimeStepNumber M", QUORVEL_ATLEASTTWOTYPE, 250),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_REALTYPE, 0.01),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95),
                  quorvel_enum_var("Delta Method", &DeltaMethodBaldi, 1)});
static_assert(bs1d_barrier_mc_list_fits(kParams));

}  // namespace

int CALC_BS1D_LIM_MC_OutBaldi(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dLimMc mc;
  const int status = bs1d_lim_mc_setup(Opt, Mod, met, false, &mc);
  if (status != 0) return status;
  const double lnS = std::log(mc.in.S), R = mc.in.R, r = mc.in.r;
  Bs1dBarrierMcSums sums;
  for (long n = 0; n < mc.N; n++) {
    double X = lnS;
    bool alive[2] = {true, true};
    double V[2] = {0, 0};
    for (int k = 1; k <= mc.M; k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      double u = -1;  // the step's uniform, drawn by the first path that needs it
      for (int j = 0; j < 2; j++) {
        const int i = j == 0 ? mc.first : 1 - mc.first;
        if (!alive[i] || !mc.crossed(i, Xp, X, &u)) continue;
        alive[i] = false;
        V[i] = R * std::exp(-r * mc.date(k));
      }
      if (!alive[0] && !alive[1]) break;
    }
    if (alive[0]) V[0] = mc.payoff(std::exp(X)) * mc.disc;
    if (alive[1]) V[1] = mc.payoff(std::exp(X + mc.inc)) * mc.disc;
    sums.add(V[0], V[1], mc.in.S * mc.inc);
  }
  bs1d_barrier_mc_results(met, sums, mc.N, mc.confidence);
  return 0;
}

int CHK_OPT_BS1D_LIM_MC_OutBaldi(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return kLimIn(o) == 0 && kLimParisian(o) == 0 && kLimExercise(o) == 0 ? 0 : 1;
}

PricingMethod BS1D_LIM_MC_OutBaldi = quorvel_method(
    "MC_Baldi_Out", kParams, CALC_BS1D_LIM_MC_OutBaldi, quorvel_mc_results,
    CHK_OPT_BS1D_LIM_MC_OutBaldi, CHK_mc, quorvel_method_init_mc<kParams, BMC_GENERATOR>);

double regul(double x) {
  if (x <= -1) return 0;
  if (x > 0) return 1;
  const double w = x * x * (x - 1) * (x - 1);
  return w > 0 ? (1 + x) * std::exp(-1 / w) : 0;
}

double der_regul(double x) {
  if (x <= -1 || x >= 0) return 0;
  // d/dx of (1 + x) e^g with g = -1/(x^2 (x - 1)^2), g' = 2 (2x - 1)/(x^3 (x - 1)^3).
  const double x1 = x - 1, w = x * x * x1 * x1, e = std::exp(-1 / w);
  if (e == 0) return 0;  // near 0 the exponential wins over the polynomial
  return e * (1 + 2 * (1 + x) * (2 * x - 1) / (x * x * x * x1 * x1 * x1));
}
