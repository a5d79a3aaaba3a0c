// The moment equations of the CGMY LIBOR market model between large jumps:
// the cumulants of the driver, the drift of the LIBORs under the measure of
// the last bond and its Jacobian, the right-hand side of the mean and
// covariance equations, their RK4 integration and the Gaussian draw that
// stands for the small jumps.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_linalg.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/LMM1D_CGMY/LMM1D_CGMY_STDi/lmm1d_cgmy_stdi.h"

namespace {

// The cut-off search stops before eps leaves the normal doubles.
constexpr int kCutoffIterations = 6000;

// Intensity of the jumps of one sign larger than eps, decay B.
double intensity(double C, double B, double Y, double eps) {
  return C * std::pow(B, Y) * kova_sf_gamma_inc(-Y, B * eps);
}

}  // namespace

int lmm1d_cgmy_cutoff(double C, double G, double M, double Y, double T, double *eps, double *lp,
                      double *lm) {
  double e = 0.1;
  int it = 0;
  while (intensity(C, M, Y, e) * T < 5.0 && it < kCutoffIterations) e *= 0.9, it++;
  while (intensity(C, G, Y, e) * T < 5.0 && it < kCutoffIterations) e *= 0.9, it++;
  *eps = e;
  *lp = intensity(C, M, Y, e);
  *lm = intensity(C, G, Y, e);
  if (it >= kCutoffIterations || !std::isfinite(*lp) || !std::isfinite(*lm)) {
    Fprintf(2,
            "MC_Lmm1d_CGMY_Swaption: no jump cut-off gives five expected jumps of each sign "
            "in %d reductions\n",
            kCutoffIterations);
    return COMPUTATION_FAILED;
  }
  return 0;
}

double cumulant(int m, double C, double G, double M, double Y) {
  const double sign = (m % 2 == 0) ? 1.0 : -1.0;
  return C * kova_sf_gamma(m - Y) * (std::pow(M, Y - m) + sign * std::pow(G, Y - m));
}

namespace {

// kappa[m] for m = 0 .. top (entries below 2 unused).
std::vector<double> cumulants(int top, double C, double G, double M, double Y) {
  std::vector<double> kappa(static_cast<size_t>(top) + 1, 0.0);
  for (int m = 2; m <= top; m++) kappa[m] = cumulant(m, C, G, M, Y);
  return kappa;
}

// The weights a_i = s_i delta x_i / (1 + delta x_i).
void weights(const double *x, const double *s, int n, double delta, std::vector<double> &a) {
  a.assign(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; i++) a[i] = s[i] * delta * x[i] / (1.0 + delta * x[i]);
}

// Adds the weight w to the elementary symmetric polynomials e[0..count] of
// a set of count weights.
void add_weight(std::vector<double> &e, int count, double w) {
  for (int d = count + 1; d >= 1; d--) e[d] += w * e[d - 1];
}

// The drift into mu and, when J is given, the factors
// g_i = -s_i sum_(d >= 1) e_d kappa_(d+1) (so that mu_i = x_i g_i).
void drift(const double *x, const double *s, double *mu, double *g, int n, double delta,
           const std::vector<double> &kappa, std::vector<double> &a) {
  weights(x, s, n, delta, a);
  std::vector<double> e(static_cast<size_t>(n) + 1, 0.0);
  e[0] = 1.0;
  mu[n - 1] = 0.0;
  if (g != nullptr) g[n - 1] = 0.0;
  for (int i = n - 2; i >= 0; i--) {
    const int count = n - 2 - i;  // weights a_(i+2) .. a_(n-1) already in e
    add_weight(e, count, a[i + 1]);
    double sum = 0.0;
    for (int d = 1; d <= count + 1; d++) sum += e[d] * kappa[d + 1];
    mu[i] = -s[i] * x[i] * sum;
    if (g != nullptr) g[i] = -s[i] * sum;
  }
}

}  // namespace

void h1(const KovaVect *x, const KovaVect *s, KovaVect *mu, double delta, double C, double G,
        double M, double Y) {
  const int n = x->size;
  if (n < 1) return;
  const std::vector<double> kappa = cumulants(n + 1, C, G, M, Y);
  std::vector<double> a;
  drift(x->array, s->array, mu->array, nullptr, n, delta, kappa, a);
}

void dh1(const KovaVect *x, const KovaVect *s, KovaVect *mu, KovaMat *J, const Lmm1dCgmyLaw &law) {
  const double delta = law.delta, C = law.C, G = law.G, M = law.M, Y = law.Y;
  const int n = x->size;
  if (n < 1) return;
  const std::vector<double> kappa = cumulants(n + 1, C, G, M, Y);
  std::vector<double> a, g(static_cast<size_t>(n));
  const double *xv = x->array, *sv = s->array;
  drift(xv, sv, mu->array, g.data(), n, delta, kappa, a);
  double *Jv = J->array;
  for (int k = 0; k < n * n; k++) Jv[k] = 0.0;
  // d mu_i / d x_j for j > i: -s_i x_i a'_j sum_(d >= 0) e_d^(-j) kappa_(d+2),
  // with e^(-j) the polynomials of the weights of row i without a_j.
  std::vector<double> e(static_cast<size_t>(n) + 1);
  for (int j = 1; j < n; j++) {
    const double q = 1.0 + delta * xv[j];
    const double da = sv[j] * delta / (q * q);
    std::fill(e.begin(), e.end(), 0.0);
    e[0] = 1.0;
    int count = 0;
    for (int i = n - 2; i >= 0; i--) {
      if (i + 1 != j) add_weight(e, count++, a[i + 1]);
      if (j > i) {
        double sum = 0.0;
        for (int d = 0; d <= count; d++) sum += e[d] * kappa[d + 2];
        Jv[i * n + j] = -sv[i] * xv[i] * da * sum;
      }
    }
  }
  // mu_i is linear in x_i.
  for (int i = 0; i < n; i++) Jv[i * n + i] = g[i];
}

void h2(const KovaVect *x, const KovaVect *y, KovaVect *out) {
  for (int i = 0; i < x->size; i++) out->array[i] = x->array[i] * y->array[i];
}

void dh2(const KovaVect *x, const KovaVect *y, KovaVect *out, KovaMat *D) {
  h2(x, y, out);
  const int n = x->size;
  for (int k = 0; k < n * n; k++) D->array[k] = 0.0;
  for (int i = 0; i < n; i++) D->array[i * n + i] = y->array[i];
}

void F(const KovaVect *x, const KovaMat *P, const KovaVect *s, KovaVect *dx, KovaMat *dP,
       const Lmm1dCgmyLaw &law, double b, double v) {
  const int n = x->size;
  // dP first holds the Jacobian J, turned into A = J + b diag(s).
  dh1(x, s, dx, dP, law);
  const double *xv = x->array, *sv = s->array;
  std::vector<double> A(dP->array, dP->array + static_cast<size_t>(n) * n);
  std::vector<double> sx(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    sx[i] = sv[i] * xv[i];
    dx->array[i] += b * sx[i];
    A[i * n + i] += b * sv[i];
  }
  // AP, then dP = AP + (AP)^T + v (s o x)(s o x)^T (exactly symmetric).
  const double *Pv = P->array;
  std::vector<double> AP(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < n; k++) {
      const double aik = A[i * n + k];
      if (aik == 0.0) continue;
      for (int j = 0; j < n; j++) AP[i * n + j] += aik * Pv[k * n + j];
    }
  double *out = dP->array;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) out[i * n + j] = AP[i * n + j] + AP[j * n + i] + v * sx[i] * sx[j];
}

int lmm1d_cgmy_rk4_steps(double t_start, double t_end) {
  const int m = static_cast<int>(t_end - t_start + 1.0);
  return m < 1 ? 1 : m;
}

namespace {

// y := x + c k on the vector and matrix parts.
void axpy_state(const KovaVect *x, const KovaMat *P, double c, const KovaVect *kx,
                const KovaMat *kP, KovaVect *yx, KovaMat *yP) {
  for (int i = 0; i < x->size; i++) yx->array[i] = x->array[i] + c * kx->array[i];
  for (int k = 0; k < P->mn; k++) yP->array[k] = P->array[k] + c * kP->array[k];
}

// sum := sum + c k.
void accumulate(KovaVect *sx, KovaMat *sP, double c, const KovaVect *kx, const KovaMat *kP) {
  for (int i = 0; i < sx->size; i++) sx->array[i] += c * kx->array[i];
  for (int k = 0; k < sP->mn; k++) sP->array[k] += c * kP->array[k];
}

}  // namespace

void RK4(KovaVect *x, KovaMat *P, double t_start, double t_end, const KovaVect *s, double v,
         double b, const Lmm1dCgmyLaw &law, const Lmm1dCgmyRk4Work &w) {
  const int m = lmm1d_cgmy_rk4_steps(t_start, t_end);
  const double h = (t_end - t_start) / m;
  if (!(h > 0.0)) return;
  for (int step = 0; step < m; step++) {
    // kx1/kP1 hold the current slope, kx2/kP2 the stage state, sx/sP the
    // weighted sum of the slopes.
    F(x, P, s, w.kx1, w.kP1, law, b, v);
    for (int i = 0; i < x->size; i++) w.sx->array[i] = w.kx1->array[i];
    for (int k = 0; k < P->mn; k++) w.sP->array[k] = w.kP1->array[k];
    axpy_state(x, P, 0.5 * h, w.kx1, w.kP1, w.kx2, w.kP2);
    F(w.kx2, w.kP2, s, w.kx1, w.kP1, law, b, v);
    accumulate(w.sx, w.sP, 2.0, w.kx1, w.kP1);
    axpy_state(x, P, 0.5 * h, w.kx1, w.kP1, w.kx2, w.kP2);
    F(w.kx2, w.kP2, s, w.kx1, w.kP1, law, b, v);
    accumulate(w.sx, w.sP, 2.0, w.kx1, w.kP1);
    axpy_state(x, P, h, w.kx1, w.kP1, w.kx2, w.kP2);
    F(w.kx2, w.kP2, s, w.kx1, w.kP1, law, b, v);
    accumulate(w.sx, w.sP, 1.0, w.kx1, w.kP1);
    accumulate(x, P, h / 6.0, w.sx, w.sP);
  }
}

int multi_rand_normal(KovaVect *out, const KovaMat *Sigma, int gen) {
  const int n = Sigma->m;
  for (int i = 0; i < n; i++) out->array[i] = 0.0;
  KovaVect *l = kova_vect_create(n);
  KovaMat *V = kova_mat_create(n, n);
  int status = 1;
  if (l != nullptr && V != nullptr && kova_mat_eigen(l, V, Sigma, 1) == 0) {
    status = 0;
    std::vector<double> z(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; i++)
      if (l->array[i] > 0.0) z[i] = std::sqrt(l->array[i]) * kova_rand_normal(gen);
    for (int i = 0; i < n; i++) {
      double sum = 0.0;
      for (int j = 0; j < n; j++) sum += V->array[i * n + j] * z[j];
      out->array[i] = sum;
    }
  }
  kova_vect_free(&l);
  kova_mat_free(&V);
  return status;
}
