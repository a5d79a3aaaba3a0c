// The inflation market curves: nominal zero-coupon prices and zero-coupon
// inflation swap rates read from the two market files of the data directory,
// and their values on a reset grid 0, delta, 2 delta, ...
//
// Market files: one entry per line, the value then its maturity in years,
// "%lf t=%lf" (for instance "0.970446 t=1"); blank lines are skipped.
//   "nominal_zcb_prices.dat": price of the nominal zero-coupon bond (a
//   fraction of its face value);
//   "zcii_swap_rates.dat": fixed rate of the zero-coupon inflation-indexed
//   swap (0.02 is two per cent).
// The reader takes whole lines of any length and refuses a file that does
// not give between 2 and INFLATION_CURVE_MAX entries with finite values,
// maturities not negative and strictly increasing, positive prices and swap
// rates above -1.
#ifndef QUORVEL_COMMON_MATH_RATES_INFLATION_MARKET_CURVES_H
#define QUORVEL_COMMON_MATH_RATES_INFLATION_MARKET_CURVES_H

constexpr int INFLATION_CURVE_MAX = 100;

// What the reader produces; the grid arrays hold positions 0..n.
struct InflationMarketCurves {
  double PN[INFLATION_CURVE_MAX];       // nominal zero-coupon prices, file order
  double tm[INFLATION_CURVE_MAX];       // their maturities
  int Nvalue;                           // entries of the nominal file
  double ZCSR[INFLATION_CURVE_MAX];     // zero-coupon inflation swap rates, file order
  double tm_zcsr[INFLATION_CURVE_MAX];  // their maturities
  int Nvalue1;                          // entries of the swap-rate file
  double PNT[INFLATION_CURVE_MAX];      // nominal prices at l delta, PNT[0] = 1
  double ZCSRT[INFLATION_CURVE_MAX];    // swap rates at l delta
  double PR[INFLATION_CURVE_MAX];       // real prices (1 + ZCSRT[l])^(l delta) PNT[l]
};

// Reads both market files of the data directory into PN, tm, Nvalue and
// ZCSR, tm_zcsr, Nvalue1, then checks the contract maturity T against
// tm[m - 1], m the smaller of the two counts. Returns 0;
// UNABLE_TO_OPEN_FILE after "Le FICHIER <path> N'A PU ETRE OUVERT. VERIFIER
// LE CHEMIN"; COMPUTATION_FAILED after a message naming the file and line
// whose content is unusable; TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME after
// "Error : time bigger than the last time value entered in
// market_inflation_data.txt" when T lies beyond the data (or is NaN).
int inflation_market_read(InflationMarketCurves *c, double T);

// The number of whole reset periods in span: trunc(span / delta), written to
// *n. Returns 0 (n may be 0 or negative); UNTREATED_CASE after a message when
// delta is not positive or the grid would need more than
// INFLATION_CURVE_MAX - 1 periods.
int inflation_reset_count(double span, double delta, int *n);

// Fills PNT, ZCSRT and PR at the grid times l delta, l = 0..n (only
// position 0 when n <= 0), from curves already read; n must be below
// INFLATION_CURVE_MAX.
void inflation_market_grid(InflationMarketCurves *c, int n, double delta);

// Nominal curve at x > 0: linear between the file's points, from price 1
// at time 0 up to the first point, straight through the last two points
// beyond the last maturity.
double inflation_nominal_price(const InflationMarketCurves *c, double x);

// Swap-rate curve at x > 0: linear between the file's points and straight
// through the last two points beyond the last maturity; the first rate
// below the first maturity (the rate enters as (1 + rate)^x, which tends to
// 1 as x tends to 0 whatever the rate).
double inflation_swap_rate(const InflationMarketCurves *c, double x);

#endif
