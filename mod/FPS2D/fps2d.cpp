// The model record FPS2D and its parameters.
#include "mod/FPS2D/fps2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR FPS2dim[FPS2D_NVAR + 1] = {};

// As many entries as a parameter list holds at most: a plain array.
constexpr VAR kParams[FPS2D_NVAR] = {
    quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
    quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
    quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
    quorvel_real_var("Current Y", QUORVEL_REALTYPE, -1.0),
    quorvel_real_var("Current Z", QUORVEL_REALTYPE, -1.0),
    quorvel_real_var("Sigma Y", QUORVEL_REALTYPE, 0.8),
    quorvel_real_var("Sigma Z", QUORVEL_REALTYPE, 0.5),
    quorvel_real_var("Speed of Mean Reversion Slow", QUORVEL_REALTYPE, 0.01),
    quorvel_real_var("Speed of Mean Reversion Fast", QUORVEL_REALTYPE, 100.0),
    quorvel_real_var("Long-Run Term Slow", QUORVEL_REALTYPE, -0.8),
    quorvel_real_var("Long-Run Term Fast", QUORVEL_REALTYPE, -0.8),
    quorvel_real_var("Rho 1", QUORVEL_PLUSMINUSONETYPE, -0.2),
    quorvel_real_var("Rho 2", QUORVEL_PLUSMINUSONETYPE, -0.2),
    quorvel_real_var("Rho 12", QUORVEL_PLUSMINUSONETYPE, 0.0),
};

}  // namespace

int FPS2D_Init(Model *m) {
  if (m->init != 1) {
    m->init = 1;
    quorvel_model_params(m, kParams, FPS2D_NVAR);
    m->HelpDocName = "FPS2D";
  }
  return 0;
}

namespace {

// Volatilities and mean reversions of the two factors (the correlations carry their own range).
constexpr DomainBound kBounds[] = {
    domain_not_negative(FPS2D_SIGMA_Y), domain_not_negative(FPS2D_SIGMA_Z),
    domain_not_negative(FPS2D_KAPPA_SLOW), domain_not_negative(FPS2D_KAPPA_FAST)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model FPS2D_model = {"FPS2D",    "FPS2dim", FPS2dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     FPS2D_Init, 0,         0,       nullptr};
