// CDS spread by Gaussian mapping of the correlated rate and intensity.
#include <cstring>

#include "common/compute_guard.h"
#include "common/math/credit/cds_entry.h"
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"

namespace {
enum Result { RES_SPREAD = 0 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("CDS Spread")});
}  // namespace

int CALC_CirPP2D_STDc_CF_GAUSSMAPPING_CDS(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP2dInputs in = cirpp2d_inputs(Opt, Mod);
  return quorvel_guard([&]() -> int {
    CirPP2dMarket mk;
    if (int err = cirpp2d_market(in, &mk)) return err;
    double scratch = 0.0, spread = 0.0;
    if (int err = cds_spread_GaussMap(in.tau, in.payments, in.recovery, in.kR, in.kI, in.sigmaR,
                                      in.sigmaI, in.thetaR, in.thetaI, in.r0, in.l0, in.rho,
                                      mk.zc_dates, mk.zc_prices, mk.intensity_dates, mk.intensities,
                                      scratch, scratch, spread))
      return err;
    met->Res[RES_SPREAD].Vvalue.V_DOUBLE = spread;
    return quorvel_finite({spread});
  });
}

int CHK_OPT_CirPP2D_STDc_CF_GAUSSMAPPING_CDS(Option *opt, Model *) {
  return std::strcmp(opt->Name, "CreditDefaultSwap");
}

PricingMethod CirPP2D_STDc_CF_GAUSSMAPPING_CDS = quorvel_method(
    "CF_GaussianMapping_CDS", quorvel_no_params, CALC_CirPP2D_STDc_CF_GAUSSMAPPING_CDS, kResults,
    CHK_OPT_CirPP2D_STDc_CF_GAUSSMAPPING_CDS, CHK_ok, CirPP2D_STDc_Init);
