// Index units that hedge each CDO tranche against the next default, at a
// given date and number of defaults. The law of the number of defaults at
// maturity comes from a one-factor Gaussian copula; a pure-birth chain with
// one intensity per number of defaults is calibrated to reproduce it (the
// first 35 intensities exactly, the others extrapolated linearly); the
// tranche and the index are then valued on a daily lattice of (day, number
// of defaults) by backward induction. The hedge ratio is the jump of the
// tranche value at a default over the jump of the index value.
//
// Only the lattice rows of the current day's next step and of day 0 are
// used, so the induction keeps two rows at a time; the index does not
// depend on the tranche and is valued once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_roots.h"
#include "kova/kova_specfun.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "mod/COPULA/stdndc_option_slots.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

// The spread that sets each name's default probability by maturity.
constexpr double kNameSpread = 0.002;
// One day.
constexpr double kDay = 1.0 / 365.0;
// Intensities calibrated exactly; the chain needs one more name.
constexpr int kCalibrated = 35;
// The Newton search of each calibrated intensity.
constexpr double kNewtonStart = 0.1;
constexpr double kNewtonXTol = 1e-13;
constexpr double kNewtonFTol = 1e-12;
constexpr int kNewtonMaxIter = 1000;
// Tolerances of the copula integrals.
constexpr double kIntegralAbs = 1e-9;
constexpr double kIntegralRel = 1e-10;
// The running spread of the first default tranche [0, 3%].
constexpr double kEquitySpread = 0.05;
constexpr double kEquityUpper = 0.03;
// Longest lattice, in days (a thousand years), and most payment dates.
constexpr double kMaxDays = 365.0 * 1000.0;
constexpr double kMaxPaymentDates = 1e6;

// The parameter record of the copula integrand.
struct CopulaParams {
  double rho, T, spread, R;
  int n, k;
  double c;  // the default threshold Phi^{-1}(p)
};

// Phi^{-1}(p) by the normal-distribution solver; false when it fails, after
// the solver's status (and the bound it crossed when with_bound) on the
// screen.
bool inverse_normal(double p, bool with_bound, double *x) {
  int which = 2, status = 0;
  double q = 1.0 - p, mean = 0.0, sd = 1.0, bound = 0.0;
  kova_cdf_nor(&which, &p, &q, x, &mean, &sd, &status, &bound);
  if (status == 0) return true;
  Fprintf(0, "Error in kova_cdf_nor : \n");
  if (with_bound)
    Fprintf(0, "\tstatus=%d \t bound=%f\n", status, bound);
  else
    Fprintf(0, "\tstatus=%d \n", status);
  return false;
}

// The integrand of the copula probability of k defaults at x in (0, 1): the
// density of the conditional default probability times the binomial law.
// NaN when x cannot be inverted (the failure is on the screen).
double nbdef_integrand(double x, void *p) {
  const CopulaParams &c = *static_cast<const CopulaParams *>(p);
  double z = 0.0;
  if (!inverse_normal(x, true, &z)) return std::nan("");
  const double rho = c.rho;
  double power = 1.0;
  for (int i = 0; i < c.k; i++) power *= x;
  for (int i = 0; i < c.n - c.k; i++) power *= 1.0 - x;
  return std::sqrt((1.0 - rho) / rho) *
         std::exp(std::sqrt(1.0 - rho) * z * c.c / rho + (2.0 * rho - 1.0) * z * z / (2.0 * rho) -
                  c.c * c.c / (2.0 * rho)) *
         kova_sf_choose(c.n, c.k) * power;
}

// law := the copula probabilities of 0 .. n defaults at T; false when an
// inversion failed.
bool copula_law(int n, double T, double spread, double R, double rho, std::vector<double> *law) {
  CopulaParams c{rho, T, spread, R, n, 0, 0.0};
  const double p = 1.0 - std::exp(-spread * T / (1.0 - R));
  if (!inverse_normal(p, false, &c.c)) return false;
  law->assign(n + 1, 0.0);
  for (int k = 0; k <= n; k++) {
    c.k = k;
    const KovaFunc F{nbdef_integrand, &c};
    double v = 0.0, err = 0.0;
    int neval = 0;
    // The conditional default probability's density piles up near 0 (for
    // a small name probability), beyond what the fixed 87-point rule
    // resolves: for 0 defaults it misses by about 1e-4, the law then sums
    // to more than 1 and the calibrated intensities drift. Where the rule
    // reports its tolerance missed, the adaptive integration redoes it.
    if (kova_integration_GK(&F, 0.0, 1.0, kIntegralAbs, kIntegralRel, &v, &err, &neval) != 0)
      kova_integration_qag(&F, 0.0, 1.0, kIntegralAbs, kIntegralRel, 0, &v, &err, &neval);
    if (!std::isfinite(v)) return false;
    (*law)[k] = v;
  }
  return true;
}

// The calibration equation of intensity k: F(lambda) and F'(lambda) over
// the previous intensities and weights.
struct CalibParams {
  const std::vector<double> *lambda, *w;
  int k;
  double T, target;
};
void calibration_equation(double x, double *F, double *dF, void *p) {
  const CalibParams &c = *static_cast<const CalibParams *>(p);
  double f = 0.0, df = 0.0;
  for (int i = 0; i < c.k; i++) {
    const double li = (*c.lambda)[i], d = x - li;
    const double e = std::exp(-li * c.T), ed = std::exp(-d * c.T);
    f += (*c.w)[i] * e * (1.0 - ed) / d;
    df += (*c.w)[i] * e * ((d * c.T + 1.0) * ed - 1.0) / (d * d);
  }
  *F = f - c.target;
  *dF = df;
}

// The tranche notional left with k defaults.
double remaining(int k, int n, double R, double A, double B) {
  const double loss = k * (1.0 - R) / n;
  if (loss < A) return B - A;
  if (loss >= B) return 0.0;
  return B - loss;
}

// One backward step of a lattice: next holds row i + 1, row receives row
// i for the states 0 .. min(n - 1, i) (the others 0). The two payoffs give
// the amount paid at a default from k (times 1 - e_k) and the coupon paid
// at a payment date with k defaults.
template <class AtDefault, class Coupon>
void backward_step(int i, int n, const std::vector<double> &e, double discount, bool payment,
                   const std::vector<double> &next, std::vector<double> *row, AtDefault at_default,
                   Coupon coupon) {
  std::fill(row->begin(), row->end(), 0.0);
  const int top = std::min(n - 1, i);
  for (int k = 0; k <= top; k++) {
    double v = e[k] * next[k] + (1.0 - e[k]) * (at_default(k) + next[k + 1]);
    if (payment) v += coupon(k);
    (*row)[k] = discount * v;
  }
}

}  // namespace

double nbdef_Apply(double x, void *p) { return nbdef_integrand(x, p); }

KovaVect *proba_nb_def(int n, double T, double spread, double R, double rho) {
  if (n < 0 || !(rho > 0.0 && rho < 1.0) || !(R >= 0.0 && R < 1.0)) return nullptr;
  std::vector<double> law;
  if (!copula_law(n, T, spread, R, rho, &law)) return nullptr;
  return kova_vect_create_from_ptr(n + 1, law.data());
}

std::vector<double> calibrated_birth_intensities(const std::vector<double> &pi, double T) {
  const int n = static_cast<int>(pi.size()) - 1;
  std::vector<double> lambda(n + 1, 0.0), w(n + 1, 0.0);
  lambda[0] = -std::log(pi[0]) / T;
  w[0] = 1.0;
  for (int k = 1; k <= kCalibrated; k++) {
    CalibParams c{&lambda, &w, k, T, pi[k] / lambda[k - 1]};
    const KovaFuncDeriv F{calibration_equation, &c};
    double root = 0.0;
    if (kova_root_newton(&F, lambda[k - 1] + kNewtonStart, kNewtonXTol, kNewtonFTol, kNewtonMaxIter,
                         &root) != 0)
      Fprintf(0,
              "Hedging_CousinFermanianLaurent: the calibration of intensity %d stopped after %d "
              "Newton steps\n",
              k, kNewtonMaxIter);
    lambda[k] = root;
    double sum = 0.0;
    for (int i = 0; i < k; i++) {
      w[i] *= lambda[k - 1] / (lambda[k] - lambda[i]);
      sum += w[i];
    }
    w[k] = -sum;
  }
  // Linear extrapolation, floored at 0: the calibrated intensities fall
  // after about 30 defaults, and a negative intensity would make the
  // survival over a day exceed 1 and the lattice values grow without
  // bound.
  for (int k = kCalibrated + 1; k <= n; k++)
    lambda[k] = std::max(2.0 * lambda[k - 1] - lambda[k - 2], 0.0);
  return lambda;
}

int CALC_DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdndcMaturity(opt);
  const KovaVect *points = kStdndcTranches(opt);
  const int per_year = kStdndcCoupons(opt);
  const double t0 = kStdndcDate(opt);
  const int k0 = kStdndcDefaults(opt);
  const int n = kDynamicCompanies(mod);
  const double r = kDynamicInterest(mod);
  const double R = kDynamicRecovery(mod);
  const double rho = kDynamicLcfRho(met->Par);
  const char *name = "Hedging_CousinFermanianLaurent";
  if (int err = cdo_tranches_check(name, points)) return err;
  int d = 0;
  if (int err = cdo_coupon_dates(name, per_year, T, kMaxPaymentDates, &d)) return err;
  // The calibration fits the probabilities of 1 .. 35 defaults and
  // extrapolates from there.
  if (n < kCalibrated + 1) {
    Fprintf(0, "%s: %d names; the calibration needs at least %d\n", name, n, kCalibrated + 1);
    return COMPUTATION_FAILED;
  }
  if (!(rho > 0.0 && rho < 1.0)) {
    Fprintf(0, "%s: \"Rho\" must lie strictly between 0 and 1; %g does not\n", name, rho);
    return COMPUTATION_FAILED;
  }
  const double days = std::floor(T / kDay);
  if (days > kMaxDays) {
    Fprintf(0, "%s: a maturity of %g years is more than the %g days the lattice takes\n", name, T,
            kMaxDays);
    return COMPUTATION_FAILED;
  }
  const int D = static_cast<int>(days);
  const double i0d = std::trunc(t0 * 365.0);
  if (!(i0d >= 0.0 && i0d <= D - 1.0) || k0 < 0 || k0 > n - 1) {
    Fprintf(0,
            "%s: the current date must fall on a day before maturity (0 <= trunc(365 t0) <= %d) "
            "and the defaults lie in 0 .. %d\n",
            name, D - 1, n - 1);
    return COMPUTATION_FAILED;
  }
  const int i0 = static_cast<int>(i0d);
  const int m = points->size - 1;
  if (int err = cdo_tranche_prices_resize(&kDynamicHedgeDelta(met->Res), m)) return err;
  KovaVect *delta = kDynamicHedgeDelta(met->Res);
  return quorvel_guard([&]() -> int {
    std::vector<double> pi;
    if (!copula_law(n, T, kNameSpread, R, rho, &pi)) {
      Fprintf(0, "%s: the copula law of the defaults cannot be computed (Rho %g, Recovery %g)\n",
              name, rho, R);
      return COMPUTATION_FAILED;
    }
    const std::vector<double> lambda = calibrated_birth_intensities(pi, T);
    for (int k = 0; k <= n; k++)
      if (!std::isfinite(lambda[k])) {
        Fprintf(0, "%s: the calibrated intensity after %d defaults is not finite\n", name, k);
        return COMPUTATION_FAILED;
      }

    // Payment dates and the position of each step's next time among them.
    std::vector<double> g(d + 1);
    for (int j = 0; j <= d; j++) g[j] = static_cast<double>(j) / per_year;
    // The first payment date at or after tau (d + 1 when there is none).
    auto first_date = [&](double tau) {
      return static_cast<int>(std::lower_bound(g.begin(), g.end(), tau) - g.begin());
    };
    // The step ending at tau pays the coupon of the date it holds: the first
    // date after the step's start, when it falls by tau (a date within
    // rounding of a step's end belongs to that step). Quarterly dates fall
    // inside days, so a test of equality with a step's end would pay the
    // coupons of the whole years only. Without a payment, the premium
    // accrued at a default runs from the last date before tau.
    struct StepDates {
      bool payment;
      double accrual, period;
    };
    const double slack = 1e-9 * kDay;
    auto step_dates = [&](double tau) {
      const int h =
          static_cast<int>(std::upper_bound(g.begin(), g.end(), tau - kDay + slack) - g.begin());
      const bool payment = h <= d && g[h] <= tau + slack;
      return StepDates{payment, tau - g[h - 1], payment ? g[h] - g[h - 1] : 0.0};
    };
    const double discount = std::exp(-r * kDay);
    std::vector<double> e(n + 1);
    for (int k = 0; k <= n; k++) e[k] = std::exp(-lambda[k] * kDay);

    // The index legs, kept at step i0 + 1 and step 0.
    std::vector<double> I(n + 1, 0.0), J(n + 1, 0.0), In(n + 1), Jn(n + 1);
    std::vector<double> I1 = I, J1 = J;
    for (int i = D - 1; i >= 0; i--) {
      const StepDates step = step_dates((i + 1) * kDay);
      const bool payment = step.payment;
      const double accrual = step.accrual, period = step.period;
      if (i == i0) {
        I1 = I;
        J1 = J;
      }
      backward_step(
          i, n, e, discount, false, I, &In, [&](int) { return (1.0 - R) / n; },
          [](int) { return 0.0; });
      backward_step(
          i, n, e, discount, payment, J, &Jn, [&](int) { return payment ? 0.0 : accrual / n; },
          [&](int k) {
            return period *
                   static_cast<double>(1.0f - static_cast<float>(k) / static_cast<float>(n));
          });
      I.swap(In);
      J.swap(Jn);
    }
    const double sI = I[0] / J[0];
    const double tau0 = (i0 + 1) * kDay;
    const int h0 = first_date(tau0);
    const double theta = tau0 - g[h0 - 1];
    const double index_jump =
        (I1[k0 + 1] - sI * J1[k0 + 1]) - (I1[k0] - sI * J1[k0]) + (1.0 - R) / n - sI * theta / n;

    std::vector<double> V(n + 1), P(n + 1), Vn(n + 1), Pn(n + 1), N(n + 1);
    for (int j = 0; j < m; j++) {
      const double A = points->array[j], B = points->array[j + 1];
      for (int k = 0; k <= n; k++) N[k] = remaining(k, n, R, A, B);
      std::fill(V.begin(), V.end(), 0.0);
      std::fill(P.begin(), P.end(), 0.0);
      std::vector<double> V1 = V, P1 = P;
      for (int i = D - 1; i >= 0; i--) {
        const StepDates step = step_dates((i + 1) * kDay);
        const bool payment = step.payment;
        const double accrual = step.accrual, period = step.period;
        if (i == i0) {
          V1 = V;
          P1 = P;
        }
        backward_step(
            i, n, e, discount, false, V, &Vn, [&](int k) { return N[k] - N[k + 1]; },
            [](int) { return 0.0; });
        backward_step(
            i, n, e, discount, payment, P, &Pn,
            [&](int k) { return payment ? 0.0 : accrual * (N[k] - N[k + 1]); },
            [&](int k) { return period * N[k]; });
        V.swap(Vn);
        P.swap(Pn);
      }
      const double s = A == 0.0 && B == kEquityUpper ? kEquitySpread : V[0] / P[0];
      const double tranche_jump = (V1[k0 + 1] - s * P1[k0 + 1]) - (V1[k0] - s * P1[k0]) +
                                  (1.0 - s * theta) * (N[k0] - N[k0 + 1]);
      delta->array[j] = 10000.0 * tranche_jump / index_jump;
      if (int err = quorvel_finite({delta->array[j]})) return err;
    }
    return QUORVEL_OK;
  });
}

int CHK_OPT_DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent(Option *opt, Model *) {
  return DYNAMIC_STDNDc_cdo_hedging(opt);
}

PricingMethod DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent = quorvel_method(
    "Hedging_CousinFermanianLaurent", DYNAMIC_LCF_PARAMS,
    CALC_DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent, DYNAMIC_HEDGE_RESULTS,
    CHK_OPT_DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent, CHK_ok, DYNAMIC_STDNDc_Init);
