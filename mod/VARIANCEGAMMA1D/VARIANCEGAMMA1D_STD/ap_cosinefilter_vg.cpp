// European puts by the Fourier-cosine series of the Variance Gamma density
// on a range sized from the cumulants of the log-return, with an
// exponential spectral filter on the series; calls by parity.
#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"
#include "common/method_accepts.h"

namespace {

using cplx = std::complex<double>;

enum CosineParam { COS_FILTER_ORDER = 0, COS_TERMS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Filter order", QUORVEL_INTEGERTYPE, 8),
                  quorvel_int_var("Number of Fourier coefficient", QUORVEL_INTEGERTYPE, 128)});
constexpr auto kCosFilterOrder = quorvel_param<int>(kParams, COS_FILTER_ORDER, "Filter order");
constexpr auto kCosTerms = quorvel_param<int>(kParams, COS_TERMS, "Number of Fourier coefficient");

constexpr char kHelp[] = "AP_cosinefilter_vg";

constexpr double kLog100 = 4.605170185988091;
// The modulus of the characteristic function at the series' highest
// frequency, and the most terms taken (a minute of work and more).
constexpr double kCosineDecay = 0.15;
constexpr long long kMaxTerms = 100000000;

}  // namespace

int CALC_VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  if (const int err = vg1d_check_inputs(in)) return err;
  const int n = kCosTerms(met->Par);
  const double p = kCosFilterOrder(met->Par);
  if (n < 1) {
    Fprintf(2, "Number of Fourier coefficient must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  const double T = in.T, K = in.K(), sigma = in.sigma, theta = in.theta, kappa = in.kappa;
  const double s2 = sigma * sigma;
  const double x = std::log(in.S / K);
  const double omega = vg1d_derived(sigma, theta, kappa, in.r, in.d).omega;
  // Cumulants of the log-return over T: mean, variance and fourth.
  const double c1 = (in.r - in.d + theta) * T;
  const double c2 = (s2 + kappa * theta * theta) * T;
  const double c4 = 3.0 * T *
                    (s2 * s2 * kappa + 2.0 * theta * theta * theta * theta * kappa * kappa * kappa +
                     4.0 * s2 * theta * theta * kappa * kappa);
  const double w = 10.0 * std::sqrt(c2 + std::sqrt(c4));
  const double a = x + c1 - w, b = x + c1 + w;
  // The series resolves the law once its highest frequency n pi / (b - a)
  // reaches where the characteristic function's modulus has fallen to
  // kCosineDecay; below, the price is off by over 5% (the modulus decays
  // like |u|^(-2T/kappa), slowly over short maturities).
  const auto modulus = [&](double u) {
    return std::abs(
        std::pow(1.0 + s2 * kappa * u * u / 2.0 - cplx(0.0, theta * kappa * u), -T / kappa));
  };
  const long long fewest = cosine_least_count(a, b, modulus, kCosineDecay, kMaxTerms);
  if (const int err = quorvel_count_range_check(
          met->Name, "Number of Fourier coefficient", n, fewest, kMaxTerms,
          "(the highest frequency must bring the characteristic function's modulus to 0.15)"))
    return err;
  return quorvel_guard([&]() {
    quorvel_reserve(quorvel_bytes(n, 3 * sizeof(double)));
    std::vector<double> terms(static_cast<std::size_t>(n));
    const cplx I(0.0, 1.0);
    const double disc = std::exp(-in.r * T);
    const double shift = (in.r - in.d + omega) * T + x - a;
    for (int k = 0; k < n; k++) {
      const double u = k * M_PI / (b - a);
      cplx phi = std::pow(1.0 + s2 * kappa * u * u / 2.0 - I * theta * kappa * u, -T / kappa) *
                 std::exp(I * u * shift);
      if (k == 0) phi *= 0.5;
      double V;
      if (k == 0) {
        V = 2.0 / (b - a) * K * (std::exp(a) - 1.0 - a);
      } else {
        const double sa = std::sin(u * a), ca = std::cos(u * a);
        V = 2.0 / (b - a) * K * ((std::exp(a) + u * sa - ca) / (1.0 + u * u) - sa / u);
      }
      const double filter = std::exp(-kLog100 * std::pow(static_cast<double>(k) / n, p));
      terms[static_cast<std::size_t>(k)] = disc * filter * phi.real() * V;
    }
    double price = 0.0;
    for (double t : terms) price += t;
    if (in.is_call()) price += in.S * std::exp(-in.d * T) - K * std::exp(-in.r * T);
    kResPrice(met->Res) = price;
    return quorvel_finite({price});
  });
}

PricingMethod VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg = quorvel_method(
    "AP_CosineFilter_VG", kParams, CALC_VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_split,
    quorvel_method_init_help<kParams, kHelp>);
