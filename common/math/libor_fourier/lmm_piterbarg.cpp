/*
 * Prices European swaptions, caps and floors by turning a swap or LIBOR rate into a displaced rate
 * with one effective skew and a square-root variance. A pricer first sets the mode and the swap
 * indices, then averages the skew, then the volatility (which needs the skew), then loads the
 * variance inputs and runs one Fourier integral per option. The integration callbacks receive only
 * a number and the model pointer, so the swap, expiry and variance inputs reach them through
 * file-level variables. Those must therefore be set in that order before an integral starts, and
 * two prices cannot be computed concurrently.
 */
#include "common/math/libor_fourier/lmm_piterbarg.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "kova/kova_func.h"
#include "kova/kova_ode.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_specfun.h"

// Working values of the pricers, read by the averaging integrands, the
// Fourier integrand and the Riccati right-hand side. One price at a time.
static int n_swap = 0, m_swap = 0;    // swap of the price being computed
// Written by SwapRate_skew_avg and SwapRate_vol_avg from their own arguments, so these can be
// called directly without disturbing the swap that riccati_rhs reads from n_swap and m_swap.
static int _n_swap = 0, _m_swap = 0;  // swap of the averaging integrands
static int FlagClosedFormula = 0;     // 0 averaged volatility, else time-dependent
static double T = 0.0, SpeedReversionVar = 0.0, LongTermVar = 0.0, InitialVar = 0.0;
static double VolVar = 0.0, log_Dzeta_Kstar = 0.0, u_st = 0.0;
// The Fourier integrand can only return a number, so a failed step is remembered here;
// displaced_value clears it before the integral and tests it afterwards.
static int ode_failed = 0;  // set when a Riccati step did not reach its end

namespace {

constexpr double kRiccatiTol = 3.1622776601683795e-05;  // 10^-4.5
constexpr int kRiccatiSteps = 150;
constexpr int kMaxHalvings = 200;

// Returning NaN lets a pricer report and leave in one statement; averages and SetLmmPiterbarg
// ignore the value and return false or null instead.
double refuse(int *status, const char *why) {
  Fprintf(0, "%s\n", why);
  if (status != nullptr) *status = COMPUTATION_FAILED;
  return NAN;
}

// log(1 + q) / q, 1 at q = 0.
double log1p_over(double q) { return std::fabs(q) < 1e-12 ? 1.0 - 0.5 * q : std::log1p(q) / q; }

// sinh(theta s) / theta, s at theta = 0.
double sinh_over(double theta, double s) { return theta == 0.0 ? s : std::sinh(theta * s) / theta; }

const LmmPiterbarg *as_model(void *p) { return static_cast<const LmmPiterbarg *>(p); }

// Reads the swap from _n_swap and _m_swap, which must be set before any integration that uses this
// function.
double lambda2(double t, void *p) {
  const double l = SwapRate_vol(as_model(p), _n_swap, _m_swap, t);
  return l * l;
}

// Integrand of J: lambda(s)^2 sinh(theta s) / theta.
double lambda2_sinh(double s, void *p) { return lambda2(s, p) * sinh_over(as_model(p)->theta, s); }

// Weight of the effective skew: lambda(t)^2 (v(t) + eta^2 exp(-theta t) J(t)).
double skew_weight(double t, const LmmPiterbarg *model) {
  // Both inner integrals restart from 0 at each outer point, so the skew averaging is a nested
  // quadrature whose cost grows with the product of the step counts. With eta = 0 and a constant
  // volatility the weight is proportional to t: skews close to expiry count more than early ones.
  KovaFunc fv = {lambda2, const_cast<LmmPiterbarg *>(model)};
  KovaFunc fj = {lambda2_sinh, const_cast<LmmPiterbarg *>(model)};
  const double v = kova_integration(&fv, 0.0, t, 20, "simpson");
  const double J = kova_integration(&fj, 0.0, t, 20, "simpson");
  const double eta = model->eta;
  return lambda2(t, const_cast<LmmPiterbarg *>(model)) *
         (v + eta * eta * std::exp(-model->theta * t) * J);
}

double skew_weight_f(double t, void *p) { return skew_weight(t, as_model(p)); }

double skew_weighted_f(double t, void *p) {
  return skew_weight(t, as_model(p)) * SwapRate_skew(as_model(p), _n_swap, _m_swap, t);
}

// Riccati right-hand side of the time-dependent characteristic function, in
// the time to expiry tau: the volatility is read at T - tau.
void riccati_rhs(int, double tau, const double *y, double *yp, void *p) {
  // tau = 0 is the expiry and tau = T is today, so the volatility curve is walked backward. The
  // swap comes from n_swap and m_swap here, not from the averaging pair.
  const double l = SwapRate_vol(as_model(p), n_swap, m_swap, T - tau);
  const double a = u_st * u_st + 0.25;
  yp[0] = 0.5 * (VolVar * y[0]) * (VolVar * y[0]) - SpeedReversionVar * y[0] - 0.5 * l * l * a;
}

// The characteristic function at u (real: a = u^2 + 1/4) of the current mode.
double charact_func(const LmmPiterbarg *model, double u) {
  // a is (1/2 + iu)(1/2 - iu), the transform taken on the line of real part 1/2. It keeps the
  // function real and even in u, and a is at least 1/4, so func_to_intg can divide by it.
  const double a = u * u + 0.25;
  if (FlagClosedFormula == 0) {
    const double th = SpeedReversionVar, ev = VolVar;
    const double d = std::sqrt(th * th + ev * ev * a);
    // With no mean reversion and no variance volatility s would be 0 and divide below; the
    // variance then stays at InitialVar and the result is the lognormal one.
    if (th + d == 0.0) return std::exp(-0.5 * a * T * InitialVar);
    // theta - d, g and the logarithm written without dividing by eta^2, so
    // that a small (or zero) variance volatility keeps its digits.
    const double x = std::exp(-T * d);
    // s replaces the difference theta - d through theta - d = -eta^2 a / s. With eta = 0 and theta
    // = 1, d = 1, s = 2, g = 0 and B = -(1 - x) a / 2, with no 0 / 0.
    const double s = th + d;
    const double g = -ev * ev * a / (s * s);
    const double B = (1.0 - x) * (-a / s) / (1.0 - g * x);
    // 1 + q equals (1 - g x) / (1 - g), the argument of the usual logarithm; log1p_over(q) keeps
    // it accurate when g is tiny.
    const double q = g * (1.0 - x) / (1.0 - g);
    const double Acoef =
        th * LongTermVar * (-a * T / s + 2.0 * a * (1.0 - x) / (s * s * (1.0 - g)) * log1p_over(q));
    return std::exp(B * InitialVar + Acoef);
  }
  return CharactFunc_TimeDep_RK4(model, u);
}

double func_to_intg(double u, void *p) {
  const double a = u * u + 0.25;
  return std::cos(u * log_Dzeta_Kstar) * charact_func(as_model(p), u) / a;
}

// Steps 5 to 8 of the swaption: the option on the displaced rate, V / |beta|,
// with the variance inputs already in the file-level state.
double displaced_value(const LmmPiterbarg *model, int sign, double S0, double K, double beta) {
  // The option is valued on Y = beta S + (1 - beta) S0, which also starts at S0, and S - K = (Y -
  // Kstar) / beta. A negative beta reverses the inequality, so a call on S becomes a put on Y.
  // With S0 = 0.05, K = 0.04 and beta = 0.5, Kstar = 0.045, and the intrinsic 0.005 divided by 0.5
  // gives back 0.01.
  const int e = beta >= 0.0 ? sign : -sign;
  const double Kstar = beta * K + (1.0 - beta) * S0;
  double C;
  if (Kstar <= 0.0) {
    C = S0 - Kstar;  // the displaced rate stays positive: the call is a forward
  } else {
    // func_to_intg reads this value, so it must be set before the integration; the branch above
    // keeps the logarithm's argument positive.
    log_Dzeta_Kstar = std::log(S0 / Kstar);
    ode_failed = 0;
    KovaFunc f = {func_to_intg, const_cast<LmmPiterbarg *>(model)};
    double I = 0.0, abserr = 0.0;
    int neval = 0;
    kova_integration_qag(&f, 0.0, INFINITY, 1e-5, 1e-5, 1000, &I, &abserr, &neval);
    if (ode_failed) return NAN;
    C = S0 * (1.0 - std::sqrt(Kstar / S0) * I / M_PI);
  }
  // Puts come from parity, C - S0 + Kstar. In the branch where Kstar is not positive this gives
  // exactly 0.
  const double V = e == 1 ? C : C - S0 + Kstar;
  return V / std::fabs(beta);
}

// The variance inputs of the characteristic function (step 5).
void set_variance_inputs(double Texp, double beta, double lambda_mean, double theta, double eta,
                         double long_term, double initial) {
  // In mode 1 riccati_rhs already applies the volatility, so scaling by the average as well would
  // count it twice. FlagClosedFormula must hold the current mode before this call.
  const double lstar = FlagClosedFormula == 1 ? 1.0 : lambda_mean;
  T = Texp;
  SpeedReversionVar = theta;
  // Multiplying a square-root variance by c^2 multiplies its volatility by c, hence the squares
  // here and the plain factor in VolVar. With beta = 0.5, lambda 0.2, eta = 1 and initial = 1, c =
  // 0.1, InitialVar = 0.01 and VolVar = 0.1.
  LongTermVar = (lstar * beta) * (lstar * beta) * long_term;
  InitialVar = (lstar * beta) * (lstar * beta) * initial;
  VolVar = std::fabs(beta) * lstar * eta;
}

// Effective skew and volatility of the swap n .. m; false after a message
// when they are not usable.
bool averages(const LmmPiterbarg *model, int n, int m, double *beta, double *lambda, int *status) {
  *beta = SwapRate_skew_avg(model, n, m);
  // displaced_value divides by beta, so 0 is refused; a zero volatility shows up here as NaN from
  // the 0 / 0 in SwapRate_skew.
  if (!std::isfinite(*beta) || *beta == 0.0) {
    refuse(status,
           "LIBOR stochastic volatility: the effective skew of the swap rate is 0 or not defined "
           "(zero volatility?)");
    return false;
  }
  *lambda = SwapRate_vol_avg(model, n, m, *beta);
  if (!std::isfinite(*lambda)) {
    refuse(status, "LIBOR stochastic volatility: the effective volatility is not defined");
    return false;
  }
  return true;
}

}  // namespace

LmmPiterbarg *SetLmmPiterbarg(int from_file, char *filename, int n_factors, const KovaMat *skews,
                              const KovaMat *vols, double flat_rate, double delta, double T_end,
                              double theta, double eta, int *status) {
  if (status != nullptr) *status = 0;
  auto fail = [status](const char *why) -> LmmPiterbarg * {
    refuse(status, why);
    return nullptr;
  };
  // The negated comparison also rejects a NaN delta.
  if (!(delta > 0.0) || !std::isfinite(T_end) || !std::isfinite(theta) || !std::isfinite(eta))
    return fail("LIBOR stochastic volatility: delta must be positive and the parameters finite");
  const double nd = std::round(T_end / delta);
  if (!(nd >= 1.0)) return fail("LIBOR stochastic volatility: the tenor holds no date");
  // Bounds the count before it is converted to int and used as a size.
  if (nd > 1e7) return fail("LIBOR stochastic volatility: too many tenor dates");
  if (n_factors < 1 || skews == nullptr || vols == nullptr || skews->m != 4 || vols->m != 4 ||
      skews->n != n_factors || vols->n != n_factors)
    return fail("LIBOR stochastic volatility: skews and volatilities must be 4 x factors");
  for (int k = 0; k < 4 * n_factors; k++)
    if (!std::isfinite(skews->array[k]) || !std::isfinite(vols->array[k]))
      return fail("LIBOR stochastic volatility: skews and volatilities must be finite");
  const int n = kova_iround(T_end / delta);
  // Checked before anything is allocated, so this exit has nothing to release.
  if (const int e = quorvel_check_budget(quorvel_size_bytes(std::size_t(n), sizeof(double)))) {
    if (status != nullptr) *status = e;
    return nullptr;
  }
  ZCMarketData *zc = new ZCMarketData;
  zc->filename = filename;
  if (const int e = SetInitYieldCurve(from_file, zc, flat_rate)) {
    // Two steps: the first releases what the curve record holds, the second the record itself.
    // FreeLmmPiterbarg does the same.
    DeleteZCMarketData(zc);
    delete zc;
    if (status != nullptr) *status = e;
    return nullptr;
  }
  LmmPiterbarg *model = new LmmPiterbarg;
  model->zc = zc;
  model->dates = kova_vect_create(n);
  // Index k stands for the date (k + 1) delta, so time 0 is not on the grid: delta = 0.5 puts 0.5,
  // 1 and 1.5 at indices 0, 1 and 2. Multiplying instead of adding up avoids accumulated rounding.
  for (int k = 0; k < n; k++) model->dates->array[k] = (k + 1) * delta;
  model->theta = theta;
  model->eta = eta;
  model->n_factors = n_factors;
  model->skews = kova_mat_copy(skews);
  model->vols = kova_mat_copy(vols);
  return model;
}

void FreeLmmPiterbarg(LmmPiterbarg **model) {
  if (model == nullptr || *model == nullptr) return;
  LmmPiterbarg *p = *model;
  kova_vect_free(&p->dates);
  if (p->zc != nullptr) {
    DeleteZCMarketData(p->zc);
    delete p->zc;
  }
  kova_mat_free(&p->skews);
  kova_mat_free(&p->vols);
  delete p;
  *model = nullptr;
}

// At t = Tj the value is b + d; for a positive c it tends to d far from the fixing, and a shapes
// the hump between.
double ParametricForm(double t, double Tj, const KovaMat *M, int k) {
  const double a = kova_mat_get(M, 0, k), b = kova_mat_get(M, 1, k);
  const double c = kova_mat_get(M, 2, k), d = kova_mat_get(M, 3, k);
  const double tau = Tj - t;
  return (a * tau + b) * std::exp(-c * tau) + d;
}

// A LIBOR rate stops moving once it has fixed, so its volatility is 0 after Tj; t = Tj itself
// still counts.
double LiborRate_vol(const LmmPiterbarg *model, int k, double t, double Tj) {
  return t <= Tj ? ParametricForm(t, Tj, model->vols, k) : 0.0;
}

double LiborRate_skew(const LmmPiterbarg *model, double t, double Tj) {
  return t <= Tj ? ParametricForm(t, Tj, model->skews, 0) : 0.0;
}

// Expects ascending dates and finds the first one at or after t, not an exact match: with dates
// 0.25 and 0.5, t = 0.3 gives index 1. Callers must test for the size before using the result as
// an index.
int indiceTimeGrid(const KovaVect *dates, double t) {
  for (int k = 0; k < dates->size; k++)
    if (t - dates->array[k] <= 1e-10) return k;
  return dates->size;
}

// The weights are taken from the initial curve and do not depend on t. They sum to 1, since the
// numerators telescope to den. Needs n < m and m a valid index, because P(T_m) is read.
double SwapRate_vol_k(const LmmPiterbarg *model, int n, int m, int k, double t) {
  const double *Tj = model->dates->array;
  const double den = BondPrice(model->zc, Tj[n]) - BondPrice(model->zc, Tj[m]);
  double s = 0.0;
  for (int j = n; j < m; j++) {
    const double w = (BondPrice(model->zc, Tj[j]) - BondPrice(model->zc, Tj[j + 1])) / den;
    s += w * LiborRate_vol(model, k, t, Tj[j]);
  }
  return s;
}

double SwapRate_vol(const LmmPiterbarg *model, int n, int m, double t) {
  double s = 0.0;
  for (int k = 0; k < model->n_factors; k++) {
    const double l = SwapRate_vol_k(model, n, m, k, t);
    s += l * l;
  }
  return std::sqrt(s);
}

// Projects the LIBOR skews on the swap rate's factor volatilities. For a one-period swap the
// single weight is 1, so num = den times the LIBOR's own skew and that skew comes back unchanged,
// which is the caplet case.
double SwapRate_skew(const LmmPiterbarg *model, int n, int m, double t) {
  const double *Tj = model->dates->array;
  double num = 0.0, den = 0.0;
  for (int k = 0; k < model->n_factors; k++) {
    const double l = SwapRate_vol_k(model, n, m, k, t);
    double s = 0.0;
    for (int j = n; j < m; j++)
      s += LiborRate_vol(model, k, t, Tj[j]) * LiborRate_skew(model, t, Tj[j]);
    num += l * s;
    den += l * l;
  }
  return num / ((m - n) * den);
}

// Numerator and denominator share the same weight and the same nodes, so a constant skew is
// returned unchanged up to rounding.
double SwapRate_skew_avg(const LmmPiterbarg *model, int n, int m) {
  _n_swap = n;
  _m_swap = m;
  const double Tn = model->dates->array[n];
  KovaFunc fw = {skew_weight_f, const_cast<LmmPiterbarg *>(model)};
  KovaFunc fwb = {skew_weighted_f, const_cast<LmmPiterbarg *>(model)};
  const double num = kova_integration(&fwb, 0.0, Tn, 30, "simpson");
  const double den = kova_integration(&fw, 0.0, Tn, 30, "simpson");
  return num / den;
}

// The first part is log E[exp(-c sigma^2 int z dt)] in closed form for z(0) = 1. It is 0 at sigma
// = 0 and falls as sigma grows, which is what the bisection in SwapRate_vol_avg relies on.
double Func_zero(double sigma, double c, double target, const LmmPiterbarg *model, int n) {
  const double Tn = model->dates->array[n], theta = model->theta, eta = model->eta;
  const double s = sigma * sigma * c;
  if (s == 0.0) return -target;
  const double g = std::sqrt(2.0 * eta * eta * s + theta * theta);
  const double e = std::exp(-Tn * g);
  const double D = 2.0 * g * e + (theta + g) * (1.0 - e);
  // (2 theta / eta^2) log(2 g / D), written without dividing by eta^2:
  // D / (2 g) - 1 = q = -(1 - e) eta^2 s / (g (theta + g)).
  const double q = -(1.0 - e) * eta * eta * s / (g * (theta + g));
  const double first = 2.0 * theta * (1.0 - e) * s / (g * (theta + g)) * log1p_over(q);
  return first - 2.0 * theta * Tn * s / (theta + g) - 2.0 * s * (1.0 - e) / D - target;
}

double SwapRate_vol_avg(const LmmPiterbarg *model, int n, int m, double beta_mean) {
  _n_swap = n;
  _m_swap = m;
  const double Tn = model->dates->array[n], theta = model->theta, eta = model->eta;
  // 2n steps; the first tenor date (n = 0) takes 2, so that the averaging
  // still covers [0, T_0].
  const int N = std::max(2 * n, 2);
  const double h = Tn / N;
  LmmPiterbarg *mp = const_cast<LmmPiterbarg *>(model);
  KovaFunc fl = {lambda2, mp};
  const double I = kova_integration(&fl, 0.0, Tn, N, "simpson");
  // No volatility gives an effective volatility of 0; a NaN integral fails the comparison too and
  // is passed on as NaN for averages to refuse.
  if (!(I > 0.0)) return I == 0.0 ? 0.0 : NAN;
  // c = beta^2 / 8 + 1 / (2 I) is minus the ratio of second to first derivative of the
  // at-the-money price in the integrated variance, taken at its mean I. Matching the transform at
  // this c therefore preserves that price's curvature. With beta = 0.5 and I = 0.04, c = 4.01 /
  // 0.32 = 12.53.
  const double c = (beta_mean * beta_mean * I + 4.0) / (8.0 * I);

  // log E[exp(-c int_0^T lambda(t)^2 z(t) dt)] = A(T) - y(T) z(0) with, in
  // the time to expiry tau, y' = -theta y - eta^2 y^2 / 2 + c lambda(T -
  // tau)^2 and A' = -theta y, from y = A = 0: both by RK4 in N steps. The
  // largest lambda met bounds the bisection.
  double y = 0.0, A = 0.0, hi = 0.0;
  auto rhs = [&](double tau, double yy) {
    const double l2 = lambda2(Tn - tau, mp);
    // Side effect: the evaluations also collect the upper bound for the bisection.
    hi = std::fmax(hi, std::sqrt(l2));
    return -theta * yy - 0.5 * eta * eta * yy * yy + c * l2;
  };
  for (int k = 0; k < N; k++) {
    const double t = k * h;
    const double k1 = rhs(t, y);
    const double k2 = rhs(t + 0.5 * h, y + 0.5 * h * k1);
    const double k3 = rhs(t + 0.5 * h, y + 0.5 * h * k2);
    const double k4 = rhs(t + h, y + h * k3);
    // Must come before the update of y: it integrates the four stage values of y, which are built
    // from the value at the start of the step.
    A -= theta * h * (y + h * (k1 + k2 + k3) / 6.0);
    y += h * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
  }
  // Without variance noise z stays at 1, and the answer is the root mean square volatility: I =
  // 0.08 over 2 years gives 0.2.
  if (eta == 0.0) return std::sqrt(I / Tn);
  // z(0) = 1, so A - y is the full log expectation and becomes the target of Func_zero.
  A -= y;

  // Adds the tenor dates up to T_n to the points already sampled, so a higher volatility there
  // raises the bound.
  for (int j = 0; j <= n; j++)
    hi = std::fmax(hi, SwapRate_vol(model, n, m, model->dates->array[j]));
  double lo = 0.0, mid = 0.5 * hi;
  for (int it = 0; it < kMaxHalvings; it++) {
    mid = 0.5 * (lo + hi);
    const double F = Func_zero(mid, c, A, model, n);
    if (std::fabs(F) <= 1e-7) return mid;
    // Func_zero decreases in sigma, so a value of 0 or more puts the root at or above mid.
    // Starting from hi = 1, the width test below is met after 24 halvings.
    if (F >= 0.0)
      lo = mid;
    else
      hi = mid;
    if (hi - lo <= 1e-7) return mid;
  }
  return mid;
}

double CharactFunc_TimeDep_RK4(const LmmPiterbarg *model, double u) {
  // riccati_rhs reads u from here, so it must be set before the first step.
  u_st = u;
  KovaODEFunc f = {riccati_rhs, 1, const_cast<LmmPiterbarg *>(model)};
  const double h = T / kRiccatiSteps;
  double y = 0.0, Ysum = 0.0;
  for (int k = 0; k < kRiccatiSteps; k++) {
    int flag = 0;
    // A failure only raises the flag and the loop goes on; displaced_value then discards the whole
    // integral. Stopping at each grid point supplies the values of y that the trapezoid rule
    // needs.
    if (kova_ode_rkf45(&f, &y, k * h, (k + 1) * h, kRiccatiTol, kRiccatiTol, &flag) != 0)
      ode_failed = 1;
    Ysum += y;
  }
  Ysum -= 0.5 * y;  // trapezoid rule for int_0^T y (y = 0 at tau = 0)
  return std::exp(y * InitialVar + h * Ysum * SpeedReversionVar * LongTermVar);
}

double cf_displaced_heston(const LmmPiterbarg *model, int sign, double S0, double K, double Texp,
                           double beta, double lambda, double theta, double eta, double long_term,
                           double initial) {
  set_variance_inputs(Texp, beta, lambda, theta, eta, long_term, initial);
  return displaced_value(model, sign, S0, K, beta);
}

double cf_lmm_stochvol_piterbarg_swpt(const LmmPiterbarg *model, int sign, int mode, double T_start,
                                      double T_end, double delta, double K, double notional,
                                      int *status) {
  if (status != nullptr) *status = 0;
  FlagClosedFormula = mode;
  n_swap = indiceTimeGrid(model->dates, T_start);
  m_swap = indiceTimeGrid(model->dates, T_end);
  // m_swap must be a real index because the bond at T_m is read, and an empty swap would make the
  // weights' denominator 0.
  if (!(n_swap < m_swap && m_swap < model->dates->size))
    return refuse(status,
                  "LIBOR stochastic volatility swaption: the swap must start and end on tenor "
                  "dates of the model, its end after its start");
  const double S0 = ATMSwaptionStrike(model->zc, T_start, T_end, delta);
  double beta, lambda;
  if (!averages(model, n_swap, m_swap, &beta, &lambda, status)) return NAN;
  double A = 0.0, t = T_start;
  // The number of payments comes from the model's grid but the step from the argument, so delta
  // has to equal the model's tenor step. A swap from 1 to 3 with delta 0.5 pays at 1.5, 2, 2.5 and
  // 3.
  for (int k = 1; k <= m_swap - n_swap; k++) {
    t += delta;
    A += BondPrice(model->zc, t);
  }
  A *= delta;
  // The model's variance starts at 1 and reverts to 1, hence the last two arguments.
  set_variance_inputs(T_start, beta, lambda, model->theta, model->eta, 1.0, 1.0);
  const double price = A * notional * displaced_value(model, sign, S0, K, beta);
  // An unfinished Riccati step arrives here as NaN and is turned into a message and a status.
  if (!std::isfinite(price))
    return refuse(status, "LIBOR stochastic volatility swaption: the price is not a number");
  return price;
}

double cf_lmm_stochvol_piterbarg_capfloor(const LmmPiterbarg *model, int sign, int mode,
                                          double T_first, double T_end, double delta, double K,
                                          double notional, int *status) {
  if (status != nullptr) *status = 0;
  const int count = kova_iround((T_end - T_first) / delta);
  FlagClosedFormula = mode;
  n_swap = indiceTimeGrid(model->dates, T_first);
  if (count <= 0) return 0.0;
  // The last caplet's payment date has index n_swap + count, which must exist in the grid.
  if (n_swap + count >= model->dates->size)
    return refuse(status,
                  "LIBOR stochastic volatility cap/floor: the caplets must lie on tenor dates of "
                  "the model");
  double price = 0.0;
  for (int k = 1; k <= count; k++) {
    m_swap = n_swap + 1;
    const double Ta = T_first + (k - 1) * delta, Tb = T_first + k * delta;
    const double Pb = BondPrice(model->zc, Tb);
    // Forward LIBOR from two bonds: 0.98 and 0.96 with delta 0.5 give about 0.0417.
    const double F = (BondPrice(model->zc, Ta) / Pb - 1.0) / delta;
    double beta, lambda;
    // Repeated for each caplet, because both the averaging horizon and the underlying rate change
    // with it.
    if (!averages(model, n_swap, m_swap, &beta, &lambda, status)) return NAN;
    set_variance_inputs(Ta, beta, lambda, model->theta, model->eta, 1.0, 1.0);
    price += Pb * delta * notional * displaced_value(model, sign, F, K, beta);
    // Moves in step with Ta; in mode 1 riccati_rhs reads n_swap and m_swap, so they must describe
    // the caplet being priced.
    n_swap += 1;
  }
  if (!std::isfinite(price))
    return refuse(status, "LIBOR stochastic volatility cap/floor: the price is not a number");
  return price;
}
