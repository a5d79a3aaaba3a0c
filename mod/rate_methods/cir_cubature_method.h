// The forward-curve cubature Monte Carlo of zero-coupon bond options as the
// CIR models offer it: the method's parameters and results, its option check
// and the computation on the model's factors.
#ifndef QUORVEL_MOD_RATE_METHODS_CIR_CUBATURE_METHOD_H
#define QUORVEL_MOD_RATE_METHODS_CIR_CUBATURE_METHOD_H

#include "common/catalogue.h"
#include "common/math/rates/cir_forward_cubature.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

enum CirCubatureParam {
  CIR_CUBATURE_GENERATOR = 0,
  CIR_CUBATURE_PER_INTERVAL = 1,
  CIR_CUBATURE_STEPS = 2,
  CIR_CUBATURE_SPACE = 3,
  CIR_CUBATURE_PATHS = 4,
  CIR_CUBATURE_NPAR = 5
};
// The parameters with a method's own default path count (each path is
// drawn with its mirror).
constexpr QuorvelVarList cir_cubature_params(int paths) {
  return quorvel_list(
      {quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
       quorvel_int_var("Number of time intervals on each cubature interval", QUORVEL_INTEGERTYPE,
                       20),
       quorvel_int_var("Number of time intervals", QUORVEL_INTEGERTYPE, 400),
       quorvel_int_var("Number of space intervals*", QUORVEL_INTEGERTYPE, 10),
       quorvel_int_var("Number of paths for Monte-Carlo simulation", QUORVEL_POSINTTYPE, paths)});
}
inline constexpr QuorvelVarList kCirCubatureParams = cir_cubature_params(20);
static_assert(kCirCubatureParams.n == CIR_CUBATURE_NPAR);
inline constexpr auto kCirCubatureGenerator =
    quorvel_param<int>(kCirCubatureParams, CIR_CUBATURE_GENERATOR, "RandomGenerator");
inline constexpr auto kCirCubaturePerInterval =
    quorvel_param<int>(kCirCubatureParams, CIR_CUBATURE_PER_INTERVAL,
                       "Number of time intervals on each cubature interval");
inline constexpr auto kCirCubatureSteps =
    quorvel_param<int>(kCirCubatureParams, CIR_CUBATURE_STEPS, "Number of time intervals");
inline constexpr auto kCirCubatureSpace =
    quorvel_param<int>(kCirCubatureParams, CIR_CUBATURE_SPACE, "Number of space intervals*");
inline constexpr auto kCirCubaturePaths = quorvel_param<int>(
    kCirCubatureParams, CIR_CUBATURE_PATHS, "Number of paths for Monte-Carlo simulation");

enum CirCubatureResult { CIR_CUBATURE_PRICE = 0, CIR_CUBATURE_ERROR = 1, CIR_CUBATURE_NRES = 2 };
inline constexpr QuorvelVarList kCirCubatureResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("MC Error")});
static_assert(kCirCubatureResults.n == CIR_CUBATURE_NRES);
inline constexpr auto kCirCubaturePrice =
    quorvel_param<double>(kCirCubatureResults, CIR_CUBATURE_PRICE, "Price");
inline constexpr auto kCirCubatureError =
    quorvel_param<double>(kCirCubatureResults, CIR_CUBATURE_ERROR, "MC Error");

// The method's parameters, read from its record.
CirCubatureInputs cir_cubature_inputs(const PricingMethod *met);

// The options the methods accept.
inline constexpr QuorvelAccepts cir_cubature_accepts =
    quorvel_accepts({"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro"});

// The bond option of the STDi option record Opt under the nf factors plus
// the shift, seen at the current date t0: writes "Price" and "MC Error";
// returns 0 or the error index of the cubature.
int cir_cubature_compute(const CirFactor *factors, int nf, double shift, double t0, void *Opt,
                         PricingMethod *met);

#endif
