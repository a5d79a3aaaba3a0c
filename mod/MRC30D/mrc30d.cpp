// The thirty-stock random-correlation model record.
#include "mod/MRC30D/mrc30d.h"

#include <cstdio>
#include <cstdlib>

#include "common/paths.h"

namespace {

constexpr int NVAR = 11;
VAR mrc30d[NVAR];

VAR scalar(const char *name, int code, int state, double value) {
  VAR v{};
  v.Vname = name;
  v.Vtype = code;
  v.Viterable = state;
  v.Vvalue.V_DOUBLE = value;
  return v;
}

// A file name in the data directory, in a path buffer the parameter owns.
int data_file(VAR *v, const char *name, const char *file) {
  v->Vname = name;
  v->Vtype = QUORVEL_FILETYPE;
  v->Viterable = QUORVEL_FIXED;
  if (v->Vvalue.V_FILENAME != nullptr) return 0;
  char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
  if (path == nullptr) return 2;
  // A name that does not fit is left empty rather than cut to another path.
  if (snprintf(path, QUORVEL_PATH_SIZE, "%s%s%s", quorvel_data_dir, path_sep, file) >= QUORVEL_PATH_SIZE) path[0] = '\0';
  v->Vvalue.V_FILENAME = path;
  return 0;
}

} // namespace

int MRC30D_Init(Model *m) {
  if (m->init == 1) return 0;
  m->init = 1;
  m->nvar = NVAR;
  VAR *p = mrc30d;
  p[0] = VAR{"Size", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr};
  p[0].Vvalue.V_INT = 30;
  p[1] = scalar("Current Date", QUORVEL_DATETYPE, QUORVEL_ITERABLE, 0.0);
  p[2] = scalar("Annual Interest Rate", QUORVEL_REALTYPE, QUORVEL_ITERABLE, 10.0);
  p[3] = scalar("kappa", QUORVEL_REALTYPE, QUORVEL_ITERABLE, 1.0);
  p[4] = scalar("eta", QUORVEL_REALTYPE, QUORVEL_ITERABLE, 1.0);
  p[5] = scalar("gamma", QUORVEL_REALTYPE, QUORVEL_ITERABLE, 8.0);
  p[6] = scalar("a", QUORVEL_REALTYPE, QUORVEL_ITERABLE, 0.2);
  int status = 0;
  status |= data_file(&p[7], "InitialStocksWeights", "InitialStocksWeights.dat");
  status |= data_file(&p[8], "LocalVolatilities", "LocalVolatilities.dat");
  status |= data_file(&p[9], "Basket_Correlation", "Basket_Correlation.dat");
  status |= data_file(&p[10], "BasketLocalVolatility", "BasketLocalVolatility.dat");
  return status != 0 ? 2 : 0;
}

Model MRC30D_model = {"MRC30D", "mrc30d", mrc30d, QUORVEL_MODEL_GEN_OPS, MRC30D_Init, 0, 0, nullptr};
