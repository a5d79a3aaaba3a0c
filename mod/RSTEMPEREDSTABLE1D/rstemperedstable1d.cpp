// The model record RSTEMPEREDSTABLE1D.
#include "mod/RSTEMPEREDSTABLE1D/rstemperedstable1d.h"

#include "common/model_domain.h"
#include "mod/regime_switching/rs_methods.h"

namespace {

// Supplies the tempered stable exponent and a default regime file name to the common
// regime-switching check and initialiser, and gathers them with zeroed parameter storage in the
// model record.
VAR RSTemperedstable1dim[RS_NVAR + 1] = {};

int check(int user, Planning *p, Model *m) {
  return rs_model_check(user, p, m, WhExponent::TemperedStable);
}

}  // namespace

int RSTEMPEREDSTABLE1D_Init(Model *m) {
  return rs_model_init(m, "TEMPEREDSTABLE_Transition_probabilities.dat");
}

// The parameter array is passed by address, so the record and this file share one set of values.
Model RSTEMPEREDSTABLE1D_model = {"RSTEMPEREDSTABLE1D",
                                  "RSTemperedstable1dim",
                                  RSTemperedstable1dim,
                                  QUORVEL_MODEL_DOMAIN_OPS(check),
                                  RSTEMPEREDSTABLE1D_Init,
                                  0,
                                  0,
                                  nullptr};
