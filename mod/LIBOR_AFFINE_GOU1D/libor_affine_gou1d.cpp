// The model record LIBOR_AFFINE_GOU1D and its parameters.
#include "mod/LIBOR_AFFINE_GOU1D/libor_affine_gou1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

// Fills in the parameter list of the Gamma-OU model record and reads its initial curve back. Init
// sets the defaults of the whole list before it completes the curve entry with a flat yield of
// 0.03 and a file choice. The getters then read that entry from the list they are given, and the
// record at the end ties the list to Init.
VAR Libor_Affine_Gou1d[LIBAFFGOU1D_NVAR + 1] = {};

}  // namespace

int LIBOR_AFFINE_GOU1D_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, libor_affine_gou1d_model_params);
  // Must follow the defaults call, whose fresh flag it takes.
  return rate_curve_choice_defaults(&m->ModelParams[LIBAFFGOU1D_INITIAL_YIELD_CURVE], fresh,
                                    LIBAFFGOU1D_FLAT_CURVE,
                                    quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.03),
                                    LIBAFFGOU1D_FILE_CURVE, "Yield Curve");
}

double LIBOR_AFFINE_GOU1D_GetYield(const VAR *model_params) {
  // The index counts from the start of the list, so model_params must point at its first entry.
  return rate_curve_flat_yield(&model_params[LIBAFFGOU1D_INITIAL_YIELD_CURVE],
                               LIBAFFGOU1D_FLAT_CURVE);
}

char *LIBOR_AFFINE_GOU1D_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[LIBAFFGOU1D_INITIAL_YIELD_CURVE], LIBAFFGOU1D_FILE_CURVE);
}

Model LIBOR_AFFINE_GOU1D_model = {"LIBOR_AFFINE_GOU1D",
                                  "Libor_Affine_Gou1d",
                                  Libor_Affine_Gou1d,
                                  QUORVEL_MODEL_GEN_OPS,
                                  LIBOR_AFFINE_GOU1D_Init,
                                  0,
                                  0,
                                  nullptr};
