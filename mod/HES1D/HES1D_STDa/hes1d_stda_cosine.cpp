// Heston characteristic function of the account's log-return, the cosine
// put on the account.
#include "mod/HES1D/HES1D_STDa/hes1d_stda_cosine.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// Prices a put on the fee-paying account by handing this characteristic function, as a callback in
// u, to the cosine expansion over a range built from the first two cumulants. The fee g enters
// only through the drift factor, so it shifts the log-return without changing its shape.
std::complex<double> hes_annuity_cf(const HesAnnuityModel &m, double t, double g, double u) {
  using cplx = std::complex<double>;
  const cplx i(0.0, 1.0);
  const double w2 = m.omega * m.omega;
  const cplx e = m.kappa - i * m.rho * m.omega * u;
  const cplx d = std::sqrt(e * e + w2 * (u * u + i * u));
  // The principal root has a real part of at least 0, so X stays bounded at long horizons; writing
  // it with exp(-d t) also avoids branch jumps in the log below.
  const cplx h = (e - d) / (e + d), X = std::exp(-d * t);
  const cplx D = (1.0 - X) / (1.0 - h * X) * (e - d) * m.v0 / w2;
  const cplx C =
      (m.kappa * m.theta / w2) * ((e - d) * t - 2.0 * std::log((1.0 - h * X) / (1.0 - h)));
  return std::exp(i * u * (m.r - g) * t + D + C);
}

double hes_annuity_put(const HesAnnuityModel &m, int N, double s0, double K, double t, double g) {
  // Mean of the fee-free log-return: with v0 = theta = 0.04, r = 0.03 and t = 1 it is 0.03 - 0.02
  // = 0.01.
  const double c1 =
      m.r * t + (m.theta - m.v0) * -std::expm1(-m.kappa * t) / (2.0 * m.kappa) - m.theta * t / 2.0;
  const double c2 = hes1d_cosine_c2(t, m.v0, m.kappa, m.theta, m.omega, m.rho);
  const double half = ANNUITY_COSINE_HALF_WIDTH * std::sqrt(std::fabs(c2));
  // The fee moves the whole log-return by -t g: shift the range with it.
  return annuity_cosine_put(N, K, std::log(s0 / K), c1 - half - g * t, c1 + half - g * t, t, m.r,
                            [&](double u) { return hes_annuity_cf(m, t, g, u); });
}

int hes_annuity_check(const char *method, int N, double s0, double T, const HesAnnuityModel &m,
                      double valuations) {
  const double all[] = {s0, T, m.r, m.v0, m.kappa, m.theta, m.omega, m.rho};
  // Tested separately because a NaN v0, theta or rho would pass the comparisons below.
  bool finite = true;
  for (double x : all) finite = finite && std::isfinite(x);
  if (!finite || !(s0 > 0.0) || !(T > 0.0) || !(m.kappa > 0.0) || !(m.omega > 0.0) || m.v0 < 0.0 ||
      m.theta < 0.0 || std::fabs(m.rho) > 1.0) {
    Fprintf(2,
            "%s: the cosine expansion needs a positive spot, maturity, \"Mean "
            "Reversion\" and \"Volatility of Variance\", a variance and long-run variance not "
            "negative and |\"Rho\"| <= 1.\n",
            method);
    return COMPUTATION_FAILED;
  }
  return annuity_cosine_terms_check(method, N, HES_COSINE_TERMS_PER_DEVIATION, valuations);
}
