// Merton local-volatility model: its records and place in the catalogue, and
// the expansion against Merton's series (beta = 1), against the CEV
// expansion and a Crank-Nicolson solution of the CEV equation (no jumps),
// and against a finite-difference solution of the pricing equation with
// jumps and a non-flat local volatility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "mod/CEV1D/CEV1D_STD/cev1d_std.h"
#include "mod/MER1DLOCVOL/MER1DLOCVOL_STD/mer1dlocvol_std.h"
#include "mod/MER1DLOCVOL/mer1dlocvol.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Model *models_e_j[];
extern Pricing *pricings_e[];

namespace {

// European call under dS = (r - q) S dt + v S^beta dW by Crank-Nicolson on
// [0, 4 max(S, K)] after four implicit half steps.
double cev_fd(double S, double K, double T, double r, double q, double v, double beta) {
  const int n = 1200, steps = 100;
  const double smax = 4.0 * std::max(S, K), h = smax / n;
  std::vector<double> V(n + 1);
  for (int i = 0; i <= n; i++) V[i] = std::max(i * h - K, 0.0);
  auto run = [&](double dt, double theta, double tau) {
    std::vector<double> rhs(n + 1), lo(n + 1), di(n + 1), up(n + 1);
    for (int i = 1; i < n; i++) {
      const double s = i * h;
      const double diff = 0.5 * v * v * std::pow(s, 2.0 * beta) / (h * h);
      const double conv = (r - q) * s / (2.0 * h);
      const double a = diff - conv, b = -2.0 * diff - r, c = diff + conv;
      rhs[i] = V[i] + (1.0 - theta) * dt * (a * V[i - 1] + b * V[i] + c * V[i + 1]);
      lo[i] = -theta * dt * a;
      di[i] = 1.0 - theta * dt * b;
      up[i] = -theta * dt * c;
    }
    const double right = smax * std::exp(-q * tau) - K * std::exp(-r * tau);
    rhs[n - 1] -= up[n - 1] * right;
    for (int i = 2; i < n; i++) {
      const double w = lo[i] / di[i - 1];
      di[i] -= w * up[i - 1];
      rhs[i] -= w * rhs[i - 1];
    }
    V[n - 1] = rhs[n - 1] / di[n - 1];
    for (int i = n - 2; i >= 1; i--) V[i] = (rhs[i] - up[i] * V[i + 1]) / di[i];
    V[0] = 0.0;
    V[n] = right;
  };
  const double dt = T / steps;
  double tau = 0.0;
  for (int k = 0; k < 4; k++) run(dt / 2.0, 1.0, tau += dt / 2.0);
  for (int k = 2; k < steps; k++) run(dt, 0.5, tau += dt);
  const int i = static_cast<int>(S / h);
  return V[i] + (V[i + 1] - V[i]) * (S - i * h) / h;
}

// European call under the model itself, in x = ln S on [ln S - half,
// ln S + half] with n cells: the diffusion by Crank-Nicolson (after implicit
// half steps), the jump integral explicitly with second-order extrapolation
// in time and the normal density sampled on the grid; beyond the grid the
// call is 0 below and S e^(-q tau) - K e^(-r tau) above.
double pide(double S, double K, double T, double r, double q, double nu, double beta, double lambda,
            double m, double v, int n, int steps, double half) {
  const double x0 = std::log(S), h = 2.0 * half / n, xl = x0 - half;
  const double kbar = std::expm1(m + 0.5 * v);
  const double sd = std::sqrt(v);
  const int kj = lambda > 0.0 ? static_cast<int>(std::ceil((std::fabs(m) + 5.0 * sd) / h)) : 0;
  std::vector<double> w(2 * kj + 1);
  double wsum = 0.0;
  for (int k = -kj; k <= kj; k++) {
    const double z = k * h;
    w[k + kj] = sd > 0.0 ? std::exp(-0.5 * (z - m) * (z - m) / v) : (k == 0 ? 1.0 : 0.0);
    wsum += w[k + kj];
  }
  for (double &x : w) x /= wsum;
  std::vector<double> V(n + 1), Jold, Jnew(n + 1);
  for (int i = 0; i <= n; i++) V[i] = std::max(std::exp(xl + i * h) - K, 0.0);
  auto value = [&](int i, double tau) {
    if (i < 0) return 0.0;
    if (i > n) return std::exp(xl + i * h - q * tau) - K * std::exp(-r * tau);
    return V[i];
  };
  auto jumps = [&](double tau, std::vector<double> &J) {
    for (int i = 0; i <= n; i++) {
      double s = 0.0;
      for (int k = -kj; k <= kj; k++) s += w[k + kj] * value(i + k, tau);
      J[i] = lambda * s;
    }
  };
  auto step = [&](double dt, double theta, double tau_old, bool extrapolate) {
    jumps(tau_old, Jnew);
    std::vector<double> J = Jnew;
    if (extrapolate)
      for (int i = 0; i <= n; i++) J[i] = 1.5 * Jnew[i] - 0.5 * Jold[i];
    Jold = Jnew;
    const double tau = tau_old + dt;
    std::vector<double> rhs(n + 1), lo(n + 1), di(n + 1), up(n + 1);
    for (int i = 1; i < n; i++) {
      const double x = xl + i * h;
      const double s2 = nu * nu * std::exp(2.0 * (beta - 1.0) * x);
      const double diff = 0.5 * s2 / (h * h);
      const double conv = (r - q - lambda * kbar - 0.5 * s2) / (2.0 * h);
      const double a = diff - conv, b = -2.0 * diff - r - lambda, c = diff + conv;
      rhs[i] = V[i] + (1.0 - theta) * dt * (a * V[i - 1] + b * V[i] + c * V[i + 1]) + dt * J[i];
      lo[i] = -theta * dt * a;
      di[i] = 1.0 - theta * dt * b;
      up[i] = -theta * dt * c;
    }
    const double right = std::exp(xl + n * h - q * tau) - K * std::exp(-r * tau);
    rhs[n - 1] -= up[n - 1] * right;
    for (int i = 2; i < n; i++) {
      const double f = lo[i] / di[i - 1];
      di[i] -= f * up[i - 1];
      rhs[i] -= f * rhs[i - 1];
    }
    V[n - 1] = rhs[n - 1] / di[n - 1];
    for (int i = n - 2; i >= 1; i--) V[i] = (rhs[i] - up[i] * V[i + 1]) / di[i];
    V[0] = 0.0;
    V[n] = right;
  };
  const double dt = T / steps;
  double tau = 0.0;
  for (int k = 0; k < 4; k++, tau += dt / 2.0) step(dt / 2.0, 1.0, tau, k > 0);
  for (int k = 2; k < steps; k++, tau += dt) step(dt, 0.5, tau, true);
  return V[n / 2];
}

// The same with the space error removed by extrapolation from n and 2n
// cells.
double pide_extrapolated(double S, double K, double T, double r, double q, double nu, double beta,
                         double lambda, double m, double v) {
  const double coarse = pide(S, K, T, r, q, nu, beta, lambda, m, v, 400, 100, 2.5);
  const double fine = pide(S, K, T, r, q, nu, beta, lambda, m, v, 800, 100, 2.5);
  return (4.0 * fine - coarse) / 3.0;
}

// Merton's series of Black-Scholes calls, summed over 400 terms.
double merton_series(double S, double K, double T, double r, double q, double sigma, double lambda,
                     double m, double v) {
  const double k = std::expm1(m + 0.5 * v), L = lambda * T;
  double sum = 0.0;
  for (int n = 0; n < (L > 0.0 ? 400 : 1); n++) {
    const double w = L > 0.0 ? std::exp(-L + n * std::log(L) - std::lgamma(n + 1.0)) : 1.0;
    const double rn = r - lambda * k + n * (m + 0.5 * v) / T;
    sum += w * std::exp(-(r - rn) * T) *
           kova_bs_call(S, K, T, rn, q, std::sqrt(sigma * sigma + n * v / T));
  }
  return sum;
}

class Mer1dLocVol : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MER1DLOCVOL_model, {&STD_CallEuro, &STD_PutEuro});
  }
  static double &model(const char *label) { return model_par<double>(MER1DLOCVOL_model, label); }
  // Status and price of "AP_BGM_MER" for a call of strike K and maturity T.
  static int run(double K, double T, double *price) {
    Option *opt = &STD_CallEuro;
    opt->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    PricingMethod &met = MER1DLOCVOL_STD_AP_BGM_MER;
    met.Init(&met, opt);
    res_value<double>(met, "Price") = -777.0;
    const int status = met.Compute(opt->OptionParams, MER1DLOCVOL_model.ModelParams, &met);
    *price = res_value<double>(met, "Price");
    return status;
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
};

TEST_F(Mer1dLocVol, RecordsAndCatalogue) {
  EXPECT_EQ(find_model(models_e_j, "MER1DLOCVOL"), &MER1DLOCVOL_model);
  EXPECT_EQ(find_pricing(pricings_e, "MER1DLOCVOL_STD"), &MER1DLOCVOL_STD_pricing);
  EXPECT_STREQ(MER1DLOCVOL_model.Name, "Merton1dimLocVol");
  EXPECT_STREQ(MER1DLOCVOL_model.HelpDocName, "MER1DLOCVOL");
  EXPECT_EQ(find_method(MER1DLOCVOL_STD_methods, "AP_BGM_MER"), &MER1DLOCVOL_STD_AP_BGM_MER);
  EXPECT_STREQ(MER1DLOCVOL_STD_AP_BGM_MER.Res[RES_PRICE].Vname, "Price");
  EXPECT_EQ(MER1DLOCVOL_STD_AP_BGM_MER.ChkOpt(&STD_CallEuro, &MER1DLOCVOL_model), 0);
  EXPECT_NE(MER1DLOCVOL_STD_AP_BGM_MER.ChkOpt(&STD_PutEuro, &MER1DLOCVOL_model), 0);
  STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 0.5;
  model("Current Date") = 0.5;
  EXPECT_EQ(MER1DLOCVOL_STD_ChkMix(&STD_CallEuro, &MER1DLOCVOL_model), 1);
  model("Current Date") = 0.25;
  EXPECT_EQ(MER1DLOCVOL_STD_ChkMix(&STD_CallEuro, &MER1DLOCVOL_model), 0);
}

// With beta = 1 the local volatility is flat, both corrections vanish and
// the price is Merton's series with volatility "vega", jumps read by their
// names (mean, variance); a large lambda T needs many more than ten terms.
TEST_F(Mer1dLocVol, MertonSeriesAtUnitElasticity) {
  struct Case {
    double lambda, m, v, D, nu, K, T, t0;
  };
  for (const Case c : {Case{0.1, 0.0, 0.16, 0.0, 0.25, 100.0, 1.0, 0.0},
                       Case{0.8, -0.2, 0.09, 3.0, 0.3, 90.0, 2.0, 0.0},
                       Case{1.5, 0.1, 0.02, 5.0, 0.15, 120.0, 1.0, 0.25},
                       Case{20.0, -0.05, 0.01, 0.0, 0.2, 105.0, 1.0, 0.0},
                       Case{0.0, 0.0, 0.16, 2.0, 0.25, 95.0, 0.5, 0.0}}) {
    SCOPED_TRACE(testing::Message() << "lambda " << c.lambda << " K " << c.K);
    model("beta") = 1.0;
    model("Lambda") = c.lambda;
    model("Mean of Jumps") = c.m;
    model("Variance of Jumps") = c.v;
    model("Annual Dividend Rate") = c.D;
    model("vega") = c.nu;
    model("Current Date") = c.t0;
    double price;
    ASSERT_EQ(run(c.K, c.T + c.t0, &price), 0);
    const double merton =
        merton_series(100.0, c.K, c.T, rate(10.0), rate(c.D), c.nu, c.lambda, c.m, c.v);
    EXPECT_NEAR(price, merton, 1e-9 * merton);
  }
}

// Without jumps the model is the CEV model (v = "vega"): the expansion
// around the spot agrees with the CEV expansion around the forward path and
// with a Crank-Nicolson solution of the CEV equation.
TEST_F(Mer1dLocVol, NoJumpsIsTheCevModel) {
  struct Case {
    double D, nu, beta, K, T;
  };
  for (const Case c : {Case{0.0, 0.25, 0.8, 90.0, 1.0}, Case{0.0, 0.25, 0.8, 100.0, 1.0},
                       Case{0.0, 0.25, 0.8, 110.0, 1.0}, Case{0.0, 0.25, 0.6, 90.0, 1.0},
                       Case{0.0, 0.25, 0.6, 110.0, 1.0}, Case{4.0, 2.0, 0.5, 100.0, 0.5},
                       Case{0.0, 0.02, 1.3, 105.0, 1.0}}) {
    model("Lambda") = 0.0;
    model("Annual Dividend Rate") = c.D;
    model("vega") = c.nu;
    model("beta") = c.beta;
    const double r = rate(10.0), q = rate(c.D);
    double price;
    ASSERT_EQ(run(c.K, c.T, &price), 0);
    CevExpansion cev;
    ASSERT_EQ(cev_expansion(100.0, c.K, c.T, r, q, c.nu, c.beta, false, &cev), 0);
    const double fd = cev_fd(100.0, c.K, c.T, r, q, c.nu, c.beta);
    std::printf(
        "beta %g K %g D %g: %.6f, CEV expansion %.6f (%+.1e), Crank-Nicolson %.6f (%+.1e)\n",
        c.beta, c.K, c.D, price, cev.at_the_money, price - cev.at_the_money, fd, price - fd);
    SCOPED_TRACE(testing::Message() << "beta " << c.beta << " K " << c.K << " D " << c.D);
    EXPECT_NEAR(price, cev.at_the_money, 1.5e-3);
    EXPECT_NEAR(price, fd, 1e-3);
  }
}

// Jumps on and a non-flat local volatility: against the finite-difference
// solution of the pricing equation with the jump integral.
struct JumpCase {
  double beta, K, lambda, m, v;
};

class Mer1dLocVolJumps : public Mer1dLocVol {
 protected:
  void check(const JumpCase &c) {
    SetUp();
    model("beta") = c.beta;
    model("Lambda") = c.lambda;
    model("Mean of Jumps") = c.m;
    model("Variance of Jumps") = c.v;
    double price;
    ASSERT_EQ(run(c.K, 1.0, &price), 0);
    const double fd =
        pide_extrapolated(100.0, c.K, 1.0, rate(10.0), 0.0, 0.25, c.beta, c.lambda, c.m, c.v);
    double first, second;
    const mer1dlocvol::BgmInputs in{.K = c.K,
                                    .T = 1.0,
                                    .lambda = c.lambda,
                                    .r = rate(10.0),
                                    .q = 0.0,
                                    .mu = c.m,
                                    .delta = std::sqrt(c.v),
                                    .S = 100.0,
                                    .nu0 = 0.25,
                                    .beta0 = c.beta};
    ASSERT_EQ(mer1dlocvol::ExpansionTerms(&first, &second, in), 0);
    std::printf("beta %g K %g lambda %g: %.6f, finite differences %.6f (%+.1e); jump term %.4f\n",
                c.beta, c.K, c.lambda, price, fd, price - fd, second);
    SCOPED_TRACE(testing::Message() << "beta " << c.beta << " K " << c.K << " lambda " << c.lambda);
    EXPECT_NEAR(price, fd, 2e-3);
  }
};

// Large rare jumps (the defaults); at beta 1 the expansion is Merton's
// series, which checks the reference itself.
TEST_F(Mer1dLocVolJumps, LargeRareJumps) {
  for (const JumpCase c :
       {JumpCase{1.0, 100.0, 0.1, 0.0, 0.16}, JumpCase{0.8, 100.0, 0.1, 0.0, 0.16}})
    check(c);
}

// The same with a steeper local volatility, at and out of the money.
TEST_F(Mer1dLocVolJumps, LargeRareJumpsSteeperVolatility) {
  for (const JumpCase c :
       {JumpCase{0.6, 100.0, 0.1, 0.0, 0.16}, JumpCase{0.6, 110.0, 0.1, 0.0, 0.16}})
    check(c);
}

// Frequent small jumps with a negative mean: here the jump term of the
// expansion is about 0.01.
TEST_F(Mer1dLocVolJumps, FrequentSmallJumps) {
  for (const JumpCase c :
       {JumpCase{0.7, 90.0, 1.0, -0.1, 0.01}, JumpCase{0.7, 110.0, 1.0, -0.1, 0.01}})
    check(c);
}

TEST_F(Mer1dLocVol, RefusesInputsOutsideTheModel) {
  struct Case {
    const char *param;
    double value;
  };
  for (const Case c : {Case{"Spot", 0.0}, Case{"vega", 0.0}, Case{"vega", -0.2},
                       Case{"Lambda", -0.1}, Case{"Variance of Jumps", -0.01}}) {
    SetUp();
    model(c.param) = c.value;
    double price;
    EXPECT_EQ(run(100.0, 1.0, &price), UNTREATED_CASE) << "parameter " << c.param;
  }
  SetUp();
  double price;
  EXPECT_EQ(run(0.0, 1.0, &price), UNTREATED_CASE);
  // A local volatility that overflows at the spot is a failed computation.
  model("beta") = 400.0;
  EXPECT_EQ(run(100.0, 1.0, &price), COMPUTATION_FAILED);
}

}  // namespace
