// American call and put: McMillan's quadratic approximation. The premium is
// a power of the spot; the critical price solves the smooth-pasting equation
// by a fixed-point iteration.
#include <cmath>

#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

namespace {

// Coefficient under the square root of the exponent.
double coefficient_W(double r, double sigma, double T) {
  return 8.0 * (1.0 + r * T) / (sigma * sigma * T);
}

}  // namespace

int CALC_BS1D_STD_AP_McMillan(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_quadratic_compute(Opt, Mod, met, coefficient_W);
}

int CHK_OPT_BS1D_STD_AP_McMillan(Option *opt, Model *) { return bs1d_std_call_put_amer(opt); }

PricingMethod BS1D_STD_AP_McMillan =
    quorvel_method("AP_McMillan", quorvel_no_params, CALC_BS1D_STD_AP_McMillan, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_AP_McMillan, CHK_ok, quorvel_method_init<quorvel_no_params>);
