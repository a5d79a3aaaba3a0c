// The pricing record HK1D_STDi: its method table in menu order, the date
// check, the model's curve, the functional forms and the swaption road the
// two swaption methods share.
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "opt/STDi/STDi.h"

namespace {

constexpr double kInvSqrt2Pi = 0.3989422804014327;
// Tail mass left out of each form's support.
constexpr double kTail = 1e-6;

// (exp(-a t1) - exp(-a t2)) / a, the Hull-White bond factor B over [t1, t2]
// seen from t1 times exp(-a t1); t2 - t1 at a = 0.
double bond_factor(double t1, double t2, double a) {
  if (std::fabs(a) * std::max(std::fabs(t1), std::fabs(t2)) < 1e-10) return t2 - t1;
  return -std::exp(-a * t1) * std::expm1(-a * (t2 - t1)) / a;
}

// The Hull-White volatility of log P(t1, t2) at t1.
double hw_bond_vol(double t1, double t2, double a, double sigma) {
  return sigma * std::sqrt(CondVar(t1, 0.0, a, 1.0)) * bond_factor(t1, t2, a);
}

}  // namespace

double hk1d_smooth(double x, double v, const discrete_fct *f) {
  const int n = f->xnumber;
  if (n < 2) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    const double d = x - f->xleft - i * f->xstep;
    const double w = (i == 0 || i == n - 1) ? 0.5 : 1.0;
    sum += w * f->val[i] * std::exp(-d * d / (2.0 * v));
  }
  return sum * f->xstep * kInvSqrt2Pi / std::sqrt(v);
}

int HK1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod,
                          RATE_CHK_BOND_OPTIONS | RATE_CHK_SWAPTIONS | RATE_CHK_CAPS_FLOORS);
}

// ---- The model's curve ----------------------------------------------------------------

int lecturehk(const char *path, ZCMarketData *zc) {
  DeleteZCMarketData(zc);
  zc->filename = const_cast<char *>(path);
  if (path == nullptr || ReadMarketData(zc) != 0) return 0;
  return zc->Nvalue;
}

double CurrentZCB(int key, const char *path, double T, double y) {
  if (key == 0) return std::exp(-y * T);
  ZCMarketData zc;
  const int n = lecturehk(path, &zc);
  double last = n > 0 ? zc.tm->array[n - 1] : 0.0;
  double p = -1.0;
  if (n > 0 && !(T > last)) p = BondPrice(&zc, T);
  DeleteZCMarketData(&zc);
  if (p < 0) {
    Fprintf(0, "\nError : P(0,T) can be deduced from datas on file only for T<=%f\n", last);
    Fprintf(0, "But here T=%f !!\n", T);
  }
  return p;
}

double bond(const ZCMarketData *zc, double T, double y) {
  if (T <= 0) return 1.0;
  if (y > 0) return std::exp(-y * T);
  return BondPrice(zc, T);
}

Hk1dInputs hk1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return {kHk1dCurrentDate(mod), kHk1dSpeed(mod), kHk1dVolatility(mod)};
}

int hk1d_curve(const void *Mod, double horizon, Hk1dCurve *curve) {
  ZCMarketData *zc = &curve->zc;
  if (int err = rate_model_curve(&static_cast<const VAR *>(Mod)[HK1D_INITIAL_YIELD_CURVE],
                                 HK1D_FLAT_CURVE, HK1D_FILE_CURVE, horizon, false, curve))
    return err;
  if (!zc->from_file) return 0;
  const double last = zc->tm->array[zc->Nvalue - 1];
  if (!(horizon <= last)) {
    Fprintf(2, "\nError : P(0,T) can be deduced from datas on file only for T<=%f\n", last);
    Fprintf(2, "But here T=%f !!\n", horizon);
    return TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME;
  }
  return 0;
}

int hk1d_check_inputs(double t0, long steps, int Mp, int m) {
  if (t0 != 0.0) {
    Fprintf(2, "Evaluation in t>0 is not implemented.\n");
    return UNTREATED_CASE;
  }
  if (steps < 1) return STEP_NUMBER_TOO_SMALL;
  if (steps > 100000) {
    Fprintf(2, "Too many time steps (at most 100000)!\n");
    return COMPUTATION_FAILED;
  }
  if (Mp < 2) {
    Fprintf(2, "The functional forms need at least 2 points!\n");
    return COMPUTATION_FAILED;
  }
  // Forms (each with its smoothing and expectation arrays) and the tree:
  // index k has at most 2 k + 3 nodes, each with 7 numbers.
  const double nodes = (static_cast<double>(steps) + m + 2) * (steps + m + 4);
  const double bytes = (m + 3.0) * (Mp + 1.0) * sizeof(double) + nodes * 7.0 * sizeof(double);
  if (!(bytes < 1e18)) return quorvel_check_budget(static_cast<std::size_t>(-1));
  return quorvel_check_budget(static_cast<std::size_t>(bytes));
}

double hk1d_smoothing_terms(int m, int Mp, long steps, int swap_dates) {
  // A form smooths the next one at each of its Mp + 1 points.
  double terms = static_cast<double>(m) * (Mp + 1.0) * (Mp + 1.0);
  // At most 2 k + 3 nodes at the tree's index k (its steps and the dates).
  const double nodes = 2.0 * (static_cast<double>(steps) + swap_dates) + 3.0;
  terms += nodes * swap_dates * 0.5 * (swap_dates + 1.0) * (Mp + 1.0);
  return terms;
}

// ---- The functional forms ------------------------------------------------------------

int hk1d_forms(const HkFormInputs &in, HkForms *out) {
  const int m = static_cast<int>(in.D.size()) - 1;
  const int Mp = in.Mp;
  const double a = in.a, s = in.s;
  const double Pm = in.P[m];
  for (discrete_fct &f : out->F) Delete_discrete_fct(&f);
  out->F.assign(m, discrete_fct());
  if (m < 1) return 0;

  // The last period: the Hull-White law of 1 / P(D[m-1], D[m]) in the
  // measure of the bond of D[m], lognormal with the bond volatility Sig and
  // mean P[m-1] / P[m], as an increasing function of the standardised driver.
  const double sT2 = CondVar(in.D[m - 1], 0.0, a, s);
  if (!(sT2 > 0.0)) return 0;  // a single period starting today: no form
  const double sT = std::sqrt(sT2);
  double x0 = -std::sqrt(40.0) * sT - sT2;
  if (in.bond_option && x0 < -10.0) x0 = -10.0;
  discrete_fct &last = out->F[m - 1];
  if (!Set_discrete_fct(&last, x0, 2.0 * std::fabs(x0) / Mp, Mp)) return MEMORY_ALLOCATION_FAILURE;
  const double SigLast = hw_bond_vol(in.D[m - 1], in.D[m], a, in.sigma);
  const double fwdLast = in.P[m - 1] / Pm;
  for (int i = 0; i < Mp; i++)
    last.val[i] =
        fwdLast * std::exp(SigLast * (x0 + i * last.xstep) / sT - 0.5 * SigLast * SigLast);

  std::vector<double> E(static_cast<size_t>(Mp) + 1), kern(static_cast<size_t>(Mp) + 1),
      R(static_cast<size_t>(Mp) + 1);
  for (int l = m - 2; l >= 0; l--) {
    const double VL = CondVar(in.D[l], 0.0, a, s);
    if (!(VL > 0.0)) break;  // date 0: the driver is known, no form
    const double v = CondVar(in.D[l + 1], in.D[l], a, s);
    const discrete_fct &next = out->F[l + 1];
    discrete_fct g;
    if (int err = SetNf(&g, v, &next, in.quiet)) return err;
    // The left tail of mass kTail, measured against the smoothing's own
    // total (the curve's P[l+1] / P[m] up to the rule's error, which may
    // exceed kTail).
    const double lo = NfUpBound(&g, VL, NormalTab(0.0, VL, &g) - kTail);
    const double hi = NfLoBound(&g, VL, kTail);
    Delete_discrete_fct(&g);
    if (!(hi > lo)) {
      if (!in.quiet) Fprintf(2, "Problem in SetNf !\n");
      return COMPUTATION_FAILED;
    }
    discrete_fct &F = out->F[l];
    const double h = (hi - lo) / (Mp - 1);
    if (!Set_discrete_fct(&F, lo, h, Mp)) return MEMORY_ALLOCATION_FAILURE;
    for (int i = 0; i <= Mp; i++) E[i] = hk1d_smooth(lo + i * h, v, &next);
    for (int i = 0; i <= Mp; i++) {
      const double x = lo + i * h;
      kern[i] = std::exp(-x * x / (2.0 * VL));
    }
    // R[i]: the trapezoidal rule of E times the kernel from x_i to the end.
    R[Mp] = 0.0;
    for (int i = Mp - 1; i >= 0; i--)
      R[i] = R[i + 1] + 0.5 * (E[i] * kern[i] + E[i + 1] * kern[i + 1]);
    const double cst = h * kInvSqrt2Pi / std::sqrt(VL);
    const double Sig = hw_bond_vol(in.D[l], in.D[l + 1], a, in.sigma);
    const double fwd = in.P[l] / in.P[l + 1];
    for (int i = 0; i < Mp; i++) {
      // The mass of E above x_i.
      const double J = R[i] * cst * Pm * in.delta[l];
      const double q = J / (in.P[l + 1] * in.delta[l]);
      if (!(J > 0.0)) {
        if (!in.quiet) Fprintf(2, "At j=%d: J_term=0 !\n", i);
        return COMPUTATION_FAILED;
      }
      if (!(q < 1.0)) {
        if (!in.quiet) Fprintf(2, "At j=%d: J_term too large !\n", i);
        return COMPUTATION_FAILED;
      }
      F.val[i] = E[i] * fwd * std::exp(-0.5 * Sig * Sig - Sig * kova_inv_cdfnor(q));
    }
  }
  return 0;
}

double hk1d_curve_miss(const HkFormInputs &in, const HkForms &f, double *date) {
  const int m = static_cast<int>(in.D.size()) - 1;
  double worst = 0.0;
  *date = 0.0;
  for (int k = 0; k < m && k < static_cast<int>(f.F.size()); k++) {
    if (f.F[k].xnumber < 2) continue;  // a date without driver variance
    const double VL = CondVar(in.D[k], 0.0, in.a, in.s);
    const double miss = std::fabs(hk1d_smooth(0.0, VL, &f.F[k]) / (in.P[k] / in.P[m]) - 1.0);
    if (!(miss <= worst)) {
      worst = miss;
      *date = in.D[k];
      if (std::isnan(miss)) break;
    }
  }
  return worst;
}

namespace {

// The forms hold the curve when each misses it by at most this share.
constexpr double kCurveTolerance = 1e-3;
// The most standard deviations of the driver at the last form's date: the
// last form spans sqrt(40) of them plus their square (from -10 for a bond
// option), which must lie well inside the range [-20, 20] where the forms'
// smoothing finds its support. Up to 2 the swaptions and bond options keep
// within 0.1% of the Hull-White closed forms; at volatility 1 the bond put
// (2.6 deviations) was 1% low, the swaption (3.7) 0.5%; at 2 the swaption
// 6% low; at 5 the forms could not be built.
constexpr double kMaxDriverDeviations = 2.0;

// Whether forms of the inputs with the volatility s can be built and hold
// the curve (built quietly).
bool forms_hold(HkFormInputs in, double s) {
  in.sigma = in.s = s;
  in.quiet = true;
  HkForms f;
  if (hk1d_forms(in, &f) != 0) return false;
  double date = 0.0;
  return hk1d_curve_miss(in, f, &date) <= kCurveTolerance;
}

}  // namespace

int hk1d_checked_forms(const HkFormInputs &in, HkForms *out, const char *who) {
  const int m = static_cast<int>(in.D.size()) - 1;
  const double sT = m >= 1 ? std::sqrt(CondVar(in.D[m - 1], 0.0, in.a, in.s)) : 0.0;
  if (sT > kMaxDriverDeviations) {
    Fprintf(2,
            "%s: with \"Volatility for HW\" %g the driver of the model spreads to %g standard "
            "units by the date %g, beyond the %g the functional forms resolve: \"Volatility for "
            "HW\" at most %.4g with these dates\n",
            who, in.sigma, sT, in.D[m - 1], kMaxDriverDeviations,
            in.sigma * kMaxDriverDeviations / sT);
    return COMPUTATION_FAILED;
  }
  HkFormInputs quiet = in;
  quiet.quiet = true;
  const int err = hk1d_forms(quiet, out);
  if (err == MEMORY_ALLOCATION_FAILURE) return err;
  double date = 0.0;
  const double miss = err == 0 ? hk1d_curve_miss(in, *out, &date) : std::nan("");
  if (miss <= kCurveTolerance) return 0;
  // The largest volatility whose forms hold the curve on these dates, to a
  // five-hundredth of the volatility asked.
  double lo = 0.0, hi = in.sigma;
  for (int it = 0; it < 9; it++) {
    const double mid = 0.5 * (lo + hi);
    (forms_hold(in, mid) ? lo : hi) = mid;
  }
  if (err != 0)
    Fprintf(2,
            "%s: with \"Volatility for HW\" %g the driver of the model spreads beyond what the "
            "functional forms of %d points resolve over these dates (the law of a form leaves the "
            "driver's range): \"Volatility for HW\" at most %.3g with these dates\n",
            who, in.sigma, in.Mp, lo);
  else
    Fprintf(2,
            "%s: with \"Volatility for HW\" %g the functional forms of %d points miss the initial "
            "curve by %.2g%% at the date %g (the driver spreads beyond what they resolve): "
            "\"Volatility for HW\" at most %.3g with these dates\n",
            who, in.sigma, in.Mp, 100.0 * miss, date, lo);
  return COMPUTATION_FAILED;
}

// ---- Swaptions -------------------------------------------------------------------------

double hk1d_swap_value(const HkFormInputs &in, const HkForms &f, int j, double x, double K) {
  const int n = static_cast<int>(in.D.size()) - 1;
  const double d = in.delta[j];
  const discrete_fct &Fj = f.F[j];
  // Beyond the support of the form (a tail of mass 1e-6) its end value holds.
  const double right = Fj.xleft + (Fj.xnumber - 1) * Fj.xstep;
  double W = InterpolDiscreteFct(&Fj, std::clamp(x, Fj.xleft, right)) - (1.0 + d * K);
  for (int k = j + 1; k < n; k++)
    W -= d * K * hk1d_smooth(x, CondVar(in.D[k], in.D[j], in.a, in.s), &f.F[k]);
  return W;
}

int hk1d_swaption(const void *Opt, const void *Mod, long steps, int Mp, bool bermudan,
                  double *price) {
  *price = 0.0;
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hk1dInputs md = hk1d_model_inputs(Mod);
  const double T = kStdiOptionMaturity(opt);
  const double S = kStdiContractMaturity(opt);
  const double K = kStdiStrike(opt);
  const double delta = kStdiResetPeriod(opt);
  const NumFunc_1 *payoff = kStdiPayoff(opt);
  if (int err = hk1d_check_inputs(md.t0, steps, Mp, 1)) return err;
  int n = 0;
  // Whole periods, a period within rounding of the contract maturity counted.
  if (int err = rate_period_count((S - T) * (1.0 + 1e-12) + 1e-12, delta, &n)) return err;
  if (int err = hk1d_check_inputs(md.t0, steps, Mp, std::max(n, 1))) return err;
  const int swap_dates = bermudan ? n : 1;
  const double terms = hk1d_smoothing_terms(n, Mp, steps, swap_dates);
  if (!(terms <= kHk1dMaxSmoothingTerms)) {
    // The most periods that fit with these forms and steps.
    int fit = n;
    while (fit > 1 &&
           !(hk1d_smoothing_terms(fit, Mp, steps, bermudan ? fit : 1) <= kHk1dMaxSmoothingTerms))
      fit = fit > 64 ? fit - fit / 16 : fit - 1;
    Fprintf(2,
            "%s: %d reset periods on functional forms of %d points make %.3g smoothing terms, "
            "more than the %.3g this method evaluates in about a minute: at most %d periods "
            "between the option and contract maturities (a longer \"Reset Period\"), or fewer "
            "points in the forms\n",
            bermudan ? "TR_HK1d_BERMUDANSWAPTION" : "TR_HK1d_SWAPTION", n, Mp, terms,
            kHk1dMaxSmoothingTerms, fit);
    return COMPUTATION_FAILED;
  }
  if (n < 1) {
    Fprintf(2, "No whole reset period between option maturity and contract maturity!\n");
    return COMPUTATION_FAILED;
  }
  if (!(T > 0.0)) {
    Fprintf(2, "Option maturity must be after the current date!\n");
    return COMPUTATION_FAILED;
  }
  HkFormInputs in;
  in.a = md.a;
  in.sigma = md.sigma;
  in.s = md.sigma;
  in.Mp = Mp;
  in.D.resize(n + 1);
  in.delta.assign(n, delta);
  in.P.resize(n + 1);
  for (int k = 0; k <= n; k++) in.D[k] = T + k * delta;
  Hk1dCurve curve;
  if (int err = hk1d_curve(Mod, in.D[n], &curve)) return err;
  for (int k = 0; k <= n; k++) in.P[k] = BondPrice(&curve.zc, in.D[k]);
  HkForms forms;
  if (int err = hk1d_checked_forms(in, &forms,
                                   bermudan ? "TR_HK1d_BERMUDANSWAPTION" : "TR_HK1d_SWAPTION"))
    return err;

  const int last_ex = bermudan ? n - 1 : 0;
  HKTree tree;
  SetTimegrid(&tree, static_cast<int>(steps), in.D[last_ex]);
  for (int j = 0; j < last_ex; j++) AddTime(&tree, in.D[j]);
  if (SetHKtree(&tree, in.a, in.s) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  if (initPayoff1(&tree, in.D[last_ex]) < 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  // A payer swaption is a put on the coupon bond.
  const double omega = payoff->Compute == Put ? 1.0 : -1.0;
  for (int j = 0; j <= last_ex; j++) {
    const int k = indiceTime(&tree, in.D[j]);
    std::vector<double> &pay = tree.payoff[k];
    for (int i = 0; i < tree.count[k]; i++)
      pay[i] = std::max(omega * hk1d_swap_value(in, forms, j, tree.x[k][i], K), 0.0);
  }
  if (Computepayoff1(&tree, in.D[last_ex]) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  *price = OPTION(&tree) * in.P[n];
  DeletePayoff1(&tree, in.D[last_ex]);
  DeleteTree(&tree);
  return 0;
}

// ---- The pricing record -------------------------------------------------------------------

PricingMethod *HK1D_STDi_methods[] = {&HK1D_STDi_TR_ZBO, &HK1D_STDi_TR_SWAPTION,
                                      &HK1D_STDi_TR_BERMUDANSWAPTION, nullptr};

DynamicTest *HK1D_STDi_tests[] = {nullptr};

Pricing HK1D_STDi_pricing = {"HK1D_STDi", HK1D_STDi_methods, HK1D_STDi_tests, HK1D_STDi_ChkMix};
