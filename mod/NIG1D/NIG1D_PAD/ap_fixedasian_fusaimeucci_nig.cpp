// European fixed-strike Asian call and put under the normal inverse Gaussian model on the
// average of the price today and at n equally spaced dates up to maturity:
// the call by the density recursion of the Levy-model kit on a quadrature
// grid, the put by parity on the same n + 1 dates.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/levy/discrete_asian.h"
#include "common/memory_budget.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"

namespace {

enum FusaiMeucciParam { FM_DATES = 0, FM_POINTS = 1 };

// Points of the kit's table of the one-step density.
constexpr long TABLE_POINTS = 65536;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 52),
                  quorvel_int_var("Nb.of Integration Points ", QUORVEL_ATLEASTTWOTYPE, 5000)});

int NIG1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int CALC_NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  const int n = met->Par[FM_DATES].Vvalue.V_INT;
  const int Q = met->Par[FM_POINTS].Vvalue.V_INT;
  JumpPadSeason season;
  if (int err = jump_pad_season(o, m.t0, m.S, &season)) return err;
  if (int err = nig1d_moment_check(m)) return err;
  if (n < 1 || Q < 2) {
    Fprintf(0,
            "The numbers of monitoring dates and of integration points must be at least 1 and 2\n");
    return UNTREATED_CASE;
  }
  const double tau = o.maturity - m.t0;
  const NigAsianLaw nig = nig1d_pad_law(m);
  double price = 0, delta = 0;
  const int status = quorvel_guard([&]() {
    return jump_pad_fixed_asian(
        o, season, n, tau, m.r, m.q,
        [&](double *c, double *dc) {
          quorvel_reserve(quorvel_bytes(2LL * Q, sizeof(double)));
          std::vector<double> nodes(Q), density(Q);
          int kit_status = 0;
          *c = Asian_NIG_FusaiMeucci(n, Q, TABLE_POINTS, nodes.data(), density.data(), dc, season.S,
                                     season.K, tau, m.r - m.q, m.q, nig.alpha, nig.beta, nig.delta,
                                     10, 10, &kit_status);
          return kit_status;
        },
        &price, &delta);
  });
  if (status != 0) return status;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
  return quorvel_finite({price, delta});
}

int CHK_OPT_NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro"});
}

}  // namespace

PricingMethod NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG = quorvel_method(
    "AP_FixedAsian_FusaiMeucci_NIG", kParams, CALC_NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG,
    quorvel_price_delta, CHK_OPT_NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG, CHK_ok, NIG1D_PAD_Init);
