// The model record Affine3D and its parameters.
#include "mod/AFFINE3D/affine3d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Affine3d[AFFINE3D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current X1", QUORVEL_REALTYPE, 0.01),
                  quorvel_real_var("Current X2", QUORVEL_REALTYPE, 0.005),
                  quorvel_real_var("Current X3", QUORVEL_REALTYPE, -0.02),
                  quorvel_real_var("Speed of Mean Reversion 1", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Speed of Mean Reversion 2", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Speed of Mean Reversion 3", QUORVEL_NONNEGTYPE, 0.5),
                  quorvel_real_var("Volatility 1", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Volatility 2", QUORVEL_NONNEGTYPE, 0.005),
                  quorvel_real_var("Volatility 3", QUORVEL_NONNEGTYPE, 0.002),
                  quorvel_real_var("Initial Shift", QUORVEL_NONNEGTYPE, 0.06),
                  quorvel_real_var("Rho 12", QUORVEL_PLUSMINUSONETYPE, -0.2),
                  quorvel_real_var("Rho 13", QUORVEL_PLUSMINUSONETYPE, -0.1),
                  quorvel_real_var("Rho 23", QUORVEL_PLUSMINUSONETYPE, 0.3)});
static_assert(kParams.n == AFFINE3D_NVAR);

}  // namespace

int Affine3D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The three factors' correlations form a correlation matrix.
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{AFFINE3D_RHO12, QUORVEL_EVERY_ENTRY},
                                          {AFFINE3D_RHO13, QUORVEL_EVERY_ENTRY},
                                          {AFFINE3D_RHO23, QUORVEL_EVERY_ENTRY}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, kBlocks});
}

}  // namespace

Model Affine3D_model = {"Affine3D",    "Affine3d", Affine3d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                        Affine3D_Init, 0,          0,        nullptr};
