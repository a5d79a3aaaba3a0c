// European Asian options under the Kou model on the average of the price
// today and at N equally spaced dates, fixed or floating strike, by the
// Fourier-matrix recursion driven by the model's characteristic function.
#include <cmath>
#include <complex>

#include "common/math/fmm_asian.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

namespace {

enum FmmParam { FMM_DATES = 0, FMM_POINTS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 52),
                  quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, 3000)});

int KOU1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int CALC_KOU1D_PAD_AP_Asian_FMMKOU(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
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
  const double sigma = m.sigma, lambda = m.lambda, p = m.p, q = 1 - m.p, eta1 = m.eta1,
               eta2 = m.eta2;
  law.psi = [sigma, lambda, p, q, eta1, eta2](double h, std::complex<double> u) {
    const std::complex<double> I(0, 1);
    const std::complex<double> chi = p * eta1 / (eta1 - I * u) + q * eta2 / (eta2 + I * u);
    return std::exp(-sigma * sigma * h * u * u / 2.0 + lambda * h * (chi - 1.0));
  };
  law.sigma = sigma;
  law.lambda = lambda;
  law.mean_exp_jump = kou1d_pad_zeta(m) + 1;
  law.mean_jump = p / eta1 - q / eta2;
  law.mean_sq_jump = 2 * p / (eta1 * eta1) + 2 * q / (eta2 * eta2);
  law.up_moment = (lambda > 0 && p > 0) ? eta1 : INFINITY;
  law.down_moment = (lambda > 0 && q > 0) ? eta2 : INFINITY;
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

int CHK_OPT_KOU1D_PAD_AP_Asian_FMMKOU(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro", "AsianCallFloatingEuro",
                                "AsianPutFloatingEuro"});
}

}  // namespace

PricingMethod KOU1D_PAD_AP_Asian_FMMKOU =
    quorvel_method("AP_Asian_FMM_KOU", kParams, CALC_KOU1D_PAD_AP_Asian_FMMKOU, quorvel_price_delta,
                   CHK_OPT_KOU1D_PAD_AP_Asian_FMMKOU, CHK_ok, KOU1D_PAD_Init);
