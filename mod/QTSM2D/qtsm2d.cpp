// The model record QTSM2D and its parameters.
#include "mod/QTSM2D/qtsm2d.h"

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR QTSM2d[QTSM2D_NVAR + 1] = {};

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
  quorvel_model_defaults(m, qtsm2d_model_params);
  // Each vector is created from its defaults on first use, and again if it
  // went missing; a vector the user set is kept.
  for (const auto &v : kVectors) status |= quorvel_vector_default(&p[v.position], v.n, v.values);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

namespace {

// The entry k of the vector parameter at position, or NaN when it has none.
double entry(const VAR *params, int position, int k) {
  const KovaVect *x = params[position].Vvalue.V_VECT;  // any of the model's vector entries
  return x != nullptr && k < x->size ? x->array[k] : std::nan("");
}

// Refuses the 2 x 2 symmetric matrix [[a, b], [b, c]] of the parameter at
// position unless it is positive definite (strict) or semi-definite.
int symmetric_bad(const VAR *params, int position, bool strict) {
  const double a = entry(params, position, 0), b = entry(params, position, 1),
               c = entry(params, position, 2);
  const double det = a * c - b * b;
  const bool ok = strict ? a > 0.0 && det > 0.0
                         : a >= 0.0 && c >= 0.0 && det >= -1e-14 * (a * a + c * c + 2 * b * b);
  if (ok) return 0;
  quorvel_domain_refuse_text(
      ("the entries of " + std::string(params[position].Vname) + " (" + quorvel_domain_number(a) +
       ", " + quorvel_domain_number(b) + ", " + quorvel_domain_number(c) + ")")
          .c_str(),
      strict ? "a positive definite matrix" : "a positive semi-definite matrix");
  return 1;  // reason printed by the callee (a count of refusals)
}

// The volatility matrix is positive definite (the state's coordinates are
// built from its Cholesky factor); the quadratic term of the short rate is
// positive semi-definite; the mean reversion pulls the state back: the
// eigenvalues of Kappa have real parts that are not negative (trace and
// determinant not negative).
int matrices(const VAR *params) {
  int bad = symmetric_bad(params, QTSM2D_SIGMA, true) + symmetric_bad(params, QTSM2D_GAMMA, false);
  const double k11 = entry(params, QTSM2D_KAPPA, 0), k12 = entry(params, QTSM2D_KAPPA, 1),
               k21 = entry(params, QTSM2D_KAPPA, 2), k22 = entry(params, QTSM2D_KAPPA, 3);
  if (!(k11 + k22 >= 0.0 && k11 * k22 - k12 * k21 >= 0.0)) {
    quorvel_domain_refuse_text(
        ("the entries of " + std::string(params[QTSM2D_KAPPA].Vname) + " (" +
         quorvel_domain_number(k11) + ", " + quorvel_domain_number(k12) + ", " +
         quorvel_domain_number(k21) + ", " + quorvel_domain_number(k22) + ")")
            .c_str(),
        "a mean reversion: eigenvalues whose real parts are not negative");
    bad++;
  }
  return bad;
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, {}, matrices});
}

}  // namespace

Model QTSM2D_model = {"QTSM2D",    "QTSM2d", QTSM2d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      QTSM2D_Init, 0,        0,      nullptr};

int qtsm2d_model_inputs(const void *Mod, Qtsm2dInputs *in) {
  const VAR *p = static_cast<const VAR *>(Mod);
  double v[8][4] = {};
  for (const auto &d : kVectors) {
    const KovaVect *x = p[d.position].Vvalue.V_VECT;  // a loop over the model's vector entries
    if (x == nullptr || x->size != d.n) {
      Fprintf(0, "%s needs %d entries\n", p[d.position].Vname, d.n);
      return COMPUTATION_FAILED;
    }
    for (int i = 0; i < d.n; i++) v[d.position][i] = x->array[i];
  }
  const double *y = v[QTSM2D_INITIAL_X], *d = v[QTSM2D_INITIAL_D], *th = v[QTSM2D_THETA];
  const double *G = v[QTSM2D_GAMMA], *S = v[QTSM2D_SIGMA], *K = v[QTSM2D_KAPPA];
  *in = Qtsm2dInputs{{y[0], y[1]},
                     kQtsm2dD0(p),
                     {d[0], d[1]},
                     {th[0], th[1]},
                     {{G[0], G[1]}, {G[1], G[2]}},
                     {{S[0], S[1]}, {S[1], S[2]}},
                     {{K[0], K[1]}, {K[2], K[3]}}};
  return 0;
}
