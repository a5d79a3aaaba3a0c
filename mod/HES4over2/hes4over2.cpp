// The model record HES4over2 and its parameters.
#include "mod/HES4over2/hes4over2.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Hes4over2[HES4OVER2_NVAR + 1] = {};

// "Rho" is a correlation: the scheme takes sqrt(1 - rho^2).

}  // namespace

int HES4over2_Init(Model *m) {
  if (quorvel_model_defaults(m, hes4over2_model_params)) m->HelpDocName = "HES4OVER2";
  return 0;
}

namespace {

// The variance process ("Rho" carries its own range).
constexpr DomainBound kBounds[] = {domain_not_negative(HES4OVER2_CURRENT_VARIANCE),
                                   domain_not_negative(HES4OVER2_MEAN_REVERSION),
                                   domain_not_negative(HES4OVER2_LONG_RUN_VARIANCE),
                                   domain_not_negative(HES4OVER2_VOL_OF_VARIANCE)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HES4over2_model = {
    "HES4over2",    "Hes4over2", Hes4over2, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
    HES4over2_Init, 0,           0,         nullptr};
