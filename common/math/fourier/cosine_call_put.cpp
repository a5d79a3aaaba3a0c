#include "common/math/fourier/cosine_call_put.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"

namespace {

// Integrals over [c, d] of e^y cos(w (y - lo)) (chi) and cos(w (y - lo))
// (psi).
double chi(double w, double lo, double c, double d) {
  const double ed = std::exp(d), ec = std::exp(c);
  return (std::cos(w * (d - lo)) * ed - std::cos(w * (c - lo)) * ec +
          w * std::sin(w * (d - lo)) * ed - w * std::sin(w * (c - lo)) * ec) /
         (1.0 + w * w);
}

double psi(double w, double lo, double c, double d) {
  if (w == 0.0) return d - c;
  return (std::sin(w * (d - lo)) - std::sin(w * (c - lo))) / w;
}

}  // namespace

void cosine_call_put(bool call, int N, double K, double S, double lo, double hi,
                     const std::function<std::complex<double>(double)> &phi, double *price,
                     double *delta) {
  // The part of the range where the payoff (e^y - 1)^+ or (1 - e^y)^+ pays.
  const double c = call ? std::max(lo, 0.0) : lo, d = call ? hi : std::min(hi, 0.0);
  const bool pays = c < d;
  auto coefficient = [&](double w) {
    if (!pays) return 0.0;
    return call ? chi(w, lo, c, d) - psi(w, lo, c, d) : psi(w, lo, c, d) - chi(w, lo, c, d);
  };
  const double F = 2.0 * K / (hi - lo), step = M_PI / (hi - lo);
  double sum = 0.5 * phi(0.0).real() * coefficient(0.0), dsum = 0.0;
  for (int k = 1; k < N; k++) {
    const double w = k * step;
    const std::complex<double> z = phi(w) * std::exp(std::complex<double>(0.0, -w * lo));
    const double U = coefficient(w);
    sum += z.real() * U;
    dsum += -w * z.imag() * U;
  }
  *price = F * sum;
  *delta = F * dsum / S;
}

long long cosine_least_terms(double lo, double hi, const std::function<double(double)> &modulus,
                             long long most) {
  const double width = hi - lo, at0 = modulus(0.0);
  if (!(width > 0.0) || !(at0 > 0.0) || !std::isfinite(at0)) return most;
  for (long long N = 2; N < most; N *= 2) {
    const double at = modulus(static_cast<double>(N) * M_PI / width);
    // A transform that no longer decays (an approximation past its
    // frequencies) is resolved as far as it can be here.
    if (at <= 1e-2 * at0 || !(at <= at0)) return N;
  }
  return most;
}

long long cosine_least_count(double lo, double hi, const std::function<double(double)> &modulus,
                             double decay, long long most) {
  const double width = hi - lo, at0 = modulus(0.0);
  if (!(width > 0.0) || !(at0 > 0.0) || !std::isfinite(at0)) return most;
  // Counts one by one up to 64, then by an eighth.
  for (long long N = 1; N < most; N = N < 64 ? N + 1 : N + N / 8)
    if (modulus(static_cast<double>(N) * M_PI / width) <= decay * at0) return N;
  return most;
}

int cosine_terms_check(const char *method, const char *param, long long N, long long least,
                       long long most) {
  if (N >= least && N <= most && (N & (N - 1)) == 0) return 0;
  Fprintf(0,
          "%s: \"%s\" is %lld; it takes the powers of 2 from %lld to %lld (the least that "
          "resolves the law of the log-price at these inputs, the most that prices within "
          "about a minute)\n",
          method, param, N, least, most);
  return COMPUTATION_FAILED;
}
