// The Black-Scholes model with a default intensity and its counterparty
// adjustments: the records, the approximation against a quadrature of
// closed-form exposures, and the branching estimator against its limits and
// a quadrature of its one-generation expectation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs1d_default_stdr.h"
#include "mod/BS1D_DEFAULT/bs1d_default.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

extern Model *models_r[];
extern Pricing *pricings_r[];

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

TEST(Bs1dDefaultRecords, ModelPricingAndMethods) {
  InitErrorMsg();
  BS1D_DEFAULT_model.init = 0;
  BS1D_DEFAULT_Init(&BS1D_DEFAULT_model);
  EXPECT_STREQ(BS1D_DEFAULT_model.Name, "bs1d_default");
  EXPECT_EQ(BS1D_DEFAULT_model.nvar, BS1D_DEFAULT_NVAR);
  const char *names[] = {"Spot",          "Interest Rate",
                         "Volatility",    "Default Intensity",
                         "Recovery Rate", "Counterparty Provision"};
  EXPECT_EQ(labels(model_entries(BS1D_DEFAULT_model)),
            std::vector<std::string>(std::begin(names), std::end(names)));
  EXPECT_EQ(find_model(models_r, "BS1D_DEFAULT"), &BS1D_DEFAULT_model);
  EXPECT_EQ(find_pricing(pricings_r, "BS1D_DEFAULT_STDr"), &BS1D_DEFAULT_STDr_pricing);
  EXPECT_EQ(find_method(BS1D_DEFAULT_STDr_methods, "MC_Branch_HLabordere"),
            &BS1D_DEFAULT_STDr_MC_Branch_HLabordere);
  EXPECT_EQ(find_method(BS1D_DEFAULT_STDr_methods, "AP_CVABenTaaritLapeyre"),
            &BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre);

  for (Option **o = STDr_family; *o != nullptr; o++) {
    EXPECT_EQ(BS1D_DEFAULT_STDr_MC_Branch_HLabordere.ChkOpt(*o, &BS1D_DEFAULT_model) == 0,
              std::strcmp((*o)->Name, "CVA") == 0);
    EXPECT_EQ(BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre.ChkOpt(*o, &BS1D_DEFAULT_model) == 0,
              std::strcmp((*o)->Name, "CVA_CallEuro") == 0);
  }
  double norm = 0;
  for (double a : BS1D_DEFAULT_BRANCH_COEF) norm += std::fabs(a);
  EXPECT_NEAR(norm, 1.7796, 1e-12);
}

// The exposure at time t is the call whose total variance is sigma^2 t, so
// the adjustment is (1 - R) times its integral against the default density.
double cva_quadrature(double S0, double r, double sigma, double beta, double R, double T,
                      double K) {
  const int n = 4000;  // Simpson
  double s = 0;
  for (int i = 0; i <= n; i++) {
    const double t = T * i / n;
    const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    const double e = t == 0 ? std::fmax(S0 - K * std::exp(-r * T), 0.0)
                            : kova_bs_call(S0, K, T, r, 0.0, sigma * std::sqrt(t / T));
    s += w * beta * std::exp(-beta * t) * e;
  }
  return (1 - R) * s * T / (3 * n);
}

TEST(Bs1dDefaultApprox, MatchesTheQuadratureAndItsLimits) {
  struct Case {
    double S0, r, sigma, beta, R, T, K;
  } cases[] = {{100, 0.05, 0.2, 0.03, 0.4, 1, 100},
               {100, 0.02, 0.35, 0.2, 0.3, 3, 110},
               {80, 0.0, 0.25, 0.1, 0.5, 2, 70}};
  for (const Case &c : cases) {
    const double a = bs1d_default_cva_approx(c.S0, c.r, c.sigma, c.beta, c.R, c.T, c.K, 10000);
    EXPECT_NEAR(a, cva_quadrature(c.S0, c.r, c.sigma, c.beta, c.R, c.T, c.K), 2e-3 * a) << c.K;
  }
  EXPECT_EQ(bs1d_default_cva_approx(100, 0.05, 0.2, 0.0, 0.4, 1, 100, 1000), 0.0);
  EXPECT_EQ(bs1d_default_cva_approx(100, 0.05, 0.2, 0.03, 1.0, 1, 100, 1000), 0.0);
  EXPECT_EQ(bs1d_default_cva_approx(100, 0.05, 0.2, 0.03, 0.4, 1, 100, 1), 0.0);
  // Two dates: one interval [0, T].
  const double two = bs1d_default_cva_approx(100, 0.05, 0.2, 0.03, 0.4, 1, 100, 2);
  EXPECT_TRUE(std::isfinite(two));
  EXPECT_GT(two, 0.0);
  // Deep in the money: the forward exposure.
  const double S0 = 300, K = 50, r = 0.05, beta = 0.05, R = 0.4, T = 2;
  EXPECT_NEAR(bs1d_default_cva_approx(S0, r, 0.2, beta, R, T, K, 10000),
              (1 - R) * (1 - std::exp(-beta * T)) * (S0 - K * std::exp(-r * T)), 1e-6);
}

// The method takes 60 integration dates at least: there the first-order
// rule lies within 5% of the quadrature (volatilities 0.2 to 0.35,
// maturities 1 to 3, an out-of-the-money strike); 59 are refused with the
// range, the default taken.
TEST(Bs1dDefaultApprox, FewestIntegrationDatesResolveTheExposure) {
  InitErrorMsg();
  struct Case {
    double S0, r, sigma, beta, R, T, K;
  } cases[] = {{100, 0.05, 0.2, 0.03, 0.4, 1, 100}, {100, 0.02, 0.35, 0.2, 0.3, 3, 110}};
  for (const Case &c : cases) {
    const double q = cva_quadrature(c.S0, c.r, c.sigma, c.beta, c.R, c.T, c.K);
    EXPECT_NEAR(bs1d_default_cva_approx(c.S0, c.r, c.sigma, c.beta, c.R, c.T, c.K, 60), q, 0.05 * q)
        << c.K;
  }
  BS1D_DEFAULT_model.init = 0;
  BS1D_DEFAULT_Init(&BS1D_DEFAULT_model);
  Option *opt = nullptr;
  for (Option **o = STDr_family; *o != nullptr; o++)
    if (std::strcmp((*o)->Name, "CVA_CallEuro") == 0) opt = *o;
  ASSERT_NE(opt, nullptr);
  opt->init = 0;
  opt->Init(opt, &BS1D_DEFAULT_model);
  PricingMethod &met = BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre;
  EXPECT_EQ(run_named(met, opt, BS1D_DEFAULT_model, {{"Numbers of Integration Steps", 59}}).status,
            COMPUTATION_FAILED);
  EXPECT_EQ(run_named(met, opt, BS1D_DEFAULT_model, {{"Numbers of Integration Steps", 60}}).status,
            0);
  EXPECT_EQ(run_named(met, opt, BS1D_DEFAULT_model).status, 0);
}

BranchingInputs inputs(bool provision) {
  BranchingInputs in;
  in.S0 = 100, in.r = 0.05, in.sigma = 0.2, in.beta = 0.03, in.R = 0.4, in.T = 1, in.K = 100;
  in.provision = provision, in.generator = 0, in.M = 12;
  return in;
}

TEST(Bs1dDefaultBranching, TinyMaturityGivesTheSignOfTheTerminalSpot) {
  InitErrorMsg();
  for (bool provision : {false, true}) {
    BranchingInputs in = inputs(provision);
    in.T = 1e-4;
    in.K = 100.1;
    in.M = 14;
    double cva = 0;
    ASSERT_EQ(bs1d_default_branching_cva(in, &cva), 0);
    const double d = (std::log(in.K / in.S0) - (in.r - 0.5 * in.sigma * in.sigma) * in.T) /
                     (in.sigma * std::sqrt(in.T));
    const double n = std::pow(2.0, in.M);
    EXPECT_NEAR(cva, 2 * ncdf(d) - 1, 4 * 2 / std::sqrt(n)) << provision;
  }
}

// The one-generation estimator's mean and second moment by quadrature: no
// default before T scores the terminal sign; a default at tau with the
// spot at x scores, over the offspring count, sum_k p_k omega_k v(x)^k with
// v the conditional mean sign (an empty population scores nothing).
void one_generation_moments(const BranchingInputs &in, double *mean, double *second) {
  const double *a = BS1D_DEFAULT_BRANCH_COEF;
  double norm = 0;
  for (int k = 0; k < 5; k++) norm += std::fabs(a[k]);
  double pw[5], pw2[5];  // p_k omega_k and p_k omega_k^2
  for (int k = 0; k < 5; k++) {
    const double p = std::fabs(a[k]) / norm, w = a[k] != 0 ? a[k] / p : 1.0;
    const double om = k == 0 ? 0.0 : (k == 1 ? in.R / p + w * (1 - in.R) : w * (1 - in.R));
    pw[k] = p * om;
    pw2[k] = p * om * om;
  }
  const double lambda = in.beta / (1 - in.R), nu = in.r - 0.5 * in.sigma * in.sigma;
  auto v = [&](double x, double s) {
    return 2 * ncdf((std::log(in.K / x) - nu * s) / (in.sigma * std::sqrt(s))) - 1;
  };
  const double v0 = v(in.S0, in.T);
  double m = std::exp(-lambda * in.T) * v0, m2 = std::exp(-lambda * in.T);
  const int nt = 400, nz = 400;
  const double dtau = in.T / nt, zmax = 8, dz = 2 * zmax / nz;
  for (int i = 0; i < nt; i++) {
    const double tau = (i + 0.5) * dtau;
    double e = 0, e2 = 0;
    for (int j = 0; j <= nz; j++) {
      const double z = -zmax + j * dz, wz = (j == 0 || j == nz) ? 1 : (j % 2 ? 4 : 2);
      const double dens = std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI) * wz * dz / 3;
      const double x = in.S0 * std::exp(in.sigma * std::sqrt(tau) * z + nu * tau);
      const double y = v(x, in.T - tau);
      double q = 0, yk = 1, q2 = 0;
      for (int k = 1; k < 5; k++) {
        yk *= y;
        q += pw[k] * yk;
        q2 += pw2[k];
      }
      e += dens * q;
      e2 += dens * q2;
    }
    m += lambda * std::exp(-lambda * tau) * e * dtau;
    m2 += lambda * std::exp(-lambda * tau) * e2 * dtau;
  }
  *mean = m;
  *second = m2;
}

TEST(Bs1dDefaultBranching, OneGenerationMatchesItsExpectation) {
  InitErrorMsg();
  BranchingInputs in = inputs(true);
  in.beta = 0.5;
  in.M = 16;
  double cva = 0, error = 0, mean = 0, second = 0;
  ASSERT_EQ(bs1d_default_branching_cva(in, &cva, &error), 0);
  one_generation_moments(in, &mean, &second);
  const double se = std::sqrt((second - mean * mean) / std::pow(2.0, in.M));
  EXPECT_NEAR(cva, mean, 4 * se) << "mean " << mean << " se " << se;
  // The reported standard error is the one the moments give (it reported
  // none).
  EXPECT_NEAR(error, se, 0.05 * se);
}

TEST(Bs1dDefaultBranching, RunsAreReproducibleAndBadInputsRefused) {
  InitErrorMsg();
  for (bool provision : {false, true}) {
    BranchingInputs in = inputs(provision);
    in.beta = 0.8;
    double a = 1, b = 2;
    ASSERT_EQ(bs1d_default_branching_cva(in, &a), 0);
    ASSERT_EQ(bs1d_default_branching_cva(in, &b), 0);
    EXPECT_EQ(a, b);
    in.M = 1;  // two samples
    ASSERT_EQ(bs1d_default_branching_cva(in, &a), 0);
    EXPECT_TRUE(std::isfinite(a));
  }
  BranchingInputs in = inputs(true);
  double cva = 0;
  in.R = 1.0;  // infinite intensity of the one-generation scheme
  EXPECT_EQ(bs1d_default_branching_cva(in, &cva), COMPUTATION_FAILED);
  in = inputs(false);
  in.M = 31;
  EXPECT_EQ(bs1d_default_branching_cva(in, &cva), COMPUTATION_FAILED);
  in = inputs(false);
  in.generator = 11;  // quasi-random
  EXPECT_EQ(bs1d_default_branching_cva(in, &cva), COMPUTATION_FAILED);
  in = inputs(false);
  in.beta = 50, in.T = 5;  // an exploding population is stopped
  in.M = 4;
  EXPECT_EQ(bs1d_default_branching_cva(in, &cva), COMPUTATION_FAILED);
}

}  // namespace
