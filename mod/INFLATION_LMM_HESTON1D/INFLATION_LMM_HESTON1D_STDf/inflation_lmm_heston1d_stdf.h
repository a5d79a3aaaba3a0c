// The pricing INFLATION_LMM_HESTON1D_STDf: the inflation-indexed caplet on
// the last period of an inflation-indexed cap by a damped Fourier integral
// of the characteristic function of the log of the period's index ratio.
#ifndef QUORVEL_MOD_INFLATION_LMM_HESTON1D_INFLATION_LMM_HESTON1D_STDF_INFLATION_LMM_HESTON1D_STDF_H
#define QUORVEL_MOD_INFLATION_LMM_HESTON1D_INFLATION_LMM_HESTON1D_STDF_INFLATION_LMM_HESTON1D_STDF_H

#include <complex>

#include "common/catalogue.h"
#include "common/math/rates/inflation_market_curves.h"
#include "mod/INFLATION_LMM_HESTON1D/inflation_lmm_heston1d.h"
#include "opt/STDf/STDf.h"

extern Pricing INFLATION_LMM_HESTON1D_STDf_pricing;
extern PricingMethod *INFLATION_LMM_HESTON1D_STDf_methods[];
extern DynamicTest *INFLATION_LMM_HESTON1D_STDf_tests[];

// Prints "Current date greater than maturity!" (screen and results file)
// and returns 1 when the current date is at or after the option's
// "Contract Maturity"; otherwise 0.
int INFLATION_LMM_HESTON1D_STDf_ChkMix(Option *opt, Model *mod);

// Keys of the "Freezing Technique" enumeration: how the drift that the
// change to the payment measure adds to the variance is frozen at time 0.
enum FreezingTechnique {
  FREEZING_TECHNIQUE_1 = 0,  // into the level: m* = kappa theta - sigma S
  FREEZING_TECHNIQUE_2 = 1   // into the speed: kappa* = kappa + sigma S/v0
};
extern QuorvelEnum freezing_tec;

// Everything one caplet's characteristic function reads: the model values,
// the caplet's period (the n-th of the reset grid 0, delta, 2 delta, ...),
// the log of the forward index ratio L and the frozen variance coefficients.
struct InflationLmmHestonCaplet {
  double sigma, kappa, theta, v0, sigma_I, sigma_F, rho_FV, rho_IV, rho_I;
  int n;              // the caplet's period [(n-1) delta, n delta]
  double delta;       // reset period
  double L;           // ln(I_n(0)/I_(n-1)(0)), from the swap-rate curve
  double S;           // drift sum of the nominal forward rates
  double kappa_star;  // frozen speed
  double m_star;      // frozen level term (kappa theta, or less the drift)
};

// The two Riccati stages at u: the last period (AY, BY), then the time from
// 0 to the period's start with BY as terminal value (AX, BX); the
// characteristic function is exp(AY + AX + v0 BX + i u L).
struct InflationLmmHestonStages {
  std::complex<double> AY, BY, AX, BX;
};

// Fills the caplet record from the model values, the market curves on the
// reset grid (positions 0..n) and the technique: the drift sum
// S = sum_i rho_FV sigma_F sqrt(v0) delta F_i/(1 + delta F_i) over the
// nominal forward rates F_i = (PNT[i-1]/PNT[i] - 1)/delta, then kappa* and
// m*. Returns 0; UNTREATED_CASE after a message for an unknown technique,
// for "Technique 2" with v0 = 0 (kappa* would be 0/0), or for a volatility
// of the variance of 0 (the closed forms divide by its square).
int inflation_lmm_heston_caplet(const VAR *model, const InflationMarketCurves *c, int n,
                                double delta, int technique, InflationLmmHestonCaplet *cap);

// The two Riccati stages at the complex point u.
InflationLmmHestonStages CalculateParameters(const InflationLmmHestonCaplet &cap,
                                             std::complex<double> u);

// The characteristic function of the log of the period's index ratio at
// the complex point u.
std::complex<double> Phi(const InflationLmmHestonCaplet &cap, std::complex<double> u);

// The damped integrand Phi(u - (alpha + 1) i)/((alpha + iu)(alpha + 1 + iu))
// at the real point u.
std::complex<double> Integrated_Function(const InflationLmmHestonCaplet &cap, double u,
                                         double alpha);

// The damped Fourier integral R = integral over the real line of
// exp(-i u k) psi(u), k = ln(1 + K), by Simpson's rule on [0, U] (the
// integrand at -u is the conjugate of that at u): step 0.04 (larger when U
// needs more than 2^17 points), U doubled from 20.46 until the
// characteristic function has fallen below 1e-13 of its value at u = 0.
// Returns 0; UNTREATED_CASE after a message when it has not fallen so far
// by u = 1e7 (an index variance too small for the integral).
int Fft(const InflationLmmHestonCaplet &cap, double K, double alpha, std::complex<double> *R);

// The caplet of the cap with contract maturity T, cap rate K, reset period
// delta and first reset date T_f: the period n of the grid from 0,
// n = trunc((T - (T_f - t0))/delta), paying I(n delta)/I((n-1) delta) -
// (1 + K) when positive, per unit of nominal:
// e^(-alpha k) PNT[n] Re(R)/(2 pi), alpha = 1.5. Returns 0 or the error of
// the market-file reader, of the grid, of the caplet record or of the
// integral; UNTREATED_CASE when no whole period fits.
int inflation_lmm_heston_caplet_price(const VAR *model, double T, double K, double delta,
                                      double T_f, int technique, double *price);

// The method record.
extern PricingMethod INFLATION_LMM_HESTON1D_STDf_AP_MM;

int CALC_INFLATION_LMM_HESTON1D_STDf_AP_MM(void *Opt, void *Mod, PricingMethod *met);

#endif
