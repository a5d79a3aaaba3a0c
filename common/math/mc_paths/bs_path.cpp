// Path builder of the d-dimensional Black-Scholes model.
#include "common/math/mc_paths/bs_path.h"

#include <cmath>

#include "common/error_msg.h"

namespace {

// Sizes are tested as minimums, so larger vectors and matrices pass and only their leading entries
// are used.
bool model_fits(const BsPathModel *m, const KovaMat *G, const KovaVect *drift) {
  if (m == nullptr || G == nullptr || m->N < 0) return false;
  const int d = m->d;
  // With no assets, the builder returns before it reads the volatilities, dividends or factor, so
  // these may be null.
  if (d < 1) return m->spot != nullptr;
  if (m->spot == nullptr || m->sigma == nullptr || m->divid == nullptr || m->corr_factor == nullptr)
    return false;
  if (m->spot->size < d || m->sigma->size < d || m->divid->size < d) return false;
  if (m->corr_factor->m < d || m->corr_factor->n < d) return false;
  // Without steps no Gaussian row is read, so the matrix size matters only for N > 0.
  if (m->N > 0 && (G->m < m->N || G->n < d)) return false;
  if (drift != nullptr && drift->size < d) return false;
  return true;
}

}  // namespace

int quorvel_bs_path(KovaMat *path, const BsPathModel *model, const KovaMat *gaussians,
                    const KovaVect *drift, double T) {
  if (path == nullptr || !model_fits(model, gaussians, drift)) return COMPUTATION_FAILED;
  const int d = model->d > 0 ? model->d : 0;
  const int N = model->N;
  // Resizing comes after the checks, so rejected inputs leave path untouched.
  if (kova_mat_resize(path, N + 1, d) != 0) return MEMORY_ALLOCATION_FAILURE;
  if (d == 0) return QUORVEL_OK;
  for (int i = 0; i < d; i++) kova_mat_set(path, 0, i, model->spot->array[i]);

  const double dt = T / N;
  const double sqrt_dt = std::sqrt(dt);
  const KovaMat *L = model->corr_factor;
  for (int i = 0; i < d; i++) {
    // Rows are n entries apart, not d, because the factor may be wider than the model needs.
    const double *Li = L->array + static_cast<long>(i) * L->n;
    const double sig = model->sigma->array[i];
    double b = 0.0;
    if (drift != nullptr)
      for (int c = 0; c <= i; c++) b += Li[c] * drift->array[c];
    const double step_drift = dt * (sig * b + model->r - model->divid->array[i] - 0.5 * sig * sig);
    const double scale = sig * sqrt_dt;
    double s = model->spot->array[i];
    for (int j = 0; j < N; j++) {
      const double *Gj = gaussians->array + static_cast<long>(j) * gaussians->n;
      double g = 0.0;
      for (int c = 0; c <= i; c++) g += Li[c] * Gj[c];
      // The exponential step is exact for constant coefficients, whatever dt. With sigma 0.2, r
      // 0.05, no dividend or drift, dt 1 and g 0, step_drift is 0.05 - 0.02 = 0.03 and s grows by
      // e^0.03.
      s *= std::exp(scale * g + step_drift);
      kova_mat_set(path, j + 1, i, s);
    }
  }
  return QUORVEL_OK;
}
