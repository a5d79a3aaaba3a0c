/*
 * Prices a European payoff by averaging over simulated terminal prices. Each path yields one
 * payoff and one delta sample, the latter from the caller's function, so both methods share the
 * same draws and statistics. Running sums and sums of squares then become discounted means,
 * standard errors and confidence limits. Inputs are checked before the generator is initialised,
 * and no result is written when either step fails.
 */
#include "mod/MER1D/MER1D_STD/mer1d_mc.h"
#include "common/param_binder.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

// Above this many jumps on one path their log-sizes are drawn as one normal
// of the summed mean and variance (the same law), so that a huge lambda T
// costs one draw per path rather than one per jump.
constexpr long kJumpsDrawnOneByOne = 1000;

// sqrt(max(x, 0)): a variance formed as a difference of sums may round
// slightly below 0.
double root(double x) { return std::sqrt(std::max(x, 0.0)); }

}  // namespace

int mer1d_mc_run(void *Opt, void *Mod, PricingMethod *met, Mer1dMcDelta delta_sample) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  const long N = kMer1dMcIterations(met->Par);
  const int gen = kMer1dMcGenerator(met->Par);
  const double eps = kMer1dMcIncrement(met->Par);
  const double c = kMer1dMcConfidence(met->Par);
  // The standard errors divide by sqrt(N - 1), which is 0 for a single path.
  if (N < 2) {
    Fprintf(2, "The Monte Carlo methods need at least 2 iterations!\n");
    return UNTREATED_CASE;
  }
  // The negated tests here and below refuse NaN as well.
  if (!(c > 0.0 && c < 1.0)) {
    Fprintf(2, "Confidence Value must lie strictly between 0 and 1!\n");
    return UNTREATED_CASE;
  }
  if (!(in.v >= 0.0) || !(in.lambda >= 0.0)) {
    Fprintf(2, "Lambda and Variance of Jumps must not be negative!\n");
    return UNTREATED_CASE;
  }
  const int status = kova_rand_init(gen, 1, N);
  if (status != 0) return status;

  const double T = in.T, sqT = std::sqrt(T);
  const double delta_jump = std::sqrt(in.v);
  const double kbar = std::exp(in.m + in.v / 2.0) - 1.0;
  // Subtracting lambda kbar offsets the jumps' mean growth exp(lambda kbar T), so the expected S_T
  // is S exp((r - d) T).
  const double A = std::exp((in.r - in.d - in.lambda * kbar - in.sigma * in.sigma / 2.0) * T);
  const double SA = in.S * A, LT = in.lambda * T;
  double sf = 0, sf2 = 0, sd = 0, sd2 = 0;
  for (long k = 0; k < N; k++) {
    Mer1dMcPath p;
    p.Z = kova_rand_normal(gen);
    double logJ = 0.0;
    // With no intensity or no time left, the Poisson draw is skipped and logJ stays 0.
    const long jumps = LT > 0.0 ? kova_rand_poisson(LT, gen) : 0;
    if (jumps > kJumpsDrawnOneByOne) {
      logJ =
          jumps * in.m + std::sqrt(static_cast<double>(jumps)) * delta_jump * kova_rand_normal(gen);
    } else {
      for (long j = 0; j < jumps; j++) logJ += in.m + delta_jump * kova_rand_normal(gen);
    }
    p.S_T = SA * std::exp(in.sigma * sqT * p.Z + logJ);
    const double f = mer1d_payoff(in, p.S_T);
    const double d = delta_sample(in, eps, p, f);
    sf += f;
    sf2 += f * f;
    sd += d;
    sd2 += d * d;
  }

  const double disc = std::exp(-in.r * T), n = static_cast<double>(N);
  const double price = disc * sf / n;
  // Mean square less squared mean, over n - 1, is the squared standard error: undiscounted payoffs
  // 0 and 2 give sqrt(2 - 1) / sqrt(1) = 1.
  const double err_price = root(disc * disc * sf2 / n - price * price) / std::sqrt(n - 1.0);
  const double delta = disc * sd / n;
  const double err_delta = root(disc * disc * sd2 / n - delta * delta) / std::sqrt(n - 1.0);
  // Two-sided quantile: c = 0.95 leaves 2.5% in each tail, so z is about 1.96.
  const double z = kova_inv_cdfnor((1.0 + c) / 2.0);
  VAR *res = met->Res;
  kResPrice(res) = price;
  kResDelta(res) = delta;
  kResErrorPrice(res) = err_price;
  kResErrorDelta(res) = err_delta;
  kResInfPrice(res) = price - z * err_price;
  kResSupPrice(res) = price + z * err_price;
  kResInfDelta(res) = delta - z * err_delta;
  kResSupDelta(res) = delta + z * err_delta;
  // The results are already stored when this check fails.
  return quorvel_finite({price, delta, err_price, err_delta});
}
