// Fixed-strike arithmetic Asian options under NIG, averaged over the spot
// and n equally spaced dates up to maturity, by the backward convolution.
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/lim_checks/pad_option.h"

namespace {

enum CkAsianParam { CK_STEPS = 0, CK_NPAR = 1 };
// The (n + 1)-point average approaches the continuous one as 1/n: 80
// intervals keep the price within about 0.5 % of it (10 left it 2-4 % low).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of discretization steps", QUORVEL_COUNTTYPE, 80)});
static_assert(kParams.n == CK_NPAR);

enum CkAsianResult { CK_RES_PRICE = 0, CK_NRES = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
static_assert(kResults.n == CK_NRES);

int NIG1D_PAD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "ap_cernykyriakou_nig_asianfixed";
  return 0;
}

}  // namespace

int CALC_NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian(void *Opt, void *Mod, PricingMethod *met) {
  return nig_cernykyriakou_compute(false, Opt, Mod, met->Par[CK_STEPS].Vvalue.V_INT,
                                   &met->Res[CK_RES_PRICE].Vvalue.V_DOUBLE,
                                   "AP_CernyKyriakou_NIG_FixedAsian");
}

int CHK_OPT_NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro"});
}

PricingMethod NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian = quorvel_method(
    "AP_CernyKyriakou_NIG_FixedAsian", kParams, CALC_NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian,
    kResults, CHK_OPT_NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian, CHK_ok, NIG1D_PAD_Init);
