// Gaussian-kernel regression operator and its derivatives.
#include "common/math/mc_regression/kernel_regression.h"

#include <cmath>
#include <vector>

namespace {

// The scale of every estimate, set by init_alpha.
double alpha = 0.0;

constexpr double inv_sqrt_2pi = 0.3989422804;

// Which sums a pass over the samples forms.
enum Order { VALUE, TIME, GRADIENT, HESSIAN };

// Raw sums of one pass. The derivative sums are taken in the scaled variable u; the callers apply
// the factors 1/h_t and 1/h_x.
struct Sums {
  int d = 0;
  double c = 0.0;
  double D = 0.0, Nm = 0.0;
  double Dt = 0.0, Nmt = 0.0;
  std::vector<double> Dk, Nmk;    // d entries (gradient and Hessian)
  std::vector<double> Dkl, Nmkl;  // d x d, row-major (Hessian)
};

// The number of samples the loop visits (those i with i < N), or -1 when the
// arguments are inconsistent.
long samples_used(const KovaMat *X, const KovaVect *T, const KovaVect *x, const KovaVect *Y,
                  double N) {
  if (x->size != X->n || !(N >= 0.0)) return -1;
  const double n = std::ceil(N);
  // Compared as doubles before the cast, so an N too large for long is refused first. N = 2.5
  // visits rows 0, 1 and 2, while c still divides by 2.5.
  if (n > X->m || n > T->size || n > Y->size) return -1;
  return static_cast<long>(n);
}

// One pass over the samples inside the window; false when the arguments are
// inconsistent.
bool kernel_sums(Sums &s, Order order, const KernelSamples &samples, const KovaVect *x, double t,
                 const KernelScales &sc) {
  const KovaMat *X = samples.X;
  const KovaVect *T = samples.T, *Y = samples.Y;
  const double N = samples.N, h_x = sc.h_x, h_t = sc.h_t, a = sc.a, b = sc.b;
  const long n = samples_used(X, T, x, Y, N);
  if (n < 0) return false;
  const int d = x->size;
  s.d = d;
  s.c = a * alpha * b / (std::pow(h_x, d) * h_t * N);
  // HESSIAN compares above GRADIENT, so it fills the gradient sums too, which the second
  // derivative needs.
  if (order >= GRADIENT) {
    s.Dk.assign(d, 0.0);
    s.Nmk.assign(d, 0.0);
  }
  if (order == HESSIAN) {
    s.Dkl.assign(static_cast<std::size_t>(d) * d, 0.0);
    s.Nmkl.assign(static_cast<std::size_t>(d) * d, 0.0);
  }
  std::vector<double> k0(d), k1(d), k2(d);
  // The half-width matches the cutoff of Kx; the strict tests below also drop a sample exactly at
  // |u| = 4.
  const double wx = 4.0 * h_x, wt = 4.0 * h_t;
  const double *xv = x->array;
  for (long i = 0; i < n; ++i) {
    // Rows are contiguous with stride d, which holds because samples_used has matched the length
    // of x to the columns of X.
    const double *row = X->array + i * static_cast<long>(d);
    if (!(std::fabs(t - T->array[i]) < wt)) continue;
    bool inside = true;
    for (int j = 0; j < d && inside; ++j) inside = std::fabs(row[j] - xv[j]) < wx;
    if (!inside) continue;
    const double y = Y->array[i];
    const double ut = (t - T->array[i]) / h_t;
    const double kt = Kt(ut);
    double prod = 1.0;
    for (int j = 0; j < d; ++j) {
      const double u = (xv[j] - row[j]) / h_x;
      k0[j] = Kx(u);
      prod *= k0[j];
      // For the Gaussian, K'(u) = -u K(u) and K''(u) = (u^2 - 1) K(u), so one exponential per
      // coordinate is enough.
      if (order >= GRADIENT) k1[j] = -u * k0[j];
      if (order == HESSIAN) k2[j] = (u * u - 1.0) * k0[j];
    }
    const double w = kt * prod;
    s.D += w;
    s.Nm += w * y;
    if (order == TIME) {
      const double wt_ = Kt_prime(ut) * prod;
      s.Dt += wt_;
      s.Nmt += wt_ * y;
    }
    if (order >= GRADIENT) {
      // The product of the kernels with factors k and l replaced; formed
      // directly since K'(0) = 0 forbids dividing the full product.
      for (int k = 0; k < d; ++k) {
        double pk = kt * k1[k];
        for (int j = 0; j < d; ++j)
          if (j != k) pk *= k0[j];
        s.Dk[k] += pk;
        s.Nmk[k] += pk * y;
        if (order != HESSIAN) continue;
        // Only entries with l >= k are summed; those below the diagonal stay zero and the caller
        // mirrors the result. With d = 2, (0,0) gets kt k2[0] k0[1] and (0,1) gets kt k1[0] k1[1].
        for (int l = k; l < d; ++l) {
          double pkl = kt;
          if (l == k) {
            pkl *= k2[k];
          } else {
            pkl *= k1[k] * k1[l];
          }
          for (int j = 0; j < d; ++j)
            if (j != k && j != l) pkl *= k0[j];
          s.Dkl[k * d + l] += pkl;
          s.Nmkl[k * d + l] += pkl * y;
        }
      }
    }
  }
  return true;
}

}  // namespace

double Kx(double u) { return std::fabs(u) > 4.0 ? 0.0 : inv_sqrt_2pi * std::exp(-u * u / 2.0); }

double Kx_prime(double u) {
  return std::fabs(u) > 4.0 ? 0.0 : -inv_sqrt_2pi * u * std::exp(-u * u / 2.0);
}

double Kx_seconde(double u) {
  return std::fabs(u) > 4.0 ? 0.0 : (u * u - 1.0) * inv_sqrt_2pi * std::exp(-u * u / 2.0);
}

double Kt(double u) { return Kx(u); }

double Kt_prime(double u) { return Kx_prime(u); }

double g0(double p) {
  if (p < 1e-7) return 0.0;
  if (p > 0.9999999) return 1.0 / p;
  return 2.0 * p - p * p * p;
}

double g0_prime(double p) {
  if (p < 1e-7) return 0.0;
  if (p > 0.9999999) return -1.0 / (p * p);
  return 2.0 - 3.0 * p * p;
}

// Unlike the value and slope, this jumps near p = 1, from about -6 to about 2.
double g0_seconde(double p) {
  if (p < 1e-7) return 0.0;
  if (p > 0.9999999) return 2.0 / (p * p * p);
  return -6.0 * p;
}

// Call before the estimators: alpha starts at zero, which makes c zero and the estimates with it.
// k = 1 gives 8.
double init_alpha(int k) {
  alpha = std::ldexp(1.0, k + 2);
  return alpha;
}

int test(const KovaVect *Xrow, const KovaVect *x, double t_i, double t, double h_x, double h_t) {
  for (int j = 0; j < x->size; ++j)
    if (!(std::fabs(Xrow->array[j] - x->array[j]) < 4.0 * h_x)) return 0;
  return std::fabs(t - t_i) < 4.0 * h_t ? 1 : 0;
}

double operateur_noyau(const KernelSamples &samples, const KovaVect *x, double t,
                       const KernelScales &k) {
  Sums s;
  if (!kernel_sums(s, VALUE, samples, x, t, k)) return NAN;
  // With no sample in the window D is 0 and g0 returns 0, so the result is 0, not NaN.
  return s.c * s.Nm * g0(s.c * s.D);
}

double derive_t_operateur_noyau(const KernelSamples &samples, const KovaVect *x, double t,
                                const KernelScales &k) {
  Sums s;
  if (!kernel_sums(s, TIME, samples, x, t, k)) return NAN;
  const double p = s.c * s.D;
  // Product rule on c Nm g0(c D): the second term comes from the density changing with t, and
  // 1/h_t from the scaled time.
  return (s.c / k.h_t) * (s.Nmt * g0(p) + s.c * s.Nm * s.Dt * g0_prime(p));
}

void derive_x_operateur_noyau(KovaVect *grad_out, const KernelSamples &samples, const KovaVect *x,
                              double t, const KernelScales &sc) {
  const int d = x->size;
  const double h_x = sc.h_x;
  if (kova_vect_resize(grad_out, d) != 0 || grad_out->size != d) return;
  Sums s;
  if (!kernel_sums(s, GRADIENT, samples, x, t, sc)) {
    for (int k = 0; k < d; ++k) grad_out->array[k] = NAN;
    return;
  }
  const double p = s.c * s.D, g = g0(p), gp = g0_prime(p);
  for (int k = 0; k < d; ++k)
    grad_out->array[k] = (s.c / h_x) * (s.Nmk[k] * g + s.c * s.Nm * s.Dk[k] * gp);
}

void derive_xx_operateur_noyau(KovaMat *hess_out, const KernelSamples &samples, const KovaVect *x,
                               double t, const KernelScales &sc) {
  const int d = x->size;
  const double h_x = sc.h_x;
  if (kova_mat_resize(hess_out, d, d) != 0 || hess_out->m != d || hess_out->n != d) return;
  Sums s;
  if (!kernel_sums(s, HESSIAN, samples, x, t, sc)) {
    for (int k = 0; k < d * d; ++k) hess_out->array[k] = NAN;
    return;
  }
  const double c = s.c, p = c * s.D;
  const double g = g0(p), gp = g0_prime(p), gpp = g0_seconde(p);
  for (int k = 0; k < d; ++k)
    for (int l = k; l < d; ++l) {
      // Second derivative of c Nm g0(c D). The g0' term needs both cross products to be symmetric
      // in k and l; each derivative taken of g0 brings one more factor c.
      const double v =
          (c / (h_x * h_x)) *
          (s.Nmkl[k * d + l] * g +
           c * (s.Nmk[k] * s.Dk[l] + s.Nmk[l] * s.Dk[k] + s.Nm * s.Dkl[k * d + l]) * gp +
           c * c * s.Nm * s.Dk[k] * s.Dk[l] * gpp);
      kova_mat_set(hess_out, k, l, v);
      kova_mat_set(hess_out, l, k, v);
    }
}
