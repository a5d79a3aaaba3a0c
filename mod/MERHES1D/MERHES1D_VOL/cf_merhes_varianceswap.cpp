// Variance swap under the Bates model: the fair strike is the expected
// annual realised variance, in variance points (10000 for a variance of 1).
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_VOL/vol_inputs.h"

namespace {

// Positions of the entries in kResults. The binders below pair each position with a label, so the
// enum and the list must keep the same order.
enum VarianceSwapResult { RES_FAIR_STRIKE = 0, RES_SWAP_PRICE = 1 };

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Fair strike for variance swap"),
                  quorvel_result("Price in 10000 variance points")});
constexpr auto kResultFairStrike =
    quorvel_param<double>(kResults, RES_FAIR_STRIKE, "Fair strike for variance swap");
constexpr auto kResultSwapPrice =
    quorvel_param<double>(kResults, RES_SWAP_PRICE, "Price in 10000 variance points");

}  // namespace

int CALC_MERHES1D_VOL_CF_MERHES_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  MerhesVolInputs in;
  if (int err = merhes_vol_inputs(Opt, Mod, &in)) return err;
  // The mean is variance accumulated over T, so dividing by T makes it annual; merhes_vol_inputs
  // has already refused a T that is not positive. A mean of 0.02 over T = 0.5 gives 0.04 a year,
  // so F = 400.
  const double F = 10000.0 * merhes_qv_mean(in.qv) / in.qv.T;
  // K is read in volatility points and F is in variance points, hence the square: K = 20 stands
  // for 400. The difference has no floor, so the price is negative when F is below K squared.
  const double price = (F - in.K * in.K) * std::exp(-in.r * in.qv.T);
  kResultFairStrike(met->Res) = F;
  kResultSwapPrice(met->Res) = price;
  return quorvel_finite({F, price});
}

static constexpr QuorvelAccepts MERHES1D_VOL_CF_MERHES_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod MERHES1D_VOL_CF_MERHES_VARIANCESWAP = quorvel_method(
    "CF_MERHES_VARIANCESWAP", quorvel_no_params, CALC_MERHES1D_VOL_CF_MERHES_VARIANCESWAP, kResults,
    quorvel_chk_accepts<MERHES1D_VOL_CF_MERHES_VARIANCESWAP_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
