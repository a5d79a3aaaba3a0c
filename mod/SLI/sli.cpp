// The "sli" credit-portfolio model record.
#include "mod/SLI/sli.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR sli[SLI_NVAR];

}  // namespace

int SLI_Init(Model *m) {
  quorvel_model_defaults(m, sli_model_params);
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
