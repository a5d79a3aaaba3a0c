// The model record HES1D_MULTIFACTOR, its matrix parameters and the setter of
// the factor size.
#include "mod/HES1D_MULTIFACTOR/hes1d_multifactor.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR hes1d_multifactor[HES1D_MULTIFACTOR_NVAR + 1] = {};

constexpr const QuorvelVarList &kParams = kHes1dMultifactorParams;

// Shared by the setter and HES1D_MULTIFACTOR_Init, so both give the same diagonals. Calling it
// again with an unchanged d keeps matrices the user has edited.
void size_matrices(VAR *params, int d) {
  adjust_matrix_size(&params[HES1D_MULTIFACTOR_SIGMA0], d, kHes1dMultifactorSigma0Diag);
  adjust_matrix_size(&params[HES1D_MULTIFACTOR_CORRELATION], d, kHes1dMultifactorCorrelationDiag);
  adjust_matrix_size(&params[HES1D_MULTIFACTOR_VOL_OF_VARIANCE], d, kHes1dMultifactorQDiag);
  adjust_matrix_size(&params[HES1D_MULTIFACTOR_DRIFT], d, kHes1dMultifactorDriftDiag);
}

}  // namespace

void adjust_matrix_size(VAR *matrix, int d, double diagonal) {
  // Bound by reference, so a matrix created below is stored in the parameter itself.
  KovaMat *&M = matrix->Vvalue.V_MAT;  // raw: the entry is passed by itself, not by its list
  if (M == nullptr) {
    M = kova_mat_create_from_scalar(d, d, 0.0);
    if (M == nullptr) return;
    kova_mat_set_diag(M, diagonal, 0);
  } else if (M->m != d || M->n != d) {
    if (kova_mat_resize(M, d, d) != 0) return;
    // Cleared first, because only the diagonal is written next. Going from d = 2 to d = 3 drops
    // every old entry and leaves, for the initial factor, diag(0.01, 0.01, 0.01).
    kova_mat_set_zero(M);
    kova_mat_set_diag(M, diagonal, 0);
  }
}

void set_vol_size(VAR *params) {
  const int d = kHes1dMultifactorVolSize(params);
  size_matrices(params, d);
  double &beta = kHes1dMultifactorBeta(params);
  // The default beta = 3 survives d = 4, since 3 < 3 is false, but d = 5 replaces it by 6.
  if (beta < d - 1) beta = d + 1;
}

int HES1D_MULTIFACTOR_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  // Comes after the defaults, because d is read from the list they fill.
  size_matrices(m->ModelParams, kHes1dMultifactorVolSize(m->ModelParams));
  return 0;
}

namespace {

// The matrix factor starts at a symmetric positive semi-definite matrix.
int initial_matrix(const VAR *params) {
  const KovaMat *s = kHes1dMultifactorSigma0(params);
  // An absent or non-square matrix is passed over here; ApFftWishart checks the shapes itself.
  if (s == nullptr || s->m != s->n) return 0;
  bool symmetric = true;
  for (int i = 0; i < s->m; i++)
    for (int j = 0; j < i; j++)
      symmetric = symmetric && kova_mat_get(s, i, j) == kova_mat_get(s, j, i);
  // Symmetry is tested by exact equality, and a NaN off the diagonal fails it. The definiteness
  // test then runs only on a symmetric matrix.
  if (symmetric && quorvel_positive_semidefinite(s->array, s->m)) return 0;
  quorvel_domain_refuse_text(params[HES1D_MULTIFACTOR_SIGMA0].Vname,
                             "a symmetric positive semi-definite matrix");
  return 1;  // reason printed by the callee
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, {}, initial_matrix});
}

}  // namespace

Model HES1D_MULTIFACTOR_model = {"HES1D_MULTIFACTOR",
                                 "hes1d_multifactor",
                                 hes1d_multifactor,
                                 QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                 HES1D_MULTIFACTOR_Init,
                                 0,
                                 0,
                                 nullptr};
