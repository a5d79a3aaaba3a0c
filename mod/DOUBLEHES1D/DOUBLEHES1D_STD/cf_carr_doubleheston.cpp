// European call or put under the double Heston model by a Fourier integral
// with a Black-Scholes control variate.
#include <cmath>
#include <complex>

#include "common/error_msg.h"
#include "common/math/levy/levy_complex.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"
#include "mod/DOUBLEHES1D/DOUBLEHES1D_STD/doublehes1d_std.h"

namespace {

using cx = std::complex<double>;

// What the integrand needs.
struct CfParams {
  double S0, K, T, r, q;
  DoubleHes1dFactor f1, f2;
};

// Variance accumulated over [0, T] in expectation by one factor.
double expected_integrated_variance(const DoubleHes1dFactor &f, double T) {
  return f.theta * T + (f.V0 - f.theta) * (1.0 - std::exp(-f.kappa * T)) / f.kappa;
}

// The integrand on (0, 1]: w = -ln x, Jacobian 1/x.
double lafunction(double x, void *params) {
  const CfParams &p = *static_cast<const CfParams *>(params);
  const double w = -std::log(x);
  const double F = std::log(p.S0) + (p.r - p.q) * p.T;
  const double k = std::log(p.K);
  cx A1, B1, A2, B2;
  A_B_heston(&A1, &B1, p.f1.kappa, p.f1.theta, p.f1.rho, p.f1.sigma, w, p.T);
  A_B_heston(&A2, &B2, p.f2.kappa, p.f2.theta, p.f2.rho, p.f2.sigma, w, p.T);
  const cx iwF(F / 2.0, w * F);
  const cx phi = levy_cx::exp_finite(iwF + A1 + A2 + p.f1.V0 * B1 + p.f2.V0 * B2);
  const double Sigma =
      expected_integrated_variance(p.f1, p.T) + expected_integrated_variance(p.f2, p.T);
  const cx phi_bs = levy_cx::exp_finite(iwF - (Sigma / 2.0) * (w * w + 0.25));
  const double D = std::exp(k / 2.0 - p.r * p.T) / M_PI;
  const cx diff = phi - phi_bs;
  return D * (diff.real() * std::cos(w * k) + diff.imag() * std::sin(w * k)) / (-(0.25 + w * w)) /
         x;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

}  // namespace

void A_B_heston(cx *A, cx *B, double kappa, double theta, double rho, double sigma, double w,
                double T) {
  const cx beta(kappa - rho * sigma / 2.0, -rho * sigma * w);
  const cx u2 = cx(w, -0.5) * cx(w, 0.5);  // w^2 + 1/4
  const cx d = levy_cx::sqrt_principal(beta * beta + sigma * sigma * u2);
  const cx g = (beta - d) / (beta + d);
  const cx E = levy_cx::exp_finite(-d * T);
  const double s2 = sigma * sigma;
  *A = (kappa * theta / s2) *
       ((beta - d) * T - 2.0 * levy_cx::log_principal((1.0 - g * E) / (1.0 - g)));
  *B = ((beta - d) / s2) * (1.0 - E) / (1.0 - g * E);
}

int CFDoubleHeston(NumFunc_1 *payoff, double *price, double S0, double T, double r, double q,
                   const DoubleHes1dFactor &f1, const DoubleHes1dFactor &f2) {
  const double K = kStdPayoffStrike(payoff->Par);
  CfParams p{S0, K, T, r, q, f1, f2};
  const double var_bs =
      (expected_integrated_variance(f1, T) + expected_integrated_variance(f2, T)) / T;
  double c_bs = 0.0, delta_bs = 0.0;
  kova_cf_call_bs(S0, K, T, r, q, std::sqrt(var_bs), &c_bs, &delta_bs);
  KovaFunc F{lafunction, &p};
  double integral = 0.0, abserr = 0.0;
  int neval = 0;
  // The fixed rule (at most 87 points) misses the tolerances when the
  // integrand is steep near x = 0 (short maturities, large volatility of
  // variance), by up to a percent of the price; the adaptive rule then takes
  // over, and a miss of both is reported.
  if (kova_integration_GK(&F, 0.0, 1.0, 1e-4, 2.5e-5, &integral, &abserr, &neval) != 0 &&
      kova_integration_qag(&F, 0.0, 1.0, 1e-4, 2.5e-5, 0, &integral, &abserr, &neval) != 0) {
    Fprintf(0, "The double Heston Fourier integral did not reach its tolerance\n");
    return COMPUTATION_FAILED;
  }
  const double call = c_bs + integral;
  *price = payoff->Compute == Call ? call : call + K * std::exp(-r * T) - S0 * std::exp(-q * T);
  if (!std::isfinite(*price)) {
    Fprintf(0, "The double Heston transform has no finite value for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int CALC_DOUBLEHES1D_STD_CF_Carr_DoubleHeston(void *Opt, void *Mod, PricingMethod *met) {
  const DoubleHes1dInputs in = doublehes1d_inputs(Opt, Mod);
  // A factor without volatility of variance leaves the coefficients of the
  // transform undefined (they divide by sigma^2).
  if (in.f1.sigma == 0.0 || in.f2.sigma == 0.0) {
    Fprintf(0, "BLACK-SCHOLES MODEL: a \"Volatility of Variance\" must not be 0\n");
    return COMPUTATION_FAILED;
  }
  double price = 0.0;
  const int err = CFDoubleHeston(in.payoff, &price, in.S, in.T, in.r, in.q, in.f1, in.f2);
  if (err == 0) kResultPrice(met->Res) = price;
  return err;
}

PricingMethod DOUBLEHES1D_STD_CF_Carr_DoubleHeston = quorvel_method(
    "CF_Carr_DoubleHeston", quorvel_no_params, CALC_DOUBLEHES1D_STD_CF_Carr_DoubleHeston, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
