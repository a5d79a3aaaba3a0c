// The model record KOU1D and its parameters.
#include "mod/KOU1D/kou1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Kou1dim[KOU1D_NVAR + 1] = {};

// "LambdaPlus" above 1 keeps the mean price jump finite.

}  // namespace

int KOU1D_Init(Model *m) {
  quorvel_model_defaults(m, kou1d_model_params);
  return 0;
}

namespace {

// The diffusion volatility is not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(KOU1D_SIGMA)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model KOU1D_model = {"KOU1D",    "Kou1dim", Kou1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     KOU1D_Init, 0,         0,       nullptr};
