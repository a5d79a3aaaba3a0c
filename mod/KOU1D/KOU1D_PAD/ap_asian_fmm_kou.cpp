// European Asian options under the Kou model on the average of the price
// today and at N equally spaced dates, fixed or floating strike, by the
// Fourier-matrix recursion driven by the model's characteristic function.
#include <cmath>
#include <complex>

#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/jump_path_methods/jump_fmm_asian_method.h"

namespace {

constexpr QuorvelVarList kParams = fmm_asian_params(52, 5000);

int CALC_KOU1D_PAD_AP_Asian_FMMKOU(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  FmmAsianLaw law;
  const double sigma = m.sigma, lambda = m.lambda, p = m.p, q = 1 - m.p, eta1 = m.eta1,
               eta2 = m.eta2;
  law.psi = [sigma, lambda, p, q, eta1, eta2](double h, std::complex<double> u) {
    const std::complex<double> I(0, 1);
    const std::complex<double> chi = p * eta1 / (eta1 - I * u) + q * eta2 / (eta2 + I * u);
    return std::exp(-sigma * sigma * h * u * u / 2.0 + lambda * h * (chi - 1.0));
  };
  law.sigma = sigma;
  law.lambda = lambda;
  law.mean_exp_jump = kou1d_pad_zeta(m) + 1;
  law.mean_jump = p / eta1 - q / eta2;
  law.mean_sq_jump = 2 * p / (eta1 * eta1) + 2 * q / (eta2 * eta2);
  law.up_moment = (lambda > 0 && p > 0) ? eta1 : INFINITY;
  law.down_moment = (lambda > 0 && q > 0) ? eta2 : INFINITY;
  return fmm_asian_compute(Opt, m.t0, m.S, m.r, m.d, law, met);
}

int CHK_OPT_KOU1D_PAD_AP_Asian_FMMKOU(Option *opt, Model *) { return fmm_asian_accepts(opt); }

}  // namespace

PricingMethod KOU1D_PAD_AP_Asian_FMMKOU =
    quorvel_method("AP_Asian_FMM_KOU", kParams, CALC_KOU1D_PAD_AP_Asian_FMMKOU, quorvel_price_delta,
                   CHK_OPT_KOU1D_PAD_AP_Asian_FMMKOU, CHK_ok, quorvel_method_init<kParams>);
