// CEV model: its records and place in the catalogue, and the expansion
// against Black-Scholes (beta = 1), a Crank-Nicolson solution of the CEV
// pricing equation and put-call parity with dividends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "mod/CEV1D/CEV1D_STD/cev1d_std.h"
#include "mod/CEV1D/cev1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

// Checks the closed-form CEV prices, which come in two variants (at the money and at the strike),
// against independent references. The fixture puts the global model and option records back to a
// known state before each test. A test then writes model parameters by label and calls run, which
// sets strike and maturity, initialises the method, computes and reads both prices by label. The
// references are the Black-Scholes formulas at beta = 1 and a finite-difference solver at other
// betas.
extern Model *models_e_bs[];
extern Pricing *pricings_e[];

namespace {

// European call or put under dS = (r - q) S dt + v S^beta dW by
// Crank-Nicolson on [0, 4 max(S, K)] after four implicit half steps; the
// price is 0 (call) or K e^(-r tau) (put) at S = 0, where the diffusion and
// the drift vanish.
double cev_fd(double S, double K, double T, double r, double q, double v, double beta, bool put) {
  const int n = 1200, steps = 300;
  const double smax = 4.0 * std::max(S, K), h = smax / n;
  std::vector<double> V(n + 1), a(n + 1), b(n + 1), c(n + 1);
  for (int i = 0; i <= n; i++) V[i] = put ? std::max(K - i * h, 0.0) : std::max(i * h - K, 0.0);
  // One step of length dt of the theta scheme, updating V in place: theta = 1 is fully implicit,
  // 0.5 is Crank-Nicolson. tau is the time to maturity at the end of the step, so the boundary
  // values belong to the new level.
  auto run = [&](double dt, double theta, double tau) {
    std::vector<double> rhs(n + 1), lo(n + 1), di(n + 1), up(n + 1);
    for (int i = 1; i < n; i++) {
      const double s = i * h;
      const double diff = 0.5 * v * v * std::pow(s, 2.0 * beta) / (h * h);
      const double conv = (r - q) * s / (2.0 * h);
      a[i] = diff - conv;
      // The three weights sum to -r, so a constant V is only discounted.
      b[i] = -2.0 * diff - r;
      c[i] = diff + conv;
      rhs[i] = V[i] + (1.0 - theta) * dt * (a[i] * V[i - 1] + b[i] * V[i] + c[i] * V[i + 1]);
      lo[i] = -theta * dt * a[i];
      di[i] = 1.0 - theta * dt * b[i];
      up[i] = -theta * dt * c[i];
    }
    const double left = put ? K * std::exp(-r * tau) : 0.0;
    const double right = put ? 0.0 : smax * std::exp(-q * tau) - K * std::exp(-r * tau);
    // The new boundary values are known, so their terms move to the right-hand side. The
    // elimination then starts at row 2 and the back substitution at row n - 1, without lo[1] or
    // up[n - 1].
    rhs[1] -= lo[1] * left;
    rhs[n - 1] -= up[n - 1] * right;
    for (int i = 2; i < n; i++) {
      const double w = lo[i] / di[i - 1];
      di[i] -= w * up[i - 1];
      rhs[i] -= w * rhs[i - 1];
    }
    V[n - 1] = rhs[n - 1] / di[n - 1];
    for (int i = n - 2; i >= 1; i--) V[i] = (rhs[i] - up[i] * V[i + 1]) / di[i];
    // Stored last, because the explicit part of rhs above still needs the boundary values of the
    // old level.
    V[0] = left;
    V[n] = right;
  };
  const double dt = T / steps;
  double tau = 0.0;
  // Four half steps cover two full ones, which is why the next loop starts at k = 2: 4 * dt/2 +
  // 298 * dt = 300 * dt = T. The implicit start damps the oscillations that the payoff's kink
  // would set off in Crank-Nicolson.
  for (int k = 0; k < 4; k++) run(dt / 2.0, 1.0, tau += dt / 2.0);
  for (int k = 2; k < steps; k++) run(dt, 0.5, tau += dt);
  // smax is at least 4 S, so i is at most n / 4 = 300 and node i + 1 exists.
  const int i = static_cast<int>(S / h);
  return V[i] + (V[i + 1] - V[i]) * (S - i * h) / h;
}

class Cev1d : public testing::Test {
 protected:
  // The tests write into global records, so without this reset one test's parameters would carry
  // over into the next.
  void SetUp() override {
    InitErrorMsg();
    reset_model(CEV1D_model, {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer});
  }
  static double &model(const char *label) { return par_value<double>(CEV1D_model, label); }
  // Both prices are read whatever the status, so a caller must check the returned status before
  // using them.
  static int run(Option *opt, double K, double T, double *atm, double *ats) {
    opt->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    PricingMethod &met = CEV1D_STD_AP_BGM_Cev;
    met.Init(&met, opt);
    const int status = met.Compute(opt->OptionParams, CEV1D_model.ModelParams, &met);
    *atm = res_value<double>(met, "At the Money Price");
    *ats = res_value<double>(met, "At the Strike Price");
    return status;
  }
};

TEST_F(Cev1d, RecordsAndCatalogue) {
  EXPECT_EQ(find_model(models_e_bs, "CEV1D"), &CEV1D_model);
  EXPECT_EQ(find_pricing(pricings_e, "CEV1D_STD"), &CEV1D_STD_pricing);
  EXPECT_EQ(find_method(CEV1D_STD_methods, "AP_BGM_Cev"), &CEV1D_STD_AP_BGM_Cev);

  EXPECT_EQ(labels(res_entries(CEV1D_STD_AP_BGM_Cev)),
            (std::vector<std::string>{"At the Money Price", "At the Strike Price"}));
  EXPECT_EQ(CEV1D_STD_AP_BGM_Cev.ChkOpt(&STD_CallEuro, &CEV1D_model), 0);
  EXPECT_EQ(CEV1D_STD_AP_BGM_Cev.ChkOpt(&STD_PutEuro, &CEV1D_model), 0);
  EXPECT_NE(CEV1D_STD_AP_BGM_Cev.ChkOpt(&STD_CallAmer, &CEV1D_model), 0);
  // Changes the shared call record, so it comes after the ChkOpt checks above.
  STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(CEV1D_STD_ChkMix(&STD_CallEuro, &CEV1D_model), 1);
}

TEST_F(Cev1d, BlackScholesAtUnitElasticity) {
  // b = 0: no correction and the proxy variance is v^2 T on both paths,
  // with equal rates and with different ones.
  model("beta") = 1.0;
  model("v") = 0.3;
  for (const double D : {10.0, 3.0}) {
    model("Annual Dividend Rate") = D;
    // Annual percentages become continuous rates: D = 3 gives q = log(1.03), about 0.0296.
    const double r = std::log(1.1), q = std::log(1.0 + D / 100.0);
    double atm, ats;
    ASSERT_EQ(run(&STD_CallEuro, 95.0, 0.75, &atm, &ats), 0);
    EXPECT_NEAR(atm, kova_bs_call(100.0, 95.0, 0.75, r, q, 0.3), 1e-10);
    EXPECT_NEAR(ats, kova_bs_call(100.0, 95.0, 0.75, r, q, 0.3), 1e-10);
    ASSERT_EQ(run(&STD_PutEuro, 95.0, 0.75, &atm, &ats), 0);
    EXPECT_NEAR(atm, kova_bs_put(100.0, 95.0, 0.75, r, q, 0.3), 1e-10);
    EXPECT_NEAR(ats, kova_bs_put(100.0, 95.0, 0.75, r, q, 0.3), 1e-10);
  }
}

// The volatility relative to the spot is v S^(beta - 1): at S = 100 about 0.08 for the default
// pair, and 2 / 10 = 0.2 for v = 2, beta = 0.5.
TEST_F(Cev1d, AgainstCrankNicolson) {
  struct Case {
    double D, v, beta, K, T, tol_atm, tol_ats;
  };
  // The defaults first (v 0.2, beta 0.8, 10 per cent interest).
  for (const Case c :
       {Case{0.0, 0.2, 0.8, 100.0, 1.0, 2e-3, 2e-3}, Case{0.0, 0.2, 0.8, 90.0, 1.0, 2e-3, 2e-3},
        Case{3.0, 2.0, 0.5, 110.0, 0.5, 2e-3, 2e-3}}) {
    model("Annual Dividend Rate") = c.D;
    model("v") = c.v;
    model("beta") = c.beta;
    const double r = std::log(1.1), q = std::log(1.0 + c.D / 100.0);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      const bool put = o == &STD_PutEuro;
      SCOPED_TRACE(testing::Message()
                   << "K " << c.K << " beta " << c.beta << (put ? " put" : " call"));
      double atm, ats;
      ASSERT_EQ(run(o, c.K, c.T, &atm, &ats), 0);
      const double fd = cev_fd(100.0, c.K, c.T, r, q, c.v, c.beta, put);
      std::printf("K %g beta %g %s: fd %.6f atm %.6f (%.2e) ats %.6f (%.2e)\n", c.K, c.beta,
                  put ? "put" : "call", fd, atm, atm - fd, ats, ats - fd);
      EXPECT_NEAR(atm, fd, c.tol_atm);
      EXPECT_NEAR(ats, fd, c.tol_ats);
    }
  }
}

TEST_F(Cev1d, EqualRatesAreTheLimitOfNearlyEqualRates) {
  model("Annual Interest Rate") = 4.0;
  model("Annual Dividend Rate") = 4.0;
  double atm0, ats0, atm1, ats1;
  ASSERT_EQ(run(&STD_CallEuro, 105.0, 2.0, &atm0, &ats0), 0);
  // Moves q by about 1e-11, worth roughly 100 * 2 * 1e-11 = 2e-9 in price at most, so a gap above
  // 1e-8 would mean a jump between the two cases.
  model("Annual Dividend Rate") = 4.0 + 1e-9;
  ASSERT_EQ(run(&STD_CallEuro, 105.0, 2.0, &atm1, &ats1), 0);
  EXPECT_NEAR(atm0, atm1, 1e-8);
  EXPECT_NEAR(ats0, ats1, 1e-8);
}

TEST_F(Cev1d, RefusesADegenerateInput) {
  model("v") = 0.0;
  double atm, ats;
  EXPECT_EQ(run(&STD_CallEuro, 100.0, 1.0, &atm, &ats), UNTREATED_CASE);
}

}  // namespace
