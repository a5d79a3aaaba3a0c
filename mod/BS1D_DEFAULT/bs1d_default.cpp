// The model record BS1D_DEFAULT: spot, a plain continuous interest rate,
// volatility, the counterparty's default intensity and recovery rate, and
// the choice of the counterparty provision.
#include "mod/BS1D_DEFAULT/bs1d_default.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bs1d_default[BS1D_DEFAULT_NVAR + 1];

}  // namespace

int BS1D_DEFAULT_Init(Model *m) {
  quorvel_model_defaults(m, bs1d_default_model_params);
  return 0;
}

namespace {

// A recovery rate is a fraction.
constexpr DomainBound kBounds[] = {domain_between(BS1D_DEFAULT_RECOVERY, 0.0, 1.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model BS1D_DEFAULT_model = {"BS1D_DEFAULT",
                            "bs1d_default",
                            bs1d_default,
                            QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                            BS1D_DEFAULT_Init,
                            0,
                            0,
                            nullptr};
