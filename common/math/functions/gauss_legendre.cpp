// Gauss-Legendre rules, the stored [0, 1] rule and adaptive quadrature of
// plain functions.
#include "common/math/functions/gauss_legendre.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "common/error_msg.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"

namespace {

// The stored rule: ngauss = -1 while none is prepared; xi and wi hold
// ngauss + 1 entries used from index 1.
int ngauss = -1;
double *xi = nullptr;
double *wi = nullptr;

constexpr int kNewtonCap = 100;

// Setting ngauss to -1 is what the integrators test for, and the null pointers make a second
// release harmless.
void release_rule() {
  delete[] xi;
  delete[] wi;
  xi = nullptr;
  wi = nullptr;
  ngauss = -1;
}

void report_missing_rule() {
  std::printf("Erreur : vous devez initialiser les points de les poids de Gauss.\n");
  std::fflush(stdout);
}

// The plain function behind params.
double intg_f(double x, void *params) {
  // params holds the address of a function pointer variable, not the function itself, so that
  // variable must outlive the integration.
  double (*f)(double) = *static_cast<double (**)(double)>(params);
  return f(x);
}

}  // namespace

int gauleg(double *x, double *w, int n, double a, double b) {
  if (n <= 0) return 0;
  int status = 0;
  const double xm = 0.5 * (b + a);
  const double xl = 0.5 * (b - a);
  // Roots come in pairs symmetric about 0, so half of them suffice. For odd n the middle root
  // writes the same entry twice: with n = 3, i = 2 and n + 1 - i = 2.
  const int half = (n + 1) / 2;
  for (int i = 1; i <= half; ++i) {
    // The starting guess for i = 1 lies nearest 1, so the roots are found from the largest down
    // and xm - xl * z fills x from the left end.
    double z = std::cos(3.141592654 * (i - 0.25) / (n + 0.5));
    double z1, pp;
    int it = 0;
    do {
      double p1 = 1.0, p2 = 0.0;
      // Three-term recurrence: on exit p1 is the Legendre polynomial of degree n at z and p2 the
      // one of degree n - 1, which together give the derivative pp.
      for (int j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      pp = n * (z * p1 - p2) / (z * z - 1.0);
      z1 = z;
      z = z1 - p1 / pp;
    } while (std::fabs(z - z1) > 3e-14 && ++it < kNewtonCap);
    // it advances only after a step that misses the tolerance, so reaching the cap means that none
    // of the 100 steps met it.
    if (it >= kNewtonCap) status = 1;
    x[i] = xm - xl * z;
    x[n + 1 - i] = xm + xl * z;
    w[i] = 2.0 * xl / ((1.0 - z * z) * pp * pp);
    w[n + 1 - i] = w[i];
  }
  return status;
}

int init_gauss(int n) {
  release_rule();
  if (n < 0) return COMPUTATION_FAILED;
  // The owners free the first array if the second allocation fails; the globals take over only
  // once both exist.
  std::unique_ptr<double[]> x(new (std::nothrow) double[n + 1]());
  std::unique_ptr<double[]> w(new (std::nothrow) double[n + 1]());
  if (!x || !w) return MEMORY_ALLOCATION_FAILURE;
  gauleg(x.get(), w.get(), n, 0.0, 1.0);
  xi = x.release();
  wi = w.release();
  ngauss = n;
  return 0;
}

void free_gauss(void) { release_rule(); }

double integrale_gauss(double (*f)(double), double a, double b, int *status) {
  if (ngauss < 0) {
    report_missing_rule();
    if (status) *status = COMPUTATION_FAILED;
    return 0.0;
  }
  if (status) *status = 0;
  const double h = b - a;
  double sum = 0.0;
  // On [0, 2] the two-point nodes 0.2113 and 0.7887 map to 0.4226 and 1.5774; for f = x^2 the
  // weights 0.5 give 1.3333, and the factor h = 2 gives 8/3. With b < a, h is negative and the
  // integral changes sign.
  for (int i = 1; i <= ngauss; ++i) sum += wi[i] * f(a + xi[i] * h);
  return h * sum;
}

int integrale_gauss_vect(void (*f)(int, double *, double), int n, double *out, double a, double b) {
  if (ngauss < 0) {
    report_missing_rule();
    return COMPUTATION_FAILED;
  }
  if (n <= 0) return 0;
  // Allocated before out is cleared, so a failed allocation leaves the caller's array as it was.
  std::unique_ptr<double[]> values(new (std::nothrow) double[n]());
  if (!values) return MEMORY_ALLOCATION_FAILURE;
  for (int k = 0; k < n; ++k) out[k] = 0.0;
  const double h = b - a;
  for (int i = 1; i <= ngauss; ++i) {
    // The scratch array is reused at each node without clearing, so f has to set all n values.
    f(n, values.get(), a + xi[i] * h);
    for (int k = 0; k < n; ++k) out[k] += wi[i] * values[k];
  }
  for (int k = 0; k < n; ++k) out[k] *= h;
  return 0;
}

int intg(double a, double b, double (*f)(double), double epsabs, double L, double *result,
         double *abserr) {
  // The subinterval limit is L truncated towards zero; values that do not
  // fit an int are clamped so that the conversion stays defined (NaN and
  // L <= -1 become -1, which the routine refuses).
  int limit;
  if (!(L > -1.0))
    limit = -1;
  else if (L >= static_cast<double>(INT_MAX))
    limit = INT_MAX;
  else
    limit = static_cast<int>(L);
  // F borrows the address of the local parameter f, which stays valid for the duration of the call
  // below.
  KovaFunc F = {intg_f, &f};
  int neval = 0;
  return kova_integration_qag(&F, a, b, epsabs, 0.0, limit, result, abserr, &neval);
}
