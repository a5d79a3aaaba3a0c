// European calls and puts by the Carr-Madan Fourier integral with a
// Black-Scholes control variate: the transform of the difference between
// the tempered stable call and the Black-Scholes call of volatility 0.2 is
// integrated by Simpson's rule over 2048 frequencies, and the closed-form
// Black-Scholes call is added back. Puts follow by parity.
#include <cmath>
#include <complex>

#include "common/math/levy_pide/levy_measure.h"
#include "common/math/special_functions.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

using cplx = std::complex<double>;

int Init(PricingMethod *, Option *) { return 0; }

constexpr int kPoints = 2048;
constexpr double kEta = 0.30679615757712825;  // pi/10.24
constexpr double kSigma0 = 0.2;               // volatility of the control variate
constexpr double kMeasureStep = 0.1;          // the measure's grid step (unused here)

}  // namespace

int CALC_TEMPEREDSTABLE1D_STD_AP_CarrTS(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  const Ts1dModelInputs &m = in.m;
  const double T = in.T, r = m.r, K = in.K();
  return quorvel_guard([&]() {
    const TS_measure measure(m.alpha_plus, m.alpha_minus, m.lambda_plus, m.lambda_minus, m.c_plus,
                             m.c_minus, kMeasureStep);
    if (measure.status != 0) return measure.status;
    const double F = m.S * std::exp(-m.d * T);
    const double a = r * T - std::log(K / F);
    const cplx I(0.0, 1.0);
    // Characteristic function of the martingale jump part over T, 1 at -i.
    auto phi = [&](cplx u) {
      const dcomplex c = measure.cf(T, Complex(u.real(), u.imag()));
      return cplx(c.r, c.i);
    };
    auto phi0 = [&](cplx u) { return std::exp(-kSigma0 * kSigma0 * T * (u * u + I * u) / 2.0); };

    // Simpson weights 1/3, 4/3, 2/3, ..., 4/3, 2/3 over the frequencies
    // v_j = (j - 1023.5) eta, none of which is 0.
    double SB = 0.0, SA = 0.0;
    for (int j = 0; j < kPoints; j++) {
      const double w =
          j == 0 ? 1.0 / 3.0 : (j == kPoints - 1 ? 2.0 / 3.0 : (j % 2 ? 4.0 / 3.0 : 2.0 / 3.0));
      const double v = (j - (kPoints - 1) / 2.0) * kEta;
      const cplx A = std::exp(I * v * a) * (phi(v - I) - phi0(v - I)) / (I * v);
      const cplx B = A / (1.0 + I * v);
      SB += w * B.real();
      SA += w * A.real();
    }
    const double sqT = kSigma0 * std::sqrt(T);
    const double d1 = (std::log(F / K) + (r + kSigma0 * kSigma0 / 2.0) * T) / sqT;
    const double d2 = d1 - sqT;
    const double scale = kEta / (2.0 * M_PI);
    double price = F * normCDF(d1) - K * std::exp(-r * T) * normCDF(d2) + F * scale * SB;
    double delta = std::exp(-m.d * T) * (normCDF(d1) + scale * SA);
    if (in.is_put()) {
      price += K * std::exp(-r * T) - F;
      delta -= std::exp(-m.d * T);
    }
    met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
    met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
    return quorvel_finite({price, delta});
  });
}

int CHK_OPT_TEMPEREDSTABLE1D_STD_AP_CarrTS(Option *opt, Model *) {
  return ts1d_std_accept(opt, {"CallEuro", "PutEuro"});
}

PricingMethod TEMPEREDSTABLE1D_STD_AP_CarrTS =
    quorvel_method("AP_Carr_TS", quorvel_no_params, CALC_TEMPEREDSTABLE1D_STD_AP_CarrTS,
                   quorvel_price_delta, CHK_OPT_TEMPEREDSTABLE1D_STD_AP_CarrTS, CHK_ok, Init);
