// Equity option quotes read and filled by the Fourier pricers, their initial
// and boundary conditions for grid pricers, and the quote's implied
// volatility (through the forward-form Black-Scholes kit of the numerical
// library, kova/kova_bs_impli.h).
#ifndef QUORVEL_COMMON_MATH_FOURIER_OPTION_EQD_H
#define QUORVEL_COMMON_MATH_FOURIER_OPTION_EQD_H

struct option_eqd {
  int exercise;  // 0 European, otherwise American
  int payoff;    // 1 call, 2 put, 3 forward (S - K)
  int product;   // 1 vanilla; 2, 3, 4 knock-out kinds; 7 forward start
  double spot;
  double strike;  // for a forward start, relative to the spot at the start date
  double maturity;
  double start_date;
  double rebate;
  double barrier;
  double price;
  double delta;
  double implied_vol;
  double rate;      // continuous interest rate
  double dividend;  // continuous dividend yield
};

// A new quote with start date, price, delta and implied volatility 0 and the
// rates 0 until option_eqd_set_rate; the caller releases it with free.
option_eqd *option_eqd_create(int exercise, int payoff, int product, double spot, double strike,
                              double maturity, double rebate, double barrier);
option_eqd *option_eqd_create_forwardstart(int exercise, int payoff, int product, double spot,
                                           double strike, double maturity, double start_date,
                                           double rebate, double barrier);
void option_eqd_set_rate(option_eqd *option, double r, double q);
double option_eqd_forward_price(const option_eqd *option);
// Stores the implied volatility of the quote's price (product 1 or 7) and
// returns it truncated to an integer; another product returns 100 and
// changes nothing. A search that finds no volatility stores NaN and returns
// -1.
int option_eqd_compute_implied_vol(option_eqd *option);
// Payoff at log-spot x, and the boundary value at log-spot x with time t to
// maturity (NaN, with a message, for an invalid payoff or product code).
double option_eqd_init_cond(const option_eqd *option, double x);
double option_eqd_bound_cond(const option_eqd *option, double x, double t);

// Grid helpers. An invalid payoff code writes "Invalid product number", an
// invalid product "Invalid option_eqd type", to the standard error stream
// and gives NaN.
double init_cond(int payoff, double x, double S_0, double K);
double init_cond_with_dupire(int dupire, int payoff, double x, double a, double b);
double bound_cond(int payoff, int product, double x, double S_0, double K, double rebate,
                  double barrier, double t, double r, double q);
// y^2/2 - e^y + y + 1 for y < 0, else 0 (only y is used).
double Double_Primitive_Call_Put(double, double, double y);
// (c/h) (P(x - h) + P(x + h) - 2 P(x)), P = Double_Primitive_Call_Put.
double Compute_Projection_U0(double c, double, double x, double h);

// One update of the three state values x, a, b of an implied-volatility
// iteration (the fifth argument is not used).
void implied_volatility_iterate(double *x, double *a, double *b, double k, double, double c);

#endif
