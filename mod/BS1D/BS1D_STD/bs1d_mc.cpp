/*
 * Runs a Monte Carlo estimate of a European price and delta and forms their standard errors.
 * bs1d_mc_run fixes the setup, draws the normals and passes them to the caller's sampler, which
 * adds to shared sums that are averaged and discounted at the end. bs1d_mc_delta_sample turns one
 * terminal spot into an undiscounted delta sample, using the smoothing pieces for the localised
 * method. The option's payoff record is changed while a call is being priced, so every return
 * after that change has to put it back.
 */
#include "mod/BS1D/BS1D_STD/bs1d_mc.h"
#include "common/param_binder.h"

#include <cmath>

#include "common/compute_guard.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

// Localisation pieces of half-width 1 around the strike.
double triangle(double u) {
  if (u > -1 && u <= 0) return u + 1;
  if (u > 0 && u < 1) return 1 - u;
  return 0;
}
// Antiderivative of triangle(), a step smoothed over two units of spot: 0.5 at the strike and
// 0.875 at u = 0.5.
double triangle_integral(double u) {
  if (u <= -1) return 0;
  if (u <= 0) return (u + 1) * (u + 1) / 2;
  if (u < 1) return 1 - (1 - u) * (1 - u) / 2;
  return 1;
}
// Slope of the smoothed call (u + 1)^2/4 and the call minus it.
double call_c1(double S, double k) {
  if (S <= k - 1) return 0;
  if (S <= k + 1) return (S - k + 1) / 2;
  return 1;
}
// The remainder vanishes outside (k - 1, k + 1), and both branches meet at -1/4 when S = k.
double call_c2(double S, double k) {
  const double u = S - k;
  if (S > k - 1 && S < k) return -(u + 1) * (u + 1) / 4;
  if (S >= k && S < k + 1) return u - (u + 1) * (u + 1) / 4;
  return 0;
}
// Minus the slope of the smoothed put, and the put minus it.
double put_p1(double S, double K) {
  if (S <= K - 1) return 1;
  if (S <= K + 1) return (K - S + 1) / 2;
  return 0;
}
double put_p2(double S, double K) {
  const double v = K - S;
  if (S > K - 1 && S < K) return v - (v + 1) * (v + 1) / 4;
  if (S >= K && S < K + 1) return -(v + 1) * (v + 1) / 4;
  return 0;
}

}  // namespace

// There is no kind for a call, because the kind is resolved after a call has been switched to a
// put.
enum PayoffKind { KIND_OTHER, KIND_DIGIT, KIND_CALLSPREAD, KIND_PUT };

double bs1d_mc_delta_sample(const Bs1dMcSetup &m, double S_T, double f, double W) {
  const Bs1dInputs &in = m.in;
  // The terminal spot is proportional to S0, so q is its derivative with respect to S0.
  const double S0 = in.S, q = S_T / S0;
  const double w = W * m.w_scale;
  if (m.kind == KIND_DIGIT) {
    const double K = in.K(), A = in.K2();
    switch (m.method) {
      case MC_DELTA_FD:
        // Moving the initial spot by a fraction h scales S_T by the same fraction, so no second
        // path is needed. With K = 100 and h = 0.01, only paths ending between about 99.01 and
        // 101.01 contribute.
        return (in.f((1 + m.h) * S_T) - in.f((1 - m.h) * S_T)) / (2 * S0 * m.h);
      case MC_DELTA_MALLIAVIN:
        return f * w;
      case MC_DELTA_LOCAL:
        // The smoothed digit is differentiated along the path and only the remainder takes the
        // weight w. That remainder is zero beyond one unit from the strike, which limits the noise
        // of w to paths ending near it.
        return q * A * triangle(S_T - K) + (f - A * triangle_integral(S_T - K)) * w;
      default:
        return 0;
    }
  }
  if (m.kind == KIND_CALLSPREAD) {
    const double K = in.K(), K2 = in.K2();
    switch (m.method) {
      case MC_DELTA_FD:
        return (S_T > K ? q : 0) - (S_T > K2 ? q : 0);
      case MC_DELTA_MALLIAVIN:
        return f * w;
      case MC_DELTA_LOCAL:
        return (call_c2(S_T, K) * w + q * call_c1(S_T, K)) -
               (call_c2(S_T, K2) * w + q * call_c1(S_T, K2));
      default:
        return 0;
    }
  }
  if (m.kind == KIND_PUT) {
    const double K = in.K();
    switch (m.method) {
      case MC_DELTA_FD:
        return f > 0 ? -q : 0;
      case MC_DELTA_MALLIAVIN:
        return f * w;
      case MC_DELTA_LOCAL:
        // put_p1 is minus the slope, hence the minus sign before q.
        return put_p2(S_T, K) * w - q * put_p1(S_T, K);
      default:
        return 0;
    }
  }
  return 0;
}

int bs1d_mc_run(void *Opt, void *Mod, PricingMethod *met,
                void (*sampler)(const Bs1dMcSetup &, double g, Bs1dMcSums &)) {
  Bs1dMcSetup m;
  m.in = bs1d_inputs(Opt, Mod);
  const long N = kBs1dMcIterations(met->Par);
  const int gen = kBs1dMcGenerator(met->Par);
  m.h = kBs1dMcIncrement(met->Par);
  m.method = kBs1dMcDeltaMethod(met->Par);
  const double c = kBs1dMcConfidence(met->Par);
  // A refusal here needs no clean-up, as the payoff record has not been touched yet.
  if (const int err = quorvel_mc_sample_check(met->Name, N, c)) return err;
  // Two-sided quantile: c = 0.95 asks for the 0.975 point, about 1.96.
  const double z = kova_inv_cdfnor(1 - (1 - c) / 2);
  const Bs1dInputs &in = m.in;
  m.mu = std::exp((in.r - in.q - in.sigma * in.sigma / 2) * in.T);
  m.disc = std::exp(-in.r * in.T);

  // A call is priced as a put and corrected by parity.
  const bool parity = in.payoff->Compute == Call;
  if (parity) in.payoff->Compute = Put;
  const auto pay = in.payoff->Compute;
  m.kind = pay == Digit        ? KIND_DIGIT
           : pay == CallSpread ? KIND_CALLSPREAD
           : pay == Put        ? KIND_PUT
                               : KIND_OTHER;
  m.sqT = std::sqrt(in.T);
  m.vol = in.sigma * m.sqT;
  m.S_mu = in.S * m.mu;
  m.w_scale = 1.0 / (in.sigma * in.S * in.T);
  const int status = kova_rand_init(gen, 1, N);
  if (status != 0) {
    if (parity) in.payoff->Compute = Call;
    return status;
  }
  Bs1dMcSums s;
  double g[512];
  for (long k = 0; k < N; k += 512) {
    // The last block may be shorter: N = 1000 draws 512 normals, then 488.
    const long n = N - k < 512 ? N - k : 512;
    kova_rand_normal_fill(g, n, gen);
    for (long j = 0; j < n; j++) sampler(m, g[j], s);
  }

  const double disc = m.disc, n = static_cast<double>(N);
  double price = disc * s.f / n;
  // Standard error of the mean, which needs more than one sample. Parity adds only constants, so
  // the errors found for the put hold for the call too.
  const double err_price = std::sqrt(disc * disc * s.f2 / n - price * price) / std::sqrt(n - 1);
  double delta = disc * s.d / n;
  const double err_delta = disc * std::sqrt(s.d2 / n - (s.d / n) * (s.d / n)) / std::sqrt(n - 1);
  if (parity) {
    // Call = put + S e^(-qT) - K e^(-rT). With zero rates, S = 105 and K = 100, the price gains 5
    // and the delta gains 1.
    price += in.S * std::exp(-in.q * in.T) - in.K() * disc;
    delta += std::exp(-in.q * in.T);
    in.payoff->Compute = Call;
  }
  bs1d_mc_store_results(met->Res, price, delta, err_price, err_delta, z);
  return 0;
}
