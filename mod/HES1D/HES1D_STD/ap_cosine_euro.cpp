// European call and put by the Fourier-cosine expansion of the density of
// the Heston log-price on a range set by its first two cumulants: the put by
// one cosine sum of 128 terms, the call by put-call parity.
#include <cmath>
#include <complex>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

using cplx = std::complex<double>;

constexpr int kTerms = 128;
constexpr double kHalfWidth = 10.0;

constexpr char kHelp[] = "ap_cosine_hes1d_euro";

}  // namespace

// Second cumulant of ln(S_T/S_0) under the Heston model (kappa != 0).
double hes1d_cosine_c2(double T, double V0, double kappa, double theta, double sigma, double rho) {
  const double e = std::exp(-kappa * T), s2 = sigma * sigma, k2 = kappa * kappa;
  return (sigma * T * kappa * e * (V0 - theta) * (8.0 * kappa * rho - 4.0 * sigma) +
          kappa * rho * sigma * (1.0 - e) * (16.0 * theta - 8.0 * V0) +
          2.0 * theta * kappa * T * (4.0 * k2 - 4.0 * kappa * rho * sigma + s2) +
          s2 * ((theta - 2.0 * V0) * std::exp(-2.0 * kappa * T) + theta * (6.0 * e - 7.0) +
                2.0 * V0) +
          8.0 * k2 * (V0 - theta) * (1.0 - e)) /
         (8.0 * k2 * kappa);
}

int CALC_HES1D_STD_AP_Cosine_Euro(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const double S = in.S, K = in.K(), T = in.T, r = in.r, q = in.q;
  const double V0 = in.V0, kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho;
  // The cumulants divide by kappa and the characteristic function by sigma.
  if (sigma == 0.0 || kappa == 0.0) {
    Fprintf(0, "\"Volatility of Variance\" and \"Mean Reversion\" must not be 0\n");
    return COMPUTATION_FAILED;
  }
  const double x = std::log(S / K), mu = r - q, e = std::exp(-kappa * T);
  const double c1 = mu * T + (1.0 - e) * (theta - V0) / (2.0 * kappa) - theta * T / 2.0;
  const double s2 = sigma * sigma;
  const double c2 = hes1d_cosine_c2(T, V0, kappa, theta, sigma, rho);
  const double w = kHalfWidth * std::sqrt(std::fabs(c2));
  const double a = x + c1 - w, b = x + c1 + w;
  const cplx i(0.0, 1.0);
  double put = 0.0;
  for (int k = 0; k < kTerms; k++) {
    const double u = k * M_PI / (b - a);
    const cplx eu = kappa - i * rho * sigma * u;
    const cplx D = std::sqrt(eu * eu + s2 * (u * u + i * u));
    const cplx G = (eu - D) / (eu + D), X = std::exp(-D * T);
    // phi_k exp(i u (x - a)), the three exponentials in one.
    const cplx ln_phi =
        i * u * mu * T + (V0 / s2) * (1.0 - X) / (1.0 - G * X) * (eu - D) +
        (kappa * theta / s2) * ((eu - D) * T - 2.0 * std::log((1.0 - G * X) / (1.0 - G)));
    double F = std::real(std::exp(ln_phi + i * u * (x - a)));
    double V;
    if (k == 0) {
      F *= 0.5;
      V = 2.0 / (b - a) * K * (std::exp(a) - 1.0 - a);
    } else {
      V = 2.0 / (b - a) * K *
          (-(std::cos(a * u) - std::exp(a) - u * std::sin(a * u)) / (1.0 + u * u) -
           std::sin(a * u) / u);
    }
    put += V * F;
  }
  put *= std::exp(-r * T);
  double price = put;
  if (in.is_call()) price = put + S * std::exp(-q * T) - K * std::exp(-r * T);
  if (int err = quorvel_finite({price})) return err;
  kResPrice(met->Res) = price;
  return 0;
}

PricingMethod HES1D_STD_AP_Cosine_Euro = quorvel_method(
    "AP_Cosine_Euro", quorvel_no_params, CALC_HES1D_STD_AP_Cosine_Euro,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
