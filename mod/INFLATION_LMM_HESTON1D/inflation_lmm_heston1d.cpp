// The model record INFLATION_LMM_HESTON1D and its parameters.
#include "mod/INFLATION_LMM_HESTON1D/inflation_lmm_heston1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR INFLATION_LMM_HESTON1d[ILMMH_NVAR + 1] = {};

// The variance, its long-run level and its volatility are not negative; the
// nominal forward rates, the index forwards and the variance are driven by
// Brownian motions whose correlations form a valid correlation matrix, and
// successive index forwards are correlated by a value between -1 and 1.
constexpr DomainBound kBounds[] = {
    domain_not_negative(ILMMH_V0),      domain_not_negative(ILMMH_THETA),
    domain_not_negative(ILMMH_SIGMA_V), domain_correlation(ILMMH_RHO_FI),
    domain_correlation(ILMMH_RHO_FV),   domain_correlation(ILMMH_RHO_IV),
    domain_correlation(ILMMH_RHO_I)};
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{ILMMH_RHO_FI, QUORVEL_EVERY_ENTRY},
                                          {ILMMH_RHO_FV, QUORVEL_EVERY_ENTRY},
                                          {ILMMH_RHO_IV, QUORVEL_EVERY_ENTRY}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

int INFLATION_LMM_HESTON1D_Init(Model *m) {
  quorvel_model_defaults(m, inflation_lmm_heston1d_model_params);
  return 0;
}

Model INFLATION_LMM_HESTON1D_model = {"INFLATION_LMM_HESTON1D",
                                      "INFLATION_LMM_HESTON1d",
                                      INFLATION_LMM_HESTON1d,
                                      QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                      INFLATION_LMM_HESTON1D_Init,
                                      0,
                                      0,
                                      nullptr};
