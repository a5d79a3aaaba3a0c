// Discretely monitored arithmetic Asian options by frame projection.
//
// With R_1..R_M the log-returns over the monitoring steps, the sum of the M
// price ratios S_k / S_0 is e^(Z_M), where Z_1 = R_M and
// Z_(k+1) = R_(M-k) + log(1 + e^(Z_k)). The characteristic function of Z_k
// is carried from step to step: its density is projected on cubic frames
// (coefficients by FFT), each frame is mapped through y -> log(1 + e^y) by a
// quadrature matrix computed once, and the result is multiplied by the
// characteristic function of one log-return. The last density is integrated
// against the put payoff in closed form; the call follows by parity.
#include <climits>
#include <cmath>
#include <vector>

#include "common/math/proj/proj_common.h"
#include "kova/kova_fft.h"
#include "kova/kova_vect_compact.h"

namespace {

// log(1 + e^y) without overflow.
inline double softplus(double y) {
  return y > 0.0 ? y + std::log1p(std::exp(-y)) : std::log1p(std::exp(y));
}

// Cell offsets (5-point Gauss-Legendre) and half the Gauss weights.
constexpr double kGaussOff1 = 0.453089922969332, kGaussOff2 = 0.26923465505284155;
constexpr double kHalfWeights[5] = {0.11846344252809454, 0.23931433524968324, 0.28444444444444444,
                                    0.23931433524968324, 0.11846344252809454};
constexpr double kFrameOffsets[10] = {
    -1.953089922969332,  -1.7692346550528415, -1.5, -1.2307653449471585,  -1.046910077030668,
    -0.9530899229693319, -0.7692346550528415, -0.5, -0.23076534494715845, -0.04691007703066802};

}  // namespace

void make_shifted_grid(KovaVect *X, KovaVectInt *shifts, double c, int M, double dx, int N) {
  kova_vect_resize(X, M);
  kova_vect_int_resize(shifts, M);
  X->array[0] = c;
  for (int i = 1; i < M; i++) X->array[i] = softplus(X->array[i - 1]) + c;
  for (int i = 0; i < M; i++) {
    const int ni = static_cast<int>(std::floor((X->array[i] - c) / dx));
    shifts->array[i] = ni;
    X->array[i] = (1 - N / 2) * dx + c + ni * dx;
  }
}

void fill_quadrature_matrix(KovaMatComplex *Q, double dxi, int W, double x1, double dx) {
  const int N = Q->m;
  const int nodes = 5 * W + 15;
  double omega[10];
  for (int m = 0; m < 10; m++) {
    const double u = kFrameOffsets[m];
    const double b =
        m < 5 ? (u + 2.0) * (u + 2.0) * (u + 2.0) / 6.0 : 2.0 / 3.0 - u * u - u * u * u / 2.0;
    omega[m] = b * kHalfWeights[m % 5];
  }
  std::vector<double> Er(nodes), Ei(nodes), Pr(nodes), Pi(nodes);
  const double off[5] = {-kGaussOff1, -kGaussOff2, 0.0, kGaussOff2, kGaussOff1};
  for (int b = 0; b < W + 3; b++) {
    const double zb = x1 - 1.5 * dx + b * dx;
    for (int k = 0; k < 5; k++) {
      const double ph = dxi * softplus(zb + off[k] * dx);
      Er[5 * b + k] = Pr[5 * b + k] = std::cos(ph);
      Ei[5 * b + k] = Pi[5 * b + k] = std::sin(ph);
    }
  }
  dcomplex *q = Q->array;
  for (int c = 0; c < W; c++) q[c] = dcomplex{1.0, 0.0};
  for (int r = 1; r < N - 1; r++) {
    dcomplex *row = q + static_cast<long>(r) * W;
    for (int c = 0; c < W; c++) {
      double sr = 0.0, si = 0.0;
      const int base = 5 * c;
      for (int m = 0; m < 10; m++) {
        sr += omega[m] * (Pr[base + m] + Pr[base + 19 - m]);
        si += omega[m] * (Pi[base + m] + Pi[base + 19 - m]);
      }
      row[c] = dcomplex{sr, si};
    }
    for (int i = 0; i < nodes; i++) {
      const double pr = Pr[i] * Er[i] - Pi[i] * Ei[i];
      Pi[i] = Pr[i] * Ei[i] + Pi[i] * Er[i];
      Pr[i] = pr;
    }
  }
  if (N > 1) {
    dcomplex *row = q + static_cast<long>(N - 1) * W;
    for (int c = 0; c < W; c++) row[c] = dcomplex{0.0, 0.0};
  }
}

void calc_beta(KovaVectComplex *B, KovaVect *V, const KovaVect *xi, const KovaVect *w,
               const KovaVectComplex *F, double b0, int N, double x) {
  B->array[0] = dcomplex{b0, 0.0};
  for (int k = 1; k < N; k++) {
    const double c = std::cos(xi->array[k] * x), s = -std::sin(xi->array[k] * x);
    const dcomplex f = F->array[k];
    const double wk = w->array[k];
    B->array[k] = dcomplex{wk * (c * f.r - s * f.i), wk * (c * f.i + s * f.r)};
  }
  kova_fft_inplace(B);
  for (int j = 0; j < N; j++) V->array[j] = B->array[j].r;
}

void update_fourier_integrand(KovaVectComplex *Psi, const KovaMatComplex *Q, const KovaVect *V,
                              const KovaVectComplex *Phi, int s, int N) {
  const int W = Q->n;
  const double *v = V->array;
  for (int i = 0; i < N; i++) {
    const dcomplex *row = Q->array + static_cast<long>(i) * W + s;
    double sr = 0.0, si = 0.0;
    for (int j = 0; j < N; j++) {
      sr += row[j].r * v[j];
      si += row[j].i * v[j];
    }
    const dcomplex f = Phi->array[i];
    Psi->array[i] = dcomplex{f.r * sr - f.i * si, f.r * si + f.i * sr};
  }
}

namespace {

// Frequencies, the characteristic function of one log-return over dt and
// the cubic frame factors, on N points of step 2 pi a / N.
void frequency_tables(const Model_proj *model, double dt, double dx, double a, int N, KovaVect *xi,
                      KovaVect *w, KovaVectComplex *Phi) {
  const double dxi = 2.0 * M_PI * a / N;
  double x = 0.0;
  xi->array[0] = 0.0;
  w->array[0] = 0.0;
  Phi->array[0] = dcomplex{1.0, 0.0};
  for (int k = 1; k < N; k++) {
    x += dxi;
    xi->array[k] = x;
    model->rn_chf(dt, x, &Phi->array[k]);
    const double s = std::sin(0.5 * x * dx) / x;
    const double s2 = s * s;
    w->array[k] = s2 * s2 / proj_cubic_gram(x * dx);
  }
}

// What the payoff reads: the transformed density Psi0 of the last
// log-return sum on the grid of N points of step dx = 1/a ending at
// x_last, the tables calc_beta uses, the discount D and the forward sum of
// the average per unit of s' = s / (M + 1).
struct AsianPayoff {
  KovaVectComplex *B, *Psi0;
  KovaVect *V;
  const KovaVect *xi, *w;
  double b0, dx, a, x_last, D, scale, fwd_sum;
  int N, M;
};

// The put on the average (K' - s' e^(Z_M))+ at spot s, its strike at y*
// in log terms.
double asian_put(const AsianPayoff &ap, double s, double K) {
  const int N = ap.N, M = ap.M;
  const double dx = ap.dx, a = ap.a, D = ap.D, scale = ap.scale;
  const ProjPayoffConstants pc = proj_payoff_constants(dx);
  const double sp = s / (M + 1);
  const double Kp = K - sp;
  double put = 0.0;
  if ((M + 1) * K > s) {
    const double ystar = std::log((M + 1) * K / s - 1.0);
    const double pos = std::floor((ystar - ap.x_last) * a + 1.0);
    if (pos > N - 1) {
      // Strike above the support of the truncated density: the call is
      // worth nothing, the put its forward value.
      put = D * K - sp * D * ap.fwd_sum;
    } else if (pos >= 2.0) {
      const int istar = static_cast<int>(pos);
      const double xs = ystar - (istar - 1) * dx;
      calc_beta(ap.B, ap.V, ap.xi, ap.w, ap.Psi0, ap.b0, N, xs);
      const double *V = ap.V->array;
      double sum = 0.0;
      for (int j = 0; j <= istar - 3; j++) sum += (Kp - pc.Cd * sp * std::exp(xs + j * dx)) * V[j];
      put = scale * ((23.0 * Kp / 24.0 - pc.Ca * sp * std::exp(ystar - dx)) * V[istar - 2] +
                     (Kp / 2.0 - pc.Cb * sp * std::exp(ystar)) * V[istar - 1] +
                     (Kp / 24.0 - pc.Cc * sp * std::exp(ystar + dx)) * V[istar] + sum);
    }
    // Otherwise the strike lies below the support of the truncated
    // density: the put is worth nothing within the truncation.
  }
  // (M + 1) K <= s: the average never falls below the strike.
  return put;
}

}  // namespace

int price_asian_model(const Model_proj *model, const ProjOption &opt, ProjGrid grid,
                      double *price_out, double *delta_out) {
  const double S0 = opt.S0, K = opt.K, T = opt.T;
  const bool call = opt.payoff == ProjPayoff::Call;
  const int M = opt.M, n = grid.n, L = grid.L;
  static const char *where = "price_asian_model";
  if (const int st = proj_check_sizes(n, L, T, where)) return st;
  if (!(S0 > 0.0) || !(K > 0.0) || !std::isfinite(S0) || !std::isfinite(K))
    return proj_refuse("spot and strike must be positive", where, COMPUTATION_FAILED);
  if (M < 2)
    return proj_refuse("the Asian pricer needs at least 2 monitoring dates", where,
                       STEP_NUMBER_TOO_SMALL);

  const double dt = T / M;
  const double c = model->drift * dt;
  const int N = 1 << n;
  const double alpha = model->get_truncation_alpha(L, T);
  const double dx = 2.0 * alpha / (N - 1);
  const double a = 1.0 / dx;
  if (!(dx > 0.0) || !std::isfinite(dx) || !std::isfinite(c))
    return proj_refuse("the model gives no grid width (cumulants zero or not finite)", where,
                       COMPUTATION_FAILED);
  // The grids move right by about log(k) / dx cells at step k.
  const double last_shift = std::log(static_cast<double>(M)) + std::fabs(c) * M + 1.0;
  if (!(last_shift * a < INT_MAX / 4))
    return proj_refuse("too many monitoring dates for this grid", where, MEMORY_ALLOCATION_FAILURE);
  if (const int st = quorvel_check_budget(quorvel_bytes(M, sizeof(double) + sizeof(int))))
    return st;

  KovaVect *X = kova_vect_create(M);
  KovaVectInt *shifts = kova_vect_int_create(M);
  make_shifted_grid(X, shifts, c, M, dx, N);
  const long W = static_cast<long>(shifts->array[M - 2]) + N;
  const std::size_t q_bytes = quorvel_bytes(static_cast<long long>(N) * W, sizeof(dcomplex));
  const std::size_t v_bytes = quorvel_bytes(6LL * N, sizeof(dcomplex));
  int status = 0;
  if (shifts->array[M - 2] < 0 || static_cast<long long>(N) * W > INT_MAX)
    status = proj_refuse("the quadrature matrix is too large", where, MEMORY_ALLOCATION_FAILURE);
  else
    status = quorvel_check_budget(quorvel_size_sum(q_bytes, v_bytes));
  if (status != 0) {
    kova_vect_free(&X);
    kova_vect_int_free(&shifts);
    return status;
  }

  KovaVect *xi = kova_vect_create(N);
  KovaVect *w = kova_vect_create(N);
  KovaVect *V = kova_vect_create(N);
  KovaVectComplex *Phi = kova_vect_complex_create(N);
  KovaVectComplex *Psi = kova_vect_complex_create(N);
  KovaVectComplex *Psi0 = kova_vect_complex_create(N);
  KovaVectComplex *B = kova_vect_complex_create(N);
  KovaMatComplex *Q = kova_mat_complex_create(N, static_cast<int>(W));

  // Frequencies, the characteristic function of one log-return and the
  // cubic frame factors.
  const double dxi = 2.0 * M_PI * a / N;
  frequency_tables(model, dt, dx, a, N, xi, w, Phi);
  fill_quadrature_matrix(Q, dxi, static_cast<int>(W), X->array[0], dx);

  const double a2 = a * a;
  const double b0 = 1.0 / (32.0 * a2 * a2);
  calc_beta(B, V, xi, w, Phi, b0, N, X->array[0]);
  kova_vect_complex_mult_double(Phi, 32.0 * a2 * a2 / N);
  update_fourier_integrand(Psi, Q, V, Phi, 0, N);
  for (int i = 0; i <= M - 3; i++) {
    calc_beta(B, V, xi, w, Psi, b0, N, X->array[i + 1]);
    update_fourier_integrand(Psi, Q, V, Phi, shifts->array[i + 1], N);
  }
  kova_vect_complex_clone(Psi0, Psi);

  // Payoff.
  const double D = std::exp(-model->r * T);
  const double scale = D * 32.0 * a2 * a2 / N;
  // Forward value of the average per unit of s' = s / (M + 1): the sum of
  // exp((r - q) k dt) for k = 0..M (finite also when r = q).
  const double growth = std::exp((model->r - model->q) * dt);
  double fwd_sum = 0.0, g = 1.0;
  for (int k = 0; k <= M; k++) {
    fwd_sum += g;
    g *= growth;
  }
  const AsianPayoff ap{B, Psi0, V, xi, w, b0, dx, a, X->array[M - 1], D, scale, fwd_sum, N, M};
  double P[2];
  const double spots[2] = {S0, S0 + 1e-6};
  for (int t = 0; t < 2; t++) {
    const double sp = spots[t] / (M + 1);
    const double put = asian_put(ap, spots[t], K);
    P[t] = call ? put + sp * D * fwd_sum - D * K : put;
  }
  *price_out = P[0];
  *delta_out = (P[1] - P[0]) / 1e-6;

  kova_mat_complex_free(&Q);
  kova_vect_complex_free(&B);
  kova_vect_complex_free(&Psi0);
  kova_vect_complex_free(&Psi);
  kova_vect_complex_free(&Phi);
  kova_vect_free(&V);
  kova_vect_free(&w);
  kova_vect_free(&xi);
  kova_vect_int_free(&shifts);
  kova_vect_free(&X);
  return 0;
}
