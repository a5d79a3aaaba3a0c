// The model record BNS and its parameters.
#include "mod/BNS/bns.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bns[BNS_NVAR + 1] = {};

}  // namespace

int BNS_Init(Model *m) {
  quorvel_model_defaults(m, bns_model_params);
  return 0;
}

namespace {

// The variance is not negative; its mean-reversion rate, the rate of the exponential jump sizes and
// the jump intensity are positive ("Rho" is a leverage, any real).
constexpr DomainBound kBounds[] = {domain_not_negative(BNS_CURRENT_VARIANCE),
                                   domain_above(BNS_LAMBDA, 0.0), domain_above(BNS_BETA, 0.0),
                                   domain_above(BNS_ALPHA, 0.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model BNS_model = {"BNS",    "bns", bns, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                   BNS_Init, 0,     0,   nullptr};
