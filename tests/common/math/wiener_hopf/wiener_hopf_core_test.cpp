// Packed transforms, implicit-step symbols and Wiener-Hopf factors, checked
// against direct sums, complex-arithmetic evaluations of the Levy exponents
// and the closed-form factors of Brownian motion with drift.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "common/math/wiener_hopf/wiener_hopf.h"
#include "kova/kova_vector.h"

namespace {

using cx = std::complex<double>;

// Owns a KovaVect for the scope of a test. kova_vect_free takes the address of a pointer, so it
// gets the address of the local copy v; unique_ptr calls this just for a non-null pointer.
struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;

Vect make_vect(int n) { return Vect(kova_vect_create_from_zero(n)); }

// Packed entry k (0 <= k <= n) of a spectrum as a complex number (the
// Nyquist entry has no imaginary part).
cx packed_at(const double *v, int n, int k) {
  // The imaginary parts at k = 0 and k = n vanish for real data, so slots 0 and 1 hold the two
  // real values. With n = 16, entry 3 sits in slots 6 and 7 and entry 16 in slot 1.
  if (k == 0) return cx(v[0], 0.0);
  if (k == n) return cx(v[1], 0.0);
  return cx(v[2 * k], v[2 * k + 1]);
}

// The minus sign matches the forward transform's +sin convention: exp(-i xi j h) = exp(i pi j k /
// n). With n = 64 and h = 0.02 the spacing is pi / 1.28, about 2.454, and k = n gives -pi / h,
// about -157.08.
double frequency(int n, double h, int k) { return -k * M_PI / (n * h); }

TEST(FftReal, PackedLayoutIsTheDirectSumAndTheInverseRestoresTheGrid) {
  const int n = 16, N = 2 * n;
  Vect v = make_vect(N);
  std::vector<double> u(N);
  for (int j = 0; j < N; ++j) u[j] = std::sin(0.7 * j) + 0.1 * j * j - 3.0 * (j % 3);
  for (int j = 0; j < N; ++j) v->array[j] = u[j];
  fft_real(v.get(), N, -1);
  double s0 = 0, s1 = 0;
  for (int j = 0; j < N; ++j) {
    s0 += u[j];
    // The Nyquist term: cos(pi j) is +1 for even j and -1 for odd j.
    s1 += (j % 2 ? -1.0 : 1.0) * u[j];
  }
  EXPECT_NEAR(v->array[0], s0, 1e-11);
  EXPECT_NEAR(v->array[1], s1, 1e-11);
  // Sign -1 means the sum of u[j] exp(+i pi j k / n), so the sine part is stored with a plus sign.
  // Every routine that reads or writes the packed layout depends on this choice.
  for (int k = 1; k < n; ++k) {
    double c = 0, s = 0;
    for (int j = 0; j < N; ++j) {
      c += u[j] * std::cos(M_PI * j * k / n);
      s += u[j] * std::sin(M_PI * j * k / n);
    }
    EXPECT_NEAR(v->array[2 * k], c, 1e-11) << k;
    EXPECT_NEAR(v->array[2 * k + 1], s, 1e-11) << k;
  }
  // The inverse carries the 1/N factor itself; the caller must not scale again.
  fft_real(v.get(), N, +1);
  for (int j = 0; j < N; ++j) EXPECT_NEAR(v->array[j], u[j], 1e-12) << j;

  // Any other sign leaves the values alone.
  fft_real(v.get(), N, 0);
  fft_real(v.get(), N, 2);
  for (int j = 0; j < N; ++j) EXPECT_NEAR(v->array[j], u[j], 1e-12) << j;
}

TEST(FftReal, RoundTripOnALargeGridAndConstantFunction) {
  const int N = 2048;
  Vect v = make_vect(N + 2);
  std::vector<double> u(N);
  for (int j = 0; j < N; ++j) u[j] = std::exp(-0.001 * j) * std::cos(0.37 * j) + 1e-3 * j;
  for (int j = 0; j < N; ++j) v->array[j] = u[j];
  v->array[N] = 42.0;  // entries past N are not touched
  fft_real(v.get(), N, -1);
  fft_real(v.get(), N, +1);
  for (int j = 0; j < N; ++j) ASSERT_NEAR(v->array[j], u[j], 1e-12) << j;
  EXPECT_EQ(v->array[N], 42.0);

  for (int j = 0; j < N; ++j) v->array[j] = 2.5;
  fft_real(v.get(), N, -1);
  // A constant has all its weight at frequency zero: 2048 * 2.5 = 5120 in slot 0. The loop below
  // starts at slot 1, so it covers the Nyquist value too.
  EXPECT_NEAR(v->array[0], N * 2.5, 1e-9);
  for (int j = 1; j < N; ++j) ASSERT_NEAR(v->array[j], 0.0, 1e-10) << j;
}

// Model parameters of every exponent code, with lambda_minus < 0 <
// lambda_plus.
struct SymbolCase {
  const char *name;
  WhExponent model;
  double drift, diffusion, lambda_minus, lambda_plus, nu_plus, nu_minus, c_plus, c_minus;
  // Positional initialisation: the order here must follow the member order of WhSymbolInputs.
  // Nearly all members are doubles, so a swapped pair such as nu_plus and nu_minus would still
  // compile.
  WhSymbolInputs inputs(double q, double h) const {
    return {model,   drift, diffusion, lambda_minus, lambda_plus, nu_plus, nu_minus, c_plus,
            c_minus, q,     h};
  }
};

// Tests below pick rows by index: kCases[1] for orders above 1 and kCases[4] for Kou, so new rows
// belong at the end. The NIG row has drift 0 because exponent() has no drift term for that code.
const SymbolCase kCases[] = {
    {"tempered stable", WhExponent::TemperedStable, 0.05, 0.0, -12.0, 9.0, 0.6, 0.8, 0.3, 0.4},
    {"tempered stable, orders above 1", WhExponent::TemperedStable, -0.08, 0.0, -15.0, 11.0, 1.3,
     1.6, 0.2, 0.25},
    {"NIG", WhExponent::NormalInverseGaussian, 0.0, 0.0, -18.0, 14.0, 1.0, 1.0, 0.35, 0.35},
    {"VG", WhExponent::VarianceGamma, 0.03, 0.0, -20.0, 12.0, 1.0, 0.0, 2.5, 2.5},
    {"Kou", WhExponent::Kou, 0.02, 0.2, -25.0, 30.0, 2.0, 0.2, 0.6, 0.4},
};

// Z = q + psi by complex arithmetic on the defining formulas.
cx exponent(const SymbolCase &c, int drift_kind /*0 none, 1 upwind, 2 exact*/, double q, double h,
            double xi) {
  const cx I(0.0, 1.0);
  cx Z;
  switch (c.model) {
    // lambda_plus goes with c_minus and nu_minus, and lambda_minus with c_plus and nu_plus. Both
    // complex bases have a positive real part, so the principal branch of pow is continuous in xi.
    // At xi = 0 each difference is zero and Z = q.
    case WhExponent::TemperedStable:
      Z = q +
          c.c_minus *
              (std::pow(c.lambda_plus, c.nu_minus) - std::pow(cx(c.lambda_plus, xi), c.nu_minus)) +
          c.c_plus * (std::pow(-c.lambda_minus, c.nu_plus) -
                      std::pow(cx(-c.lambda_minus, -xi), c.nu_plus));
      break;
    case WhExponent::NormalInverseGaussian: {
      // The product under the root has real part -lambda_minus * lambda_plus + xi * xi, which is
      // positive (252 + xi * xi for the NIG row), so the principal root does not jump. The same
      // product stands under the logarithm in the variance gamma branch.
      const cx r = std::sqrt(-(c.lambda_minus + I * xi) * (c.lambda_plus + I * xi));
      Z = q - c.c_minus * std::sqrt(-c.lambda_minus * c.lambda_plus) + c.c_plus * r.real() +
          I * c.c_minus * r.imag();
      break;
    }
    case WhExponent::VarianceGamma:
      Z = q +
          c.c_minus * (std::log(-(c.lambda_minus + I * xi) * (c.lambda_plus + I * xi)) -
                       std::log(-c.lambda_minus * c.lambda_plus)) -
          I * c.drift * xi;
      break;
    case WhExponent::Kou: {
      // Diffusion plus the two exponential jump laws, from their
      // characteristic functions.
      const double up_rate = -c.lambda_minus, down_rate = c.lambda_plus;
      // Here diffusion is a volatility and is squared. The Brownian code, tested further down,
      // takes a variance instead.
      Z = q + 0.5 * c.diffusion * c.diffusion * xi * xi - I * c.drift * xi -
          c.c_plus * (up_rate / (up_rate - I * xi) - 1.0) -
          c.c_minus * (down_rate / (down_rate + I * xi) - 1.0);
      break;
    }
    // Z would stay 0 for another code and q / Z would not be finite, so kCases may hold just the
    // four codes above.
    default:
      break;
  }
  // drift_kind matters for tempered stable alone; variance gamma and Kou already have the exact
  // drift in their branches. The upwind form is a one-sided difference taken on the side given by
  // the sign of the drift, so its real part is never negative. For drift 0.05 and h = 0.02 it adds
  // 2 * 2.5 = 5 at the Nyquist frequency.
  const bool tempered_stable = c.model == WhExponent::TemperedStable;
  if (tempered_stable && drift_kind == 1)
    Z += std::fabs(c.drift) / h * (1.0 - std::cos(xi * h)) - I * (c.drift / h) * std::sin(xi * h);
  if (tempered_stable && drift_kind == 2) Z -= I * c.drift * xi;
  return Z;
}

TEST(Symbols, EveryRoutineAndCodeMatchesTheExponentAndKeepsEntryZero) {
  const int n = 64, N = 2 * n;
  const double q = 37.0, h = 0.02;
  for (const SymbolCase &c : kCases) {
    // The three routines differ in their tempered stable drift: findcoef leaves it out,
    // findcoefnew uses the upwind form and findcoef_mc the exact one. findcoef returns no status,
    // so status keeps its initial 1.
    for (int routine = 0; routine < 3; ++routine) {
      Vect out = make_vect(N + 2);
      out->array[0] = -7.25;
      int status = 1;
      if (routine == 0)
        findcoef(c.inputs(q, h), n, out.get());
      else if (routine == 1)
        status = findcoefnew(c.inputs(q, h), n, out.get());
      else
        status = findcoef_mc(c.inputs(q, h), n, out.get());
      SCOPED_TRACE(std::string(c.name) + " routine " + std::to_string(routine));
      EXPECT_EQ(status, 1);
      EXPECT_EQ(out->array[0], -7.25);
      // The packed symbol starts at slot 1, not 0. Slot 1 is the value at frequency zero, q / q =
      // 1, and slot 2 the Nyquist value, hence the shifted pointer phi below.
      EXPECT_EQ(out->array[1], 1.0);
      const int drift_kind = routine == 0 ? 0 : routine == 1 ? 1 : 2;
      const double *phi = out->array + 1;
      for (int k = 1; k <= n; ++k) {
        // At k = n the stored value is the real part of q / Z, not q over the real part of Z; an
        // exact drift still lowers it through its imaginary part.
        const cx expected = q / exponent(c, drift_kind, q, h, frequency(n, h, k));
        const cx got = packed_at(phi, n, k);
        ASSERT_NEAR(got.real(), expected.real(), 1e-12) << k;
        if (k < n) {
          ASSERT_NEAR(got.imag(), expected.imag(), 1e-12) << k;
        }
      }
    }
  }
}

TEST(Symbols, BrownianMotionCodeChoosesExactOrUpwindDrift) {
  const int n = 64, N = 2 * n;
  const double q = 20.0, h = 0.01, mu = 0.3;
  const cx I(0.0, 1.0);
  // v/2 = 1e-5 exactly takes the upwind drift; above it the exact drift.
  for (double v : {2e-5, 0.0, 0.04}) {
    Vect out = make_vect(N + 2);
    // diffusion is the variance v here, as the 0.5 * v * xi * xi below shows.
    const WhSymbolInputs brownian{.exponent = WhExponent::Brownian,
                                  .drift = mu,
                                  .diffusion = v,
                                  .lambda_minus = -5,
                                  .lambda_plus = 5,
                                  .q = q,
                                  .h = h};
    EXPECT_EQ(findcoefnew(brownian, n, out.get()), 1);
    const double *phi = out->array + 1;
    for (int k = 1; k < n; ++k) {
      const double xi = frequency(n, h, k);
      const cx drift = v / 2 > 1e-5
                           ? -I * mu * xi
                           : cx(mu / h * (1 - std::cos(xi * h)), -mu / h * std::sin(xi * h));
      const cx expected = q / (q + 0.5 * v * xi * xi + drift);
      ASSERT_NEAR(phi[2 * k], expected.real(), 1e-12) << v << " " << k;
      ASSERT_NEAR(phi[2 * k + 1], expected.imag(), 1e-12) << v << " " << k;
    }
    // Nyquist: upwind drift adds 2 mu/h, the exact one only an imaginary part.
    const double xn = -M_PI / h;
    const cx zn = v / 2 > 1e-5 ? cx(q + 0.5 * v * xn * xn, -mu * xn)
                               : cx(q + 0.5 * v * xn * xn + 2 * mu / h, 0.0);
    // Real part of q / zn. For v = 0, zn = 20 + 2 * 0.3 / 0.01 = 80 and the entry is 20 / 80 =
    // 0.25.
    EXPECT_NEAR(phi[1], q * zn.real() / std::norm(zn), 1e-14);
  }
}

TEST(Symbols, KouWithoutJumpsIsTheBlackScholesSymbol) {
  const int n = 128, N = 2 * n;
  const double q = 50.0, h = 0.005, sigma = 0.25, mu = 0.07;
  Vect out = make_vect(N + 2);
  // The jump weights c_plus and c_minus are not set; the comparison below holds only if they then
  // count as zero.
  findcoef({.exponent = WhExponent::Kou,
            .drift = mu,
            .diffusion = sigma,
            .lambda_minus = -30.0,
            .lambda_plus = 40.0,
            .nu_plus = 2.0,
            .nu_minus = sigma,
            .q = q,
            .h = h},
           n, out.get());
  const double *phi = out->array + 1;
  for (int k = 1; k < n; ++k) {
    const double xi = frequency(n, h, k);
    const cx expected = q / cx(q + 0.5 * sigma * sigma * xi * xi, -mu * xi);
    ASSERT_NEAR(phi[2 * k], expected.real(), 1e-14);
    ASSERT_NEAR(phi[2 * k + 1], expected.imag(), 1e-14);
  }
}

TEST(Symbols, UnknownCodesAreRejectedAndLeaveTheVector) {
  const int n = 64, N = 2 * n;
  Vect out = make_vect(N + 2);
  for (int j = 0; j < N + 2; ++j) out->array[j] = 3.0;
  // Apart from the code the inputs are ordinary, so the code alone causes the refusal. The
  // accepted set differs by routine: findcoefnew takes Brownian, findcoef_mc does not. findcoef
  // has no status, so its refusal shows only in the untouched vector.
  auto symbol = [](WhExponent e) { return WhSymbolInputs{e, 0, 0.1, -5, 5, 1, 1, 1, 1, 10, 0.01}; };
  EXPECT_EQ(findcoefnew(symbol(WhExponent::Merton), n, out.get()), 0);
  EXPECT_EQ(findcoef_mc(symbol(WhExponent::Brownian), n, out.get()), 0);
  findcoef(symbol(WhExponent::Brownian), n, out.get());
  // A value outside the enumeration.
  findcoef(symbol(static_cast<WhExponent>(0)), n, out.get());
  for (int j = 0; j < N + 2; ++j) EXPECT_EQ(out->array[j], 3.0);
}

// The symbol of a case, moved down to a 0-based vector.
Vect symbol_of(const SymbolCase &c, int n, double q, double h) {
  // findcoefnew writes from slot 1, while findfactor and packed_at expect frequency zero in slot 0
  // and Nyquist in slot 1. Passing the vector on without this shift would misread every entry.
  Vect out = make_vect(2 * n + 2);
  findcoefnew(c.inputs(q, h), n, out.get());
  Vect phi = make_vect(2 * n + 2);
  for (int j = 0; j < 2 * n; ++j) phi->array[j] = out->array[j + 1];
  return phi;
}

TEST(FindFactor, FactorsMultiplyBackToTheSymbol) {
  const int n = 512, N = 2 * n;
  const double q = 100.0, h = 0.004;
  const double orders[][2] = {{0, 0}, {2, 2}, {1, 1}};
  for (const SymbolCase &c : kCases) {
    for (const auto &o : orders) {
      SCOPED_TRACE(std::string(c.name) + " orders " + std::to_string(o[0]));
      Vect phi = symbol_of(c, n, q, h);
      // findfactor overwrites phi with the regularised symbol, so the values to compare with must
      // be copied first.
      std::vector<double> original(phi->array, phi->array + N);
      Vect pm = make_vect(N + 2), pp = make_vect(N + 2);
      EXPECT_EQ(findfactor(n, phi.get(), pm.get(), pp.get(), o[0], o[1], h, c.lambda_plus,
                           c.lambda_minus),
                1);
      EXPECT_NEAR(pm->array[0], 1.0, 1e-12);
      EXPECT_NEAR(pp->array[0], 1.0, 1e-12);
      for (int k = 1; k < n; ++k) {
        // The product gives the plain symbol whatever the orders, so the factors must have the
        // regularisers divided out again.
        const cx prod = packed_at(pm->array, n, k) * packed_at(pp->array, n, k);
        ASSERT_NEAR(prod.real(), original[2 * k], 1e-10) << k;
        ASSERT_NEAR(prod.imag(), original[2 * k + 1], 1e-10) << k;
      }
      // The Nyquist slot keeps a real part only, and real parts do not multiply like the full
      // complex values once regularisers are in play. The product is therefore checked there for
      // orders 0 alone.
      if (o[0] == 0) {
        EXPECT_NEAR(pm->array[1] * pp->array[1], original[1], 1e-10);
      }
    }
  }
}

TEST(FindFactor, OrdersChooseTheRegularisers) {
  const int n = 128, N = 2 * n;
  const double q = 60.0, h = 0.01;
  const SymbolCase &c = kCases[4];  // Kou
  const cx I(0.0, 1.0);
  // a and b are the orders passed in, ea and eb the powers that must result. Two equal orders of 2
  // give power 1 on both sides; 1.5 with 0.7 gives 1.5 on the first side and none on the second.
  struct Orders {
    double a, b, ea, eb;
  } table[] = {{0, 0, 0, 0}, {2, 2, 1, 1}, {1.5, 0.7, 1.5, 0}, {0.4, 1.2, 0, 1.2}};
  for (const Orders &o : table) {
    Vect phi = symbol_of(c, n, q, h);
    std::vector<double> original(phi->array, phi->array + N);
    Vect pm = make_vect(N + 2), pp = make_vect(N + 2);
    findfactor(n, phi.get(), pm.get(), pp.get(), o.a, o.b, h, c.lambda_plus, c.lambda_minus);
    // Both regularisers equal 1 at xi = 0, so this entry must stay exactly the same.
    EXPECT_EQ(phi->array[0], original[0]);
    for (int k = 1; k <= n; ++k) {
      const double xi = frequency(n, h, k);
      const cx Ra = std::pow(1.0 + I * xi / c.lambda_plus, o.ea);
      const cx Rb = std::pow(1.0 + I * xi / c.lambda_minus, o.eb);
      if (k < n) {
        const cx expected = cx(original[2 * k], original[2 * k + 1]) * Ra * Rb;
        // The tolerance is relative because the regularisers grow with frequency.
        ASSERT_NEAR(phi->array[2 * k], expected.real(), 1e-11 * std::abs(expected)) << o.a << k;
        ASSERT_NEAR(phi->array[2 * k + 1], expected.imag(), 1e-11 * std::abs(expected)) << o.a << k;
      } else {
        const double expected = original[1] * (Ra * Rb).real();
        EXPECT_NEAR(phi->array[1], expected, 1e-11 * std::fabs(expected)) << o.a;
      }
    }
    if (o.a == 0 && o.b == 0) {
      for (int j = 0; j < N; ++j) ASSERT_EQ(phi->array[j], original[j]) << j;
    }
  }
}

// Unequal orders above 1 regularise one side only, with a real part of the
// regulariser that is negative at the Nyquist frequency: the factors stay
// finite, keep the sign of the symbol there and still multiply back to it.
TEST(FindFactor, NegativeRegularisedNyquistValueGivesFiniteFactors) {
  const int n = 256, N = 2 * n;
  const double q = 80.0, h = 0.004;
  const SymbolCase &c = kCases[1];
  Vect phi = symbol_of(c, n, q, h);
  std::vector<double> original(phi->array, phi->array + N);
  Vect pm = make_vect(N + 2), pp = make_vect(N + 2);
  // At Nyquist a regulariser's base has a phase near 90 degrees, and a power above 1 turns it
  // further: about 116 degrees for 1.3 and 143 for 1.6, both with a negative cosine.
  findfactor(n, phi.get(), pm.get(), pp.get(), c.nu_minus, c.nu_plus, h, c.lambda_plus,
             c.lambda_minus);
  // Makes sure the case really reaches a negative value; otherwise the checks below would prove
  // nothing about it.
  ASSERT_LT(phi->array[1], 0.0);
  for (int j = 0; j < N; ++j) {
    ASSERT_TRUE(std::isfinite(pm->array[j])) << j;
    ASSERT_TRUE(std::isfinite(pp->array[j])) << j;
  }
  EXPECT_GT(pm->array[1] * pp->array[1] * original[1], 0.0);
  for (int k = 1; k < n; ++k) {
    const cx prod = packed_at(pm->array, n, k) * packed_at(pp->array, n, k);
    ASSERT_NEAR(prod.real(), original[2 * k], 1e-10) << k;
    ASSERT_NEAR(prod.imag(), original[2 * k + 1], 1e-10) << k;
  }
}

// Brownian motion with drift killed at rate q: the factors are the
// transforms of exponential laws, |b-|/(|b-| + i xi) for the infimum and
// b+/(b+ - i xi) for the supremum, b+- the roots of (s^2/2) b^2 + mu b = q.
TEST(FindFactor, BrownianFactorsAreTheExponentialLaws) {
  const int n = 4096, N = 2 * n;
  const double h = 0.0005, q = 100.0, sigma = 0.3, mu = 0.12;
  Vect out = make_vect(N + 2);
  findcoef({.exponent = WhExponent::Kou,
            .drift = mu,
            .diffusion = sigma,
            .lambda_minus = -50.0,
            .lambda_plus = 50.0,
            .nu_plus = 2.0,
            .nu_minus = 2.0,
            .q = q,
            .h = h},
           n, out.get());
  Vect phi = make_vect(N + 2);
  for (int j = 0; j < N; ++j) phi->array[j] = out->array[j + 1];
  Vect pm = make_vect(N + 2), pp = make_vect(N + 2);
  findfactor(n, phi.get(), pm.get(), pp.get(), 2.0, 2.0, h, 50.0, -50.0);
  const double s2 = sigma * sigma, disc = std::sqrt(mu * mu + 2 * q * s2);
  // With these inputs disc is about 4.244, b_plus about 45.83 and b_minus about -48.49; their
  // product is -2 q / s2, about -2222.
  const double b_plus = (-mu + disc) / s2, b_minus = (-mu - disc) / s2;
  const cx I(0.0, 1.0);
  // The closed forms belong to the continuous process and the factors to a grid, so only the lower
  // frequencies, up to |xi| of about 612, are compared, within 2e-3. pm is the infimum's factor
  // and pp the supremum's.
  for (int k = 1; k < 400; ++k) {
    const double xi = frequency(n, h, k);
    const cx inf_factor = -b_minus / (-b_minus + I * xi);
    const cx sup_factor = b_plus / (b_plus - I * xi);
    ASSERT_LT(std::abs(packed_at(pm->array, n, k) - inf_factor), 2e-3) << k;
    ASSERT_LT(std::abs(packed_at(pp->array, n, k) - sup_factor), 2e-3) << k;
  }
}

}  // namespace
