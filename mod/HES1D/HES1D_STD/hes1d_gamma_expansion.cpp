// The gamma expansion of the time integral of the Heston variance given its
// endpoints, and the estimators of the three methods built on it.
#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bessel.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

// Simulates the Heston variance at maturity, then its time integral given both endpoints, and from
// these the price, a bumped price and the standard error. The integral is the sum of a part scaled
// by V0 + VT, a part of shape d and a Bessel-distributed number of independent copies of shape 4.
// Given the integral, the log asset is normal, so one estimator averages a closed formula while
// the other two draw the asset. Of those two, one sums gamma series for each path and the other
// inverts distribution tables built once before the paths. The generator is initialised before the
// first draw, and the terminal variance comes first on each path because the rest depends on it.
constexpr int kSeriesTerms = 20;
// Bound on the walk of the inverse transform of the Bessel count.
constexpr long kMaxBesselCount = 10000000;

// Shape mean^2 / var and scale var / mean reproduce both moments: mean 2 and variance 1 give shape
// 4 and scale 0.5. Both arguments must be positive.
double gamma_with_moments(double mean, double var, int generator) {
  return kova_rand_gamma(mean * mean / var, var / mean, generator);
}

}  // namespace

// Precomputes what does not depend on the path. kappa, sigma and T must be non-zero since they
// appear in divisors; V0 may be zero.
Hes1dGammaExpansion::Hes1dGammaExpansion(double T_, double V0_, double kappa_, double theta,
                                         double sigma_)
    : T(T_), kappa(kappa_), sigma(sigma_), V0(V0_) {
  const double s2 = sigma * sigma;
  d = 4.0 * kappa * theta / s2;
  nu = d / 2.0 - 1.0;
  c = s2 * (1.0 - std::exp(-kappa * T)) / (4.0 * kappa);
  lambda = V0 * std::exp(-kappa * T) / c;
  sh = std::sinh(kappa * T / 2.0);
  const double kT2 = kappa * kappa * T * T;
  // Index 0 is a placeholder, so n matches the series index. The table must reach the largest
  // number of terms passed to x1, which is 2 * kSeriesTerms.
  for (int n = 1; n <= kMaxTerms; n++) {
    const double a = 4.0 * M_PI * M_PI * n * n;
    gamma_n[n] = (a + kT2) / (2.0 * s2 * T * T);
    lambda_n[n] = 4.0 * a / (s2 * T * (kT2 + a));
  }
  gamma_n[0] = lambda_n[0] = 0.0;
}

// Draws c times a noncentral chi-square with d degrees of freedom as a Poisson mixture: each of
// the P extra gammas adds two degrees. The mean c (d + lambda) equals theta (1 - e^(-kappa T)) +
// V0 e^(-kappa T).
double Hes1dGammaExpansion::terminal_variance(int generator) const {
  const long P = kova_rand_poisson(lambda / 2.0, generator);
  double sum = 0.0;
  for (long i = 0; i < P; i++) sum += kova_rand_gamma(1.0, 2.0, generator);
  sum += kova_rand_gamma(d / 2.0, 2.0, generator);
  return c * sum;
}

double Hes1dGammaExpansion::bessel_argument(double VT) const {
  return 2.0 * kappa * std::sqrt(V0 * VT) / (sigma * sigma * sh);
}

// Inverse transform: returns the first count whose cumulative probability reaches U. For nu = 0
// and zb = 2 the probabilities start 0.439, 0.439, 0.110, so U = 0.9 gives 2. A zero argument has
// all its mass at 0.
long Hes1dGammaExpansion::bessel_count(double zb, double U) const {
  if (!(zb > 0.0)) return 0;
  // p0 = (zb/2)^nu / (Gamma(nu + 1) I_nu(zb)), in logarithms so that large
  // arguments do not overflow.
  double p = std::exp(nu * std::log(zb / 2.0) - kova_lgamma(nu + 1.0) -
                      std::log(kova_bessel_i_scaled(nu, zb)) - zb);
  double sum = p;
  if (sum >= U) return 0;
  for (long k = 0; k < kMaxBesselCount; k++) {
    p *= zb * zb / (4.0 * (k + 1.0) * (nu + k + 1.0));
    sum += p;
    // A term that has underflowed to zero can no longer raise the sum, so the walk ends even if
    // rounding keeps the sum below U.
    if (U <= sum || p == 0.0) return k + 1;
  }
  return kMaxBesselCount;
}

double Hes1dGammaExpansion::x1(double VT, int terms, int generator) const {
  const double v = V0 + VT;
  double sum = 0.0;
  for (int n = 1; n <= terms; n++) {
    const long N = kova_rand_poisson(lambda_n[n] * v, generator);
    for (long i = 0; i < N; i++) sum += kova_rand_exp(1.0, generator) / gamma_n[n];
  }
  // With v = 0 both moments would be zero and the gamma shape would be 0 / 0.
  if (v > 0.0) {
    const double pi2 = M_PI * M_PI;
    // The terms beyond the cut are replaced by one gamma with their approximate moments. For large
    // n a term has mean 2 v T / (pi^2 n^2), and the sum of 1 / n^2 past the cut is about 1 /
    // terms; the variance uses 1 / (3 terms^3) for 1 / n^4 in the same way.
    const double mean = 2.0 * v * T / (pi2 * terms);
    const double var =
        2.0 * sigma * sigma * v * T * T * T / (3.0 * pi2 * pi2 * terms * terms * terms);
    sum += gamma_with_moments(mean, var, generator);
  }
  return sum;
}

// Draws the part of shape d when delta is d, or one of the counted copies when delta is 4. The
// tail is replaced by a matched gamma as in x1, so delta must be positive.
double Hes1dGammaExpansion::shape_sum(double delta, int generator) const {
  double sum = 0.0;
  for (int n = 1; n <= kSeriesTerms; n++)
    sum += kova_rand_gamma(delta / 2.0, 1.0, generator) / gamma_n[n];
  const double pi2 = M_PI * M_PI, s2T2 = sigma * sigma * T * T, nt = kSeriesTerms;
  const double mean = delta * s2T2 / (4.0 * pi2 * nt);
  const double var = delta * s2T2 * s2T2 / (24.0 * pi2 * pi2 * nt * nt * nt);
  return sum + gamma_with_moments(mean, var, generator);
}

// Mean and standard deviation of ln(S_T / S_0) given the path's variance data. The variance
// equation fixes the Brownian integral shared with the asset, which leaves only the share 1 -
// rho^2 random. With rho = 0, r = q and IV = 0.04 this gives -0.02 and 0.2.
void Hes1dGammaExpansion::conditional(double VT, double IV, double r, double q, double theta,
                                      double rho, double *m, double *s) const {
  const double ro = rho / sigma;
  *m = (kappa * ro - 0.5) * IV + ro * (VT - V0) + (r - q - kappa * theta * ro) * T;
  *s = std::sqrt((1.0 - rho * rho) * IV);
}

// Linear interpolation, with lines to (0, 0) below the table and to (10000, 1) above it. Between x
// = 1, F = 0.4 and x = 2, F = 0.6, u = 0.5 gives 1.5. Reaching row i means u > F[i - 1], so the
// divisor F[i] - F[i - 1] is positive.
double I_inv_Cumu_X_Interp(const Hes1dTabulatedCdf &t, double u) {
  const std::size_t R = t.x.size();
  if (u <= t.F[0]) return u * t.x[0] / t.F[0];
  for (std::size_t i = 1; i < R; i++)
    if (u <= t.F[i]) return t.x[i] + (u - t.F[i]) * (t.x[i] - t.x[i - 1]) / (t.F[i] - t.F[i - 1]);
  const double xl = t.x[R - 1], Fl = t.F[R - 1];
  return xl + (u - Fl) * (10000.0 - xl) / (1.0 - Fl);
}

// The results are stored before the checks, so they are filled in even when an error is returned.
int hes1d_mc_finish_three(PricingMethod *met, const Hes1dMcOut &o, int status) {
  kResPrice(met->Res) = o.price;
  kResDelta(met->Res) = o.delta;
  kResErrorPrice(met->Res) = o.err_price;
  if (status != 0) return status;
  if (quorvel_finite({o.price, o.delta, o.err_price}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

namespace {

constexpr double kBump = 0.01;

struct Sums {
  double p = 0, p2 = 0, pb = 0;
};

// D discounts all three results. The delta is a forward difference over kBump, and fmax stops
// rounding from putting a negative variance under the root. Payoffs 0 and 2 with D = 1 give price
// 1 and error sqrt(1 / 2).
Hes1dMcOut finish(const Sums &s, long M, double D) {
  Hes1dMcOut o;
  const double n = static_cast<double>(M), mp = s.p / n;
  o.price = D * mp;
  o.delta = (D * s.pb / n - o.price) / kBump;
  o.err_price = D * std::sqrt(std::fmax(s.p2 / n - mp * mp, 0.0) / n);
  return o;
}

double vanilla(bool call, double K, double S) {
  return call ? std::fmax(S - K, 0.0) : std::fmax(K - S, 0.0);
}

// Price and bumped price of one path by drawing the asset given (V_T, IV).
void asset_payoffs(const Hes1dGammaExpansion &g, const Hes1dMcModel &m, bool call, double K,
                   double VT, double IV, int generator, Sums &s) {
  double mu, sd;
  g.conditional(VT, IV, m.r, m.q, m.theta, m.rho, &mu, &sd);
  // One normal serves both spots, so their difference carries no extra sampling noise.
  const double e = std::exp(kova_rand_normal(generator) * sd + mu);
  const double p = vanilla(call, K, m.S0 * e), pb = vanilla(call, K, (m.S0 + kBump) * e);
  s.p += p;
  s.p2 += p * p;
  s.pb += pb;
}

double strike(NumFunc_1 *payoff) { return kStdPayoffStrike(payoff->Par); }

std::complex<double> log_sinh(std::complex<double> w) {
  // sinh w = e^w (1 - e^(-2w))/2 with Re w > 0: a logarithm without branch
  // jumps along the imaginary axis of the transform's argument.
  return w + std::log(1.0 - std::exp(-2.0 * w)) - std::log(2.0);
}

}  // namespace

// Laplace transform of one copy in X3 (power 2) or of X2 (power d/2) at s.
static std::complex<double> lap_x(std::complex<double> s, double T, double sigma, double kappa,
                                  double power) {
  // At s = 0 the root equals kappa and the result is 1, as a transform of a distribution must be.
  // Working with logarithms lets the power be applied without forming large sinh values.
  const std::complex<double> g = std::sqrt(kappa * kappa - 2.0 * sigma * sigma * s);
  const std::complex<double> lb = std::log(g) - std::log(kappa) +
                                  log_sinh(std::complex<double>(kappa * T / 2.0)) -
                                  log_sinh(g * T / 2.0);
  return std::exp(power * lb);
}

std::complex<double> Lap_X_3(std::complex<double> s, double T, double sigma, double kappa) {
  return lap_x(s, T, sigma, kappa, 2.0);
}
std::complex<double> Lap_X_2(std::complex<double> s, double T, double sigma, double kappa,
                             double theta) {
  return lap_x(s, T, sigma, kappa, 2.0 * kappa * theta / (sigma * sigma));
}

// Averages the exact conditional option value instead of a drawn payoff, so no normal is drawn for
// the asset. The formula divides by sd, which needs a positive integral and |rho| < 1.
int MCGlassermanKim(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m,
                    Hes1dMcOut *out) {
  const int status = kova_rand_init(generator, 1, M);
  const Hes1dGammaExpansion g(m.T, m.V0, m.kappa, m.theta, m.sigma);
  const bool call = payoff->Compute == Call;
  const double K = strike(payoff), DK = K * std::exp(-m.r * m.T), Sb = m.S0 + kBump;
  Sums s;
  bool failed = false;
  for (long i = 0; i < M; i++) {
    const double VT = g.terminal_variance(generator);
    const int eta = kova_rand_bessel(g.nu, g.bessel_argument(VT), generator);
    // A negative count marks a failed draw; the price then becomes NaN, which
    // hes1d_mc_finish_three turns into an error.
    if (eta < 0) failed = true;
    double IV = 0.0;
    for (int k = 0; k < eta; k++) IV += g.shape_sum(4.0, generator);
    IV += g.shape_sum(g.d, generator);
    IV += g.x1(VT, kSeriesTerms, generator);
    double mu, sd;
    g.conditional(VT, IV, m.r, m.q, m.theta, m.rho, &mu, &sd);
    // Discounted conditional mean of S_T / S_0; it replaces the usual forward factor because the
    // mean of the log differs on each path.
    const double F = std::exp(mu - m.r * m.T + sd * sd / 2.0);
    const auto value = [&](double S) {
      const double d1 = (std::log(S / K) + mu) / sd + sd;
      return call ? S * F * cdf_nor(d1) - DK * cdf_nor(d1 - sd)
                  : DK * (1.0 - cdf_nor(d1 - sd)) - S * F * (1.0 - cdf_nor(d1));
    };
    const double v = value(m.S0);
    s.p += v;
    s.p2 += v * v;
    s.pb += value(Sb);
  }
  // v is already a present value.
  *out = finish(s, M, 1.0);
  if (failed) out->price = NAN;
  return status;
}

// Takes the Bessel count from a single uniform and then draws the asset, so the sums hold
// undiscounted payoffs and finish applies the discount.
int MCJoshi(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m, Hes1dMcOut *out) {
  const int status = kova_rand_init(generator, 1, M);
  const Hes1dGammaExpansion g(m.T, m.V0, m.kappa, m.theta, m.sigma);
  const bool call = payoff->Compute == Call;
  const double K = strike(payoff);
  Sums s;
  for (long i = 0; i < M; i++) {
    const double VT = g.terminal_variance(generator);
    const long eta = g.bessel_count(g.bessel_argument(VT), kova_rand_uni(generator));
    double IV = 0.0;
    for (long k = 0; k < eta; k++) IV += g.shape_sum(4.0, generator);
    IV += g.shape_sum(g.d, generator);
    IV += g.x1(VT, kSeriesTerms, generator);
    asset_payoffs(g, m, call, K, VT, IV, generator, s);
  }
  *out = finish(s, M, std::exp(-m.r * m.T));
  return status;
}

namespace {

constexpr int kTableRows = 201;

// F(x) = h x/pi + (2/pi) sum_k Re L(i h k) sin(h k x)/k with h = 2 pi/(hi + x),
// the series cut where |L(i h n)|/n falls below h (pi/2) 1e-6 (at most 10000
// terms), at 201 points from lo to hi.
template <class Lap>
Hes1dTabulatedCdf tabulate(double lo, double hi, Lap &&L) {
  Hes1dTabulatedCdf t;
  t.x.resize(kTableRows);
  t.F.resize(kTableRows);
  int capped = 0;  // rows whose series stopped at the term cap
  for (int i = 0; i < kTableRows; i++) {
    const double x = lo + static_cast<double>(i) / (kTableRows - 1) * (hi - lo);
    // The step changes with x so that the period 2 pi / h is hi + x. The error of the discrete sum
    // then comes only from mass beyond hi.
    const double h = 2.0 * M_PI / (hi + x);
    int n = 3;
    while (std::abs(L(std::complex<double>(0.0, h * n))) / n > h * M_PI / 2.0 * 1e-6 && n < 10000)
      n++;
    if (n >= 10000) capped++;
    double sum = 0.0;
    for (int k = 1; k <= n; k++)
      sum += std::real(L(std::complex<double>(0.0, h * k))) * std::sin(h * k * x) / k;
    t.x[i] = x;
    t.F[i] = h * x / M_PI + 2.0 / M_PI * sum;
  }
  if (capped > 0)
    Fprintf(0,
            "Gamma expansion: warning: the inversion series of %d of %d table rows stopped at "
            "10000 terms\n",
            capped, kTableRows);
  return t;
}

}  // namespace

int MCGlassermanKimMod(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m,
                       Hes1dMcOut *out) {
  const double T = m.T, k = m.kappa, s2 = m.sigma * m.sigma;
  const double sh = std::sinh(k * T / 2.0), coth = std::cosh(k * T / 2.0) / sh;
  // Mean and variance per unit of shape: the part of shape d has d times these and a copy of shape
  // 4 has four times. The table ends below are set from them, well above the mean.
  const double mu1 = s2 * (k * T * coth - 2.0) / (4.0 * k * k);
  const double vr1 =
      s2 * s2 * (k * k * T * T / (sh * sh) + 2.0 * k * T * coth - 8.0) / (8.0 * k * k * k * k);
  const Hes1dGammaExpansion g(T, m.V0, k, m.theta, m.sigma);
  // Neither table depends on VT, so both are built once; each path then needs one uniform per copy
  // instead of a whole gamma series.
  const Hes1dTabulatedCdf A =
      tabulate(0.01 * mu1, 8.0 * mu1 + 14.0 * std::sqrt(8.0 * vr1),
               [&](std::complex<double> s) { return Lap_X_3(s, T, m.sigma, k); });
  const Hes1dTabulatedCdf B =
      tabulate(0.01 * mu1, g.d * mu1 + 5.0 * std::sqrt(g.d * vr1),
               [&](std::complex<double> s) { return Lap_X_2(s, T, m.sigma, k, m.theta); });
  const int status = kova_rand_init(generator, 1, M);
  const bool call = payoff->Compute == Call;
  const double K = strike(payoff);
  Sums s;
  for (long i = 0; i < M; i++) {
    const double VT = g.terminal_variance(generator);
    const long eta = g.bessel_count(g.bessel_argument(VT), kova_rand_uni(generator));
    double IV = 0.0;
    for (long j = 0; j < eta; j++) IV += I_inv_Cumu_X_Interp(A, kova_rand_uni(generator));
    IV += I_inv_Cumu_X_Interp(B, kova_rand_uni(generator));
    // This draw moves the generator on; removing it would shift every later draw and change the
    // results for a given generator.
    kova_rand_uni(generator);  // drawn and not used
    IV += g.x1(VT, 2 * kSeriesTerms, generator);
    asset_payoffs(g, m, call, K, VT, IV, generator, s);
  }
  *out = finish(s, M, std::exp(-m.r * T));
  return status;
}
