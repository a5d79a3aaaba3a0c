// Payer swaption on a commodity swap under the two-factor commodity model by
// a lognormal approximation of the swap's value.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/SCHWARTZ/SCHWARTZ_STDi/schwartz_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

constexpr char kHelp[] = "ap_schwartz_swaption";

}  // namespace

int schwartz_payer_swaption(const SchwartzSwaptionInputs &in, double *price, double *stddev) {
  const double steps = (in.Tn - in.T0) / in.tau;
  if (!(in.tau > 0.0) || !(steps >= 1.0)) {
    Fprintf(0, "AP_LARSSON: no payment date between the option and the contract maturity\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.alpha > 0.0)) {
    Fprintf(0, "AP_LARSSON: Alpha must be positive\n");
    return COMPUTATION_FAILED;
  }
  // The dates' storage is checked against the budget before the count is
  // taken as an integer (a tiny reset period gives an enormous count).
  quorvel_reserve(
      quorvel_bytes(static_cast<long long>(std::min(2.0 * steps, 4e18)), sizeof(double)));
  const long n = static_cast<long>(steps);
  std::vector<double> T(n), D(n);
  double A = 0.0, B = 0.0;
  for (long i = 0; i < n; i++) {
    T[i] = (in.T0 - in.t) + (i + 1) * in.tau;
    D[i] = std::exp(-in.r * T[i]);
    A += D[i];
    B += std::exp(-in.d * T[i]);
  }
  // The swap's log value accumulates variance from the current date to the
  // option's maturity, when the swap is entered.
  const double a = in.alpha, life = in.T0 - in.t;
  // S1 and S2 are the one- and two-date sums of the weights' decay over the
  // option's life; the double sum is the square of a single one.
  double start = 0.0, end = 0.0;
  for (long i = 0; i < n; i++) {
    start += D[i] * std::exp(-a * (T[i] - life));
    end += D[i] * std::exp(-a * T[i]);
  }
  const double S1 = start - end;
  const double S2 = start * start - end * end;
  const double ss = in.sigma_s, rho = in.rho;
  const double l = in.sigma_delta / a;
  const double V = ((l / A) * S2 / 2.0 + (2.0 * ss * rho - 2.0 * l) * S1) * l / (a * A) +
                   life * (ss * ss + l * l - 2.0 * l * ss * rho);
  const double v = std::sqrt(std::max(V, 0.0));
  const double K = in.strike;
  double value;
  if (v > 0.0) {
    const double h = v / 2.0 - std::log(K) / v;
    value = in.nominal * B * (kova_cdfnor(h) - K * kova_cdfnor(h - v));
  } else {
    // No variance left: the intrinsic value.
    value = in.nominal * B * std::max(1.0 - K, 0.0);
  }
  *price = value;
  if (stddev != nullptr) *stddev = v;
  return 0;
}

int CALC_SCHWARTZ_STDi_AP_SCHWARTZ(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  SchwartzSwaptionInputs in;
  in.t = kSchwartzCurrentDate(mod);
  in.r = std::log(1.0 + kSchwartzInterest(mod) / 100.0);
  in.d = std::log(1.0 + kSchwartzDividend(mod) / 100.0);
  in.sigma_delta = kSchwartzSigmaDelta(mod);
  in.sigma_s = kSchwartzSigmaS(mod);
  in.alpha = kSchwartzAlpha(mod);
  in.rho = kSchwartzCorrelation(mod);
  in.T0 = kStdiOptionMaturity(opt);
  in.Tn = kStdiContractMaturity(opt);
  in.nominal = kStdiNominalValue(opt);
  in.strike = kStdiStrike(opt);
  in.tau = kStdiResetPeriod(opt);
  double &price = kResultPrice(met->Res);
  return quorvel_guard([&] {
    double value = 0.0;
    if (int err = schwartz_payer_swaption(in, &value, nullptr)) return err;
    if (int err = quorvel_finite({value})) return err;
    price = value;
    return 0;
  });
}

static constexpr QuorvelAccepts SCHWARTZ_STDi_AP_SCHWARTZ_accepts =
    quorvel_accepts({"PayerSwaption"});

PricingMethod SCHWARTZ_STDi_AP_SCHWARTZ =
    quorvel_method("AP_LARSSON", quorvel_no_params, CALC_SCHWARTZ_STDi_AP_SCHWARTZ, kResults,
                   quorvel_chk_accepts<SCHWARTZ_STDi_AP_SCHWARTZ_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
