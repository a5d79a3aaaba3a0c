// The model record JarrowYildirim1D and its parameters.
#include "mod/JARROWYILDIRIM1D/jarrowyildirim1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR JarrowYildirim1d[JY1D_NVAR + 1] = {};

// The closed forms divide by the mean reversions: both must be positive.
// The nominal rate, the real rate and the index are driven by three
// Brownian motions whose correlations form a valid correlation matrix.
constexpr DomainBound kBounds[] = {domain_above(JY1D_A_NOMINAL, 0.0),
                                   domain_above(JY1D_A_REAL, 0.0), domain_correlation(JY1D_RHO_NR),
                                   domain_correlation(JY1D_RHO_NI),
                                   domain_correlation(JY1D_RHO_RI)};
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{JY1D_RHO_NR, QUORVEL_EVERY_ENTRY},
                                          {JY1D_RHO_NI, QUORVEL_EVERY_ENTRY},
                                          {JY1D_RHO_RI, QUORVEL_EVERY_ENTRY}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

int JarrowYildirim1D_Init(Model *m) {
  quorvel_model_defaults(m, jarrowyildirim1d_model_params);
  return 0;
}

Model JarrowYildirim1D_model = {"JarrowYildirim1D",
                                "JarrowYildirim1d",
                                JarrowYildirim1d,
                                QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                JarrowYildirim1D_Init,
                                0,
                                0,
                                nullptr};
