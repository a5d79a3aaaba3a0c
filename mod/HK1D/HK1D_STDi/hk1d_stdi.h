// The pricing HK1D_STDi: bond options, European and Bermudan swaptions under
// the Markov-functional model HK1D, on the driver tree with the functional
// forms fitted to the one-factor Hull-White model.
#ifndef QUORVEL_MOD_HK1D_HK1D_STDI_HK1D_STDI_H
#define QUORVEL_MOD_HK1D_HK1D_STDI_HK1D_STDI_H

#include <vector>

#include "common/catalogue.h"
#include "common/math/functions/tabulated_function.h"
#include "common/math/rates/zc_market_data.h"
#include "mod/HK1D/hk1d.h"
#include "mod/HK1D/hk_tree.h"
#include "mod/rate_methods/rate_curve.h"

extern Pricing HK1D_STDi_pricing;
extern PricingMethod *HK1D_STDi_methods[];
extern DynamicTest *HK1D_STDi_tests[];
int HK1D_STDi_ChkMix(Option *opt, Model *mod);

// Reads the curve file at path into zc; returns the number of points read,
// 0 after the reader's message when the file cannot be opened or is not a
// usable curve.
int lecturehk(const char *path, ZCMarketData *zc);
// P(0, T): exp(-y T) for key 0; otherwise from the file at path, read on
// each call: 1 for T <= 0, linear in the price from (0, 1) through the
// points; -1 after "\nError : P(0,T) can be deduced from datas on file only
// for T<=%f\n" and "But here T=%f !!\n" beyond the last maturity (and when
// the file cannot be read).
double CurrentZCB(int key, const char *path, double T, double y);
// P(0, T) from points already read: 1 for T <= 0, exp(-y T) when y > 0,
// else the curve of zc, extrapolated through its last two points.
double bond(const ZCMarketData *zc, double T, double y);

// The functional forms of one pricing: forms[k] is the value, in units of
// the bond maturing at the last date, of one unit paid at date k, as a
// function of the driver at date k (k = 0..m-1). A date with no driver
// variance (date 0) gets an empty form.
struct HkForms {
  std::vector<discrete_fct> F;
  HkForms() = default;
  HkForms(const HkForms &) = delete;
  HkForms &operator=(const HkForms &) = delete;
  ~HkForms() {
    for (discrete_fct &f : F) Delete_discrete_fct(&f);
  }
};

// What the forms are built from: dates D[0..m], accruals delta[0..m-1],
// bond prices P[k] = P(0, D[k]), the Hull-White speed a and volatility
// sigma, the driver volatility s, the number of points Mp of each form; the
// bond-option variant raises the lowest abscissa of the last form to -10.
struct HkFormInputs {
  std::vector<double> D, delta, P;
  double a = 0.0, sigma = 0.0, s = 0.0;
  int Mp = 0;
  bool bond_option = false;
  bool quiet = false;  // no message when the forms cannot be built
};

// The Gaussian smoothing of the table at x with variance v by the
// trapezoidal rule on its nodes (second order in the step); 0 for fewer
// than two values.
double hk1d_smooth(double x, double v, const discrete_fct *f);

// Builds the forms. Returns 0; COMPUTATION_FAILED after "At j=%d: J_term=0
// !" or "At j=%d: J_term too large !" when a tail probability leaves (0, 1),
// or after the smoothing's message (no message when quiet);
// MEMORY_ALLOCATION_FAILURE.
int hk1d_forms(const HkFormInputs &in, HkForms *out);

// The worst relative miss of the forms against the initial curve: the mean
// of each form under the driver's law at its date, which must be
// P(D_k) / P(D_m); the date of the worst miss into *date.
double hk1d_curve_miss(const HkFormInputs &in, const HkForms &f, double *date);

// The forms of a method (named who), checked: a driver whose standard
// deviation at the last form's date exceeds 2 (the forms' range; "Problem
// in SetNf !" at "Volatility for HW" 5, swaptions 6% low at 2), forms that
// cannot be built or that miss the initial curve by more than 1e-3 are
// refused with a message naming the volatility the dates allow. Returns 0,
// MEMORY_ALLOCATION_FAILURE or COMPUTATION_FAILED.
int hk1d_checked_forms(const HkFormInputs &in, HkForms *out, const char *who);

// The model's inputs: current date, speed, Hull-White volatility, and the
// curve (flat or file, read once) tested up to the horizon: a horizon beyond
// the file prints the two lines of CurrentZCB and returns
// TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME.
struct Hk1dInputs {
  double t0, a, sigma;
};
Hk1dInputs hk1d_model_inputs(const void *Mod);
using Hk1dCurve = RateCurve;
int hk1d_curve(const void *Mod, double horizon, Hk1dCurve *curve);

// Checks of every method: "Current Date" 0 (else "Evaluation in t>0 is not
// implemented." and UNTREATED_CASE), at least one time step, at least two
// points per form, and the working storage of m forms and the tree against
// the memory budget.
int hk1d_check_inputs(double t0, long steps, int Mp, int m);

// The most Gaussian smoothing terms (each an exponential weight, about 3e-8
// s in a Release build) a pricing evaluates: about a minute.
inline constexpr double kHk1dMaxSmoothingTerms = 2e9;
// The smoothing terms of m forms of Mp points, and of the swap values at
// the exercise dates of a swaption of n periods on a tree of `steps` steps
// (each node of a date smooths every later form); 0 swap dates for a bond
// option.
double hk1d_smoothing_terms(int m, int Mp, long steps, int swap_dates);

// Payer swap value at date j in numeraire units, driver x, fixed rate K:
// F_j(x) - (1 + delta K) - delta K sum_{k>j} E[F_k | x].
double hk1d_swap_value(const HkFormInputs &in, const HkForms &f, int j, double x, double K);

// The swaption methods' common road: dates T + k delta to the contract
// maturity, the forms, the tree with the exercise dates (all of them when
// bermudan, else T alone), the exercise values max(omega W, 0), the roll
// back; *price for nominal 1.
int hk1d_swaption(const void *Opt, const void *Mod, long steps, int Mp, bool bermudan,
                  double *price);

// The method records, in menu order.
extern PricingMethod HK1D_STDi_TR_ZBO;
extern PricingMethod HK1D_STDi_TR_SWAPTION;
extern PricingMethod HK1D_STDi_TR_BERMUDANSWAPTION;

#endif
