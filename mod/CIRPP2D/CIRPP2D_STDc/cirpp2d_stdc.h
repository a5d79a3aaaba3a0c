// The pricing CirPP2D_STDc: the spread of a credit default swap under the
// two-factor CIR++ model, by Gaussian mapping and by Monte Carlo with a
// control variate (the kit of common/math/credit), on the market data of
// the data directory.
#ifndef QUORVEL_MOD_CIRPP2D_CIRPP2D_STDC_CIRPP2D_STDC_H
#define QUORVEL_MOD_CIRPP2D_CIRPP2D_STDC_CIRPP2D_STDC_H

#include <vector>

#include "common/catalogue.h"
#include "common/math/credit/cds_entry.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/CIRPP2D/cirpp2d.h"

extern Pricing CirPP2D_STDc_pricing;
extern PricingMethod *CirPP2D_STDc_methods[];
extern DynamicTest *CirPP2D_STDc_tests[];
// Refuses a current date at or after the CDS maturity.
int CirPP2D_STDc_ChkMix(Option *opt, Model *mod);

// The parameters of the Monte Carlo method.
enum CirPP2dMcParam {
  CIRPP2D_MC_NSIM = 0,
  CIRPP2D_MC_PRECISION = 1,
  CIRPP2D_MC_BARRIER = 2,
  CIRPP2D_MC_GENERATOR = 3
};
inline constexpr QuorvelVarList CIRPP2D_MC_PARAMS =
    quorvel_list({quorvel_int_var("Nsim", QUORVEL_INTEGERTYPE, 100),
                  quorvel_real_var("precision", QUORVEL_REALTYPE, 0.0001),
                  quorvel_real_var("barrier", QUORVEL_REALTYPE, 1.0),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0)});
inline constexpr auto kCirpp2dMcNsim = quorvel_param<int>(CIRPP2D_MC_PARAMS, CIRPP2D_MC_NSIM, "Nsim");
inline constexpr auto kCirpp2dMcPrecision =
    quorvel_param<double>(CIRPP2D_MC_PARAMS, CIRPP2D_MC_PRECISION, "precision");
inline constexpr auto kCirpp2dMcBarrier =
    quorvel_param<double>(CIRPP2D_MC_PARAMS, CIRPP2D_MC_BARRIER, "barrier");
inline constexpr auto kCirpp2dMcGenerator =
    quorvel_param<int>(CIRPP2D_MC_PARAMS, CIRPP2D_MC_GENERATOR, "RandomGenerator");

// The model's and the option's inputs, with tau = maturity - current date.
struct CirPP2dInputs {
  int calibration;
  double r0, kR, thetaR, sigmaR, l0, kI, thetaI, sigmaI, rho;
  double tau, recovery;
  int payments;
};
CirPP2dInputs cirpp2d_inputs(const void *Opt, const void *Mod);
// The inputs of the credit kit's CDS pricers.
CdsInputs cirpp2d_cds_inputs(const CirPP2dInputs &in);

// The market data: the zero-coupon curve of "zcb.txt" and the intensity
// curve, read from "intensity.txt" (calibration key 0) or calibrated to the
// quotes of "cds.txt" (key 1), all in the data directory. Each file is read
// as pairs of numbers until the first read that fails; a lone last number
// is dropped.
struct CirPP2dMarket {
  std::vector<double> zc_dates, zc_prices, intensity_dates, intensities;
};
// Returns 0, UNABLE_TO_OPEN_FILE when a file the road needs cannot be
// opened, or the calibration's error index.
int cirpp2d_market(const CirPP2dInputs &in, CirPP2dMarket *market);
// Appends the pairs of the file at path to first and second; false when the
// file cannot be opened.
bool cirpp2d_read_pairs(const char *path, std::vector<double> &first, std::vector<double> &second);

// The method records, in menu order.
extern PricingMethod CirPP2D_STDc_CF_GAUSSMAPPING_CDS;
extern PricingMethod CirPP2D_STDc_MC_CIRPP;

#endif
