// The model record LIBOR_AFFINE_CIR1D and its parameters.
#include "mod/LIBOR_AFFINE_CIR1D/libor_affine_cir1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

VAR Libor_Affine_Cir1d[LIBAFFCIR1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, LIBAFFCIR1D_FLAT_CURVE),
                  quorvel_real_var("x0", QUORVEL_NONNEGTYPE, 1.25),
                  quorvel_real_var("lambda", QUORVEL_NONNEGTYPE, 0.0125),
                  quorvel_real_var("theta", QUORVEL_NONNEGTYPE, 0.5),
                  quorvel_real_var("eta", QUORVEL_NONNEGTYPE, 0.7071067811865476)});
static_assert(kParams.n == LIBAFFCIR1D_NVAR);

}  // namespace

int LIBOR_AFFINE_CIR1D_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, kParams);
  return rate_curve_choice_defaults(
      &m->ModelParams[LIBAFFCIR1D_INITIAL_YIELD_CURVE], fresh, LIBAFFCIR1D_FLAT_CURVE,
      quorvel_real_var("Initial Yield", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED),
      LIBAFFCIR1D_FILE_CURVE, "Yield Curve");
}

double LIBOR_AFFINE_CIR1D_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[LIBAFFCIR1D_INITIAL_YIELD_CURVE], LIBAFFCIR1D_FLAT_CURVE);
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
