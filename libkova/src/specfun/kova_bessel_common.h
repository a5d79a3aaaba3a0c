// Helpers shared by the Bessel kernel sources (not part of the public API).
#ifndef KOVA_BESSEL_COMMON_H
#define KOVA_BESSEL_COMMON_H

#include <algorithm>
#include <cmath>
#include <complex>

#include "kova/kova_amos.h"

namespace kova_bessel_detail {

using cd = std::complex<double>;

constexpr double PI = 3.14159265358979324;
constexpr double HPI = 1.57079632679489662;

// Limits derived from the machine constants; recomputed by each top-level kernel.
struct Limits {
  double tol, elim, alim, dig, rl, fnul;
};

inline Limits limits() {
  Limits L;
  L.tol = std::max(kova_d1mach(4), 1.0e-18);
  const double r1m5 = kova_d1mach(5);
  const int k = std::min(std::abs(amos_i1mach(15)), std::abs(amos_i1mach(16)));
  L.elim = 2.303 * (k * r1m5 - 3.0);
  double aa = r1m5 * (amos_i1mach(14) - 1);
  L.dig = std::min(aa, 18.0);
  aa *= 2.303;
  L.alim = L.elim + std::max(-aa, -41.45);
  L.rl = 1.2 * L.dig + 3.0;
  L.fnul = 10.0 + 6.0 * (L.dig - 3.0);
  return L;
}

// Entry range checks of the I, J, K and H kernels on |z| and the largest
// order: true (stop, *nz = 0, *ierr = 4) when either is out of range; *ierr
// = 3 (reduced accuracy, continue) when either passes the square root of that
// range.
inline bool range_check(double az, double fn, double tol, int *ierr, int *nz) {
  double aa = 0.5 / tol;
  const double bb = amos_i1mach(9) * 0.5;
  aa = std::min(aa, bb);
  if (az > aa || fn > aa) {
    *nz = 0;
    *ierr = 4;
    return true;
  }
  aa = std::sqrt(aa);
  if (az > aa || fn > aa) *ierr = 3;
  return false;
}

inline double cabs_(cd a) {
  double r = a.real(), i = a.imag();
  return amos_azabs(&r, &i);
}
inline cd csqrt_(cd a) {
  double r = a.real(), i = a.imag(), br = 0, bi = 0;
  amos_azsqrt(&r, &i, &br, &bi);
  return cd(br, bi);
}
inline cd clog_(cd a) {
  double r = a.real(), i = a.imag(), br = 0, bi = 0;
  int flag = 0;
  amos_azlog(&r, &i, &br, &bi, &flag);
  return cd(br, bi);
}
inline cd cexp_(cd a) {
  const double e = std::exp(a.real());
  return cd(e * std::cos(a.imag()), e * std::sin(a.imag()));
}
// Division as the kernels do it: scale by 1/|b| twice.
inline cd cdiv_(cd a, cd b) {
  const double bm = 1.0 / cabs_(b);
  const double cc = b.real() * bm, dd = b.imag() * bm;
  return cd((a.real() * cc + a.imag() * dd) * bm, (a.imag() * cc - a.real() * dd) * bm);
}
inline cd cmul_(cd a, cd b) {
  return cd(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}
inline int zuchk_(cd y, double ascle, double tol) {
  double r = y.real(), i = y.imag();
  int nz = 0;
  amos_zuchk(&r, &i, &nz, &ascle, &tol);
  return nz;
}
inline double gamln_(double x) {
  int flag = 0;
  return amos_dgamln(&x, &flag);
}
inline cd get(const double *r, const double *i, int k) { return cd(r[k], i[k]); }
inline void put(double *r, double *i, int k, cd v) {
  r[k] = v.real();
  i[k] = v.imag();
}
inline double maxabs(cd a) { return std::max(std::fabs(a.real()), std::fabs(a.imag())); }
// a * c without losing a tiny a to underflow: an a at or below ascle in size
// is scaled up by rtol = 1/tol first and the product scaled back by tol.
inline cd guarded_mul(cd a, cd c, double ascle, double rtol, double tol) {
  double atol = 1.0;
  if (maxabs(a) <= ascle) {
    a *= rtol;
    atol = tol;
  }
  return cmul_(a, c) * atol;
}

}  // namespace kova_bessel_detail

#endif
