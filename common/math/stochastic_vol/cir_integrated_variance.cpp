// Conditional law of the integrated CIR variance and golden-section search.
#include "common/math/stochastic_vol/cir_integrated_variance.h"

#include <cmath>
#include <cstdio>

#include "common/compute_guard.h"
#include "kova/kova_bessel.h"
#include "kova/kova_complex.h"
#include "kova/kova_roots.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Constants of the current parameter set (ESM_update_const_char).
double f = 0.0;
// These derivatives are taken in gamma at gamma = kappa. deriv2lnf holds f''/f, that is (ln f)''
// plus the square of derivlnf, not the second derivative of ln f.
double derivlnf = 0.0;
double deriv2lnf = 0.0;
double g_noV = 0.0;
double derivg_noV = 0.0;
double deriv2g_noV = 0.0;
double nu = 0.0;
double SK1 = 0.0;
double SK2 = 0.0;
double SK3 = 0.0;

struct CumulativeParams {
  double h;
  int n;
  const double *table;
  double u;
};

// F(x) - u for the series distribution function.
double cumulative_function_ESM2(double x, void *params) {
  const CumulativeParams *p = static_cast<const CumulativeParams *>(params);
  double sum = p->h * x / 2.0;
  for (int i = 0; i <= p->n; i++) sum += std::sin((i + 1) * p->h * x) * p->table[i];
  return 2.0 / kPi * sum - p->u;
}

}  // namespace

// kappa and Delta must be nonzero, since kappa and sinh(kappa Delta/2) are divisors here.
void ESM_update_const_char(double kappa, double sigma, double Delta, double d) {
  const double half = kappa * Delta / 2.0;
  const double c = std::cosh(half) / std::sinh(half);
  const double s2 = std::sinh(half) * std::sinh(half);
  f = kappa / (2.0 * std::sinh(half));
  derivlnf = 1.0 / kappa - Delta / 2.0 * c;
  deriv2lnf = derivlnf * derivlnf + (Delta / 2.0) * (Delta / 2.0) / s2 - 1.0 / (kappa * kappa);
  g_noV = kappa * c;
  derivg_noV = c - Delta / 2.0 * kappa / s2;
  deriv2g_noV = (Delta / 2.0) * (Delta / 2.0) * 2.0 * kappa * c / s2 - Delta / s2;
  nu = d / 2.0 - 1.0;
  // With gamma = sqrt(kappa^2 - 2 sigma^2 i a), the first and second derivatives of gamma in i a
  // at a = 0 are -SK1 and -SK3. Moments_ESM uses them to turn derivatives in gamma into moments.
  SK1 = sigma * sigma / kappa;
  SK2 = SK1 * SK1;
  SK3 = SK1 * SK1 / kappa;
}

// Differentiates the three factors of Phi (f, the exponential, the Bessel function) in gamma at
// kappa, then changes variable with SK1 to SK3. V_u and V_t must both be positive because z is a
// divisor.
int Moments_ESM(double *mean, double *variance, double V_u, double V_t, double sigma) {
  const double s2 = sigma * sigma;
  const double k = -(V_u + V_t) / s2;
  const double gp = derivg_noV * k;
  const double z = 4.0 * std::sqrt(V_u * V_t) / s2 * f;

  // I_{nu+1}(z)/I_nu(z) from its continued fraction, summed as a series.
  double q = 0.0, U = 1.0, t = 1.0;
  int i = 2;
  for (; i <= 20000; i++) {
    const double m = nu + i - 1.0;
    const double p = (q + 1.0) * z * z / (4.0 * m * (m + 1.0));
    q = -p / (p + 1.0);
    t *= q;
    U += t;
    if (std::fabs(t / U) < 2.220446049250313e-16) break;
  }
  const double R = z / (2.0 * (nu + 1.0)) * U;
  const double a1 = nu / z;
  const double Lr = a1 + R;
  const double zl = z * derivlnf;
  const double t1 = Lr * zl;
  const double S1 = gp + derivlnf + t1;
  *mean = -S1 * SK1;
  // Pairwise products of the three first logarithmic derivatives; the second derivative of a
  // product counts each pair twice. The variance then replaces I_nu''/I_nu by 1 + nu^2/z^2 -
  // (I_nu'/I_nu)/z, from Bessel's equation.
  const double T = t1 * gp + derivlnf * t1 + gp * derivlnf;
  *variance = (2.0 * T + deriv2g_noV * k + gp * gp + deriv2lnf +
               zl * zl * (a1 * a1 + 1.0 - nu / (z * z) - R / z) + z * deriv2lnf * Lr) *
                  SK2 -
              SK3 * S1 - (S1 * SK1) * (S1 * SK1);
  return i > 20000 ? 20000 : i;
}

// Reads f, g_noV and nu, so kappa, sigma and Delta must be those last given to
// ESM_update_const_char.
void values_all_ESM(int N, int *count, double *values, double V_u, double V_t, double kappa,
                    double sigma, double Delta, double eps, double h) {
  const double s2 = sigma * sigma;
  const double M = 4.0 * std::sqrt(V_u * V_t) / s2;
  const double x0 = f * M;
  const double B0 = kova_bessel_i_scaled(nu, x0);
  int branch = 0;
  double prev_sign = 1.0;
  int j = 1;
  for (;; j++) {
    const double a = j * h;
    const dcomplex gamma = Csqrt(Complex(kappa * kappa, -2.0 * s2 * a));
    const dcomplex half = RCmul(Delta / 2.0, gamma);
    const dcomplex sh = Csinh(half);
    const dcomplex A = Cdiv(gamma, RCmul(2.0, sh));
    const dcomplex B = RCmul(1.0 / f, A);
    const dcomplex coth = Cdiv(Ccosh(half), sh);
    const dcomplex E = Cexp(RCmul((V_u + V_t) / s2, Csub(Complex(g_noV, 0.0), Cmul(gamma, coth))));
    const dcomplex Z = RCmul(M, A);
    const double sign = Carg(Z) > 0.0 ? 1.0 : -1.0;
    // Arguments of 3.0 and then -2.9 count one crossing; a later return from negative to positive
    // counts none. The step h must be small enough that arg Z does not skip a half turn between
    // two values of j.
    if (sign < 0.0 && prev_sign > 0.0) branch++;
    prev_sign = sign;
    // I_nu(Z)/I_nu(x0) from the scaled functions (I_nu(Z) e^(-|Re Z|) and
    // I_nu(x0) e^(-x0)), on the branch that follows Z from x0: each crossing
    // of the cut (arg Z passing pi) multiplies the principal value by
    // e^(2 pi i nu).
    dcomplex C = kova_complex_bessel_i_scaled(nu, Z);
    const double turn = 2.0 * kPi * branch * nu;
    C = Cmul(C, Complex(std::cos(turn), std::sin(turn)));
    C = RCmul(std::exp(std::fabs(Z.r) - x0) / B0, C);
    const dcomplex Phi = Cmul(Cmul(B, E), C);
    // The value is stored before the stopping test, so at least one is written and *count is the
    // index of the last one, the n that inverse_ESM sums up to inclusively.
    values[j - 1] = Phi.r / j;
    if (j >= N || Cabs(Phi) / j <= eps * kPi / 2.0) break;
  }
  *count = j - 1;
}

void values_all_AESM(int N, int G, double x_max, double kappa, double sigma, double Delta,
                     double eps, const AesmTables &out) {
  // A table built on a failed special-function evaluation is no table: the
  // build stops at the first report, and the caller fails on it.
  const QuorvelNumericsWatch watch;
  for (int i = 0; i < G && !watch.reported(); i++) {
    // The grid starts one step above 0, which keeps z nonzero in Moments_ESM: G = 4 and x_max =
    // 0.2 give 0.05, 0.1, 0.15, 0.2.
    const double v = (i + 1) * x_max / G;
    Moments_ESM(&out.means[i], &out.variances[i], v, v, sigma);
    // This step makes pi/h equal to the mean plus five standard deviations, the upper end of the
    // search in inverse_ESM.
    out.steps[i] = kPi / (5.0 * std::sqrt(out.variances[i]) + out.means[i]);
    values_all_ESM(N, &out.counts[i], out.tables[i], v, v, kappa, sigma, Delta, eps, out.steps[i]);
  }
}

double inverse_ESM(int n, const double *table, double u, double h) {
  CumulativeParams params{h, n, table, u};
  KovaFunc F{cumulative_function_ESM2, &params};
  double tol = 1e-6;
  // At x = 0 the function is -u. At x = pi/h the sines vanish and the linear term gives 1 - u, so
  // a u strictly between 0 and 1 is bracketed.
  return kova_root_brent(&F, 0.0, kPi / h, &tol);
}

double golden(const KovaFunc *F, double *xmin, double ax, double bx, double cx, double tol) {
  constexpr double R = 0.61803399;
  constexpr double C = 1.0 - R;
  constexpr int kMaxIterations = 10000;
  double x0 = ax, x3 = cx, x1, x2;
  // The new point goes into the longer side: for 0, 1, 3 the interior points are 1 and 1 + 0.382 *
  // 2 = 1.764.
  if (std::fabs(cx - bx) > std::fabs(bx - ax)) {
    x1 = bx;
    x2 = bx + C * (cx - bx);
  } else {
    x2 = bx;
    x1 = bx - C * (bx - ax);
  }
  double f1 = F->function(x1, F->params);
  double f2 = F->function(x2, F->params);
  int iterations = 0;
  while (std::fabs(x3 - x0) > tol * (std::fabs(x1) + std::fabs(x2))) {
    if (++iterations > kMaxIterations) {
      std::fprintf(stderr, "golden: no convergence after %d iterations\n", kMaxIterations);
      break;
    }
    // Each reduction keeps the lower interior point and its value, so it costs one new evaluation
    // of F. Equal values drop the upper end.
    if (f2 < f1) {
      x0 = x1;
      x1 = x2;
      x2 = R * x2 + C * x3;
      f1 = f2;
      f2 = F->function(x2, F->params);
    } else {
      x3 = x2;
      x2 = x1;
      x1 = R * x1 + C * x0;
      f2 = f1;
      f1 = F->function(x1, F->params);
    }
  }
  if (f1 < f2) {
    *xmin = x1;
    return f1;
  }
  *xmin = x2;
  return f2;
}
