// The model record HESVASICEK1D and its parameters.
#include "mod/HESVASICEK1D/hesvasicek1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// One element longer than the parameter list, 14 + 1 = 15, and zero-initialised; positions follow
// Hesvasicek1dParam.
VAR hesvasicek1d[HESVASICEK1D_NVAR + 1] = {};

}  // namespace

int HESVASICEK1D_Init(Model *m) {
  quorvel_model_defaults(m, hesvasicek1d_model_params);
  return 0;
}

namespace {

// The variance process; spot, rate and variance correlated by a valid correlation matrix.
constexpr DomainBound kBounds[] = {domain_not_negative(HESVASICEK1D_CURRENT_VARIANCE),
                                   domain_not_negative(HESVASICEK1D_VARIANCE_SPEED),
                                   domain_not_negative(HESVASICEK1D_VARIANCE_MEAN),
                                   domain_not_negative(HESVASICEK1D_VOL_OF_VARIANCE)};
// The pairs run (S,r), (S,V), (r,V), the upper triangle of a 3 by 3 matrix. Entries within [-1, 1]
// are not enough: 0.9, 0.9, -0.9 gives determinant 1 - 1.458 - 2.43 = -2.888, so no such matrix
// exists.
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{HESVASICEK1D_RHO_SR, QUORVEL_EVERY_ENTRY},
                                          {HESVASICEK1D_RHO_SV, QUORVEL_EVERY_ENTRY},
                                          {HESVASICEK1D_RHO_RV, QUORVEL_EVERY_ENTRY}}}};

// The four variance parameters are declared as plain reals, so their sign is constrained here.
// Zero speed or volatility of variance passes; the cosine method refuses it itself with
// UNTREATED_CASE.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model HESVASICEK1D_model = {"HESVASICEK1D",
                            "hesvasicek1d",
                            hesvasicek1d,
                            QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                            HESVASICEK1D_Init,
                            0,
                            0,
                            nullptr};
