// The pricing VARIANCEGAMMA2D_STD2Dg: European spread options under the
// two-asset Variance Gamma model.
#ifndef QUORVEL_MOD_VARIANCEGAMMA2D_VARIANCEGAMMA2D_STD2DG_VARIANCEGAMMA2D_STD2DG_H
#define QUORVEL_MOD_VARIANCEGAMMA2D_VARIANCEGAMMA2D_STD2DG_VARIANCEGAMMA2D_STD2DG_H

#include "common/catalogue.h"
#include "mod/VARIANCEGAMMA2D/variancegamma2d.h"
#include "opt/STD2Dg/STD2Dg.h"

extern Pricing VARIANCEGAMMA2D_STD2Dg_pricing;
extern PricingMethod *VARIANCEGAMMA2D_STD2Dg_methods[];
extern DynamicTest *VARIANCEGAMMA2D_STD2Dg_tests[];

// 1 after a message when the current date is not before maturity, else 0.
int VARIANCEGAMMA2D_STD2Dg_ChkMix(Option *opt, Model *mod);

// Price and spot derivatives of the call spread (S1 - S2 - k)^+ at T, for
// the spots, rate and gamma laws of m (its date is not read), by the
// two-dimensional Fourier sum of Hurd and Zhou on a 256 x 256 grid; a
// negative k is the exchanged call by parity, k = 0 the tiny strike
// 1e-5 (S1 + S2), any other k the unit strike on the spots divided by k.
// delta1 and delta2 may be null. Returns 0, or COMPUTATION_FAILED (after a
// message) when the gamma rates leave the grid's strip (a+ <= 5 or a- <= 3),
// lambda, T or a spot is not positive, alpha lies outside [0, 1] or a
// result is not finite.
int Spread_HurdZhou_vgAn(const Vg2dModelInputs &m, double k, double T, double *price,
                         double *delta1, double *delta2);

// The method records, in menu order.
extern PricingMethod VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg;

#endif
