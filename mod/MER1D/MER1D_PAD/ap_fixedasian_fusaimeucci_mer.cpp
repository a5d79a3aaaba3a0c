// European fixed-strike Asian call and put under the Merton model on the
// average of the price today and at N equally spaced dates up to maturity:
// the call by the density recursion of the Levy-model kit on a quadrature
// grid, the put by parity on the same N + 1 dates.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/levy/discrete_asian.h"
#include "common/memory_budget.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"

namespace {

enum FusaiMeucciParam { FM_DATES = 0, FM_POINTS = 1 };

// Points of the kit's table of the one-step density.
constexpr long TABLE_POINTS = 65536;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 52),
                  quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, 5000)});

int MER1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int CALC_MER1D_PAD_AP_FixedAsian_FusaiMeucciMER(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dModelInputs m = mer1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  const int N = met->Par[FM_DATES].Vvalue.V_INT;
  const int n = met->Par[FM_POINTS].Vvalue.V_INT;
  JumpPadSeason season;
  if (int err = jump_pad_season(o, m.t0, m.S, &season)) return err;
  if (N < 1 || n < 2) {
    Fprintf(0,
            "The numbers of monitoring dates and of integration points must be at least 1 and 2\n");
    return UNTREATED_CASE;
  }
  const double tau = o.maturity - m.t0;
  double price = 0, delta = 0;
  const int status = quorvel_guard([&]() {
    return jump_pad_fixed_asian(
        o, season, N, tau, m.r, m.d,
        [&](double *c, double *dc) {
          quorvel_reserve(quorvel_bytes(2LL * n, sizeof(double)));
          std::vector<double> nodes(n), density(n);
          int kit_status = 0;
          *c = Asian_MERTON_FusaiMeucci(N, n, TABLE_POINTS, nodes.data(), density.data(), dc,
                                        season.S, season.K, tau, m.r - m.d, m.d, m.sigma, m.m,
                                        m.lambda, std::sqrt(m.v), 10, 10, &kit_status);
          return kit_status;
        },
        &price, &delta);
  });
  if (status != 0) return status;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
  return quorvel_finite({price, delta});
}

int CHK_OPT_MER1D_PAD_AP_FixedAsian_FusaiMeucciMER(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro"});
}

}  // namespace

PricingMethod MER1D_PAD_AP_FixedAsian_FusaiMeucciMER = quorvel_method(
    "AP_FixedAsian_FusaiMeucci_Mer", kParams, CALC_MER1D_PAD_AP_FixedAsian_FusaiMeucciMER,
    quorvel_price_delta, CHK_OPT_MER1D_PAD_AP_FixedAsian_FusaiMeucciMER, CHK_ok, MER1D_PAD_Init);
