// The "sli" credit-portfolio model record.
#include "mod/SLI/sli.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR sli[SLI_NVAR];

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 125),
                  quorvel_real_var("Interest rate", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Recovery", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_real_var("Intensity", QUORVEL_NONNEGTYPE, 2.5),
                  quorvel_real_var("Y0", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Y drift", QUORVEL_REALTYPE, 0.3),
                  quorvel_real_var("Y Volatility", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Y jump", QUORVEL_REALTYPE, 0.2)});
static_assert(kParams.n == SLI_NVAR);

}  // namespace

int SLI_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// A recovery is a share of the nominal; the factor's volatility is not
// negative.
constexpr DomainBound kBounds[] = {domain_between(SLI_RECOVERY, 0.0, 1.0),
                                   domain_not_negative(SLI_Y_VOLATILITY)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model SLI_model = {"SLI",    "sli", sli, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                   SLI_Init, 0,     0,   nullptr};
