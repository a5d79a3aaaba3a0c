// The model record LRSHJM1D and its parameters.
#include "mod/LRSHJM1D/lrshjm1d.h"

#include <cmath>
#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"

namespace {

VAR LiRitchkenSankarasubramanian1d[LRS1D_NVAR + 1] = {};

// The members of the curve choice (storage shared by the models offering
// it).
QuorvelEnumMember *member(int key) {
  QuorvelEnumMember *m = QuorvelEnumFlat2.members;
  while (m->label != nullptr && m->key != key) m++;
  return m;
}

}  // namespace

int LRSHJM1D_Init(Model *m) {
  VAR *file = &member(LRS1D_FILE_CURVE)->Par[LRS1D_YIELD_CURVE];
  if (quorvel_model_defaults(m, lrshjm1d_model_params)) {
    m->HelpDocName = "LRSHJM1D";
    member(LRS1D_FLAT_CURVE)->Par[LRS1D_YIELD_VALUE] =
        quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.05);
    member(LRS1D_FILE_CURVE)->Par[LRS1D_INITIAL_R0] =
        quorvel_real_var("Initial r0", QUORVEL_NONNEGTYPE, 0.05);
    // Back to the default curve file: a path another record left is released.
    if (file->Vtype == QUORVEL_FILETYPE) free(file->Vvalue.V_FILENAME);  // member set at Init
    *file = quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(file, "initialyield.dat") != 0) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double LRSHJM1D_GetYield(const VAR *model_params) {
  const VAR *choice = &model_params[LRS1D_INITIAL_YIELDS_CURVE];
  const VAR *par = lookup_quorvel_enum_par(choice, kLrs1dInitialYieldsCurve(model_params));
  return par != nullptr ? par->Vvalue.V_DOUBLE : std::nan("");  // chosen member's, set at Init
}

char *LRSHJM1D_GetCurve(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[LRS1D_INITIAL_YIELDS_CURVE],
                                 LRS1D_FILE_CURVE)[LRS1D_YIELD_CURVE]
      .Vvalue.V_FILENAME;  // the member's file parameter, set at Init
}

Model LRSHJM1D_model = {"LRSHJM1D",
                        "LiRitchkenSankarasubramanian1d",
                        LiRitchkenSankarasubramanian1d,
                        QUORVEL_MODEL_GEN_OPS,
                        LRSHJM1D_Init,
                        0,
                        0,
                        nullptr};
