// Discretely sampled variance swap on log returns: the expected realised
// variance of N samplings from a Fourier-cosine expansion of its density on
// [0, b], with the transform of the average variance corrected to first
// order in the sampling step. The interval's upper end b is twenty times
// the closed-form fair variance of the sampled swap, and the series runs to
// 3000 terms: the density of the realised variance spreads over a few
// times its mean, and a wider interval or fewer terms leave the series
// unconverged (a hundred times the mean with 300 terms misses the fair
// variance by about 1% at the model's defaults).
#include <cmath>
#include <complex>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

using cplx = std::complex<double>;

constexpr int kTerms = 3000;
// Upper end of the expansion interval in units of the fair variance.
constexpr double kIntervalScale = 20.0;

enum ChiarellaParam { CH_SAMPLING_STEPS = 0 };

// The option is the continuously sampled swap; the expansion's sampling
// corrections fall like 1/N (about 70/N variance points at the model's
// defaults), so the default sampling is fine enough to price it, at no
// extra cost (the series does not depend on N).

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Numbero of Sampling Steps", QUORVEL_INTEGERTYPE, 100000)});
constexpr auto kChSamplingSteps =
    quorvel_param<int>(kParams, CH_SAMPLING_STEPS, "Numbero of Sampling Steps");

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price in 10000 variance points")});
constexpr auto kResultPrice =
    quorvel_param<double>(kResults, RES_PRICE, "Price in 10000 variance points");

constexpr char kHelp[] = "ap_hes_chiarellavarianceswap";

// E[exp(z I/T)], the moment-generating function of the average variance,
// written with e^(-gamma T) (Re gamma > 0) so that neither the exponential
// overflows nor the logarithm leaves its principal branch along the line
// of the expansion.
cplx charInfinite(double T, double sigma, double kappa, double theta, cplx z, double V0) {
  const cplx gamma = std::sqrt(kappa * kappa - 2 * sigma * sigma * z / T);
  const cplx em = std::exp(-gamma * T);
  const cplx den = (gamma + kappa) * (1.0 - em) + 2.0 * gamma * em;
  const cplx lg = std::log(2.0 * gamma / den) + (kappa - gamma) * T / 2.0;
  return std::exp(2 * kappa * theta / (sigma * sigma) * lg + 2.0 * z * (1.0 - em) * V0 / (T * den));
}

}  // namespace

int CALC_HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  const int N = kChSamplingSteps(met->Par);
  if (N < 1) {
    Fprintf(0, "\"Numbero of Sampling Steps\" must be at least 1\n");
    return UNTREATED_CASE;
  }
  const double T = in.T, kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double V0 = in.V0, r = in.r, q = in.q;
  const double Nd = N, dt = T / Nd;
  const double e1 = std::exp(-kappa * T), e2 = std::exp(-2 * kappa * T), eps = 0.001 * T;
  const double s2 = sigma * sigma, k2 = kappa * kappa;

  // Upper end of the expansion interval.
  const double X1 = 4 * (V0 - theta) * kappa * T * sigma * (sigma - 2 * rho * kappa) * (1 - e1) /
                    (1 - std::exp(-kappa * T / Nd));
  const double X2 = 4 * (V0 - theta) * (1 - e1) *
                    ((theta - 2 * r) * k2 * T + (2 * k2 + s2 - 2 * rho * kappa * sigma) * Nd);
  const double X3 = 2 * kappa * T *
                    ((4 * k2 - 4 * rho * kappa * sigma + s2) * theta * Nd +
                     (theta - 2 * r) * (theta - 2 * r) * k2 * T);
  const double X4 = Nd * (e2 - 1) * (1 - std::exp(kappa * T / Nd)) /
                    (1 + std::exp(kappa * T / Nd)) *
                    (2 * kappa * (V0 - theta) * (V0 - theta) + (theta - 2 * V0) * s2);
  const double X5 =
      2 * Nd * Nd * theta * sigma * (sigma - 4 * rho * kappa) * (1 - std::exp(-kappa * T / Nd));
  // The closed-form fair variance of the sampled swap.
  const double fair = (X1 + X2 + X3 + X4 - X5) / (8 * Nd * k2 * kappa * T);
  const double b = kIntervalScale * fair;

  // First-order corrections in the sampling step. Without volatility of
  // variance C1 is the time average of V^2/4 along the deterministic path.
  const double C1 =
      ((e1 - 1) * (4 * kappa * theta * theta + 2 * theta * sigma * (sigma - 2 * rho * kappa)) +
       theta * sigma * (sigma - 4 * rho * kappa) * kappa * T + 2 * k2 * T * theta * theta -
       (kappa * theta * theta + theta * s2 / 2) * (e2 - 1)) /
          (8 * k2 * T) +
      V0 * theta * (1 - 2 * e1 + e2) / (4 * kappa * T) + V0 * V0 * (1 - e2) / (8 * kappa * T) -
      sigma * V0 * (2 * sigma * e1 - sigma - 4 * rho * kappa * e1 + 4 * rho * kappa - sigma * e2) /
          (8 * k2 * T);
  const double C2 =
      (theta * (2 * theta * kappa + s2) * (4 * e1 + 2 * kappa * T - 3 - e2) / (4 * k2) +
       V0 * (2 * theta * kappa + s2) * (1 - 2 * e1 + e2) / (2 * k2) +
       V0 * V0 * (1 - e2) / (2 * kappa)) /
      (T * T);

  if (int err = hes1d_vol_finite("AP_HES_CHIARELLAVARIANCESWAP", {fair, C1, C2})) return err;
  if (!(b > 0)) {
    Fprintf(0, "AP_HES_CHIARELLAVARIANCESWAP: the expected realised variance is not positive\n");
    return UNTREATED_CASE;
  }

  const double mu = r - q;
  double R = b / 2;
  for (int k = 1; k < kTerms; k++) {
    const double kpi = k * M_PI;
    const cplx z(0.0, kpi / b);
    const cplx phi = charInfinite(T, sigma, kappa, theta, z, V0);
    const cplx dphi = charInfinite(T, sigma, kappa, theta, z + eps, V0) -
                      charInfinite(T, sigma, kappa, theta, z - eps, V0);
    const cplx psi = phi * (1.0 + dt * mu * mu * z + dt * (C1 * z + C2 * z * z)) -
                     dt * (mu / T) * z * dphi / 0.002;
    const double F = 2 / b * psi.real();
    const double V =
        (b - 0.05) * b * std::sin(kpi) / kpi + b * b * (std::cos(kpi) - 1) / (kpi * kpi);
    R += F * V;
  }
  const double K = in.K() / 100;
  const double price = std::exp(-r * T) * (R - K * K) * 10000.0;
  if (int err = hes1d_vol_finite("AP_HES_CHIARELLAVARIANCESWAP", {price})) return err;
  kResultPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP = quorvel_method(
    "AP_HES_CHIARELLAVARIANCESWAP", kParams, CALC_HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP, kResults,
    quorvel_chk_accepts<HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP_accepts>, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
