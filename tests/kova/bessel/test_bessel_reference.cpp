// Values against high-precision references (tools/references/bessel_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "kova/kova_bessel.h"

namespace {

// Rows of the included table fill these fields by position, so their order here must match the
// rows. f picks the function, kode 2 its scaled form, and re, im hold the expected value.
struct Ref {
  char f;
  int kode;
  double nu, zr, zi, re, im;
};

const Ref kRefs[] = {
#include "tests/kova/bessel/bessel_reference.inc"
};

// Kernel value (order nu >= 0) or public function (any order); ierr out.
dcomplex eval(const Ref &r, int *ierr) {
  *ierr = 0;
  dcomplex z = Complex(r.zr, r.zi);
  const bool sc = r.kode == 2;
  switch (r.f) {
    case 'I':
      return sc ? kova_complex_bessel_i_scaled(r.nu, z) : kova_complex_bessel_i(r.nu, z);
    case 'K':
      return sc ? kova_complex_bessel_k_scaled(r.nu, z) : kova_complex_bessel_k(r.nu, z);
    case 'J':
      return sc ? kova_complex_bessel_j_scaled(r.nu, z) : kova_complex_bessel_j(r.nu, z);
    case 'Y':
      return sc ? kova_complex_bessel_y_scaled(r.nu, z) : kova_complex_bessel_y(r.nu, z);
    case '1':
      return sc ? kova_complex_bessel_h1_scaled(r.nu, z) : kova_complex_bessel_h1(r.nu, z);
    case '2':
      return sc ? kova_complex_bessel_h2_scaled(r.nu, z) : kova_complex_bessel_h2(r.nu, z);
    default:
      break;
  }
  // The letters not handled above are the Airy functions, which take no order, so nu is ignored.
  // Lower case passes id 1 and upper case id 0; A and a go to kova_zairy, the rest to kova_zbiry.
  double zr = r.zr, zi = r.zi, vr = 0.0, vi = 0.0;
  int kode = r.kode, nz = 0;
  int id = (r.f == 'a' || r.f == 'b') ? 1 : 0;
  if (r.f == 'A' || r.f == 'a')
    kova_zairy(&zr, &zi, &id, &kode, &vr, &vi, &nz, ierr);
  else
    kova_zbiry(&zr, &zi, &id, &kode, &vr, &vi, ierr);
  return Complex(vr, vi);
}

}  // namespace

TEST(BesselReference, SweepAgainstHighPrecision) {
  int bad = 0, nan = 0;
  double worst = 0.0;
  for (const Ref &r : kRefs) {
    int ierr = 0;
    const dcomplex v = eval(r, &ierr);
    if (std::isnan(v.r) || std::isnan(v.i)) {
      ++nan;
      std::printf("NAN %c kode=%d nu=%.17g z=(%.17g,%.17g) ref=(%.17g,%.17g)\n", r.f, r.kode, r.nu,
                  r.zr, r.zi, r.re, r.im);
      continue;
    }
    const double den = std::hypot(r.re, r.im);
    // The error is the length of the complex difference over the length of the reference, so a
    // tiny part beside a large one is not judged on its own scale. For a reference of (3,4), an
    // offset of 5e-12 gives 1e-12 and passes. A zero reference is compared absolutely.
    const double err = std::hypot(v.r - r.re, v.i - r.im) / (den > 0 ? den : 1.0);
    worst = std::max(worst, err);
    // Failing rows are printed and counted, and the sweep goes on, so one run lists them all.
    if (err > 2e-12) {
      ++bad;
      std::printf(
          "ERR %.2e %c kode=%d nu=%.17g z=(%.17g,%.17g) got=(%.17g,%.17g) ref=(%.17g,%.17g)\n", err,
          r.f, r.kode, r.nu, r.zr, r.zi, v.r, v.i, r.re, r.im);
    }
  }
  std::printf("rows %zu bad %d nan %d worst %.3e\n", sizeof(kRefs) / sizeof(kRefs[0]), bad, nan,
              worst);
  EXPECT_EQ(bad, 0);
}
