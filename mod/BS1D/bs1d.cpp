// The model record BS1D and its parameters.
#include "mod/BS1D/bs1d.h"

namespace {

VAR BlackScholes1dim[BS1D_NVAR + 1] = {};

void set_param(Model *m, const char *label, int type, double value) {
  VAR &v = BlackScholes1dim[m->nvar];
  v.Vname = label;
  v.Vtype = type;
  v.Vvalue.V_DOUBLE = value;
  v.Viterable = QUORVEL_ITERABLE;
  v.Vreadonly = 0;
  m->nvar++;
}

}  // namespace

int BS1D_Init(Model *m) {
  if (m->init == 1) return 0;
  m->nvar = 0;
  m->init = 1;
  set_param(m, "Current Date", QUORVEL_DATETYPE, 0.0);
  set_param(m, "Spot", QUORVEL_NONNEGTYPE, 100.0);
  set_param(m, "Trend", QUORVEL_REALTYPE, 0.0);
  set_param(m, "Volatility", QUORVEL_POSITIVETYPE, 0.2); // a zero volatility has no tree
  set_param(m, "Annual Dividend Rate", QUORVEL_REALTYPE, 0.0);
  set_param(m, "Annual Interest Rate", QUORVEL_REALTYPE, 10.0);
  return 0;
}

Model BS1D_model = {"BS1D", "BlackScholes1dim", BlackScholes1dim, QUORVEL_MODEL_GEN_OPS,
                    BS1D_Init, 0, 0, nullptr};
