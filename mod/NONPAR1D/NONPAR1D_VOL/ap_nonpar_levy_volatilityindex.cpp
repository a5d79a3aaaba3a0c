// Volatility index as the annualised standard deviation of the log-price at
// maturity: the first two moments of ln S_T from the strips of the log and
// squared-log contracts on the quoted calls and puts, with the forward from
// put-call parity at the strike just below the index level.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"

namespace {

// Turns a list of call and put quotes into one volatility figure in percent. The method's entry
// point hands levy_vol_index to nonpar_vol_index_price together with the result slot;
// levy_vol_index then finds the strike below the index level, builds the two strips, sums them
// into two moments and annualises the variance. Bad quotes leave through refuse, before the result
// is written.
enum Result { RES_VOLATILITY_INDEX = 0 };

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("VolatilityIndex")});
constexpr auto kResultVolatilityIndex =
    quorvel_param<double>(kResults, RES_VOLATILITY_INDEX, "VolatilityIndex");

constexpr char kHelp[] = "ap_nonparam_volatilityindex";

int refuse(const char *why) {
  Fprintf(2, "AP_NONPAR_LEVY_VOLATILITYINDEX: %s\n", why);
  return UNTREATED_CASE;
}

}  // namespace

int levy_vol_index(const std::vector<NonparQuote> &q, double S, double T, double r, double *index) {
  const int n = static_cast<int>(q.size());
  int ks = -1;
  // Strikes must ascend. The interval is closed below and open above: with strikes 90, 100, 110 a
  // level of 100 selects 100, while a level of 110 selects nothing and is refused.
  for (int i = 0; i + 1 < n; i++)
    if (q[i].K <= S && S < q[i + 1].K) ks = i;
  if (ks < 0) return refuse("the index level must lie inside the range of strikes");
  if (q[ks].a == 0.0 || q[ks].b == 0.0)
    return refuse("the call and the put at the strike below the index level are both needed");
  const double E = std::exp(r * T), Ks = q[ks].K, lnKs = std::log(Ks);
  // Here a is the call price and b the put price, where 0 means no quote; E carries their
  // difference to maturity.
  const double F = Ks + E * (q[ks].a - q[ks].b);
  // Strips: puts at and below K*, calls above, quotes without a price left
  // out.
  std::vector<double> Kp, P, Kc, C;
  for (int i = 0; i <= ks; i++)
    if (q[i].b != 0.0) {
      Kp.push_back(q[i].K);
      P.push_back(q[i].b);
    }
  for (int i = ks + 1; i < n; i++)
    if (q[i].a != 0.0) {
      Kc.push_back(q[i].K);
      C.push_back(q[i].a);
    }
  // The first put width reads Kp[1] and the first call width reads Kp.back(), so smaller strips
  // could not be summed.
  if (Kp.size() < 2 || Kc.empty())
    return refuse("the strips need at least two put quotes and one call quote");
  double A1 = 0.0, A2 = 0.0;
  for (std::size_t i = 0; i < Kp.size(); i++) {
    // The lowest put has no neighbour below and borrows the gap above it.
    const double dK = i == 0 ? Kp[1] - Kp[0] : Kp[i] - Kp[i - 1];
    const double w = P[i] * dK / (Kp[i] * Kp[i]);
    A1 += w;
    A2 += w * (1.0 - std::log(Kp[i]));
  }
  for (std::size_t i = 0; i < Kc.size(); i++) {
    // Widths run between kept quotes, so a missing one widens the next: a last put at 100 and a
    // first call at 120 give 20.
    const double dK = i == 0 ? Kc[0] - Kp.back() : Kc[i] - Kc[i - 1];
    const double w = C[i] * dK / (Kc[i] * Kc[i]);
    A1 += w;
    A2 += w * (1.0 - std::log(Kc[i]));
  }
  // Mean of ln S_T, from expanding the log around Ks: value, slope term, then the strip for the
  // curvature -1/K^2.
  const double mu = lnKs + F / Ks - 1.0 - E * A1;
  // The same expansion of the squared log, whose curvature is 2 (1 - ln K)/K^2, less the squared
  // mean.
  const double V = 2.0 * E * A2 + 2.0 * lnKs * (F / Ks - 1.0) + lnKs * lnKs - mu * mu;
  // The negated test refuses a NaN as well. V = 0.01 with T = 0.25 gives an index of 20.
  if (!(V >= 0.0)) return refuse("the quotes give a negative variance of the log-price");
  *index = 100.0 * std::sqrt(V / T);
  return quorvel_finite({*index});
}

int CALC_NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX(void *Opt, void *Mod, PricingMethod *met) {
  return nonpar_vol_index_price(Opt, Mod, "AP_NONPAR_LEVY_VOLATILITYINDEX", levy_vol_index,
                                &kResultVolatilityIndex(met->Res));
}

static constexpr QuorvelAccepts NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX_accepts =
    quorvel_accepts({"VolatilityIndex"});

PricingMethod NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX =
    quorvel_method("AP_NONPAR_LEVY_VOLATILITYINDEX", quorvel_no_params,
                   CALC_NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX, kResults,
                   quorvel_chk_accepts<NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
