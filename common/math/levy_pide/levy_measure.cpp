// Levy measures: cell weights, compensators, small-jump variances and
// characteristic functions.
#include "common/math/levy_pide/levy_measure.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double LOG_1E5 = 11.512925464970229;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

void report(const char *text) { std::fprintf(stderr, "Error: %s\n", text); }

double Phi(double x) { return 0.5 * std::erfc(-x / M_SQRT2); }

// Phi(zb) - Phi(za), za <= zb, without cancellation in the upper tail.
double Phi_diff(double za, double zb) {
  if (za > 0.0) return 0.5 * (std::erfc(za / M_SQRT2) - std::erfc(zb / M_SQRT2));
  return Phi(zb) - Phi(za);
}

double E1(double x) { return expint(1, x); }

// Integral of x^(-1-alpha) exp(-beta x) over [lo, hi], 0 < lo < hi.
double tempered_integral(double alpha, double beta, double lo, double hi) {
  if (alpha == 0.0) return E1(beta * lo) - E1(beta * hi);
  if (alpha == 1.0)
    return std::exp(-beta * lo) / lo - std::exp(-beta * hi) / hi -
           beta * (E1(beta * lo) - E1(beta * hi));
  const double tlo =
      std::pow(lo, -alpha) * std::exp(-beta * lo) * (1.0 + beta * lo / (1.0 - alpha));
  const double thi =
      std::pow(hi, -alpha) * std::exp(-beta * hi) * (1.0 + beta * hi / (1.0 - alpha));
  const double g = kova_tgamma(2.0 - alpha);
  return (tlo - thi) / alpha - std::pow(beta, alpha) * g *
                                   (gammq(2.0 - alpha, beta * lo) - gammq(2.0 - alpha, beta * hi)) /
                                   (alpha * (1.0 - alpha));
}

// exp(alpha log z), principal logarithm.
dcomplex cpow_real(dcomplex z, double alpha) { return Cexp(RCmul(alpha, Clog(z))); }

dcomplex iu_times(const dcomplex &u) { return Complex(-u.i, u.r); }  // i u

bool finite_all(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Trapezoid stage n of the integral of f over [a, b], refining s (stage
// n - 1): stage 1 is the two-point rule, stage n adds 2^(n-2) midpoints.
template <class F>
double trapzd(const F &f, double a, double b, int n, double s) {
  if (n == 1) return 0.5 * (b - a) * (f(a) + f(b));
  long it = 1L << (n - 2);
  const double del = (b - a) / static_cast<double>(it);
  double x = a + 0.5 * del, sum = 0.0;
  for (long j = 0; j < it; j++, x += del) sum += f(x);
  return 0.5 * (s + (b - a) * sum / static_cast<double>(it));
}

// Stage cap of the Romberg integration: 2^18 points at the last stage. The
// measures' integrands converge in about ten stages; a cap of fifty stages
// would mean 2^48 evaluations, which is a hang, not a cap.
constexpr int QROMB_JMAX = 20;
constexpr int QROMB_K = 5;

}  // namespace

template <class F>
double qromb(const F &f, double a, double b) {
  double s[QROMB_JMAX + 2], h[QROMB_JMAX + 2];
  h[1] = 1.0;
  double st = 0.0;
  for (int j = 1; j <= QROMB_JMAX; j++) {
    st = trapzd(f, a, b, j, st);
    if (!std::isfinite(st)) {
      report("non-finite integrand in routine qromb");
      return NaN;
    }
    s[j] = st;
    if (j >= QROMB_K) {
      double ss = 0.0, dss = 0.0;
      if (polint(&h[j - QROMB_K], &s[j - QROMB_K], QROMB_K, 0.0, &ss, &dss) != 0) return NaN;
      if (std::fabs(dss) <= 1e-8 * std::fabs(ss)) return ss;
    }
    h[j + 1] = 0.25 * h[j];
  }
  report("Too many steps in routine qromb");
  return NaN;
}

template double qromb<Ref_Levy_measure>(const Ref_Levy_measure &, double, double);
template double qromb<NIG_nu_x2>(const NIG_nu_x2 &, double, double);
template double qromb<Levy_nu_expx>(const Levy_nu_expx &, double, double);

double Levy_nu_expx::operator()(double x) const { return std::exp(x) * m.nu(x); }

// ---------------------------------------------------------------- base

void Levy_measure::refuse(const char *text) {
  report(text);
  status = COMPUTATION_FAILED;
  weights.reset();
}

bool Levy_measure::set_range(double klo, double khi) {
  // The table spans kmin..kmax; a bound beyond a few million cells is a
  // parameter out of its domain (a tail that does not decay), not a grid.
  constexpr double KCAP = 1e8;
  if (!(std::fabs(klo) <= KCAP) || !(std::fabs(khi) <= KCAP) || klo > khi) {
    refuse("jump range of the Levy measure is not finite: check the tail parameters");
    return false;
  }
  kmin = static_cast<int>(klo);
  kmax = static_cast<int>(khi);
  return true;
}

void Levy_measure::alloc_weights() {
  const long long n = static_cast<long long>(kmax) - kmin + 1;
  if (quorvel_check_budget(quorvel_bytes(n, sizeof(double))) != 0) {
    refuse("jump table of the Levy measure over the memory budget");
    return;
  }
  weights = std::make_unique<std::vector<double>>(static_cast<std::size_t>(n), 0.0);
}

// ------------------------------------------------------------------- VG

VG_measure::VG_measure(double theta_, double sigma_, double kappa_, double dx_)
    : dx(dx_), theta(theta_), sigma(sigma_), kappa(kappa_) {
  const double s2 = sigma * sigma;
  tilt = theta / s2;
  decay = std::sqrt(theta * theta + 2.0 * s2 / kappa) / s2;
  omega = std::log(1.0 - (s2 / 2.0 + theta) * kappa) / kappa;
  eps = 0.0;
  const double etap = decay - tilt, etam = decay + tilt;
  if (!(etap > 1.0)) {
    refuse("Error: etap <= 1!");
    return;
  }
  if (!(dx > 0.0)) {
    refuse("dx <= 0");
    return;
  }
  eps = (std::ceil(0.85 / std::sqrt(dx) - 0.5) + 0.5) * dx;
  if (!set_range(std::floor(-LOG_1E5 / etam / dx), std::ceil(LOG_1E5 / etap / dx))) return;
  if ((kmin - 0.5) * dx >= -eps) kmin = static_cast<int>(std::lround(-eps / dx - 0.5));
  if (eps >= (kmax + 0.5) * dx) kmax = static_cast<int>(std::lround(eps / dx + 0.5));
  alloc_weights();
  if (status != 0) return;
  std::vector<double> &w = *weights;
  for (int k = kmin; k <= kmax; k++) w[k - kmin] = integrated_nu((k - 0.5) * dx, (k + 0.5) * dx);
  const double xlo = (kmin - 0.5) * dx, xhi = (kmax + 0.5) * dx;
  diff_var = (kova_tgamma(2.0) / kappa) *
             (gammp(2.0, etap * eps) / (etap * etap) + gammp(2.0, etam * eps) / (etam * etam));
  jump_intensity = integrated_nu(xlo, -eps) + integrated_nu(eps, xhi);
  jump_drift = (E1((etap - 1.0) * eps) - E1((etap - 1.0) * xhi) + E1((etam + 1.0) * eps) -
                E1((etam + 1.0) * std::fabs(xlo))) /
                   kappa -
               jump_intensity;
  mean_rate = omega + theta;
  var_rate = s2 + theta * theta * kappa;
  // Exponential tails of rates etap and etam over 1/(kappa |y|).
  jump_scale = (1.0 / (etap * etap) + 1.0 / (etam * etam)) / (1.0 / etap + 1.0 / etam);
  if (!finite_all({omega, diff_var, jump_intensity, jump_drift, mean_rate, var_rate}))
    refuse("non-finite Variance Gamma measure: check sigma > 0 and kappa > 0");
}

double VG_measure::nu(double x) const {
  if (x >= eps) return std::exp(-(decay - tilt) * x) / (kappa * x);
  if (x <= -eps) return std::exp((decay + tilt) * x) / (kappa * std::fabs(x));
  return 0.0;
}

double VG_measure::integrated_nu(double a, double b) const {
  const double etap = decay - tilt, etam = decay + tilt;
  double m = 0.0;
  const double plo = a > eps ? a : eps;
  if (plo < b) m += (E1(etap * plo) - E1(etap * b)) / kappa;
  const double nhi = b < -eps ? b : -eps;
  if (a < nhi) m += (E1(etam * std::fabs(nhi)) - E1(etam * std::fabs(a))) / kappa;
  return m;
}

dcomplex VG_measure::cf(double t, const dcomplex &u) const {
  const dcomplex iu = iu_times(u);
  const dcomplex u2 = Cmul(u, u);
  // 1 - i theta kappa u + sigma^2 kappa u^2/2
  const dcomplex arg =
      Cadd(RCsub(1.0, RCmul(theta * kappa, iu)), RCmul(sigma * sigma * kappa / 2.0, u2));
  const dcomplex e = Csub(RCmul(omega, iu), RCmul(1.0 / kappa, Clog(arg)));
  return Cexp(RCmul(t, e));
}

// ------------------------------------------------------------------ NIG

NIG_measure::NIG_measure(double theta_, double sigma_, double kappa_, double dx_,
                         int small_jump_cells)
    : dx(dx_), theta(theta_), sigma(sigma_), kappa(kappa_) {
  const double s2 = sigma * sigma;
  const double root = std::sqrt(theta * theta + s2 / kappa);
  tilt = theta / s2;
  decay = root / s2;
  scale = root / (M_PI * sigma * std::sqrt(kappa));
  omega = (std::sqrt(1.0 - s2 * kappa - 2.0 * theta * kappa) - 1.0) / kappa;
  eps = 0.0;
  // The parameters are otherwise unchecked; these guards keep a meaningless
  // measure from being tabulated (a zero step, an undefined density).
  if (!(dx > 0.0)) {
    refuse("dx <= 0");
    return;
  }
  if (!finite_all({tilt, decay, scale, omega}) || !(sigma > 0.0) || !(kappa > 0.0) ||
      !(decay > std::fabs(tilt))) {
    refuse("non-finite normal inverse Gaussian measure: check sigma > 0 and kappa > 0");
    return;
  }
  const long m = small_jump_cells > 0 ? small_jump_cells
                                      : static_cast<long>(std::ceil(1.0 / std::sqrt(dx) + 0.5));
  eps = (m - 0.5) * dx;
  if (!set_range(std::floor(-LOG_1E5 / (tilt + decay) / dx),
                 std::ceil(LOG_1E5 / (decay - tilt) / dx)))
    return;
  if ((kmin - 0.5) * dx >= -eps) kmin = static_cast<int>(std::lround(-eps / dx - 0.5));
  if (eps >= (kmax + 0.5) * dx) kmax = static_cast<int>(std::lround(eps / dx + 0.5));
  alloc_weights();
  if (status != 0) return;
  std::vector<double> &w = *weights;
  double lam = 0.0, expmass = 0.0;
  const Levy_nu_expx fexp{*this};
  for (int k = kmin; k <= kmax; k++) {
    if (k > -m && k < m) continue;
    const double a = (k - 0.5) * dx, b = (k + 0.5) * dx;
    w[k - kmin] = integrated_nu(a, b);
    lam += w[k - kmin];
    expmass += qromb(fexp, a, b);
  }
  diff_var = qromb(NIG_nu_x2{*this}, -eps, eps);
  jump_intensity = lam;
  jump_drift = expmass - lam;
  mean_rate = theta + omega;
  var_rate = s2 + theta * theta * kappa;
  if (!finite_all({omega, diff_var, jump_intensity, jump_drift, mean_rate, var_rate}))
    refuse("non-finite normal inverse Gaussian measure: check the parameters");
}

double NIG_measure::nu(double x) const {
  const double ax = std::fabs(x);
  if (ax < eps) return 0.0;
  if (tilt * x < 600.0) return scale * std::exp(tilt * x) * bessk1(decay * ax) / ax;
  return scale * std::sqrt(M_PI / (2.0 * decay * ax)) * std::exp(tilt * x - decay * ax) / ax;
}

double NIG_measure::nu_x2(double x) const {
  const double ax = std::fabs(x);
  if (ax == 0.0) return scale / decay;
  if (tilt * x < 600.0) return scale * ax * std::exp(tilt * x) * bessk1(decay * ax);
  return scale * std::sqrt(M_PI * ax / (2.0 * decay)) * std::exp(tilt * x - decay * ax);
}

double NIG_measure::integrated_nu(double a, double b) const {
  if (!(a < b)) {
    report("in integrated_nu a>=b");
    return NaN;
  }
  const Ref_Levy_measure f{*this};
  double m = 0.0;
  const double plo = a > eps ? a : eps;
  if (plo < b) m += qromb(f, plo, b);
  const double nhi = b < -eps ? b : -eps;
  if (a < nhi) m += qromb(f, a, nhi);
  return m;
}

dcomplex NIG_measure::cf(double t, const dcomplex &u) const {
  const dcomplex iu = iu_times(u);
  const dcomplex u2 = Cmul(u, u);
  // 1 + sigma^2 kappa u^2 - 2 i theta kappa u
  const dcomplex arg =
      Csub(RCadd(1.0, RCmul(sigma * sigma * kappa, u2)), RCmul(2.0 * theta * kappa, iu));
  const dcomplex e = Cadd(RCmul(omega, iu), RCmul(1.0 / kappa, RCsub(1.0, Csqrt(arg))));
  return Cexp(RCmul(t, e));
}

// ------------------------------------------------------- tempered stable

namespace {

// Edge of one side's small-jump zone for the space step dx, on a cell
// boundary. A side of finite variation (alpha < 1) keeps every jump beyond
// the centre cell [-dx/2, dx/2] as a jump: its process cannot diffuse, and a
// diffusion standing for jumps up to a wide edge would carry it across a
// barrier that it only passes by jumping. A side of infinite variation
// replaces its jumps below about dx^(1/(alpha + 1)) by a diffusion: its
// intensity and compensator grow without bound as the edge shrinks, and
// with them the number of explicit steps the solver needs.
double ts_small_jump_edge(double alpha, double dx) {
  if (alpha < 1.0) return 0.5 * dx;
  return (std::ceil(std::pow(dx, 1.0 / (alpha + 1.0) - 1.0) + 0.5) - 0.5) * dx;
}

// One side of the tempered-stable exponent: sgn = +1 for the positive
// jumps (argument 1 - i u/lambda), -1 for the negative ones (1 + i u/lambda).
dcomplex ts_side(double alpha, double lambda, double c, double sgn, const dcomplex &iu) {
  const dcomplex z = RCsub(1.0, RCmul(sgn / lambda, iu));  // 1 -+ i u/lambda
  if (alpha == 1.0) return RCmul(c, Cmul(RCsub(lambda, RCmul(sgn, iu)), Clog(z)));
  const dcomplex br = Cadd(CRsub(cpow_real(z, alpha), 1.0), RCmul(sgn * alpha / lambda, iu));
  return RCmul(kova_tgamma(-alpha) * std::pow(lambda, alpha) * c, br);
}

}  // namespace

TS_measure::TS_measure(double alphap_, double alpham_, double lambdap_, double lambdam_, double cp_,
                       double cm_, double dx_)
    : dx(dx_),
      alphap(alphap_),
      alpham(alpham_),
      lambdap(lambdap_),
      lambdam(lambdam_),
      cp(cp_),
      cm(cm_) {
  epsp = epsm = 0.0;
  if (!(alphap > 0.0 && alphap < 2.0)) {
    refuse("invalid parameter alphap");
    return;
  }
  if (!(alpham > 0.0 && alpham < 2.0)) {
    refuse("invalid parameter alpham");
    return;
  }
  if (!(lambdap > 1.0)) {
    refuse("lambdap <= 1!");
    return;
  }
  if (!(lambdam > 0.0)) {
    refuse("lambdam <= 0!");
    return;
  }
  if (!(cp > 0.0)) {
    refuse("cp <= 0!");
    return;
  }
  if (!(cm > 0.0)) {
    refuse("cm <= 0!");
    return;
  }
  if (!(dx > 0.0)) {
    refuse("dx <= 0");
    return;
  }
  const dcomplex one = Complex(1.0, 0.0);  // i u at u = -i
  omega = -ts_side(alphap, lambdap, cp, 1.0, one).r - ts_side(alpham, lambdam, cm, -1.0, one).r;
  epsp = ts_small_jump_edge(alphap, dx);
  epsm = ts_small_jump_edge(alpham, dx);
  if (!set_range(std::floor(-LOG_1E5 / lambdam / dx), std::ceil(LOG_1E5 / lambdap / dx))) return;
  if ((kmin - 0.5) * dx >= -epsm) kmin = static_cast<int>(std::lround(-epsm / dx - 0.5));
  if (epsp >= (kmax + 0.5) * dx) kmax = static_cast<int>(std::lround(epsp / dx + 0.5));
  alloc_weights();
  if (status != 0) return;
  std::vector<double> &w = *weights;
  for (int k = kmin; k <= kmax; k++) w[k - kmin] = integrated_nu((k - 0.5) * dx, (k + 0.5) * dx);
  const double xlo = (kmin - 0.5) * dx, xhi = (kmax + 0.5) * dx;
  // Second moment of each side's small jumps.
  const double varp = kova_tgamma(2.0 - alphap) * cp * std::pow(lambdap, alphap - 2.0) *
                      gammp(2.0 - alphap, lambdap * epsp);
  const double varm = kova_tgamma(2.0 - alpham) * cm * std::pow(lambdam, alpham - 2.0) *
                      gammp(2.0 - alpham, lambdam * epsm);
  // Compensator of each side's grid jumps. A side of infinite variation
  // (alpha >= 1) compensates its jumps beyond eps exactly, and its small
  // jumps become a diffusion of variance varp (or varm), whose drift -var/2
  // the solver adds. A side of finite variation (alpha < 1) has no
  // diffusion: its jumps inside the centre cell move the log-price by their
  // mean, so their part of the compensator is the integral of e^y - 1 - y
  // (var/2 to within dx^(3 - alpha)), and its grid jumps, each at its cell's
  // centre, are compensated by sum_k w_k (e^(k dx) - 1): exp(x) stays a
  // martingale of the discrete jump operator.
  double sidep = 0.0, sidem = 0.0;
  diff_var = 0.0;
  if (alphap >= 1.0) {
    diff_var += varp;
    sidep = cp * tempered_integral(alphap, lambdap - 1.0, epsp, xhi) - integrated_nu(epsp, xhi);
  } else {
    sidep = 0.5 * varp;
    for (int k = 1; k <= kmax; k++) sidep += w[k - kmin] * std::expm1(k * dx);
  }
  if (alpham >= 1.0) {
    diff_var += varm;
    sidem = cm * tempered_integral(alpham, lambdam + 1.0, epsm, std::fabs(xlo)) -
            integrated_nu(xlo, -epsm);
  } else {
    sidem = 0.5 * varm;
    for (int k = kmin; k <= -1; k++) sidem += w[k - kmin] * std::expm1(k * dx);
  }
  jump_intensity = integrated_nu(xlo, -epsm) + integrated_nu(epsp, xhi);
  jump_drift = sidep + sidem;
  mean_rate = omega - (alphap == 1.0 ? cp : 0.0) + (alpham == 1.0 ? cm : 0.0);
  var_rate = kova_tgamma(2.0 - alphap) * cp / std::pow(lambdap, 2.0 - alphap) +
             kova_tgamma(2.0 - alpham) * cm / std::pow(lambdam, 2.0 - alpham);
  // The first absolute moment is finite only when both indices are below 1.
  if (alphap < 1.0 && alpham < 1.0) {
    const double first = kova_tgamma(1.0 - alphap) * cp / std::pow(lambdap, 1.0 - alphap) +
                         kova_tgamma(1.0 - alpham) * cm / std::pow(lambdam, 1.0 - alpham);
    if (first > 0.0) jump_scale = var_rate / first;
  }
  if (!finite_all({omega, diff_var, jump_intensity, jump_drift, mean_rate, var_rate}))
    refuse("non-finite tempered stable measure: check the parameters");
}

double TS_measure::nu(double x) const {
  if (x >= epsp) return cp * std::exp(-lambdap * x) / std::pow(x, 1.0 + alphap);
  if (x <= -epsm) return cm * std::exp(lambdam * x) / std::pow(-x, 1.0 + alpham);
  return 0.0;
}

double TS_measure::integrated_nu(double a, double b) const {
  if (!(a < b)) {
    report("in integrated_nu a>=b");
    return NaN;
  }
  double m = 0.0;
  const double plo = a > epsp ? a : epsp;
  if (plo < b) m += cp * tempered_integral(alphap, lambdap, plo, b);
  const double nhi = b < -epsm ? b : -epsm;
  if (a < nhi) m += cm * tempered_integral(alpham, lambdam, std::fabs(nhi), std::fabs(a));
  return m;
}

dcomplex TS_measure::psi_jumps(const dcomplex &u) const {
  const dcomplex iu = iu_times(u);
  return Cadd(ts_side(alphap, lambdap, cp, 1.0, iu), ts_side(alpham, lambdam, cm, -1.0, iu));
}

dcomplex TS_measure::cf(double t, const dcomplex &u) const {
  const dcomplex e = Cadd(RCmul(omega, iu_times(u)), psi_jumps(u));
  return Cexp(RCmul(t, e));
}

// --------------------------------------------------------------- Merton

Merton_measure::Merton_measure(double mu, double delta, double lambda_, double sigma, double dx_)
    : dx(dx_), jump_mean(mu), jump_std(delta), lambda(lambda_) {
  const double s2 = sigma * sigma;
  const double ej = std::exp(mu + delta * delta / 2.0);
  diff_var = s2;
  omega = -s2 / 2.0 - lambda * (ej - 1.0);
  if (!(dx > 0.0)) {
    refuse("dx <= 0");
    return;
  }
  if (!set_range(std::floor((mu - 6.0 * delta) / dx), std::ceil((mu + 6.0 * delta) / dx))) return;
  alloc_weights();
  if (status != 0) return;
  std::vector<double> &w = *weights;
  for (int k = kmin; k <= kmax; k++) w[k - kmin] = integrated_nu((k - 0.5) * dx, (k + 0.5) * dx);
  const double xlo = (kmin - 0.5) * dx, xhi = (kmax + 0.5) * dx;
  jump_intensity = integrated_nu(xlo, xhi);
  if (delta > 0.0)
    jump_drift =
        lambda * ej *
            Phi_diff((xlo - mu - delta * delta) / delta, (xhi - mu - delta * delta) / delta) -
        jump_intensity;
  else
    jump_drift = (xlo <= mu && mu < xhi ? lambda * ej : 0.0) - jump_intensity;
  mean_rate = -s2 / 2.0 - lambda * (ej - 1.0 - mu);
  var_rate = s2 + lambda * (mu * mu + delta * delta);
  // E|Y| of a Gaussian jump of mean mu and standard deviation delta.
  const double mean_abs =
      delta > 0.0 ? delta * std::sqrt(2.0 / M_PI) * std::exp(-mu * mu / (2.0 * delta * delta)) +
                        mu * std::erf(mu / (delta * std::sqrt(2.0)))
                  : std::fabs(mu);
  if (lambda > 0.0 && mean_abs > 0.0) jump_scale = (mu * mu + delta * delta) / mean_abs;
  if (!finite_all({omega, diff_var, jump_intensity, jump_drift, mean_rate, var_rate}))
    refuse("non-finite Merton measure: check the parameters");
}

double Merton_measure::nu(double x) const {
  if (!(jump_std > 0.0)) return 0.0;
  const double z = (x - jump_mean) / jump_std;
  return lambda * std::exp(-0.5 * z * z) / (std::sqrt(2.0 * M_PI) * jump_std);
}

double Merton_measure::integrated_nu(double a, double b) const {
  if (!(a < b)) return 0.0;
  // A zero standard deviation is a jump of exactly jump_mean.
  if (!(jump_std > 0.0)) return (a <= jump_mean && jump_mean < b) ? lambda : 0.0;
  return lambda * Phi_diff((a - jump_mean) / jump_std, (b - jump_mean) / jump_std);
}

dcomplex Merton_measure::cf(double t, const dcomplex &u) const {
  const dcomplex iu = iu_times(u);
  const dcomplex u2 = Cmul(u, u);
  const double d2 = jump_std * jump_std;
  // exp(i mu u - delta^2 u^2/2) - 1
  const dcomplex jump = CRsub(Cexp(Csub(RCmul(jump_mean, iu), RCmul(d2 / 2.0, u2))), 1.0);
  const dcomplex e = Cadd(Cadd(RCmul(-diff_var / 2.0, u2), RCmul(lambda, jump)), RCmul(omega, iu));
  return Cexp(RCmul(t, e));
}

// ------------------------------------------------------------------ Kou

Kou_measure::Kou_measure(double lambda_, double lambdap_, double lambdam_, double p_, double sigma,
                         double dx_)
    : dx(dx_), lambda(lambda_), lambdap(lambdap_), lambdam(lambdam_), p(p_) {
  const double s2 = sigma * sigma;
  diff_var = s2;
  omega = -s2 / 2.0 - lambda * (p / (lambdap - 1.0) - (1.0 - p) / (lambdam + 1.0));
  if (!(lambdap > 1.0)) {
    refuse("lambdap <= 1!");
    return;
  }
  // Not integrable below without a positive decay rate: the table would
  // never end.
  if (!(lambdam > 0.0)) {
    refuse("lambdam <= 0!");
    return;
  }
  if (!(dx > 0.0)) {
    refuse("dx <= 0");
    return;
  }
  if (!set_range(std::floor(-LOG_1E5 / lambdam / dx), std::ceil(LOG_1E5 / lambdap / dx))) return;
  alloc_weights();
  if (status != 0) return;
  std::vector<double> &w = *weights;
  for (int k = kmin; k <= kmax; k++) w[k - kmin] = integrated_nu((k - 0.5) * dx, (k + 0.5) * dx);
  const double xlo = (kmin - 0.5) * dx, xhi = (kmax + 0.5) * dx;
  jump_intensity = integrated_nu(xlo, xhi);
  jump_drift =
      p * lambda * lambdap * (1.0 - std::exp(-(lambdap - 1.0) * xhi)) / (lambdap - 1.0) +
      (1.0 - p) * lambda * lambdam * (1.0 - std::exp((lambdam + 1.0) * xlo)) / (lambdam + 1.0) -
      jump_intensity;
  mean_rate = -s2 / 2.0 -
              lambda * (p / (lambdap * (lambdap - 1.0)) + (1.0 - p) / (lambdam * (lambdam + 1.0)));
  var_rate = s2 + lambda * (p / (lambdap * lambdap) + (1.0 - p) / (lambdam * lambdam));
  if (lambda > 0.0)
    jump_scale = 2.0 * (p / (lambdap * lambdap) + (1.0 - p) / (lambdam * lambdam)) /
                 (p / lambdap + (1.0 - p) / lambdam);
  if (!finite_all({omega, diff_var, jump_intensity, jump_drift, mean_rate, var_rate}))
    refuse("non-finite Kou measure: check the parameters");
}

double Kou_measure::nu(double x) const {
  if (x > 0.0) return p * lambda * lambdap * std::exp(-lambdap * x);
  return (1.0 - p) * lambda * lambdam * std::exp(lambdam * x);
}

double Kou_measure::integrated_nu(double a, double b) const {
  if (!(a < b)) {
    report("in function integrated_nu a must be less than b");
    return NaN;
  }
  if (a >= 0.0) return p * lambda * (std::exp(-lambdap * a) - std::exp(-lambdap * b));
  if (b <= 0.0) return (1.0 - p) * lambda * (std::exp(lambdam * b) - std::exp(lambdam * a));
  return lambda * (1.0 - p * std::exp(-lambdap * b) - (1.0 - p) * std::exp(lambdam * a));
}

dcomplex Kou_measure::cf(double t, const dcomplex &u) const {
  const dcomplex iu = iu_times(u);
  const dcomplex u2 = Cmul(u, u);
  const dcomplex up = Cdiv(RCmul(p * lambda, iu), RCsub(lambdap, iu));
  const dcomplex dn = Cdiv(RCmul((1.0 - p) * lambda, iu), RCadd(lambdam, iu));
  const dcomplex e = Cadd(Csub(Cadd(RCmul(-diff_var / 2.0, u2), up), dn), RCmul(omega, iu));
  return Cexp(RCmul(t, e));
}
