// The model record HW1D and its parameters. The variance may not be negative
// and the correlation lies in [-1, 1]: the schemes take sqrt(V0) and
// sqrt(1 - rho^2).
#include "mod/HWSV1D/hwsv1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR hull_white_1dim[HWSV1D_NVAR + 1] = {};

}  // namespace

int HWSV1D_Init(Model *m) {
  quorvel_model_defaults(m, hwsv1d_model_params);
  return 0;
}

namespace {

// The volatility of volatility.
constexpr DomainBound kBounds[] = {domain_not_negative(HWSV1D_VOL_OF_VOL)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HWSV1D_model = {"HW1D",
                      "HullWhite1dim",
                      hull_white_1dim,
                      QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      HWSV1D_Init,
                      0,
                      0,
                      "HW1D"};
