// The model record LIBOR_AFFINE_CIR1D and its parameters.
#include "mod/LIBOR_AFFINE_CIR1D/libor_affine_cir1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"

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

// The member parameter of a curve choice. The members live in the shared
// enumeration, so every model offering this choice reads the same storage.
VAR *member(VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

}  // namespace

int LIBOR_AFFINE_CIR1D_Init(Model *m) {
  VAR *choice = &m->ModelParams[LIBAFFCIR1D_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kParams)) {
    *member(choice, LIBAFFCIR1D_FLAT_CURVE) =
        quorvel_real_var("Initial Yield", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED);
    // Back to the default curve file: a path another record left is released.
    VAR *curve = member(choice, LIBAFFCIR1D_FILE_CURVE);
    if (curve->Vtype == QUORVEL_FILETYPE) free(curve->Vvalue.V_FILENAME);
    *curve = quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(member(choice, LIBAFFCIR1D_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double LIBOR_AFFINE_CIR1D_GetYield(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[LIBAFFCIR1D_INITIAL_YIELD_CURVE],
                                 LIBAFFCIR1D_FLAT_CURVE)
      ->Vvalue.V_DOUBLE;
}

char *LIBOR_AFFINE_CIR1D_GetCurve(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[LIBAFFCIR1D_INITIAL_YIELD_CURVE],
                                 LIBAFFCIR1D_FILE_CURVE)
      ->Vvalue.V_FILENAME;
}

Model LIBOR_AFFINE_CIR1D_model = {"LIBOR_AFFINE_CIR1D",
                                  "Libor_Affine_Cir1d",
                                  Libor_Affine_Cir1d,
                                  QUORVEL_MODEL_GEN_OPS,
                                  LIBOR_AFFINE_CIR1D_Init,
                                  0,
                                  0,
                                  nullptr};
