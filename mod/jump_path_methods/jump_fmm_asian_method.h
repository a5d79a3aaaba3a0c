// The Fourier-matrix Asian methods of the jump models (fixed and floating
// strike on the average of the price today and at n equally spaced dates):
// their parameters, the option check, the law of a Levy-kit process, and the
// run on a PAD option. A method file names its defaults, reads its model,
// gives the law of its log-returns and hands the rest over.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_JUMP_FMM_ASIAN_METHOD_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_JUMP_FMM_ASIAN_METHOD_H

#include <initializer_list>

#include "common/catalogue.h"
#include "common/math/fourier/fmm_asian.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Parameters of every Fourier-matrix Asian method, in this order.
enum FmmAsianParam { FMM_ASIAN_DATES = 0, FMM_ASIAN_POINTS = 1 };
constexpr QuorvelVarList fmm_asian_params(int dates, int points) {
  return quorvel_list(
      {quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, dates),
       quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, points)});
}
inline constexpr QuorvelVarList kFmmAsianLabels = fmm_asian_params(2, 2);
inline constexpr auto kFmmAsianDates =
    quorvel_param<int>(kFmmAsianLabels, FMM_ASIAN_DATES, "Nb.of Monitoring Dates");
inline constexpr auto kFmmAsianPoints =
    quorvel_param<int>(kFmmAsianLabels, FMM_ASIAN_POINTS, "Nb.of Integration Points ");

// 0 for the four Asian options (fixed and floating strike), 1 otherwise.
int fmm_asian_accepts(Option *opt);

// The law of a pure-jump process of the Levy kit (cfLevy code and its
// parameters from index 1, index 0 unused), with the bounds of its
// exponential moments: E[e^(kX)] finite for -down < k < up. Its mean and
// variance per unit time place the density's range, and the tails are cut
// by their weight in the recursion.
FmmAsianLaw fmm_asian_levy_law(int code, std::initializer_list<double> params, double up,
                               double down);

// Prices the PAD option Opt seen at t0 with spot S, interest r and dividend
// d on the given law, with the method's parameters, and writes the price and
// the delta on the spot. An Asian option whose averaging has begun is the
// one on the remaining dates with the scaled spot; a floating strike whose
// averaging has begun is refused (the average observed enters the strike,
// which the recursion cannot carry). Any payoff other than the four Asian
// ones is priced as a fixed-strike call.
int fmm_asian_compute(const void *Opt, double t0, double S, double r, double d,
                      const FmmAsianLaw &law, PricingMethod *met);

#endif
