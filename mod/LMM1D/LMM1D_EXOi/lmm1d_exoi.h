// The pricing LMM1D_EXOi: callable structured swaps under the flat LIBOR
// market model. Each product is a swap in which, every tenor period, a
// structured coupon is received and the period's LIBOR rate paid; the right
// priced is the Bermudan right to enter it at a reset date from the first
// exercise date on. One Longstaff-Schwartz engine serves the four products.
#ifndef QUORVEL_MOD_LMM1D_LMM1D_EXOI_LMM1D_EXOI_H
#define QUORVEL_MOD_LMM1D_LMM1D_EXOI_LMM1D_EXOI_H

#include "common/catalogue.h"
#include "common/math/lmm/libor.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_vector.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

extern Pricing LMM1D_EXOi_pricing;
extern PricingMethod *LMM1D_EXOi_methods[];
extern DynamicTest *LMM1D_EXOi_tests[];

// For the capped and inverse floaters: 1 (after "Current date greater than
// first exercise date!") when t0 >= Tf, and 1 more (after "First exercise
// date greater than last payment date!") when Tf >= Tl. 0 for the other
// products.
int LMM1D_EXOi_ChkMix(Option *opt, Model *mod);

// The deflated net payment of period i on the state L: (c - L_i) delta /
// (1 + delta L_i) / Numeraire(i, L, spot), c the product's coupon on L_i
// with the coupon parameters in their product's order:
//   "CallableCappedFloater": spread, cap; c = min(L_i + spread, cap);
//   "CallableInverseFloater": cap, strike, gearing, floor;
//     c = min(max(strike - gearing L_i, floor), cap);
//   "CallableRangeAccrual": fixed, lower, upper; c = fixed when lower <=
//     L_i <= upper (bounds included), else 0;
//   "CallableCMSSpread": cap, floor, CMS1 maturity, CMS2 maturity;
//     c = max(min(S1 - S2, cap), floor), S_k the forward swap rate at T_i
//     from T_i to the grid date nearest the CMS maturity k; a CMS whose end
//     date is not after T_i is read on the one-period swap from T_i (its
//     rate L_i).
// NaN for an unknown product or indices outside the state.
double ProductPayment(const char *product, int i, const Libor *L, const KovaVect *coupon, int spot);

// The Longstaff-Schwartz engine: a = round(Tf / delta), b = round(Tl /
// delta) (Tf, Tl from the current date), paths over periods 0 to b - 1; the
// entry value at the last reset date is the positive part of its payment;
// from T_(b-2) back to T_a the realised value H of the swap entered at the
// date and the value V of the right are regressed on the swap rate to T_b
// and the LIBOR rate of the date, and the right is exercised where the
// regressed H is positive and above the regressed V. result = N num0 mean V,
// and *error (when not null) its standard error over the paths.
// Returns 0 or an error index (after a message).
struct ExoticDates {
  double Tf, Tl;  // first exercise and last payment dates from the current date
  double N;       // nominal
};
int MC_ExoticProduct_LongstaffSchwartz(const char *product, const KovaVect *coupon,
                                       const Libor *L, const Volatility *V, const ExoticDates &d,
                                       const Lmm1dRegression &reg, double *result,
                                       double *error = nullptr);

// The parameters every method of the pricing shares: those of the
// Longstaff-Schwartz Bermudan swaption method, in the same order, with 21
// basis functions (the polynomials of degree 5 in the swap rate and the
// LIBOR rate) by default: the 10 of the swaption leave the range accrual's
// value 4% low, its digital coupon poorly spanned, and the terminal and spot
// measures 1.5% to 3% apart on the floaters.
enum Lmm1dExoiParam {
  LMM1D_EXOI_PATHS = LMM1D_REG_PATHS,
  LMM1D_EXOI_GENERATOR = LMM1D_REG_GENERATOR,
  LMM1D_EXOI_BASIS = LMM1D_REG_BASIS,
  LMM1D_EXOI_DIMENSION = LMM1D_REG_DIMENSION,
  LMM1D_EXOI_STEPS = LMM1D_REG_STEPS,
  LMM1D_EXOI_MEASURE = LMM1D_REG_MEASURE
};
inline constexpr QuorvelVarList lmm1d_exoi_params =
    quorvel_list({quorvel_long_var("N Simulation", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 21),
                  quorvel_int_var("Nbr discretisation step per periode", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("Martingale Measure", &QuorvelEnumAfd, 0)});
static_assert(lmm1d_exoi_params.n == LMM1D_REG_NPAR);
// The list is read through the regression method's slots.
static_assert(quorvel_slot_fits<long>(lmm1d_exoi_params.v, lmm1d_exoi_params.n, LMM1D_EXOI_PATHS,
                                      kLmm1dRegPaths.name) &&
              quorvel_slot_fits<int>(lmm1d_exoi_params.v, lmm1d_exoi_params.n,
                                     LMM1D_EXOI_GENERATOR, kLmm1dRegGenerator.name) &&
              quorvel_slot_fits<int>(lmm1d_exoi_params.v, lmm1d_exoi_params.n, LMM1D_EXOI_BASIS,
                                     kLmm1dRegBasis.name) &&
              quorvel_slot_fits<int>(lmm1d_exoi_params.v, lmm1d_exoi_params.n,
                                     LMM1D_EXOI_DIMENSION, kLmm1dRegDimension.name) &&
              quorvel_slot_fits<int>(lmm1d_exoi_params.v, lmm1d_exoi_params.n, LMM1D_EXOI_STEPS,
                                     kLmm1dRegSteps.name) &&
              quorvel_slot_fits<int>(lmm1d_exoi_params.v, lmm1d_exoi_params.n,
                                     LMM1D_EXOI_MEASURE, kLmm1dRegMeasure.name));
enum Lmm1dExoiResult { LMM1D_EXOI_PRICE = 0, LMM1D_EXOI_ERROR_PRICE };
inline constexpr QuorvelVarList lmm1d_exoi_results =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
inline constexpr auto kLmm1dExoiPrice =
    quorvel_param<double>(lmm1d_exoi_results, LMM1D_EXOI_PRICE, "Price");
inline constexpr auto kLmm1dExoiErrorPrice =
    quorvel_param<double>(lmm1d_exoi_results, LMM1D_EXOI_ERROR_PRICE, "Error Price");

// The compute function of the product: builds its coupon vector, the LIBOR
// state and volatility, initialises the generator and runs the engine.
int lmm1d_exoi_compute(const char *product, void *Opt, void *Mod, PricingMethod *met);
// 0 when the option's name is product.
int lmm1d_exoi_chk(const Option *opt, const char *product);

extern PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater;
extern PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater;
extern PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual;
extern PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread;

#endif
