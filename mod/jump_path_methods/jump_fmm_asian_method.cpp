// The shared course of the Fourier-matrix Asian methods of the jump models.
#include "mod/jump_path_methods/jump_fmm_asian_method.h"

#include <complex>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/levy/levy_increments.h"
#include "mod/jump_path_methods/pad_option.h"

int fmm_asian_accepts(Option *opt) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro", "AsianCallFloatingEuro",
                                "AsianPutFloatingEuro"});
}

FmmAsianLaw fmm_asian_levy_law(int code, std::initializer_list<double> params, double up,
                               double down) {
  const std::vector<double> p(params);
  FmmAsianLaw law;
  // The lambda holds its own copy of the parameters, because the law outlives the initializer list
  // passed in.
  law.psi = [code, p](double h, std::complex<double> u) {
    const dcomplex v = cfLevy(code, p.data(), h, dcomplex{u.real(), u.imag()});
    return std::complex<double>(v.r, v.i);
  };
  // The whole process is carried by psi, so the diffusion and jump fields are set to have no
  // effect: no volatility, no intensity, and a mean exponential jump of 1, that of a zero jump.
  law.sigma = 0;
  law.lambda = 0;
  law.mean_exp_jump = 1;
  law.mean_jump = 0;
  law.mean_sq_jump = 0;
  law.up_moment = up;
  law.down_moment = down;
  // Tails cut by their weight in the recursion (see the kit).
  law.tail_tilt = 1;
  law.mean_rate = MomentsLevy(code, 1, p.data(), 0.0, 1.0);
  // The moment of order 2 is taken as a raw one, hence the squared mean is subtracted: a mean of
  // 0.1 and a moment of 0.05 give 0.04.
  law.var_rate = MomentsLevy(code, 2, p.data(), 0.0, 1.0) - law.mean_rate * law.mean_rate;
  return law;
}

int fmm_asian_compute(const void *Opt, double t0, double S, double r, double d,
                      const FmmAsianLaw &law, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  JumpPadSeason season;
  if (int err = jump_pad_season(o, t0, S, &season)) return err;
  const bool floating = o.payoff == JUMP_PAD_FLOATING_CALL || o.payoff == JUMP_PAD_FLOATING_PUT;
  if (floating && season.w > 0) {
    Fprintf(0, "A floating-strike Asian option whose averaging has begun is not treated\n");
    return UNTREATED_CASE;
  }
  FmmAsianInputs in;
  in.S = season.S;
  in.K = season.K;
  in.r = r;
  in.d = d;
  in.tau = o.maturity - t0;
  in.N = kFmmAsianDates(met->Par);
  in.n = kFmmAsianPoints(met->Par);
  in.fixed = !floating;
  in.call = !(o.payoff == JUMP_PAD_FIXED_PUT || o.payoff == JUMP_PAD_FLOATING_PUT);
  // The grid check needs a period to measure, so it is skipped without dates or time left.
  // fmm_asian_min_points also fills period_sd, which the check takes, so it runs first.
  if (in.N >= 1 && in.tau > 0) {
    double period_sd = 0;
    const long long fewest = fmm_asian_min_points(law, in, &period_sd);
    if (const int err = quorvel_grid_count_check(
            met->Name, "Nb.of Integration Points ", in.n, fewest, std::numeric_limits<int>::max(),
            FMM_ASIAN_POINTS_PER_SD, "the width of one period's return", period_sd))
      return err;
  }
  double price = 0, delta = 0;
  if (int err = fmm_asian_price(law, in, &price, &delta)) return err;
  // Results are written only after success; with w = 0.25, a delta of 0.6 on the scaled spot is
  // stored as 0.45.
  kResPrice(met->Res) = price;
  // The option on the remaining dates is on the scaled spot (1 - w) S.
  kResDelta(met->Res) = (1 - season.w) * delta;
  return 0;
}
