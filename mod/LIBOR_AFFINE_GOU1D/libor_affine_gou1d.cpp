// The model record LIBOR_AFFINE_GOU1D and its parameters.
#include "mod/LIBOR_AFFINE_GOU1D/libor_affine_gou1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"

namespace {

VAR Libor_Affine_Gou1d[LIBAFFGOU1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, LIBAFFGOU1D_FLAT_CURVE),
                  quorvel_real_var("x0", QUORVEL_NONNEGTYPE, 1.25),
                  quorvel_real_var("lambda", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("alpha", QUORVEL_NONNEGTYPE, 2.0),
                  quorvel_real_var("beta", QUORVEL_NONNEGTYPE, 1.0)});
static_assert(kParams.n == LIBAFFGOU1D_NVAR);

// The member parameter of a curve choice. The members live in the shared
// enumeration, so every model offering this choice reads the same storage.
VAR *member(VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

}  // namespace

int LIBOR_AFFINE_GOU1D_Init(Model *m) {
  VAR *choice = &m->ModelParams[LIBAFFGOU1D_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kParams)) {
    *member(choice, LIBAFFGOU1D_FLAT_CURVE) =
        quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.03);
    // Back to the default curve file: a path another record left is released.
    VAR *curve = member(choice, LIBAFFGOU1D_FILE_CURVE);
    if (curve->Vtype == QUORVEL_FILETYPE) free(curve->Vvalue.V_FILENAME);
    *curve = quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(member(choice, LIBAFFGOU1D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double LIBOR_AFFINE_GOU1D_GetYield(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[LIBAFFGOU1D_INITIAL_YIELD_CURVE],
                                 LIBAFFGOU1D_FLAT_CURVE)
      ->Vvalue.V_DOUBLE;
}

char *LIBOR_AFFINE_GOU1D_GetCurve(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[LIBAFFGOU1D_INITIAL_YIELD_CURVE],
                                 LIBAFFGOU1D_FILE_CURVE)
      ->Vvalue.V_FILENAME;
}

Model LIBOR_AFFINE_GOU1D_model = {"LIBOR_AFFINE_GOU1D",
                                  "Libor_Affine_Gou1d",
                                  Libor_Affine_Gou1d,
                                  QUORVEL_MODEL_GEN_OPS,
                                  LIBOR_AFFINE_GOU1D_Init,
                                  0,
                                  0,
                                  nullptr};
