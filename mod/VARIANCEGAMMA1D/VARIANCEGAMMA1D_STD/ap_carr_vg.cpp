// European calls and puts by the Carr-Madan Fourier integral with a
// Black-Scholes control variate: the transform of the difference between
// the Variance Gamma call and the Black-Scholes call of volatility 0.2 is
// integrated by Simpson's rule over 2048 frequencies, and the closed-form
// Black-Scholes call is added back. Puts follow by parity.
#include <cmath>

#include "common/math/levy/levy_complex.h"
#include "common/math/levy_pide/fourier_control.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

namespace {

struct VgLaw {
  double omega, theta, kappa, s2;
  double T, omega_T, T_over_kappa;  // the maturity the sum is taken at
};

// ln of the characteristic function of the martingale log-return over T,
// i u omega T - (T/kappa) ln(1 - i theta kappa u + sigma^2 kappa u^2/2),
// principal logarithm.
dcomplex vg_ln_cf(const void *ctx, double T, dcomplex u) {
  const VgLaw &p = *static_cast<const VgLaw *>(ctx);
  const double omega_T = T == p.T ? p.omega_T : p.omega * T;
  const double T_over_kappa = T == p.T ? p.T_over_kappa : T / p.kappa;
  const levy_cx::cx uu(u.r, u.i);
  const levy_cx::cx iu = levy_cx::I * uu;
  const levy_cx::cx z = 1.0 - p.theta * p.kappa * iu + 0.5 * p.s2 * p.kappa * uu * uu;
  return levy_cx::to(omega_T * iu - T_over_kappa * levy_cx::log_principal(z));
}

void vg_ln_cf_on_line(const void *ctx, double T, const FourierLine &line, double *re, double *im) {
  const VgLaw &p = *static_cast<const VgLaw *>(ctx);
  vg_ln_cf_line(p.theta, p.kappa, p.s2, p.omega, T, line, re, im);
}

}  // namespace

int CALC_VARIANCEGAMMA1D_STD_AP_CarrVG(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  if (const int err = vg1d_check_inputs(in)) return err;
  const double variance = (in.sigma * in.sigma + in.theta * in.theta * in.kappa) * in.T;
  if (const int err = fourier_control_check("AP_Carr_VG", variance)) return err;
  const double omega = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d).omega;
  const VgLaw law{omega, in.theta,     in.kappa,       in.sigma * in.sigma,
                  in.T,  omega * in.T, in.T / in.kappa};
  const FourierControlResult res = fourier_control_price_ln(
      vg_ln_cf, vg_ln_cf_on_line, &law,
      {.S = in.S, .K = in.K(), .T = in.T, .r = in.r, .d = in.d, .put = in.is_put()});
  kResPrice(met->Res) = res.price;
  kResDelta(met->Res) = res.delta;
  return quorvel_finite({res.price, res.delta});
}

PricingMethod VARIANCEGAMMA1D_STD_AP_CarrVG = quorvel_method(
    "AP_Carr_VG", quorvel_no_params, CALC_VARIANCEGAMMA1D_STD_AP_CarrVG, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
