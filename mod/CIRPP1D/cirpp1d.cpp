// The model record CirPP1D and its parameters.
#include "mod/CIRPP1D/cirpp1d.h"

#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_curve.h"

namespace {

// Holds the model record and the readers of its initial curve: CirPP1D_Init fills the parameter
// list and then the curve choice, whose flat-yield and curve-file members the two getters look up
// by fixed key.
VAR CirPP1d[CIRPP1D_NVAR + 1] = {};


}  // namespace

int CirPP1D_Init(Model *m) {
  const bool fresh = quorvel_model_defaults(m, cirpp1d_model_params);
  if (fresh) m->HelpDocName = "CIRPP1D";
  // Comes after the general defaults because it works on an entry of the list they fill.
  return rate_curve_choice_defaults(
      &m->ModelParams[CIRPP1D_INITIAL_YIELD_CURVE], fresh, CIRPP1D_FLAT_CURVE,
      quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.05), CIRPP1D_FILE_CURVE, "Yield Curve");
}

double CirPP1D_GetYield(const VAR *model_params) {
  return rate_curve_flat_yield(&model_params[CIRPP1D_INITIAL_YIELD_CURVE], CIRPP1D_FLAT_CURVE);
}

char *CirPP1D_GetCurve(const VAR *model_params) {
  return rate_curve_file(&model_params[CIRPP1D_INITIAL_YIELD_CURVE], CIRPP1D_FILE_CURVE);
}

Model CirPP1D_model = {"CirPP1D",    "CirPlus1d", CirPP1d, QUORVEL_MODEL_GEN_OPS,
                       CirPP1D_Init, 0,           0,       nullptr};
