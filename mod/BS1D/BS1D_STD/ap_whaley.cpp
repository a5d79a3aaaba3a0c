// American call and put: the Barone-Adesi-Whaley quadratic approximation.
// The premium is a power of the spot; the critical price solves the
// smooth-pasting equation by a fixed-point iteration.
#include <cmath>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

namespace {

constexpr char kHelp[] = "AP_Waley";

// Coefficient under the square root of the exponent.
double coefficient_W(double r, double sigma, double T) {
  if (r == 0.0) return 8.0 / (sigma * sigma * T);
  return 8.0 * r / (sigma * sigma * (1.0 - std::exp(-r * T)));
}

}  // namespace

int CALC_BS1D_STD_AP_Whaley(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_quadratic_compute(Opt, Mod, met, coefficient_W);
}

PricingMethod BS1D_STD_AP_Whaley =
    quorvel_method("AP_Whaley", quorvel_no_params, CALC_BS1D_STD_AP_Whaley, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_call_put_amer>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
