// The pricing MRC30D_STDND: the basket put on the thirty stocks of the
// random-correlation model.
#ifndef QUORVEL_MOD_MRC30D_MRC30D_STDND_MRC30D_STDND_H
#define QUORVEL_MOD_MRC30D_MRC30D_STDND_MRC30D_STDND_H

#include <vector>

#include "common/catalogue.h"
#include "mod/MRC30D/mrc30d.h"
#include "opt/STDND/STDND.h"

extern Pricing MRC30D_STDND_pricing;
extern PricingMethod *MRC30D_STDND_methods[];
extern DynamicTest *MRC30D_STDND_tests[];

// Refuses a current date at or after the option's maturity.
int MRC30D_STDND_ChkMix(Option *opt, Model *mod);

// Number of stocks, of spot grid points and of maturities of the
// local-volatility surfaces.
constexpr int MRC30D_D = 30;
constexpr int MRC30D_NSPOT = 11;
constexpr int MRC30D_NMAT = 14;

// The contents of the four data files.
struct Mrc30dData {
  std::vector<double> C0;          // 30 x 30 initial correlation, row by row
  std::vector<double> weights;     // 30 index weights
  std::vector<double> spots;       // 30 initial spots
  std::vector<double> t_days;      // 14 maturities of the surfaces, in days
  std::vector<double> grid;        // 30 x 11 grid spots
  std::vector<double> lvol;        // 30 x 14 x 11 local volatilities
  std::vector<double> strikes;     // index strikes (read, unused)
  std::vector<double> maturities;  // index maturities (read, unused)
};

// Reads the four files named by the model parameters. Returns 0,
// UNABLE_TO_OPEN_FILE for a file that cannot be read, or COMPUTATION_FAILED
// with a message for a file too small for its content or with values out of
// range (grids not increasing, weights or spots not finite).
int mrc30d_load(const VAR *mod, Mrc30dData *d);

// Local volatility of stock k at time t (years) and spot s.
double mrc30d_local_vol(const Mrc30dData &d, int k, double t, double s);

// Correlation level 1 / (1 + eta (I/I0)^gamma) of the index value I.
double mrc30d_level(double I, double I0, double eta, double gamma);

// Off-diagonal entries of the d x d C pulled towards L: c e + (1 - e) L.
void mrc30d_mean_reversion(std::vector<double> &C, int d, double e, double L);

// Noise step: C = B B^T with B = chol(C) + sqrt(v) Y. Returns 0, or
// NON_DEFINITE_MATRIX when C has no Cholesky factor.
int mrc30d_noise_step(std::vector<double> &C, int d, const std::vector<double> &Y, double v);

// Divides c_kl by sqrt(c_kk c_ll) and sets the diagonal to 1.
void mrc30d_normalise(std::vector<double> &C, int d);

// One run of the basket simulation: maturity T, continuous rate r, the
// correlation dynamics (kappa, eta, gamma, a), the strike K, N paths of M
// steps on generator gen.
struct Mrc30dBasketRun {
  double T, r, kappa, eta, gamma, a, K;
  long N, M;
  int gen;
};

// European basket put max(K - I_T, 0) by Monte Carlo, discounted. price and
// error receive the mean and its standard error. Returns 0 or an error
// index.
int MCBasket30D(const Mrc30dData &d, const Mrc30dBasketRun &run, double *price, double *error);

// The method records, in menu order.
extern PricingMethod MRC30D_STDND_MC_BASKET30D;

#endif
