// The model record Affine3D and its parameters.
#include "mod/AFFINE3D/affine3d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Defines the Affine3D model record over one parameter array, with an initialiser that loads the
// defaults and a domain check on the correlations.
VAR Affine3d[AFFINE3D_NVAR + 1] = {};

}  // namespace

int Affine3D_Init(Model *m) {
  quorvel_model_defaults(m, affine3d_model_params);
  return 0;
}

namespace {

// The three factors' correlations form a correlation matrix.
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{AFFINE3D_RHO12, QUORVEL_EVERY_ENTRY},
                                          {AFFINE3D_RHO13, QUORVEL_EVERY_ENTRY},
                                          {AFFINE3D_RHO23, QUORVEL_EVERY_ENTRY}}}};

// No bounds on single parameters are passed, only the correlation block: 0.9, 0.9 and -0.9 each
// lie within [-1, 1], yet their determinant is -2.888.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, kBlocks});
}

}  // namespace

Model Affine3D_model = {"Affine3D",    "Affine3d", Affine3d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                        Affine3D_Init, 0,          0,        nullptr};
