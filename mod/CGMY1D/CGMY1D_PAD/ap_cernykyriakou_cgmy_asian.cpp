// Fixed- and floating-strike arithmetic Asian options under CGMY, averaged
// over the spot and n equally spaced dates up to maturity, by the backward
// convolution. One body serves both records, the strike a template flag.
#include "common/record_init.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/levy_pad_transform_method.h"

namespace {

// The (n + 1)-point average approaches the continuous one as 1/n: 80
// intervals keep the price within about 0.5 % of it (10 left it 2-4 % low).
constexpr QuorvelVarList kParams = cerny_kyriakou_params(80);

constexpr char kFloatingHelp[] = "ap_cernykyriakou_cgmy_asianfloating";
constexpr char kFixedHelp[] = "ap_cernykyriakou_cgmy_asianfixed";

template <bool Floating>
int CALC_CGMY1D_PAD_AP_CernyKyriakou_Asian(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  if (const int err = cgmy_cernykyriakou_law_check(m, met->Name)) return err;
  return cerny_kyriakou_method(
      Opt, {m.t0, m.S, m.r, m.q},
      [&m](const NumFunc_2 *payoff, int n, double *price, double S0, double T, double r, double q) {
        const CgmyPadMarket mk{S0, T, r, q};
        const CgmyParams law{m.C, m.G, m.M, m.Y};
        return Floating ? cgmy_ap_cernykyriakou_asianfloating(payoff, n, price, mk, law)
                        : cgmy_ap_cernykyriakou_asianfixed(payoff, n, price, mk, law);
      },
      met);
}

template <bool Floating>
int CHK_OPT_CGMY1D_PAD_AP_CernyKyriakou_Asian(Option *opt, Model *) {
  return cerny_kyriakou_accepts(opt, Floating);
}

}  // namespace

PricingMethod CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian = quorvel_method(
    "AP_CernyKyriakou_CGMY_FixedAsian", kParams, CALC_CGMY1D_PAD_AP_CernyKyriakou_Asian<false>,
    levy_pad_transform_results, CHK_OPT_CGMY1D_PAD_AP_CernyKyriakou_Asian<false>, CHK_ok,
    quorvel_method_init_help<kParams, kFixedHelp>);

PricingMethod CGMY1D_PAD_AP_CernyKyriakou_CGMY_FloatingAsian = quorvel_method(
    "AP_CernyKyriakou_CGMY_FloatingAsian", kParams, CALC_CGMY1D_PAD_AP_CernyKyriakou_Asian<true>,
    levy_pad_transform_results, CHK_OPT_CGMY1D_PAD_AP_CernyKyriakou_Asian<true>, CHK_ok,
    quorvel_method_init_help<kParams, kFloatingHelp>);
