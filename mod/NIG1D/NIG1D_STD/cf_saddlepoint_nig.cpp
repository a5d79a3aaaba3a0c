// European call and put under the NIG model from a one-dimensional integral
// representation of the put with residue terms, integrated by Simpson's
// rule with interval halving to a relative tolerance of 5e-6; the call
// follows by put-call parity.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_STD/saddlepoint_nig.h"

namespace {

enum CfSpmResult { CF_SPM_RES_PRICE = 0, CF_SPM_RES_N = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultCfSpmResPrice = quorvel_param<double>(kResults, CF_SPM_RES_PRICE, "Price");
static_assert(kResults.n == CF_SPM_RES_N);

constexpr double kTolerance = 5e-6;
// Halvings of the Simpson step before the integral is declared unsettled.
constexpr int kMaxHalvings = 24;

constexpr char kHelp[] = "cf_spm_nig";

struct Integrand {
  double a, b, c, b1, R;
  double operator()(double u) const {
    const double u2 = u * u, w = u2 + 1.0;
    const double shape = a * a * u2 * (u2 + 2.0);
    const double first = (b * w + c) / ((c * w + b) * (c * w + b) + shape);
    const double second = (b1 * w + c) / ((c * w + b1) * (c * w + b1) + shape);
    return 2.0 * a * std::exp(-R * u2) * (first - second) / std::sqrt(u2 + 2.0);
  }
};

}  // namespace

int CALC_NIG1D_STD_CF_spmNIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  int status = 0;
  const NigSaddleLaw law = nig_saddle_law(in, "CF_SaddlePoint_NIG", &status);
  if (status != 0) return status;
  const double S = in.m.S, K = in.K(), T = in.T, r = in.m.r, q = in.m.q;
  const double alpha = law.alpha, beta = law.beta;
  const double A = law.delta * alpha * T;
  const double X = alpha * (std::log(S / K) + law.mu * T);
  const double R = std::sqrt(X * X + A * A);
  const Integrand f{A / R, beta / alpha, X / R, (beta + 1.0) / alpha, R};

  // Upper limit of the integral.
  const double z0 = (2.0 / 3.0) * std::cbrt(4.0 * R / (kTolerance * kTolerance));
  double L;
  if (R <= 0.001) {
    L = std::sqrt(z0);
  } else {
    // w e^w = z0 by five Newton-type steps.
    double w = z0 <= 3.0 ? z0 : std::log(z0) - std::log(std::log(z0));
    for (int i = 0; i < 5; i++) w += (w / (w + 1.0)) * (z0 - w * std::exp(w)) / (w * std::exp(w));
    L = 1.5 * w / R;
  }
  const double U = std::fmax(1.416, std::sqrt(L));

  // Simpson's rule with halving: ends, odd and even inner nodes.
  double h = U / 2.0;
  const double ends = f(0.0) + f(U);
  double evens = 0.0, odds = f(h);
  double I = h / 3.0 * (ends + 4.0 * odds);
  if (I != 0.0) {
    bool settled = false;
    long points = 2;
    for (int k = 0; k < kMaxHalvings && !settled; k++) {
      evens += odds;
      h /= 2.0;
      odds = 0.0;
      for (long j = 0; j < points; j++) odds += f((2.0 * j + 1.0) * h);
      points *= 2;
      const double next = h / 3.0 * (ends + 4.0 * odds + 2.0 * evens);
      settled = std::fabs(next - I) <= kTolerance * std::fabs(next);
      I = next;
    }
    if (!settled) {
      Fprintf(0, "CF_SaddlePoint_NIG: the integral has not settled\n");
      return COMPUTATION_FAILED;
    }
  }

  // Residue terms of the put, then the put; S e^(-qT) is the discounted
  // forward.
  const double b = beta / alpha, b1 = (beta + 1.0) / alpha, c = X / R;
  const double disc = std::exp(-r * T), forward_value = S * std::exp(-q * T);
  double E = 0.0;
  if (c < -b1)
    E = disc - forward_value / K;
  else if (c < -b)
    E = disc;
  const double put =
      K * (E + std::exp(A * std::sqrt(1.0 - b * b)) / M_PI * std::exp(-b * X - R) * disc * I);
  const double price = in.payoff->Compute == Call ? forward_value + put - K * disc : put;
  kResultCfSpmResPrice(met->Res) = price;
  return quorvel_finite({price});
}

PricingMethod NIG1D_STD_CF_spmNIG =
    quorvel_method("CF_SaddlePoint_NIG", quorvel_no_params, CALC_NIG1D_STD_CF_spmNIG, kResults,
                   quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
