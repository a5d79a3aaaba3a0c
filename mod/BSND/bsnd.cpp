// The N-dimensional Black-Scholes model record.
#include "mod/BSND/bsnd.h"

namespace {

// Parameter positions.
enum { SIZE = 0, DATE, SPOT, VOL, DIV, CORR, RATE, NVAR };

VAR BlackScholesndim[NVAR];

VAR scalar(const char *name, int code, int state) {
  VAR v{};
  v.Vname = name;
  v.Vtype = code;
  v.Viterable = state;
  return v;
}

} // namespace

void set_Model_Size(VAR *params) {
  const int n = params[SIZE].Vvalue.V_INT;
  const double defaults[3] = {100.0, 0.2, 0.0};
  for (int k = 0; k < 3; k++) {
    KovaVect *v = params[SPOT + k].Vvalue.V_VECT;
    if (v == nullptr) continue;
    kova_vect_resize(v, n);
    kova_vect_set_all(v, defaults[k]);
  }
}

int BSND_Init(Model *m) {
  if (m->init == 1) return 0;
  m->nvar = 0;
  m->init = 1;
  VAR *p = BlackScholesndim;
  p[SIZE] = scalar("Model Size", QUORVEL_POSINTTYPE, QUORVEL_FIXED);
  p[SIZE].Vvalue.V_INT = 3;
  p[SIZE].Vsetter = set_Model_Size;
  m->nvar++;
  p[DATE] = scalar("Current Date", QUORVEL_DATETYPE, QUORVEL_ITERABLE);
  p[DATE].Vvalue.V_DOUBLE = 0.0;
  m->nvar++;
  p[SPOT] = scalar("Spot", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  p[SPOT].Vvalue.V_VECT = kova_vect_create_from_scalar(3, 100.0);
  m->nvar++;
  p[VOL] = scalar("Volatility", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  p[VOL].Vvalue.V_VECT = kova_vect_create_from_scalar(3, 0.2);
  m->nvar++;
  p[DIV] = scalar("Annual Dividend Rate", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  p[DIV].Vvalue.V_VECT = kova_vect_create_from_scalar(3, 0.0);
  m->nvar++;
  p[CORR] = scalar("Correlation", QUORVEL_PLUSMINUSONETYPE, QUORVEL_ITERABLE);
  p[CORR].Vvalue.V_DOUBLE = 0.0;
  m->nvar++;
  p[RATE] = scalar("Annual Interest Rate", QUORVEL_REALTYPE, QUORVEL_ITERABLE);
  p[RATE].Vvalue.V_DOUBLE = 5.0;
  m->nvar++;
  return 0;
}

Model BSND_model = {"BSND", "BlackScholesndim", BlackScholesndim, QUORVEL_MODEL_GEN_OPS, BSND_Init, 0, 0, nullptr};
