// The pricing NIG1D_PAD: lookback and Asian options under the normal inverse Gaussian model.
#ifndef QUORVEL_MOD_NIG1D_PAD_H
#define QUORVEL_MOD_NIG1D_PAD_H

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "mod/NIG1D/nig1d.h"
#include "mod/lim_checks/pad_option.h"
#include "opt/PAD/PAD.h"

extern Pricing NIG1D_PAD_pricing;
extern PricingMethod *NIG1D_PAD_methods[];
extern DynamicTest *NIG1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a spot above the
// running maximum (averages: the date only).
int NIG1D_PAD_ChkMix(Option *opt, Model *mod);

// The model in the (alpha, beta, delta) form of the Levy kits: with g =
// 1/(sigma^2 kappa), beta = theta/sigma^2, alpha = sqrt(beta^2 + g) and
// delta = sigma/sqrt(kappa).
struct NigAsianLaw {
  double alpha, beta, delta;
};
inline NigAsianLaw nig1d_pad_law(const Nig1dModelInputs &m) {
  const double g = 1.0 / (m.sigma * m.sigma * m.kappa);
  const double beta = m.theta / (m.sigma * m.sigma);
  return {std::sqrt(beta * beta + g), beta, m.sigma / std::sqrt(m.kappa)};
}

// The method records, in menu order.
extern PricingMethod NIG1D_PAD_AP_Asian_FMMNIG;
extern PricingMethod NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG;
extern PricingMethod NIG1D_PAD_MC_Nig_Fixed;
extern PricingMethod NIG1D_PAD_MC_Nig_Floating;
extern PricingMethod NIG1D_PAD_MC_NIG_FixedAsian;
extern PricingMethod NIG1D_PAD_MC_NIG_FloatingAsian;

#endif
