// The common course of the transform methods of the pure-jump Levy models
// on Asian and lookback options.
#include "mod/jump_path_methods/levy_pad_transform_method.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy/discrete_lookback.h"
#include "common/size_limits.h"
#include "mod/jump_path_methods/pad_option.h"
#include "opt/PAD/PAD.h"

namespace {

// Work of a lookback recursion (transform operations) done in about a
// minute, and the largest truncation level tried.
constexpr double kMaxLookbackWork = 1e10;
constexpr long long kMaxTruncation = 1LL << 22;

// The time to maturity of the PAD option Opt seen at m.t0, or 0 after a
// message when the spot is not positive or the maturity not after m.t0.
int remaining_time(const VAR *opt, const LevyPadSpot &m, const char *name, double *T) {
  *T = kJumpPadMaturity(opt) - m.t0;
  if (!(m.S > 0.0 && *T > 0.0)) {
    Fprintf(0, "%s needs a positive spot and a maturity after the current date\n", name);
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Runs price under the guard and writes it to "Price" only when finite.
template <class Price>
int guarded_price(PricingMethod *met, Price &&price) {
  return quorvel_guard([&]() -> int {
    double value = 0.0;
    if (const int status = price(&value)) return status;
    if (const int err = quorvel_finite({value})) return err;
    kLevyPadTransformPrice(met->Res) = value;
    return 0;
  });
}

}  // namespace

int cerny_kyriakou_accepts(Option *opt, bool floating) {
  if (floating) return jump_pad_accepts(opt, {"AsianCallFloatingEuro", "AsianPutFloatingEuro"});
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro"});
}

int cerny_kyriakou_method(void *Opt, const LevyPadSpot &m, const CernyKyriakouPricer &pricer,
                          PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const NumFunc_2 *payoff = kPadPayoff(opt);
  const long steps = kCernyKyriakouSteps(met->Par);
  double T = 0.0;
  if (const int err = remaining_time(opt, m, met->Name, &T)) return err;
  if (steps < 1) return STEP_NUMBER_TOO_SMALL;
  if (steps > INT_MAX)
    return quorvel_refuse_param(met->Name, "Number of discretization steps", steps,
                                "it must be at most 2147483647");
  const int n = static_cast<int>(steps);
  return guarded_price(met,
                       [&](double *value) { return pricer(payoff, n, value, m.S, T, m.r, m.q); });
}

int fft_lookback_method(void *Opt, const LevyPadSpot &m, const FftLookbackPricer &pricer,
                        PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const NumFunc_2 *payoff = kPadPayoff(opt);
  const double running = kPadPathDepValue(kPadPathDep(opt)->Par);
  const long steps = kFftLookbackSteps(met->Par);
  const long truncation = kFftLookbackTruncation(met->Par);
  double T = 0.0;
  if (const int err = remaining_time(opt, m, met->Name, &T)) return err;
  if (steps < 1 || truncation < 1) return STEP_NUMBER_TOO_SMALL;
  if (steps > INT_MAX)
    return quorvel_refuse_param(met->Name, "Number of discretization steps", steps,
                                "it must be at most 2147483647");
  if (truncation > INT_MAX / 4) return MEMORY_ALLOCATION_FAILURE;
  const int n = static_cast<int>(steps);
  const int N = static_cast<int>(truncation);
  if (const int err = quorvel_power_of_two_check(met->Name, "N Truncation level (a power of 2)", N))
    return err;
  if (N > INT_MAX / 4) return MEMORY_ALLOCATION_FAILURE;
  // Each date applies the projection twice to the two laws: four transforms
  // of length 4N.
  const auto work = [n](long long size) {
    const double length = 4.0 * static_cast<double>(size);
    return 4.0 * n * length * std::log2(length);
  };
  const long long most = std::min<long long>(INT_MAX / 4, kMaxTruncation);
  if (work(1) > kMaxLookbackWork)
    return quorvel_count_range_check(met->Name, "Number of discretization steps", steps, 1,
                                     quorvel_count_within(kMaxLookbackWork, work(1)),
                                     "(the dates that the recursion prices within about a minute)");
  if (work(N) > kMaxLookbackWork) {
    long long top = 1;
    while (top * 2 <= most && work(top * 2) <= kMaxLookbackWork) top *= 2;
    return quorvel_count_range_check(
        met->Name, "N Truncation level (a power of 2)", N, 1, top,
        "(powers of 2 the recursion prices within about a minute on these dates)");
  }
  const auto at = [&](int size, double *value) {
    return pricer(payoff, n, size, value, running, m.S, T, m.r, m.q);
  };
  return guarded_price(met, [&](double *value) -> int {
    return lookback_resolved_truncation(
        met->Name, "N Truncation level (a power of 2)", N, m.S,
        [&](long long size) { return size <= most && work(size) <= kMaxLookbackWork; },
        [&](long long size, double *v) { return at(static_cast<int>(size), v); }, value);
  });
}
