// The model record GARCH1D and its parameters.
#include "mod/GARCH1D/garch1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR garch1d[GARCH1D_NVAR + 1] = {};

}  // namespace

int GARCH1D_Init(Model *m) {
  quorvel_model_defaults(m, garch1d_model_params);
  return 0;
}

namespace {

constexpr DomainBound kBounds[] = {domain_not_negative(GARCH1D_ALPHA0),
                                   domain_not_negative(GARCH1D_ALPHA1),
                                   domain_not_negative(GARCH1D_BETA1)};

// The variance recursion starts at its stationary level, which exists only
// when alpha1 (1 + lambda^2) + beta1 < 1.
int stationary(const VAR *params) {
  const double a1 = kGarch1dAlpha1(params);
  const double lambda = kGarch1dLambda(params);
  const double b1 = kGarch1dBeta1(params);
  const double persistence = a1 * (1.0 + lambda * lambda) + b1;
  if (persistence < 1.0) return 0;
  quorvel_domain_refuse("alpha1 (1 + lambda^2) + beta1", persistence,
                        "less than 1 (the variance has a stationary level)");
  return 1;  // reason printed by the callee
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, stationary});
}

}  // namespace

Model GARCH1D_model = {"GARCH1D",    "garch1d", garch1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       GARCH1D_Init, 0,         0,       nullptr};
