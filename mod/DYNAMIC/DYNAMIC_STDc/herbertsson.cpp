// CDS spread under the contagion chain: the premium leg sums the discounted
// surviving fraction of the portfolio at each premium date, the default leg
// is the discounted expected loss in closed form (common/math/credit). The
// recovery is the model's, that of every name; the swap's must equal it.
#include <cmath>

#include "common/compute_guard.h"
#include "common/math/credit/contagion_chain.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/DYNAMIC/DYNAMIC_STDc/dynamic_stdc.h"
#include "opt/STDc/STDc.h"

namespace {
enum Result { RES_SPREAD = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultSpread = quorvel_param<double>(kResults, RES_SPREAD, "Price");
static_assert(kResults.n == NRES);
}  // namespace

int CALC_DYNAMIC_STDc_Herbertsson(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdcMaturity(opt);
  const int payments = kStdcNbOfPayments(opt);
  const int n = kDynamicCompanies(mod);
  const double r = kDynamicInterest(mod);
  const double R = kDynamicRecovery(mod);
  // The chain values the swap on the portfolio with the recovery of every
  // name, the model's: a swap recovery of its own would be silently left
  // out, so it must be the model's.
  const double swap_recovery = kStdcRecovery(opt);
  if (!(std::fabs(swap_recovery - R) <= 1e-12)) {
    Fprintf(0,
            "Herbertsson: the swap's Recovery %g is not the model's Recovery %g, with which the "
            "contagion chain values every name's loss; set both to the same value (m DYNAMIC "
            "Recovery %g to price with the swap's)\n",
            swap_recovery, R, swap_recovery);
    return COMPUTATION_FAILED;
  }
  const double dates = std::trunc(payments * T);
  // No premium date leaves no premium leg to divide by.
  if (!(dates >= 1.0)) {
    Fprintf(0, "Herbertsson: no premium date (Nb of Payements x Maturity = %g is below 1)\n",
            payments * T);
    return COMPUTATION_FAILED;
  }
  if (dates > 1e6) {
    Fprintf(0, "Herbertsson: %g premium dates are more than 1000000\n", dates);
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    if (int err = contagion_check_budget(n)) return err;
    KovaVect c = kova_vect_wrap_array(kContagionIncrements.data(),
                                      static_cast<int>(kContagionIncrements.size()));
    const double spread = price_cds(static_cast<int>(dates), n, &c, T, r, R);
    kResultSpread(met->Res) = spread;
    return quorvel_finite({spread});
  });
}

int CHK_OPT_DYNAMIC_STDc_Herbertsson(Option *, Model *) { return 0; }

constexpr char kHelp[] = "herbertsson_cds";

PricingMethod DYNAMIC_STDc_Herbertsson = quorvel_method(
    "Herbertsson", quorvel_no_params, CALC_DYNAMIC_STDc_Herbertsson, kResults,
    CHK_OPT_DYNAMIC_STDc_Herbertsson, CHK_ok, quorvel_method_init_help<quorvel_no_params, kHelp>);
