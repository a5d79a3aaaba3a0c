#include "common/math/levy_pide/gap_risk.h"

#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_normal.h"

namespace {

using cplx = std::complex<double>;

constexpr long kNodes = 2048;
constexpr long kMaxNodes = 1L << 20;
constexpr double kStep = M_PI / 10.24;
// Modulus of the characteristic function below which the grid's end is
// taken as the end of the integrals.
constexpr double kDecayed = 1e-8;
// Volatility of the Black-Scholes reference and the variance of its
// log-return per unit of time.
constexpr double kRefVol = 0.2;
constexpr double kRefVar = kRefVol * kRefVol;

double node_weight(long j, long n) {
  if (j == 0) return 1.0 / 3.0;
  if (j == n - 1) return 2.0 / 3.0;
  return (j % 2 == 1) ? 4.0 / 3.0 : 2.0 / 3.0;
}

cplx cf(const Levy_measure &measure, double t, cplx u) {
  const dcomplex z = measure.cf(t, dcomplex{u.real(), u.imag()});
  return {z.r, z.i};
}

}  // namespace

GapReference gap_reference(double S, double K, double D, double r, double d) {
  const double Sd = S * std::exp(-d * D);
  GapReference ref;
  ref.d1 = (std::log(Sd / K) + (r + kRefVar / 2.0) * D) / (kRefVol * std::sqrt(D));
  ref.d2 = ref.d1 - kRefVol * std::sqrt(D);
  ref.call = Sd * cdf_nor(ref.d1) - K * std::exp(-r * D) * cdf_nor(ref.d2);
  return ref;
}

int gap_period(const Levy_measure &measure, double S, double K, double D, double r, double d,
               double a, GapPeriod *out, bool power_decay) {
  long n = kNodes;
  auto decayed = [&](long nodes) {
    const double u = (nodes - 1) / 2.0 * kStep;
    const double m = std::abs(cf(measure, D, {u, 0.0}));
    // A characteristic function that decays like a power of u leaves tails
    // of order |phi(u)|/u in the integrals; the largest grid bounds them.
    if (power_decay) return m / u <= kDecayed || nodes >= kMaxNodes;
    return m <= kDecayed;
  };
  while (!decayed(n)) {
    if (n >= kMaxNodes) {
      Fprintf(0, "The characteristic function of one period of %g years does not decay\n", D);
      return UNTREATED_CASE;
    }
    n *= 2;
  }
  const double Sd = S * std::exp(-d * D);
  const double k = a > 0.0 ? std::log(a) : -INFINITY;
  const double x = r * D + std::log(Sd / K);
  const cplx I(0.0, 1.0);
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (long j = 0; j < n; j++) {
    const double u = (j - (n - 1) / 2.0) * kStep;
    const double w = node_weight(j, n);
    const cplx iu = I * u;
    // The reference's characteristic function at u - i.
    const cplx psi = std::exp(cplx(-kRefVar / 2.0 * D * u * u, kRefVar / 2.0 * D * u));
    const cplx f3 = std::exp(I * (u * x)) * (cf(measure, D, cplx(u, -1.0)) - psi) / iu;
    s3 += w * f3.real();
    s2 += w * (f3 / (1.0 + iu)).real();
    if (std::isfinite(k)) {
      // The probability's reference is the normal of variance 0.04.
      const cplx f1 = -std::exp(-I * (u * k)) *
                      (cf(measure, D, {u, 0.0}) - std::exp(-kRefVar / 2.0 * u * u)) / iu;
      s1 += w * f1.real();
    }
  }
  const double c = kStep / (2.0 * M_PI);
  const GapReference ref = gap_reference(S, K, D, r, d);
  out->put = K * std::exp(-r * D) + ref.call + c * Sd * s2 - Sd;
  out->put_delta = std::exp(-d * D) * (cdf_nor(ref.d1) + c * s3 - 1.0);
  // A fall below a non-positive fraction cannot happen.
  out->probability = std::isfinite(k) ? cdf_nor(k / kRefVol) + c * s1 : 0.0;
  out->nodes = n;
  return 0;
}

int levy_gap(const char *method, const Levy_measure &measure, double S, double K, double T, long n,
             double a, double r, double d, double *price, double *delta, bool power_decay) {
  if (K > S) return GAP_SHOULD_BE_NEGATIVE;
  if (n < 1 || !(S > 0.0) || !(K > 0.0) || !(T > 0.0)) {
    Fprintf(0, "%s needs at least 1 monitoring date and a positive spot, strike and maturity\n",
            method);
    return UNTREATED_CASE;
  }
  return quorvel_guard([&] {
    const double D = T / static_cast<double>(n);
    GapPeriod p;
    const int status = gap_period(measure, S, K, D, r, d, a, &p, power_decay);
    if (status != 0) return status;
    // The sum over the periods reached without a gap, each discounted.
    const double s = (1.0 - p.probability) * std::exp(-r * D);
    const double sum =
        std::fabs(1.0 - s) < 1e-14
            ? static_cast<double>(n)
            : (1.0 - std::pow(1.0 - p.probability, static_cast<double>(n)) * std::exp(-r * T)) /
                  (1.0 - s);
    *price = std::exp(-r * D) * p.put * sum;
    *delta = std::exp(-r * D) * p.put_delta * sum;
    return quorvel_finite({*price, *delta});
  });
}
