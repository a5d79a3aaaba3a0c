// The model record LIBOR_AFFINE_CIR1D and its parameters.
#include "mod/LIBOR_AFFINE_CIR1D/libor_affine_cir1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

VAR Libor_Affine_Cir1d[LIBAFFCIR1D_NVAR + 1] = {};

}  // namespace

int LIBOR_AFFINE_CIR1D_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, libor_affine_cir1d_model_params);
  // The curve entry comes second because this call needs the fresh flag returned by the defaults
  // call.
  return rate_curve_choice_defaults(
      &m->ModelParams[LIBAFFCIR1D_INITIAL_YIELD_CURVE], fresh, LIBAFFCIR1D_FLAT_CURVE,
      quorvel_real_var("Initial Yield", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED),
      LIBAFFCIR1D_FILE_CURVE, "Yield Curve");
}

double LIBOR_AFFINE_CIR1D_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[LIBAFFCIR1D_INITIAL_YIELD_CURVE],
                               LIBAFFCIR1D_FLAT_CURVE);
}

char *LIBOR_AFFINE_CIR1D_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[LIBAFFCIR1D_INITIAL_YIELD_CURVE], LIBAFFCIR1D_FILE_CURVE);
}

Model LIBOR_AFFINE_CIR1D_model = {"LIBOR_AFFINE_CIR1D",
                                  "Libor_Affine_Cir1d",
                                  Libor_Affine_Cir1d,
                                  QUORVEL_MODEL_GEN_OPS,
                                  LIBOR_AFFINE_CIR1D_Init,
                                  0,
                                  0,
                                  nullptr};
