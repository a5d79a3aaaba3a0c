/*
 * Works with a default intensity that is linear between dated knots, and finds such knots from CDS
 * quotes. Pricing builds up from pLin_Intensity and pLin_Integral through the integrands f2 and f1
 * to the Simpson rule, accrual and f_Sum, which cds_pricing combines. cds_plini_cali solves for
 * one value per quote in order of maturity, using Interval1_gamma1Ti for the first and
 * Interval_gamma for the later ones, both driven by the shared bisection. The knots array is the
 * state they share: Interval_gamma writes each trial value into it, and rows not yet solved must
 * stay (0, 0) so that the scans end in the right place.
 */
#include "common/math/credit/cds_plini.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "common/error_msg.h"

namespace {

// The integrands scan this many rows whatever the number of quotes, so an array passed to them
// must have them all, with unused rows set to (0, 0).
constexpr int kKnots = PIECEWISE_NUMBER + 1;

// Writes the pairs (x_i, y(x_i)) of a grid to a two-column file.
template <class F>
int write_grid(double a, double b, int m, const std::string &fileName, F y) {
  std::ofstream out(fileName, std::ios::trunc);
  if (!out.is_open()) {
    std::cout << "O Error !" << std::endl;
    return UNABLE_TO_OPEN_FILE;
  }
  for (int i = 0; i < m; ++i) {
    const double t = a + i * (b - a) / m;
    out << t << " " << y(t) << "\n";
  }
  return 0;
}

// Accrued-premium integral over the premium periods (T[i-1], T[i]],
// i = from + 1..to: the integral of (t - T[i-1]) times the default density.
double accrual(double r, const double knots[][2], const double *T, int from, int to) {
  // The integrand type has no argument for the start of a period, so the weight t - T[i-1] is
  // split into the integral of f1 less T[i-1] times the integral of f2.
  double A = 0.0;
  for (int i = from + 1; i <= to; ++i)
    A += numericalIntegration_CompositeSimpson(f1, r, knots, T[i - 1], T[i]) -
         T[i - 1] * numericalIntegration_CompositeSimpson(f2, r, knots, T[i - 1], T[i]);
  return A;
}

}  // namespace

double piecewise_linear(double x, double intercept, double slope) { return slope * x + intercept; }

int segment(double x1, double y1, double x2, double y2, double *slope, double *intercept) {
  if (x1 == x2) return 1;
  *slope = (y1 - y2) / (x1 - x2);
  *intercept = y1 - *slope * x1;
  return 0;
}

// The knots end at the first one whose date falls below the previous date
// (the unused (0, 0) rows after the calibrated knots): lambda is 0 and
// Lambda constant from there on.
double pLin_Intensity(double t, const double knots[][2], int n) {
  if (n <= 0 || t < knots[0][0]) return 0.0;
  for (int k = 1; k < n; ++k) {
    if (knots[k][0] < knots[k - 1][0]) return 0.0;
    if (t <= knots[k][0]) {
      if (t == knots[k][0]) return knots[k][1];
      double s = 0.0, c = knots[k][1];
      segment(knots[k - 1][0], knots[k - 1][1], knots[k][0], knots[k][1], &s, &c);
      return piecewise_linear(t, c, s);
    }
  }
  return 0.0;
}

double pLin_Integral(double t, const double knots[][2], int n) {
  if (n <= 0 || t <= knots[0][0]) return 0.0;
  double sum = 0.0;
  for (int k = 1; k < n; ++k) {
    const double a = knots[k - 1][0], b0 = knots[k][0];
    // For knots (0, 0.02), (5, 0.02), (0, 0) and t = 6 the sum stops at 0.1. Going on would run
    // the line back from date 5 to 0 and take 0.05 off again.
    if (b0 < a) break;
    double s = 0.0, c = 0.0;
    // Two knots on one date add no area, but the loop must go on because later knots still can.
    if (segment(a, knots[k - 1][1], b0, knots[k][1], &s, &c) != 0) continue;  // zero length
    const double b = b0 < t ? b0 : t;
    sum += (b - a) * c + (b * b - a * a) * s / 2.0;
    if (!(b0 < t)) break;
  }
  return sum;
}

double DefaultProb(double t, const double knots[][2], int n) {
  return 1.0 - std::exp(-pLin_Integral(t, knots, n));
}

double zcb_ciy(double r, double t, double T) { return std::exp(-r * (T - t)); }

int WriteHazardFunction(const double knots[][2], int n, double a, double b, int m,
                        const std::string &fileName) {
  return write_grid(a, b, m, fileName, [&](double t) { return pLin_Integral(t, knots, n); });
}

int WriteDefaultProb(const double knots[][2], int n, double a, double b, int m,
                     const std::string &fileName) {
  return write_grid(a, b, m, fileName, [&](double t) { return DefaultProb(t, knots, n); });
}

int Write2DVectorIF(const double pairs[][2], int n, const std::string &fileName) {
  std::ofstream out(fileName, std::ios::trunc);
  if (!out.is_open()) {
    std::cout << "O Error !" << std::endl;
    return UNABLE_TO_OPEN_FILE;
  }
  for (int i = 0; i < n; ++i) out << pairs[i][0] << " " << pairs[i][1] << "\n";
  return 0;
}

int Read2DVectorFF(double pairs[][2], int n, const std::string &fileName) {
  std::ifstream in(fileName);
  if (!in.is_open()) {
    std::cout << "I Error !" << std::endl;
    return UNABLE_TO_OPEN_FILE;
  }
  for (int i = 0; i < n; ++i) {
    // When a read fails, the rows before it have already been overwritten in the caller's array.
    if (!(in >> pairs[i][0] >> pairs[i][1])) {
      std::cout << "I Error: " << fileName << " holds fewer than " << 2 * n << " numbers"
                << std::endl;
      return COMPUTATION_FAILED;
    }
  }
  return 0;
}

double f2(double r, const double knots[][2], double t) {
  return std::exp(-r * t) * pLin_Intensity(t, knots, kKnots) *
         std::exp(-pLin_Integral(t, knots, kKnots));
}

double f1(double r, const double knots[][2], double t) { return t * f2(r, knots, t); }

double f_Sum(double r, const double knots[][2], const double *T, int m, int n) {
  // The lower bound on m keeps T[j - 1] inside the array, and an index of 0 from getT_index,
  // passed as n, ends up here as an error.
  if (n < m || m < 1) throw std::logic_error("** Error: in the routine f_Sum. Bad input data!");
  double sum = 0.0;
  for (int j = m; j <= n; ++j)
    sum += (T[j] - T[j - 1]) * std::exp(-r * T[j]) * std::exp(-pLin_Integral(T[j], knots, kKnots));
  return sum;
}

double numericalIntegration_CompositeSimpson(CdsPliniIntegrand f, double r, const double knots[][2],
                                             double a, double b) {
  if (a == b) return 0.0;
  if (a > b) return -numericalIntegration_CompositeSimpson(f, r, knots, b, a);
  // The step is always a twentieth of the range, however long, so callers split the range where
  // the integrand bends. For a constant 1 on [0, 1], h is 0.05 and the sum is 0.05 * (2 + 4 * 10 +
  // 2 * 9) / 3 = 1.
  const double h = (b - a) / 20.0;
  double odd = 0.0, even = 0.0;
  for (int i = 1; i <= 19; i += 2) odd += f(r, knots, a + static_cast<double>(i) * h);
  for (int i = 2; i <= 18; i += 2) even += f(r, knots, a + static_cast<double>(i) * h);
  return h * (f(r, knots, a) + f(r, knots, b) + 4.0 * odd + 2.0 * even) / 3.0;
}

namespace {

// The bisection both root finders share; fx evaluates the objective.
template <class F>
int bisection(F fx, const BisectionSearch &search, const char *fatalCall) {
  double a = search.a, b = search.b;
  const double tolF = search.tolF, tolX = search.tolX;
  int *iterations = search.iterations;
  double *root = search.root;
  // Evaluations in a fixed order: the calibration's objective sets a knot
  // as it goes, and the last evaluation before a return is at the root.
  const double fa0 = fx(a), fb0 = fx(b);
  // A root lying exactly on an end of the bracket makes the product 0 and is refused too.
  if (fa0 * fb0 >= 0.0)
    throw std::logic_error("** Error: Initial conditions for Bisection Method are not satified.");
  if (a > b || tolF < 0.0 || tolX < 0.0) throw std::logic_error(fatalCall);
  for (int i = 1; i <= *iterations; ++i) {
    const double m = a + (b - a) / 2.0;
    *root = m;
    const double fm = fx(m);
    if (-tolF <= fm && fm <= tolF) {
      *iterations = i;
      return 1;
    }
    // The test is relative to m, so while a is still 0 the ratio is 1 and a small root keeps being
    // refined. The check on m avoids a division by zero.
    if (m != 0.0 && (m - a) / m < tolX) {
      *iterations = i;
      return 2;
    }
    const double fa = fx(a);
    // Evaluating at a has just put a into the knot being searched, so m is evaluated again to put
    // the midpoint back. Without it the knot would not match *root when the halvings run out.
    const double fm2 = fx(m);
    if (fa * fm2 > 0.0)
      a = m;
    else
      b = m;
  }
  return 0;
}

}  // namespace

int bisectionPtrF6D(BisectionF6D f, double p1, double p2, double p3, int k, const double *T,
                    const BisectionSearch &search) {
  return bisection([&](double x) { return f(x, p1, p2, p3, k, T); }, search,
                   "** Error: Fatal call of Bisection Method Routine.");
}

int bisectionPtrF10bD(BisectionF10bD f, const CdsKnotSearch &cds, const BisectionSearch &search) {
  return bisection([&](double x) { return f(x, cds); }, search,
                   "** Error: Fatal call of Bisection Method Routine. Exit!");
}

double cds_pricing(double lgd, double T, double spread, double r, const double *dates, int n,
                   const double knots[][2]) {
  const double F = f_Sum(r, knots, dates, 1, n);
  double P = 0.0, a = 0.0;
  for (int k = 1; k < kKnots; ++k) {
    const double b = knots[k][0];
    if (b < a) break;  // past the last knot the density is 0
    P += numericalIntegration_CompositeSimpson(f2, r, knots, a, b);
    a = b;
    // The piece that reaches T is integrated whole. With knots at 0, 3 and 5 and T = 4, the pieces
    // are [0, 3] and [3, 5].
    if (!(b < T)) break;
  }
  const double A = accrual(r, knots, dates, 0, n);
  return (F + A) * spread - lgd * P;
}

double cds_quote(double lgd, double T, double r, const double *dates, int n,
                 const double knots[][2]) {
  // The value at spread 0 is -lgd P, at spread 1 it is A + F - lgd P.
  const double minusProtection = cds_pricing(lgd, T, 0.0, r, dates, n, knots);
  // The value is linear in the spread, so two prices separate the legs. If A + F is 4.5 and lgd P
  // is 0.09, the prices are -0.09 and 4.41, and the quote is 0.09 / 4.5 = 0.02.
  const double premium = cds_pricing(lgd, T, 1.0, r, dates, n, knots) - minusProtection;
  return -minusProtection / premium;
}

// The match is exact, so a maturity typed as 0.3 does not match a date computed as 3 * 0.1 in
// double arithmetic. The 0 returned then makes the calibration raise an error.
int getT_index(double t, const double *T, int n) {
  for (int j = 1; j <= n; ++j)
    if (T[j] == t) return j;
  return 0;
}

double Interval1_gamma1Ti(double x, double s, double r, double lgd, int k, const double *T) {
  if (k < 1) throw std::logic_error("** Error: in the routine f_Sum. Bad input data!");
  // The first two rows give a flat intensity x up to T[k]; the zero rows after them end the scans
  // there.
  double flat[kKnots][2] = {{0.0, x}, {T[k], x}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  const double A = accrual(r, flat, T, 0, k);
  const double P = numericalIntegration_CompositeSimpson(f2, r, flat, 0.0, T[k]);
  const double F = f_Sum(r, flat, T, 1, k);
  return s * F + s * A - lgd * P;
}

double Interval_gamma(double x, const CdsKnotSearch &cds) {
  const double C = cds.C, s = cds.s, r = cds.r, lgd = cds.lgd;
  double(*knots)[2] = cds.knots;
  const int j = cds.j, kNew = cds.kNew, kPrev = cds.kPrev;
  const double *T = cds.T;
  if (kNew < 1 || kNew <= kPrev)
    throw std::logic_error("** Error: in the routine f_Sum. Bad input data!");
  // The knot must be set before the three sums below, which read it through the array. The change
  // stays in the caller's array after the return.
  knots[j][0] = T[kNew];
  knots[j][1] = x;
  const double A = accrual(r, knots, T, kPrev, kNew);
  const double P = numericalIntegration_CompositeSimpson(f2, r, knots, knots[j - 1][0], T[kNew]);
  // Covers only the periods after kPrev, as the accrual and protection terms do, since C already
  // holds the earlier ones. Survival is still counted from the first knot, so the earlier knots
  // matter here too.
  const double F = f_Sum(r, knots, T, kPrev + 1, kNew);
  return s * F + s * A + C - lgd * P;
}

int cds_plini_cali(double r, double lgd, int nT, const double *T, int nQ, const double quotes[][2],
                   double knots[][2], const BisectionLimits &limits) {
  const double tolF = limits.tolF, tolX = limits.tolX;
  const int maxIter = limits.maxIter;
  // Clears every row first, because solving for knot j relies on the rows after it being (0, 0).
  for (int k = 0; k < kKnots; ++k) knots[k][0] = knots[k][1] = 0.0;
  if (nQ < 1 || nQ > PIECEWISE_NUMBER) {
    std::cout << "> The number of calibrating CDS market data must lie in 1.." << PIECEWISE_NUMBER
              << " (" << nQ << " given)." << std::endl;
    return COMPUTATION_FAILED;
  }
  const int k1 = getT_index(quotes[0][0], T, nT);
  int iterations = maxIter;
  double x = 0.0;
  // The three numbers reach Interval1_gamma1Ti as s, r and lgd. All are doubles, so a swapped
  // order would still compile.
  if (bisectionPtrF6D(Interval1_gamma1Ti, quotes[0][1], r, lgd, k1, T,
                      {0.0, 1.0, tolF, tolX, &iterations, &x}) == 0) {
    std::cout << "Bisection Method failed!"
              << " (" << iterations << " iters)" << std::endl;
    return COMPUTATION_FAILED;
  }
  knots[0][0] = 0.0;
  knots[0][1] = x;
  knots[1][0] = quotes[0][0];
  // One quote cannot fix two values, so knots 0 and 1 share x and the intensity is flat up to the
  // first maturity.
  knots[1][1] = x;
  for (int j = 2; j <= nQ; ++j) {
    const double s = quotes[j - 1][1];
    const int kPrev = getT_index(quotes[j - 2][0], T, nT);
    const double Fprev = f_Sum(r, knots, T, 1, kPrev);
    const double Aprev = accrual(r, knots, T, 0, kPrev);
    double Pprev = 0.0, a = T[0];
    // Splits the protection integral at the earlier maturities, where the intensity bends.
    for (int q = 1; q <= j - 1; ++q) {
      const double b = T[getT_index(quotes[q - 1][0], T, nT)];
      Pprev += numericalIntegration_CompositeSimpson(f2, r, knots, a, b);
      a = b;
    }
    const int kNew = getT_index(quotes[j - 1][0], T, nT);
    // Recomputed for each quote because the earlier periods are now paid at this quote's spread.
    // With s = 0.02, Fprev = 2.8, Aprev = 0.05, lgd = 0.6 and Pprev = 0.06, C is 0.057 - 0.036 =
    // 0.021.
    const double C = s * Fprev + s * Aprev - lgd * Pprev;
    // The previous search replaced the limit with the count it used, so without this reset a
    // search that took 20 halvings would leave the next one only 20.
    iterations = maxIter;
    const CdsKnotSearch cds{.C = C,
                            .knots = knots,
                            .j = j,
                            .s = s,
                            .kNew = kNew,
                            .kPrev = kPrev,
                            .r = r,
                            .lgd = lgd,
                            .T = T};
    if (bisectionPtrF10bD(Interval_gamma, cds, {0.0, 1.0, tolF, tolX, &iterations, &x}) == 0) {
      std::cout << "Bisection Method failed!"
                << " (" << iterations << " iters)" << std::endl;
      // On this return the knots before j keep their solved values and knot j holds the last
      // midpoint, so the array is only partly calibrated.
      return COMPUTATION_FAILED;
    }
    knots[j][0] = quotes[j - 1][0];
    knots[j][1] = x;
  }
  return 0;
}
