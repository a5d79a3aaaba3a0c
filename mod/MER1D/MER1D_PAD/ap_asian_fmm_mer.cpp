// European Asian options under the Merton model on the average of the price
// today and at N equally spaced dates, fixed or floating strike, by the
// Fourier-matrix recursion driven by the model's characteristic function.
#include <cmath>
#include <complex>

#include "common/math/fmm_asian.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"

namespace {

enum FmmParam { FMM_DATES = 0, FMM_POINTS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 52),
                  quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, 3000)});

int MER1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int CALC_MER1D_PAD_AP_Asian_FMMMER(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dModelInputs m = mer1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  JumpPadSeason season;
  if (int err = jump_pad_season(o, m.t0, m.S, &season)) return err;
  // Any payoff other than the four Asian ones is priced as a fixed-strike
  // call.
  const bool floating = o.payoff == JUMP_PAD_FLOATING_CALL || o.payoff == JUMP_PAD_FLOATING_PUT;
  if (floating && season.w > 0) {
    // The average already observed enters the floating strike, which the
    // recursion on the remaining dates cannot carry.
    Fprintf(0, "A floating-strike Asian option whose averaging has begun is not treated\n");
    return UNTREATED_CASE;
  }
  FmmAsianLaw law;
  const double sigma = m.sigma, lambda = m.lambda, jm = m.m, jv = m.v;
  law.psi = [sigma, lambda, jm, jv](double h, std::complex<double> u) {
    const std::complex<double> I(0, 1);
    const std::complex<double> chi = std::exp(I * u * jm - jv * u * u / 2.0);
    return std::exp(-sigma * sigma * h * u * u / 2.0 + lambda * h * (chi - 1.0));
  };
  law.sigma = sigma;
  law.lambda = lambda;
  law.mean_exp_jump = std::exp(jm + jv / 2);
  law.mean_jump = jm;
  law.mean_sq_jump = jm * jm + jv;
  law.up_moment = INFINITY;
  law.down_moment = INFINITY;
  FmmAsianInputs in;
  in.S = season.S;
  in.K = season.K;
  in.r = m.r;
  in.d = m.d;
  in.tau = o.maturity - m.t0;
  in.N = met->Par[FMM_DATES].Vvalue.V_INT;
  in.n = met->Par[FMM_POINTS].Vvalue.V_INT;
  in.fixed = !floating;
  in.call = !(o.payoff == JUMP_PAD_FIXED_PUT || o.payoff == JUMP_PAD_FLOATING_PUT);
  double price = 0, delta = 0;
  if (int err = fmm_asian_price(law, in, &price, &delta)) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  // The option on the remaining dates is on the scaled spot (1 - w) S.
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = (1 - season.w) * delta;
  return 0;
}

int CHK_OPT_MER1D_PAD_AP_Asian_FMMMER(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro", "AsianCallFloatingEuro",
                                "AsianPutFloatingEuro"});
}

}  // namespace

PricingMethod MER1D_PAD_AP_Asian_FMMMER =
    quorvel_method("AP_Asian_FMM_Mer", kParams, CALC_MER1D_PAD_AP_Asian_FMMMER, quorvel_price_delta,
                   CHK_OPT_MER1D_PAD_AP_Asian_FMMMER, CHK_ok, MER1D_PAD_Init);
