// The model record VARIANCEGAMMA2D and its parameters.
#include "mod/VARIANCEGAMMA2D/variancegamma2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR variancegamma2d[VG2D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot 1", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Spot 2", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("a+", QUORVEL_NONNEGTYPE, 20.4499),
                  quorvel_real_var("a-", QUORVEL_NONNEGTYPE, 24.4499),
                  quorvel_real_var("lambda", QUORVEL_NONNEGTYPE, 10.0),
                  quorvel_real_var("alpha", QUORVEL_UNITRANGETYPE, 0.4)});
static_assert(kParams.n == VG2D_NVAR);

}  // namespace

int VARIANCEGAMMA2D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The gamma rates are positive, and a+ above 1 so that the asset price has
// a mean (E[e^(G+)] = (1 - 1/a+)^(-shape)).
constexpr DomainBound kBounds[] = {domain_above(VG2D_A_PLUS, 1.0), domain_above(VG2D_A_MINUS, 0.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model VARIANCEGAMMA2D_model = {"VARIANCEGAMMA2D",
                               "variancegamma2d",
                               variancegamma2d,
                               QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                               VARIANCEGAMMA2D_Init,
                               0,
                               0,
                               nullptr};
