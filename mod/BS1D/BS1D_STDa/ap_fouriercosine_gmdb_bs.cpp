// Guaranteed minimum death benefit: at death before maturity (constant force
// of mortality) the beneficiary gets at least the rolled-up guaranteed
// fraction of the premium. The guarantee is a put on the account at the date
// of death, valued by a cosine expansion on 1000 dates; the fair fee equals
// its value to the fees the account pays while the policyholder lives.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"

int AP_FourierCosine_GMDB_BS(int N, double *fee, const Bs1dModelInputs &model, double T, double pi,
                             double g, double mu_d) {
  const double S0 = model.S, r = model.r, sigma = model.sigma;
  if (N < 2 || !(sigma > 0.0) || !(T > 0.0) || !(S0 > 0.0) || !(pi > 0.0) || !(mu_d >= 0.0)) {
    Fprintf(2,
            "The cosine expansion needs N >= 2 and a positive spot, volatility, maturity "
            "and guaranteed fraction.\n");
    return COMPUTATION_FAILED;
  }
  constexpr int kDates = 1000;
  // The fee search takes at most 102 valuations of kDates puts each.
  if (const int st = stda_cosine_terms_check("AP_FOURIERCOSINE_GMDB_BS", N, 102.0 * kDates))
    return st;
  const double dt = T / kDates;
  auto f = [&](double c) {
    double value = 0.0;
    for (int j = 1; j <= kDates; j++) {
      const double t = j * dt;
      const double m0 = (r - 0.5 * sigma * sigma) * t,
                   half = ANNUITY_COSINE_HALF_WIDTH * sigma * std::sqrt(t);
      const double G = pi * S0 * std::exp(g * t), x = std::log(S0 / G);
      value += mu_d * std::exp(-mu_d * t) *
               stda_cosine_put(N, G, x, m0 - half, m0 + half, t, c, r, sigma) * dt;
    }
    // The fees flow while the policyholder lives: c S0 times the integral of
    // e^(-(c + mu_d) t) over [0, T].
    const double k = c + mu_d;
    const double fees = k == 0.0 ? c * S0 * T : -c * S0 * std::expm1(-k * T) / k;
    return value - fees;
  };
  return stda_cosine_fee(f, 100, fee);
}

int CALC_BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - m.t0;
  return AP_FourierCosine_GMDB_BS(kStdaCosineSpaceStepNumber(met->Par), &kStdaFairFee(met->Res), m,
                                  T, kStdaPremiumPercentage(opt), kStdaCompoundRollUpRate(opt),
                                  kStdaForceOfMortality(opt));
}

static constexpr QuorvelAccepts BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS_accepts =
    quorvel_accepts({"GMDB"});

PricingMethod BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS =
    bs1d_stda_cosine_method("AP_FOURIERCOSINE_GMDB_BS", CALC_BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS,
                            quorvel_chk_accepts<BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS_accepts>);
