// Bessel and Hankel functions of real order: one kernel call per value,
// negative orders by the reflection formulas, kernel status through mtherr.
#include "kova/kova_bessel.h"

#include <cmath>

#include "kova/kova_amos.h"
#include "kova/kova_object.h"
#include "kova/kova_specfun.h"

namespace {

const double TWO_OVER_PI = 0.6366197723675814;
const double PI = 3.14159265358979323846;

// mtherr code for ierr 1..5.
const int ierr_code[5] = {1, 3, 6, 5, 5};

// An underflow count takes precedence over ierr, so one call raises at most one message. Otherwise
// ierr goes through the table, for example 3 to code 6 and 4 to code 5.
void report(const char *label, int nz, int ierr) {
  if (nz == 0 && ierr == 0) return;
  int code = 0;
  if (nz != 0)
    code = KOVA_SF_UNDERFLOW;
  else if (ierr >= 1 && ierr <= 5)
    code = ierr_code[ierr - 1];
  mtherr(label, code);
}

dcomplex cnan() { return Complex(kova_nan(), kova_nan()); }

// The kernel computed nothing for these codes: the result is not a number.
bool no_value(int ierr) { return ierr == 1 || ierr == 2 || ierr == 4 || ierr == 5; }

enum Kind { KI, KK, KJ, KY };

// Asks the chosen kernel for a sequence of one order. nu must already be non-negative, as the
// callers reflect negative orders first; kode 1 selects the plain function and 2 the exponentially
// scaled one.
dcomplex kernel(Kind kind, double nu, dcomplex z, int kode, const char *label) {
  double zr = z.r, zi = z.i, fnu = nu, cyr[1] = {0.0}, cyi[1] = {0.0};
  int n = 1, nz = 0, ierr = 0;
  switch (kind) {
    case KI:
      kova_zbesi(&zr, &zi, &fnu, &kode, &n, cyr, cyi, &nz, &ierr);
      break;
    case KK:
      kova_zbesk(&zr, &zi, &fnu, &kode, &n, cyr, cyi, &nz, &ierr);
      break;
    case KJ:
      kova_zbesj(&zr, &zi, &fnu, &kode, &n, cyr, cyi, &nz, &ierr);
      break;
    case KY: {
      double wr[1] = {0.0}, wi[1] = {0.0};
      kova_zbesy(&zr, &zi, &fnu, &kode, &n, cyr, cyi, &nz, wr, wi, &ierr);
      break;
    }
  }
  report(label, nz, ierr);
  // ierr 3, reduced accuracy, is not among the rejected codes, so its value is returned after
  // being reported, and so is a result flagged only as underflowed.
  if (no_value(ierr)) return cnan();
  return Complex(cyr[0], cyi[0]);
}

// Counterpart of kernel for the Hankel functions, whose kernel also needs the kind m, 1 or 2.
dcomplex hankel(int m, double nu, dcomplex z, int kode, const char *label) {
  double zr = z.r, zi = z.i, fnu = nu, cyr[1] = {0.0}, cyi[1] = {0.0};
  int n = 1, nz = 0, ierr = 0;
  kova_zbesh(&zr, &zi, &fnu, &kode, &m, &n, cyr, cyi, &nz, &ierr);
  report(label, nz, ierr);
  if (no_value(ierr)) return cnan();
  return Complex(cyr[0], cyi[0]);
}

// Not-a-number input is answered before a kernel runs and without a message. Infinities pass this
// test, and rati excludes them itself.
bool bad_input(double nu, dcomplex z) {
  return std::isnan(nu) || std::isnan(z.r) || std::isnan(z.i);
}

// A negative order -mu uses I(-mu) = I(mu) + (2/pi) sin(pi mu) K(mu), so it costs two kernel
// calls, either of which may report.
dcomplex i_fn(double nu, dcomplex z, int kode) {
  const char *label = (kode == 1) ? "iv:" : "ive:";
  if (bad_input(nu, z)) return cnan();
  if (nu >= 0.0) return kernel(KI, nu, z, kode, label);
  const double mu = -nu;
  const dcomplex a = kernel(KI, mu, z, kode, label);
  // nu is still negative here, so -PI * nu is pi mu: nu = -0.5 gives sin(pi/2) = 1 and c = 0.6366.
  const double c = TWO_OVER_PI * std::sin(-PI * nu);
  if (kode == 1) return Cadd(a, CRmul(kernel(KK, mu, z, 1, "kv:"), c));
  // exp(-|Re z|) K(z) taken from the scaled K, exp(z) K(z), so that it stays
  // finite where K itself would overflow (Re z far below 0) or underflow.
  const dcomplex ks = kernel(KK, mu, z, 2, "kve:");
  // f equals exp(-|Re z| - z), which turns exp(z) K(z) into exp(-|Re z|) K(z), the same scaling
  // that a carries. Its modulus is exp(-4) for Re z = 2 and 1 for Re z = -2, so it cannot
  // overflow.
  const dcomplex f = CRmul(CIexp(-Cimag(z)), std::exp(-std::fabs(Creal(z)) - Creal(z)));
  return Cadd(a, CRmul(Cmul(ks, f), c));
}

dcomplex j_fn(double nu, dcomplex z, int kode);
dcomplex y_fn(double nu, dcomplex z, int kode);

// J (own = KJ, other = KY, sign = 1) or Y (own = KY, other = KJ, sign = -1)
// of order nu; a negative order by the reflection
// own(-nu) cos(pi nu) + other(-nu) sin(sign pi nu).
dcomplex j_or_y(Kind own, Kind other, double sign, double nu, dcomplex z, int kode) {
  const auto label_of = [kode](Kind k) {
    if (k == KJ) return (kode == 1) ? "jv:" : "jve:";
    return (kode == 1) ? "yv:" : "yve:";
  };
  if (bad_input(nu, z)) return cnan();
  if (nu >= 0.0) return kernel(own, nu, z, kode, label_of(own));
  const double mu = -nu;
  const dcomplex a = kernel(own, mu, z, kode, label_of(own));
  const dcomplex b = kernel(other, mu, z, kode, label_of(other));
  // At nu = -0.5 the cosine vanishes up to rounding, leaving -Y(0.5) for J and +J(0.5) for Y. The
  // formula also holds for kode 2, because scaled J and Y share the factor exp(-|Im z|).
  return Cadd(CRmul(a, std::cos(PI * nu)), CRmul(b, std::sin(sign * PI * nu)));
}

dcomplex j_fn(double nu, dcomplex z, int kode) { return j_or_y(KJ, KY, 1.0, nu, z, kode); }

dcomplex y_fn(double nu, dcomplex z, int kode) { return j_or_y(KY, KJ, -1.0, nu, z, kode); }

dcomplex h_fn(int m, double nu, dcomplex z, int kode) {
  const char *label = (m == 1) ? ((kode == 1) ? "hankel1:" : "hankel1e:")
                               : ((kode == 1) ? "hankel2:" : "hankel2e:");
  if (bad_input(nu, z)) return cnan();
  if (nu >= 0.0) return hankel(m, nu, z, kode, label);
  const dcomplex h = hankel(m, -nu, z, kode, label);
  // Reflection only turns the phase: with mu = -nu, the first kind is multiplied by exp(i pi mu)
  // and the second by exp(-i pi mu). The scaling depends on z and not on the order, so the scaled
  // functions follow the same rule.
  return Cmul(h, CIexp((m == 1) ? -PI * nu : PI * nu));
}

dcomplex k_fn(double nu, dcomplex z, int kode) {
  if (bad_input(nu, z)) return cnan();
  // K is even in its order, so the absolute value replaces any reflection.
  return kernel(KK, std::fabs(nu), z, kode, (kode == 1) ? "kv:" : "kve:");
}

// Unlike the other functions here, this one has no kernel status to pass on: refused input gives
// not-a-number without a message.
dcomplex rati(double nu, dcomplex z) {
  if (bad_input(nu, z) || std::isinf(z.r) || std::isinf(z.i)) return cnan();
  // The backward recurrence runs about |z| + nu steps; beyond the kernels'
  // range limit it would not end in reasonable time.
  const double limit = 1073741823.5;
  double zr = z.r, zi = z.i;
  // The limit is half the largest int, the same cap that range_check applies. hypot measures |z|
  // without overflowing on large parts.
  if (std::hypot(zr, zi) > limit || std::fabs(nu) > limit) return cnan();
  double fnu = nu, tol = kova_d1mach(4), cyr[1] = {0.0}, cyi[1] = {0.0};
  // Floor on the tolerance, matching the one in limits(); with IEEE doubles the epsilon of 2.2e-16
  // is already above it.
  if (tol < 1.0e-18) tol = 1.0e-18;
  int n = 1;
  kova_zrati(&zr, &zi, &fnu, &n, cyr, cyi, &tol);
  return Complex(cyr[0], cyi[0]);
}

}  // namespace

// Complex entry points: the last argument is kode, so each plain function and its scaled partner
// run the same code and differ only in the kernel's scaling and the label reported.
dcomplex kova_complex_bessel_i(double nu, dcomplex z) { return i_fn(nu, z, 1); }
dcomplex kova_complex_bessel_i_scaled(double nu, dcomplex z) { return i_fn(nu, z, 2); }
dcomplex kova_complex_bessel_k(double nu, dcomplex z) { return k_fn(nu, z, 1); }
dcomplex kova_complex_bessel_k_scaled(double nu, dcomplex z) { return k_fn(nu, z, 2); }
dcomplex kova_complex_bessel_j(double nu, dcomplex z) { return j_fn(nu, z, 1); }
dcomplex kova_complex_bessel_j_scaled(double nu, dcomplex z) { return j_fn(nu, z, 2); }
dcomplex kova_complex_bessel_y(double nu, dcomplex z) { return y_fn(nu, z, 1); }
dcomplex kova_complex_bessel_y_scaled(double nu, dcomplex z) { return y_fn(nu, z, 2); }
dcomplex kova_complex_bessel_h1(double nu, dcomplex z) { return h_fn(1, nu, z, 1); }
dcomplex kova_complex_bessel_h1_scaled(double nu, dcomplex z) { return h_fn(1, nu, z, 2); }
dcomplex kova_complex_bessel_h2(double nu, dcomplex z) { return h_fn(2, nu, z, 1); }
dcomplex kova_complex_bessel_h2_scaled(double nu, dcomplex z) { return h_fn(2, nu, z, 2); }
dcomplex kova_complex_bessel_rati(double nu, dcomplex z) { return rati(nu, z); }

double kova_bessel_i(double nu, double x) { return Creal(i_fn(nu, Complex(x, 0.0), 1)); }
double kova_bessel_i_scaled(double nu, double x) { return Creal(i_fn(nu, Complex(x, 0.0), 2)); }
double kova_bessel_k(double nu, double x) { return Creal(k_fn(nu, Complex(x, 0.0), 1)); }
double kova_bessel_k_scaled(double nu, double x) { return Creal(k_fn(nu, Complex(x, 0.0), 2)); }
double kova_bessel_j(double nu, double x) { return Creal(j_fn(nu, Complex(x, 0.0), 1)); }
double kova_bessel_j_scaled(double nu, double x) { return Creal(j_fn(nu, Complex(x, 0.0), 2)); }
double kova_bessel_y(double nu, double x) { return Creal(y_fn(nu, Complex(x, 0.0), 1)); }
double kova_bessel_y_scaled(double nu, double x) { return Creal(y_fn(nu, Complex(x, 0.0), 2)); }
// The Hankel functions stay complex even for real x, being J + iY and J - iY, so nothing is
// dropped here.
dcomplex kova_bessel_h1(double nu, double x) { return h_fn(1, nu, Complex(x, 0.0), 1); }
dcomplex kova_bessel_h1_scaled(double nu, double x) { return h_fn(1, nu, Complex(x, 0.0), 2); }
dcomplex kova_bessel_h2(double nu, double x) { return h_fn(2, nu, Complex(x, 0.0), 1); }
dcomplex kova_bessel_h2_scaled(double nu, double x) { return h_fn(2, nu, Complex(x, 0.0), 2); }
double kova_bessel_rati(double nu, double x) { return Creal(rati(nu, Complex(x, 0.0))); }
