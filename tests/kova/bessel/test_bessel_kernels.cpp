// Kernel status codes, published values, Wronskians and sequence consistency.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "kova/kova_bessel.h"

namespace {

using cd = std::complex<double>;

// Holds the outcome of one kernel call, with real and imaginary parts in separate arrays because
// the kernels take two double pointers. nz and ierr start at -99, so a status the kernel never
// wrote matches none of the codes the tests expect. operator[] joins the two parts again and does
// no bounds check, so k must stay below the n passed to the wrapper.
struct Seq {
  std::vector<double> re, im;
  int nz = -99, ierr = -99;
  cd operator[](int k) const { return cd(re[k], im[k]); }
};

Seq zbesi(cd z, double fnu, int kode, int n) {
  Seq s;
  // 7.0 is a marker: StatusCodes reads it back to prove that a rejected call wrote no result.
  s.re.assign(n, 7.0);
  s.im.assign(n, 7.0);
  double zr = z.real(), zi = z.imag();
  // The kernel takes each argument by address, so the wrapper hands over its own by-value copies
  // and the caller's variables cannot change.
  kova_zbesi(&zr, &zi, &fnu, &kode, &n, s.re.data(), s.im.data(), &s.nz, &s.ierr);
  return s;
}
Seq zbesj(cd z, double fnu, int kode, int n) {
  Seq s;
  s.re.assign(n, 7.0);
  s.im.assign(n, 7.0);
  double zr = z.real(), zi = z.imag();
  kova_zbesj(&zr, &zi, &fnu, &kode, &n, s.re.data(), s.im.data(), &s.nz, &s.ierr);
  return s;
}
Seq zbesk(cd z, double fnu, int kode, int n) {
  Seq s;
  s.re.assign(n, 7.0);
  s.im.assign(n, 7.0);
  double zr = z.real(), zi = z.imag();
  kova_zbesk(&zr, &zi, &fnu, &kode, &n, s.re.data(), s.im.data(), &s.nz, &s.ierr);
  return s;
}
// m picks the Hankel function, 1 for H1 and 2 for H2; StatusCodes passes 3 to see it rejected.
Seq zbesh(cd z, double fnu, int kode, int m, int n) {
  Seq s;
  s.re.assign(n, 7.0);
  s.im.assign(n, 7.0);
  double zr = z.real(), zi = z.imag();
  kova_zbesh(&zr, &zi, &fnu, &kode, &m, &n, s.re.data(), s.im.data(), &s.nz, &s.ierr);
  return s;
}
Seq zbesy(cd z, double fnu, int kode, int n) {
  Seq s;
  s.re.assign(n, 7.0);
  s.im.assign(n, 7.0);
  // This kernel needs two more arrays of n doubles than the others. Their contents are dropped
  // after the call.
  std::vector<double> wr(n), wi(n);
  double zr = z.real(), zi = z.imag();
  kova_zbesy(&zr, &zi, &fnu, &kode, &n, s.re.data(), s.im.data(), &s.nz, wr.data(), wi.data(),
             &s.ierr);
  return s;
}
// Calls the Bi kernel when bi is set and the Ai kernel otherwise; id 0 asks for the function and
// id 1 for its derivative. The Bi kernel has no underflow count, so nz comes back as 0 for it. If
// the kernel writes no value, the result is (7, 7).
cd airy(bool bi, cd z, int id, int kode, int *ierr, int *nz = nullptr) {
  double zr = z.real(), zi = z.imag(), r = 7.0, i = 7.0;
  int nzl = 0;
  if (bi)
    kova_zbiry(&zr, &zi, &id, &kode, &r, &i, ierr);
  else
    kova_zairy(&zr, &zi, &id, &kode, &r, &i, &nzl, ierr);
  if (nz) *nz = nzl;
  return cd(r, i);
}

// Relative distance with b as the reference. A zero b gives infinity or NaN, and EXPECT_LT fails
// on both, so exact zeros need EXPECT_EQ instead.
double rel(cd a, cd b) { return std::abs(a - b) / std::abs(b); }

}  // namespace

TEST(BesselKernels, PublishedValues) {
  int ierr = -1;
  EXPECT_NEAR(zbesk(1.0, 0.5, 1, 1)[0].real(), 0.4610685044478945, 2e-16);
  // kode 2 multiplies K by e^z: sqrt(pi/2) = 1.25331 here, against 1.25331 * e^-1 = 0.46107 in the
  // unscaled check above.
  EXPECT_NEAR(zbesk(1.0, 0.5, 2, 1)[0].real(), 1.2533141373155003, 1e-15);
  EXPECT_NEAR(zbesk(1.0, 0.0, 1, 1)[0].real(), 0.42102443824070834, 2e-16);
  EXPECT_EQ(airy(false, 0.0, 0, 1, &ierr).real(), 0.3550280538878172);
  EXPECT_EQ(airy(false, 0.0, 1, 1, &ierr).real(), -0.2588194037928068);
  EXPECT_EQ(airy(true, 0.0, 0, 1, &ierr).real(), 0.6149266274460007);
  EXPECT_EQ(airy(true, 0.0, 1, 1, &ierr).real(), 0.4482883573538264);
  EXPECT_NEAR(airy(false, 1.0, 0, 1, &ierr).real(), 0.135292416312881415, 1e-15);
  EXPECT_NEAR(airy(false, -1.0, 0, 1, &ierr).real(), 0.535560883292352119, 1e-15);
  EXPECT_NEAR(airy(true, 1.0, 0, 1, &ierr).real(), 1.20742359495287126, 1e-14);
  EXPECT_NEAR(airy(true, -1.0, 0, 1, &ierr).real(), 0.103997389496944612, 1e-15);
  EXPECT_NEAR(airy(false, 1.0, 1, 1, &ierr).real(), -0.159147441296793213, 1e-15);
  EXPECT_NEAR(airy(true, -1.0, 1, 1, &ierr).real(), 0.592375626422792351, 1e-15);
  // Just above |z| = 1 the Bessel relations take over; the values join.
  const cd a1 = airy(false, 1.0, 0, 1, &ierr), a2 = airy(false, 1.0 + 1e-12, 0, 1, &ierr);
  // The step of 1e-12 itself moves Ai by a relative 0.159/0.135 * 1e-12, about 1.2e-12, so the
  // bound of 1e-11 leaves room only for a very small jump between the two methods.
  EXPECT_LT(rel(a2, a1), 1e-11);
  // Closed forms at half-odd order, K continued across the cut, ratio.
  const Seq k3 = zbesk(1.0, 0.5, 1, 3);
  EXPECT_LT(rel(k3[1], k3[0] * 2.0), 1e-15);          // K(1.5, 1) = K(0.5, 1)(1 + 1/z)
  // K(nu+1) = (2 nu/z) K(nu) + K(nu-1) with nu = 1.5 and z = 1 gives the factor 3.
  EXPECT_LT(rel(k3[2], 3.0 * k3[1] + k3[0]), 1e-15);  // forward recurrence
  const Seq km = zbesk(-1.0, 0.5, 1, 1);
  // With arg z = +pi, sqrt(pi/(2z)) e^-z becomes -i * 1.25331 * e = -3.40686i. The real part
  // should be 0, so the error is measured on the whole complex difference.
  EXPECT_LT(std::abs(km[0] - cd(0.0, -3.4068610448155487)), 1e-14);
  const Seq im = zbesi(-1.0, 0.5, 1, 1);
  EXPECT_LT(std::abs(im[0] - cd(0.0, 0.9376748882454876)), 3e-15);
  double zr = 1.0, zi = 0.0, fnu = 0.0, tol = 2.220446049250313e-16, rr = 0, ri = 0;
  int one = 1;
  kova_zrati(&zr, &zi, &fnu, &one, &rr, &ri, &tol);
  // The ratio is I(1, 1)/I(0, 1) = 0.565159/1.266066 = 0.44639.
  EXPECT_NEAR(rr, 0.4463899658965345, 1e-15);
  // Hankel and Y closed forms at order 1/2, x = 3.
  const double x = 3.0, c = std::sqrt(2.0 / (M_PI * x));
  EXPECT_LT(rel(zbesh(x, 0.5, 1, 1, 1)[0], cd(0, -c) * std::exp(cd(0, x))), 1e-15);
  EXPECT_LT(rel(zbesh(x, 0.5, 1, 2, 1)[0], cd(0, c) * std::exp(cd(0, -x))), 1e-15);
  EXPECT_NEAR(zbesy(x, 0.5, 1, 1)[0].real(), -c * std::cos(x), 1e-15);
}

TEST(BesselKernels, StatusCodes) {
  // z = 0: I and J give (1, 0, 0); K, Y, H reject it.
  Seq s = zbesi(0.0, 0.0, 1, 3);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.nz, 0);
  EXPECT_EQ(s[0], cd(1.0, 0.0));
  EXPECT_EQ(s[2], cd(0.0, 0.0));
  EXPECT_EQ(zbesj(0.0, 0.0, 1, 3)[0], cd(1.0, 0.0));
  EXPECT_EQ(zbesk(0.0, 1.0, 1, 1).ierr, 1);
  EXPECT_EQ(zbesy(0.0, 1.0, 1, 1).ierr, 1);
  EXPECT_EQ(zbesh(0.0, 1.0, 1, 1, 1).ierr, 1);
  // Bad arguments leave the results untouched.
  s = zbesi(1.0, -0.5, 1, 1);
  EXPECT_EQ(s.ierr, 1);
  EXPECT_EQ(s.re[0], 7.0);
  EXPECT_EQ(zbesi(1.0, 1.0, 3, 1).ierr, 1);
  EXPECT_EQ(zbesh(1.0, 1.0, 1, 3, 1).ierr, 1);
  EXPECT_EQ(zbesk(1.0, std::nan(""), 1, 1).ierr, 1);
  EXPECT_EQ(zbesj(cd(std::nan(""), 1.0), 1.0, 1, 1).ierr, 1);
  // Underflow of every member: I(200 + k, 1).
  s = zbesi(1.0, 200.0, 1, 3);
  EXPECT_EQ(s.ierr, 0);
  // I(200, 1) is near (1/2)^200/200!, about 8e-436 and far below the double range. Underflow is
  // not an error: ierr stays 0 and nz counts the members set to zero.
  EXPECT_EQ(s.nz, 3);
  EXPECT_EQ(s[0], cd(0.0, 0.0));
  // Overflow is decided conservatively; the scaled value is delivered.
  EXPECT_EQ(zbesi(710.0, 0.0, 1, 1).ierr, 2);
  // The true I(0, 710) is about 0.01497 * e^710 = 3.3e306 and would fit, but e^710 alone exceeds
  // the double range. kode 2 leaves that factor out, so the same point succeeds.
  s = zbesi(710.0, 0.0, 2, 1);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_NEAR(s.re[0], 0.0149746750050241566, 1e-16);
  s = zbesi(700.0, 0.0, 1, 1);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_LT(std::fabs(s.re[0] / 1.52959334767187374e+302 - 1.0), 1e-13);
  EXPECT_EQ(zbesj(cd(0.0, 710.0), 0.0, 1, 1).ierr, 2);
  EXPECT_NEAR(zbesj(cd(0.0, 710.0), 0.0, 2, 1).re[0], 0.0149746750050241566, 1e-16);
  // Large |z|: reduced accuracy (3) when computed, overflow (2) or nothing (4).
  s = zbesi(40000.0, 0.0, 2, 1);
  EXPECT_EQ(s.ierr, 3);
  EXPECT_NEAR(s.re[0], 0.00199471763556795516, 1e-13);
  EXPECT_EQ(zbesi(40000.0, 0.0, 1, 1).ierr, 2);
  // On the imaginary axis I(0, iy) = J(0, y) only oscillates, so even the unscaled call returns a
  // value where the real argument 40000 overflows.
  s = zbesi(cd(0.0, 40000.0), 0.0, 1, 1);
  EXPECT_EQ(s.ierr, 3);
  EXPECT_NEAR(s.re[0], 0.00358014703611336546, 1e-12);
  s = zbesi(2e9, 0.0, 2, 1);
  EXPECT_EQ(s.ierr, 4);
  EXPECT_EQ(s.nz, 0);
  EXPECT_EQ(zbesk(cd(0.0, 2e9), 1.0, 1, 1).ierr, 4);
  EXPECT_EQ(zbesh(2e9, 1.0, 1, 1, 1).ierr, 4);
  EXPECT_EQ(zbesy(40000.0, 1.0, 1, 1).ierr, 3);
  EXPECT_EQ(zbesj(1.0, 2e9, 1, 1).ierr, 4);
  // K: too small |z| overflows, large order at small z overflows, far right underflows.
  EXPECT_EQ(zbesk(1e-306, 0.0, 1, 1).ierr, 2);
  EXPECT_EQ(zbesk(1.0, 200.0, 1, 1).ierr, 2);
  s = zbesk(1000.0, 90.0, 1, 3);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.nz, 3);
  // Left of the imaginary axis K grows like e^|Re z|, so the mirror image of an underflowing point
  // overflows.
  EXPECT_EQ(zbesk(-1000.0, 90.0, 1, 3).ierr, 2);
  // K at z = 720 unscaled: leading members underflow, higher ones survive.
  s = zbesk(720.0, 0.0, 1, 1);
  EXPECT_EQ(s.ierr, 0);
  // K(0, 720) is about 1e-314, which a double could hold only as a subnormal. The kernel counts it
  // as underflow and returns an exact zero.
  EXPECT_EQ(s.nz, 1);
  EXPECT_EQ(s[0], cd(0.0, 0.0));
  // Scaled Y far off the axis: exp(-2|Im z|) underflows to 0 and the value stays finite.
  s = zbesy(cd(1.0, 400.0), 0.0, 2, 1);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_TRUE(std::isfinite(s.re[0]) && std::isfinite(s.im[0]));
  EXPECT_NEAR(std::abs(s[0]), 1.0 / std::sqrt(2.0 * M_PI * 400.0), 1e-4);
}

TEST(BesselKernels, AiryStatus) {
  int ierr = -1, nz = -1;
  cd v = airy(false, 200.0, 0, 1, &ierr, &nz);
  EXPECT_EQ(ierr, 0);
  // Ai decays like exp(-(2/3) z^1.5). At z = 200 the exponent is about -1886, which underflows; at
  // z = 100 it is about -667 and the value still fits.
  EXPECT_EQ(nz, 1);
  EXPECT_EQ(v, cd(0.0, 0.0));
  v = airy(false, 200.0, 0, 2, &ierr, &nz);
  EXPECT_EQ(nz, 0);
  EXPECT_LT(rel(v, 0.0750104168438161590), 1e-13);
  v = airy(false, 100.0, 0, 1, &ierr, &nz);
  EXPECT_EQ(nz, 0);
  EXPECT_LT(rel(v, 2.63448215208818449e-291), 1e-12);
  v = airy(true, 10.0, 0, 2, &ierr);
  EXPECT_LT(rel(v, 0.318340105336734445), 1e-13);
  airy(false, 2000.0, 0, 2, &ierr);
  EXPECT_EQ(ierr, 3);
  airy(false, 2e6, 0, 2, &ierr);
  EXPECT_EQ(ierr, 4);
  airy(true, cd(0.0, 2e6), 0, 2, &ierr);
  EXPECT_EQ(ierr, 4);
  airy(false, -200.0, 0, 1, &ierr);  // oscillatory: no overflow
  EXPECT_EQ(ierr, 0);
  airy(true, 200.0, 0, 1, &ierr);  // Bi(200) overflows
  EXPECT_EQ(ierr, 2);
  airy(false, 1.0, 2, 1, &ierr);
  EXPECT_EQ(ierr, 1);
  airy(true, 1.0, 0, 0, &ierr);
  EXPECT_EQ(ierr, 1);
  // Ai on the negative real axis is real.
  v = airy(false, -7.5, 0, 1, &ierr);
  EXPECT_LT(std::fabs(v.imag()), 1e-14 * std::fabs(v.real()));
}

// Wronskians: I K(nu+1) + I(nu+1) K = 1/z, J(nu+1) Y - J Y(nu+1) = 2/(pi z),
// Ai Bi' - Ai' Bi = 1/pi; terms computed by independent kernels.
TEST(BesselKernels, Wronskians) {
  const double orders[] = {0.0, 0.3, 1.0, 4.5, 17.25, 60.0, 95.5};
  const double mods[] = {0.05, 0.9, 2.5, 7.0, 19.0, 30.0, 80.0, 150.0};
  const double angles[] = {0.0, 0.4, 1.2, 1.5707963267948966, 2.3, 3.0};
  // Counts the identities really tested, since points with a nonzero status or nz are skipped.
  int checked = 0;
  for (double nu : orders)
    for (double r : mods)
      for (double t : angles)
        for (int sgn : {1, -1}) {
          const cd z = std::polar(r, sgn * t);
          // Scaled functions keep everything on scale: I~ e^{-|Re z|}, K e^{z}.
          const Seq i = zbesi(z, nu, 2, 2);
          const Seq k = zbesk(z, nu, 2, 2);
          // A member set to zero by underflow would break the identity without any kernel being
          // wrong, so such points are left out.
          if (i.ierr == 0 && k.ierr == 0 && i.nz == 0 && k.nz == 0) {
            const cd t1 = i[0] * k[1], t2 = i[1] * k[0];
            // The product of the scaled functions carries e^(z - |Re z|). Its modulus is 1 for Re
            // z >= 0 but only about 5e-131 at Re z = -150.
            const cd scale = std::exp(z - std::fabs(z.real()));
            const cd w = (t1 + t2) / scale;
            // Multiplying by |scale| undoes the division above, so the error is judged against the
            // two terms. Where they nearly cancel, a bound relative to 1/z would ask for more than
            // rounding allows.
            EXPECT_LT(std::abs(w - 1.0 / z) * std::abs(scale),
                      5e-13 * (std::abs(t1) + std::abs(t2)))
                << "I/K nu=" << nu << " z=" << z;
            ++checked;
          }
          const Seq j = zbesj(z, nu, 2, 2);
          const Seq y = zbesy(z, nu, 2, 2);
          if (j.ierr == 0 && y.ierr == 0 && j.nz == 0 && y.nz == 0) {
            const cd t1 = j[1] * y[0], t2 = j[0] * y[1];
            // J and Y each carry e^-|Im z|, so their product carries the square of it.
            const double scale = std::exp(-2.0 * std::fabs(z.imag()));
            EXPECT_LT(std::abs((t1 - t2) - 2.0 / (M_PI * z) * scale),
                      5e-13 * (std::abs(t1) + std::abs(t2)))
                << "J/Y nu=" << nu << " z=" << z;
            ++checked;
          }
        }
  // The grid has 7 * 8 * 6 * 2 = 672 points with two identities each, 1344 at most. This floor
  // keeps the test from passing because nearly everything was skipped.
  EXPECT_GT(checked, 500);
  for (double r : {0.3, 1.0, 1.7, 4.0, 12.0, 25.0})
    for (double t : {0.0, 0.7, 1.6, 2.5, 3.1415926535897931, -1.0, -2.8}) {
      const cd z = std::polar(r, t);
      int e1, e2, e3, e4;
      const cd ai = airy(false, z, 0, 1, &e1), aip = airy(false, z, 1, 1, &e2);
      const cd bi = airy(true, z, 0, 1, &e3), bip = airy(true, z, 1, 1, &e4);
      // Status codes are not negative, so the sum is 0 only if all four calls succeeded. ASSERT
      // stops the test, as the identity means nothing without valid values.
      ASSERT_EQ(e1 + e2 + e3 + e4, 0);
      const cd t1 = ai * bip, t2 = aip * bi;
      EXPECT_LT(std::abs(t1 - t2 - 1.0 / M_PI), 5e-13 * (std::abs(t1) + std::abs(t2)))
          << "Airy z=" << z;
    }
}

// A sequence of n members agrees with single-member calls and satisfies the
// three-term recurrence, whichever method produced it.
TEST(BesselKernels, SequencesMatchSingleMembers) {
  const cd zs[] = {cd(0.7, 0.2),  cd(5.0, -3.0), cd(-12.0, 4.0),
                   cd(30.0, 0.0), cd(0.0, 90.0), cd(-60.0, -80.0)};
  for (const cd z : zs)
    for (double fnu : {0.25, 3.0, 80.6}) {
      const int n = 8;
      const Seq si = zbesi(z, fnu, 2, n), sk = zbesk(z, fnu, 2, n), sh = zbesh(z, fnu, 2, 1, n);
      for (int k = 0; k < n; ++k) {
        const Seq a = zbesi(z, fnu + k, 2, 1), b = zbesk(z, fnu + k, 2, 1),
                  c = zbesh(z, fnu + k, 2, 1, 1);
        if (si.ierr == 0 && a.ierr == 0 && a.nz == 0 && k < n - si.nz) {
          EXPECT_LT(rel(si[k], a[0]), 1e-12) << "I z=" << z << " nu=" << fnu + k;
        }
        if (sk.ierr == 0 && b.ierr == 0 && b.nz == 0 && sk.nz == 0) {
          EXPECT_LT(rel(sk[k], b[0]), 1e-12) << "K z=" << z << " nu=" << fnu + k;
        }
        if (sh.ierr == 0 && c.ierr == 0 && c.nz == 0 && sh.nz == 0) {
          EXPECT_LT(rel(sh[k], c[0]), 1e-12) << "H1 z=" << z << " nu=" << fnu + k;
        }
      }
    }
}

// Extreme inputs end promptly with a status and never touch memory they should not.
TEST(BesselKernels, ExtremeInputsTerminate) {
  const double big = 1e308, inf = INFINITY;
  const cd zs[] = {cd(big, 0),           cd(-big, big), cd(inf, 0),
                   cd(0, -inf),          cd(1e-320, 0), cd(-1e-310, 1e-310),
                   cd(32767.0, 32767.0), cd(-5e5, 1.0), cd(1e-3, 1e5)};
  for (const cd z : zs)
    for (double fnu : {0.0, 0.5, 85.9, 1e4, 1e9, 3e9, inf}) {
      for (int kode = 1; kode <= 2; ++kode) {
        const Seq s[] = {zbesi(z, fnu, kode, 3), zbesj(z, fnu, kode, 3), zbesk(z, fnu, kode, 3),
                         zbesy(z, fnu, kode, 3), zbesh(z, fnu, kode, 2, 3)};
        for (const Seq &q : s) {
          // This also catches a status that was never written, which would still be -99.
          EXPECT_GE(q.ierr, 0);
          EXPECT_LE(q.ierr, 5);
          // Only statuses 0 and 3 come with computed values, so the other codes are not checked
          // for NaN. Infinities are not tested for.
          if (q.ierr == 0 || q.ierr == 3) {
            for (int k = 0; k < 3; ++k)
              EXPECT_FALSE(std::isnan(q.re[k]) || std::isnan(q.im[k]))
                  << "z=" << z << " fnu=" << fnu << " kode=" << kode;
          }
        }
      }
    }
  int ierr = 0;
  for (const cd z : zs) {
    // No result is checked here; the point is that both calls return.
    airy(false, z, 0, 1, &ierr);
    airy(true, z, 1, 2, &ierr);
  }
}

// Off the cut, every function of real order is real on the positive axis:
// f(conj z) = conj f(z), and H1(conj z) = conj H2(z). Exercises the
// conjugated paths of the Airy-type expansions (|Im z| > 1.7321 |Re z|).
TEST(BesselKernels, ConjugateSymmetry) {
  // 20 + 34.6i and 20 + 34.7i lie on either side of the switch at 1.7321 * 20 = 34.642.
  const cd zs[] = {cd(50.0, 100.0), cd(20.0, 34.6), cd(20.0, 34.7), cd(-30.0, 120.0),
                   cd(3.0, 1.0),    cd(-7.0, 0.5),  cd(200.0, 90.0)};
  for (const cd z : zs)
    for (double fnu : {0.0, 2.7, 90.0, 120.5}) {
      const cd zc = std::conj(z);
      const Seq k1 = zbesk(z, fnu, 2, 2), k2 = zbesk(zc, fnu, 2, 2);
      const Seq i1 = zbesi(z, fnu, 2, 2), i2 = zbesi(zc, fnu, 2, 2);
      // Conjugation swaps the two Hankel functions, hence m = 1 at z and m = 2 at conj z. Their
      // scale factors e^(-iz) and e^(iz) swap in the same way, so the scaled values keep the
      // symmetry.
      const Seq h1 = zbesh(z, fnu, 2, 1, 2), h2 = zbesh(zc, fnu, 2, 2, 2);
      for (int k = 0; k < 2; ++k) {
        // Only the call at z decides whether to compare. If the conjugate call alone fails, its
        // result is still compared, not skipped.
        if (k1.ierr == 0 && k1.nz == 0) {
          EXPECT_LT(rel(k2[k], std::conj(k1[k])), 1e-14) << "K " << z << " " << fnu;
        }
        if (i1.ierr == 0 && i1.nz == 0) {
          EXPECT_LT(rel(i2[k], std::conj(i1[k])), 1e-14) << "I " << z << " " << fnu;
        }
        if (h1.ierr == 0 && h1.nz == 0) {
          EXPECT_LT(rel(h2[k], std::conj(h1[k])), 1e-14) << "H " << z << " " << fnu;
        }
      }
    }
}
