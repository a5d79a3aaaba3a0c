// Guaranteed minimum death benefit under Heston: at death before maturity
// (constant force of mortality) the beneficiary gets at least the rolled-up
// guaranteed fraction of the premium. The guarantee is a put on the account
// at the date of death, valued by a cosine expansion of the Heston
// log-price density on 1000 dates; the fair fee equals its value to the
// fees the account pays while the policyholder lives.
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_cosine.h"

namespace {

constexpr char kOption[] = "GMDB";

// Dates of death the guarantee's value sums over.
constexpr int kDates = 1000;

}  // namespace

int AP_FourierCosine_GMDB_Hes(const HesAnnuityModel &m, double s0, double T, double beta,
                              double delta, double mu, int N, double *fair_fee) {
  if (const int st = hes_annuity_check("AP_FOURIERCOSINE_GMDB_HES", N, s0, T, m, 102.0 * kDates);
      st != 0)
    return st;
  if (!(beta > 0.0) || !std::isfinite(delta) || !(mu >= 0.0) || !std::isfinite(mu)) {
    Fprintf(2,
            "AP_FOURIERCOSINE_GMDB_HES: the guaranteed fraction must be positive and the force "
            "of mortality not negative.\n");
    return COMPUTATION_FAILED;
  }
  const double tau = T / kDates;
  auto f = [&](double g) {
    double value = 0.0;
    for (int n = 1; n <= kDates; n++) {
      const double t = n * tau;
      const double K = beta * s0 * std::exp(delta * t);
      value += mu * std::exp(-mu * t) * hes_annuity_put(m, N, s0, K, t, g) * tau;
    }
    return value - annuity_fee_value(g, s0, T, mu);
  };
  return stda_cosine_fee(f, 100, fair_fee, 0.1, 1e-6);
}

int CALC_HES1D_STDa_AP_FOURIERCOSINE_GMDB_HES(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - m.t0;
  return AP_FourierCosine_GMDB_Hes(
      {m.r, m.V0, m.kappa, m.theta, m.sigma, m.rho}, m.S, T,
      kStdaPremiumPercentage(opt), kStdaCompoundRollUpRate(opt),
      kStdaForceOfMortality(opt), kStdaCosineSpaceSteps(met->Par),
      &kStdaCosineFairFee(met->Res));
}

PricingMethod HES1D_STDa_AP_FOURIERCOSINE_GMDB_HES = stda_cosine_method<kOption>(
    "AP_FOURIERCOSINE_GMDB_HES", CALC_HES1D_STDa_AP_FOURIERCOSINE_GMDB_HES);
