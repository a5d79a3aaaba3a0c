// The American digital ("DigitAmer": the rebate paid when the price first
// reaches the strike from below) as a first-touch digital with an upper
// barrier at the strike, on the damped log-price grid by either pricer:
// fast Wiener-Hopf factorisation (AP_FastWHDig_VG) or backward induction in
// Fourier space (AP_BackwardFourierDig_VG).
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

namespace {

constexpr char kBackwardFourierHelp[] = "AP_backwardfourierdig_vg";

template <Vg1dGridPricer pricer>
int price_digital(void *Opt, void *Mod, PricingMethod *met) {
  return vg1d_grid_method(Opt, Mod, met,
                          [](const Vg1dInputs &in, const Vg1dDerived &g, const WienerHopfGrid &grid,
                             double *price, double *delta) {
                            return vg1d_grid_barrier(pricer, g,
                                                     {.levy = {},
                                                      .grid = grid,
                                                      .payoff = WhPayoff::TouchDigital,
                                                      .side = WhBarrierSide::Up,
                                                      .spot = in.S,
                                                      .maturity = in.T,
                                                      .strike = in.K(),
                                                      .barrier = in.K(),
                                                      .rebate = in.rebate()},
                                                     price, delta);
                          });
}

constexpr QuorvelAccepts kDigitalAccepts = quorvel_accepts({"DigitAmer"});

}  // namespace

PricingMethod VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg = quorvel_method(
    "AP_FastWHDig_VG", kVg1dWhParams, price_digital<VG1D_FAST_WIENER_HOPF>, quorvel_price_delta,
    quorvel_chk_accepts<kDigitalAccepts>, CHK_split, quorvel_method_init<kVg1dWhParams>);

PricingMethod VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg =
    quorvel_method("AP_BackwardFourierDig_VG", kVg1dWhParams, price_digital<VG1D_BACKWARD_FOURIER>,
                   quorvel_price_delta, quorvel_chk_accepts<kDigitalAccepts>, CHK_split,
                   quorvel_method_init_help<kVg1dWhParams, kBackwardFourierHelp>);
