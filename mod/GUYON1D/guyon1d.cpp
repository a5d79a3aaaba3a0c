// The model record GUYON1D and its parameters.
#include "mod/GUYON1D/guyon1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Guyon1dim[GUYON1D_NVAR + 1] = {};

}  // namespace

int GUYON1D_Init(Model *m) {
  // The help name is set only when quorvel_model_defaults returns nonzero, while the function
  // itself returns 0 either way.
  if (quorvel_model_defaults(m, guyon1d_model_params)) m->HelpDocName = "GUYON1D";
  return 0;
}

namespace {

// Sigma Upper is left to the ordered check below. A Sigma Lower of 0 meets these bounds, yet
// MCGuyon refuses it.
constexpr DomainBound kBounds[] = {domain_not_negative(GUYON1D_SIGMA_LOWER),
                                   domain_not_negative(GUYON1D_SIGMA_LOC_VOL),
                                   domain_at_least(GUYON1D_FREQUENCY, 1.0)};

// Relates two parameters, which single bounds cannot do; the defaults compare 0.32 with 0.08.
int ordered(const VAR *params) {
  return quorvel_domain_not_below(params, GUYON1D_SIGMA_UPPER, GUYON1D_SIGMA_LOWER);
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, ordered});
}

}  // namespace

Model GUYON1D_model = {"GUYON1D",    "Guyon1dim", Guyon1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                       GUYON1D_Init, 0,           0,         nullptr};
