/*
 * Checks what a Levy measure derives from its parameters and a grid step against the same
 * quantities computed independently. cases() pairs a factory for each model with a density written
 * out by hand; the main test builds each measure, reads its small-jump zone back from the cell
 * weights, and compares masses, drift and small-jump variance with Simpson integrals. Mean and
 * variance rates are checked through differences of the characteristic function instead. Further
 * tests cover refused parameters and their stderr text, an empty integration range, and a density
 * whose factors overflow far out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>

#include "common/math/levy_pide/levy_measure.h"

namespace {

using Density = std::function<double(double)>;

// Composite Simpson rule with n (even) panels.
double simpson(const Density &f, double a, double b, int n = 4000) {
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  // Interior weights alternate 4, 2, 4, so n = 4 gives 1, 4, 2, 4, 1. An odd n would end the
  // pattern on a 2 and spoil the sum.
  for (int i = 1; i < n; i++) s += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
  return s * h / 3.0;
}

// make hands back a raw pointer that the caller must own. The two trailing flags default to false,
// so only the tempered stable entries set them.
struct Case {
  const char *name;
  std::function<Levy_measure *()> make;
  Density density;      // the Levy density written out independently, no cut
  bool variance_exact;  // var_rate is the variance of X_1
  // Sides of finite variation (tempered stable alpha < 1): jumps down to
  // the centre cell, no diffusion.
  bool finite_var_minus = false, finite_var_plus = false;
};

// Cell k spans (k - 0.5) kDx to (k + 0.5) kDx: k = 7 covers 0.13 to 0.15.
const double kDx = 0.02;

std::vector<Case> cases() {
  std::vector<Case> c;
  {
    const double th = -0.14, sg = 0.12, ka = 0.2;
    // A tilts the density and B damps both sides, so the right tail decays at B - A and the left
    // at B + A. Here A is about -9.7 and B about 28.1, giving 37.8 and 18.4.
    const double A = th / (sg * sg), B = std::sqrt(th * th + 2 * sg * sg / ka) / (sg * sg);
    c.push_back({"VG", [=] { return new VG_measure(th, sg, ka, kDx); },
                 [=](double x) { return std::exp(A * x - B * std::fabs(x)) / (ka * std::fabs(x)); },
                 true});
  }
  {
    const double th = -0.1, sg = 0.2, ka = 0.2;
    const double A = th / (sg * sg), root = std::sqrt(th * th + sg * sg / ka), B = root / (sg * sg);
    const double C = root / (M_PI * sg * std::sqrt(ka));
    c.push_back({"NIG", [=] { return new NIG_measure(th, sg, ka, kDx); },
                 [=](double x) {
                   return C * std::exp(A * x) * std::cyl_bessel_k(1.0, B * std::fabs(x)) /
                          std::fabs(x);
                 },
                 true});
  }
  // The pair (0.5, 1.5) has finite variation on the positive side only; (1.0, 1.0) has it on
  // neither, since alpha = 1 already fails the strict test. The flags are passed minus side first,
  // hence a2 before a1.
  for (auto ap : {std::pair<double, double>{0.5, 1.5}, {1.0, 1.0}}) {
    const double a1 = ap.first, a2 = ap.second, lp = 10, lm = 7, cp = 0.5, cm = 0.3;
    c.push_back({a1 == 1.0 ? "TS11" : "TS",
                 [=] { return new TS_measure(a1, a2, lp, lm, cp, cm, kDx); },
                 [=](double x) {
                   return x > 0 ? cp * std::exp(-lp * x) / std::pow(x, 1 + a1)
                                : cm * std::exp(lm * x) / std::pow(-x, 1 + a2);
                 },
                 true, a2 < 1.0, a1 < 1.0});
  }
  {
    const double mu = -0.1, de = 0.15, la = 0.5;
    c.push_back({"Merton", [=] { return new Merton_measure(mu, de, la, 0.2, kDx); },
                 [=](double x) {
                   const double z = (x - mu) / de;
                   return la * std::exp(-0.5 * z * z) / (de * std::sqrt(2 * M_PI));
                 },
                 true});
  }
  {
    const double la = 1, lp = 10, lm = 5, p = 0.4;
    c.push_back({"Kou", [=] { return new Kou_measure(la, lp, lm, p, 0.2, kDx); },
                 [=](double x) {
                   return x > 0 ? p * la * lp * std::exp(-lp * x)
                                : (1 - p) * la * lm * std::exp(lm * x);
                 },
                 false});
  }
  return c;
}

// Small-jump zone read back from the weights: the cells with zero mass
// around 0 (finite-activity measures have none).
double zone_edge(const Levy_measure &m, double dx, int sign) {
  // k counts the zero cells outward from the centre, centre included. With cells 0, 1 and 2 empty,
  // k = 3 and the edge is 2.5 dx = 0.05; with the centre alone empty it is 0.5 dx = 0.01.
  int k = 0;
  while (k * sign <= (sign > 0 ? m.kmax : -m.kmin) && (*m.weights)[k * sign - m.kmin] == 0.0) k++;
  return k == 0 ? 0.0 : (k - 0.5) * dx;
}

std::complex<double> cfz(const Levy_measure &m, double t, std::complex<double> u) {
  const dcomplex z = m.cf(t, Complex(u.real(), u.imag()));
  return {z.r, z.i};
}

}  // namespace

TEST(LevyMeasureTest, MartingaleCumulantsAndCellWeights) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Levy_measure> m(c.make());
    // A failed ASSERT leaves the test at once, so the weights are not dereferenced below for a
    // refused measure.
    ASSERT_EQ(m->status, 0);
    ASSERT_TRUE(m->weights);
    // cf(t, -i) = 1 and cf(0, u) = 1.
    for (double t : {0.25, 1.0, 3.0}) EXPECT_NEAR(std::abs(cfz(*m, t, {0, -1}) - 1.0), 0.0, 1e-12);
    for (auto u : {std::complex<double>(3.7, 0), {-2, 0.5}, {0, -1.5}}) {
      const auto z = cfz(*m, 0.0, u);
      EXPECT_EQ(z.real(), 1.0);
      EXPECT_EQ(z.imag(), 0.0);
    }
    // Mean and variance rates from the derivatives of log cf at 0.
    const double h = 1e-3;
    // Near 0, log cf(1, u) is i mean u - var u^2 / 2 plus higher terms. The difference of the
    // imaginary parts over 2h therefore gives the mean, and the negated sum of the real parts over
    // h^2 the variance, as log cf vanishes at 0.
    const auto lp = std::log(cfz(*m, 1.0, {h, 0})), lm = std::log(cfz(*m, 1.0, {-h, 0}));
    EXPECT_NEAR((lp.imag() - lm.imag()) / (2 * h), m->mean_rate,
                1e-5 * (1 + std::fabs(m->mean_rate)));
    if (c.variance_exact) {
      EXPECT_NEAR(-(lp.real() + lm.real()) / (h * h), m->var_rate, 1e-4 * m->var_rate);
    }

    // Zone cells weigh 0, eps on a cell boundary, the jump range reaches
    // beyond it, and the intensity is the sum of the weights.
    const double elo = zone_edge(*m, kDx, -1), ehi = zone_edge(*m, kDx, 1);
    double sum = 0.0;
    for (double w : *m->weights) sum += w;
    EXPECT_NEAR(m->jump_intensity, sum, 1e-12 * sum);
    EXPECT_LT((m->kmin - 0.5) * kDx, -elo);
    EXPECT_GT((m->kmax + 0.5) * kDx, ehi);

    // Cell masses, intensity, compensator and small-jump variance against
    // Simpson integrals of the density written out in this test.
    const double xlo = (m->kmin - 0.5) * kDx, xhi = (m->kmax + 0.5) * kDx;
    for (int k = m->kmin; k <= m->kmax; k += 7) {
      const double a = (k - 0.5) * kDx, b = (k + 0.5) * kDx;
      // Zone cells hold no mass although the density there is positive, so they are not compared.
      // With elo = ehi = 0 neither condition can hold, and the centre cell is eligible too.
      if ((a > -elo && b < ehi) || (elo > 0 && std::fabs(k * kDx) < elo)) continue;
      const double ref = simpson(c.density, a, b, 200);
      EXPECT_NEAR((*m->weights)[k - m->kmin], ref, 1e-6 * ref + 1e-14) << "k=" << k;
    }
    const Density ex = [&](double y) { return (std::exp(y) - 1.0) * c.density(y); };
    // Second moment of the jumps inside (-e, 0) or (0, e): y = +-s^2 takes
    // the |y|^(1 - alpha) singularity at 0 out of the integrand.
    auto zone_var = [&](int sign, double e) {
      // With y = +-t^2, y^2 dy becomes 2 t^5 dt. For alpha = 1.5 the density grows like t^-5, so
      // the integrand stays bounded; t = 0 is handled apart because it would give 0 times
      // infinity.
      const Density f = [&](double t) {
        return t == 0.0 ? 0.0 : 2.0 * t * t * t * t * t * c.density(sign * t * t);
      };
      return simpson(f, 0, std::sqrt(e), 200000);
    };
    // A finite-variation side: every jump beyond the centre cell is a grid
    // jump, compensated on the grid (exp(x) a martingale of the discrete
    // jumps), the centre cell's jumps by the integral of e^y - 1 - y.
    auto grid_side = [&](int sign) {
      double d = 0.0;
      for (int k = sign; sign > 0 ? k <= m->kmax : k >= m->kmin; k += sign)
        d += (*m->weights)[k - m->kmin] * std::expm1(k * kDx);
      // Half the second moment stands for the integral of e^y - 1 - y, whose leading term is y^2 /
      // 2; the centre cell reaches only to |y| = 0.01.
      return d + 0.5 * zone_var(sign, 0.5 * kDx);
    };
    if (c.finite_var_minus) {
      EXPECT_NEAR(elo, 0.5 * kDx, 1e-15);
    }
    if (c.finite_var_plus) {
      EXPECT_NEAR(ehi, 0.5 * kDx, 1e-15);
    }
    double drift = 0.0;
    if (elo > 0) {
      drift = (c.finite_var_minus ? grid_side(-1) : simpson(ex, xlo, -elo, 200000)) +
              (c.finite_var_plus ? grid_side(1) : simpson(ex, ehi, xhi, 200000));
    } else if (xlo < 0 && xhi > 0) {
      // Splitting at 0 keeps the kink on an interval end: the Kou density is 3 just left of 0 and
      // 4 just right of it.
      drift = simpson(ex, xlo, 0, 200000) + simpson(ex, 0, xhi, 200000);
    } else {
      drift = simpson(ex, xlo, xhi, 200000);
    }
    // The added 1e-3 keeps an absolute tolerance of 1e-9 when the drift is close to zero.
    EXPECT_NEAR(m->jump_drift, drift, 1e-6 * (std::fabs(drift) + 1e-3));
    if (elo > 0) {
      // The diffusion stands for the small jumps of the infinite-variation
      // sides only.
      const double sv = (c.finite_var_minus ? 0.0 : zone_var(-1, elo)) +
                        (c.finite_var_plus ? 0.0 : zone_var(1, ehi));
      EXPECT_NEAR(m->diff_var, sv, 1e-5 * sv);
    } else {
      // Without a small-jump zone the diffusion is the model's own: 0.2 squared, from the
      // volatility given to Merton and Kou in cases().
      EXPECT_NEAR(m->diff_var, 0.04, 1e-15);
    }
  }
}

TEST(LevyMeasureTest, ParameterRefusalsCarryTheirMessages) {
  struct Refusal {
    std::function<Levy_measure *()> make;
    const char *text;
  };
  // The first entry breaks two rules, and its text fixes which is reported. In the terms of
  // cases() it has A = 50 and B about 50.2, so its right tail decays at only 0.2, too slowly for
  // e^x to be integrable.
  const Refusal refusals[] = {
      {[] { return new VG_measure(0.5, 0.1, 10.0, 0.0); },
       "Error: Error: etap <= 1!\n"},  // before dx
      {[] { return new VG_measure(-0.1, 0.2, 0.2, 0.0); }, "Error: dx <= 0\n"},
      {[] { return new TS_measure(2.0, 1.0, 10, 7, 1, 1, 0.01); },
       "Error: invalid parameter alphap\n"},
      {[] { return new TS_measure(0.0, 1.0, 10, 7, 1, 1, 0.01); },
       "Error: invalid parameter alphap\n"},
      {[] { return new TS_measure(0.5, 2.5, 10, 7, 1, 1, 0.01); },
       "Error: invalid parameter alpham\n"},
      {[] { return new TS_measure(0.5, 0.5, 1.0, 7, 1, 1, 0.01); }, "Error: lambdap <= 1!\n"},
      {[] { return new TS_measure(0.5, 0.5, 3.0, 0, 1, 1, 0.01); }, "Error: lambdam <= 0!\n"},
      {[] { return new TS_measure(0.5, 0.5, 3.0, 2, 0, 1, 0.01); }, "Error: cp <= 0!\n"},
      {[] { return new TS_measure(0.5, 0.5, 3.0, 2, 1, -1, 0.01); }, "Error: cm <= 0!\n"},
      {[] { return new Merton_measure(0, 0.1, 1, 0.2, -0.01); }, "Error: dx <= 0\n"},
      {[] { return new Kou_measure(1, 1.0, 5, 0.5, 0.2, 0.01); }, "Error: lambdap <= 1!\n"},
      {[] { return new Kou_measure(1, 3.0, 0.0, 0.5, 0.2, 0.01); }, "Error: lambdam <= 0!\n"},
      {[] { return new NIG_measure(-0.1, 0.2, -0.2, 0.01); },
       "Error: non-finite normal inverse Gaussian"},
  };
  for (const Refusal &r : refusals) {
    // Capturing has to start before make() runs, because the message is written during
    // construction.
    testing::internal::CaptureStderr();
    std::unique_ptr<Levy_measure> m(r.make());
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 matches only at the start, so text may be just the beginning of the
    // message, as in the NIG entry.
    EXPECT_EQ(err.rfind(r.text, 0), 0u) << err;
    EXPECT_EQ(m->status, 1) << r.text;
    EXPECT_FALSE(m->weights) << r.text;
  }
}

TEST(LevyMeasureTest, IntegratedNuOverAnEmptyRange) {
  std::unique_ptr<Levy_measure> ms[] = {
      std::unique_ptr<Levy_measure>(new NIG_measure(-0.1, 0.2, 0.2, 0.05)),
      std::unique_ptr<Levy_measure>(new TS_measure(0.5, 1.5, 10, 7, 0.5, 0.3, 0.05)),
      std::unique_ptr<Levy_measure>(new Kou_measure(1, 10, 5, 0.4, 0.2, 0.05)),
      std::unique_ptr<Levy_measure>(new Merton_measure(-0.1, 0.15, 0.5, 0.2, 0.05)),
      std::unique_ptr<Levy_measure>(new VG_measure(-0.14, 0.12, 0.2, 0.05))};
  // Entries follow the order of ms. The first three measures report the empty range and return
  // NaN; Merton and VG return 0 silently, which is what i < 3 separates below.
  const char *msgs[] = {"Error: in integrated_nu a>=b\n", "Error: in integrated_nu a>=b\n",
                        "Error: in function integrated_nu a must be less than b\n", "", ""};
  for (int i = 0; i < 5; i++) {
    ASSERT_EQ(ms[i]->status, 0);
    testing::internal::CaptureStderr();
    const double v = ms[i]->integrated_nu(0.3, 0.3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), msgs[i]);
    if (i < 3)
      EXPECT_TRUE(std::isnan(v));
    else
      EXPECT_EQ(v, 0.0);
  }
}

TEST(LevyMeasureTest, NigDensitySwitchesToItsAsymptoticForm) {
  // A = 400: A x reaches 600 at x = 1.5.
  NIG_measure m(1.0, 0.05, 0.2, 0.05);
  ASSERT_EQ(m.status, 0);
  // The two points lie on either side of the switch and only 2e-9 apart, so the density itself
  // barely changes and the ratio measures the mismatch between the two forms.
  const double below = m.nu(1.5 - 1e-9), above = m.nu(1.5 + 1e-9);
  EXPECT_TRUE(std::isfinite(above) && above > 0.0);
  EXPECT_NEAR(above / below, 1.0, 2e-3);
  // At x = 50 the exponent A x is 20000, far beyond the roughly 709 where exp overflows a double,
  // while the Bessel factor underflows to 0; their plain product would be NaN.
  EXPECT_TRUE(std::isfinite(m.nu(50.0)));
  EXPECT_TRUE(std::isfinite(m.jump_drift));
}
