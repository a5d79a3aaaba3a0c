// The model record INFLATION_LMM_HESTON1D and its parameters.
#include "mod/INFLATION_LMM_HESTON1D/inflation_lmm_heston1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR INFLATION_LMM_HESTON1d[ILMMH_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Flat Initial Libor Forward CPI", QUORVEL_NONNEGTYPE, 0.08),
                  quorvel_real_var("Volatility Libor Forward CPI", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Flat Initial Libor Nominal Rates", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Volatility Libor Nominal Rates", QUORVEL_NONNEGTYPE, 0.75),
                  quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.7),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 0.2),
                  quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 1.4),
                  quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.001),
                  quorvel_real_var("RhoFI", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("RhoFV", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("RhoIV", QUORVEL_REALTYPE, 0.4),
                  quorvel_real_var("RhoI", QUORVEL_REALTYPE, 0.8)});
static_assert(kParams.n == ILMMH_NVAR);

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
  quorvel_model_defaults(m, kParams);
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
