// Guaranteed minimum maturity benefit: at maturity the policyholder gets at
// least the rolled-up guaranteed fraction of the premium. The guarantee is a
// put on the account, valued by a cosine expansion; the fair fee equals its
// value to the fees the account pays until maturity.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"

int AP_FourierCosine_GMMB_BS(int N, double *fee, const Bs1dModelInputs &model, double T, double pi,
                             double g) {
  const double S0 = model.S, r = model.r, sigma = model.sigma;
  if (N < 2 || !(sigma > 0.0) || !(T > 0.0) || !(S0 > 0.0) || !(pi > 0.0)) {
    Fprintf(2,
            "The cosine expansion needs N >= 2 and a positive spot, volatility, maturity "
            "and guaranteed fraction.\n");
    return COMPUTATION_FAILED;
  }
  // The fee search takes at most 32 valuations of one put each.
  if (const int st = stda_cosine_terms_check("AP_FOURIERCOSINE_GMMB_BS", N, 32.0)) return st;
  const double m0 = (r - 0.5 * sigma * sigma) * T,
               half = ANNUITY_COSINE_HALF_WIDTH * sigma * std::sqrt(T);
  const double a = m0 - half, b = m0 + half;
  const double G = S0 * pi * std::exp(g * T), x = std::log(S0 / G);
  // Guarantee against the fees: c S0 times the integral of e^(-c t) over
  // [0, T], the discounted expected fee flow of the account.
  auto f = [&](double c) {
    return stda_cosine_put(N, G, x, a, b, T, c, r, sigma) + S0 * std::expm1(-c * T);
  };
  return stda_cosine_fee(f, 30, fee);
}

int CALC_BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - m.t0;
  return AP_FourierCosine_GMMB_BS(kStdaCosineSpaceStepNumber(met->Par), &kStdaFairFee(met->Res), m,
                                  T, kStdaPremiumPercentage(opt), kStdaCompoundRollUpRate(opt));
}

static constexpr QuorvelAccepts BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS_accepts =
    quorvel_accepts({"GMMB"});

PricingMethod BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS =
    bs1d_stda_cosine_method("AP_FOURIERCOSINE_GMMB_BS", CALC_BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS,
                            quorvel_chk_accepts<BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS_accepts>);
