// European Asian options under the Merton model on the average of the price
// today and at N equally spaced dates, fixed or floating strike, by the
// Fourier-matrix recursion driven by the model's characteristic function.
#include <cmath>
#include <complex>

#include "common/record_init.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"
#include "mod/jump_path_methods/jump_fmm_asian_method.h"

namespace {

constexpr QuorvelVarList kParams = fmm_asian_params(52, 5000);

int CALC_MER1D_PAD_AP_Asian_FMMMER(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dModelInputs m = mer1d_model_inputs(Mod);
  FmmAsianLaw law;
  const double sigma = m.sigma, lambda = m.lambda, jm = m.m, jv = m.v;
  law.psi = [sigma, lambda, jm, jv](double h, std::complex<double> u) {
    const std::complex<double> I(0, 1);
    const std::complex<double> chi = std::exp(I * u * jm - jv * u * u / 2.0);
    return std::exp(-sigma * sigma * h * u * u / 2.0 + lambda * h * (chi - 1.0));
  };
  law.sigma = sigma;
  law.lambda = lambda;
  law.mean_exp_jump = std::exp(jm + jv / 2);
  law.mean_jump = jm;
  law.mean_sq_jump = jm * jm + jv;
  law.up_moment = INFINITY;
  law.down_moment = INFINITY;
  return fmm_asian_compute(Opt, m.t0, m.S, m.r, m.d, law, met);
}

int CHK_OPT_MER1D_PAD_AP_Asian_FMMMER(Option *opt, Model *) { return fmm_asian_accepts(opt); }

}  // namespace

PricingMethod MER1D_PAD_AP_Asian_FMMMER =
    quorvel_method("AP_Asian_FMM_Mer", kParams, CALC_MER1D_PAD_AP_Asian_FMMMER, quorvel_price_delta,
                   CHK_OPT_MER1D_PAD_AP_Asian_FMMMER, CHK_ok, quorvel_method_init<kParams>);
