// Market quotes of one underlying for calibration: European or American calls
// and puts grouped by maturity, each with strike, market price and implied
// volatility, starting today (product 1) or forward-starting (product 7).
// Lists are built from caller vectors or read from a market-data file, written
// back in a moneyness form, printed, turned into single option_eqd quotes, and
// their implied volatilities computed with the Black-Scholes search of
// kova/kova_bs_impli.h.
//
// Group g holds the options group_starts[g] .. group_starts[g + 1] - 1; the
// last group ends at nb_options - 1.
//
// Errors print "%s in function %s \n" with a message and the operation's name
// on the standard error stream and are returned: creators give null, the
// file operations an error index (0 on success).
#ifndef QUORVEL_COMMON_MATH_LEVY_OPTION_EQD_LIST_H
#define QUORVEL_COMMON_MATH_LEVY_OPTION_EQD_LIST_H

#include <cstdio>

#include "common/math/fourier/option_eqd.h"
#include "kova/kova_vector.h"

struct list_option_eqd {
  int exercise;               // 0 European, otherwise American
  KovaVectInt *payoffs;       // payoff code of each option (1 call, 2 put)
  int product;                // 1 starting today, 7 forward start
  double spot;                // S_0
  double unused;              // 0; copied with the list
  int nb_maturities;          // number of maturity groups
  int nb_options;             // number of options
  KovaVectInt *group_starts;  // first option of each group
  KovaVect *strikes;          // strike of each option
  KovaVect *maturities;       // maturity of each group
  KovaVect *start_dates;      // forward-start date of each group (product 7)
  KovaVect *prices;           // market price of each option
  KovaVect *implied_vols;     // implied volatility of each option
  double rate, dividend;      // continuous rates, 0 until list_option_eqd_set_rate
};

// An empty list of product 1 (every vector of size 0, counts and rates 0).
list_option_eqd *list_option_eqd_create(int exercise, double spot);
// A list of product 1 whose strikes, maturities, payoff codes and group starts
// are views on the caller's arrays (not copied; they must outlive the list),
// with new prices and implied volatilities of nb_options entries (0) for the
// caller to fill. The sizes of strikes, maturities and payoffs must be equal
// and group_starts must hold an entry per maturity; otherwise "size of list
// option_eqds are not consistent " and null.
list_option_eqd *list_option_eqd_create_with_data(int exercise, const KovaVectInt *payoffs,
                                                  const KovaVectInt *group_starts,
                                                  const KovaVect *maturities,
                                                  const KovaVect *strikes, double spot);
// The same with product 7 and a view on the start dates (one per maturity).
list_option_eqd *list_option_eqd_create_forwardstart_with_data(
    int exercise, const KovaVectInt *payoffs, const KovaVectInt *group_starts,
    const KovaVect *maturities, const KovaVect *start_dates, const KovaVect *strikes, double spot);
void list_option_eqd_set_rate(list_option_eqd *l, double r, double q);
// Same scalars and rates; strikes, payoffs, maturities, group starts and
// (product 7) start dates are views on the source's arrays; new prices and
// implied volatilities of nb_options entries (0). Null when memory fails.
list_option_eqd *list_option_eqd_copy(const list_option_eqd *l);
// Releases the seven vectors (views leave their arrays alone) and the record;
// *l becomes null. Nothing when *l is null.
void list_option_eqd_free(list_option_eqd **l);
// Fills out with the list's exercise, spot and rates, the option's payoff
// code, strike, price and implied volatility, the group's maturity, product 1
// and start date, rebate, barrier and delta 0. Null (out untouched) when the
// group or the option does not exist.
option_eqd *list_option_eqd_get_value(option_eqd *out, const list_option_eqd *l, int group,
                                      int option);

// Reads a market-data file: one option per line, three (maturity, strike,
// price) or four (and implied volatility) numbers separated by blanks, lines
// sorted by maturity; a group opens at each change of maturity. Every payoff
// code becomes 1 (call); spot, rates and exercise are not read. The data
// lines are the first line holding a digit and the following lines ended by
// a newline, up to the first line without a digit. Errors ("Cannot open
// file"; "No data found in input file" for a column count other than 3 or 4
// or no data line; "Bad data in input file" for a line whose numbers do not
// read; "Cannot read quotes into a list viewing a caller's data" for a list
// made from caller vectors or copied) leave the list as it was.
int list_option_eqd_readmarketdata(list_option_eqd *l, const char *path);
// Writes "%lf   %lf   %lf   %lf \n" per option: maturity, 100 ln(K/spot) (the
// log-moneyness in percent, not the strike), price and implied volatility.
int list_option_eqd_savemarketdata(const list_option_eqd *l, const char *path);
void list_option_eqd_fprint(FILE *f, const list_option_eqd *l);
void list_option_eqd_print(const list_option_eqd *l);
// Per group: the spot, the maturity, the log strikes 100 ln(K/spot), the
// prices and the implied volatilities in interpreter syntax.
void list_option_eqd_print_ivra(const list_option_eqd *l);

// Implied volatilities of every quote: product 7 with exercise 0 by the
// forward-start computation, product 1 with exercise 0 by the today-start
// one, otherwise 100 without computing. The two computations return the
// number of failed searches (a failed search leaves its slot as it was, -1.0
// for a quote at or outside the no-arbitrage bounds), or -1 without writing
// when the list's vectors are shorter than its counts.
int list_option_eqd_compute_implied_vol(list_option_eqd *l);
int list_option_eqd_compute_implied_vol_todaystart(list_option_eqd *l);
int list_option_eqd_compute_implied_vol_forwardstart(list_option_eqd *l);

#endif
