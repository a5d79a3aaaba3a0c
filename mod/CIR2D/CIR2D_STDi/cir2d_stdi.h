// The pricing Cir2D_STDi: receiver swaptions by a moment-expansion
// approximation and a Monte Carlo, and bond options by the forward-curve
// cubature Monte Carlo, under the two-factor CIR model.
#ifndef QUORVEL_MOD_CIR2D_CIR2D_STDI_CIR2D_STDI_H
#define QUORVEL_MOD_CIR2D_CIR2D_STDI_CIR2D_STDI_H

#include <vector>

#include "common/catalogue.h"
#include "mod/CIR2D/cir2d.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing Cir2D_STDi_pricing;
extern PricingMethod *Cir2D_STDi_methods[];
extern DynamicTest *Cir2D_STDi_tests[];
int Cir2D_STDi_ChkMix(Option *opt, Model *mod);

namespace cir2d {

// The receiver swaption as a call struck at 1 on the coupon bond at the
// option date T0: coupon dates T_j = T0 + j Delta, j = 1 .. n, and cash flows
// C_j = R Delta (j < n), C_n = 1 + R Delta, for a unit nominal.
struct Swaption {
  Cir2dInputs m;
  double T0 = 0;
  std::vector<double> dates;  // T_1 .. T_n
  std::vector<double> flows;  // C_1 .. C_n
  int n() const { return static_cast<int>(dates.size()); }
};

// The coupon dates and unit-nominal cash flows of the option's swaption;
// returns 0 or an error index (a reset period that is not positive, too many
// periods).
int swaption_schedule(const Cir2dInputs &m, const StdiInputs &in, Swaption *s);

// B_i(tau) of factor i (0 or 1) and B_0(tau) = log A_1 + log A_2 - shift tau.
double B_i(const Swaption &s, int i, double tau);
double B_0(const Swaption &s, double tau);

// The joint moment E^U[P(T0, T_{i_1}) ... P(T0, T_{i_k})] under the forward
// measure of maturity U, seen from t (indices 0-based into the dates).
double L(const Swaption &s, const int *indices, int k, double t, double U);

// The five raw moments of the coupon bond under the U-forward measure.
struct Moments {
  double m[5];
};
Moments coupon_bond_moments(const Swaption &s, double t, double U);

// The probability that a variable with these raw moments exceeds 1, by the
// Edgeworth expansion around the normal law of its mean and variance (the
// Gaussian term alone when full is false).
double edgeworth_above_one(const Moments &mo, bool full);

// The approximate U-forward probability that the coupon bond at T0 exceeds 1.
double coeff(const Swaption &s, double t, double U);

// The most joint moments the approximation evaluates for one price.
constexpr double kMaxMoments = 5e7;

}  // namespace cir2d

extern PricingMethod Cir2D_STDi_AP_SWAPTION;
extern PricingMethod Cir2D_STDi_MC_SWAPTION;
extern PricingMethod Cir2D_STDi_MC_CIR2D_TEICHMANNBAYER;

#endif
