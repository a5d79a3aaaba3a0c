// Variance swap by static replication: the fair variance is (2/T) times the
// forward value of the strip of out-of-the-money options weighted by
// dK / K^2, each option priced from its implied volatility.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"

namespace {

// Prices a variance swap from a file of implied volatilities. The entry point checks the inputs,
// reads the quotes and passes them to nonpar_variance_swap, which sums Black-Scholes puts below
// the split index and calls from it upwards, then derives both the fair strike and the price from
// that single sum.
enum VarSwapResult { VS_FAIR = 0, VS_PRICE = 1 };

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Fair strike, in annual volatility points"),
                  quorvel_result("Price, in 10000 variance points")});
constexpr auto kResultVsFair =
    quorvel_param<double>(kResults, VS_FAIR, "Fair strike, in annual volatility points");
constexpr auto kResultVsPrice =
    quorvel_param<double>(kResults, VS_PRICE, "Price, in 10000 variance points");

}  // namespace

int nonpar_variance_swap(const std::vector<NonparQuote> &q, double S0, double T, double r,
                         double Kvol, double *fair, double *price) {
  const int n = static_cast<int>(q.size());
  // The size is tested first, so q[0] is not read from an empty list.
  if (n < 2 || !(q[0].K < S0)) {
    Fprintf(2, "AP_NONPARAM_VARIANCESWAP_CARRLEE needs at least two strikes, one below the spot\n");
    return UNTREATED_CASE;
  }
  // The spot is discounted so that growth at r over T brings it back to S0, which therefore acts
  // as the forward level.
  const double D = std::exp(-r * T), spot = S0 * D;
  // The loops need 1 <= m <= n - 1, since the puts read q[j + 1] and the calls q[j - 1].
  const int m = nonpar_split_index(q, S0);
  double sum = 0.0, value = 0.0, delta = 0.0;
  for (int j = m - 1; j >= 0; j--) {
    // Field a holds a volatility in percent, so 20 becomes 0.2.
    kova_cf_put_bs(spot, q[j].K, T, r, 0.0, q[j].a / 100.0, &value, &delta);
    // A put is weighted by the gap to the strike above: 90 followed by 100 gives 10/8100.
    sum += (q[j + 1].K - q[j].K) / (q[j].K * q[j].K) * value;
  }
  for (int j = m; j < n; j++) {
    kova_cf_call_bs(spot, q[j].K, T, r, 0.0, q[j].a / 100.0, &value, &delta);
    // A call takes the gap to the strike below: 110 after 100 gives 10/12100.
    sum += (q[j].K - q[j - 1].K) / (q[j].K * q[j].K) * value;
  }
  // M is a present value, so the fair strike divides it by D while the price keeps it. M = 0.0396
  // and D = 0.99 give a fair strike of 20, and Kvol = 20 then gives a price of 396 - 396 = 0.
  const double M = 2.0 / T * sum;
  *fair = 100.0 * std::sqrt(M / D);
  *price = 10000.0 * M - D * Kvol * Kvol;
  return quorvel_finite({*fair, *price});
}

int CALC_NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  const NonparInputs in = nonpar_inputs(Opt, Mod, true);
  if (int err = nonpar_check_inputs(in, in.S0, "AP_NONPARAM_VARIANCESWAP_CARRLEE")) return err;
  return quorvel_guard([&]() -> int {
    std::vector<NonparQuote> q;
    // A read error returns before either result is written.
    if (int err = nonpar_read_implied_vols(in.iv_path, "Unable to open input File %s", &q))
      return err;
    return nonpar_variance_swap(q, in.S0, in.T, in.r, in.Kvol, &kResultVsFair(met->Res),
                                &kResultVsPrice(met->Res));
  });
}

static constexpr QuorvelAccepts NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

// This name is repeated in the messages above; change them together.
PricingMethod NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP = quorvel_method(
    "AP_NONPARAM_VARIANCESWAP_CARRLEE", quorvel_no_params, CALC_NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP,
    kResults, quorvel_chk_accepts<NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
