// The two-asset Variance Gamma model VARIANCEGAMMA2D: each log-price moves
// by the difference of two gamma variables of rates a+ (the positive part)
// and a- (the negative part) and shape lambda per unit of time; the share
// alpha of that shape is common to both assets, the rest is each asset's
// own.
#ifndef QUORVEL_MOD_VARIANCEGAMMA2D_VARIANCEGAMMA2D_H
#define QUORVEL_MOD_VARIANCEGAMMA2D_VARIANCEGAMMA2D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum VarianceGamma2dParam {
  VG2D_CURRENT_DATE = 0,
  VG2D_SPOT1 = 1,
  VG2D_SPOT2 = 2,
  VG2D_INTEREST = 3,
  VG2D_A_PLUS = 4,
  VG2D_A_MINUS = 5,
  VG2D_LAMBDA = 6,
  VG2D_ALPHA = 7,
  VG2D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList variancegamma2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot 1", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Spot 2", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("a+", QUORVEL_NONNEGTYPE, 20.4499),
                  quorvel_real_var("a-", QUORVEL_NONNEGTYPE, 24.4499),
                  quorvel_real_var("lambda", QUORVEL_NONNEGTYPE, 10.0),
                  quorvel_real_var("alpha", QUORVEL_UNITRANGETYPE, 0.4)});
static_assert(variancegamma2d_model_params.n == VG2D_NVAR);
inline constexpr auto kVg2dCurrentDate =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_CURRENT_DATE, "Current Date");
inline constexpr auto kVg2dSpot1 =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_SPOT1, "Spot 1");
inline constexpr auto kVg2dSpot2 =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_SPOT2, "Spot 2");
inline constexpr auto kVg2dInterest =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_INTEREST, "Annual Interest Rate");
inline constexpr auto kVg2dAPlus =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_A_PLUS, "a+");
inline constexpr auto kVg2dAMinus =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_A_MINUS, "a-");
inline constexpr auto kVg2dLambda =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_LAMBDA, "lambda");
inline constexpr auto kVg2dAlpha =
    quorvel_param<double>(variancegamma2d_model_params, VG2D_ALPHA, "alpha");

// The model's inputs: spots, the continuous rate r = ln(1 + R/100), the
// gamma rates and shape, the common share and the current date.
struct Vg2dModelInputs {
  double S1, S2, r, a_plus, a_minus, lambda, alpha, t0;
};

inline Vg2dModelInputs vg2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Vg2dModelInputs in;
  in.S1 = kVg2dSpot1(mod);
  in.S2 = kVg2dSpot2(mod);
  in.r = std::log(1.0 + kVg2dInterest(mod) / 100.0);
  in.a_plus = kVg2dAPlus(mod);
  in.a_minus = kVg2dAMinus(mod);
  in.lambda = kVg2dLambda(mod);
  in.alpha = kVg2dAlpha(mod);
  in.t0 = kVg2dCurrentDate(mod);
  return in;
}

int VARIANCEGAMMA2D_Init(Model *m);
extern Model VARIANCEGAMMA2D_model;

#endif
