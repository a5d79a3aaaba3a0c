// CDS spread by Monte Carlo simulation of the correlated CIR++ rate and
// intensity, with a control variate; the spread's standard deviation from
// those of its two legs. Not offered for any option.
#include <cmath>

#include "common/compute_guard.h"
#include "common/math/credit/cds_entry.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"

namespace {
enum Result { RES_SPREAD = 0, RES_STDDEV = 1 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("CDS Spread"), quorvel_result("CDS Spread StdDev")});
}  // namespace

int CALC_CirPP2D_STDc_MC_CIRPP(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP2dInputs in = cirpp2d_inputs(Opt, Mod);
  const int nsim = met->Par[CIRPP2D_MC_NSIM].Vvalue.V_INT;
  const double precision = met->Par[CIRPP2D_MC_PRECISION].Vvalue.V_DOUBLE;
  const double barrier = met->Par[CIRPP2D_MC_BARRIER].Vvalue.V_DOUBLE;
  const int generator = met->Par[CIRPP2D_MC_GENERATOR].Vvalue.V_INT;
  return quorvel_guard([&]() -> int {
    CirPP2dMarket mk;
    if (int err = cirpp2d_market(in, &mk)) return err;
    if (int err = kova_rand_init(generator, 1, 1)) return err;
    double m1 = 0.0, m2 = 0.0, s1 = 0.0, s2 = 0.0, spread = 0.0;
    if (int err = cds_spread_CIRPPMC_CV(
            in.tau, in.payments, in.recovery, precision, nsim, in.kR, in.kI, in.sigmaR, in.sigmaI,
            in.thetaR, in.thetaI, in.r0, in.l0, in.rho, mk.zc_dates, mk.zc_prices,
            mk.intensity_dates, mk.intensities, m1, m2, s1, s2, barrier, generator, spread))
      return err;
    const double stddev = (s1 / m1 + s2 / m2) * spread / std::sqrt(static_cast<double>(nsim));
    met->Res[RES_SPREAD].Vvalue.V_DOUBLE = spread;
    met->Res[RES_STDDEV].Vvalue.V_DOUBLE = stddev;
    return quorvel_finite({spread, stddev});
  });
}

int CHK_OPT_CirPP2D_STDc_MC_CIRPP(Option *, Model *) { return 1; }

PricingMethod CirPP2D_STDc_MC_CIRPP =
    quorvel_method("MC_CIRPP", CIRPP2D_MC_PARAMS, CALC_CirPP2D_STDc_MC_CIRPP, kResults,
                   CHK_OPT_CirPP2D_STDc_MC_CIRPP, CHK_ok, quorvel_method_init<CIRPP2D_MC_PARAMS>);
