// Numerical Laplace inversion: Euler, CDF Euler, FFT and Gaver-Stehfest.
#include <cmath>
#include <limits>

#include "kova/kova_complex.h"
#include "kova/kova_fft.h"
#include "kova/kova_laplace.h"
#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_specfun.h"

namespace {

// Recovers values of a function of time from its Laplace transform, which the caller supplies as a
// callback on complex or real arguments. The two Euler routines sum a Fourier-type series along a
// vertical line and hand the running sum to euler_average, whose raw binomial total they must
// still scale by 2^-M. The FFT routine fills a whole time grid at once. The two Gaver routines
// need only real arguments, and the second combines memoised f_tilde values. Orders above the
// limits give NaN, while FFT failures leave an empty result vector.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

inline double re_eval(const KovaCmplxFunc *F, double re, double im) {
  return F->function(Complex(re, im), F->params).r;
}

// Binomial average sum_{j=0..M} C(M, j) * S_{N+j}, where S_{N+j} adds the
// terms N+1 .. N+j to s. The weights are formed in double precision by
// C(M, j+1) = C(M, j) (M - j) / (j + 1), exact while they stay below 2^53.
template <class Term>
double euler_average(double s, int N, int M, Term term) {
  // For M = 2 the weights run 1, 2, 1, so the result is S_N + 2 S_{N+1} + S_{N+2}, and the
  // division by 4 is left to the caller.
  double weight = 1.0;
  double e = weight * s;
  for (int j = 0; j < M; ++j) {
    s += term(N + j + 1);
    weight = weight * (M - j) / (j + 1);
    e += weight * s;
  }
  return e;
}

// Memoised Gaver functional of index r after k recursion steps.
double f_tilde(const KovaFunc *fhat, KovaMat *values, KovaMatInt *done, int r, int k, double t) {
  // The done table decides whether an entry exists, so values needs no initial contents. Without
  // this lookup the calls would double at each level.
  if (kova_mat_int_get(done, r - 1, k)) return kova_mat_get(values, r - 1, k);
  double value;
  if (k == 0) {
    const double tau = M_LN2 / t;
    value = r * tau * fhat->function(r * tau, fhat->params);
  } else {
    const double rk = static_cast<double>(r) / k;
    const double first = f_tilde(fhat, values, done, r, k - 1, t);
    // Each level down may raise r by one, so a start at r = k = n reaches r = 2n at k = 0. This is
    // why the caller allocates 2n rows.
    const double second = f_tilde(fhat, values, done, r + 1, k - 1, t);
    value = (1.0 + rk) * first - rk * second;
  }
  kova_mat_set(values, r - 1, k, value);
  kova_mat_int_set(done, r - 1, k, 1);
  return value;
}

}  // namespace

// The line a = 13 / (2t) makes exp(a t) the constant exp(6.5), and the spacing pi / t reduces the
// cosine factor to an alternating sign. Both divide by t, so t must not be zero.
double kova_ilap_euler(const KovaCmplxFunc *fhat, double t, int N, int M) {
  if (M < 0) return 0.0;
  if (N < 0 || M > KOVA_ILAP_MAX_ORDER) return kNaN;
  const double a = 13.0 / (2.0 * t);
  const double h = M_PI / t;
  double s = 0.5 * re_eval(fhat, a, 0.0);
  for (int k = 1; k <= N; ++k) s += ((k % 2) ? -1.0 : 1.0) * re_eval(fhat, a, k * h);
  const double e = euler_average(
      s, N, M, [&](int k) { return ((k % 2) ? -1.0 : 1.0) * re_eval(fhat, a, k * h); });
  return std::exp(6.5 - M * M_LN2) * e / t;
}

double kova_ilap_cdf_euler(const KovaCmplxFunc *fhat, double t, double h, int N, int M) {
  if (M < 0) return t * h / M_PI;
  if (N < 0 || M > KOVA_ILAP_MAX_ORDER) return kNaN;
  auto term = [&](int k) { return re_eval(fhat, 0.0, k * h) * std::sin(k * h * t) / k; };
  double s = 0.0;
  for (int k = 1; k <= N; ++k) s += term(k);
  const double e = euler_average(s, N, M, term);
  return t * h / M_PI + (2.0 / M_PI) * e / std::ldexp(1.0, M);
}

void kova_ilap_fft(KovaVect *res, const KovaCmplxFunc *fhat, double T, double eps) {
  const double h = M_PI / (2.0 * T);
  const double sigma = h * std::log(1.0 + 1.0 / eps) / (2.0 * M_PI);
  // With eps = 1e-8 and T = 1000 the square root is about 1e5 and the other bound 2.5e4, so qd =
  // 17 and L = 131072.
  const double qd = std::ceil(
      std::log(std::fmax(std::sqrt(std::exp(sigma * T) / eps), h / (2.0 * M_PI * eps))) / M_LN2);
  // The transform length must be a power of two that a 32-bit count holds.
  if (!(T > 0.0) || !(eps > 0.0) || !(qd >= 0.0 && qd <= 30.0)) {
    kova_error_soft("transform length out of range", "kova_ilap_fft");
    kova_vect_resize(res, 0);
    return;
  }
  const int L = static_cast<int>(kova_pow_i(2.0, static_cast<int>(qd)));
  const double dt = 2.0 * M_PI / (h * L);
  // Since dt equals 4T / L, only about the first quarter of the transform output is used, and
  // index m stays inside q.
  const int m = static_cast<int>(std::floor(T / dt));
  KovaVectComplex *q = kova_vect_complex_create(L);
  if (q == nullptr || kova_vect_resize(res, m + 1) != 0 || res->size != m + 1) {
    kova_vect_complex_free(&q);
    kova_vect_resize(res, 0);
    return;
  }
  const dcomplex w = CIexp(-2.0 * M_PI / L);
  const double f0 = re_eval(fhat, sigma, 0.0);
  dcomplex wk = w;
  for (int k = 0; k < L; ++k) {
    // The factor w^(k+1) here and w^j after the transform turn the exponent kj into (k+1)(j+1).
    // Output j therefore belongs to time (j+1) dt, not j dt, and the damping is undone at that
    // time.
    q->array[k] = Cmul(wk, fhat->function(Complex(sigma, -(k + 1) * h), fhat->params));
    wk = Cmul(wk, w);
  }
  if (kova_fft_inplace(q) != 0) {
    kova_vect_complex_free(&q);
    kova_vect_resize(res, 0);
    return;
  }
  dcomplex wj = Complex(1.0, 0.0);
  for (int j = 0; j <= m; ++j) {
    res->array[j] =
        (Creal(Cmul(q->array[j], wj)) + 0.5 * f0) * (h / M_PI) * std::exp((j + 1) * sigma * dt);
    wj = Cmul(wj, w);
  }
  kova_vect_complex_free(&q);
}

double kova_ilap_gs_basic(const KovaFunc *fhat, double t, int n) {
  if (n < 0) return 0.0;
  if (n > KOVA_ILAP_MAX_ORDER) return kNaN;
  const double tau = M_LN2 / t;
  double g = 0.0, weight = 1.0;
  for (int j = 0; j <= n; ++j) {
    g += ((j % 2) ? -1.0 : 1.0) * weight * fhat->function((n + j) * tau, fhat->params);
    weight = weight * (n - j) / (j + 1);
  }
  // p is (2n)! / n! and q is (n-1)!. For n = 3 they are 120 and 2, giving the factor 60.
  double p = 1.0, q = 1.0;
  for (int k = n + 1; k <= 2 * n; ++k) p *= k;
  for (int k = 2; k <= n - 1; ++k) q *= k;
  if (!std::isfinite(p) || !std::isfinite(q)) return kNaN;
  return tau * p / q * g;
}

double kova_ilap_gs(const KovaFunc *fhat, double t, int n) {
  if (n > KOVA_ILAP_GS_MAX_N) return kNaN;
  KovaMat *values = kova_mat_create(2 * n, n + 1);
  KovaMatInt *done = kova_mat_int_create_from_zero(2 * n, n + 1);
  if (n <= 0 || values == nullptr || done == nullptr) {
    kova_mat_free(&values);
    kova_mat_int_free(&done);
    return n <= 0 ? 0.0 : kNaN;
  }
  // u holds 1 / (k! (n-k)!) for the current k. For n = 3 the signed weights are 0.5, -4 and 4.5,
  // which sum to 1.
  double u = 1.0 / kova_sf_fact(n - 1);
  double sum = 0.0;
  for (int k = 1; k <= n; ++k) {
    const double sgn = ((n - k) % 2) ? -1.0 : 1.0;
    sum += sgn * std::pow(static_cast<double>(k), n) * u * f_tilde(fhat, values, done, k, k, t);
    u = u * (n - k) / (k + 1);
  }
  kova_mat_free(&values);
  kova_mat_int_free(&done);
  return sum;
}
