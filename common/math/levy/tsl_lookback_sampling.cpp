// Tempered stable lookback options by sampling the extremum at maturity
// from its distribution function, computed by Wiener-Hopf factors and the
// Gaver-Stehfest inversion in time.
#include "common/math/levy/tsl_lookback_sampling.h"

#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/backward_fourier.h"
#include "common/math/wiener_hopf/lookback.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "kova/kova_specfun.h"
#include "kova/kova_vector.h"

namespace {

// Vectors of 2N + 2 doubles alive at once (the three tables of N values
// count as two more).
constexpr long long kVectorsPerPricing = 8;

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;

struct RngDeleter {
  void operator()(KovaRng *r) const { kova_rng_free(&r); }
};
using Rng = std::unique_ptr<KovaRng, RngDeleter>;

struct Model {
  double T, r, d, lambda_minus, lambda_plus, nu_plus, nu_minus, c_plus, c_minus, h, scale;
};

// The martingale drift of the log-price.
double martingale_drift(const Model &m) {
  const double lp = -m.lambda_minus, lm = m.lambda_plus;
  return m.r - m.d +
         m.c_minus * kova_tgamma(-m.nu_minus) *
             (std::pow(lm, m.nu_minus) - std::pow(lm + 1.0, m.nu_minus)) +
         m.c_plus * kova_tgamma(-m.nu_plus) *
             (std::pow(lp, m.nu_plus) - std::pow(lp - 1.0, m.nu_plus));
}

int check_inputs(const Model &m, int generator_type, int samples, double spot, long *n) {
  if (samples < 2) return UNTREATED_CASE;
  // Seed 0 gives a fixed state only to the pseudo-random generators of the
  // table; the dynamically created twister needs parameters of its own.
  if (generator_type < 0 || generator_type >= KOVA_RNG_NB_IDS || generator_type == KOVA_RNG_DCMT ||
      kova_rng_max_dim(generator_type) > 0)
    return UNTREATED_CASE;
  if (!(m.T > 0) || !std::isfinite(m.T) || !(spot > 0) || !std::isfinite(spot))
    return UNTREATED_CASE;
  if (!(m.lambda_minus < 0) || !(m.lambda_plus > 0)) return UNTREATED_CASE;
  if (!std::isfinite(martingale_drift(m))) return UNTREATED_CASE;
  if (!(m.h > 0) || !std::isfinite(m.h)) return UNTREATED_CASE;
  *n = wh_half_size(m.scale * std::log(2.0), m.h);
  if (*n == 0) return MEMORY_ALLOCATION_FAILURE;
  return wh_check_storage(*n, kVectorsPerPricing);
}

// Distribution table G of the maximum (G[i] = P(max <= i h)) or of the
// minimum (G[i] = P(min <= -i h)) of the log-price at T on N points, cut to
// 1 (maximum) or 0 (minimum) where the remaining mass is below 1/samples;
// bound: the end of the bisection range.
int extremum_table(const Model &m, bool maximum, long N, int samples, std::vector<double> *G,
                   long *bound) {
  const long N2 = 2 * N;
  const int Ni = static_cast<int>(N), N2i = static_cast<int>(N2);
  Vect A(kova_vect_create_from_zero(N2 + 2)), symbol(kova_vect_create_from_zero(N2 + 2)),
      phi(kova_vect_create_from_zero(N2 + 2)), F1(kova_vect_create_from_zero(N2 + 2)),
      F2(kova_vect_create_from_zero(N2 + 2)), C(kova_vect_create_from_zero(N2 + 2));
  if (!A || !symbol || !phi || !F1 || !F2 || !C) return MEMORY_ALLOCATION_FAILURE;
  // A = -1 on the offsets x_i = (i - N) h >= 0: C[i] = -P(x_i + extremum >= 0).
  for (long i = N; i < N2; ++i) A->array[i] = -1.0;
  fft_real(A.get(), N2i, -1);

  const double mu = martingale_drift(m);
  const double c_plus = m.c_plus * kova_tgamma(-m.nu_plus);
  const double c_minus = m.c_minus * kova_tgamma(-m.nu_minus);
  std::vector<double> P(N, 0.0);
  for (int k = 1; k <= 14; ++k) {
    const double q = k * std::log(2.0) / m.T;
    findcoef_mc({.exponent = WhExponent::TemperedStable,
                 .drift = mu,
                 .lambda_minus = m.lambda_minus,
                 .lambda_plus = m.lambda_plus,
                 .nu_plus = m.nu_plus,
                 .nu_minus = m.nu_minus,
                 .c_plus = c_plus,
                 .c_minus = c_minus,
                 .q = q,
                 .h = m.h},
                Ni, symbol.get());
    for (long i = 0; i < N2; ++i) phi->array[i] = symbol->array[i + 1];
    findfactor(Ni, phi.get(), F1.get(), F2.get(), 0.0, 0.0, m.h, m.lambda_plus, m.lambda_minus);
    KovaVect *factor = maximum ? F2.get() : F1.get();
    for (long i = 0; i < N2; ++i) factor->array[i] /= q;
    for (long i = 0; i < N2; ++i) C->array[i] = A->array[i];
    expectation(N, C.get(), factor);
    const double w = lookback_stehfest_weights[k];
    for (long i = 0; i < N; ++i) P[i] += w * C->array[maximum ? N - 1 - i : N - 1 + i];
  }

  const double factor = std::log(2.0) / m.T, cut = 1.0 / samples;
  G->assign(N, 0.0);
  std::vector<double> &g = *G;
  if (maximum) {
    long last = -1;
    for (long i = 0; i < N; ++i) {
      g[i] = 1.0 + factor * P[i];
      if (g[i] > 1.0 - cut) {
        g[i] = 1.0;
        last = i;
      }
    }
    *bound = last >= 0 ? last : N - 1;
  } else {
    long first = -1;
    for (long i = N - 1; i >= 1; --i) {
      g[i] = 1.0 + factor * P[i];
      if (g[i] < cut) {
        g[i] = 0.0;
        first = i;
      }
    }
    g[0] = 1.0;
    *bound = first >= 0 ? first : N - 1;
  }
  return 0;
}

// Inverse-transform draw of the extremum from the table (a log-price offset:
// non-negative for the maximum, non-positive for the minimum).
double draw_extremum(const std::vector<double> &G, long bound, bool maximum, double h, double u) {
  if (maximum ? u <= G[0] : u >= G[0]) return 0.0;
  long lo = 0, hi = bound;
  while (hi > lo + 1) {
    const long mid = (lo + hi) / 2;
    if (maximum ? u > G[mid] : G[mid] > u)
      lo = mid;
    else
      hi = mid;
  }
  if (hi == 0) return 0.0;
  const double span = G[hi] - G[lo];
  // A flat end of the table (mass beyond the grid) has no slope to invert:
  // the draw stops at the last grid point.
  const double z = (maximum ? span > 0 : span < 0) ? lo * h + h * (u - G[lo]) / span : hi * h;
  return maximum ? z : -z;
}

enum class Payoff { FixedCall, FixedPut, FloatingCall, FloatingPut };

int simulate(Payoff kind, const TslLookbackInputs &in, double *price, double *error) {
  const Model m{.T = in.maturity,
                .r = in.interest,
                .d = in.dividend,
                .lambda_minus = in.lambda_minus,
                .lambda_plus = in.lambda_plus,
                .nu_plus = in.nu_plus,
                .nu_minus = in.nu_minus,
                .c_plus = in.intensity_plus,
                .c_minus = in.intensity_minus,
                .h = in.h,
                .scale = in.scale};
  const int generator_type = in.generator, samples = in.samples;
  const double spot = in.spot, strike = in.strike, extremum = in.extremum;
  *price = *error = 0.0;
  long N = 0;
  if (const int err = check_inputs(m, generator_type, samples, spot, &N)) return err;
  const bool maximum = kind == Payoff::FixedCall || kind == Payoff::FloatingPut;
  std::vector<double> G;
  long bound = 0;
  if (const int err = extremum_table(m, maximum, N, samples, &G, &bound)) return err;

  Rng rng(kova_rng_create(generator_type));
  if (!rng) return MEMORY_ALLOCATION_FAILURE;
  kova_rng_sseed(rng.get(), 0);

  const double floor_fixed = kind == Payoff::FixedCall  ? std::fmax(extremum - strike, 0.0)
                             : kind == Payoff::FixedPut ? std::fmax(strike - extremum, 0.0)
                                                        : 0.0;
  const double ratio = extremum / spot;
  double sum = 0.0, sum2 = 0.0;
  for (int s = 0; s < samples; ++s) {
    const double z = draw_extremum(G, bound, maximum, m.h, kova_rng_uni(rng.get()));
    double Y = 0.0;
    switch (kind) {
      case Payoff::FixedCall:
        Y = std::fmax(spot * std::exp(z) - strike, floor_fixed);
        break;
      case Payoff::FixedPut:
        Y = std::fmax(strike - spot * std::exp(z), floor_fixed);
        break;
      case Payoff::FloatingCall:
        Y = std::fmin(std::exp(z), ratio);
        break;
      case Payoff::FloatingPut:
        Y = std::fmax(std::exp(z), ratio);
        break;
    }
    sum += Y;
    sum2 += Y * Y;
  }
  const double n = samples, discount = std::exp(-m.r * m.T);
  const double sigma = std::sqrt(std::fmax(sum2 - sum * sum / n, 0.0) / (n - 1.0));
  const double half_width = 1.96 * discount * sigma / std::sqrt(n);
  switch (kind) {
    case Payoff::FixedCall:
    case Payoff::FixedPut:
      *price = discount * sum / n;
      *error = half_width;
      break;
    // The terminal price is worth S0 e^(-dT) today.
    case Payoff::FloatingCall:
      *price = spot * std::exp(-m.d * m.T) - discount * spot * sum / n;
      *error = spot * half_width;
      break;
    case Payoff::FloatingPut:
      *price = discount * spot * sum / n - spot * std::exp(-m.d * m.T);
      *error = spot * half_width;
      break;
  }
  return 0;
}

}  // namespace

int TSL_lookbackfixed_WHMC(const TslLookbackInputs &in, double *price, double *error) {
  return simulate(in.payoff == WhPayoff::Call ? Payoff::FixedCall : Payoff::FixedPut, in, price,
                  error);
}

int TSL_lookbackfloat_WHMC(const TslLookbackInputs &in, double *price, double *error) {
  return simulate(in.payoff == WhPayoff::Call ? Payoff::FloatingCall : Payoff::FloatingPut, in,
                  price, error);
}
