// The model record TIMEHES1D and its parameters.
#include "mod/TIMEHES1D/timehes1d.h"

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR timehes1d[TIMEHES1D_NVAR + 1] = {};

}  // namespace

int TIMEHES1D_Init(Model *m) {
  if (!quorvel_model_defaults(m, timehes1d_model_params)) return 0;
  return quorvel_data_file_default(&m->ModelParams[TIMEHES1D_PARAMETER_FILE],
                                   "Heston_TimeDepParameters.dat") != 0
             ? MEMORY_ALLOCATION_FAILURE
             : 0;
}

namespace {

// The current variance and the mean reversion (the other coefficients come from the file).
constexpr DomainBound kBounds[] = {domain_not_negative(TIMEHES1D_CURRENT_VARIANCE),
                                   domain_not_negative(TIMEHES1D_MEAN_REVERSION)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model TIMEHES1D_model = {"TIMEHES1D",
                         "TimeHeston1dim",
                         timehes1d,
                         QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                         TIMEHES1D_Init,
                         0,
                         0,
                         nullptr};
