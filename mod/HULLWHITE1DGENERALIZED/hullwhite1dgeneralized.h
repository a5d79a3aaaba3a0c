// The generalized one-factor Hull-White model HullWhite1DGeneralized:
// dr = (theta(t) - a r) dt + sigma(t) dW, theta fitted to an initial
// zero-coupon curve (flat or read from a file) and sigma piecewise constant,
// calibrated on every pricing to a file of at-the-money caplet volatilities.
#ifndef QUORVEL_MOD_HULLWHITE1DGENERALIZED_HULLWHITE1DGENERALIZED_H
#define QUORVEL_MOD_HULLWHITE1DGENERALIZED_HULLWHITE1DGENERALIZED_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum HullWhite1dGeneralizedParam {
  HW1DG_CURRENT_DATE = 0,
  HW1DG_INITIAL_YIELD_CURVE = 1,
  HW1DG_CAPLET_CURVE = 2,
  HW1DG_SPEED = 3,
  HW1DG_NVAR = 4
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum HullWhite1dGeneralizedCurveKey { HW1DG_FLAT_CURVE = 0, HW1DG_FILE_CURVE = 1 };

// The "Caplet Curve" choice: key 2 reads "impliedcapletvol_2.dat", any other
// key "impliedcapletvol_1.dat".
extern QuorvelEnum capletcurve;

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hullwhite1dgeneralized_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, HW1DG_FLAT_CURVE),
                  quorvel_enum_var("Caplet Curve", &capletcurve, 1),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 0.1)});
static_assert(hullwhite1dgeneralized_model_params.n == HW1DG_NVAR);
inline constexpr auto kHw1dgCurrentDate =
    quorvel_param<double>(hullwhite1dgeneralized_model_params, HW1DG_CURRENT_DATE, "Current Date");
inline constexpr auto kHw1dgInitialYieldCurve = quorvel_param<int>(
    hullwhite1dgeneralized_model_params, HW1DG_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kHw1dgCapletCurve =
    quorvel_param<int>(hullwhite1dgeneralized_model_params, HW1DG_CAPLET_CURVE, "Caplet Curve");
inline constexpr auto kHw1dgSpeed = quorvel_param<double>(hullwhite1dgeneralized_model_params,
                                                          HW1DG_SPEED, "Speed of Mean Reversion");

int HullWhite1DGeneralized_Init(Model *m);
// The flat yield ("Initial Yield") and the curve file ("Yield Curve").
double HullWhite1DGeneralized_GetYield(const VAR *model_params);
char *HullWhite1DGeneralized_GetCurve(const VAR *model_params);
extern Model HullWhite1DGeneralized_model;

#endif
