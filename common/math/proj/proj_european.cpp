// European put by projection of the density of the log-return on cubic
// B-spline frames; the call by put-call parity.
#include <cmath>

#include "common/math/proj/proj_common.h"
#include "kova/kova_fft.h"

int price_european_model(const Model_proj *model, const ProjOption &opt, ProjGrid grid,
                         double *price_out) {
  const double S0 = opt.S0, K = opt.K, T = opt.T;
  const bool call = opt.payoff == ProjPayoff::Call;
  const int n = grid.n, L = grid.L;
  static const char *where = "price_european_model";
  if (const int st = proj_check_sizes(n, L, T, where)) return st;
  if (!(S0 > 0.0) || !(K > 0.0) || !std::isfinite(S0) || !std::isfinite(K))
    return proj_refuse("spot and strike must be positive", where, COMPUTATION_FAILED);

  const int N = 1 << n;
  const double alpha = model->get_truncation_alpha(L, T);
  const double dx = 2.0 * alpha / (N - 1);
  const double a = 1.0 / dx;
  if (!(dx > 0.0) || !std::isfinite(dx))
    return proj_refuse("the model gives no grid width (cumulants zero or not finite)", where,
                       COMPUTATION_FAILED);
  const double ell = std::log(K / S0);

  // Strike on a grid point: index nbar - 1 of the grid with left end x1.
  const double x_left = model->c1 - (N / 2 - 1) * dx;
  const double pos = std::floor((ell - x_left) * a + 1.0);
  const double disc_r = std::exp(-model->r * T);
  const double parity = S0 * std::exp(-model->q * T) - K * disc_r;
  if (pos < 2.0) {
    // The strike lies below the support of the truncated density: the put
    // is worth nothing within the truncation.
    *price_out = call ? parity : 0.0;
    return 0;
  }
  if (pos > N - 1) {
    // The strike lies above the support of the truncated density: the call
    // is worth nothing within the truncation. (Moving the grid up to the
    // strike would fold the density's lower part onto the top of the grid,
    // where its payoff is read at the wrong prices.)
    *price_out = call ? 0.0 : -parity;
    return 0;
  }
  const int nbar = static_cast<int>(pos);
  const double x1 = ell - (nbar - 1) * dx;

  if (const int st = quorvel_check_budget(quorvel_bytes(N, sizeof(dcomplex)))) return st;
  KovaVectComplex *beta = kova_vect_complex_create(N);
  if (beta == nullptr) return MEMORY_ALLOCATION_FAILURE;

  // Frame coefficients of the density from its characteristic function.
  const double dxi = 2.0 * M_PI / (N * dx);
  dcomplex phi;
  model->rn_chf(T, 0.0, &phi);
  beta->array[0] = dcomplex{phi.r / (32.0 * a * a * a * a), phi.i / (32.0 * a * a * a * a)};
  double xi = 0.0;
  for (int k = 1; k < N; k++) {
    xi += dxi;
    model->rn_chf(T, xi, &phi);
    const double s = std::sin(0.5 * xi * dx) / xi;
    const double s2 = s * s;
    const double g = s2 * s2 / proj_cubic_gram(xi * dx);
    const double c = std::cos(x1 * xi), sn = -std::sin(x1 * xi);
    beta->array[k] = dcomplex{g * (c * phi.r - sn * phi.i), g * (c * phi.i + sn * phi.r)};
  }
  kova_fft_inplace(beta);

  // Put payoff against the frames: plain coefficients below the strike,
  // partial integrals on the three frames that straddle it.
  const ProjPayoffConstants pc = proj_payoff_constants(dx);
  const double GD = S0 * pc.Cd;
  double sum = 0.0;
  for (int j = 0; j <= nbar - 3; j++) sum += (K - GD * std::exp(x1 + j * dx)) * beta->array[j].r;
  const double e = std::exp(-dx), E = std::exp(dx);
  const double GA = K * (0.9583333333333334 - e * pc.Ca);
  const double GB = K * (0.5 - pc.Cb);
  const double GC = K * (0.041666666666666664 - E * pc.Cc);
  sum += GA * beta->array[nbar - 2].r + GB * beta->array[nbar - 1].r + GC * beta->array[nbar].r;
  kova_vect_complex_free(&beta);

  const double a2 = a * a;
  const double put = disc_r * (32.0 * a2 * a2 / N) * sum;
  *price_out = call ? put + parity : put;
  return 0;
}
