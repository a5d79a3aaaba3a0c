// The model record QTSM2D and its parameters.
#include "mod/QTSM2D/qtsm2d.h"

#include "common/error_msg.h"
#include "common/record_builder.h"

namespace {

VAR QTSM2d[QTSM2D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_storage_var("Initial x", QUORVEL_VECTORTYPE),
                  quorvel_real_var("d0", QUORVEL_NONNEGTYPE, 0.0088),
                  quorvel_storage_var("Initial d", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Theta", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Gamma11 Gamma12 Gamma22", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Sigma11 Sigma12 Sigma22", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Kappa11 Kappa12 Kappa21 Kappa22", QUORVEL_VECTORTYPE)});
static_assert(kParams.n == QTSM2D_NVAR);

constexpr struct {
  int position, n;
  double values[4];
} kVectors[] = {{QTSM2D_INITIAL_X, 2, {0.735, -0.525}}, {QTSM2D_INITIAL_D, 2, {0.0066, -0.022}},
                {QTSM2D_THETA, 2, {0.0, 0.0}},          {QTSM2D_GAMMA, 3, {0.0176, -0.0132, 0.11}},
                {QTSM2D_SIGMA, 3, {1.0, 0.0, 1.0}},     {QTSM2D_KAPPA, 4, {0.264, 0.0, 0.1, 0.66}}};

}  // namespace

int QTSM2D_Init(Model *m) {
  VAR *p = m->ModelParams;
  int status = 0;
  quorvel_model_defaults(m, kParams);
  // Each vector is created from its defaults on first use, and again if it
  // went missing; a vector the user set is kept.
  for (const auto &v : kVectors) status |= quorvel_vector_default(&p[v.position], v.n, v.values);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

Model QTSM2D_model = {"QTSM2D",    "QTSM2d", QTSM2d, QUORVEL_MODEL_GEN_OPS,
                      QTSM2D_Init, 0,        0,      nullptr};

int qtsm2d_model_inputs(const void *Mod, Qtsm2dInputs *in) {
  const VAR *p = static_cast<const VAR *>(Mod);
  double v[8][4] = {};
  for (const auto &d : kVectors) {
    const KovaVect *x = p[d.position].Vvalue.V_VECT;
    if (x == nullptr || x->size != d.n) {
      Fprintf(0, "%s needs %d entries\n", p[d.position].Vname, d.n);
      return COMPUTATION_FAILED;
    }
    for (int i = 0; i < d.n; i++) v[d.position][i] = x->array[i];
  }
  const double *y = v[QTSM2D_INITIAL_X], *d = v[QTSM2D_INITIAL_D], *th = v[QTSM2D_THETA];
  const double *G = v[QTSM2D_GAMMA], *S = v[QTSM2D_SIGMA], *K = v[QTSM2D_KAPPA];
  *in = Qtsm2dInputs{{y[0], y[1]},
                     p[QTSM2D_D0].Vvalue.V_DOUBLE,
                     {d[0], d[1]},
                     {th[0], th[1]},
                     {{G[0], G[1]}, {G[1], G[2]}},
                     {{S[0], S[1]}, {S[1], S[2]}},
                     {{K[0], K[1]}, {K[2], K[3]}}};
  return 0;
}
