// LIBOR market model with Heston volatility: the frozen-weight coefficients,
// the date handling and refusals, the Black limit of a vanishing vol-of-vol,
// and the approximation against a simulation of the model itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/math/lmm/libor.h"
#include "kova/kova_rand.h"
#include "mod/LMM_HESTON1D/LMM_HESTON1D_STDi/lmm_heston1d_stdi.h"
#include "mod/LMM_HESTON1D/lmm_heston1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

class LmmHeston1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(LMM_HESTON1D_model, {STDi_family});
    LMM_HESTON1D_STDi_AP_WZ.init = 0;
    LMM_HESTON1D_STDi_AP_WZ.Init(&LMM_HESTON1D_STDi_AP_WZ, nullptr);
  }
  static double &model(const char *label) { return par_value<double>(LMM_HESTON1D_model, label); }
  static int &factors() {
    return LMM_HESTON1D_model.ModelParams[LMM_HESTON1D_NUMBER_OF_FACTORS].Vvalue.V_INT;
  }
  static double &opt(const char *label) { return par_value<double>(STDi_PayerSwaption, label); }
  struct Run {
    int status;
    double price;
  };
  static Run run() {
    PricingMethod &met = LMM_HESTON1D_STDi_AP_WZ;
    met.Res[LMM_HESTON1D_PRICE].Vvalue.V_DOUBLE = -777;
    const int status =
        met.Compute(STDi_PayerSwaption.OptionParams, LMM_HESTON1D_model.ModelParams, &met);
    return {status, met.Res[LMM_HESTON1D_PRICE].Vvalue.V_DOUBLE};
  }
  static LmmHestonWz setup() {
    LmmHestonWz wz;
    EXPECT_EQ(wz.setup(STDi_PayerSwaption.OptionParams, LMM_HESTON1D_model.ModelParams), 0);
    return wz;
  }
};

TEST_F(LmmHeston1dTest, RecordsAndOptionCheck) {
  EXPECT_EQ(LMM_HESTON1D_model.ModelParams[LMM_HESTON1D_FLAT_VOLATILITY].Vname,
            std::string("Flat Volatility Libor Rates "));
  EXPECT_EQ(LMM_HESTON1D_model.nvar, 10);
  PricingMethod &met = LMM_HESTON1D_STDi_AP_WZ;
  EXPECT_EQ(std::string(met.Name), "AP_WuZhang_LMMHeston");
  for (Option **o = STDi_family; *o != nullptr; o++)
    EXPECT_EQ(met.ChkOpt(*o, &LMM_HESTON1D_model),
              std::string((*o)->Name) == "PayerSwaption" ? 0 : 1)
        << (*o)->Name;
}

// Without correlation the swap measure leaves the variance's drift alone
// (beta = 1) and the swap rate is uncorrelated with it (zeta = 0), with one
// factor and with two.
TEST_F(LmmHeston1dTest, UncorrelatedCoefficients) {
  model("Rho 1") = 0.0;
  for (int nf : {1, 2}) {
    factors() = nf;
    LmmHestonWz wz = setup();
    ASSERT_EQ(wz.nb_time, 4);
    for (int l = 0; l < wz.nb_time; l++) {
      EXPECT_EQ(wz.beta[l], 1.0) << nf << " " << l;
      EXPECT_EQ(wz.zeta[l], 0.0) << nf << " " << l;
    }
  }
  // With correlation the drift raises the speed (every term is positive).
  model("Rho 1") = 0.5;
  factors() = 1;
  LmmHestonWz wz = setup();
  for (int l = 0; l < wz.nb_time; l++) {
    EXPECT_GT(wz.beta[l], 1.0);
    EXPECT_GT(wz.zeta[l], 0.0);
  }
}

TEST_F(LmmHeston1dTest, CurrentDateShiftsBothMaturities) {
  opt("Option Maturity") = 2.0;
  opt("Contract Maturity") = 5.0;
  const Run base = run();
  ASSERT_EQ(base.status, 0);
  model("Current Date") = 1.0;
  opt("Option Maturity") = 3.0;
  opt("Contract Maturity") = 6.0;
  const Run shifted = run();
  ASSERT_EQ(shifted.status, 0);
  EXPECT_EQ(shifted.price, base.price);
  EXPECT_GT(base.price, 0.0);
}

TEST_F(LmmHeston1dTest, SecondCorrelationIsNotRead) {
  factors() = 2;
  const Run a = run();
  model("Rho 2: Only in the Second Factor Case") = -0.9;
  const Run b = run();
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.price, b.price);
}

TEST_F(LmmHeston1dTest, RefusedDates) {
  struct Case {
    double To, Tc, delta;
    const char *message;
  };
  const Case cases[] = {
      {0.3, 1.0, 0.1, " swaption maturity must be a multiple of period"},
      {1.0, 2.25, 0.5, " swap maturity must be a multiple of period"},
      {3.0, 3.0, 0.5, " swaption maturity must be lower than swap maturity !"},
      {2.0, 7.0, 0.0, "Reset Period must be positive"},
  };
  for (const Case &c : cases) {
    opt("Option Maturity") = c.To;
    opt("Contract Maturity") = c.Tc;
    opt("Reset Period") = c.delta;
    testing::internal::CaptureStdout();
    const Run r = run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.message;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(r.price, -777) << c.message;
  }
}

// A vol-of-vol of 0 is in the model's domain but the Riccati solution
// divides by it: refused with a message. An option expiring now is worth
// the payer swap's positive part.
TEST_F(LmmHeston1dTest, ZeroVolOfVolAndExpiryNow) {
  model("Volatility of Volatility") = 0.0;
  testing::internal::CaptureStdout();
  const Run r = run();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(out.find("positive Volatility of Volatility"), std::string::npos) << out;
  model("Volatility of Volatility") = 0.6;
  opt("Option Maturity") = 0.0;
  opt("Strike") = 0.04;
  const Run now = run();
  ASSERT_EQ(now.status, 0);
  // Flat rates 5% on half-year periods over 7 years.
  double P = 1.0, A = 0.0;
  for (int k = 0; k < 14; k++) {
    P /= 1.025;
    A += 0.5 * P;
  }
  EXPECT_NEAR(now.price, 1.0 - P - 0.04 * A, 1e-12);
}

// Black's formula on the swap rate with the frozen weights' volatility
// lambda_l and the deterministic variance V(t) = theta + (V0 - theta)
// e^(-kappa t): the limit of a vanishing vol-of-vol.
TEST_F(LmmHeston1dTest, SmallVolOfVolIsBlack) {
  for (double V0 : {1.0, 0.5}) {
    model("Current Variance") = V0;
    // Uncorrelated, the price differs from Black's by O(epsilon^2) (with
    // correlation by O(epsilon): the skew); much smaller vol-of-vols lose
    // digits in a - d, whose square root cancels the leading term.
    model("Rho 1") = 0.0;
    model("Volatility of Volatility") = 1e-3;
    LmmHestonWz wz = setup();
    const double kappa = wz.kappa, theta = wz.theta, delta = wz.delta;
    double v = 0.0;
    for (int l = 0; l < wz.nb_time; l++) {
      const double t = l * delta;
      const double intV =
          theta * delta +
          (V0 - theta) / kappa * (std::exp(-kappa * t) - std::exp(-kappa * (t + delta)));
      v += wz.lambda[l] * wz.lambda[l] * intV;
    }
    const double S = wz.spot, K = wz.strike;
    const double d1 = (std::log(S / K) + v / 2) / std::sqrt(v);
    const double black = wz.annuity * (S * Phi(d1) - K * Phi(d1 - std::sqrt(v)));
    const Run r = run();
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, black, 1e-6 * black) << V0;
  }
}

// A fast mean reversion freezes the variance at theta: the price is Black's
// with that variance. A large vol-of-vol prices below a smaller one and
// within the swaption's bounds. Both made each period's Riccati step
// overflow (e^(delta d) past 1e308) and the method fail without a word.
TEST_F(LmmHeston1dTest, FastReversionAndLargeVolOfVolStayFinite) {
  model("Mean Reversion") = 1e6;
  LmmHestonWz wz = setup();
  double v = 0.0;
  for (int l = 0; l < wz.nb_time; l++) v += wz.lambda[l] * wz.lambda[l] * wz.theta * wz.delta;
  const double S = wz.spot, K = wz.strike;
  const double d1 = (std::log(S / K) + v / 2) / std::sqrt(v);
  const double black = wz.annuity * (S * Phi(d1) - K * Phi(d1 - std::sqrt(v)));
  Run r = run();
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, black, 1e-4 * black);
  model("Mean Reversion") = 1.0;
  double previous = 1.0;
  for (double eps : {20.0, 30.0, 60.0}) {
    model("Volatility of Volatility") = eps;
    testing::internal::CaptureStdout();
    r = run();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.status, 0) << eps;
    wz = setup();
    EXPECT_GT(r.price, std::max(wz.Pm_minus_PN - K * wz.annuity, 0.0)) << eps;
    EXPECT_LT(r.price, previous) << eps;
    previous = r.price;
  }
}

// The two integrals of the inversion in pieces of width h, each by the
// method's 10-point rule, until 50 pieces in a row are below 1e-17: the
// price with the integrals resolved far beyond the method's unit pieces.
double refined_price(LmmHestonWz &wz, double h) {
  double x[11], w[11];
  gauleg(x, w, 10, 0.0, 1.0);
  double I[2];
  for (int type : {1, 2}) {
    wz.int_type = type;
    wz.init_log(wz.nb_time);
    double sum = 0.0;
    int small = 0;
    for (long k = 1; k <= 4000000 && small <= 50; k++) {
      double piece = 0.0;
      for (int i = 1; i <= 10; i++) piece += w[i] * h * wz.func((k - 1 + x[i]) * h);
      sum += piece;
      small = std::fabs(piece) < 1e-17 ? small + 1 : 0;
    }
    I[type - 1] = sum;
  }
  const double P1 = I[0] / M_PI + 0.5, P2 = I[1] / M_PI + 0.5;
  return wz.Pm_minus_PN * (P2 - P1 * wz.strike / wz.spot);
}

// What the unit pieces resolve is priced within the floor of 1e-6 of the
// resolved integrals and within the swaption's bounds; beyond it (a total
// variance of 80 priced 0.2126 above the bound P_m - P_N = 0.1982, no
// variance and a strike of 1e12 priced below 0, a strike of 0 failed
// without a word) the method refuses with the range.
TEST_F(LmmHeston1dTest, InversionPricesWhatItResolvesAndRefusesTheRest) {
  struct Case {
    double V, K;
    const char *message;  // null: priced
  };
  const Case cases[] = {
      {250.0, 0.0578, nullptr},  // total variance 20
      {0.01, 0.0578, nullptr},   // 8e-4, a tail of 2e-8
      {1.0, 0.0578 * std::exp(9.0), nullptr},
      {1.0, 0.0578 * std::exp(-9.0), nullptr},
      {1000.0, 0.0578, "the Fourier inversion resolves at most 20"},
      {1e12, 0.0578, "the Fourier inversion resolves at most 20"},
      {0.0, 0.0578, "the Fourier integrals have not converged"},
      {1.0, 1e12, "the Fourier inversion resolves strikes from"},
      {1.0, 0.0, "the Fourier inversion resolves strikes from"},
  };
  for (const Case &c : cases) {
    model("Current Variance") = c.V;
    model("Long-Run Variance") = c.V;
    opt("Strike") = c.K;
    testing::internal::CaptureStdout();
    const Run r = run();
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.message != nullptr) {
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.V << " " << c.K;
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
      continue;
    }
    ASSERT_EQ(r.status, 0) << c.V << " " << c.K << out;
    LmmHestonWz wz = setup();
    EXPECT_NEAR(r.price, refined_price(wz, 0.05), 1e-6) << c.V << " " << c.K;
    EXPECT_LE(r.price, wz.Pm_minus_PN + 1e-9);
    EXPECT_GE(r.price, std::max(wz.Pm_minus_PN - c.K * wz.annuity, 0.0) - 1e-9);
  }
}

// The model simulated under the spot measure: LIBORs by log-Euler steps with
// the spot drift scaled by V, the variance by a full-truncation Euler scheme
// correlated with the first factor only; the payer swaption at T_m deflated
// by the spot numeraire. The factors are the model's: the flat level, and
// with two factors the hump function of the LIBOR kit.
struct McResult {
  double mean, se;
};
McResult simulate(const LmmHestonWz &wz, long paths, int sub, int gen) {
  const double delta = wz.delta;
  const int m = wz.nb_time, N = wz.N, nf = wz.nfactors;
  const double dt = delta / sub, sdt = std::sqrt(dt);
  const double rho = wz.rho1_lmm, rhoc = std::sqrt(1 - rho * rho);
  EXPECT_EQ(kova_rand_init(gen, nf + 1, paths), 0);
  double sum = 0, sum2 = 0;
  std::vector<double> L(N);
  for (long p = 0; p < paths; p++) {
    std::fill(L.begin(), L.end(), wz.L0);
    double V = wz.V0, B = 1.0;
    for (int i = 0; i < m; i++) {
      B *= 1 + delta * L[i];
      for (int s = 0; s < sub; s++) {
        const double t = i * delta + s * dt;
        const double Vp = std::max(V, 0.0), sv = std::sqrt(Vp);
        double z[3] = {kova_rand_normal(gen), 0.0, 0.0};
        for (int f = 1; f <= nf; f++) z[f] = kova_rand_normal(gen);
        double drift[2] = {0.0, 0.0};
        for (int k = i + 1; k < N; k++) {
          const double T = k * delta;
          const double sig[2] = {wz.sigma, nf == 2 ? f2_lmm(t, T) : 0.0};
          double mu = 0.0, s2 = 0.0, dw = 0.0;
          for (int f = 0; f < nf; f++) {
            drift[f] += delta * L[k] * sig[f] / (1 + delta * L[k]);
            mu += Vp * sig[f] * drift[f];
            s2 += sig[f] * sig[f];
            dw += sig[f] * z[f];
          }
          L[k] *= std::exp((mu - 0.5 * Vp * s2) * dt + sv * sdt * dw);
        }
        V += wz.kappa * (wz.theta - Vp) * dt + wz.epsilon * sv * sdt * (rho * z[0] + rhoc * z[nf]);
      }
    }
    double P = 1, A = 0;
    for (int k = m; k < N; k++) {
      P /= 1 + delta * L[k];
      A += delta * P;
    }
    const double x = std::max(1 - P - wz.strike * A, 0.0) / B;
    sum += x;
    sum2 += x * x;
  }
  const double mean = sum / paths;
  return {mean, std::sqrt((sum2 / paths - mean * mean) / (paths - 1))};
}

// The approximation against the model it approximates, at the defaults but
// a shorter swap (option 1 year, swap to 3 years) to keep the simulation
// small; QUORVEL_WZ_REFERENCE_PATHS runs the default swaption with that
// many paths and prints the reference.
TEST_F(LmmHeston1dTest, ApproximationAgainstSimulation) {
  if (const char *env = std::getenv("QUORVEL_WZ_REFERENCE_PATHS")) {
    if (const char *nf = std::getenv("QUORVEL_WZ_REFERENCE_FACTORS")) factors() = std::atoi(nf);
    LmmHestonWz wz = setup();
    const McResult r = simulate(wz, std::atol(env), 20, 0);
    const Run a = run();
    std::printf("reference %.8f +- %.8f, method %.8f\n", r.mean, r.se, a.price);
    return;
  }
  opt("Option Maturity") = 1.0;
  opt("Contract Maturity") = 3.0;
  opt("Strike") = 0.0525;
  for (int nf : {1, 2}) {
    factors() = nf;
    LmmHestonWz wz = setup();
    const McResult r = simulate(wz, 20000, 10, 0);
    const Run a = run();
    ASSERT_EQ(a.status, 0);
    EXPECT_NEAR(a.price, r.mean, 3 * r.se + 0.01 * r.mean)
        << nf << ": " << r.mean << " +- " << r.se;
  }
}

}  // namespace
