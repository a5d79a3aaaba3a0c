// The Stein-Stein closed forms: the mean variance and the correction
// integral against quadrature of their defining integrals, the
// decomposition's limits (no correlation, delta as the derivative of the
// price), both approximations against a conditional Monte Carlo of the
// model and against its exact Fourier price, put-call parity and the
// refusals through the records.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/STEIN1D/STEIN1D_STD/stein1d_std.h"
#include "mod/STEIN1D/stein1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

OuSvInputs inputs(double K = 100.0, double T = 1.0, double rho = 0.5, bool put = false) {
  OuSvInputs in;
  in.S0 = 100.0, in.K = K, in.T = T, in.r = std::log(1.1), in.q = 0.0;
  in.V0 = 0.2, in.kappa = 2.0, in.theta = 0.25, in.nu = 0.2, in.rho = rho, in.put = put;
  return in;
}

// Mean and variance of the volatility at time s.
double ou_mean(const OuSvInputs &in, double s) {
  return in.theta + (in.V0 - in.theta) * std::exp(-in.kappa * s);
}
double ou_var(const OuSvInputs &in, double s) {
  return in.nu * in.nu * (1.0 - std::exp(-2.0 * in.kappa * s)) / (2.0 * in.kappa);
}

// Simpson's rule on [a, b] with n (even) intervals.
template <class F>
double simpson(F f, double a, double b, int n) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; i++) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
  return sum * h / 3.0;
}

TEST(Stein1dClosedForms, MeanVarianceAndCorrectionMatchTheirIntegrals) {
  for (const OuSvInputs &base : {inputs(), inputs(100.0, 0.3), inputs(100.0, 3.0)}) {
    for (double V0 : {0.2, 0.05, 0.4}) {
      OuSvInputs in = base;
      in.V0 = V0;
      const double T = in.T;
      const double mean_var = simpson(
          [&](double s) { return ou_mean(in, s) * ou_mean(in, s) + ou_var(in, s); }, 0.0, T, 400);
      EXPECT_NEAR(stein_mean_variance(T, in.V0, in.kappa, in.theta, in.nu), mean_var / T, 1e-10);
      // To first order in nu the correction integral is
      // int_0^T int_s^T E[sigma_s] E[sigma_u] e^{-kappa (u - s)} du ds.
      in.nu = 1e-4;
      const double lambda = simpson(
          [&](double s) {
            return simpson(
                [&](double u) {
                  const double c = std::exp(-in.kappa * (u - s));
                  return ou_mean(in, s) * ou_mean(in, u) * c;
                },
                s, T, 200);
          },
          0.0, T, 200);
      EXPECT_NEAR(stein_alos_lambda(T, in.V0, in.kappa, in.theta, in.nu), lambda, 1e-9)
          << "T=" << T << " V0=" << V0;
    }
  }
}

TEST(Stein1dClosedForms, MeanVarianceFromTheLongRunLevel) {
  for (double T : {0.1, 1.0, 5.0}) {
    OuSvInputs in = inputs(100.0, T);
    in.V0 = in.theta;
    const double k = in.kappa, nu2 = in.nu * in.nu;
    EXPECT_NEAR(stein_mean_variance(T, in.V0, k, in.theta, in.nu),
                in.theta * in.theta +
                    nu2 * (2.0 * k * T - 1.0 + std::exp(-2.0 * k * T)) / (4.0 * k * k * T),
                1e-14);
  }
}

// Without correlation the decomposition is the Black-Scholes price and
// delta at the mean volatility; a put satisfies put-call parity.
TEST(Stein1dAlos, NoCorrelationIsBlackScholesAndParityHolds) {
  for (double K : {80.0, 100.0, 125.0}) {
    for (double q : {0.0, 0.03}) {
      OuSvInputs call = inputs(K, 1.0, 0.0), put = inputs(K, 1.0, 0.0, true);
      call.q = put.q = q;
      const double sbar =
          std::sqrt(stein_mean_variance(call.T, call.V0, call.kappa, call.theta, call.nu));
      double p, d, bp, bd;
      ASSERT_EQ(ApAlosStein(call, &p, &d), 0);
      kova_cf_call_bs(100.0, K, 1.0, call.r, q, sbar, &bp, &bd);
      EXPECT_NEAR(p, bp, 1e-12);
      EXPECT_NEAR(d, bd, 1e-12);
      ASSERT_EQ(ApAlosStein(put, &p, &d), 0);
      kova_cf_put_bs(100.0, K, 1.0, call.r, q, sbar, &bp, &bd);
      EXPECT_NEAR(p, bp, 1e-12);
      EXPECT_NEAR(d, bd, 1e-12);
    }
  }
  for (double rho : {-0.7, 0.5}) {
    for (double q : {0.0, 0.04}) {
      OuSvInputs call = inputs(110.0, 2.0, rho), put = inputs(110.0, 2.0, rho, true);
      call.q = put.q = q;
      double c, dc, p, dp;
      ASSERT_EQ(ApAlosStein(call, &c, &dc), 0);
      ASSERT_EQ(ApAlosStein(put, &p, &dp), 0);
      EXPECT_NEAR(c - p, 100.0 * std::exp(-q * 2.0) - 110.0 * std::exp(-call.r * 2.0), 1e-11);
      EXPECT_NEAR(dc - dp, std::exp(-q * 2.0), 1e-12);
    }
  }
}

// The delta of either approximation is the derivative in S0 of its price.
TEST(Stein1dApproximations, DeltaIsTheDerivativeOfThePrice) {
  for (auto method : {ApAlosStein, ApAntonelliScarlattiStein}) {
    for (double K : {85.0, 100.0, 120.0}) {
      for (double rho : {-0.6, 0.0, 0.5}) {
        OuSvInputs in = inputs(K, 1.0, rho);
        in.q = 0.02;
        // The second expansion's delta leaves out the derivative of its
        // term of second order in nu: keep that term small.
        if (method == ApAntonelliScarlattiStein) in.nu = 0.05;
        double p, d, up, dn, unused;
        ASSERT_EQ(method(in, &p, &d), 0);
        const double h = 1e-3;
        in.S0 = 100.0 + h;
        ASSERT_EQ(method(in, &up, &unused), 0);
        in.S0 = 100.0 - h;
        ASSERT_EQ(method(in, &dn, &unused), 0);
        const double fd = (up - dn) / (2.0 * h);
        const double tol = method == ApAlosStein ? 1e-7 : 2e-3;
        EXPECT_NEAR(d, fd, tol) << "K=" << K << " rho=" << rho;
      }
    }
  }
}

// Conditional Monte Carlo of the model: the volatility is simulated
// exactly on a grid; given its path the log-price is normal after the part
// of the asset noise correlated with the volatility noise has shifted the
// spot, so each path contributes a Black-Scholes price. The spot's shift,
// of mean 1, is the control variate.
void stein_mc(const OuSvInputs &in, int paths, int steps, double *mean, double *se) {
  std::mt19937_64 gen(12345);
  std::normal_distribution<double> z;
  const double h = in.T / steps, e = std::exp(-in.kappa * h);
  const double sd = in.nu * std::sqrt((1.0 - e * e) / (2.0 * in.kappa));
  double sv = 0.0, sx = 0.0, svv = 0.0, sxx = 0.0, svx = 0.0;
  for (int p = 0; p < paths; p++) {
    // I = int sigma^2 dt and L = int sigma dt by the trapezoidal rule; the
    // Ito integral int sigma dW2 from the dynamics of sigma^2 / 2.
    double sig = in.V0, I = 0.0, L = 0.0;
    for (int k = 0; k < steps; k++) {
      const double next = in.theta + (sig - in.theta) * e + sd * z(gen);
      I += 0.5 * (sig * sig + next * next) * h;
      L += 0.5 * (sig + next) * h;
      sig = next;
    }
    const double J = (0.5 * (sig * sig - in.V0 * in.V0) - 0.5 * in.nu * in.nu * in.T -
                      in.kappa * in.theta * L + in.kappa * I) /
                     in.nu;
    const double shift = std::exp(in.rho * J - 0.5 * in.rho * in.rho * I);
    const double vol = std::sqrt((1.0 - in.rho * in.rho) * I / in.T);
    const double v = in.put ? kova_bs_put(in.S0 * shift, in.K, in.T, in.r, in.q, vol)
                            : kova_bs_call(in.S0 * shift, in.K, in.T, in.r, in.q, vol);
    sv += v, sx += shift, svv += v * v, sxx += shift * shift, svx += v * shift;
  }
  const double n = paths, mv = sv / n, mx = sx / n;
  const double cvv = svv / n - mv * mv, cxx = sxx / n - mx * mx, cvx = svx / n - mv * mx;
  const double beta = cxx > 0.0 ? cvx / cxx : 0.0;
  *mean = mv - beta * (mx - 1.0);
  *se = std::sqrt(std::fmax(cvv - beta * cvx, 0.0) / (n - 1.0));
}

// The decomposition's correction is odd in rho: price(rho) - price(-rho)
// against the same difference of the simulation, to first order in nu.
// The second expansion against the simulated price itself (its main term
// on a variance short by rho^2 V would be off by about 1).
TEST(Stein1dApproximations, AgreeWithConditionalMonteCarlo) {
  for (double K : {90.0, 100.0, 115.0}) {
    double mc[2], se[2], alos[2], as[2], d;
    for (int i = 0; i < 2; i++) {
      OuSvInputs in = inputs(K, 1.0, i == 0 ? -0.5 : 0.5);
      in.nu = 0.05, in.q = 0.03;
      stein_mc(in, 20000, 100, &mc[i], &se[i]);
      ASSERT_EQ(ApAlosStein(in, &alos[i], &d), 0);
      ASSERT_EQ(ApAntonelliScarlattiStein(in, &as[i], &d), 0);
      EXPECT_NEAR(as[i], mc[i], 4.0 * se[i] + 0.03) << "K=" << K << " rho=" << in.rho;
    }
    EXPECT_NEAR(alos[0] - alos[1], mc[0] - mc[1], 4.0 * std::hypot(se[0], se[1]) + 0.005)
        << "K=" << K;
  }
  OuSvInputs put = inputs(95.0, 2.0, -0.7, true);
  put.nu = 0.1;
  double mc, se, as, d;
  stein_mc(put, 20000, 100, &mc, &se);
  ASSERT_EQ(ApAntonelliScarlattiStein(put, &as, &d), 0);
  EXPECT_NEAR(as, mc, 4.0 * se + 0.03);
}

// The model's exact price by its characteristic function: with
// x = ln S_T, E[exp(i u x)] = exp(i u ln S0 + A + B sigma0 + C sigma0^2),
// where A, B, C solve (in the time to maturity, from 0)
//   C' = (phi^2 - phi)/2 - 2 kappa C + 2 nu^2 C^2 + 2 rho nu phi C,
//   B' = 2 kappa theta C - kappa B + 2 nu^2 B C + rho nu phi B,
//   A' = (r - q) phi + kappa theta B + nu^2 B^2/2 + nu^2 C,   phi = i u,
// integrated here by RK4, and the call by the Gil-Pelaez inversion of the
// two probabilities (the midpoint rule on [0, 100]).
std::complex<double> stein_chf(const OuSvInputs &in, std::complex<double> u) {
  using C = std::complex<double>;
  const C phi = C(0, 1) * u;
  const double k = in.kappa, th = in.theta, nu = in.nu, rho = in.rho;
  const auto f = [&](const C y[3], C d[3]) {
    d[2] = 0.5 * (phi * phi - phi) - 2.0 * k * y[2] + 2.0 * nu * nu * y[2] * y[2] +
           2.0 * rho * nu * phi * y[2];
    d[1] = 2.0 * k * th * y[2] - k * y[1] + 2.0 * nu * nu * y[1] * y[2] + rho * nu * phi * y[1];
    d[0] = (in.r - in.q) * phi + k * th * y[1] + 0.5 * nu * nu * y[1] * y[1] + nu * nu * y[2];
  };
  C y[3] = {0.0, 0.0, 0.0};
  const int n = 100;
  const double h = in.T / n;
  for (int s = 0; s < n; s++) {
    C k1[3], k2[3], k3[3], k4[3], t[3];
    f(y, k1);
    for (int i = 0; i < 3; i++) t[i] = y[i] + 0.5 * h * k1[i];
    f(t, k2);
    for (int i = 0; i < 3; i++) t[i] = y[i] + 0.5 * h * k2[i];
    f(t, k3);
    for (int i = 0; i < 3; i++) t[i] = y[i] + h * k3[i];
    f(t, k4);
    for (int i = 0; i < 3; i++) y[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
  }
  return std::exp(phi * std::log(in.S0) + y[0] + y[1] * in.V0 + y[2] * in.V0 * in.V0);
}

double stein_exact_call(const OuSvInputs &in) {
  using C = std::complex<double>;
  const double k = std::log(in.K);
  const C F = stein_chf(in, C(0, -1));
  const int n = 1000;
  const double du = 100.0 / n;
  double P1 = 0.0, P2 = 0.0;
  for (int j = 0; j < n; j++) {
    const double u = (j + 0.5) * du;
    const C e = std::exp(C(0, -u * k)) / C(0, u);
    P1 += (e * stein_chf(in, C(u, -1)) / F).real() * du;
    P2 += (e * stein_chf(in, C(u, 0))).real() * du;
  }
  P1 = 0.5 + P1 / M_PI;
  P2 = 0.5 + P2 / M_PI;
  return in.S0 * std::exp(-in.q * in.T) * P1 - in.K * std::exp(-in.r * in.T) * P2;
}

// The exact price agrees with the conditional simulation, also where the
// volatility of volatility is large against the volatility (the model's
// defaults: sigma0 = theta = 0.01, nu = 0.2, where it gives the call
// 9.39732 and the put 0.30641).
TEST(Stein1dExact, FourierPriceAgreesWithTheSimulation) {
  for (const bool defaults : {false, true}) {
    OuSvInputs in = inputs(105.0, 1.0, -0.4);
    if (defaults) {
      in = inputs(100.0, 1.0, 0.5);
      in.V0 = in.theta = 0.01;
    }
    double mc, se;
    stein_mc(in, 20000, 100, &mc, &se);
    EXPECT_NEAR(stein_exact_call(in), mc, 4.0 * se + 0.005) << defaults;
  }
  OuSvInputs in = inputs(100.0, 1.0, 0.5);
  in.V0 = in.theta = 0.01;
  EXPECT_NEAR(stein_exact_call(in), 9.39732, 1e-4);
}

// Both expansions are exact to their order in nu: the decomposition to the
// first (its error falls like nu^2), the second expansion to the second in
// nu and the first in rho (its error falls like nu^2 with correlation, like
// nu^3 without). At the model's defaults (nu twenty times the volatility
// level) the same orders leave the decomposition 0.106 above and the second
// expansion 0.078 below the exact price 9.3973: their own limits there.
TEST(Stein1dApproximations, ErrorsShrinkWithTheOrderOfTheExpansion) {
  const struct {
    int (*method)(const OuSvInputs &, double *, double *);
    double rho, fall;
  } cases[] = {{ApAlosStein, 0.5, 3.0},
               {ApAlosStein, 0.0, 3.0},
               {ApAntonelliScarlattiStein, 0.5, 3.0},
               {ApAntonelliScarlattiStein, 0.0, 6.0}};
  for (const auto &c : cases) {
    double err[2];
    const double nus[2] = {0.1, 0.05};
    for (int i = 0; i < 2; i++) {
      OuSvInputs in = inputs(100.0, 1.0, c.rho);
      in.nu = nus[i];
      double p, d;
      ASSERT_EQ(c.method(in, &p, &d), 0);
      err[i] = std::fabs(p - stein_exact_call(in));
    }
    EXPECT_LT(err[1], err[0] / c.fall) << (c.method == ApAlosStein) << " rho " << c.rho;
    EXPECT_LT(err[1], 0.02);
  }
}

// The decomposition's correction is the same for the call and the put; on
// the model's volatility level (0.01) a vol of vol of 0.1 or less makes it
// larger than the put's Black-Scholes price, which it turned negative
// (-0.0104 where the exact put is 0.0105): refused there, priced within the
// bounds at the defaults.
TEST(Stein1dAlos, CorrectionBeyondTheOutOfTheMoneyPriceIsRefused) {
  for (double nu : {0.05, 0.1, 0.2}) {
    SCOPED_TRACE(nu);
    OuSvInputs put = inputs(100.0, 1.0, 0.5, true);
    put.V0 = put.theta = 0.01;
    put.nu = nu;
    OuSvInputs call = put;
    call.put = false;
    const double exact_put = stein_exact_call(call) - 100.0 + 100.0 * std::exp(-put.r);
    double p = -7, d = -7;
    testing::internal::CaptureStdout();
    const int st = ApAlosStein(put, &p, &d);
    const std::string said = testing::internal::GetCapturedStdout();
    if (nu < 0.15) {
      EXPECT_EQ(st, COMPUTATION_FAILED);
      EXPECT_NE(said.find("does not hold for these inputs"), std::string::npos);
      EXPECT_EQ(p, -7);
      EXPECT_GT(exact_put, 0.0);
    } else {
      ASSERT_EQ(st, 0);
      EXPECT_GT(p, 0.0);
      EXPECT_LT(p, 100.0 * std::exp(-put.r));
    }
  }
}

TEST(Stein1dAntonelliScarlatti, ParityAndTheBlackScholesDeltaWithoutCorrelation) {
  for (double K : {80.0, 100.0, 130.0}) {
    for (double rho : {-0.9, 0.0, 0.4}) {
      OuSvInputs call = inputs(K, 1.5, rho), put = inputs(K, 1.5, rho, true);
      call.q = put.q = 0.03;
      double c, dc, p, dp;
      ASSERT_EQ(ApAntonelliScarlattiStein(call, &c, &dc), 0);
      ASSERT_EQ(ApAntonelliScarlattiStein(put, &p, &dp), 0);
      EXPECT_NEAR(c - p, 100.0 * std::exp(-0.03 * 1.5) - K * std::exp(-call.r * 1.5), 1e-11);
      if (rho == 0.0) {
        // The integrated variance is the decomposition's mean variance times T.
        const double vol =
            std::sqrt(stein_mean_variance(1.5, call.V0, call.kappa, call.theta, call.nu));
        double bp, bd;
        kova_cf_call_bs(100.0, K, 1.5, call.r, 0.03, vol, &bp, &bd);
        EXPECT_NEAR(dc, bd, 1e-12);
      }
    }
  }
  // A correlation of 1 keeps the whole variance: still a price.
  OuSvInputs in = inputs(100.0, 1.0, 1.0);
  double p = 0, d = 0;
  EXPECT_EQ(ApAntonelliScarlattiStein(in, &p, &d), 0);
  EXPECT_GT(p, 0.0);
}

class Stein1dRecords : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(STEIN1D_model, {&STD_CallEuro, &STD_PutEuro, &STD_DigitEuro});
    reset_methods(STEIN1D_STD_methods, &STD_CallEuro);
  }
  static double &param(const char *label) { return model_par<double>(STEIN1D_model, label); }
};

TEST_F(Stein1dRecords, ParametersMenuAndChecks) {
  EXPECT_STREQ(STEIN1D_model.ModelParams[OUSV_MEAN_REVERSION].Vname, "Mean Reversion");
  EXPECT_EQ(param("Mean Reversion"), 2.0);
  EXPECT_NE(find_method(STEIN1D_STD_methods, "AP_Alos_Stein"), nullptr);
  EXPECT_NE(find_method(STEIN1D_STD_methods, "AP_AntonelliScarlatti_Stein"), nullptr);
  for (PricingMethod **m = STEIN1D_STD_methods; *m != nullptr; m++) {
    EXPECT_EQ((*m)->ChkOpt(&STD_CallEuro, &STEIN1D_model), 0);
    EXPECT_EQ((*m)->ChkOpt(&STD_PutEuro, &STEIN1D_model), 0);
    EXPECT_NE((*m)->ChkOpt(&STD_DigitEuro, &STEIN1D_model), 0);
  }
  EXPECT_EQ(STEIN1D_STD_ChkMix(&STD_CallEuro, &STEIN1D_model), 0);
  param("Current Date") = STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(STEIN1D_STD_ChkMix(&STD_CallEuro, &STEIN1D_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
}

TEST_F(Stein1dRecords, ZeroVolatilityOfVolatilityIsRefused) {
  param("Volatility of Vt") = 0.0;
  for (PricingMethod **m = STEIN1D_STD_methods; *m != nullptr; m++) {
    (*m)->Res[RES_PRICE].Vvalue.V_DOUBLE = -7.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ((*m)->Compute(STD_PutEuro.OptionParams, STEIN1D_model.ModelParams, *m), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BLACK-SHOLES MODEL\n\n\n");
    EXPECT_EQ((*m)->Res[RES_PRICE].Vvalue.V_DOUBLE, -7.0);
  }
  param("Volatility of Vt") = 0.2;
  param("Mean Reversion") = 0.0;
  for (PricingMethod **m = STEIN1D_STD_methods; *m != nullptr; m++) {
    testing::internal::CaptureStdout();
    EXPECT_EQ((*m)->Compute(STD_CallEuro.OptionParams, STEIN1D_model.ModelParams, *m), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
  }
}

TEST_F(Stein1dRecords, DefaultsPriceThroughTheRecords) {
  for (PricingMethod **m = STEIN1D_STD_methods; *m != nullptr; m++) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      ASSERT_EQ((*m)->Compute(o->OptionParams, STEIN1D_model.ModelParams, *m), 0);
      EXPECT_TRUE(std::isfinite((*m)->Res[RES_PRICE].Vvalue.V_DOUBLE));
      EXPECT_GT((*m)->Res[RES_PRICE].Vvalue.V_DOUBLE, 0.0);
    }
  }
}

}  // namespace
