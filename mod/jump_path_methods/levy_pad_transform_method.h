// The transform methods of the pure-jump Levy models on path-dependent
// options: the backward-convolution Asian methods and the Fourier-space
// lookback methods. Here are their parameters and results, the option
// checks and their common course (dates, ranges, guard); a method file names
// its defaults, reads and checks its model and hands over the pricer of its
// law.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_LEVY_PAD_TRANSFORM_METHOD_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_LEVY_PAD_TRANSFORM_METHOD_H

#include <functional>

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// What the course needs of the model besides its law.
struct LevyPadSpot {
  double t0, S, r, q;
};

// The single "Price" result of both families.
enum LevyPadTransformResult { LEVY_PAD_TRANSFORM_PRICE = 0, LEVY_PAD_TRANSFORM_NRES = 1 };
constexpr QuorvelVarList levy_pad_transform_results = quorvel_list({quorvel_result("Price")});
static_assert(levy_pad_transform_results.n == LEVY_PAD_TRANSFORM_NRES);
inline constexpr auto kLevyPadTransformPrice =
    quorvel_param<double>(levy_pad_transform_results, LEVY_PAD_TRANSFORM_PRICE, "Price");

// Backward-convolution Asian methods: one parameter.
enum CernyKyriakouParam { CERNY_KYRIAKOU_STEPS = 0, CERNY_KYRIAKOU_NPAR = 1 };
constexpr QuorvelVarList cerny_kyriakou_params(int steps) {
  return quorvel_list(
      {quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, steps)});
}
inline constexpr auto kCernyKyriakouSteps = quorvel_param<long>(
    cerny_kyriakou_params(1), CERNY_KYRIAKOU_STEPS, "Number of discretization steps");

// 0 for the fixed-strike Asian pair or, with floating, the floating-strike
// pair; 1 otherwise.
int cerny_kyriakou_accepts(Option *opt, bool floating);

// The price of the payoff over n intervals up to T, spot S0, rates r and q,
// on the model's law; 0 or an error index.
using CernyKyriakouPricer = std::function<int(const NumFunc_2 *payoff, int n, double *price,
                                              double S0, double T, double r, double q)>;

// Checks a positive spot, a maturity after the current date and at least
// one step (messages headed by the method's name), prices the PAD option
// Opt under the guard and writes "Price" only when it is finite. The law's
// ranges are the caller's to check first.
int cerny_kyriakou_method(void *Opt, const LevyPadSpot &m, const CernyKyriakouPricer &pricer,
                          PricingMethod *met);

// Fourier-space lookback methods: the monitoring intervals and the
// truncation level N (a power of 2).
enum FftLookbackParam {
  FFT_LOOKBACK_STEPS = 0,
  FFT_LOOKBACK_TRUNCATION = 1,
  FFT_LOOKBACK_NPAR = 2
};
constexpr QuorvelVarList fft_lookback_params(int steps, int truncation) {
  return quorvel_list(
      {quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, steps),
       quorvel_long_var("N Truncation level (a power of 2)", QUORVEL_COUNTTYPE, truncation)});
}
inline constexpr auto kFftLookbackSteps = quorvel_param<long>(
    fft_lookback_params(1, 1), FFT_LOOKBACK_STEPS, "Number of discretization steps");
inline constexpr auto kFftLookbackTruncation = quorvel_param<long>(
    fft_lookback_params(1, 1), FFT_LOOKBACK_TRUNCATION, "N Truncation level (a power of 2)");

// The price of the payoff over n intervals on 2N + 1 frequencies, running
// extremum m0, spot S0, maturity T, rates r and q, on the model's law; 0 or
// an error index.
using FftLookbackPricer = std::function<int(const NumFunc_2 *payoff, int n, int N, double *price,
                                            double m0, double S0, double T, double r, double q)>;

// Checks a positive spot, a maturity after the current date, n >= 1 and
// N >= 1 a power of 2 within the grid's reach (messages headed by the
// method's name), prices the PAD option Opt under the guard and writes
// "Price" only when it is finite. The law's ranges are the caller's to
// check first.
int fft_lookback_method(void *Opt, const LevyPadSpot &m, const FftLookbackPricer &pricer,
                        PricingMethod *met);

#endif
