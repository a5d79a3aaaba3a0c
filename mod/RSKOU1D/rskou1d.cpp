// The model record RSKOU1D.
#include "mod/RSKOU1D/rskou1d.h"

#include "common/model_domain.h"
#include "mod/regime_switching/rs_methods.h"

namespace {

// Ties zeroed parameter storage to the Kou exponent: the check and the initialiser delegate to the
// common regime-switching routines, and the model record hands both to the catalogue.
VAR RSKou1dim[RS_NVAR + 1] = {};

int check(int user, Planning *p, Model *m) { return rs_model_check(user, p, m, WhExponent::Kou); }

}  // namespace

int RSKOU1D_Init(Model *m) { return rs_model_init(m, "KOU_Transition_probabilities.dat"); }

Model RSKOU1D_model = {"RSKOU1D",    "RSKou1dim", RSKou1dim, QUORVEL_MODEL_DOMAIN_OPS(check),
                       RSKOU1D_Init, 0,           0,         nullptr};
