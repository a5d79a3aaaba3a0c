// CDS spread by Gaussian mapping of the correlated rate and intensity.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/credit/cds_entry.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"

namespace {
enum Result { RES_SPREAD = 0 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("CDS Spread")});
constexpr auto kResultSpread = quorvel_param<double>(kResults, RES_SPREAD, "CDS Spread");

// The most premium dates the method prices (each adds a premium term and a
// piece of the legs' integration): a million, some twenty seconds of a
// Release build (five years of 100000 payments a year ran past a minute
// while each evaluation of the accrual looked for its period from the
// first; 1.9 s since).
constexpr double kMaxPremiumDates = 1e6;

// Refuses, with a message naming the values to change, a maturity that holds
// no whole premium period (the premium leg would have no payment) and more
// premium dates than the method prices in about a minute.
int check_schedule(const CirPP2dInputs &in) {
  if (in.payments < 1) {
    Fprintf(2, "CF_GaussianMapping_CDS: \"Nb of Payements\" a year must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  const double periods = std::floor(in.tau * in.payments + 1e-9);
  if (!(periods >= 1.0)) {
    Fprintf(2,
            "CF_GaussianMapping_CDS: the time to maturity %g holds no premium period of 1/%d "
            "year (\"Nb of Payements\" a year): the premium leg would pay nothing. Take a "
            "\"Maturity\" at least %g years after the \"Current Date\", or more payments a "
            "year\n",
            in.tau, in.payments, 1.0 / in.payments);
    return COMPUTATION_FAILED;
  }
  if (!(periods + 1.0 <= kMaxPremiumDates)) {
    Fprintf(2,
            "CF_GaussianMapping_CDS: %d payments a year over %g years make %.0f premium dates, "
            "more than the %.0f this method prices: \"Nb of Payements\" at most "
            "%.0f at this maturity\n",
            in.payments, in.tau, periods + 1.0, kMaxPremiumDates,
            std::floor((kMaxPremiumDates - 1.0) / in.tau));
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

int CALC_CirPP2D_STDc_CF_GAUSSMAPPING_CDS(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP2dInputs in = cirpp2d_inputs(Opt, Mod);
  if (int err = check_schedule(in)) return err;
  return quorvel_guard([&]() -> int {
    CirPP2dMarket mk;
    if (int err = cirpp2d_market(in, &mk)) return err;
    const CdsInputs cds = cirpp2d_cds_inputs(in);
    double scratch = 0.0, spread = 0.0;
    if (int err = cds_spread_GaussMap(
            cds, {mk.zc_dates, mk.zc_prices, mk.intensity_dates, mk.intensities}, scratch, scratch,
            spread))
      return err;
    kResultSpread(met->Res) = spread;
    return quorvel_finite({spread});
  });
}

static constexpr QuorvelAccepts CirPP2D_STDc_CF_GAUSSMAPPING_CDS_accepts =
    quorvel_accepts({"CreditDefaultSwap"});

PricingMethod CirPP2D_STDc_CF_GAUSSMAPPING_CDS = quorvel_method(
    "CF_GaussianMapping_CDS", quorvel_no_params, CALC_CirPP2D_STDc_CF_GAUSSMAPPING_CDS, kResults,
    quorvel_chk_accepts<CirPP2D_STDc_CF_GAUSSMAPPING_CDS_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
