// Extended first-passage model with zone intensities: the closed form of a
// single zone, the legs at the defaults against a finite-difference solve
// of the survival equation, the two inversion paths, maturities off the
// grids, and the model's domain.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "common/planning.h"
#include "mod/BLACK_COX_EXTENDED/BLACK_COX_EXTENDED_STDc/black_cox_extended_stdc.h"
#include "mod/BLACK_COX_EXTENDED/black_cox_extended.h"
#include "opt/STDc/STDc.h"
#include "tests/catalogue_lookup.h"

namespace {

struct Legs {
  double dl, pl, price;
};

// The survival u(t, x) = P(no default by t | start at x), x the log firm
// value relative to the moving levels in units of the volatility, solves
// u_t = u_xx/2 + theta u_x - lambda(x) u, u(0, .) = 1: Crank-Nicolson on
// [-12, 12] (two Rannacher half steps first), with the survival of the top
// and bottom zones at the ends. F(t) = 1 - u(t, 0) on the steps of 1/512;
// then the legs by the trapezoidal rule, the premium's accrual restarting at
// each quarter date.
Legs legs_by_finite_differences(double S0, double r, double sigma, double b,
                                const std::vector<double> &levels,
                                const std::vector<double> &lambda, double T, double Rc) {
  const double theta = (r - b - sigma * sigma / 2.0) / sigma;
  const double L = 12.0, dx = 0.02;
  const int nx = static_cast<int>(2 * L / dx) + 1;
  std::vector<double> x(nx), lam(nx), u(nx, 1.0);
  // The intensity of a node is its average over the node's cell, so that
  // levels between nodes cost O(dx^2), not O(dx).
  std::vector<double> edges;
  for (double level : levels) edges.push_back(std::log(level / S0) / sigma);
  auto zone_of = [&](double y) {
    int zone = 0;
    while (zone < static_cast<int>(edges.size()) && y < edges[zone]) zone++;
    return zone;
  };
  for (int i = 0; i < nx; i++) {
    x[i] = -L + i * dx;
    const int sub = 64;
    double s = 0.0;
    for (int k = 0; k < sub; k++) s += lambda[zone_of(x[i] - dx / 2 + (k + 0.5) * dx / sub)];
    lam[i] = s / sub;
  }
  const int per_year = 512;
  const int steps = static_cast<int>(std::lround(T * per_year));
  const double dt = 1.0 / per_year;
  const int centre = static_cast<int>(std::lround(L / dx));
  std::vector<double> F(steps + 1, 0.0);
  std::vector<double> lo(nx), di(nx), up(nx), rhs(nx);
  auto step = [&](double h, double w) {  // w = 1/2 Crank-Nicolson, 1 implicit
    const double a = 0.5 / (dx * dx), c = theta / (2 * dx);
    for (int i = 1; i < nx - 1; i++) {
      const double l = a - c, d = -2 * a - lam[i], p = a + c;
      const double Lu = l * u[i - 1] + d * u[i] + p * u[i + 1];
      rhs[i] = u[i] + (1 - w) * h * Lu;
      lo[i] = -w * h * l;
      di[i] = 1 - w * h * d;
      up[i] = -w * h * p;
    }
    const double top = u[nx - 1] * std::exp(-lam[nx - 1] * h);
    const double bottom = u[0] * std::exp(-lam[0] * h);
    rhs[1] -= lo[1] * bottom;
    rhs[nx - 2] -= up[nx - 2] * top;
    for (int i = 2; i < nx - 1; i++) {
      const double m = lo[i] / di[i - 1];
      di[i] -= m * up[i - 1];
      rhs[i] -= m * rhs[i - 1];
    }
    u[nx - 2] = rhs[nx - 2] / di[nx - 2];
    for (int i = nx - 3; i >= 1; i--) u[i] = (rhs[i] - up[i] * u[i + 1]) / di[i];
    u[0] = bottom;
    u[nx - 1] = top;
  };
  for (int k = 1; k <= steps; k++) {
    if (k == 1) {
      step(dt / 2, 1.0);
      step(dt / 2, 1.0);
    } else {
      step(dt, 0.5);
    }
    F[k] = 1.0 - u[centre];
  }
  double dl = 0.0, pl = 0.0;
  for (int k = 0; k < steps; k++) {
    const double t0 = k * dt, t1 = t0 + dt;
    const double e0 = std::exp(-r * t0), e1 = std::exp(-r * t1);
    dl += 0.5 * (e0 + e1) * (F[k + 1] - F[k]);
    // Accrual since the last quarter date, its left limit at a quarter date.
    const double q = std::floor(4.0 * t0 + 1e-9) / 4.0;
    const double a0 = (1 - r * (t0 - q)) * e0 * (1 - F[k]);
    const double a1 = (1 - r * (t1 - q)) * e1 * (1 - F[k + 1]);
    pl += 0.5 * dt * (a0 + a1);
  }
  dl *= 1.0 - Rc;
  return {dl, pl, dl / pl};
}

class BlackCoxTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    BLACK_COX_EXTENDED_model.init = 0;
    ASSERT_EQ(BLACK_COX_EXTENDED_Init(&BLACK_COX_EXTENDED_model), 0);
    STDc_CreditDefaultSwap.init = 0;
    STDc_CreditDefaultSwap.Init(&STDc_CreditDefaultSwap, &BLACK_COX_EXTENDED_model);
  }
  void TearDown() override { free_quorvel_model(&BLACK_COX_EXTENDED_model); }
  static VAR *mod() { return BLACK_COX_EXTENDED_model.ModelParams; }
  static VAR *opt() { return STDc_CreditDefaultSwap.OptionParams; }
  static Legs run(int key, int *status = nullptr) {
    PricingMethod &met = BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure;
    met.init = 0;
    met.Init(&met, &STDc_CreditDefaultSwap);
    par_value<int>(met, "Inversion method") = key;
    for (const char *r : {"Default Leg", "Premium Leg", "Price"}) res_value<double>(met, r) = -777;
    const int s = met.Compute(opt(), mod(), &met);
    if (status != nullptr)
      *status = s;
    else
      EXPECT_EQ(s, 0);
    return {res_value<double>(met, "Default Leg"), res_value<double>(met, "Premium Leg"),
            res_value<double>(met, "Price")};
  }
  static void set_vector(const char *label, std::vector<double> values) {
    KovaVect *&v = par_value<KovaVect *>(BLACK_COX_EXTENDED_model, label);
    kova_vect_free(&v);
    v = kova_vect_create_from_ptr(static_cast<int>(values.size()), values.data());
  }
  static Legs reference(double T) {
    const double r = std::log(1.1);
    return legs_by_finite_differences(100.0, r, 0.2, 0.1, {95.0, 85.0}, {0.05, 0.2, 0.3}, T, 0.4);
  }
};

// One intensity and no level: F(t) = 1 - e^{-lambda t} and the default leg
// (1 - Rc) lambda/(lambda + r) (1 - e^{-(lambda + r)T}), on both paths.
TEST_F(BlackCoxTest, SingleZoneClosedForm) {
  set_vector("Barrier", {});
  set_vector("Default intensities", {0.1});
  const double lambda = 0.1, r = std::log(1.1), Rc = 0.4;
  BlackCoxTransformParams P{1, mod()[BLACK_COX_EXTENDED_INTENSITIES].Vvalue.V_VECT, 0.0, 0.0, {}};
  const dcomplex f = laplace_ext_parasian_cdf(dcomplex{0.7, 0.3}, &P);
  const std::complex<double> p(0.7, 0.3), expected = 1.0 / p - 1.0 / (p + lambda);
  EXPECT_NEAR(f.r, expected.real(), 1e-14);
  EXPECT_NEAR(f.i, expected.imag(), 1e-14);
  for (double T : {1.0, 5.0, 12.0})
    for (int key : {BLACK_COX_EULER, BLACK_COX_FFT}) {
      opt()[STDC_MATURITY].Vvalue.V_DOUBLE = T;
      const Legs legs = run(key);
      const double dl = (1 - Rc) * lambda / (lambda + r) * (1 - std::exp(-(lambda + r) * T));
      EXPECT_NEAR(legs.dl, dl, 1e-4) << T << " " << key;
    }
}

// The defaults (three zones, T = 5): the FFT path against the
// finite-difference solve, the Euler path against the FFT path;
// "Nb of Payements" changes nothing.
TEST_F(BlackCoxTest, DefaultsAgainstFiniteDifferences) {
  const Legs fft = run(BLACK_COX_FFT);
  const Legs euler = run(BLACK_COX_EULER);
  const Legs ref = reference(5.0);
  EXPECT_NEAR(fft.dl, ref.dl, 2e-4);
  EXPECT_NEAR(fft.pl, ref.pl, 1e-3);
  EXPECT_NEAR(fft.price, ref.price, 1e-3 * ref.price);
  EXPECT_NEAR(euler.dl, fft.dl, 1e-4);
  EXPECT_NEAR(euler.pl, fft.pl, 1e-3);
  EXPECT_NEAR(euler.price, fft.price, 1e-4);
  opt()[STDC_NB_OF_PAYMENTS].Vvalue.V_INT = 12;
  const Legs monthly = run(BLACK_COX_FFT);
  EXPECT_EQ(monthly.price, fft.price);
  EXPECT_EQ(monthly.dl, fft.dl);
}

// A firm value below every level starts in the last zone; a maturity off
// both grids (2.3 years) still gets results, near the solve's; above 10
// years both keys take the Euler path.
TEST_F(BlackCoxTest, StartingZoneAndMaturities) {
  mod()[BLACK_COX_EXTENDED_SPOT].Vvalue.V_DOUBLE = 80.0;
  const Legs low = run(BLACK_COX_FFT);
  const Legs low_ref = legs_by_finite_differences(80.0, std::log(1.1), 0.2, 0.1, {95.0, 85.0},
                                                  {0.05, 0.2, 0.3}, 5.0, 0.4);
  EXPECT_NEAR(low.price, low_ref.price, 1e-3 * low_ref.price);
  mod()[BLACK_COX_EXTENDED_SPOT].Vvalue.V_DOUBLE = 100.0;
  opt()[STDC_MATURITY].Vvalue.V_DOUBLE = 2.3;
  const Legs ref = reference(2.3);
  for (int key : {BLACK_COX_EULER, BLACK_COX_FFT}) {
    const Legs legs = run(key);
    EXPECT_NEAR(legs.price, ref.price, 2e-3 * ref.price) << key;
    EXPECT_NEAR(legs.dl, ref.dl, 2e-4) << key;
  }
  opt()[STDC_MATURITY].Vvalue.V_DOUBLE = 12.0;
  const Legs a = run(BLACK_COX_EULER), b = run(BLACK_COX_FFT);
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(a.pl, b.pl);
}

// The domain: one level fewer than intensities, levels decreasing, a
// volatility above 0; a direct call with a mismatch is refused as well.
TEST_F(BlackCoxTest, Domain) {
  Planning p{};
  EXPECT_EQ(BLACK_COX_EXTENDED_model.Check(-1, &p, &BLACK_COX_EXTENDED_model), 0);
  set_vector("Barrier", {85.0, 95.0});
  EXPECT_NE(BLACK_COX_EXTENDED_model.Check(-1, &p, &BLACK_COX_EXTENDED_model), 0);
  set_vector("Barrier", {95.0});
  EXPECT_NE(BLACK_COX_EXTENDED_model.Check(-1, &p, &BLACK_COX_EXTENDED_model), 0);
  int status = 0;
  run(BLACK_COX_FFT, &status);
  EXPECT_EQ(status, COMPUTATION_FAILED);
  set_vector("Barrier", {95.0, 85.0});
  mod()[BLACK_COX_EXTENDED_VOLATILITY].Vvalue.V_DOUBLE = 0.0;
  EXPECT_NE(BLACK_COX_EXTENDED_model.Check(-1, &p, &BLACK_COX_EXTENDED_model), 0);
}

}  // namespace
