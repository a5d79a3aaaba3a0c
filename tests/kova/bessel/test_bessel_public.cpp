// Public Bessel functions of real order: reflection to negative orders,
// scaling, status messages and the values returned when nothing is computed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kova/kova_bessel.h"
#include "kova/kova_specfun.h"

namespace {

double crel(dcomplex a, dcomplex b) {
  return std::hypot(a.r - b.r, a.i - b.i) / std::hypot(b.r, b.i);
}

// Runs f with standard output captured and returns what it printed.
template <class F>
std::string printed(F f) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(BesselPublic, NegativeOrderReflection) {
  for (double x : {0.3, 2.0, 11.0, 45.0}) {
    EXPECT_EQ(kova_bessel_k(-1.5, x), kova_bessel_k(1.5, x));
    EXPECT_NEAR(kova_bessel_i(-0.5, x), kova_bessel_i(0.5, x) + 2.0 / M_PI * kova_bessel_k(0.5, x),
                1e-14 * kova_bessel_i(-0.5, x));
    // I(-1/2, x) = sqrt(2/(pi x)) cosh x, J(-1/2, x) = sqrt(2/(pi x)) cos x.
    const double c = std::sqrt(2.0 / (M_PI * x));
    EXPECT_NEAR(kova_bessel_i(-0.5, x), c * std::cosh(x), 1e-14 * c * std::cosh(x));
    EXPECT_NEAR(kova_bessel_j(-0.5, x), c * std::cos(x), 1e-14 * c);
    EXPECT_NEAR(kova_bessel_y(-0.5, x), c * std::sin(x), 5e-14 * c);
    EXPECT_NEAR(kova_bessel_j(-1.0, x), -kova_bessel_j(1.0, x), 1e-14);
    EXPECT_NEAR(kova_bessel_y(-2.0, x), kova_bessel_y(2.0, x),
                1e-13 * std::fabs(kova_bessel_y(2.0, x)) + 1e-15);
    // H1(-nu) = e^{i pi nu} H1(nu); real- and complex-argument forms agree.
    const dcomplex h = kova_bessel_h1(-0.7, x);
    const dcomplex hc = kova_complex_bessel_h1(-0.7, Complex(x, 0.0));
    EXPECT_EQ(h.r, hc.r);
    EXPECT_EQ(h.i, hc.i);
    EXPECT_LT(crel(h, Cmul(CIexp(0.7 * M_PI), kova_bessel_h1(0.7, x))), 1e-14);
    EXPECT_LT(crel(kova_bessel_h2(-0.7, x), Cmul(CIexp(-0.7 * M_PI), kova_bessel_h2(0.7, x))),
              1e-14);
    // J = (H1 + H2)/2, Y = (H1 - H2)/(2i).
    const dcomplex h1 = kova_bessel_h1(3.3, x), h2 = kova_bessel_h2(3.3, x);
    EXPECT_NEAR(kova_bessel_j(3.3, x), 0.5 * (h1.r + h2.r), 1e-14 * std::hypot(h1.r, h1.i));
    EXPECT_NEAR(kova_bessel_y(3.3, x), 0.5 * (h1.i - h2.i), 1e-14 * std::hypot(h1.r, h1.i));
  }
}

TEST(BesselPublic, ScaledAgainstUnscaled) {
  for (double nu : {-2.5, 0.0, 1.0, 7.3, 40.0})
    for (double x : {0.5, 3.0, 20.0, 300.0}) {
      const double i = kova_bessel_i(nu, x), is = kova_bessel_i_scaled(nu, x);
      EXPECT_NEAR(is, std::exp(-x) * i, 1e-13 * std::fabs(is)) << nu << " " << x;
      const double k = kova_bessel_k(nu, x), ks = kova_bessel_k_scaled(nu, x);
      if (std::isfinite(k) && k != 0.0) {
        EXPECT_NEAR(ks, std::exp(x) * k, 1e-13 * ks) << nu << " " << x;
      }
      // On the real axis scaled J and Y are J and Y (within rounding of |H|).
      const dcomplex h = kova_bessel_h1(nu, x), hs = kova_bessel_h1_scaled(nu, x);
      const double mag = std::hypot(h.r, h.i);
      EXPECT_NEAR(kova_bessel_j_scaled(nu, x), kova_bessel_j(nu, x), 1e-14 * mag);
      EXPECT_NEAR(kova_bessel_y_scaled(nu, x), kova_bessel_y(nu, x), 1e-14 * mag);
      EXPECT_LT(crel(hs, Cmul(h, CIexp(-x))), 1e-13);
    }
  kova_deactivate_mtherr();
  // Scaled values stay finite where the unscaled ones leave the range.
  EXPECT_NEAR(kova_bessel_i_scaled(2.5, 800.0), 0.0140519129312031270, 1e-16);
  EXPECT_NEAR(kova_bessel_k_scaled(2.5, 800.0), 0.0444777215305959458, 1e-16);
  EXPECT_TRUE(std::isnan(kova_bessel_i(2.5, 800.0)));
  EXPECT_EQ(kova_bessel_k(2.5, 800.0), 0.0);
  // Negative order with the argument far left: the K part comes from the scaled K.
  const dcomplex v = kova_complex_bessel_i_scaled(-0.5, Complex(-800.0, 0.0));
  EXPECT_NEAR(v.r, 0.0, 1e-16);
  EXPECT_NEAR(v.i, -0.014104739588693907, 1e-16);
  const dcomplex w = kova_complex_bessel_i_scaled(-2.3, Complex(-30.0, 4.0));
  EXPECT_LT(crel(w, Complex(0.0116218235793973108, 0.0656622409188018198)), 1e-13);
  kova_activate_mtherr();
}

TEST(BesselPublic, StatusMessagesAndNotANumber) {
  std::string out = printed([] {
    EXPECT_EQ(kova_bessel_i(0.0, 0.0), 1.0);
    EXPECT_EQ(kova_bessel_i(1.0, 0.0), 0.0);
    EXPECT_EQ(kova_bessel_j(0.0, 0.0), 1.0);
  });
  EXPECT_EQ(out, "");
  // Overflow: no value, NaN, and the overflow line under the function's label.
  out = printed([] { EXPECT_TRUE(std::isnan(kova_bessel_i(0.0, 710.0))); });
  EXPECT_NE(out.find("iv:"), std::string::npos);
  EXPECT_NE(out.find("overflow"), std::string::npos);
  out =
      printed([] { EXPECT_NEAR(kova_bessel_i_scaled(0.0, 710.0), 0.0149746750050241566, 1e-16); });
  EXPECT_EQ(out, "");
  // K reports under "kv:" only, also for negative orders.
  out = printed([] { EXPECT_TRUE(std::isnan(kova_bessel_k(-1.5, 0.0))); });
  EXPECT_NE(out.find("kv:"), std::string::npos);
  EXPECT_NE(out.find("domain"), std::string::npos);
  EXPECT_EQ(out.find("iv:"), std::string::npos);
  // Partial loss of precision: a usable value and the line under the label.
  out = printed([] { EXPECT_NEAR(kova_bessel_j(0.0, 40000.0), 0.00358014703611336546, 1e-12); });
  EXPECT_NE(out.find("jv:"), std::string::npos);
  EXPECT_NE(out.find("partial loss of precision"), std::string::npos);
  // Argument beyond the range: total loss, NaN.
  out = printed([] { EXPECT_TRUE(std::isnan(kova_bessel_y_scaled(0.0, 3e9))); });
  EXPECT_NE(out.find("yve:"), std::string::npos);
  EXPECT_NE(out.find("total loss of precision"), std::string::npos);
  // Underflow: value 0 under the label with the "e" for scaled H.
  out = printed([] {
    const dcomplex h = kova_complex_bessel_h1_scaled(120.0, Complex(1.0, 50.0));
    EXPECT_TRUE(std::isfinite(h.r));
  });
  out = printed([] {
    const dcomplex k = kova_complex_bessel_k(0.0, Complex(720.0, 0.0));
    EXPECT_EQ(k.r, 0.0);
  });
  EXPECT_NE(out.find("kv:"), std::string::npos);
  EXPECT_NE(out.find("underflow"), std::string::npos);
  // Labels of the scaled functions carry the "e".
  const struct {
    dcomplex (*f)(double, dcomplex);
    const char *label;
  } scaled[] = {
      {kova_complex_bessel_i_scaled, "ive:"},       {kova_complex_bessel_k_scaled, "kve:"},
      {kova_complex_bessel_j_scaled, "jve:"},       {kova_complex_bessel_y_scaled, "yve:"},
      {kova_complex_bessel_h1_scaled, "hankel1e:"}, {kova_complex_bessel_h2_scaled, "hankel2e:"}};
  for (const auto &s : scaled) {
    out = printed([&] {
      const dcomplex v = s.f(1.0, Complex(3e9, 0.0));
      EXPECT_TRUE(std::isnan(v.r) && std::isnan(v.i));
    });
    EXPECT_EQ(out.rfind(s.label, 0), 0u) << out;
  }
  // Not-a-number inputs give not-a-number results without a kernel call.
  out = printed([] {
    EXPECT_TRUE(std::isnan(kova_bessel_i(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(kova_bessel_j(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(kova_bessel_y(1.0, std::nan(""))));
    EXPECT_TRUE(std::isnan(kova_bessel_h2(std::nan(""), 1.0).r));
    EXPECT_TRUE(std::isnan(kova_bessel_rati(1.0, std::nan(""))));
  });
  EXPECT_EQ(out, "");
  // With the messages off nothing is printed and the results are the same.
  kova_deactivate_mtherr();
  out = printed([] { EXPECT_TRUE(std::isnan(kova_bessel_k(0.0, 0.0))); });
  kova_activate_mtherr();
  EXPECT_EQ(out, "");
}

TEST(BesselPublic, Ratio) {
  for (double nu : {0.0, 0.4, 2.2, 30.0})
    for (double x : {0.01, 1.0, 5.0, 60.0}) {
      EXPECT_NEAR(kova_bessel_rati(nu, x), kova_bessel_i(nu + 1.0, x) / kova_bessel_i(nu, x),
                  1e-13 * kova_bessel_rati(nu, x));
    }
  EXPECT_NEAR(kova_bessel_rati(2.2, 5.0), 0.568693873667385105, 1e-15);
  const dcomplex z = Complex(3.0, -4.0);
  EXPECT_LT(crel(kova_complex_bessel_rati(1.5, z),
                 Cdiv(kova_complex_bessel_i(2.5, z), kova_complex_bessel_i(1.5, z))),
            1e-13);
  const std::string out = printed([] {
    const dcomplex r = kova_complex_bessel_rati(1.0, Complex(0.0, 0.0));
    EXPECT_TRUE(std::isnan(r.r) || std::isnan(r.i));
  });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(std::isnan(kova_bessel_rati(1.0, 1e12)));  // beyond the range: no endless recurrence
}
