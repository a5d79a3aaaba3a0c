// European Asian options under the normal inverse Gaussian model on the average of the price
// today and at n equally spaced dates, fixed or floating strike, by the
// Fourier-matrix recursion driven by the model's characteristic function.
#include <cmath>
#include <complex>

#include "common/math/fmm_asian.h"
#include "common/math/levy/levy_increments.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"

namespace {

enum FmmParam { FMM_DATES = 0, FMM_POINTS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 12),
                  quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, 3000)});

int NIG1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int CALC_NIG1D_PAD_AP_Asian_FMMNIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  JumpPadSeason season;
  if (int err = jump_pad_season(o, m.t0, m.S, &season)) return err;
  if (int err = nig1d_moment_check(m)) return err;
  // Any payoff other than the four Asian ones is priced as a fixed-strike
  // call.
  const bool floating = o.payoff == JUMP_PAD_FLOATING_CALL || o.payoff == JUMP_PAD_FLOATING_PUT;
  if (floating && season.w > 0) {
    // The average already observed enters the floating strike, which the
    // recursion on the remaining dates cannot carry.
    Fprintf(0, "A floating-strike Asian option whose averaging has begun is not treated\n");
    return UNTREATED_CASE;
  }
  // The law in the Levy kit's form (code 2, parameters from index 1).
  const NigAsianLaw nig = nig1d_pad_law(m);
  const double p[4] = {0.0, nig.alpha, nig.beta, nig.delta};
  FmmAsianLaw law;
  law.psi = [p](double h, std::complex<double> u) {
    const dcomplex v = cfLevy(2, p, h, dcomplex{u.real(), u.imag()});
    return std::complex<double>(v.r, v.i);
  };
  law.sigma = 0;
  law.lambda = 0;
  law.mean_exp_jump = 1;
  law.mean_jump = 0;
  law.mean_sq_jump = 0;
  // E[e^(kX)] is finite for -(alpha + beta) < k < alpha - beta.
  law.up_moment = nig.alpha - nig.beta;
  law.down_moment = nig.alpha + nig.beta;
  // Tails cut by their weight in the recursion (see the kit).
  law.tail_tilt = 1;
  law.mean_rate = MomentsLevy(2, 1, p, 0.0, 1.0);
  law.var_rate = MomentsLevy(2, 2, p, 0.0, 1.0) - law.mean_rate * law.mean_rate;
  FmmAsianInputs in;
  in.S = season.S;
  in.K = season.K;
  in.r = m.r;
  in.d = m.q;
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

int CHK_OPT_NIG1D_PAD_AP_Asian_FMMNIG(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro", "AsianCallFloatingEuro",
                                "AsianPutFloatingEuro"});
}

}  // namespace

PricingMethod NIG1D_PAD_AP_Asian_FMMNIG =
    quorvel_method("AP_Asian_FMM_NIG", kParams, CALC_NIG1D_PAD_AP_Asian_FMMNIG, quorvel_price_delta,
                   CHK_OPT_NIG1D_PAD_AP_Asian_FMMNIG, CHK_ok, NIG1D_PAD_Init);
