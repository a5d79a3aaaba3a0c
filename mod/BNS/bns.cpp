// The model record BNS and its parameters.
#include "mod/BNS/bns.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bns[BNS_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.0433),
                  quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.5474),
                  quorvel_real_var("Rho", QUORVEL_REALTYPE, -4.675),
                  quorvel_real_var("Beta", QUORVEL_REALTYPE, 18.6075),
                  quorvel_real_var("Alpha", QUORVEL_REALTYPE, 0.6069)});
static_assert(kParams.n == BNS_NVAR);

}  // namespace

int BNS_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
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
