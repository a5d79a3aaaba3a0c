// The model record LMM1D_CGMY, its parameters and their domain.
#include "mod/LMM1D_CGMY/lmm1d_cgmy.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR LMM1d_CGMY[LMM1D_CGMY_NVAR + 1] = {};

// The jump activity must be positive (the simulation draws its large jumps
// until at least five of each sign are expected), the fine-structure index
// strictly between 0 and 2 (finite variance, infinite activity), G positive
// and M above 1 (the LIBORs' jumps have finite moments).
constexpr DomainBound kBounds[] = {domain_above(LMM1D_CGMY_C, 0.0), domain_above(LMM1D_CGMY_G, 0.0),
                                   domain_above(LMM1D_CGMY_M, 1.0),
                                   domain_open(LMM1D_CGMY_Y, 0.0, 2.0)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

int LMM1D_CGMY_Init(Model *m) {
  quorvel_model_defaults(m, lmm1d_cgmy_model_params);
  return 0;
}

Model LMM1D_CGMY_model = {"LMM1D_CGMY",
                          "LMM1d_CGMY",
                          LMM1d_CGMY,
                          QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                          LMM1D_CGMY_Init,
                          0,
                          0,
                          nullptr};
