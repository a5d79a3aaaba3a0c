// American calls and puts on the damped log-price grid, by either pricer:
// AP_FastWH_VG splits each implicit time step by the Wiener-Hopf factors of
// the damped, killed Variance Gamma process and imposes the early exercise
// between the two factors; AP_BackwardFourier_VG multiplies the damped
// values' transform by the discounted transform of the increment and
// imposes the exercise floor on the grid after every step.
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

namespace {

constexpr char kBackwardFourierHelp[] = "AP_backwardfourier_vg";

template <Vg1dGridPricer pricer>
int price_american(void *Opt, void *Mod, PricingMethod *met) {
  return vg1d_grid_method(Opt, Mod, met,
                          [](const Vg1dInputs &in, const Vg1dDerived &g, const WienerHopfGrid &grid,
                             double *price, double *delta) {
                            return vg1d_grid_american(
                                pricer, g,
                                {.levy = {},
                                 .grid = grid,
                                 .payoff = in.is_call() ? WhPayoff::Call : WhPayoff::Put,
                                 .spot = in.S,
                                 .maturity = in.T,
                                 .strike = in.K()},
                                price, delta);
                          });
}

}  // namespace

PricingMethod VARIANCEGAMMA1D_STD_AP_fastwhamer_vg = quorvel_method(
    "AP_FastWH_VG", kVg1dWhParams, price_american<VG1D_FAST_WIENER_HOPF>, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_split, quorvel_method_init<kVg1dWhParams>);

PricingMethod VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg =
    quorvel_method("AP_BackwardFourier_VG", kVg1dWhParams, price_american<VG1D_BACKWARD_FOURIER>,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_amer>, CHK_split,
                   quorvel_method_init_help<kVg1dWhParams, kBackwardFourierHelp>);
