// Volatility index by integration over the normalised strike: implied
// volatilities extracted from the quoted puts (at and below the money) and
// calls (above), then the normalised-strike integral of the implied
// variance.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_implied_vol.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"

namespace {

enum Result { RES_VOLATILITY_INDEX = 0 };

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("VolatilityIndex")});
constexpr auto kResultVolatilityIndex =
    quorvel_param<double>(kResults, RES_VOLATILITY_INDEX, "VolatilityIndex");

constexpr char kHelp[] = "ap_nonparam_volatilityindex";

}  // namespace

int ap_nonpar_volindex(const std::vector<NonparQuote> &q, double S, double T, double r,
                       double *index) {
  const int n = static_cast<int>(q.size());
  // The money: the quote whose call and put prices are closest (the first
  // on ties); none when every gap is at least S.
  int pivot = 0;
  double gap = S;
  for (int i = 0; i < n; i++)
    if (std::fabs(q[i].a - q[i].b) < gap) {
      gap = std::fabs(q[i].a - q[i].b);
      pivot = i;
    }
  const double sT = std::sqrt(T), E = std::exp(r * T);
  std::vector<double> d(n, 0.0), y(n, 0.0);
  std::vector<bool> used(n, false);
  for (int i = 0; i < n; i++) {
    const bool put = i <= pivot;
    const double price = put ? q[i].b : q[i].a;
    if (price == 0.0) continue;  // a missing quote stays out of the run
    int error = 0;
    double s = kova_bs_implicit_vol(put ? 0 : 1, price * E, S, q[i].K, T, 0.0, 0.0, &error);
    if (s == 0.0) s = 1e-10;
    d[i] = -0.5 * s * sT - std::log(q[i].K / S) / (s * sT);
    y[i] = s * s;
    used[i] = true;
  }
  std::vector<double> xn, yn;
  if (int err = nonpar_normal_strike_run(d, y, used, pivot, &xn, &yn)) return err;
  double I = 0.0;
  if (int err = nonpar_normal_strike_integral(xn, yn, &I)) return err;
  if (!(I >= 0.0) || !std::isfinite(I)) {
    Fprintf(2, "AP_NONPAR_VOLATILITYINDEX_FUKASAWA: the quotes give no finite implied variance\n");
    return UNTREATED_CASE;
  }
  *index = 100.0 * std::sqrt(I);
  return quorvel_finite({*index});
}

int CALC_NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX(void *Opt, void *Mod, PricingMethod *met) {
  return nonpar_vol_index_price(Opt, Mod, "AP_NONPAR_VOLATILITYINDEX_FUKASAWA", ap_nonpar_volindex,
                                &kResultVolatilityIndex(met->Res));
}

static constexpr QuorvelAccepts NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX_accepts =
    quorvel_accepts({"VolatilityIndex"});

PricingMethod NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX =
    quorvel_method("AP_NONPAR_VOLATILITYINDEX_FUKASAWA", quorvel_no_params,
                   CALC_NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX, kResults,
                   quorvel_chk_accepts<NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
