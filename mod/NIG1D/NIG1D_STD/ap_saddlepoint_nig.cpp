// European call and put under the NIG model by Lugannani-Rice saddle-point
// approximations of the two exercise probabilities of the call: under the
// pricing measure (P0) and under the measure with the stock as numeraire
// (P1), call = S e^(-qT) P1 - K e^(-rT) P0; the put follows by parity.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/NIG1D/NIG1D_STD/saddlepoint_nig.h"

namespace {

enum ApSpmResult { SPM_RES_PRICE = 0, SPM_RES_N = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultSpmResPrice = quorvel_param<double>(kResults, SPM_RES_PRICE, "Price");
static_assert(kResults.n == SPM_RES_N);

// Below this |d| sqrt(v) the Lugannani-Rice terms 1/u - 1/w cancel to
// rounding: the limit formula at the saddle point U is used instead.
constexpr double kNearSaddle = 1e-6;

constexpr char kHelp[] = "ap_spm_nig";

// P(ln S_T > ln K) under the measure tilted by e^(U ln S_T) (U = 0 or 1),
// by the Lugannani-Rice formula at the saddle point s_hat of the untilted
// cumulant function of ln S_T; 0 in status, or COMPUTATION_FAILED when the
// saddle point leaves the formula's domain.
double tail_probability(int U, double S, double K, double T, double r_minus_q,
                        const NigSaddleLaw &law, double s_hat, int *status) {
  const double alpha = law.alpha, beta = law.beta, delta = law.delta, mu = law.mu;
  const double d = s_hat - U;
  const double a2 = alpha * alpha - (beta + s_hat) * (beta + s_hat);
  const double v = delta * T * alpha * alpha / (a2 * std::sqrt(a2));
  *status = QUORVEL_OK;
  if (!(v > 0.0) || !std::isfinite(v)) {
    Fprintf(0, "AP_SaddlePoint_NIG: the second derivative at the saddle point is not positive\n");
    *status = COMPUTATION_FAILED;
    return 0.0;
  }
  if (std::fabs(d) * std::sqrt(v) < kNearSaddle) {
    const double third =
        3.0 * delta * T * alpha * alpha * (beta + s_hat) / (a2 * a2 * std::sqrt(a2));
    return 0.5 - third / (6.0 * v * std::sqrt(2.0 * M_PI * v));
  }
  // h = d ln K - [K(s_hat) - U K(1)], K the cumulant function of ln S_T and
  // K(1) = ln S + (r - q) T.
  const double lnS = std::log(S), lnK = std::log(K);
  const double h = d * lnK - (s_hat * (lnS + mu * T) -
                              delta * T * (std::sqrt(a2) - std::sqrt(alpha * alpha - beta * beta)) -
                              U * (lnS + r_minus_q * T));
  if (!(2.0 * h > 0.0)) {
    Fprintf(0, "AP_SaddlePoint_NIG: cannot compute, the saddle-point root w^2 is not positive\n");
    *status = COMPUTATION_FAILED;
    return 0.0;
  }
  const double w = d < 0.0 ? -std::sqrt(2.0 * h) : std::sqrt(2.0 * h);
  return 1.0 - cdf_nor(w) + (1.0 / (std::sqrt(v) * d) - 1.0 / w) * kova_normal_density(w);
}

}  // namespace

int CALC_NIG1D_STD_AP_spmNIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  int status = 0;
  const NigSaddleLaw law = nig_saddle_law(in, "AP_SaddlePoint_NIG", &status);
  if (status != 0) return status;
  const double S = in.m.S, K = in.K(), T = in.T, r = in.m.r, q = in.m.q;
  const double x = (std::log(K) - std::log(S)) / T - law.mu;
  const double s_hat = law.alpha * x / std::sqrt(x * x + law.delta * law.delta) - law.beta;
  int st0 = 0, st1 = 0;
  const double P0 = tail_probability(0, S, K, T, r - q, law, s_hat, &st0);
  if (st0 != 0) return st0;
  const double P1 = tail_probability(1, S, K, T, r - q, law, s_hat, &st1);
  if (st1 != 0) return st1;
  const double forward_value = S * std::exp(-q * T), strike_value = K * std::exp(-r * T);
  double price = forward_value * P1 - strike_value * P0;
  if (in.payoff->Compute != Call) price = price - forward_value + strike_value;
  kResultSpmResPrice(met->Res) = price;
  return quorvel_finite({price});
}

PricingMethod NIG1D_STD_AP_spmNIG =
    quorvel_method("AP_SaddlePoint_NIG", quorvel_no_params, CALC_NIG1D_STD_AP_spmNIG, kResults,
                   quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
