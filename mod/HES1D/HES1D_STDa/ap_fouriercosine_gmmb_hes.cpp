// Guaranteed minimum maturity benefit under Heston: at maturity the
// policyholder gets at least the rolled-up guaranteed fraction of the
// premium. The guarantee is a put on the account, valued by a cosine
// expansion of the Heston log-price density; the fair fee equals its value
// to the fees the account pays until maturity.
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_cosine.h"

namespace {

constexpr char kOption[] = "GMMB";

}  // namespace

int AP_FourierCosine_GMMB_Hes(const HesAnnuityModel &m, double s0, double T, double beta,
                              double delta, int N, double *fair_fee) {
  if (const int st = hes_annuity_check("AP_FOURIERCOSINE_GMMB_HES", N, s0, T, m, 32.0); st != 0)
    return st;
  if (!(beta > 0.0) || !std::isfinite(delta)) {
    Fprintf(2, "AP_FOURIERCOSINE_GMMB_HES: the guaranteed fraction must be positive.\n");
    return COMPUTATION_FAILED;
  }
  const double K = beta * s0 * std::exp(delta * T);
  auto f = [&](double g) {
    return hes_annuity_put(m, N, s0, K, T, g) - annuity_fee_value(g, s0, T, 0.0);
  };
  return stda_cosine_fee(f, 30, fair_fee, 0.1, 1e-6);
}

int CALC_HES1D_STDa_AP_FOURIERCOSINE_GMMB_HES(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - m.t0;
  return AP_FourierCosine_GMMB_Hes({m.r, m.V0, m.kappa, m.theta, m.sigma, m.rho}, m.S, T,
                                   kStdaPremiumPercentage(opt),
                                   kStdaCompoundRollUpRate(opt),
                                   kStdaCosineSpaceSteps(met->Par),
                                   &kStdaCosineFairFee(met->Res));
}

PricingMethod HES1D_STDa_AP_FOURIERCOSINE_GMMB_HES = stda_cosine_method<kOption>(
    "AP_FOURIERCOSINE_GMMB_HES", CALC_HES1D_STDa_AP_FOURIERCOSINE_GMMB_HES);
