// The pricing JarrowYildirim1D_STDf: the year-on-year inflation-indexed swap
// and the inflation-indexed caplet in closed form, on the nominal and real
// curves of the inflation market files.
#ifndef QUORVEL_MOD_JARROWYILDIRIM1D_JARROWYILDIRIM1D_STDF_JARROWYILDIRIM1D_STDF_H
#define QUORVEL_MOD_JARROWYILDIRIM1D_JARROWYILDIRIM1D_STDF_JARROWYILDIRIM1D_STDF_H

#include "common/catalogue.h"
#include "mod/JARROWYILDIRIM1D/jarrowyildirim1d.h"
#include "opt/STDf/STDf.h"

extern Pricing JarrowYildirim1D_STDf_pricing;
extern PricingMethod *JarrowYildirim1D_STDf_methods[];
extern DynamicTest *JarrowYildirim1D_STDf_tests[];

// Prints "Current date greater than maturity!" (screen and results file)
// and returns 1 when the current date is at or after the option's
// "Contract Maturity"; otherwise 0.
int JarrowYildirim1D_STDf_ChkMix(Option *opt, Model *mod);

// (1 - exp(-a x))/a, taken as 1 when x = 0.
double jy_B(double a, double x);

// The convexity exponent C of the period from Tprev to Tprev + tau seen
// from the current date of the model values: with x = Tprev - t0 and
// c1 = sigma_n rho_nr/(a_n + a_r),
// sigma_r B(a_r, tau) [B(a_r, x)(sigma_I rho_rI - sigma_r B(a_r, x)/2
//   + c1 (1 + a_r B(a_n, x))) - c1 B(a_n, x)].
double jy_convexity(const VAR *model, double Tprev, double tau);

// The year-on-year swap of nominal N with fixed rate K, reset period delta,
// inflation-leg year fraction phi_F and floating-leg year fraction phi_L
// (it multiplies the strike), over the n = trunc((T - t0)/delta) periods of
// the grid from 0: N sum phi_F PNT[i-1] PR[i]/PR[i-1] e^(C_i) -
// N sum (phi_L K + phi_F) PNT[i]; 0 when n <= 0. Returns 0 or the error of
// the market-file reader or of the grid.
int jy_yyiis_price(const VAR *model, double K, double T, double N, double phi_F, double delta,
                   double phi_L, double *price);

// The caplet on the last whole period [(n-1) delta, n delta] of the grid
// from 0, n = trunc((T - t0)/delta), paying I(T_b)/I(T_a) - (1 + K) when
// positive, per unit of nominal: a Black formula on the convexity-adjusted
// forward ratio with the model's variance of the index's log-growth.
// Returns 0 or the error of the market-file reader or of the grid;
// UNTREATED_CASE when no whole period fits or the period starts before the
// current date.
int jy_caplet_price(const VAR *model, double T, double K, double delta, double *price);

// The method records, in menu order.
extern PricingMethod JarrowYildirim1D_STDf_CF_YI_YYIIS;
extern PricingMethod JarrowYildirim1D_STDf_CF_YI_IICAPLET;

int CALC_JarrowYildirim1D_STDf_CF_YI_YYIIS(void *Opt, void *Mod, PricingMethod *met);
int CALC_JarrowYildirim1D_STDf_CF_YI_IICAPLET(void *Opt, void *Mod, PricingMethod *met);

#endif
