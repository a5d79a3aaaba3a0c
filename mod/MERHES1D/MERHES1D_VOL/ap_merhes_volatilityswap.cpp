// Volatility swap under the Bates model: E[sqrt(QV)] from the Laplace
// transform of the realised variance,
//   E[sqrt(QV)] = (1/sqrt(pi)) int_0^inf (1 - E[exp(-QV/u^2)]) du,
// by 20-point Gauss-Legendre rules on panels that double in width from
// 1e-4 up to 20 (the integrand turns from 1 to its tail near
// u = sqrt(E[QV]), whatever the size of QV), then on [20, 40], ...,
// [2000, 2020], and the tail beyond, where 1 - E[exp(-QV/u^2)] is E[QV]/u^2 to first
// order.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_VOL/vol_inputs.h"

namespace {

enum VolatilitySwapResult { RES_FAIR_STRIKE = 0, RES_SWAP_PRICE = 1 };

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Fair strike in annual volatility points"), quorvel_result("Price")});
constexpr auto kResultFairStrike =
    quorvel_param<double>(kResults, RES_FAIR_STRIKE, "Fair strike in annual volatility points");
constexpr auto kResultSwapPrice = quorvel_param<double>(kResults, RES_SWAP_PRICE, "Price");

constexpr int kPanels = 101;
constexpr double kPanel = 20.0;
constexpr int kNodes = 20;

}  // namespace

// E[sqrt(QV)] of the law p.
double merhes_expected_sqrt_qv(const MerhesQv &p) {
  double x[kNodes + 1], w[kNodes + 1];
  gauleg(x, w, kNodes, 0.0, 1.0);
  auto panel = [&](double a, double b) {
    double sum = 0.0;
    for (int i = 1; i <= kNodes; i++) {
      const double u = a + (b - a) * x[i];
      sum += w[i] * (1.0 - merhes_qv_laplace(p, 1.0 / (u * u)).real());
    }
    return (b - a) * sum;
  };
  double sum = 0.0, a = 0.0;
  for (double b = 1e-4; a < kPanel; b *= 2.0) {
    sum += panel(a, std::min(b, kPanel));
    a = b;
  }
  for (int k = 1; k < kPanels; k++) sum += panel(k * kPanel, (k + 1) * kPanel);
  sum += merhes_qv_mean(p) / (kPanels * kPanel);
  return sum / std::sqrt(M_PI);
}

int CALC_MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP(void *Opt, void *Mod, PricingMethod *met) {
  MerhesVolInputs in;
  if (int err = merhes_vol_inputs(Opt, Mod, &in)) return err;
  return quorvel_guard([&] {
    const double F = 100.0 * merhes_expected_sqrt_qv(in.qv) / std::sqrt(in.qv.T);
    const double price = (F - in.K) * std::exp(-in.r * in.qv.T);
    kResultFairStrike(met->Res) = F;
    kResultSwapPrice(met->Res) = price;
    return quorvel_finite({F, price});
  });
}

static constexpr QuorvelAccepts MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP_accepts =
    quorvel_accepts({"VolatilitySwap"});

PricingMethod MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP = quorvel_method(
    "AP_MERHES_VOLATILITYSWAP", quorvel_no_params, CALC_MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP,
    kResults, quorvel_chk_accepts<MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
