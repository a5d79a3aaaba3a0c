// Small special functions, densities, moments and test local-volatility
// surfaces.
#include "common/math/functions/special_functions.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double kEulerGamma = 0.5772156649015329;

// Factorial caches: log(n!) for n <= 100 (0 = not yet computed) and n! for
// n <= 32 (filled up to factrl_ntop).
double factln_a[101] = {};
// Seeded with 0! to 4!; factrl_ntop is the highest index filled so far. Both caches are
// process-wide and written on demand without locking.
double factrl_a[33] = {1.0, 1.0, 2.0, 6.0, 24.0};
int factrl_ntop = 4;

// Reports a failure: the message on the standard error stream, status 1.
double fail(const char *message, int *status) {
  // Returning 0 lets a caller report and leave in one statement. With a null status the message is
  // the only trace of the failure.
  std::fprintf(stderr, "Error: %s\n", message);
  if (status) *status = COMPUTATION_FAILED;
  return 0.0;
}

void succeed(int *status) {
  if (status) *status = 0;
}

// k-th derivative of the lognormal density: f(x) Q_k(u)/x^k with
// u = log x - m, where Q_0 = 1 and
// Q_{k+1}(u) = -((u + s^2)/s^2 + k) Q_k(u) + Q_k'(u).
double logdens_derivative(int order, double x, double m, double s) {
  // Written as a negated comparison so that NaN also returns 0 and the logarithm is not taken.
  if (!(x > 0.0)) return 0.0;
  const double f = logdens(x, m, s);
  const double s2 = s * s;
  // Five coefficients hold a polynomial of degree 4, so order must not exceed 4.
  double q[5] = {1.0, 0.0, 0.0, 0.0, 0.0};  // coefficients of Q_k in u
  // One pass turns Q_0 = 1 into Q_1 = -1 - u/s^2; a second gives Q_2 = 2 - 1/s^2 + 3u/s^2 +
  // u^2/s^4.
  for (int k = 0; k < order; ++k) {
    double next[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    for (int p = 0; p <= k; ++p) {
      // -(u/s^2) Q_k - (1 + k) Q_k
      next[p + 1] -= q[p] / s2;
      next[p] -= (1.0 + k) * q[p];
      // + Q_k'
      if (p > 0) next[p - 1] += p * q[p];
    }
    for (int p = 0; p < 5; ++p) q[p] = next[p];
  }
  const double u = std::log(x) - m;
  double value = 0.0;
  // Horner evaluation in u, from the highest power down.
  for (int p = order; p >= 0; --p) value = value * u + q[p];
  return f * value / std::pow(x, order);
}

// The finite sum for the n-th moment (n >= 1, sigma != 0).
double moments_sum(int n, double r, double sigma, double T) {
  // Each term pairs the growth factor of the i-th moment of the lognormal process with a product
  // of inverse differences. For n = 1, 2J + 1 = 2r/sigma^2, so the two terms reduce to (e^(rT) -
  // 1)/r, the mean of the time integral.
  const double s2 = sigma * sigma;
  const double mu = r - s2 / 2.0;
  const double J = mu / s2;
  const double two_n = std::ldexp(1.0, n);
  double G = 0.0;
  for (int i = 0; i <= n; ++i) {
    double term = std::exp((i * mu + i * i * s2 / 2.0) * T) * two_n;
    for (int j = 0; j <= n; ++j) {
      if (j == i) continue;
      // Vanishes when 2J + i + j = 0; Moments moves the rate away from those values before
      // calling.
      term /= (J + i) * (J + i) - (J + j) * (J + j);
    }
    G += term;
  }
  return G * factrl(n) / std::pow(s2, n);
}
}  // namespace

// Summing logarithms before the single exponential keeps large powers and a large gamma function
// from overflowing on their own. x, a and theta must be positive, as no argument is checked.
double gammadensity(double x, double a, double theta) {
  return std::exp((a - 1.0) * std::log(x) - a * std::log(theta) - x / theta - kova_lgamma(a));
}

// m and s are the mean and standard deviation of log x, not of x. Arguments that are not positive,
// NaN included, get density 0.
double logdens(double x, double m, double s) {
  if (!(x > 0.0)) return 0.0;
  const double u = std::log(x) - m;
  return std::exp(-u * u / (2.0 * s * s)) / (x * s * kSqrt2Pi);
}

double Der1Logdens(double x, double m, double s) { return logdens_derivative(1, x, m, s); }
double Der2Logdens(double x, double m, double s) { return logdens_derivative(2, x, m, s); }
double Der3Logdens(double x, double m, double s) { return logdens_derivative(3, x, m, s); }
double Der4Logdens(double x, double m, double s) { return logdens_derivative(4, x, m, s); }

// s enters only through its square, so its sign has no effect here.
double Normdens(double x, double m, double s) {
  const double u = x - m;
  return std::exp(-u * u / (2.0 * s * s)) / std::sqrt(2.0 * 3.141592653589793 * s * s);
}

double Der1Normdens(double x, double m, double s) {
  const double u = x - m;
  return -u * Normdens(x, m, s) / (s * s);
}

double Der2Normdens(double x, double m, double s) {
  const double u = x - m, s2 = s * s;
  return (u * u - s2) * Normdens(x, m, s) / (s2 * s2);
}

// This and its neighbours multiply the density by a polynomial in u = x - m. Here it is odd, with
// zeros at u = 0 and u = +-sqrt(3) s.
double Der3Normdens(double x, double m, double s) {
  const double u = x - m, s2 = s * s;
  return (3.0 * s2 * u - u * u * u) * Normdens(x, m, s) / (s2 * s2 * s2);
}

double Der4Normdens(double x, double m, double s) {
  const double u = x - m, s2 = s * s, u2 = u * u;
  // At the mean with s = 1 the polynomial is 3, so the result is three times the density.
  return (u2 * u2 - 6.0 * s2 * u2 + 3.0 * s2 * s2) * Normdens(x, m, s) / (s2 * s2 * s2 * s2);
}

double momlog(int n, double m, double v) {
  // v is a variance. For n = 2, m = 0 and v = 0.04 the result is exp(0.08) = 1.0833. The cast
  // comes before n * n so that the product is not formed in int.
  return std::exp(n * m + static_cast<double>(n) * n * v / 2.0);
}

// Settles the cases where the general sum would divide by zero first: sigma = 0, then r = 0 for n
// of 1 or 2. What remains goes to moments_sum.
double Moments(int n, double r, double sigma, double T) {
  if (n < 0) return 0.0;
  if (n == 0) return 1.0;
  if (sigma == 0.0) {
    // Deterministic integral of exp(r t).
    const double a = r == 0.0 ? T : std::expm1(r * T) / r;
    return std::pow(a, n);
  }
  const double s2 = sigma * sigma;
  if (r == 0.0) {
    if (n == 1) return T;
    if (n == 2) return 2.0 * (std::expm1(s2 * T) - s2 * T) / (s2 * s2);
  }
  // The sum's denominators (J + i)^2 - (J + j)^2 vanish at the rates
  // r_k = sigma^2 (1 - k)/2, k = i + j = 1..2n - 1; near one of them the
  // terms cancel catastrophically, so the rate is moved 1e-6 above it.
  for (int k = 1; k <= 2 * n - 1; ++k) {
    // With n = 2 and sigma = 0.2 the rates are 0, -0.02 and -0.04, so r = -0.02 becomes -0.019999.
    // Only this function's copy of r changes.
    const double rk = s2 * (1.0 - k) / 2.0;
    if (std::fabs(r - rk) < 1e-6) {
      r = rk + 1e-6;
      break;
    }
  }
  return moments_sum(n, r, sigma, T);
}

double normPDF(double x) { return std::exp(-x * x / 2.0) / kSqrt2Pi; }

double normCDF(double x) {
  // Returned at once because gammp and gammq would reject a NaN and yield 0.
  if (std::isnan(x)) return x;
  // Reflection recurses once at most, since -x is then negative; the rest of the function handles
  // x <= 0 only.
  if (x > 0.0) return 1.0 - normCDF(-x);
  const double h = x * x / 2.0;
  if (std::isinf(h)) return 0.0;
  // x^2 < 3 means h < 1.5 = a + 1 for a = 0.5, the same switch as in gammp and gammq, so each is
  // called where it needs no complement of its own. For x = -1, gammp(0.5, 0.5) = 0.6827 and the
  // result is 0.1587.
  if (x * x < 3.0) return (1.0 - gammp(0.5, h)) / 2.0;
  return gammq(0.5, h) / 2.0;
}

double factln(int n) {
  // Keeping 0! and 1! out of the table lets a stored 0 mean "not computed", because log(n!) is
  // positive from n = 2 on.
  if (n < 2) return 0.0;
  if (n <= 100) {
    if (factln_a[n] == 0.0) factln_a[n] = kova_lgamma(n + 1.0);
    return factln_a[n];
  }
  return kova_lgamma(n + 1.0);
}

double factrl(int n) {
  if (n < 0) return 0.0;
  if (n > 32) return std::exp(kova_lgamma(n + 1.0));
  while (factrl_ntop < n) {
    // j is the old top and factrl_ntop the new one: from 4 the step stores 24 * 5 = 120 at index
    // 5.
    const int j = factrl_ntop++;
    factrl_a[factrl_ntop] = factrl_a[j] * factrl_ntop;
  }
  return factrl_a[n];
}

double bico(int n, int k) {
  // Rounding to the nearest integer removes the error of the logarithms: bico(5, 2) is exp(log
  // 10), restored to 10. k must lie in 0..n, since factln returns 0 for a negative argument
  // instead of failing.
  return std::floor(0.5 + std::exp(factln(n) - factln(k) - factln(n - k)));
}

// Series for the regularised lower incomplete gamma function P(a, x). gln receives log Gamma(a)
// even on failure, while result is then 0.
double gser(double *result, double *gln, double a, double x, int *status) {
  *gln = kova_lgamma(a);
  if (x <= 0.0) {
    *result = 0.0;
    if (x < 0.0) return fail("x less than 0 in routine gser", status);
    succeed(status);
    return 0.0;
  }
  double ap = a;
  double del = 1.0 / a;
  double sum = del;
  for (int n = 1; n <= 100; ++n) {
    ++ap;
    // Each term is the previous one times x/(a + n), so the sum runs 1/a + x/(a(a + 1)) + ...; the
    // terms shrink from the first step when x < a + 1.
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * 1e-8) {
      *result = sum * std::exp(a * std::log(x) - x - *gln);
      succeed(status);
      return *result;
    }
  }
  *result = 0.0;
  return fail("a too large, ITMAX too small in routine gser", status);
}

// Continued fraction for the upper function Q(a, x), by the modified Lentz method. For a = 1 the
// first numerator is 0, so h stays 1/x and the result is exp(-x).
double gcf(double *result, double *gln, double a, double x, int *status) {
  *gln = kova_lgamma(a);
  if (std::isinf(x) && x > 0.0) {
    // Q(a, +inf) = 0: the fraction's prefactor vanishes.
    *result = 0.0;
    succeed(status);
    return 0.0;
  }
  constexpr double kFpmin = 1e-100;
  // gammp and gammq come here only with x >= a + 1, so b starts at 2 or more and its inverse is
  // well defined.
  double b = x + 1.0 - a;
  double c = 1.0 / kFpmin;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i <= 100; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    // The floor on d and c keeps a vanishing denominator from causing a division by zero in this
    // step or the next.
    if (std::fabs(d) < kFpmin) d = kFpmin;
    c = b + an / c;
    if (std::fabs(c) < kFpmin) c = kFpmin;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-8) {
      *result = std::exp(a * std::log(x) - x - *gln) * h;
      succeed(status);
      return *result;
    }
  }
  *result = 0.0;
  return fail("a too large, ITMAX too small in routine gcf", status);
}

double gammp(double a, double x, int *status) {
  if (!(a > 0.0) || !(x >= 0.0)) return fail("Invalid arguments in routine gammp", status);
  double value, gln;
  // Below a + 1 the series converges quickly, above it the fraction does, so P is either summed
  // directly or taken as 1 - Q.
  if (x < a + 1.0) return gser(&value, &gln, a, x, status);
  int st = 0;
  gcf(&value, &gln, a, x, &st);
  if (status) *status = st;
  // The local st is needed because gcf signals failure with a value of 0, which would otherwise
  // turn into a plausible 1.
  return st ? 0.0 : 1.0 - value;
}

double gammq(double a, double x, int *status) {
  if (!(a > 0.0) || !(x >= 0.0)) return fail("Invalid arguments in routine gammq", status);
  double value, gln;
  // Same switch as gammp with the roles exchanged: the series gives P and the result is 1 - P.
  if (x < a + 1.0) {
    int st = 0;
    gser(&value, &gln, a, x, &st);
    if (status) *status = st;
    return st ? 0.0 : 1.0 - value;
  }
  return gcf(&value, &gln, a, x, status);
}

double expint(int n, double x, int *status) {
  if (n < 0 || !(x >= 0.0) || (x == 0.0 && (n == 0 || n == 1)))
    return fail("bad argument in expint", status);
  // Success is recorded up front; the two convergence failures below overwrite it through fail.
  succeed(status);
  if (n == 0) return std::exp(-x) / x;
  // n is at least 2 here, because x = 0 with n = 0 or 1 was refused above.
  if (x == 0.0) return 1.0 / (n - 1);
  if (std::isinf(x)) return 0.0;
  const int nm1 = n - 1;
  if (x > 1.0) {
    // Continued fraction (modified Lentz).
    double b = x + n;
    double c = 1e100;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= 99; ++i) {
      // The cast makes the product a double one, so it cannot overflow int for a large n.
      const double a = -static_cast<double>(i) * (nm1 + i);
      b += 2.0;
      d = 1.0 / (a * d + b);
      c = b + a / c;
      const double del = c * d;
      h *= del;
      if (std::fabs(del - 1.0) < 1e-8) return h * std::exp(-x);
    }
    return fail("continued fraction failed in exprint", status);
  }
  // Power series.
  double ans = nm1 != 0 ? 1.0 / nm1 : -std::log(x) - kEulerGamma;
  // fact runs through (-x)^i / i!.
  double fact = 1.0;
  for (int i = 1; i <= 100; ++i) {
    fact *= -x / i;
    double del;
    // At i = n - 1 the general term would divide by zero and a logarithmic term takes its place.
    // For n = 1 this index is not reached, as the logarithm is already in the starting value.
    if (i != nm1) {
      del = -fact / (i - nm1);
    } else {
      // Builds the digamma function at n: for n = 3 it is 1 + 1/2 - 0.5772 = 0.9228.
      double psi = -kEulerGamma;
      for (int k = 1; k <= nm1; ++k) psi += 1.0 / k;
      del = fact * (-std::log(x) + psi);
    }
    ans += del;
    if (std::fabs(del) < std::fabs(ans) * 1e-8) return ans;
  }
  return fail("series failed in exprint", status);
}

double bessi1(double x) {
  // Both fits work on |x|, and the sign is put back at the end because I1 is odd.
  const double ax = std::fabs(x);
  double ans;
  if (ax < 3.75) {
    // Abramowitz-Stegun 9.8.3: I1(x)/x as a polynomial in (x/3.75)^2.
    const double y = (x / 3.75) * (x / 3.75);
    ans =
        ax *
        (0.5 + y * (0.87890594 +
                    y * (0.51498869 +
                         y * (0.15084934 + y * (0.02658733 + y * (0.00301532 + y * 0.00032411))))));
  } else {
    // Abramowitz-Stegun 9.8.4: sqrt(x) exp(-x) I1(x) in 3.75/x.
    const double y = 3.75 / ax;
    ans = 0.02282967 + y * (-0.02895312 + y * (0.01787654 - y * 0.00420059));
    ans = 0.39894228 +
          y * (-0.03988024 + y * (-0.00362018 + y * (0.00163801 + y * (-0.01031555 + y * ans))));
    ans *= std::exp(ax) / std::sqrt(ax);
  }
  return x < 0.0 ? -ans : ans;
}

// Needs x > 0, since the first branch takes log(x/2) and 1/x without a check.
double bessk1(double x) {
  if (x <= 2.0) {
    // Abramowitz-Stegun 9.8.7: x K1(x) - x log(x/2) I1(x) in (x/2)^2.
    const double y = x * x / 4.0;
    return std::log(x / 2.0) * bessi1(x) +
           (1.0 / x) *
               (1.0 + y * (0.15443144 +
                           y * (-0.67278579 +
                                y * (-0.18156897 +
                                     y * (-0.01919402 + y * (-0.00110404 + y * (-0.00004686)))))));
  }
  // Abramowitz-Stegun 9.8.8: sqrt(x) exp(x) K1(x) in 2/x.
  const double y = 2.0 / x;
  return std::exp(-x) / std::sqrt(x) *
         (1.25331414 +
          y * (0.23498619 +
               y * (-0.03655620 +
                    y * (0.01504268 + y * (-0.00780353 + y * (0.00325614 + y * (-0.00068245)))))));
}

// Neville's scheme on 0-based arrays: start from the value at the nearest node and add one
// correction per column. y and dy are written only on success, and dy is the last correction
// added.
int neville_interpolation(const double *xa, const double *ya, int n, double x, double *y,
                          double *dy) {
  std::vector<double> c(ya, ya + n), d(ya, ya + n);
  int ns = 0;
  double dif = std::fabs(x - xa[0]);
  for (int i = 1; i < n; ++i) {
    const double dift = std::fabs(x - xa[i]);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
  }
  // ns then points just left of the starting entry, and may be -1.
  double value = ya[ns--], correction = 0.0;
  for (int m = 1; m < n; ++m) {
    for (int i = 0; i < n - m; ++i) {
      const double ho = xa[i] - x, hp = xa[i + m] - x;
      const double den = ho - hp;
      // Two equal abscissas make the difference zero.
      if (den == 0.0) return 1;
      const double w = (c[i + 1] - d[i]) / den;
      d[i] = hp * w;
      c[i] = ho * w;
    }
    // Takes the branch that keeps the path centred on x. With ns = -1 the test holds for each m <
    // n, so d[-1] is not read. For nodes 0 and 1, values 1 and 3 and x = 0.25, the correction is
    // c[0] = 0.5 and the value 1.5.
    correction = 2 * (ns + 1) < n - m ? c[ns + 1] : d[ns--];
    value += correction;
  }
  *y = value;
  *dy = correction;
  return 0;
}

int polint(const double *xa, const double *ya, int n, double x, double *y, double *dy) {
  if (n < 1) {
    *y = ya[1];
    return 0;
  }
  // The arrays are 1-based, so the shift by one hands over their first used entry.
  if (neville_interpolation(xa + 1, ya + 1, n, x, y, dy) != 0) {
    std::fprintf(stderr, "Error: Error in routine polint\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

double quorvel_local_vol(int type, double t, double S) {
  double v;
  if (type == 0)
    v = 15.0 / S;
  else if (type == 1)
    v = 0.01 + 0.1 * std::exp(S / (-100.0)) + 0.01 * t;
  else
    v = 0.01;
  // The clamp to [0.01, 1] applies to each type. Type 0 gives 0.15 at S = 100, reaches the cap for
  // S between 0 and 15 and the floor above 1500.
  if (v > 1.0) v = 1.0;
  if (v < 0.01) v = 0.01;
  return v;
}

// Differentiates in S the formula of each type as it stands before the clamp. The time argument is
// unnamed because the t term of type 1 is additive and drops out.
double quorvel_local_vol_x(int type, double, double S) {
  if (type == 0) return -15.0 / (S * S);
  if (type == 1) return -0.001 * std::exp(S / (-100.0));
  return 0.0;
}

double quorvel_local_vol_xx(int type, double, double S) {
  if (type == 0) return 30.0 / (S * S * S);
  // The factor is 0.1/100^2, from differentiating exp(-S/100) twice.
  if (type == 1) return 1e-5 * std::exp(S / (-100.0));
  return 0.0;
}
