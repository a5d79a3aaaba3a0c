// CGMY LIBOR market model: the cumulants and the drift of the LIBORs against
// integrals over the Levy measure, the Jacobian against finite differences,
// the Gaussian draw, the jump cut-off and step counts, both methods on one
// LIBOR against Fourier prices of the model, payer-receiver parity on a
// longer swap, the two methods against each other on the default swaption,
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"
#include "common/math/levy/cgmy_exponent.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/LMM1D_CGMY/LMM1D_CGMY_STDi/lmm1d_cgmy_stdi.h"
#include "mod/LMM1D_CGMY/lmm1d_cgmy.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

using cplx = std::complex<double>;

struct Levy {
  double C, G, M, Y;
};

// The integral of f over the Levy measure, positive side up to 60/M and
// negative side down to -min(60/G, lower), by Simpson's rule in log x.
template <class T>
T levy_integral(const Levy &p, const std::function<T(double)> &f, double lower = 1e300) {
  T total{};
  const int n = 8000;
  for (int side = 0; side < 2; side++) {
    const double B = side == 0 ? p.M : p.G;
    const double top = side == 0 ? 60.0 / B : std::min(60.0 / B, lower);
    const double a = std::log(1e-13), b = std::log(top), h = (b - a) / n;
    for (int k = 0; k <= n; k++) {
      const double x = std::exp(a + k * h);
      const double w = (k == 0 || k == n) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
      const double dens = p.C * std::exp(-B * x) * std::pow(x, -p.Y);  // x nu(x)
      total += f(side == 0 ? x : -x) * (w * h / 3.0 * dens);
    }
  }
  return total;
}

struct Vec {
  KovaVect *p;
  explicit Vec(std::vector<double> v) : p(kova_vect_create_from_zero(static_cast<int>(v.size()))) {
    for (size_t i = 0; i < v.size(); i++) p->array[i] = v[i];
  }
  explicit Vec(int n) : p(kova_vect_create_from_zero(n)) {}
  ~Vec() { kova_vect_free(&p); }
  double operator[](int i) const { return p->array[i]; }
};
struct Mat {
  KovaMat *p;
  explicit Mat(int n) : p(kova_mat_create_from_zero(n, n)) {}
  ~Mat() { kova_mat_free(&p); }
  double &operator()(int i, int j) { return p->array[i * p->n + j]; }
};

class Lmm1dCgmyTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(LMM1D_CGMY_model, {STDi_family});
    reset_methods(LMM1D_CGMY_STDi_methods, nullptr);
  }
  static double &model(const char *label) { return par_value<double>(LMM1D_CGMY_model, label); }
  static double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
  static void set_model(const Levy &p, double L0, double s) {
    model("C") = p.C;
    model("G") = p.G;
    model("M") = p.M;
    model("Y") = p.Y;
    model("Flat Initial Libor Rates") = L0;
    model("Flat Volatility Libor Rates") = s;
  }
  static void set_option(Option &o, double To, double Tc, double delta, double K, double N0 = 1) {
    opt(o, "Option Maturity") = To;
    opt(o, "Contract Maturity") = Tc;
    opt(o, "Reset Period") = delta;
    opt(o, "Strike") = K;
    opt(o, "Nominal Value") = N0;
  }
  struct Run {
    int status;
    double price, error;
  };
  static Run run(PricingMethod &met, Option &o, long paths) {
    par_value<long>(met, "N Simulation") = paths;
    met.Res[LMM1D_CGMY_PRICE].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(o.OptionParams, LMM1D_CGMY_model.ModelParams, &met);
    return {status, met.Res[LMM1D_CGMY_PRICE].Vvalue.V_DOUBLE,
            met.Res[LMM1D_CGMY_PRICE_ERROR].Vvalue.V_DOUBLE};
  }
  // The receiver swap from To to To + n delta on the flat curve of L0.
  static double swap_value(double L0, double To, int n, double delta, double K) {
    auto P = [&](double t) { return std::pow(1.0 + L0 * delta, -t / delta); };
    double annuity = 0.0;
    for (int k = 1; k <= n; k++) annuity += delta * P(To + k * delta);
    return K * annuity - (P(To) - P(To + n * delta));
  }
  PricingMethod &mc1 = LMM1D_CGMY_STDi_MC_LMM1d_CGMY_SWAPTION;
  PricingMethod &mc2 = LMM1D_CGMY_STDi_MC_LOGLEVY_SWAPTION;
};

TEST_F(Lmm1dCgmyTest, Records) {
  const NamedValue defaults[] = {{"Current Date", 0},
                                 {"Flat Initial Libor Rates", 0.05},
                                 {"Flat Volatility Libor Rates", 0.2},
                                 {"C", 0.0244},
                                 {"G", 0.0765},
                                 {"M", 7.5515},
                                 {"Y", 1.2945}};
  EXPECT_STREQ(LMM1D_CGMY_model.ID, "LMM1D_CGMY");
  EXPECT_STREQ(LMM1D_CGMY_model.Name, "LMM1d_CGMY");
  ASSERT_EQ(LMM1D_CGMY_model.nvar, LMM1D_CGMY_NVAR);
  std::vector<std::string> expected;
  for (const NamedValue &d : defaults) {
    expected.push_back(d.name);
    EXPECT_DOUBLE_EQ(model(d.name), d.value) << d.name;
  }
  EXPECT_EQ(labels(par_entries(LMM1D_CGMY_model)), expected);
  EXPECT_STREQ(LMM1D_CGMY_STDi_pricing.ID, "LMM1D_CGMY_STDi");
  EXPECT_EQ(find_method(LMM1D_CGMY_STDi_methods, "MC_Lmm1d_CGMY_Swaption"), &mc1);
  EXPECT_EQ(find_method(LMM1D_CGMY_STDi_methods, "MC_LogLevy_Swaption"), &mc2);
  EXPECT_EQ(par_value<long>(mc1, "N Simulation"), 1000);
  EXPECT_EQ(par_value<long>(mc2, "N Simulation"), 12000);
  EXPECT_EQ(par_value<int>(mc2, "Method"), 1);
  for (PricingMethod *m : {&mc1, &mc2}) {
    EXPECT_EQ(m->ChkOpt(&STDi_PayerSwaption, &LMM1D_CGMY_model), 0);
    EXPECT_EQ(m->ChkOpt(&STDi_ReceiverSwaption, &LMM1D_CGMY_model), 0);
    EXPECT_NE(m->ChkOpt(&STDi_PayerBermudanSwaption, &LMM1D_CGMY_model), 0);
  }
  // The consistency check refuses an option date at or after the contract's.
  EXPECT_EQ(LMM1D_CGMY_STDi_ChkMix(&STDi_PayerSwaption, &LMM1D_CGMY_model), 0);
  opt(STDi_ReceiverSwaption, "Option Maturity") = 8.0;
  EXPECT_EQ(LMM1D_CGMY_STDi_ChkMix(&STDi_ReceiverSwaption, &LMM1D_CGMY_model), 1);
}

TEST_F(Lmm1dCgmyTest, CumulantsAreMomentsOfTheLevyMeasure) {
  for (const Levy p : {Levy{1.0, 5.0, 10.0, 0.5}, Levy{0.0244, 0.0765, 7.5515, 1.2945}}) {
    for (int m = 2; m <= 5; m++) {
      const double ref = levy_integral<double>(p, [&](double x) { return std::pow(x, m); });
      EXPECT_NEAR(cumulant(m, p.C, p.G, p.M, p.Y), ref, 1e-6 * std::fabs(ref)) << m << " " << p.G;
    }
  }
}

TEST_F(Lmm1dCgmyTest, DriftIsTheCompensatorOfTheChangeOfMeasure) {
  const Levy p{1.0, 5.0, 10.0, 0.5};
  const double delta = 0.5;
  const std::vector<double> x = {0.04, 0.05, 0.07, 0.03, 0.06};
  const std::vector<double> s = {0.3, 0.5, 0.2, 0.4, 0.35};
  const int n = static_cast<int>(x.size());
  Vec X(x), S(s), mu(std::vector<double>(n, 9.0));
  h1(X.p, S.p, mu.p, delta, p.C, p.G, p.M, p.Y);
  for (int i = 0; i < n; i++) {
    const double ref = -s[i] * x[i] * levy_integral<double>(p, [&](double z) {
      double prod = 1.0;
      for (int j = i + 1; j < n; j++) prod *= 1.0 + s[j] * delta * x[j] / (1.0 + delta * x[j]) * z;
      return z * (prod - 1.0);
    });
    EXPECT_NEAR(mu[i], ref, 1e-8 + 1e-6 * std::fabs(ref)) << i;
  }
  EXPECT_EQ(mu[n - 1], 0.0);

  // dh1 gives the same drift and its Jacobian (central differences).
  Vec mu2(n);
  Mat J(n);
  dh1(X.p, S.p, mu2.p, J.p, {delta, p.C, p.G, p.M, p.Y});
  for (int i = 0; i < n; i++) EXPECT_DOUBLE_EQ(mu2[i], mu[i]);
  for (int j = 0; j < n; j++) {
    std::vector<double> up = x, down = x;
    const double dx = 1e-6;
    up[j] += dx;
    down[j] -= dx;
    Vec U(up), D(down), mu_up(n), mu_down(n);
    h1(U.p, S.p, mu_up.p, delta, p.C, p.G, p.M, p.Y);
    h1(D.p, S.p, mu_down.p, delta, p.C, p.G, p.M, p.Y);
    for (int i = 0; i < n; i++) {
      const double fd = (mu_up[i] - mu_down[i]) / (2 * dx);
      EXPECT_NEAR(J(i, j), fd, 1e-7 + 1e-6 * std::fabs(fd)) << i << "," << j;
    }
  }

  // h2 and dh2: the element-wise product and its derivative in x.
  Vec out(n);
  Mat Dm(n);
  dh2(X.p, S.p, out.p, Dm.p);
  for (int i = 0; i < n; i++) {
    EXPECT_DOUBLE_EQ(out[i], x[i] * s[i]);
    for (int j = 0; j < n; j++) EXPECT_DOUBLE_EQ(Dm(i, j), i == j ? s[i] : 0.0);
  }
}

TEST_F(Lmm1dCgmyTest, MomentEquationsAndStepCounts) {
  // Segments below one year take one RK4 step, from one to two years two.
  EXPECT_EQ(lmm1d_cgmy_rk4_steps(0.3, 0.9), 1);
  EXPECT_EQ(lmm1d_cgmy_rk4_steps(0.0, 0.999), 1);
  EXPECT_EQ(lmm1d_cgmy_rk4_steps(0.0, 1.0), 2);
  EXPECT_EQ(lmm1d_cgmy_rk4_steps(0.5, 2.4), 2);

  // With a single LIBOR the drift is 0 and the mean moves by b s x: the
  // mean is x0 e^(r t) with r = b s, and the variance solves
  // P' = 2 r P + v s^2 x0^2 e^(2 r t): P = v s^2 x0^2 t e^(2 r t).
  const Levy p{1.0, 5.0, 10.0, 0.5};
  const double b = -0.7, v = 0.3, s = 0.4, x0 = 0.05, t = 1.5;
  Vec X(std::vector<double>{x0}), S(std::vector<double>{s});
  Mat P(1), k1(1), k2(1), sum(1);
  Vec kx1(std::vector<double>{0}), kx2(std::vector<double>{0}), sx(std::vector<double>{0});
  RK4(X.p, P.p, 0.0, t, S.p, v, b, {0.5, p.C, p.G, p.M, p.Y},
      Lmm1dCgmyRk4Work{kx1.p, kx2.p, sx.p, k1.p, k2.p, sum.p});
  const double r = b * s;
  EXPECT_NEAR(X[0], x0 * std::exp(r * t), 1e-4 * x0);
  EXPECT_NEAR(P(0, 0), v * s * s * x0 * x0 * t * std::exp(2 * r * t), 2e-3 * P(0, 0));
}

TEST_F(Lmm1dCgmyTest, GaussianDrawHasTheCovariance) {
  // A rank-two covariance: draws stay in its range and reproduce it.
  const int n = 3;
  Mat Sigma(n);
  const double u[] = {1.0, 2.0, -1.0}, w[] = {0.5, 0.0, 0.5};
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) Sigma(i, j) = 0.04 * u[i] * u[j] + 0.09 * w[i] * w[j];
  kova_rand_init(0, 1, 1);
  Vec out(n);
  std::vector<double> cov(n * n, 0.0);
  const int draws = 20000;
  for (int d = 0; d < draws; d++) {
    ASSERT_EQ(multi_rand_normal(out.p, Sigma.p, 0), 0);
    // u x w spans the null space; its eigenvalue is zero up to rounding.
    const double null[] = {2.0 * 0.5 - 0.0, -(1.0 * 0.5 + 1.0 * 0.5), 0.0 - 2.0 * 0.5};
    EXPECT_NEAR(null[0] * out[0] + null[1] * out[1] + null[2] * out[2], 0.0, 1e-7);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) cov[i * n + j] += out[i] * out[j] / draws;
  }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) EXPECT_NEAR(cov[i * n + j], Sigma(i, j), 0.006) << i << j;
}

TEST_F(Lmm1dCgmyTest, CutoffGivesFiveJumpsOfEachSign) {
  for (double T : {1.0, 0.25, 5.0}) {
    double eps, lp, lm;
    ASSERT_EQ(lmm1d_cgmy_cutoff(0.0244, 0.0765, 7.5515, 1.2945, T, &eps, &lp, &lm), 0);
    EXPECT_GE(lp * T, 5.0);
    EXPECT_GE(lm * T, 5.0);
    EXPECT_LE(eps, 0.1);
    // The intensities are the mass of the Levy measure beyond eps, and the
    // search stops at the first eps that gives both: one step back does not.
    const Levy p{0.0244, 0.0765, 7.5515, 1.2945};
    auto mass = [&](double e, int sign) {
      return levy_integral<double>(p, [&](double z) { return sign * z > e ? 1.0 : 0.0; });
    };
    EXPECT_NEAR(lp, mass(eps, 1), 0.01 * lp);
    EXPECT_NEAR(lm, mass(eps, -1), 0.01 * lm);
    if (eps < 0.1) {
      EXPECT_LT(std::min(mass(eps / 0.9, 1), mass(eps / 0.9, -1)) * T, 5.0 * 1.001);
    }
  }
  // MC_LogLevy_Swaption: five steps per period over the whole years.
  EXPECT_EQ(lmm1d_cgmy_loglevy_steps(2.0, 0.5), 21);
  EXPECT_EQ(lmm1d_cgmy_loglevy_steps(2.5, 0.5), 21);
  EXPECT_EQ(lmm1d_cgmy_loglevy_steps(0.25, 0.5), 1);
}

// One LIBOR: both methods against a Fourier price of the same model. Under
// the measure of the payment date the LIBOR is a martingale:
// MC_LogLevy_Swaption takes L0 e^(s Z_T - kt(s) T), MC_Lmm1d_CGMY_Swaption
// the stochastic exponential of s Z. The payer is then a caplet
// B_1 delta E[(L_T - K)^+] and the receiver a floorlet.
TEST_F(Lmm1dCgmyTest, OneLiborAgainstFourierPrices) {
  const Levy p{1.0, 5.0, 10.0, 0.5};
  const double L0 = 0.05, s = 0.3, delta = 0.5, K = 0.05;
  set_model(p, L0, s);
  const CgmyExponent psi(p.C, p.G, p.M, p.Y);
  const double mean = cgmy_jump_mean_rate(p.C, p.G, p.M, p.Y);
  const double kts = psi(cplx(0.0, -s)).real() - s * mean;
  // Payer and receiver of the LIBOR over [T, T + delta] with the exponent
  // of the log-LIBOR per unit time.
  auto caplet = [&](double T, const std::function<cplx(double)> &exponent) {
    const double B1 = std::pow(1.0 + L0 * delta, -(T + delta) / delta);
    const double sd = s * std::sqrt(cumulant(2, p.C, p.G, p.M, p.Y) * T);
    auto phi = [&](double u) {
      return std::exp(cplx(0.0, u * std::log(L0 / K)) + T * exponent(u));
    };
    double call, put, d;
    cosine_call_put(true, 512, K, L0, -14 * sd, 14 * sd, phi, &call, &d);
    cosine_call_put(false, 512, K, L0, -14 * sd, 14 * sd, phi, &put, &d);
    return std::pair<double, double>{B1 * delta * call, B1 * delta * put};
  };
  // Exponential Levy: exponent of s Z - kt(s) t.
  auto exp_levy = [&](double u) {
    return psi(cplx(s * u, 0.0)) - cplx(0.0, s * u * mean) - cplx(0.0, u * kts);
  };
  // Stochastic exponential: jumps ln(1 + s z) (z > -1/s), compensated.
  auto doleans = [&](double u) {
    return levy_integral<cplx>(
        p,
        [&](double z) {
          return std::exp(cplx(0.0, u * std::log1p(s * z))) - 1.0 - cplx(0.0, u * s * z);
        },
        0.999 / s);
  };
  struct Case {
    PricingMethod *met;
    double T;
    long paths;
  };
  // A quarter-year option is one step of the log-Levy grid: its jumps are
  // drawn over that whole step.
  const Case cases[] = {{&mc2, 1.0, 4000}, {&mc2, 0.25, 4000}, {&mc1, 1.0, 600}};
  for (const Case &c : cases) {
    const auto ref = c.met == &mc2 ? caplet(c.T, exp_levy) : caplet(c.T, doleans);
    for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
      set_option(*o, c.T, c.T + delta, delta, K);
      const double want = o == &STDi_PayerSwaption ? ref.first : ref.second;
      const Run r = run(*c.met, *o, c.paths);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, want, 3 * r.error / 1.96 + 0.005 * want)
          << c.met->Name << " " << o->Name << " T " << c.T << " error " << r.error;
    }
  }
}

// Payer minus receiver is minus the receiver swap: the simulated bonds are
// martingales under the measure of the last bond (the drift of the LIBORs).
TEST_F(Lmm1dCgmyTest, PayerReceiverParity) {
  const Levy p{1.0, 5.0, 10.0, 0.5};
  set_model(p, 0.05, 0.3);
  const double To = 1.0, delta = 0.5, K = 0.055;
  const int n = 4;
  set_option(STDi_PayerSwaption, To, To + n * delta, delta, K);
  set_option(STDi_ReceiverSwaption, To, To + n * delta, delta, K);
  const double swap = swap_value(0.05, To, n, delta, K);
  for (auto [met, paths] : {std::pair{&mc1, 300L}, std::pair{&mc2, 4000L}}) {
    const Run payer = run(*met, STDi_PayerSwaption, paths);
    const Run receiver = run(*met, STDi_ReceiverSwaption, paths);
    ASSERT_EQ(payer.status, 0);
    ASSERT_EQ(receiver.status, 0);
    EXPECT_GT(payer.price, 0.0);
    EXPECT_GT(receiver.price, 0.0);
    EXPECT_NEAR(receiver.price - payer.price, swap, 3 * (payer.error + receiver.error) / 1.96)
        << met->Name;
  }
}

// The default swaption (To 2, Tc 7, delta 0.5, K 0.0578): the two methods
// agree within their combined error bars; the receiver is near its swap.
TEST_F(Lmm1dCgmyTest, MethodsAgreeOnTheDefaultSwaption) {
  const double swap = swap_value(0.05, 2.0, 10, 0.5, 0.0578);
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
    const Run a = run(mc1, *o, 200), b = run(mc2, *o, 1000);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_NEAR(a.price, b.price, 3 * std::hypot(a.error, b.error) / 1.96 + 1e-6) << o->Name;
    if (o == &STDi_ReceiverSwaption) {
      EXPECT_NEAR(a.price, swap, 0.002);
    }
  }
}

// Both methods scale with the option's "Nominal Value" (the log-Levy one
// priced per unit of nominal whatever it was).
TEST_F(Lmm1dCgmyTest, LogLevyIsReproducibleAndScalesWithNominal) {
  set_option(STDi_ReceiverSwaption, 1.0, 3.0, 0.5, 0.05);
  model("C") = 1.0;
  model("G") = 5.0;
  model("M") = 10.0;
  model("Y") = 0.5;
  const Run first = run(mc2, STDi_ReceiverSwaption, 300);
  kova_rand_uni(0);  // the generator moved on in between
  par_value<int>(mc2, "RandomGenerator") = 3;
  par_value<int>(mc2, "Method") = 2;
  opt(STDi_ReceiverSwaption, "Nominal Value") = 100.0;
  const Run second = run(mc2, STDi_ReceiverSwaption, 300);
  ASSERT_EQ(first.status, 0);
  EXPECT_GT(first.price, 0.0);
  EXPECT_NEAR(second.price, 100.0 * first.price, 1e-12 * second.price);
  EXPECT_NEAR(second.error, 100.0 * first.error, 1e-12 * second.error);
  opt(STDi_ReceiverSwaption, "Nominal Value") = 1.0;
  const Run one = run(mc1, STDi_ReceiverSwaption, 50);
  opt(STDi_ReceiverSwaption, "Nominal Value") = 100.0;
  const Run hundred = run(mc1, STDi_ReceiverSwaption, 50);
  EXPECT_NEAR(hundred.price, 100.0 * one.price, 1e-9 * hundred.price);
}

TEST_F(Lmm1dCgmyTest, Refusals) {
  struct Case {
    const char *what;
    const char *param;  // model parameter changed, or null
    double value;
    double To, Tc;
    long paths;
    bool both;  // refused by both methods (else MC_Lmm1d_CGMY_Swaption only)
  };
  const Case cases[] = {
      {"Y = 2", "Y", 2.0, 2, 7, 100, true},
      {"Y = 0", "Y", 0.0, 2, 7, 100, true},
      {"M = 1", "M", 1.0, 2, 7, 100, true},
      {"G = 0", "G", 0.0, 2, 7, 100, true},
      {"C = 0", "C", 0.0, 2, 7, 100, true},
      {"option at the current date", nullptr, 0.0, 0, 7, 100, true},
      {"no whole period", nullptr, 0.0, 2, 2.4, 100, true},
      {"one path", nullptr, 0.0, 2, 7, 1, false},
  };
  for (const Case &c : cases) {
    SetUp();
    if (c.param != nullptr) model(c.param) = c.value;
    set_option(STDi_PayerSwaption, c.To, c.Tc, 0.5, 0.05);
    EXPECT_EQ(run(mc1, STDi_PayerSwaption, c.paths).status, COMPUTATION_FAILED) << c.what;
    if (c.both) {
      EXPECT_EQ(run(mc2, STDi_PayerSwaption, c.paths).status, COMPUTATION_FAILED) << c.what;
    }
  }
  // The log-Levy drift needs kt(3 s), defined below M.
  SetUp();
  model("Flat Volatility Libor Rates") = 3.0;
  set_option(STDi_PayerSwaption, 1, 2, 0.5, 0.05);
  EXPECT_EQ(run(mc2, STDi_PayerSwaption, 10).status, COMPUTATION_FAILED);
  // A quasi-random generator cannot feed the path-by-path draws.
  SetUp();
  for (int gen = 0; gen <= 13; gen++) {
    if (kova_rand_init(gen, 1, 10) != 0 || kova_rand_or_quasi(gen) == 0) continue;
    par_value<int>(mc1, "RandomGenerator") = gen;
    EXPECT_EQ(run(mc1, STDi_PayerSwaption, 10).status, COMPUTATION_FAILED) << gen;
  }
}

}  // namespace
