// European calls and puts by the Carr-Madan Fourier integral with a
// Black-Scholes control variate: the transform of the difference between
// the Variance Gamma call and the Black-Scholes call of volatility 0.2 is
// integrated by Simpson's rule over 2048 frequencies, and the closed-form
// Black-Scholes call is added back. Puts follow by parity.
#include <cmath>
#include <complex>

#include "common/math/special_functions.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

namespace {

using cplx = std::complex<double>;

int Init(PricingMethod *, Option *) { return 0; }

constexpr int kPoints = 2048;
constexpr double kEta = 0.30679615757712825;  // pi/10.24
constexpr double kSigma0 = 0.2;               // volatility of the control variate

}  // namespace

int CALC_VARIANCEGAMMA1D_STD_AP_CarrVG(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  if (const int err = vg1d_check_inputs(in)) return err;
  const double T = in.T, r = in.r, K = in.K();
  const double kappa = in.kappa, theta = in.theta, s2 = in.sigma * in.sigma;
  const double omega = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d).omega;
  const double Sd = in.S * std::exp(-in.d * T);
  const double x = r * T - std::log(K / Sd);
  const cplx I(0.0, 1.0);
  // Characteristic functions of the martingale log-returns over T.
  auto phi = [&](cplx u) {
    return std::exp(I * u * omega * T) *
           std::pow(1.0 - I * theta * kappa * u + s2 * kappa * u * u / 2.0, -T / kappa);
  };
  auto phi0 = [&](cplx u) { return std::exp(-kSigma0 * kSigma0 * T * (u * u + I * u) / 2.0); };

  // Simpson weights 1/3, 4/3, 2/3, ..., 4/3, 2/3 over the frequencies
  // v_j = (j - 1023.5) eta, none of which is 0.
  double P = 0.0, D = 0.0;
  for (int j = 0; j < kPoints; j++) {
    const double w =
        j == 0 ? 1.0 / 3.0 : (j == kPoints - 1 ? 2.0 / 3.0 : (j % 2 ? 4.0 / 3.0 : 2.0 / 3.0));
    const double v = (j - (kPoints - 1) / 2.0) * kEta;
    const cplx zeta = std::exp(I * v * x) * (phi(v - I) - phi0(v - I));
    const cplx a = zeta / (I * v);
    const cplx b = a / (1.0 + I * v);
    P += w * b.real();
    D += w * a.real();
  }
  const double sqT = kSigma0 * std::sqrt(T);
  const double d1 = (std::log(Sd / K) + (r + kSigma0 * kSigma0 / 2.0) * T) / sqT;
  const double d2 = d1 - sqT;
  const double C0 = Sd * normCDF(d1) - K * std::exp(-r * T) * normCDF(d2);
  const double scale = kEta / (2.0 * M_PI);
  double price = Sd * scale * P + C0;
  double delta = std::exp(-in.d * T) * (normCDF(d1) + scale * D);
  if (in.is_put()) {
    price += K * std::exp(-r * T) - Sd;
    delta -= std::exp(-in.d * T);
  }
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
  return quorvel_finite({price, delta});
}

int CHK_OPT_VARIANCEGAMMA1D_STD_AP_CarrVG(Option *opt, Model *) {
  return vg1d_std_accept(opt, {"CallEuro", "PutEuro"});
}

PricingMethod VARIANCEGAMMA1D_STD_AP_CarrVG =
    quorvel_method("AP_Carr_VG", quorvel_no_params, CALC_VARIANCEGAMMA1D_STD_AP_CarrVG,
                   quorvel_price_delta, CHK_OPT_VARIANCEGAMMA1D_STD_AP_CarrVG, CHK_ok, Init);
