// European call and put under the CEV model by a first-order expansion
// around Black-Scholes: the proxy variance is the integral of the squared
// local volatility frozen along a deterministic path, and one correction,
// proportional to the elasticity beta - 1, is added to the proxy price.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/CEV1D/CEV1D_STD/cev1d_std.h"

namespace {

enum CevResult { RES_AT_THE_MONEY = 0, RES_AT_THE_STRIKE = 1 };

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("At the Money Price"), quorvel_result("At the Strike Price")});
constexpr auto kResultAtTheMoney =
    quorvel_param<double>(kResults, RES_AT_THE_MONEY, "At the Money Price");
constexpr auto kResultAtTheStrike =
    quorvel_param<double>(kResults, RES_AT_THE_STRIKE, "At the Strike Price");

// (e^(cT) - 1)/c, which is T at c = 0.
double growth(double c, double T) { return std::fabs(c * T) < 1e-300 ? T : std::expm1(c * T) / c; }

}  // namespace

int cev_expansion(double S, double K, double T, double r, double q, double v, double beta, bool put,
                  CevExpansion *out) {
  if (!(S > 0.0 && K > 0.0 && T > 0.0 && v > 0.0)) {
    Fprintf(0, "AP_BGM_Cev needs a positive spot, strike, maturity and v\n");
    return UNTREATED_CASE;
  }
  const double b = beta - 1.0;
  const double c = 2.0 * b * (r - q);
  const double Sd = S * std::exp(-q * T), Kd = K * std::exp(-r * T);
  const double L = std::log(Sd / Kd);
  // Integrated variance of the local volatility frozen along the forward
  // path from the spot, S e^((r - q)t), and along the path that ends at the
  // strike, K e^(-(r - q)(T - t)); the correction weights are b/2 times
  // their squares.
  const double US = v * v * std::pow(S, 2.0 * b) * growth(c, T);
  const double UK = v * v * std::pow(K, 2.0 * b) * growth(-c, T);
  const double AS = b / 2.0 * US * US, AK = b / 2.0 * UK * UK;
  const double sS = std::sqrt(US), sK = std::sqrt(UK);
  const double d1S = (L + US / 2.0) / sS, d2S = d1S - sS;
  const double d1K = (L + UK / 2.0) / sK, d2K = d1K - sK;
  const double PS = Sd * cdf_nor(d1S) - Kd * cdf_nor(d2S);
  const double PK = Sd * cdf_nor(d1K) - Kd * cdf_nor(d2K);
  const double gammaS = std::exp(-q * T) * kova_normal_density(d1S) / (S * sS);
  const double gammaK = std::exp(-r * T) * kova_normal_density(d2K) / (K * sK);
  double atm = PS + AS * (1.5 * S * S * gammaS - S * S * (1.0 + d1S / sS) * gammaS);
  // The strike path's bracket takes its own d2.
  double ats = PK + AK * (1.5 * K * K * gammaK - K * K * (1.0 - d2K / sK) * gammaK);
  if (put) {
    // Put-call parity with the dividend-discounted spot.
    atm += Kd - Sd;
    ats += Kd - Sd;
  }
  out->at_the_money = atm;
  out->at_the_strike = ats;
  return quorvel_finite({atm, ats});
}

int CALC_CEV1D_STD_AP_BGM_Cev(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Cev1dModelInputs m = cev1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdPayoff(opt);
  const double K = kStdPayoffStrike(payoff->Par);
  const double T = kStdMaturity(opt) - m.t0;
  return quorvel_guard([&] {
    CevExpansion e;
    const int status = cev_expansion(m.S, K, T, m.r, m.q, m.v, m.beta, payoff->Compute == Put, &e);
    if (status != 0) return status;
    kResultAtTheMoney(met->Res) = e.at_the_money;
    kResultAtTheStrike(met->Res) = e.at_the_strike;
    return 0;
  });
}

PricingMethod CEV1D_STD_AP_BGM_Cev = quorvel_method(
    "AP_BGM_Cev", quorvel_no_params, CALC_CEV1D_STD_AP_BGM_Cev, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
