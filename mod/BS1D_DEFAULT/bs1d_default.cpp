// The model record BS1D_DEFAULT: spot, a plain continuous interest rate,
// volatility, the counterparty's default intensity and recovery rate, and
// the choice of the counterparty provision.
#include "mod/BS1D_DEFAULT/bs1d_default.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bs1d_default[BS1D_DEFAULT_NVAR + 1];

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Interest Rate", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Default Intensity", QUORVEL_NONNEGTYPE, 0.03),
                  quorvel_real_var("Recovery Rate", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_enum_var("Counterparty Provision", &QuorvelEnumBool, 0, QUORVEL_FIXED)});
static_assert(kParams.n == BS1D_DEFAULT_NVAR);

}  // namespace

int BS1D_DEFAULT_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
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
