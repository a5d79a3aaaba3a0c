// The model record CGMY1D and its parameters.
#include "mod/CGMY1D/cgmy1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR CGMY1dim[CGMY1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("C", QUORVEL_NONNEGTYPE, 0.0244),
                  quorvel_real_var("G", QUORVEL_NONNEGTYPE, 0.0765),
                  quorvel_real_var("M", QUORVEL_NONNEGTYPE, 7.5515),
                  quorvel_real_var("Y", QUORVEL_NONNEGTYPE, 1.2945)});
static_assert(kParams.n == CGMY1D_NVAR);

}  // namespace

int CGMY1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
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
