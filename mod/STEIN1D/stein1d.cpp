// The model record STEIN1D and its parameters.
#include "mod/STEIN1D/stein1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR stein1d[OUSV_NVAR + 1] = {};

constexpr QuorvelVarList kParams = ou_sv_params("Mean Reversion");
static_assert(kParams.n == OUSV_NVAR);

}  // namespace

int STEIN1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The volatility factor reverts (or stays), its volatility is not negative, and it is correlated
// with the spot.
constexpr DomainBound kBounds[] = {domain_not_negative(OUSV_MEAN_REVERSION),
                                   domain_not_negative(OUSV_VOL_OF_VOL),
                                   domain_correlation(OUSV_RHO)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model STEIN1D_model = {"STEIN1D",    "Stein1dim", stein1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       STEIN1D_Init, 0,           0,       nullptr};
