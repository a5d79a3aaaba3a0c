// The model record ACDP1D and its parameters.
#include "mod/ACDP1D/acdp1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR acdp1d[ACDP1D_NVAR + 1] = {};

// The crisis intensity must be positive: the age of the calm period is
// exponential with that rate, and the clock scale divides by a power of
// it. The mean volatility is a volatility.
constexpr DomainBound kBounds[] = {domain_above(ACDP1D_LAMBDA, 0.0), domain_not_negative(ACDP1D_V)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, nullptr});
}

}  // namespace

int ACDP1D_Init(Model *m) {
  quorvel_model_defaults(m, acdp1d_model_params);
  return 0;
}

Model ACDP1D_model = {"ACDP1D",    "acdp1d", acdp1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      ACDP1D_Init, 0,        0,      nullptr};
