// The Black-Scholes model with discrete cash dividends BSDISDIV1D: one asset
// with constant volatility and a constant interest rate, which drops by a
// known amount at each of a list of known dates.
#ifndef QUORVEL_MOD_BSDISDIV1D_BSDISDIV1D_H
#define QUORVEL_MOD_BSDISDIV1D_BSDISDIV1D_H

#include <vector>

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum BsdisdivParam {
  BSDISDIV1D_NB_DIVID = 0,
  BSDISDIV1D_CURRENT_DATE = 1,
  BSDISDIV1D_SPOT = 2,
  BSDISDIV1D_INTEREST = 3,
  BSDISDIV1D_TREND = 4,
  BSDISDIV1D_VOLATILITY = 5,
  BSDISDIV1D_AMOUNTS = 6,  // one cash amount per dividend
  BSDISDIV1D_DATES = 7,    // one date per dividend, in years from the current date
  BSDISDIV1D_NVAR = 8
};

// Fill values of the dividend vectors.
inline constexpr double BSDISDIV1D_DEFAULT_AMOUNT = 3.0;
inline constexpr double BSDISDIV1D_DEFAULT_DATE = 0.5;

int BSDISDIV1D_Init(Model *m);
extern Model BSDISDIV1D_model;

// Setter of "Number of Discrete Dividends" (a count above
// bsdisdiv1d_most_dividends() leaves the vectors as they are; the pricing
// refuses it): sizes "Dividend Amounts" and
// then "Dividend Dates" to the new count n. An absent vector is created with
// n fill values; a vector of another size keeps its first min(old size, n)
// entries and gets fill values after them; a vector of size n is unchanged.
void set_Nb_Divid(VAR *params);

// The model's parameter list, and a slot for each of the entries read.
inline constexpr QuorvelVarList kBsdisdiv1dModelParams =
    quorvel_list({quorvel_with_setter(quorvel_int_var("Number of Discrete Dividends",
                                                      QUORVEL_POSINTTYPE, 1, QUORVEL_FIXED),
                                      set_Nb_Divid),
                  quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_storage_var("Dividend Amounts", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Dividend Dates", QUORVEL_VECTORTYPE)});
static_assert(kBsdisdiv1dModelParams.n == BSDISDIV1D_NVAR);
inline constexpr auto kBsdisdiv1dNbDivid =
    quorvel_param<int>(kBsdisdiv1dModelParams, BSDISDIV1D_NB_DIVID, "Number of Discrete Dividends");
inline constexpr auto kBsdisdiv1dCurrentDate =
    quorvel_param<double>(kBsdisdiv1dModelParams, BSDISDIV1D_CURRENT_DATE, "Current Date");
inline constexpr auto kBsdisdiv1dSpot =
    quorvel_param<double>(kBsdisdiv1dModelParams, BSDISDIV1D_SPOT, "Spot");
inline constexpr auto kBsdisdiv1dInterest =
    quorvel_param<double>(kBsdisdiv1dModelParams, BSDISDIV1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kBsdisdiv1dVolatility =
    quorvel_param<double>(kBsdisdiv1dModelParams, BSDISDIV1D_VOLATILITY, "Volatility");
inline constexpr auto kBsdisdiv1dAmounts =
    quorvel_param<KovaVect *>(kBsdisdiv1dModelParams, BSDISDIV1D_AMOUNTS, "Dividend Amounts");
inline constexpr auto kBsdisdiv1dDates =
    quorvel_param<KovaVect *>(kBsdisdiv1dModelParams, BSDISDIV1D_DATES, "Dividend Dates");
// One dividend vector's own record (its value at 0).
inline constexpr QuorvelParam<KovaVect *> kBsdisdiv1dVector{0, nullptr};

// One cash dividend: its date t (years from the current date) and amount D.
struct BsdisdivDividend {
  double t, D;
};

// The model as the pricing methods read it: spot, volatility, continuous
// rate r = ln(1 + R/100), current date, and the dividend schedule with the
// date of position l paired with the amount of position l.
struct BsdisdivInputs {
  double S, sigma, r, t0;
  std::vector<BsdisdivDividend> dividends;
};

// Reads params (laid out as above). The number of dividends is the size of
// "Dividend Dates"; returns COMPUTATION_FAILED after a message when there is
// no date or "Dividend Amounts" holds fewer entries than the dates, else 0.
// A count of dividends above bsdisdiv1d_most_dividends() (whose two vectors
// and the schedule read from them would pass the memory budget) is refused
// with its range before anything is read.
int bsdisdiv1d_model_inputs(const VAR *params, BsdisdivInputs *in);

// The most dividends the model holds: their two vectors and the schedule read
// from them (four numbers a dividend) within the memory budget.
long long bsdisdiv1d_most_dividends();

// The step of a dividend date t on the grid t_k = k dt, k = 0..N: the
// nearest grid time, ties going to the earlier one. A date before the
// current date (t < 0) was paid already and has no step: -1 (as for a date
// that is not a number).
int bsdisdiv1d_dividend_step(double t, double dt, int N);

#endif
