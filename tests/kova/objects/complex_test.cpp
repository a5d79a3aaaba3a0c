/*
 * Compares dcomplex arithmetic with std::complex, and with fixed values where zeros, infinities,
 * NaN or extreme sizes need a defined answer. Results that must come out exactly are checked with
 * equality, rounded ones with a small tolerance. The larger groups run through tables that pair
 * each computed value with its reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "kova/kova_complex.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Despite its name this compares with ==, so 0 and -0.0 count as equal and a NaN would fail
// against anything.
void expect_bits(dcomplex z, double r, double i) {
  EXPECT_EQ(z.r, r);
  EXPECT_EQ(z.i, i);
}

TEST(Complex, DivisionAndInverse) {
  const dcomplex q = Cdiv(Complex(1, 2), Complex(3, -4));
  const std::complex<double> ref = std::complex<double>(1, 2) / std::complex<double>(3, -4);
  EXPECT_NEAR(q.r, ref.real(), 1e-15);
  EXPECT_NEAR(q.i, ref.imag(), 1e-15);
  const dcomplex nz = Cdiv(Complex(1, 0), Complex(0, 0));
  // Division by zero gives NaN in both parts, not an infinity, and Cinv follows the same rule.
  EXPECT_TRUE(std::isnan(nz.r) && std::isnan(nz.i));
  const dcomplex ni = Cinv(Complex(0, 0));
  EXPECT_TRUE(std::isnan(ni.r) && std::isnan(ni.i));
  const dcomplex inv = Cinv(Complex(0.5, 2));
  const std::complex<double> iref = 1.0 / std::complex<double>(0.5, 2);
  EXPECT_NEAR(inv.r, iref.real(), 1e-15);
  EXPECT_NEAR(inv.i, iref.imag(), 1e-15);
  // The square of 1e-200 underflows to zero, so the divisor acts as 1 and the real part stays 3.
  const dcomplex rd = RCdiv(3.0, Complex(1, 1e-200));
  EXPECT_NEAR(rd.r, 3.0, 1e-15);
  // Scaled division does not overflow where the textbook formula would.
  const dcomplex big = Cdiv(Complex(1e300, 1e300), Complex(1e300, 1e300));
  EXPECT_NEAR(big.r, 1.0, 1e-15);
  EXPECT_NEAR(big.i, 0.0, 1e-15);
}

TEST(Complex, ModulusAndRoots) {
  EXPECT_EQ(Cabs(Complex(0, -3)), 3.0);
  EXPECT_EQ(Cabs(Complex(3, 4)), 5.0);
  const double a = Cabs(Complex(1e300, 1e300));
  EXPECT_TRUE(std::isfinite(a));
  // Dividing by the expected size turns the tolerance into a relative one; an absolute 1e-15 would
  // mean nothing near 1e300.
  EXPECT_NEAR(a / 1.4142135623730951e300, 1.0, 1e-15);
  // The squared norm itself has no finite double here, while the modulus, about 1.4e300, does.
  EXPECT_EQ(Csqr_norm(Complex(1e300, 1e300)), inf);
  expect_bits(Csqrt(Complex(-4, 0)), 0, 2);
  // A negative zero imaginary part still gives the root +2i, whereas any truly negative one,
  // however small, selects the lower root as the next check shows.
  expect_bits(Csqrt(Complex(-4, -0.0)), 0, 2);
  EXPECT_LT(Csqrt(Complex(-4, -1e-300)).i, 0);
  expect_bits(Csqrt(Complex(0, 0)), 0, 0);
  const dcomplex s = Csqrt(Complex(3, 4));
  EXPECT_NEAR(s.r, 2.0, 1e-15);
  EXPECT_NEAR(s.i, 1.0, 1e-15);
}

TEST(Complex, ExpLogPow) {
  // The factor exp(-1000) underflows, so both parts become zero whatever the angle.
  expect_bits(Cexp(Complex(-1000, 5)), 0, 0);
  const dcomplex l1 = Clog(Complex(-1, 0));
  EXPECT_EQ(l1.r, 0.0);
  EXPECT_EQ(l1.i, M_PI);
  const dcomplex l2 = Clog(Complex(0, -2));
  EXPECT_EQ(l2.r, std::log(2.0));
  EXPECT_EQ(l2.i, -M_PI / 2);
  const dcomplex l3 = Clog(Complex(1, 1));
  EXPECT_NEAR(l3.r, 0.5 * std::log(2.0), 1e-15);
  EXPECT_NEAR(l3.i, M_PI / 4, 1e-15);
  // Zero to the power zero is 1, while zero to a negative power is defined as 0 instead of
  // infinity.
  expect_bits(Cpow(Complex(0, 0), Complex(0, 0)), 1, 0);
  expect_bits(Cpow(Complex(0, 0), Complex(-2, 0)), 0, 0);
  const dcomplex z = Complex(0.123456789, -9.87654321);
  // An exponent of one must return z unchanged; a trip through logarithm and exponential could
  // alter the last bits of these long decimals.
  expect_bits(Cpow(z, Complex(1, 0)), z.r, z.i);
  expect_bits(Cpow_real(z, 1), z.r, z.i);
  const dcomplex p = Cpow(Complex(1, 2), Complex(0.5, -1.5));
  const std::complex<double> pref =
      std::pow(std::complex<double>(1, 2), std::complex<double>(0.5, -1.5));
  EXPECT_NEAR(p.r, pref.real(), 1e-13);
  EXPECT_NEAR(p.i, pref.imag(), 1e-13);
  const dcomplex pr = Cpow_real(Complex(-2, 1), 2.5);
  const std::complex<double> prref = std::pow(std::complex<double>(-2, 1), 2.5);
  EXPECT_NEAR(pr.r, prref.real(), 1e-13);
  EXPECT_NEAR(pr.i, prref.imag(), 1e-13);
  // A zero radius gives zero whatever the angle; otherwise the NaN would spread to both parts.
  expect_bits(Complex_polar(0, nan), 0, 0);
}

TEST(Complex, TrigonometricAgainstStd) {
  const std::complex<double> w(0.7, -1.3);
  const dcomplex z = Complex(w.real(), w.imag());
  struct Case {
    dcomplex got;
    std::complex<double> want;
  } cases[] = {
      {Ccos(z), std::cos(w)},         {Csin(z), std::sin(w)},           {Ctan(z), std::tan(w)},
      {Ccotan(z), 1.0 / std::tan(w)}, {Ccosh(z), std::cosh(w)},         {Csinh(z), std::sinh(w)},
      {Ctanh(z), std::tanh(w)},       {Ccotanh(z), 1.0 / std::tanh(w)},
  };
  // The standard library has no cotangent, so those references are reciprocals of tan and tanh and
  // carry an extra rounding, well within the tolerance.
  for (const Case &c : cases) {
    EXPECT_NEAR(c.got.r, c.want.real(), 1e-14);
    EXPECT_NEAR(c.got.i, c.want.imag(), 1e-14);
  }
}

TEST(Complex, CombinedOperations) {
  const dcomplex a = Complex(1.5, -2), b = Complex(0.25, 3);
  const double d = -2;
  // A and B repeat the numbers of a and b, so both pairs have to change together.
  const std::complex<double> A(1.5, -2), B(0.25, 3), I(0, 1);
  // Each row states the formula its function must follow. For C_op_idapcb, a + conj(b) is 1.75 -
  // 5i, times -2 gives -3.5 + 10i, and times i gives -10 - 3.5i.
  struct Case {
    dcomplex got;
    std::complex<double> want;
  } cases[] = {
      {C_op_apib(a, b), A + I * B},
      {C_op_amib(a, b), A - I * B},
      {C_op_apcb(a, b), A + std::conj(B)},
      {C_op_amcb(a, b), A - std::conj(B)},
      {C_op_dapb(d, a, b), d * (A + B)},
      {C_op_damb(d, a, b), d * (A - B)},
      {C_op_dapib(d, a, b), d * (A + I * B)},
      {C_op_damib(d, a, b), d * (A - I * B)},
      {C_op_dapcb(d, a, b), d * (A + std::conj(B))},
      {C_op_damcb(d, a, b), d * (A - std::conj(B))},
      {C_op_idapb(d, a, b), I * d * (A + B)},
      {C_op_idamb(d, a, b), I * d * (A - B)},
      {C_op_idapcb(d, a, b), I * d * (A + std::conj(B))},
      {C_op_idamcb(d, a, b), I * d * (A - std::conj(B))},
      {RCsub(d, a), d - A},
      {Cmul(a, b), A * B},
  };
  for (const Case &c : cases) {
    // EXPECT_DOUBLE_EQ accepts a few units in the last place, since the combined forms may round
    // in another order than the reference.
    EXPECT_DOUBLE_EQ(c.got.r, c.want.real());
    EXPECT_DOUBLE_EQ(c.got.i, c.want.imag());
  }
}

TEST(Complex, TestsAndTolerantEquality) {
  // An infinity in either part counts, whatever its sign.
  EXPECT_EQ(Cisinf(Complex(1, -inf)), 1.0);
  EXPECT_EQ(Cisinf(Complex(1, 2)), 0.0);
  EXPECT_EQ(Cisnan(Complex(nan, 0)), 1);
  // Two values with a NaN are equal even though their imaginary parts differ; the next check shows
  // that a NaN never matches an ordinary number.
  EXPECT_EQ(kova_complex_isequal(Complex(nan, 0), Complex(nan, 5), 1e-9), 1);
  EXPECT_EQ(kova_complex_isequal(Complex(nan, 0), Complex(1, 0), 1e-9), 0);
  // An infinity differs from any finite value, even with a tolerance of 1.
  EXPECT_EQ(kova_complex_isequal(Complex(inf, 0), Complex(1e308, 0), 1), 0);
  EXPECT_EQ(kova_complex_isequal(Complex(inf, 1), Complex(inf, 1), 0), 1);
  // The tolerance is relative here: the gap of 0.5 exceeds 0.01, but 0.5 / 100 = 0.005 does not.
  EXPECT_EQ(kova_complex_isequal(Complex(100, 0), Complex(100.5, 0), 0.01), 1);
  EXPECT_EQ(kova_complex_isequal(Complex(0.5, 0), Complex(0.505, 0), 0.001), 0);
}

// The logarithm of zero and a negative radius end the program, unlike division by zero, which
// returns NaN.
TEST(ComplexDeathTest, DomainErrorsAbort) {
  EXPECT_DEATH(Clog(Complex(0, 0)), "z==0 in function Clog \n");
  EXPECT_DEATH(Complex_polar(-1, 0), "rho < 0 in function Complex_polar \n");
}

}  // namespace
