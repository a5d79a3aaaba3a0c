// Fixed-strike arithmetic Asian options under CGMY, averaged over the spot
// and n equally spaced dates up to maturity, by the backward convolution.
#include "common/record_builder.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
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

int CGMY1D_PAD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "ap_cernykyriakou_cgmy_asianfixed";
  return 0;
}

}  // namespace

int CALC_CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian(void *Opt, void *Mod, PricingMethod *met) {
  return cgmy_cernykyriakou_compute(false, Opt, Mod, met->Par[CK_STEPS].Vvalue.V_INT,
                                    &met->Res[CK_RES_PRICE].Vvalue.V_DOUBLE,
                                    "AP_CernyKyriakou_CGMY_FixedAsian");
}

int CHK_OPT_CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro"});
}

PricingMethod CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian = quorvel_method(
    "AP_CernyKyriakou_CGMY_FixedAsian", kParams, CALC_CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian,
    kResults, CHK_OPT_CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian, CHK_ok, CGMY1D_PAD_Init);
