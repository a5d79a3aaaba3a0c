// The model record CGMY1D and its parameters.
#include "mod/CGMY1D/cgmy1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR CGMY1dim[CGMY1D_NVAR + 1] = {};

}  // namespace

int CGMY1D_Init(Model *m) {
  quorvel_model_defaults(m, cgmy1d_model_params);
  return 0;
}

namespace {

// The Levy measure is finite in variance only for Y < 2 (Y = 0 and Y = 1 are valid), and the price
// has a finite mean only when M > 1.
constexpr DomainBound kBounds[] = {domain_below(CGMY1D_Y, 2.0), domain_above(CGMY1D_M, 1.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model CGMY1D_model = {"CGMY1D",    "CGMY1dim", CGMY1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      CGMY1D_Init, 0,          0,        nullptr};
