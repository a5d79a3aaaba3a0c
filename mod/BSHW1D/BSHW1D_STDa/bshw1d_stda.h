// The pricing BSHW1D_STDa: the insurance options under Black-Scholes with
// Hull-White rates.
#ifndef QUORVEL_MOD_BSHW1D_BSHW1D_STDA_BSHW1D_STDA_H
#define QUORVEL_MOD_BSHW1D_BSHW1D_STDA_BSHW1D_STDA_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/BSHW1D/bshw1d.h"
#include "opt/STDa/STDa.h"

extern Pricing BSHW1D_STDa_pricing;
extern PricingMethod *BSHW1D_STDa_methods[];
extern DynamicTest *BSHW1D_STDa_tests[];
// Accepts every option of the family.
int BSHW1D_STDa_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod BSHW1D_STDa_FD_HybridTree_GLWB_BSHW;
// The minimum withdrawal benefit by the alternating-direction scheme. Not in
// the table: at the model's default rate volatility (0.3) no fee gives the
// premium on the default grids, so the method reports that its fee search
// did not converge.
extern PricingMethod BSHW1D_STDa_FD_GMWB_BSHW;

// Fair fee of the lifetime withdrawal benefit of the terms given, under the
// model md over T years, on the hybrid tree: m time steps a year, N grid
// intervals, theta scheme; the continuous dividend yield of md's percentage
// only widens the grid; the mortality table is read from the terms' file.
// Writes the fee
// into *fee and returns 0, or an error index: COMPUTATION_FAILED (after a
// message) for unusable inputs or a fee search that does not converge, the
// mortality reader's and the lattice's errors.
int Fd_HybridTree_GLWB_BsHw(const StdaGlwbTerms &terms, const Bshw1dModelInputs &md, double T,
                            int m, int N, double theta, double *fee);

#endif
