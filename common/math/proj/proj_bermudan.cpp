// Bermudan put by projection of the value function on linear B-spline (hat)
// frames. One step back in time is the product of a Toeplitz matrix of
// projected transition-density values with the frame coefficients, done by
// FFT through its circulant embedding; at each exercise date the exercise
// boundary is located between two grid points and the coefficients are
// rebuilt around it.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/math/proj/proj_common.h"
#include "kova/kova_fft.h"

namespace {

struct FreeDeleter {
  void operator()(double *p) const { std::free(p); }
};

// Circular convolution of x (N reals, the value-grid part filled, the rest
// 0) with the column whose packed real transform is H: the first Kv entries
// of the result go to out. work holds N doubles.
void convolve(const double *x, const std::vector<double> &H, int N, int Kv, double *wsave,
              std::vector<double> &work, double *out) {
  for (int i = 0; i < N; i++) work[i] = x[i];
  rfftf(N, work.data(), wsave);
  // Packed half-complex order: X0, Re X1, Im X1, ..., X(N/2).
  work[0] *= H[0];
  for (int k = 1; k < N / 2; k++) {
    const double ar = work[2 * k - 1], ai = work[2 * k];
    const double br = H[2 * k - 1], bi = H[2 * k];
    work[2 * k - 1] = ar * br - ai * bi;
    work[2 * k] = ar * bi + ai * br;
  }
  work[N - 1] *= H[N - 1];
  rfftb(N, work.data(), wsave);
  const double inv = 1.0 / N;
  for (int i = 0; i < Kv; i++) out[i] = work[i] * inv;
}

}  // namespace

void get_grid_params(double alpha, int N, double K, double S0, ProjBermudanGrid *g) {
  const double dx0 = 2.0 * alpha / (N - 1);
  const double a0 = 1.0 / dx0;
  const double ell = std::log(K / S0);
  const int E = static_cast<int>(std::floor(N / 4 + ell * a0));
  double d = dx0;
  int nb = E;
  if (!(dx0 > std::fabs(ell))) {
    // Stretch the step so that the strike falls exactly on the value-grid
    // point nbar - 1; a strike exactly one step below the spot keeps the
    // step (the formula for negative ell would divide by zero there).
    if (ell < 0.0 && E + 1 != N / 4) nb = E + 1;
    d = ell / (nb - N / 4);
  }
  g->N = N;
  g->nbar = nb;
  g->dx = d;
  g->a = 1.0 / d;
  g->x1 = (1 - N / 4) * d;
  g->y1 = (1 - N / 2) * d;
  // The transform pairs frequency step and grid step: dxi dx N = 2 pi.
  g->dxi = 2.0 * M_PI / (N * d);
}

int price_bermudan_put(const ProjOption &opt, const ProjBermudanGrid &g, KovaVectComplex *beta,
                       double *price_out, double *delta_out) {
  const double S0 = opt.S0, K = opt.K, r = opt.r, T = opt.T, dx = g.dx, x1 = g.x1;
  const int M = opt.M, N = g.N, nbar = g.nbar;
  static const char *where = "price_bermudan_put";
  const int Kv = N / 2;
  if (N < 8 || beta == nullptr || beta->size != N) {
    kova_vect_complex_free(&beta);
    return proj_refuse("the grid needs at least 8 points and N density coefficients", where,
                       STEP_NUMBER_TOO_SMALL);
  }
  if (nbar < 1 || nbar > Kv - 4) {
    kova_vect_complex_free(&beta);
    return proj_refuse("the strike lies outside the value grid; raise the truncation L", where,
                       COMPUTATION_FAILED);
  }
  if (M < 1) {
    kova_vect_complex_free(&beta);
    return proj_refuse("the number of exercise dates must be at least 1", where,
                       STEP_NUMBER_TOO_SMALL);
  }
  if (const int st = quorvel_check_budget(quorvel_bytes(8LL * N + 15, sizeof(double)))) {
    kova_vect_complex_free(&beta);
    return st;
  }
  std::unique_ptr<double, FreeDeleter> wsave(kova_fft_alloc_wspace("kova_real_fft_inplace", N));
  if (!wsave) {
    kova_vect_complex_free(&beta);
    return MEMORY_ALLOCATION_FAILURE;
  }
  rffti(N, wsave.get());

  const double dt = T / M;
  const double a = 1.0 / dx;

  // Density values on the density grid, then the Toeplitz column.
  kova_fft_inplace(beta);
  const double scale = std::exp(-r * dt) * 24.0 * a * a / N;
  std::vector<double> H(N, 0.0);
  for (int i = 0; i < Kv; i++) H[i] = scale * beta->array[Kv - 1 - i].r;
  for (int i = Kv + 1; i < N; i++) H[i] = scale * beta->array[3 * Kv - 1 - i].r;
  kova_vect_complex_free(&beta);
  rfftf(N, H.data(), wsave.get());

  // Integrals of exp against the hat frames (Gauss rule on each half).
  const double u = 0.3872983346207417 * dx;
  const double theta1 =
      std::exp(-dx / 2) * (5.0 * std::cosh(u) + 3.872983346207417 * std::sinh(u) + 4.0) / 18.0;
  const double theta2 = theta1 + std::exp(dx / 2) *
                                     (5.0 * std::cosh(u) - 3.872983346207417 * std::sinh(u) + 4.0) /
                                     18.0;

  std::vector<double> P(N, 0.0), B(N, 0.0), C(N, 0.0), D(N, 0.0), work(N, 0.0);
  std::vector<double> s(Kv);
  for (int j = 0; j < Kv; j++) s[j] = S0 * std::exp(x1 + j * dx);
  for (int j = 0; j < nbar; j++) {
    B[j] = K - theta2 * s[j];
    P[j] = K - s[j];
  }
  B[nbar - 1] = (0.5 - theta1) * K;  // half a frame of payoff at the strike

  convolve(B.data(), H, N, Kv, wsave.get(), work, D.data());

  constexpr double q1 = 0.1127016653792583, q2 = 0.8872983346207417;
  int j_prev = nbar + 1;
  for (int m = 1; m < M; m++) {
    // Exercise boundary: the highest point (from the previous boundary down)
    // where exercising is worth at least continuing.
    int j = 0;
    double xj = x1, xstar = x1;
    for (int jj = j_prev; jj >= 1; jj--) {
      if (D[jj] <= P[jj]) {
        j = jj;
        xj = x1 + j * dx;
        const double d0 = D[j] - P[j], d1 = D[j + 1] - P[j + 1];
        xstar = d0 != d1 ? ((xj + dx) * d0 - xj * d1) / (d0 - d1) : xj;
        break;
      }
    }
    j_prev = j;

    const double rho = xstar - xj;
    const double zeta = a * rho;
    const double eq1 = std::exp(q1 * rho), eq2 = std::exp(q2 * rho), eh = std::exp(rho / 2);
    const double thetaL =
        zeta *
        (5.0 * ((1.0 - q1 * zeta) * eq1 + (1.0 - q2 * zeta) * eq2) + 4.0 * (2.0 - zeta) * eh) /
        18.0;
    const double thetaR =
        std::exp(-dx) * zeta * (4.0 * zeta * eh + 5.0 * (q1 * zeta * eq1 + q2 * zeta * eq2)) / 18.0;

    for (int i = 0; i < j; i++) C[i] = B[i];
    const double Dm = j == 0 ? D[0] : D[j - 1], D0 = D[j], Dp = D[j + 1], Dq = D[j + 2];
    const double z2 = zeta * zeta, z3 = z2 * zeta, z4 = z3 * zeta;
    C[j] = Dp / 8.0 + 0.4166666666666667 * D0 - Dm / 24.0 - zeta * D0 +
           (2.0 * D0 + Dm - Dp) * z2 / 4.0 + (D0 - Dm) * z3 / 3.0 +
           (Dm - 2.0 * D0 + Dp) * z4 / 8.0 + K * (0.5 + zeta - 0.5 * z2) - (thetaL + theta1) * s[j];
    C[j + 1] = (10.0 * Dp + D0 + Dq) / 12.0 - 0.5 * z2 * D0 +
               (3.0 * D0 - 4.0 * Dp + Dq) * z3 / 6.0 + (2.0 * Dp - D0 - Dq) * z4 / 8.0 +
               K * z2 / 2.0 - thetaR * S0 * std::exp(xj + dx);
    for (int i = j + 2; i <= Kv - 2; i++) C[i] = (D[i - 1] + 10.0 * D[i] + D[i + 1]) / 12.0;
    C[Kv - 1] = (13.0 * D[Kv - 1] + 15.0 * D[Kv - 2] - 5.0 * D[Kv - 3] + D[Kv - 4]) / 48.0;

    convolve(C.data(), H, N, Kv, wsave.get(), work, D.data());
  }

  const int i0 = N / 4;
  *price_out = D[i0 - 1];
  *delta_out = (D[i0 - 1] - D[i0 - 2]) /
               (S0 * std::exp(x1 + (i0 - 1) * dx) - S0 * std::exp(x1 + (i0 - 2) * dx));
  return 0;
}

int price_bermudan_put_for_model(const Model_proj *model, const ProjOption &opt, ProjGrid grid,
                                 double *price_out, double *delta_out) {
  const double S0 = opt.S0, K = opt.K, T = opt.T;
  const int M = opt.M, n = grid.n, L = grid.L;
  static const char *where = "price_bermudan_put_for_model";
  if (const int st = proj_check_sizes(n, L, T, where)) return st;
  if (!(S0 > 0.0) || !(K > 0.0) || !std::isfinite(S0) || !std::isfinite(K))
    return proj_refuse("spot and strike must be positive", where, COMPUTATION_FAILED);
  if (M < 1)
    return proj_refuse("the number of exercise dates must be at least 1", where,
                       STEP_NUMBER_TOO_SMALL);
  const int N = 1 << n;
  const double dt = T / M;
  const double alpha = model->get_truncation_alpha(L, T);
  if (!(alpha > 0.0) || !std::isfinite(alpha))
    return proj_refuse("the model gives no grid width (cumulants zero or not finite)", where,
                       COMPUTATION_FAILED);
  ProjBermudanGrid g;
  get_grid_params(alpha, N, K, S0, &g);
  const double dx = g.dx, a = g.a, y1 = g.y1, dxi = g.dxi;
  if (g.nbar < 1 || g.nbar > N / 2 - 4)
    return proj_refuse("the strike lies outside the value grid; raise the truncation L", where,
                       COMPUTATION_FAILED);

  if (const int st = quorvel_check_budget(quorvel_bytes(N, sizeof(dcomplex)))) return st;
  KovaVectComplex *beta = kova_vect_complex_create(N);
  if (beta == nullptr) return MEMORY_ALLOCATION_FAILURE;
  dcomplex phi;
  model->rn_chf(dt, 0.0, &phi);
  beta->array[0] = dcomplex{phi.r / (24.0 * a * a), phi.i / (24.0 * a * a)};
  double xi = 0.0;
  for (int k = 1; k < N; k++) {
    xi += dxi;
    model->rn_chf(dt, xi, &phi);
    const double sn = std::sin(0.5 * xi * dx) / xi;
    const double g = sn * sn / (std::cos(xi * dx) + 2.0);
    const double c = std::cos(y1 * xi), s = -std::sin(y1 * xi);
    beta->array[k] = dcomplex{g * (c * phi.r - s * phi.i), g * (c * phi.i + s * phi.r)};
  }
  return price_bermudan_put(opt, g, beta, price_out, delta_out);
}
