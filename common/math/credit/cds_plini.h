// Piecewise-linear default intensity (hazard rate) given by knots, its
// files, and the bootstrap of such an intensity from a term structure of CDS
// quotes under a constant short rate.
//
// A hazard function is an array of n knots (t_k, v_k), dates increasing:
// lambda(t) is v_k at a knot, linear between knots, 0 before the first and
// after the last knot (0 everywhere with a single knot); Lambda(t) is the
// integral of lambda from t_0 to t.
#ifndef QUORVEL_COMMON_MATH_CREDIT_CDS_PLINI_H
#define QUORVEL_COMMON_MATH_CREDIT_CDS_PLINI_H

#include <string>

// Largest number of CDS quotes the calibration takes; the hazard function it
// builds has PIECEWISE_NUMBER + 1 knots, and the CDS integrands read that
// many knots.
constexpr int PIECEWISE_NUMBER = 5;

double piecewise_linear(double x, double intercept, double slope);
// Line through (x1, y1) and (x2, y2): returns 1 (outputs unchanged) when
// x1 = x2, else sets slope and intercept and returns 0.
int segment(double x1, double y1, double x2, double y2, double *slope, double *intercept);

double pLin_Intensity(double t, const double knots[][2], int n);
double pLin_Integral(double t, const double knots[][2], int n);
// 1 - exp(-Lambda(t)).
double DefaultProb(double t, const double knots[][2], int n);
// exp(-r (T - t)).
double zcb_ciy(double r, double t, double T);

// Two-column files "x y" (default stream format, one pair a line). The
// writers return 0, or UNABLE_TO_OPEN_FILE after printing "O Error !" when
// the file cannot be created. WriteHazardFunction writes Lambda(t) and
// WriteDefaultProb 1 - exp(-Lambda(t)) at t = a + i (b - a) / m, i = 0..m-1.
int WriteHazardFunction(const double knots[][2], int n, double a, double b, int m,
                        const std::string &fileName);
int WriteDefaultProb(const double knots[][2], int n, double a, double b, int m,
                     const std::string &fileName);
int Write2DVectorIF(const double pairs[][2], int n, const std::string &fileName);
// Reads 2n numbers into the n pairs. Returns 0; UNABLE_TO_OPEN_FILE after
// "I Error !" when the file cannot be opened; COMPUTATION_FAILED after a
// message when it holds fewer than 2n numbers.
int Read2DVectorFF(double pairs[][2], int n, const std::string &fileName);

// Discounted default density e^(-r t) lambda(t) exp(-Lambda(t)) on the first
// PIECEWISE_NUMBER + 1 knots, and t times it.
double f2(double r, const double knots[][2], double t);
double f1(double r, const double knots[][2], double t);
// Sum over j = m..n of (T[j] - T[j-1]) e^(-r T[j]) exp(-Lambda(T[j])); n < m
// raises std::logic_error "** Error: in the routine f_Sum. Bad input data!".
double f_Sum(double r, const double knots[][2], const double *T, int m, int n);

typedef double (*CdsPliniIntegrand)(double r, const double knots[][2], double t);
// Composite Simpson rule, 20 subintervals; the negative of the integral from
// b to a when a > b.
double numericalIntegration_CompositeSimpson(CdsPliniIntegrand f, double r, const double knots[][2],
                                             double a, double b);

// The search of a bisection: the bracket [a, b], the tolerances, the count
// of halvings allowed (in) and done (out), and the root found.
struct BisectionSearch {
  double a, b;
  double tolF, tolX;
  int *iterations;
  double *root;
};

// CDS j of the bootstrap while its knot is searched: C the part of its value
// on [0, T[kPrev]], the knots (knot j is written), its spread s, the
// payment-date indices kNew of its maturity and kPrev of the maturity before,
// the short rate r, the loss given default lgd and the payment dates T.
struct CdsKnotSearch {
  double C;
  double (*knots)[2];
  int j;
  double s;
  int kNew, kPrev;
  double r, lgd;
  const double *T;
};

// Bisection of f on [a, b]: at most *iterations halvings. Returns 1 when
// |f(m)| <= tolF, 2 when the relative width (m - a) / m < tolX (both with
// *iterations set to the halvings done), 0 when the halvings run out (count
// and root keep their last values). *root is the last midpoint. Raises
// std::logic_error when f(a) f(b) >= 0, then when a > b or a tolerance is
// negative.
typedef double (*BisectionF6D)(double x, double p1, double p2, double p3, int k, const double *T);
int bisectionPtrF6D(BisectionF6D f, double p1, double p2, double p3, int k, const double *T,
                    const BisectionSearch &search);
typedef double (*BisectionF10bD)(double x, const CdsKnotSearch &cds);
int bisectionPtrF10bD(BisectionF10bD f, const CdsKnotSearch &cds, const BisectionSearch &search);

// Premium leg minus protection leg, (F + A) spread - lgd P, and the fair
// spread lgd P / (A + F), of a CDS of maturity T with premium dates T[0] = 0,
// T[1..n] on a hazard function of PIECEWISE_NUMBER + 1 knots. P runs from 0
// to the first knot at or after T (the knot scan stops at the last knot);
// A is the accrued premium, (t - T[j-1]) on each premium period (T[j-1], T[j]].
double cds_pricing(double lgd, double T, double spread, double r, const double *dates, int n,
                   const double knots[][2]);
double cds_quote(double lgd, double T, double r, const double *dates, int n,
                 const double knots[][2]);

// The index j in 1..n with T[j] = t exactly, or 0.
int getT_index(double t, const double *T, int n);
// Value of the first CDS (maturity T[k], spread s) under the flat intensity x.
double Interval1_gamma1Ti(double x, double s, double r, double lgd, int k, const double *T);
// Value of CDS cds.j with knot j set to (T[kNew], x); C is the part of its
// value on [0, T[kPrev]], which knot j does not change.
double Interval_gamma(double x, const CdsKnotSearch &cds);

// The limits of each bisection of a calibration: the tolerances tolF and
// tolX, and at most maxIter halvings.
struct BisectionLimits {
  double tolF, tolX;
  int maxIter;
};

// Bootstraps the knots (PIECEWISE_NUMBER + 1 rows, output) from nQ quotes
// (maturity, spread), maturities increasing and each one of the payment
// dates T[1..nT] (T[0] = 0): knot 0 = (0, x_1), knot j = (M_j, x_j), each x_j
// in [0, 1] making CDS j worth 0 given the knots before; knots after nQ stay
// (0, 0). Returns 0; COMPUTATION_FAILED after a message when nQ is not in
// 1..PIECEWISE_NUMBER or when a bisection runs out of iterations
// ("Bisection Method failed! (<maxIter> iters)"). The bisection and f_Sum
// errors (a spread that no intensity in [0, 1] matches, a maturity that is
// not a payment date) are raised as std::logic_error.
int cds_plini_cali(double r, double lgd, int nT, const double *T, int nQ, const double quotes[][2],
                   double knots[][2], const BisectionLimits &limits);

#endif
