// The model record FPS2D and its parameters.
#include "mod/FPS2D/fps2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR FPS2dim[FPS2D_NVAR + 1] = {};

}  // namespace

int FPS2D_Init(Model *m) {
  if (m->init != 1) {
    m->init = 1;
    quorvel_model_params(m, kFps2dParams, FPS2D_NVAR);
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
