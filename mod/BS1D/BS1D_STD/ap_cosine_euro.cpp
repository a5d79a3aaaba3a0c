// European call and put by the Fourier-cosine expansion of the density of
// y = ln(S_T/K) on a truncated range: the put by one cosine sum, the call by
// put-call parity.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

constexpr char kHelp[] = "ap_cosine_bs_euro";

constexpr int kTerms = 128;
constexpr double kHalfWidth = 10.0;

// Cosine coefficient of the put payoff K (1 - e^y)^+ on [a, b]; the payoff is
// positive on [a, min(0, b)] and zero above 0.
double put_coefficient(int k, double a, double b, double K) {
  const double e = std::fmin(std::fmax(0.0, a), b), c = a;
  const double u = k * M_PI / (b - a);
  const double chi =
      (std::cos(u * (e - a)) * std::exp(e) - std::cos(u * (c - a)) * std::exp(c) +
       u * std::sin(u * (e - a)) * std::exp(e) - u * std::sin(u * (c - a)) * std::exp(c)) /
      (1.0 + u * u);
  const double psi = k == 0 ? e - c : (std::sin(u * (e - a)) - std::sin(u * (c - a))) / u;
  return 2.0 / (b - a) * K * (psi - chi);
}

}  // namespace

int CALC_BS1D_STD_AP_Cosine_Euro(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  // The expansion needs a range of positive width.
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  const double S = in.S, K = in.K(), T = in.T, r = in.r, d = in.q, sigma = in.sigma;
  const double x0 = std::log(S / K), mu = r - d - sigma * sigma / 2.0;
  const double a = x0 + mu * T - kHalfWidth * sigma * std::sqrt(T);
  const double b = x0 + mu * T + kHalfWidth * sigma * std::sqrt(T);
  double put = 0.0;
  for (int k = 0; k < kTerms; k++) {
    const double u = k * M_PI / (b - a);
    // Re of exp(i u (mu T + x0 - a) - sigma^2 T u^2 / 2).
    double phi = std::exp(-0.5 * sigma * sigma * T * u * u) * std::cos(u * (mu * T + x0 - a));
    if (k == 0) phi *= 0.5;
    put += phi * put_coefficient(k, a, b, K);
  }
  put *= std::exp(-r * T);
  double price = put;
  if (in.payoff->Compute == Call) price = put + S * std::exp(-d * T) - K * std::exp(-r * T);
  if (int err = bs1d_finite_check(met, price)) return err;
  kResPrice(met->Res) = price;
  return 0;
}

PricingMethod BS1D_STD_AP_Cosine_Euro = quorvel_method(
    "AP_Cosine_Euro", quorvel_no_params, CALC_BS1D_STD_AP_Cosine_Euro,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
