// CDS spread by Monte Carlo simulation of the correlated CIR++ rate and
// intensity, with a control variate; the spread's standard deviation from
// those of its two legs. Not offered for any option.
#include <cmath>

#include "common/compute_guard.h"
#include "common/math/credit/cds_entry.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"

namespace {
// Estimates the CDS spread by simulation: the calculation reads the inputs and market curves,
// initialises the generator, runs the control-variate pricer, and combines the deviations of the
// two legs into one error figure. The result positions must follow the order of kResults, through
// which both values are stored.
enum Result { RES_SPREAD = 0, RES_STDDEV = 1 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("CDS Spread"), quorvel_result("CDS Spread StdDev")});
constexpr auto kResultSpread = quorvel_param<double>(kResults, RES_SPREAD, "CDS Spread");
constexpr auto kResultStddev = quorvel_param<double>(kResults, RES_STDDEV, "CDS Spread StdDev");
}  // namespace

int CALC_CirPP2D_STDc_MC_CIRPP(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP2dInputs in = cirpp2d_inputs(Opt, Mod);
  const int nsim = kCirpp2dMcNsim(met->Par);
  const double precision = kCirpp2dMcPrecision(met->Par);
  const double barrier = kCirpp2dMcBarrier(met->Par);
  const int generator = kCirpp2dMcGenerator(met->Par);
  return quorvel_guard([&]() -> int {
    CirPP2dMarket mk;
    if (int err = cirpp2d_market(in, &mk)) return err;
    if (int err = kova_rand_init(generator, 1, 1)) return err;
    const CdsInputs cds = cirpp2d_cds_inputs(in);
    const CdsMonteCarlo mc{
        .precision = precision, .nSim = nsim, .barrier = barrier, .generator = generator};
    CdsMcLegs legs;
    double spread = 0.0;
    if (int err = cds_spread_CIRPPMC_CV(
            cds, {mk.zc_dates, mk.zc_prices, mk.intensity_dates, mk.intensities}, mc, legs, spread))
      return err;
    // The legs' relative deviations are added, which needs no covariance between them, then scaled
    // by the spread and by 1 / sqrt(nsim): ratios 0.2 and 0.1, spread 0.01 and 100 paths give 0.3
    // * 0.01 / 10 = 0.0003.
    const double stddev =
        (legs.sDL / legs.DL + legs.sPL / legs.PL) * spread / std::sqrt(static_cast<double>(nsim));
    // Both values are stored before the finiteness check, so an error return from it leaves them
    // in met->Res.
    kResultSpread(met->Res) = spread;
    kResultStddev(met->Res) = stddev;
    return quorvel_finite({spread, stddev});
  });
}

int CHK_OPT_CirPP2D_STDc_MC_CIRPP(Option *, Model *) { return 1; }

PricingMethod CirPP2D_STDc_MC_CIRPP =
    quorvel_method("MC_CIRPP", CIRPP2D_MC_PARAMS, CALC_CirPP2D_STDc_MC_CIRPP, kResults,
                   CHK_OPT_CirPP2D_STDc_MC_CIRPP, CHK_ok, quorvel_method_init<CIRPP2D_MC_PARAMS>);
