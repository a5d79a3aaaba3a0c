/*
 * Tests the Fourier transforms at two levels: the kernels, which work in place on raw double
 * arrays with a workspace from the caller, and the interface that takes vectors, matrices or
 * separate real and imaginary arrays. Expected values come from directly summed transforms, small
 * cases worked by hand, and round trips. A kernel transform needs cffti or rffti to be run first
 * for the same length, since that call fills the tables the transform reads. Kernel backward
 * transforms are unscaled, so a round trip multiplies the data by n, while the interface inverses
 * return the input itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "kova/kova_fft.h"

namespace {

using cd = std::complex<double>;

// Sums the transform directly, without scaling: sign -1 gives the forward transform and +1 the
// backward one.
std::vector<cd> naive_dft(const std::vector<cd> &x, double sign) {
  const int n = static_cast<int>(x.size());
  std::vector<cd> X(n);
  for (int k = 0; k < n; k++) {
    cd acc = 0;
    for (int j = 0; j < n; j++) {
      // Reducing j*k modulo n keeps the angle below one full turn, so cos and sin lose no accuracy
      // for large products. The cast to long comes before the multiplication. With n = 8, j = 5
      // and k = 7, 35 becomes 3, an angle of 3/8 of a turn.
      const double a = 2 * M_PI * static_cast<double>((static_cast<long>(j) * k) % n) / n;
      acc += x[j] * cd(std::cos(a), sign * std::sin(a));
    }
    X[k] = acc;
  }
  return X;
}

// The generator is seeded anew on each call, so the same seed and length repeat the same values.
std::vector<double> random_reals(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> v(n);
  for (double &x : v) x = u(gen);
  return v;
}

// The factor table is stored as ints inside the double workspace: the length, the number of
// factors, then the factors. The offset counts doubles, 4n for a complex workspace and 2n for a
// real one.
std::vector<int> factors_of(const double *wsave, int offset) {
  const int *ifac = reinterpret_cast<const int *>(wsave + offset);
  return std::vector<int>(ifac + 2, ifac + 2 + ifac[1]);
}

// The expected orders follow from trial division, which tries 3, 4, 2, 5 for complex tables and 4,
// 2, 3, 5 for real ones, with a factor of 2 moved to the front. For 24 the complex search finds 3,
// 4, 2 and stores 2, 3, 4; the real search finds 4, 2, 3 and stores 2, 4, 3.
TEST(FftKernels, FactorTables) {
  struct Case {
    int n;
    std::vector<int> complex_factors, real_factors;
  } cases[] = {
      {6, {2, 3}, {2, 3}},
      {8, {2, 4}, {2, 4}},
      {12, {3, 4}, {4, 3}},
      {14, {2, 7}, {2, 7}},
      {18, {2, 3, 3}, {2, 3, 3}},
      {24, {2, 3, 4}, {2, 4, 3}},
      {30, {2, 3, 5}, {2, 3, 5}},
      {32, {2, 4, 4}, {2, 4, 4}},
      {36, {3, 3, 4}, {4, 3, 3}},
      {60, {3, 4, 5}, {4, 3, 5}},
      {64, {4, 4, 4}, {4, 4, 4}},
      {96, {2, 3, 4, 4}, {2, 4, 4, 3}},
      {128, {2, 4, 4, 4}, {2, 4, 4, 4}},
  };
  for (const Case &c : cases) {
    std::vector<double> w(4 * c.n + 15), r(2 * c.n + 15);
    cffti(c.n, w.data());
    rffti(c.n, r.data());
    EXPECT_EQ(factors_of(w.data(), 4 * c.n), c.complex_factors) << c.n;
    EXPECT_EQ(factors_of(r.data(), 2 * c.n), c.real_factors) << c.n;
    EXPECT_EQ(reinterpret_cast<const int *>(w.data() + 4 * c.n)[0], c.n);
  }
}

TEST(FftKernels, ComplexAndRealAgreeWithNaiveDftForEveryLengthUpTo130) {
  for (int n = 1; n <= 130; n++) {
    const std::vector<double> re = random_reals(n, 17 + n), im = random_reals(n, 1017 + n);
    std::vector<cd> x(n);
    for (int j = 0; j < n; j++) x[j] = cd(re[j], im[j]);
    const std::vector<cd> Xf = naive_dft(x, -1), Xb = naive_dft(x, +1);
    std::vector<double> w(4 * n + 15), c(2 * n), d(2 * n);
    for (int j = 0; j < n; j++) {
      c[2 * j] = d[2 * j] = re[j];
      c[2 * j + 1] = d[2 * j + 1] = im[j];
    }
    cffti(n, w.data());
    cfftf(n, c.data(), w.data());
    cfftb(n, d.data(), w.data());
    // The sums are unscaled and grow with the length, so the tolerance does too.
    const double tol = 1e-13 * n;
    for (int k = 0; k < n; k++) {
      ASSERT_NEAR(c[2 * k], Xf[k].real(), tol) << "n=" << n << " k=" << k;
      ASSERT_NEAR(c[2 * k + 1], Xf[k].imag(), tol) << "n=" << n << " k=" << k;
      ASSERT_NEAR(d[2 * k], Xb[k].real(), tol) << "n=" << n << " k=" << k;
      ASSERT_NEAR(d[2 * k + 1], Xb[k].imag(), tol) << "n=" << n << " k=" << k;
    }

    // Real forward transform in packed half-complex order.
    std::vector<cd> xr(n);
    for (int j = 0; j < n; j++) xr[j] = re[j];
    const std::vector<cd> R = naive_dft(xr, -1);
    std::vector<double> rw(2 * n + 15), r = re;
    rffti(n, rw.data());
    // The first n doubles are scratch that a transform may overwrite, so the copy covers only the
    // tables behind them. It must be taken after rffti and before the first transform.
    const std::vector<double> tables(rw.begin() + n, rw.end());
    rfftf(n, r.data(), rw.data());
    ASSERT_NEAR(r[0], R[0].real(), tol) << n;
    // Each k below n/2 takes two slots, real part first. For n = 6 the order is R0, Re1, Im1, Re2,
    // Im2, R3; for n = 5 the loop fills the array to its end and there is no single last slot.
    for (int k = 1; 2 * k < n; k++) {
      ASSERT_NEAR(r[2 * k - 1], R[k].real(), tol) << "n=" << n << " k=" << k;
      ASSERT_NEAR(r[2 * k], R[k].imag(), tol) << "n=" << n << " k=" << k;
    }
    if (n % 2 == 0) {
      ASSERT_NEAR(r[n - 1], R[n / 2].real(), tol) << n;
    }
    // Backward real transform returns n times the input.
    rfftb(n, r.data(), rw.data());
    for (int j = 0; j < n; j++) ASSERT_NEAR(r[j], n * re[j], tol) << "n=" << n << " j=" << j;
    // Transforms leave the twiddle and factor tables alone.
    ASSERT_EQ(0, std::memcmp(tables.data(), rw.data() + n, sizeof(double) * tables.size())) << n;
  }
}

TEST(FftKernels, SmallCasesAndTablesUntouched) {
  double w2[4 * 2 + 15];
  double c[4] = {1, 2, 3, 5};
  // The input is 1+2i and 3+5i, so the outputs are their sum 4+7i and their difference -2-3i.
  cffti(2, w2);
  cfftf(2, c, w2);
  EXPECT_DOUBLE_EQ(c[0], 4);
  EXPECT_DOUBLE_EQ(c[1], 7);
  EXPECT_DOUBLE_EQ(c[2], -2);
  EXPECT_DOUBLE_EQ(c[3], -3);
  double r2[2] = {1.5, 4};
  double rw2[2 * 2 + 15];
  rffti(2, rw2);
  rfftf(2, r2, rw2);
  EXPECT_DOUBLE_EQ(r2[0], 5.5);
  EXPECT_DOUBLE_EQ(r2[1], -2.5);

  double one[2] = {3, -4}, w1[4 + 15];
  // Length 1 is the identity and leaves the workspace alone, factor table included. Zeroing it
  // first makes any write of a nonzero value visible.
  std::memset(w1, 0, sizeof w1);
  cffti(1, w1);
  cfftf(1, one, w1);
  EXPECT_EQ(one[0], 3);
  EXPECT_EQ(one[1], -4);
  for (double x : w1) EXPECT_EQ(x, 0.0);

  const int n = 60;
  std::vector<double> w(4 * n + 15), data(2 * n, 0.25);
  cffti(n, w.data());
  const std::vector<double> tables(w.begin() + 2 * n, w.end());
  // Each forward and backward pair multiplies the data by 60, so 0.25 grows to 54000 after three
  // rounds. Only the tables are compared, since one cffti has to serve repeated calls.
  for (int rep = 0; rep < 3; rep++) {
    cfftf(n, data.data(), w.data());
    cfftb(n, data.data(), w.data());
  }
  EXPECT_EQ(0, std::memcmp(tables.data(), w.data() + 2 * n, sizeof(double) * tables.size()));

  // Constant sequence, and the alternating sum in the last slot for even n.
  std::vector<double> k(10, 2.0), rw(2 * 10 + 15);
  rffti(10, rw.data());
  rfftf(10, k.data(), rw.data());
  EXPECT_NEAR(k[0], 20.0, 1e-14);
  for (int i = 1; i < 10; i++) EXPECT_NEAR(k[i], 0.0, 1e-14);
  std::vector<double> a = random_reals(10, 5), b = a;
  double alt = 0;
  // At k = n/2 the transform weights become +1, -1, +1 and so on, which makes the last packed
  // value a plain alternating sum.
  for (int i = 0; i < 10; i++) alt += (i % 2 ? -1 : 1) * a[i];
  rfftf(10, b.data(), rw.data());
  EXPECT_NEAR(b[9], alt, 1e-14);
}

// The kernels are compiled without per-access checks in the sanitized build;
// their entries check the arrays they are given instead, so an array one
// element short is still reported as an overflow.
TEST(FftKernels, ShortArraysAreReportedBySanitizedBuilds) {
#if defined(__SANITIZE_ADDRESS__)
  const int n = 12;
  std::unique_ptr<double[]> w(new double[4 * n + 15]), short_w(new double[4 * n + 14]);
  std::unique_ptr<double[]> data(new double[2 * n]), short_data(new double[2 * n - 1]);
  std::unique_ptr<double[]> real(new double[n]), short_real(new double[n - 1]);
  cffti(n, w.get());
  for (int j = 0; j < 2 * n; j++) data[j] = j;
  cfftf(n, data.get(), w.get());
  // Each death test runs in a child process, so the arrays of this process stay as they were for
  // the checks that follow.
  EXPECT_DEATH(cffti(n, short_w.get()), "AddressSanitizer: heap-buffer-overflow");
  EXPECT_DEATH(cfftf(n, short_data.get(), w.get()), "AddressSanitizer: heap-buffer-overflow");
  EXPECT_DEATH(cfftb(n, data.get(), short_w.get()), "AddressSanitizer: heap-buffer-overflow");
  // This replaces the complex tables in w with real ones, so complex transforms have to come
  // before it. The array is long enough, as 4n+15 exceeds the 2n+15 needed here.
  rffti(n, w.get());
  EXPECT_DEATH(rfftf(n, short_real.get(), w.get()), "AddressSanitizer: heap-buffer-overflow");
  EXPECT_DEATH(rfftb(n, short_real.get(), w.get()), "AddressSanitizer: heap-buffer-overflow");
#else
  GTEST_SKIP() << "the checks are those of the address sanitizer";
#endif
}

// Imaginary parts use seed + 1, so vectors made from neighbouring seeds share a sequence. The
// caller frees the result.
KovaVectComplex *complex_vector(int n, unsigned seed) {
  const std::vector<double> re = random_reals(n, seed), im = random_reals(n, seed + 1);
  KovaVectComplex *v = kova_vect_complex_create(n);
  for (int j = 0; j < n; j++) v->array[j] = Complex(re[j], im[j]);
  return v;
}

// Must return void, because the ASSERT macros leave by a plain return. A failure ends only this
// helper, and the calling test goes on.
void expect_same(const dcomplex *a, const dcomplex *b, int n, double tol) {
  for (int j = 0; j < n; j++) {
    ASSERT_NEAR(a[j].r, b[j].r, tol) << j;
    ASSERT_NEAR(a[j].i, b[j].i, tol) << j;
  }
}

TEST(FftInterface, OneDimensionalRoundTripsAndRealAgreesWithComplex) {
  for (int n : {1, 2, 7, 12, 97, 128, 1000}) {
    // The outputs are created without a length; the transform has to size them.
    KovaVectComplex *in = complex_vector(n, 3), *out = kova_vect_complex_new(),
                    *back = kova_vect_complex_new();
    KovaVectComplex *keep = kova_vect_complex_copy(in);
    ASSERT_EQ(kova_fft(in, out), 0);
    ASSERT_EQ(out->size, n);
    EXPECT_EQ(kova_vect_complex_eq(in, keep), 1);
    ASSERT_EQ(kova_ifft(out, back), 0);
    expect_same(back->array, in->array, n, 1e-13);
    // From here on in is overwritten, so the later checks compare with keep.
    ASSERT_EQ(kova_fft_inplace(in), 0);
    expect_same(in->array, out->array, n, 1e-12);
    ASSERT_EQ(kova_ifft_inplace(in), 0);
    expect_same(in->array, keep->array, n, 1e-13);

    // Array forms.
    std::vector<double> re(n), im(n);
    for (int j = 0; j < n; j++) {
      re[j] = keep->array[j].r;
      im[j] = keep->array[j].i;
    }
    ASSERT_EQ(kova_fft2(re.data(), im.data(), n), 0);
    for (int j = 0; j < n; j++) ASSERT_NEAR(re[j], out->array[j].r, 1e-12);
    ASSERT_EQ(kova_ifft2(re.data(), im.data(), n), 0);
    for (int j = 0; j < n; j++) ASSERT_NEAR(im[j], keep->array[j].i, 1e-13);

    // Real sequences: the full spectrum equals the complex transform of the
    // same values, and the inverses return the input.
    KovaVect *x = kova_vect_create(n);
    KovaVectComplex *xc = kova_vect_complex_create(n);
    for (int j = 0; j < n; j++) {
      x->array[j] = keep->array[j].r;
      xc->array[j] = Complex(x->array[j], 0);
    }
    KovaVectComplex *spectrum = kova_vect_complex_new(), *cspec = kova_vect_complex_new();
    ASSERT_EQ(kova_real_fft(x, spectrum), 0);
    ASSERT_EQ(kova_fft(xc, cspec), 0);
    expect_same(spectrum->array, cspec->array, n, 1e-12);
    // Whatever the ignored half holds, the real inverse uses the lower half.
    spectrum->array[0].i = 123;
    // A real sequence has zero imaginary parts at index 0 and, for even n, at n/2, and its upper
    // half mirrors the lower. For n = 12 the junk goes into the imaginary parts of 0 and 6 and
    // into entries 7 to 11; for n = 7 into the imaginary part of 0 and entries 4 to 6.
    if (n % 2 == 0) spectrum->array[n / 2].i = -55;
    for (int k = n / 2 + 1; k < n; k++) spectrum->array[k] = Complex(9, 9);
    KovaVect *y = kova_vect_new();
    ASSERT_EQ(kova_real_ifft(spectrum, y), 0);
    ASSERT_EQ(y->size, n);
    for (int j = 0; j < n; j++) ASSERT_NEAR(y->array[j], x->array[j], 1e-13);
    std::vector<double> d(x->array, x->array + n);
    ASSERT_EQ(kova_real_fft_inplace(d.data(), n), 0);
    ASSERT_EQ(kova_real_ifft_inplace(d.data(), n), 0);
    for (int j = 0; j < n; j++) ASSERT_NEAR(d[j], x->array[j], 1e-13);
    // The 77s show that the imaginary array is output only: the result must match a transform
    // whose imaginary input was zero. The inverse must then set it to exact zeros.
    std::vector<double> r2(x->array, x->array + n), i2(n, 77.0);
    ASSERT_EQ(kova_real_fft2(r2.data(), i2.data(), n), 0);
    for (int k = 0; k < n; k++) {
      ASSERT_NEAR(r2[k], cspec->array[k].r, 1e-12);
      ASSERT_NEAR(i2[k], cspec->array[k].i, 1e-12);
    }
    ASSERT_EQ(kova_real_ifft2(r2.data(), i2.data(), n), 0);
    for (int j = 0; j < n; j++) {
      ASSERT_NEAR(r2[j], x->array[j], 1e-13);
      ASSERT_EQ(i2[j], 0.0);
    }
    kova_vect_free(&x);
    kova_vect_free(&y);
    kova_vect_complex_free(&xc);
    kova_vect_complex_free(&spectrum);
    kova_vect_complex_free(&cspec);
    kova_vect_complex_free(&keep);
    kova_vect_complex_free(&in);
    kova_vect_complex_free(&out);
    kova_vect_complex_free(&back);
  }
}

TEST(FftInterface, TwoDimensionalAgainstNaiveAndRoundTrips) {
  // The single row and single column reduce to a one-dimensional transform along one axis, and the
  // unequal sides would expose swapped dimensions.
  const int shapes[][2] = {{3, 5}, {4, 4}, {6, 2}, {1, 7}, {7, 1}};
  for (const auto &s : shapes) {
    const int m = s[0], n = s[1];
    const std::vector<double> vals = random_reals(m * n, 11 * m + n);
    KovaMat *A = kova_mat_create_from_ptr(m, n, vals.data());
    KovaMatComplex *Ac = kova_mat_complex_create_from_mat(A);
    KovaMatComplex *F = kova_mat_complex_new(), *Fr = kova_mat_complex_new(),
                   *B = kova_mat_complex_new();
    ASSERT_EQ(kova_fft2d(Ac, F), 0);
    ASSERT_EQ(kova_real_fft2d(A, Fr), 0);
    for (int p = 0; p < m; p++)
      for (int q = 0; q < n; q++) {
        // Both spectra are stored in full, row by row, so the real transform is held to the same
        // direct sum as the complex one at every entry.
        cd acc = 0;
        for (int i = 0; i < m; i++)
          for (int j = 0; j < n; j++)
            acc += vals[i * n + j] *
                   std::exp(cd(0, -2 * M_PI * (double(p * i) / m + double(q * j) / n)));
        ASSERT_NEAR(F->array[p * n + q].r, acc.real(), 1e-12);
        ASSERT_NEAR(F->array[p * n + q].i, acc.imag(), 1e-12);
        ASSERT_NEAR(Fr->array[p * n + q].r, acc.real(), 1e-12);
        ASSERT_NEAR(Fr->array[p * n + q].i, acc.imag(), 1e-12);
      }
    ASSERT_EQ(kova_ifft2d(F, B), 0);
    expect_same(B->array, Ac->array, m * n, 1e-13);
    KovaMat *back = kova_mat_new();
    ASSERT_EQ(kova_real_ifft2d(Fr, back), 0);
    ASSERT_EQ(back->m, m);
    ASSERT_EQ(back->n, n);
    for (int k = 0; k < m * n; k++) ASSERT_NEAR(back->array[k], vals[k], 1e-13);
    kova_mat_free(&A);
    kova_mat_free(&back);
    kova_mat_complex_free(&Ac);
    kova_mat_complex_free(&F);
    kova_mat_complex_free(&Fr);
    kova_mat_complex_free(&B);
  }
}

TEST(FftInterface, WorkspaceAllocator) {
  // The name passed in decides the size: this one gets 5n+15 doubles, 55 for n = 8, so index 54 is
  // the last. The caller releases the block with free.
  double *w = kova_fft_alloc_wspace("kova_real_fft", 8);
  ASSERT_NE(w, nullptr);
  w[5 * 8 + 14] = 1.0;  // last double of 5n+15, visible to ASan if short
  std::free(w);
  testing::internal::CaptureStderr();
  EXPECT_EQ(kova_fft_alloc_wspace("kova_fft", 8), nullptr);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the message.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("un: ", 0), 0u);
}

}  // namespace
