// Black-Scholes in forward form: prices, forward deltas, vega and gammas
// written with a discount factor D and a forward price F, and the implied
// volatility of one quote or of a matrix of quotes.
//
// Arguments, in this order: sigma (volatility), D (discount factor),
// F (forward price), K (strike), T (maturity in years); s = sigma sqrt(T),
// d1 = (ln(F/K) + s^2/2)/s, d2 = d1 - s.
#ifndef KOVA_BS_IMPLI_H
#define KOVA_BS_IMPLI_H

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// S exp((r - q) T).
double kova_forward_price(double S, double r, double q, double T);

// D (F N(d1) - K N(d2)); K = 0 gives D F; sigma = 0 or T = 0 gives
// D max(F - K, 0).
double kova_bs_impli_call(double sigma, double D, double F, double K, double T);
// D (K N(-d2) - F N(-d1)); K = 0 gives 0; sigma = 0 or T = 0 gives
// D max(K - F, 0).
double kova_bs_impli_put(double sigma, double D, double F, double K, double T);
// The call when iscall is non-zero, else the put.
double kova_bs_impli_call_put(int iscall, double sigma, double D, double F, double K, double T);

// D N(d1); K = 0 gives D; sigma = 0 or T = 0 gives D when K < F, else 0.
double kova_bs_impli_call_delta_forward(double sigma, double D, double F, double K, double T);
// -D N(-d1); K = 0 gives 0; sigma = 0 or T = 0 gives -D when F < K, else 0.
double kova_bs_impli_put_delta_forward(double sigma, double D, double F, double K, double T);
double kova_bs_impli_call_put_delta_forward(int iscall, double sigma, double D, double F, double K,
                                            double T);

// D K sqrt(T) n(d2); 0 when K, sigma or T is 0.
double kova_bs_impli_vega(double sigma, double D, double F, double K, double T);
// D n(d1)/(F s); 0 when K, sigma or T is 0.
double kova_bs_impli_gamma_forward(double sigma, double D, double F, double K, double T);
// D F n(d1)/s; 0 when K, sigma or T is 0 (D = 1 gives F^2 times the forward
// gamma).
double kova_bs_impli_s_square_gamma(double sigma, double D, double F, double K, double T);

// Step function of the implied-volatility search: fx = price - BS(sigma),
// dfx = -vega(sigma). params points to a KovaBsImpliSearch.
typedef struct {
  int iscall;    // 1 call, 0 put
  double price;  // target price
  double D;
  double F;
  double K;
  double T;
} KovaBsImpliSearch;
void kova_bs_impli_increment_call_put(double sigma, double *fx, double *dfx, void *params);

// Implied volatility of one quote. A call price at or below D max(F - K, 0)
// (put: D max(K - F, 0)) gives 0, one at or above D F (put: D K) gives 10.0,
// without a search; otherwise Newton's method with bisection on
// [0.001, 10.0], tolerance 1e-4, at most 20 iterations. A search that does
// not converge (for instance a root below 0.001) gives NaN.
double kova_bs_impli_implicit_vol(int iscall, double price, double D, double F, double K, double T);

// Implied volatilities of a matrix of quotes: row j belongs to strikes[j],
// column i to maturities[i]. Quotes at the bounds get 0 or 10.0 first; every
// quote is then searched, a failed search leaving its slot unchanged and
// counting. Returns the number of failed searches, or -1 (nothing written)
// when a matrix is smaller than strikes x maturities.
int kova_bs_impli_matrix_implicit_vol(const KovaMatInt *iscall, const KovaMat *prices,
                                      const KovaVect *strikes, const KovaVect *maturities,
                                      KovaMat *vols, double S_0, double r, double q);

// Kept for callers of an older interface: 1.0 whatever the arguments.
double kova_bs_impli_implicit_vol_2(...);

#endif
