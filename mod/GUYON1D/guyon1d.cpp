// The model record GUYON1D and its parameters.
#include "mod/GUYON1D/guyon1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Guyon1dim[GUYON1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Sigma Lower", QUORVEL_REALTYPE, 0.08),
                  quorvel_real_var("Sigma Upper", QUORVEL_REALTYPE, 0.32),
                  quorvel_real_var("Sigma Loc Vol (BS)", QUORVEL_REALTYPE, 0.2),
                  quorvel_int_var("Number of Frequency of Monitoring", QUORVEL_INTEGERTYPE, 12)});
static_assert(kParams.n == GUYON1D_NVAR);

}  // namespace

int GUYON1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "GUYON1D";
  return 0;
}

namespace {

constexpr DomainBound kBounds[] = {domain_not_negative(GUYON1D_SIGMA_LOWER),
                                   domain_not_negative(GUYON1D_SIGMA_LOC_VOL),
                                   domain_at_least(GUYON1D_FREQUENCY, 1.0)};

int ordered(const VAR *params) {
  return quorvel_domain_not_below(params, GUYON1D_SIGMA_UPPER, GUYON1D_SIGMA_LOWER);
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, ordered});
}

}  // namespace

Model GUYON1D_model = {"GUYON1D",    "Guyon1dim", Guyon1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       GUYON1D_Init, 0,           0,         nullptr};
