// The N-dimensional Black-Scholes model record with default risk.
#include "mod/BSND_DEFAULT/bsnd_default.h"

namespace {

enum { SIZE = 0, DATE, SPOT, VOL, DIV, CORR, RATE, INTENSITY, RECOVERY, NVAR };

VAR BlackScholesndim_default[NVAR];

VAR scalar(const char *name, int code, int state) {
  VAR v{};
  v.Vname = name;
  v.Vtype = code;
  v.Viterable = state;
  return v;
}

// Resizes the three per-asset vectors to "Model Size" and refills them.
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

} // namespace

int BSND_DEFAULT_Init(Model *m) {
  if (m->init == 1) return 0;
  m->nvar = 0;
  m->init = 1;
  VAR *p = BlackScholesndim_default;
  p[SIZE] = scalar("Model Size", QUORVEL_POSINTTYPE, QUORVEL_FIXED);
  p[SIZE].Vvalue.V_INT = 3;
  p[SIZE].Vsetter = set_Model_Size;
  p[DATE] = scalar("Current Date", QUORVEL_DATETYPE, QUORVEL_ITERABLE);
  p[DATE].Vvalue.V_DOUBLE = 0.0;
  p[SPOT] = scalar("Spot", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  p[SPOT].Vvalue.V_VECT = kova_vect_create_from_scalar(3, 100.0);
  p[VOL] = scalar("Volatility", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  p[VOL].Vvalue.V_VECT = kova_vect_create_from_scalar(3, 0.2);
  p[DIV] = scalar("Annual Dividend Rate", QUORVEL_VECTORTYPE, QUORVEL_FIXED);
  p[DIV].Vvalue.V_VECT = kova_vect_create_from_scalar(3, 0.0);
  p[CORR] = scalar("Correlation", QUORVEL_PLUSMINUSONETYPE, QUORVEL_ITERABLE);
  p[CORR].Vvalue.V_DOUBLE = 0.0;
  p[RATE] = scalar("Annual Interest Rate", QUORVEL_REALTYPE, QUORVEL_ITERABLE);
  p[RATE].Vvalue.V_DOUBLE = 5.0;
  p[INTENSITY] = scalar("Default Intensity", QUORVEL_NONNEGTYPE, QUORVEL_ITERABLE);
  p[INTENSITY].Vvalue.V_DOUBLE = 0.03;
  p[RECOVERY] = scalar("Recovery Rate", QUORVEL_NONNEGTYPE, QUORVEL_ITERABLE);
  p[RECOVERY].Vvalue.V_DOUBLE = 0.4;
  m->nvar = NVAR;
  return 0;
}

Model BSND_DEFAULT_model = {"BSND_DEFAULT", "BlackScholesndim_default", BlackScholesndim_default,
                            QUORVEL_MODEL_GEN_OPS, BSND_DEFAULT_Init, 0, 0, nullptr};
