// Guaranteed minimum income benefit under Heston: at maturity the rolled-up
// guaranteed fraction of the premium is converted at the guaranteed rate
// into a term-certain annuity. The guarantee is a put on the account struck
// at the annuity's value, valued by a cosine expansion of the Heston
// log-price density; the fair fee equals its value to the fees the account
// pays until maturity.
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_cosine.h"

namespace {

constexpr char kOption[] = "GMIB";

}  // namespace

int AP_FourierCosine_GMIB_Hes(const HesAnnuityModel &m, double s0, double T, double n_a,
                              double g_min, double beta, double delta, int N, double *fair_fee) {
  const double r = m.r;
  if (const int st = hes_annuity_check("AP_FOURIERCOSINE_GMIB_HES", N, s0, T, m, 102.0); st != 0)
    return st;
  if (!(beta > 0.0) || !std::isfinite(delta) || !(g_min > 0.0) || !std::isfinite(g_min) ||
      !(n_a > 0.0) || !std::isfinite(n_a)) {
    Fprintf(2,
            "AP_FOURIERCOSINE_GMIB_HES: the guaranteed fraction, the annuity rate and the "
            "annuity term must be positive.\n");
    return COMPUTATION_FAILED;
  }
  // Annuity factor of n_a yearly payments at the yearly rate r; n_a itself
  // when r is 0.
  const double a_n = r == 0.0 ? n_a : -std::expm1(-n_a * std::log1p(r)) / r;
  const double K = beta * s0 * std::exp(delta * T) * g_min * a_n;
  auto f = [&](double g) {
    return hes_annuity_put(m, N, s0, K, T, g) - annuity_fee_value(g, s0, T, 0.0);
  };
  return stda_cosine_fee(f, 100, fair_fee, 0.01, 1e-6);
}

int CALC_HES1D_STDa_AP_FOURIERCOSINE_GMIB_HES(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - m.t0;
  return AP_FourierCosine_GMIB_Hes({m.r, m.V0, m.kappa, m.theta, m.sigma, m.rho}, m.S, T,
                                   kStdaTermCertainAnnuityMaturity(opt),
                                   kStdaMinimumGuaranteed(opt),
                                   kStdaPremiumPercentage(opt),
                                   kStdaCompoundRollUpRate(opt),
                                   kStdaCosineSpaceSteps(met->Par),
                                   &kStdaCosineFairFee(met->Res));
}

PricingMethod HES1D_STDa_AP_FOURIERCOSINE_GMIB_HES = stda_cosine_method<kOption>(
    "AP_FOURIERCOSINE_GMIB_HES", CALC_HES1D_STDa_AP_FOURIERCOSINE_GMIB_HES);
