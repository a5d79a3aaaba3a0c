// The pricing BS1D_PAD: path-dependent options (lookback, Asian,
// moving-average) under the one-dimensional Black-Scholes model, and what
// its methods share: the inputs, the guards of the Asian methods and the
// analytic fallback for a fixed-strike Asian option with a non-positive
// effective strike.
#ifndef QUORVEL_MOD_BS1D_BS1D_PAD_BS1D_PAD_H
#define QUORVEL_MOD_BS1D_BS1D_PAD_BS1D_PAD_H

#include <vector>

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_complex.h"
#include "mod/BS1D/bs1d.h"
#include "opt/PAD/PAD.h"

extern Pricing BS1D_PAD_pricing;
extern PricingMethod *BS1D_PAD_methods[];
extern DynamicTest *BS1D_PAD_tests[];

// Number of failed compatibility tests: current date not before maturity, a
// running minimum above the spot, a spot above the running maximum.
int BS1D_PAD_ChkMix(Option *opt, Model *mod);

// Values of the option's path-functional flag.
enum Bs1dPadPathKind { BS1D_PAD_MINIMUM = 0, BS1D_PAD_MAXIMUM = 1, BS1D_PAD_AVERAGE = 2 };

// What the methods of the family read: the model's inputs, the maturity,
// the time to maturity and the cost of carry b = r - q, the payoff and path
// records and the option's flags.
struct Bs1dPadInputs {
  double S, sigma, r, q, t, T, tau, b;
  NumFunc_2 *payoff, *path;
  int kind, american;

  // Strike of a fixed-strike payoff.
  double K() const { return kPadPayoffStrike(payoff->Par); }
  // The family gives no slot where a position's type differs between its
  // records (the starting date shares position 0 with integer counts), nor
  // for the maturity (a count of years in one option): these stay raw.
  double starting_date() const {
    const VAR &v = path->Par[PAD_PATH_DEP_STARTING_DATE];
    return v.Vvalue.V_DOUBLE;  // raw: no family slot (see above)
  }
  // Running value of the path functional (average, maximum or minimum).
  double running() const { return kPadPathDepValue(path->Par); }
  bool fixed_call() const { return payoff->Compute == Call_OverSpot2; }
  bool fixed_put() const { return payoff->Compute == Put_OverSpot2; }
  bool floating_call() const { return payoff->Compute == Call_StrikeSpot2; }
  bool floating_put() const { return payoff->Compute == Put_StrikeSpot2; }
};

inline Bs1dPadInputs bs1d_pad_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  Bs1dPadInputs in;
  in.S = m.S;
  in.sigma = m.sigma;
  in.r = m.r;
  in.q = m.q;
  in.t = m.t0;
  in.T = opt[PAD_MATURITY].Vvalue.V_DOUBLE;  // raw: no family slot (its type varies)
  in.tau = in.T - in.t;
  in.b = in.r - in.q;
  in.payoff = kPadPayoff(opt);
  in.path = kPadPathDep(opt);
  in.kind = kPadPathKind(opt);
  in.american = kPadExercise(opt);
  return in;
}

// Price and delta of a fixed-strike Asian option whose effective strike
// k_eff is not positive (the option ends in the money for sure): 0 and 0
// for a put; for a call the discounted forward of the effective spot s_eff
// minus k_eff, with the delta taken with respect to the spot. Returns 0.
int BS1D_PAD_Analytic_KemnaVorst_lib(NumFunc_2 *payoff, double *price, double *delta, double s_eff,
                                     double k_eff, double g, double tau, double r, double q);

// Effective quantities of a fixed-strike Asian option: the elapsed fraction
// g of the averaging window, the effective strike K - g A and the effective
// spot (1 - g) S.
struct Bs1dPadAsian {
  double g, k_eff, s_eff;
};

// What the guards tell a fixed-strike Asian method: compute, or return the
// code they give (after a refusal, or with the fallback's price and delta
// written).
constexpr int BS1D_PAD_COMPUTE = -1;

// Which text announces the analytic fallback.
enum Bs1dPadMethodKind { BS1D_PAD_APPROXIMATION, BS1D_PAD_MONTE_CARLO };

// Refuses a current date before the averaging window's start ("T_0 < t_0,
// untreated case", 1). Returns 0 when the window has started.
int bs1d_pad_window_started(const Bs1dPadInputs &in);

// The guards of the fixed-strike Asian methods: the window's start, then
// the effective quantities, then the analytic fallback when the effective
// strike is not positive (price and delta written). Returns
// BS1D_PAD_COMPUTE, with *eff filled, when the method computes.
int bs1d_pad_fixed_asian_guards(const Bs1dPadInputs &in, Bs1dPadMethodKind kind, double *price,
                                double *delta, Bs1dPadAsian *eff);

// Growth factor of the continuous average over the residual period: the
// mean of the normalised average Y, (exp(beta) - 1)/beta with beta = (r - q)
// tau, and 1 when r and q are equal.
double bs1d_pad_average_growth(double r, double q, double tau);

// Put of a fixed-strike Asian option from the call of the same inputs by
// parity on the continuous average: price_put = price_call + k_eff D -
// s_eff D F, delta_put = delta_call - D F (D = exp(-r tau), F the growth
// factor above). The deltas are with respect to s_eff.
void bs1d_pad_asian_put_by_parity(double *price, double *delta, double s_eff, double k_eff,
                                  double tau, double r, double q);

// The most time nodes of the Lord bounds' Gauss-Legendre rules over the
// residual period: the rule's set-up grows as the square of its nodes, and
// past this count it takes over a minute.
constexpr int kBs1dPadLordMaxNodes = 30000;

// 0 when the Lord bound named method, at per_year time nodes a year over the
// residual period tau, needs at most kBs1dPadLordMaxNodes of them; otherwise
// a message with the maturity range and COMPUTATION_FAILED.
int bs1d_pad_lord_nodes_check(const char *method, int per_year, double tau);

// 0 when the spread sigma sqrt(tau) of the log-price is at most max_spread,
// the largest that what (the bound, the grid) of the named method resolves;
// otherwise a message with the residual maturity range at this volatility
// and COMPUTATION_FAILED.
int bs1d_pad_spread_check(const char *method, const char *what, double max_spread,
                          const Bs1dPadInputs &in);

// 0 when the call c on the continuous average of spot s_eff and strike
// k_eff over in.tau lies within its bounds: at least the discounted excess
// of the expected average over the strike (Jensen), at most the discounted
// expected average, both within 1e-4 of the latter; otherwise a message that
// names method and COMPUTATION_FAILED. A transform inverted far from its
// accurate range (the Laplace inversions at a long maturity priced a deep
// in-the-money call at 1e-9) falls outside them.
int bs1d_pad_continuous_call_check(const char *method, double c, const Bs1dPadAsian &eff,
                                   const Bs1dPadInputs &in);

// The shared course of the fixed-strike Asian approximations: the guards
// (with the fallback when k_eff <= 0), then call(in, eff, &price, &delta)
// for the call, then the put by parity unless the payoff is the call's; the
// results go to "Price" and "Delta". call returns 0 or an error index (the
// results are then untouched). A method whose average is not the continuous
// one passes continuous_parity false and prices the put itself.
template <class CallFn>
int bs1d_pad_fixed_asian_run(void *Opt, void *Mod, PricingMethod *met, CallFn call,
                             bool continuous_parity = true) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_APPROXIMATION, price, delta, &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  double p = 0, d = 0;
  const int status = call(in, eff, &p, &d);
  if (status != 0) return status;
  if (continuous_parity) {
    if (const int err = bs1d_pad_continuous_call_check(met->Name, p, eff, in)) return err;
  }
  if (continuous_parity && !in.fixed_call())
    bs1d_pad_asian_put_by_parity(&p, &d, eff.s_eff, eff.k_eff, in.tau, in.r, in.q);
  *price = p;
  *delta = d;
  return 0;
}

// Option check of the fixed-strike Asian approximations: 0 (accepted) for
// "AsianCallFixedEuro" and "AsianPutFixedEuro".
inline constexpr QuorvelAccepts bs1d_pad_fixed_asian_option =
    quorvel_accepts({"AsianCallFixedEuro", "AsianPutFixedEuro"});

// Levy's approximation: the normalised average replaced by the lognormal
// variable with its first two moments. Call price and delta (with respect to
// s_eff) whatever the payoff. Returns 0.
int Levy_FixedAsian(NumFunc_2 *payoff, double *price, double *delta, double s_eff, double k_eff,
                    double tau, double r, double q, double sigma);

// Black-Scholes price and delta at elapsed time t of a fixed-strike Asian
// option on the continuous average over [0, T], whose average over [0, t]
// is A, with spot s, continuous rate r, dividend yield q and volatility
// sigma: Levy's lognormal approximation of the remaining average with the
// effective strike K' = K - (t/T) A (K the payoff's "Strike") and the
// scaled spot l = (1 - t/T) s. A put (a payoff other than Call_OverSpot2)
// follows from the call by parity; K' <= 0 gives the sure-exercise value.
// The delta is with respect to l, except for K' <= 0 where it is with
// respect to s. Needs t < T. Returns 0.
int Ap_FixedAsian_BlackScholes(NumFunc_2 *payoff, double *price, double *delta, double s, double A,
                               double t, double T, double r, double q, double sigma);

// Thompson's lower bound: the integrand at time u for the spot value S_x.
double intlowerbound(double u, double S_x, double k_eff, double beta, double v);

// Thompson's upper bound: the integrand at time a and Brownian value x
// (first) and its part m N(m/sd) (second).
struct Bs1dPadUpperValue {
  double value, second;
};
Bs1dPadUpperValue f_upper(double S_x, double k_eff, double beta, double v, double a, double x);
// f_upper at (u^2, y u) times n(y) 2 u: the integrand after the
// substitution a = u^2 (the second value passed through).
Bs1dPadUpperValue f_uppervw(double S_x, double k_eff, double beta, double v, double u, double y);

// Laplace transform in the Geman-Yor time h of the normalised call value
// E[(A_h - k)+], A_h the time integral of exp(2 (W_u + nu u)) over [0, h].
dcomplex fnRf_3_as(dcomplex lambda, double k, double nu);

// Fourier inversion in the log-strike kappa of the double Laplace-Fourier
// transform at the Laplace point lambda, by an Euler sum over the partial
// sums nF to last = nF + 15 with constant A: for the price, and (A fixed at
// 22.4) for the delta.
dcomplex infasia(int nF, int last, dcomplex lambda, double kappa, double r, double sigma, double A);
dcomplex infDeltaasia(int nF, int last, dcomplex lambda, double kappa, double r, double sigma);

// k-th raw moment of ln I_tau, I_tau the time integral over [0, tau] of
// S_u/S_0 with volatility sigma and carry b.
double MomentiLnAbWh(int k, double tau, double sigma, double b);

// Lord's bounds. The enumerations of their "Conditioning Method".
extern QuorvelEnum ComputationMethodLow;
extern QuorvelEnum ComputationMethodUp;
// The market of the upper bound's pieces: the spot value S_x, the
// effective strike K, the residual maturity tau, the rates r and q and the
// volatility sigma.
struct Bs1dPadLordMarket {
  double S_x, K, tau, r, q, sigma;
};
// The upper bound's pieces, for a scale a, a normal value z and the market
// m:
//  - the shifted lognormal Y(t, z) that stands for the asset at date t;
double cond_init_lord(double t, double z, double a, const Bs1dPadLordMarket &m);
//  - Y(u, z)/K;
double mu1_lord(double u, double a, double z, const Bs1dPadLordMarket &m);
//  - the time integral of Y(t, z) minus K tau, and the level z where it
//    vanishes;
double f3_lord(double z, double a, const Bs1dPadLordMarket &m);
double Gamma1_lord(double a, const Bs1dPadLordMarket &m);
//  - the integrand at the root time x (the date is x^2) and the normal
//    value y of the Brownian motion there, for the level z;
double g5(double x, double y, double a, double z, const Bs1dPadLordMarket &m);
//  - the bound itself at the level z.
double UB1_lord(double a, double z, const Bs1dPadLordMarket &m);
// Gauss-Legendre double sum over nx nodes on [xa, xb] and ny on [ya, yb] of
// f(x, y, a, z, m) (g5's arguments); 0 when nx or ny is below 1.
using Bs1dPadLordIntegrand = double (*)(double, double, double, double, const Bs1dPadLordMarket &);
struct Bs1dPadLordBox {
  double xa, xb, ya, yb;
};
double integrale_double4_lord(int nx, int ny, Bs1dPadLordIntegrand f, const Bs1dPadLordBox &box,
                              double a, double z, const Bs1dPadLordMarket &m);
// Gauss-Legendre sum over n nodes x on [xa, xb] of f(x, a, z, m) (the
// arguments after x passed through, as for mu1_lord); 0 when n is below 1.
using Bs1dPadLordIntegrand1 = double (*)(double, double, double, const Bs1dPadLordMarket &);
double integrale3_lord(int n, Bs1dPadLordIntegrand1 f, double xa, double xb, double a, double z,
                       const Bs1dPadLordMarket &m);
// The level scans of the bounds: from x, step x up by 1 while x < 1000 and
// f(x) has the sign of f(x_ref); returns x (the second form passes p to
// f). A start so far below 1000 that the unit step cannot reach it stops
// after a million steps with a message.
double bornage_nu_lord(double (*f)(double), double x, double x_ref);
double bornage2_lord(double (*f)(double, void *), void *p, double x, double x_ref);
// Bisection between lo and hi: the end whose value has the sign of f(mid)
// moves to mid, until hi - lo <= 1e-8; returns the midpoint (the second
// form passes p to f). Non-finite ends stop at a cap with a message.
double dichotomie_lord(double (*f)(double), double lo, double hi);
double dichotomie2_lord(double (*f)(double, void *), void *p, double lo, double hi);
// The quadratic fit of the bound in the scale: M gets the rows (a_i^2,
// a_i, 1) and y the bounds at a1, a2, a3 (each at its own level).
void init1_lord(double M[][3], double y[], double a1, double a2, double a3,
                const Bs1dPadLordMarket &m);
// Determinant (expansion along the last row), the minor without row i and
// column j, and Cramer's rule for n <= 3 on matrices of rows of three
// doubles. cramer_lord returns 0, or COMPUTATION_FAILED after the message
// "\n => Determinant nul, pas de solutions \n" when the determinant is 0
// (x untouched).
double det_lord(const double M[][3], int n);
void comatrices_lord(const double M[][3], double minor[][3], int i, int j, int n);
int cramer_lord(const double M[][3], const double y[], double x[], int n);

// Zhang's expansion of a continuous-average Asian option on its 100 x 100
// Crank-Nicolson grid: the fixed-strike option with the effective spot and
// strike (delta with respect to s_eff), and the floating-strike option
// averaged from the current date (delta with respect to S). A put of the
// fixed strike and a call of the floating strike follow by parity. Return
// 0, or UNTREATED_CASE (after a message, nothing written) when the state
// value lies outside the grid.
int Zhang_FixedAsian(NumFunc_2 *payoff, double *price, double *delta, double s_eff, double k_eff,
                     double tau, double r, double q, double sigma);
int Zhang_FloatingAsian(NumFunc_2 *payoff, double *price, double *delta, double S, double tau,
                        double r, double q, double sigma);

// The option on the average of n dates as one on a basket of n + 1
// lognormal terms Eps_i X_i exp(sqrt(tau) Sigma_i Y_i - tau Sigma_i^2 / 2)
// (i = 0 the strike, Sigma_0 = 0), the Y_i = (R Z)_i the Brownian values at
// the dates, normalised, with R the Cholesky factor of their correlation
// sqrt(min(a, b)/max(a, b)) (row a: 1/sqrt(a) on its first a entries).
struct AsianBasket {
  int n = 0;
  double root_tau = 0;
  std::vector<double> X, Eps, Sigma, inv_root;  // indices 0..n; inv_root_i = 1/sqrt(i)
  // Row products R_i . u for i = 0..n (row 0 is zero) of v's first n + 1 entries.
  void rows(const std::vector<double> &v, std::vector<double> &p) const;
  // Euclidean norm of v's first n + 1 entries.
  double norm(const std::vector<double> &v) const;
};
// The basket of the call (put != 0: put) with effective spot s and strike k:
// X_0 = k exp(-r tau), X_i = (s/n) exp((r - q) i tau/n - r tau), Eps_0 = -1
// and Eps_i = 1 for the call (signs reversed for the put), Sigma_i =
// sigma sqrt(i/n).
AsianBasket asian_basket(int put, int n, double sigma, double s, double r, double q, double k,
                         double tau);
// For v = (u_0..u_n, d): minus the value of exercising on the half-space
// {<u, Z>/|u| >= -d}, - sum_i Eps_i X_i N(sqrt(tau) Sigma_i (R_i . u)/|u| +
// d), and its gradient in v (n + 2 entries).
double Cost(const AsianBasket &B, const std::vector<double> &v);
void Gradcost(const AsianBasket &B, const std::vector<double> &v, std::vector<double> &grad);

// Lower bound of the fixed-strike Asian call (put != 0: put) on the average
// of the n dates i tau/n, i = 1..n, from the effective spot s and strike k:
// the best half-space exercise over the driving normals of the basket. The
// delta is with respect to s. Returns 0, MEMORY_ALLOCATION_FAILURE, or
// COMPUTATION_FAILED for n < 1 or a result that is not finite.
int lower_asian(int put, int n, double sigma, double s, double r, double q, double k, double tau,
                double &price, double &delta);
// Upper bound of the same option: for each date j, conditioning on the
// Brownian value L at j, the price of exercising when L is beyond the level
// where the average's conditional mean equals the strike (the level by
// bracket expansion and bisection), plus the expectation over L of what
// that leaves out at most given the conditional mean and variance of the
// average, (sqrt(d^2 + s^2) - |d|)/2 (d the mean less the strike, s^2 the
// variance); the smallest over the dates. The delta is that bound's
// derivative in s with the date and level held. Returns 0,
// MEMORY_ALLOCATION_FAILURE, or COMPUTATION_FAILED for n < 1 or a result
// that is not finite.
int upper_asian(int put, int n, double sigma, double s, double r, double q, double k, double tau,
                double &price, double &delta);

// Exercise types of the dynamic-programming Asian scheme.
enum Bs1dPadBhblType {
  BHBL_AMERICAN_CALL = 1,
  BHBL_AMERICAN_PUT = 2,
  BHBL_EUROPEAN_CALL = 3,
  BHBL_EUROPEAN_PUT = 4
};
// Value one monitoring date before maturity of the option on the average of
// l dates (exercise type as above), at the spot s of that date whose
// running average over the l - 2 dates before it is a; dt the period, the
// strike effective. American types take the better of holding and
// exercising on the average of the l - 1 dates so far.
double vnMoinsUn(int l, int type, double s, double a, double sigma, double r, double q,
                 double strike, double dt);
// Bilinear coefficients (of 1, s, a and s a; four per cell, cell (i, j) at
// 4 (i na + j)) of the values V (at i (na + 1) + j) on the grid of ns + 1
// spot points s and na + 1 average points a.
void solve(int ns, int na, const double *s, const double *a, double *coef, const double *V);

// Fixed-strike lookback put (Conze-Viswanathan) on the running minimum m.
int Fixed_PutLookback_ConzeWiswanathan(double *price, double *delta, double S, double m, double K,
                                       double tau, double r, double q, double sigma);

// Below this |b| tau the lookback formulas take their b = 0 forms: the
// general forms divide by b and lose every digit as b goes to 0, while the
// b = 0 forms differ from the exact value by O(b tau).
constexpr double BS1D_PAD_ZERO_CARRY = 1e-8;

// One sample of the exact simulation of the continuous average: *Y the time
// average over [0, tau] of the log-price drift-diffusion (mu = r - q -
// sigma^2/2) and *W an unbiased random weight (Poisson-sampled product
// estimator with intensity K0 and constant M0), drawn from generator gen.
void UnbiaisedEstimator(int gen, double *Y, double *W, double r, double sigma, double tau, double q,
                        double K0, double M0);

// What payoff_func reads: the rate first, then the option's payoff record.
struct PadMovingAveragePayoff {
  double r;
  NumFunc_2 *payoff;
};
// payoff(x, y) exp(-time r) for the record par (a PadMovingAveragePayoff).
double payoff_func(void *par, double x, double y, double time);

// The method records, in menu order.
extern PricingMethod BS1D_PAD_MC_FloatingAsian_Standard;
extern PricingMethod BS1D_PAD_CF_Fixed_CallLookBack;
extern PricingMethod BS1D_PAD_CF_Fixed_PutLookBack;
extern PricingMethod BS1D_PAD_CF_Floating_CallLookBack;
extern PricingMethod BS1D_PAD_CF_Floating_PutLookBack;
extern PricingMethod BS1D_PAD_AP_FixedAsian_Laplace;
extern PricingMethod BS1D_PAD_AP_FixedAsian_LaplaceFourier;
extern PricingMethod BS1D_PAD_AP_FixedAsian_Levy;
extern PricingMethod BS1D_PAD_AP_FixedAsian_TurnbullWakeman;
extern PricingMethod BS1D_PAD_AP_FixedAsian_Stratified_Lognormal;
extern PricingMethod BS1D_PAD_AP_FixedAsian_MilevskyPosner;
extern PricingMethod BS1D_PAD_AP_FixedAsian_ThompsonLow;
extern PricingMethod BS1D_PAD_AP_FixedAsian_ThompsonUp;
extern PricingMethod BS1D_PAD_AP_FixedAsian_LordLow;
extern PricingMethod BS1D_PAD_AP_FixedAsian_LordUp;
extern PricingMethod BS1D_PAD_AP_FixedAsian_FusaiTagliani;
extern PricingMethod BS1D_PAD_AP_FixedAsian_FusaiMeucci;
extern PricingMethod BS1D_PAD_AP_FixedAsian_Zhang;
extern PricingMethod BS1D_PAD_AP_FloatingAsian_Zhang;
extern PricingMethod BS1D_PAD_AP_FixedAsian_CarmonaDurlemann;
extern PricingMethod BS1D_PAD_MC_FixedAsian_Glassermann;
extern PricingMethod BS1D_PAD_MC_FixedAsian_Stratification;
extern PricingMethod BS1D_PAD_MC_FixedAsian_StratificationAdaptive;
extern PricingMethod BS1D_PAD_MC_FixedAsian_RobbinsMonro;
extern PricingMethod BS1D_PAD_MC_FixedAsian_Exact;
extern PricingMethod BS1D_PAD_TR_Babbs_Call;
extern PricingMethod BS1D_PAD_TR_Babbs_Put;
extern PricingMethod BS1D_PAD_MC_MovingAverage_BernhartTankovWarin;
extern PricingMethod BS1D_PAD_FD_FixedAsian_RodgerShi;
extern PricingMethod BS1D_PAD_FD_FixedAsian_RodgerShi2;
extern PricingMethod BS1D_PAD_FD_ExplicitLookback;
extern PricingMethod BS1D_PAD_MC_FixedAsian_KemnaVorst;
extern PricingMethod BS1D_PAD_MC_LookBackMax_Andersen;
extern PricingMethod BS1D_PAD_MC_LookBackMin_Andersen;
extern PricingMethod BS1D_PAD_TR_Asian_FSG;
extern PricingMethod BS1D_PAD_TR_Asian_SingularPointsSup;
extern PricingMethod BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer;

#endif
