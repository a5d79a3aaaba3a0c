// The pricing NONPAR1D_VOL: variance swaps, volatility swaps and a
// volatility index valued from the quotes of the model's two data files, and
// what its methods share: the two table readers, the inputs read from the
// records, and the normalised-strike integration.
#ifndef QUORVEL_MOD_NONPAR1D_NONPAR1D_VOL_NONPAR1D_VOL_H
#define QUORVEL_MOD_NONPAR1D_NONPAR1D_VOL_NONPAR1D_VOL_H

#include <vector>

#include "common/catalogue.h"
#include "mod/NONPAR1D/nonpar1d.h"

extern Pricing NONPAR1D_VOL_pricing;
extern PricingMethod *NONPAR1D_VOL_methods[];
extern DynamicTest *NONPAR1D_VOL_tests[];

// Every pairing is accepted (returns 0).
int NONPAR1D_VOL_ChkMix(Option *opt, Model *mod);

// One quote: a strike and two values (implied volatility in percent and 0,
// or call and put prices).
struct NonparQuote {
  double K, a, b;
};

// Largest number of quotes a table may hold.
constexpr int NONPAR_MAX_QUOTES = 100000;

// The implied-volatility table: a count n >= 1, then exactly n pairs
// (strike > 0, volatility >= 0 in percent), strikes strictly ascending.
// The option-price table: triples (strike > 0, call >= 0, put >= 0), strikes
// strictly ascending, at least one. Every field is checked. Return 0;
// UNABLE_TO_OPEN_FILE when the file cannot be opened, after printing
// open_message with the path (a "%s" format); UNTREATED_CASE, with the
// reason, for a malformed, short or over-long table.
int nonpar_read_implied_vols(const char *path, const char *open_message,
                             std::vector<NonparQuote> *quotes);
int nonpar_read_option_prices(const char *path, const char *open_message,
                              std::vector<NonparQuote> *quotes);
// The open message of the methods that report through the system's error
// text ("Could not open file: <reason>").
extern const char *const NONPAR_COULD_NOT_OPEN;

// What the methods read from the records.
struct NonparInputs {
  double S0;    // "Spot"
  double S;     // "Spot (for Volatility Index Product)"
  double r;     // log(1 + R/100)
  double T;     // "Maturity"
  double Kvol;  // the swap's strike in volatility points (swaps only)
  const char *iv_path;
  const char *prices_path;
};
NonparInputs nonpar_inputs(const void *Opt, const void *Mod, bool swap);
// 0 when T > 0, the spot used is positive and r is finite; otherwise
// UNTREATED_CASE with the reason.
int nonpar_check_inputs(const NonparInputs &in, double spot, const char *method);

// The split of a strike table at S0: the index of the first strike at or
// above S0, or the last index when every strike lies below S0.
int nonpar_split_index(const std::vector<NonparQuote> &q, double S0);

// I0 by the polynomial approximations of Abramowitz and Stegun 9.8.1
// (|x| < 3.75) and 9.8.2.
double bessi0(double x);

// Variance swap by the strip of out-of-the-money options priced from the
// implied volatilities (Black-Scholes with forward S0). Writes the fair
// strike in volatility points and the price in 10000 variance points.
int nonpar_variance_swap(const std::vector<NonparQuote> &q, double S0, double T, double r,
                         double Kvol, double *fair, double *price);
// Volatility swap by the Bessel-weighted strip and the at-the-money
// straddle. Writes the fair strike and the price.
int ap_nonpar_volswap(const std::vector<NonparQuote> &q, double S0, double Kvol, double T, double r,
                      double *fair, double *price);
// Volatility index: 100 sqrt(Var(ln S_T) / T) from the strips of the log and
// squared log contracts on the option-price table.
int levy_vol_index(const std::vector<NonparQuote> &q, double S, double T, double r, double *index);

// The normalised-strike integral I = integral of y(x) against the standard
// normal density, y the piecewise cubic through the U >= 2 nodes (x
// increasing) with the bisector slopes inside and flat slopes and flat
// extension at the ends. Returns 0, or UNTREATED_CASE when U < 2 or the x
// are not increasing.
int nonpar_normal_strike_integral(const std::vector<double> &x, const std::vector<double> &y,
                                  double *I);
// The monotone run around the pivot: d (one per quote, used[i] false for a
// quote left out) decreasing with the strike from the pivot down and up;
// fills the nodes in decreasing strike order. Returns 0, or UNTREATED_CASE
// after "Number of points must be at least 2" when fewer than two quotes
// enter.
int nonpar_normal_strike_run(const std::vector<double> &d, const std::vector<double> &y,
                             const std::vector<bool> &used, int pivot, std::vector<double> *x_nodes,
                             std::vector<double> *y_nodes);
// The volatility swap and index by normalised-strike integration.
int ap_nonpar_volswap1(const std::vector<NonparQuote> &q, double S0, double Kvol, double T,
                       double r, double *fair, double *price);
int ap_nonpar_volindex(const std::vector<NonparQuote> &q, double S, double T, double r,
                       double *index);

// The method records, in menu order.
extern PricingMethod NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP;
extern PricingMethod NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP;
extern PricingMethod NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1;
extern PricingMethod NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX;
extern PricingMethod NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX;

// The compute functions of the volatility-index methods and of the
// volatility-swap methods: read the model and option values, check them
// for the named method, read the quotes file (the swaps' implied
// volatilities with open_message, the indices' option prices) and run
// the method's formula on them into the result slots given.
using NonparIndexFormula = int (*)(const std::vector<NonparQuote> &q, double S, double T, double r,
                                   double *index);
int nonpar_vol_index_price(void *Opt, void *Mod, const char *method, NonparIndexFormula formula,
                           double *index);
using NonparSwapFormula = int (*)(const std::vector<NonparQuote> &q, double S0, double Kvol,
                                  double T, double r, double *fair, double *price);
int nonpar_vol_swap_price(void *Opt, void *Mod, const char *method, const char *open_message,
                          NonparSwapFormula formula, double *fair, double *price);

#endif
