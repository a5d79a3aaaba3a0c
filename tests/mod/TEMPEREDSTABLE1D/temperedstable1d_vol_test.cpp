// Volatility products of the tempered stable model: the Laplace transform
// of the quadratic variation against a direct quadrature of its definition,
// the variance swap against its closed form and the log contract, the
// options on realised variance by parity and against each other, the
// volatility swap against E[sqrt(V)] integrated from the transform, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Pricing *pricings_e[];

namespace {

using cplx = std::complex<double>;

class Ts1dVol : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(TEMPEREDSTABLE1D_model, {VOL_family});
    for (PricingMethod **m = TEMPEREDSTABLE1D_VOL_methods; *m != nullptr; m++)
      (*m)->Init(*m, nullptr);
  }
  static double &model(const char *label) {
    return model_par<double>(TEMPEREDSTABLE1D_model, label);
  }
  static Option *option(const char *name) {
    for (Option **o = VOL_family; *o != nullptr; o++)
      if (std::strcmp((*o)->Name, name) == 0) return *o;
    return nullptr;
  }
  static PricingMethod *method(const char *name) {
    for (PricingMethod **m = TEMPEREDSTABLE1D_VOL_methods; *m != nullptr; m++)
      if (std::strcmp((*m)->Name, name) == 0) return *m;
    return nullptr;
  }
  static void set_product(const char *opt_name, double K, double T) {
    Option *o = option(opt_name);
    o->OptionParams[VOL_PAYOFF].Vvalue.V_NUMFUNC_1->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    o->OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = T;
  }
  // The fair strike of a swap or the price of a realised-variance option,
  // and the price of a swap (0 for the options).
  struct Run {
    int status;
    double value, swap_price;
  };
  // The first result of the method among the labels given, or 0.
  static double result(PricingMethod &met, std::initializer_list<const char *> names) {
    for (const char *name : names)
      if (has_res(met, name)) return res_value<double>(met, name);
    return 0.0;
  }
  static Run run(const char *met_name, const char *opt_name, double K, double T,
                 std::initializer_list<NamedValue> pars = {}) {
    PricingMethod *met = method(met_name);
    Option *opt = option(opt_name);
    EXPECT_NE(met, nullptr) << met_name;
    EXPECT_NE(opt, nullptr) << opt_name;
    if (met == nullptr || opt == nullptr) return {-1, 0, 0};
    set_product(opt_name, K, T);
    set_pars(*met, pars);
    mark_results(*met);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met->Compute(opt->OptionParams, TEMPEREDSTABLE1D_model.ModelParams, met);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << met_name << ": " << err;
    const double value =
        result(*met, {"Fair strike in annual volatility points",
                      "Fair strike value in annual volatility points",
                      "Price, in annual volatility points", "Price in 10000 variance points"});
    const bool swap = has_res(*met, "Fair strike in annual volatility points") ||
                      has_res(*met, "Fair strike value in annual volatility points");
    return {status, value, swap ? result(*met, {"Price in 10000 variance points", "Price"}) : 0.0};
  }
};

// Composite Simpson of f on [a, b] with n (even) subintervals.
template <class F>
auto simpson(F f, double a, double b, int n) {
  const double h = (b - a) / n;
  auto sum = f(a) + f(b);
  for (int k = 1; k < n; k++) sum += (k % 2 ? 4.0 : 2.0) * f(a + k * h);
  return sum * (h / 3.0);
}

// The exponent of the transform from its definition,
// C int_0^inf (1 - e^(-z y^2)) y^(-1-alpha) e^(-lambda y) dy, with y = s^4
// to tame the singularity at 0.
// 1 - e^(-w) without cancellation at small |w|.
cplx one_minus_exp(cplx w) {
  const double a = w.real(), b = w.imag(), sb = std::sin(b / 2.0);
  return {-std::expm1(-a) + std::exp(-a) * 2.0 * sb * sb, std::exp(-a) * std::sin(b)};
}

cplx direct_exponent(double C, double alpha, double lambda, cplx z) {
  auto f = [&](double s) -> cplx {
    if (s <= 0.0) return 0.0;
    const double y = s * s * s * s;
    return 4.0 * s * s * s * one_minus_exp(z * y * y) * std::pow(y, -1.0 - alpha) *
           std::exp(-lambda * y);
  };
  return C * (simpson(f, 0.0, 1.0, 200000) + simpson(f, 1.0, 2.9, 200000));
}

TEST_F(Ts1dVol, RegisteredWithItsSevenMethods) {
  EXPECT_NE(find_pricing(pricings_e, "TEMPEREDSTABLE1D_VOL"), nullptr);
  const char *names[] = {"AP_KELLERRESSEL",       "AP_TSL_FFT",
                         "AP_CGMY_REALVAR",       "CF_CGMY_VARIANCESWAP",
                         "AP_CGMY_VARSWAP_REPL1", "AP_CGMY_VARSWAP_REP2",
                         "AP_CGMY_VOLATILITYSWAP"};
  for (const char *name : names)
    EXPECT_NE(find_method(TEMPEREDSTABLE1D_VOL_methods, name), nullptr) << name;
  EXPECT_STREQ(method("AP_KELLERRESSEL")->HelpDocName, "ap_kellerressel");
  EXPECT_STREQ(method("AP_CGMY_VARSWAP_REP2")->HelpDocName, "ap_cgmy_varswap_repl2");
  EXPECT_EQ(labels(par_entries(*method("AP_CGMY_REALVAR"))),
            (std::vector<std::string>{"Shifting parameter for Laplace transform:",
                                      "Step of discretization for Laplace transform: ",
                                      "The log of Nb of points for Laplace transform"}));
}

TEST_F(Ts1dVol, OptionChecksAcceptOnlyTheirProducts) {
  struct Case {
    const char *met;
    const char *accepted[2];
  } cases[] = {{"AP_KELLERRESSEL", {"CallRealVarEuro", nullptr}},
               {"AP_TSL_FFT", {"CallRealVarEuro", nullptr}},
               {"AP_CGMY_REALVAR", {"CallRealVarEuro", "PutRealVarEuro"}},
               {"CF_CGMY_VARIANCESWAP", {"VarianceSwap", nullptr}},
               {"AP_CGMY_VARSWAP_REPL1", {"VarianceSwap", nullptr}},
               {"AP_CGMY_VARSWAP_REP2", {"VarianceSwap", nullptr}},
               {"AP_CGMY_VOLATILITYSWAP", {"VolatilitySwap", nullptr}}};
  for (const Case &c : cases)
    for (Option **o = VOL_family; *o != nullptr; o++) {
      bool accepted = false;
      for (const char *a : c.accepted) accepted |= a != nullptr && std::strcmp(a, (*o)->Name) == 0;
      EXPECT_EQ(method(c.met)->ChkOpt(*o, &TEMPEREDSTABLE1D_model), accepted ? 0 : 1)
          << c.met << " " << (*o)->Name;
    }
}

TEST_F(Ts1dVol, LaplaceTransformMatchesItsDefinitionOnBothPaths) {
  // Small |u| integrates along the real line, large |u| on the rotated path;
  // indices below and above 1 take different forms.
  Ts1dModelInputs m{};
  m.lambda_plus = 6.0;
  m.lambda_minus = 4.0;
  m.c_plus = 1.0;
  m.c_minus = 0.7;
  const double T = 0.8;
  for (double ap : {0.5, 1.4})
    for (cplx z : {cplx(10.0, 3.0), cplx(10.0, -40.0), cplx(2.0, 150.0), cplx(0.5, 0.0)}) {
      m.alpha_plus = ap;
      m.alpha_minus = ap == 0.5 ? 0.3 : 1.7;
      bool ok = true;
      const cplx L = cphi(m, z.imag(), z.real(), T, &ok);
      EXPECT_TRUE(ok);
      const cplx e = direct_exponent(m.c_plus, m.alpha_plus, m.lambda_plus, z) +
                     direct_exponent(m.c_minus, m.alpha_minus, m.lambda_minus, z);
      const cplx ref = std::exp(-T * e);
      EXPECT_NEAR(L.real(), ref.real(), 2e-7) << ap << " " << z;
      EXPECT_NEAR(L.imag(), ref.imag(), 2e-7) << ap << " " << z;
    }
}

TEST_F(Ts1dVol, VarianceSwapClosedFormAtEveryMaturity) {
  // v = Gamma(1.5) (6^-1.5 + 4^-1.5) = 0.171078 at the defaults.
  const double v = std::tgamma(1.5) * (std::pow(6.0, -1.5) + std::pow(4.0, -1.5));
  EXPECT_NEAR(v, 0.171078, 5e-7);
  for (double T : {0.25, 1.0, 3.0})
    for (double R : {0.0, 10.0}) {
      model("Annual Interest Rate") = R;
      const Run fair = run("CF_CGMY_VARIANCESWAP", "VarianceSwap", 100.0 * std::sqrt(v), T);
      ASSERT_EQ(fair.status, 0);
      EXPECT_NEAR(fair.value, 41.3616, 1e-4);
      EXPECT_NEAR(fair.swap_price, 0.0, 1e-9);
      const Run k20 = run("CF_CGMY_VARIANCESWAP", "VarianceSwap", 20.0, T);
      EXPECT_NEAR(k20.swap_price, (10000.0 * v - 400.0) * std::pow(1.0 + R / 100.0, -T), 1e-8);
    }
}

TEST_F(Ts1dVol, ReplicationsReachTheLogContractWithTheirStrikesAroundTheSpot) {
  // For a jump model the strip replicates -2 E[ln(S_T/F)]/T =
  // 2 (kappa(1) - kappa'(0)), 0.164694 (40.58 points) at the defaults, below
  // the quadratic variation's 0.171078 (41.36).
  const double g = std::tgamma(-0.5);
  auto kappa = [g](double z) {
    return g * (std::sqrt(6.0 - z) - std::sqrt(6.0)) + g * (std::sqrt(4.0 + z) - 2.0);
  };
  const double dk = g * (-0.5 / std::sqrt(6.0) + 0.5 / 2.0);
  const double log_contract = 100.0 * std::sqrt(2.0 * (kappa(1.0) - dk));
  EXPECT_NEAR(log_contract, 40.5825, 1e-3);
  for (const char *met : {"AP_CGMY_VARSWAP_REPL1", "AP_CGMY_VARSWAP_REP2"}) {
    const Run r = run(met, "VarianceSwap", 20.0, 1.0);
    ASSERT_EQ(r.status, 0) << met;
    EXPECT_NEAR(r.value, log_contract, 0.1) << met;
    // Price in variance points from the same strip.
    EXPECT_NEAR(r.swap_price, (r.value * r.value - 400.0) / 1.1, 1e-6) << met;
  }
  const Ts1dStrip plain = ts1d_strip(100.0, false), moved = ts1d_strip(100.0, true);
  EXPECT_EQ(plain.K[plain.first_call], 100.0);
  EXPECT_EQ(moved.K[moved.first_call - 1], 95.0);
  EXPECT_EQ(moved.K[moved.first_call], 105.0);
  EXPECT_EQ(moved.K[moved.first_call + 11], 160.0);
}

TEST_F(Ts1dVol, RealisedVarianceOptionsByParityAndAgainstTheDiscreteMethods) {
  const double T = 1.0, D = 1.0 / 1.1, v = 0.1710784702;
  // Reduced inversion (512 points): the same price as the default 4096
  // within 1e-5 points.
  const std::initializer_list<NamedValue> pars = {
      {"Shifting parameter for Laplace transform:", 10.0},
      {"Step of discretization for Laplace transform: ", 0.5},
      {"The log of Nb of points for Laplace transform", 9}};
  for (double K : {30.0, 40.0, 55.0}) {
    const Run c = run("AP_CGMY_REALVAR", "CallRealVarEuro", K, T, pars);
    const Run p = run("AP_CGMY_REALVAR", "PutRealVarEuro", K, T, pars);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(p.status, 0);
    const double k0 = K * K * T / 10000.0;
    // call - put = D (v T - k0), both prices being 100 sqrt(price/T).
    EXPECT_NEAR((c.value * c.value - p.value * p.value) * T / 10000.0, D * (v * T - k0), 1e-9) << K;
  }
  // The strike 10 is almost surely below the variance: the three methods,
  // continuous and daily sampling alike, agree.
  const Run rv = run("AP_CGMY_REALVAR", "CallRealVarEuro", 10.0, T, pars);
  const Run kr = run("AP_KELLERRESSEL", "CallRealVarEuro", 10.0, T);
  ASSERT_EQ(kr.status, 0);
  EXPECT_NEAR(kr.value, rv.value, 0.01);
  EXPECT_NEAR(kr.value, 38.2643, 1e-3);
  // At the strike 40 the daily sampling is worth a little more than the
  // continuous variance.
  const Run rv40 = run("AP_CGMY_REALVAR", "CallRealVarEuro", 40.0, T, pars);
  const Run kr40 = run("AP_KELLERRESSEL", "CallRealVarEuro", 40.0, T);
  EXPECT_NEAR(kr40.value, rv40.value, 0.1);
}

TEST_F(Ts1dVol, FftRecursionOnAShortMaturityAndAtAZeroStrike) {
  // Daily law at the defaults: mu 0.175589, mean 0.0129632, variance
  // 0.171078; at K = 0 the result is 100 sqrt(e^(-rT) E[RV]) = 39.4368.
  Ts1dModelInputs m = ts1d_model_inputs(TEMPEREDSTABLE1D_model.ModelParams);
  const Ts1dDailyLaw law = ts1d_daily_law(m);
  EXPECT_NEAR(law.mu, 0.175589, 1e-6);
  EXPECT_NEAR(law.mean(), 0.0129632, 1e-7);
  EXPECT_NEAR(law.variance(), 0.171078, 1e-6);
  EXPECT_NEAR(std::abs(law.psi(1.0) - m.r), 0.0, 1e-14);
  const Run zero =
      run("AP_TSL_FFT", "CallRealVarEuro", 0.0, 1.0,
          {{"Number of space points (power of two)", 6}, {"Scale parameter in Z-grid", 8}});
  ASSERT_EQ(zero.status, 0);
  EXPECT_NEAR(zero.value, 39.4368, 1e-4);
  // A month and a quarter of daily returns: the FFT recursion against the
  // inversion of the exact transform of the daily sum. Out of the money,
  // the put on the running average vanishes from K_var T/n on (n returns
  // summed); interpolating it towards 0 at the top of the grid instead put
  // the quarter's call at 50 points 1.7% too high.
  struct Case {
    double K, T;
  } cases[] = {{10.0, 21.0 / 252.0}, {40.0, 21.0 / 252.0}, {50.0, 0.25}};
  for (const Case &c : cases) {
    const Run fft =
        run("AP_TSL_FFT", "CallRealVarEuro", c.K, c.T,
            {{"Number of space points (power of two)", 10}, {"Scale parameter in Z-grid", 8}});
    const Run kr = run("AP_KELLERRESSEL", "CallRealVarEuro", c.K, c.T);
    ASSERT_EQ(fft.status, 0);
    EXPECT_NEAR(fft.value, kr.value, 0.006 * kr.value) << c.K << " " << c.T;
  }
}

TEST_F(Ts1dVol, VolatilitySwapAgainstTheSquareRootFromTheTransform) {
  // 100 E[sqrt(V_T/T)] with E[sqrt(V)] = (1/(2 sqrt(pi))) int (1 - L(s)) s^(-3/2) ds,
  // L on the real axis; s = t^2 on [0, 1] and a long Simpson range beyond.
  const Ts1dModelInputs m = ts1d_model_inputs(TEMPEREDSTABLE1D_model.ModelParams);
  const double T = 1.0;
  auto integrand = [&](double t) {
    if (t <= 0.0) return 0.0;
    bool ok = true;
    return 2.0 * (1.0 - cphi(m, 0.0, t * t, T, &ok).real()) / (t * t);
  };
  double I = simpson(integrand, 0.0, 1.0, 400);
  auto tail = [&](double s) {
    bool ok = true;
    return (1.0 - cphi(m, 0.0, s, T, &ok).real()) * std::pow(s, -1.5);
  };
  I += simpson(tail, 1.0, 400.0, 4000) + 2.0 / std::sqrt(400.0);
  const double ref = 100.0 * I / (2.0 * std::sqrt(M_PI)) / std::sqrt(T);
  const Run r = run("AP_CGMY_VOLATILITYSWAP", "VolatilitySwap", 30.0, T);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.value, ref, 0.01 * ref);
  EXPECT_LE(r.value, 41.3616);
  EXPECT_NEAR(r.swap_price, (r.value - 30.0) / 1.1, 1e-9);
  // Below the variance swap's 41.36 points (Jensen) at every maturity, and
  // close to it on a short one.
  for (double Tm : {0.5, 2.0}) {
    const Run j = run("AP_CGMY_VOLATILITYSWAP", "VolatilitySwap", 30.0, Tm);
    ASSERT_EQ(j.status, 0);
    EXPECT_LT(j.value, 41.3616) << Tm;
    EXPECT_GT(j.value, 30.0) << Tm;
  }
}

TEST_F(Ts1dVol, RefusalsIndexOneAndNoJumps) {
  EXPECT_NE(run("AP_CGMY_REALVAR", "CallRealVarEuro", 20.0, 1.0,
                {{"Shifting parameter for Laplace transform:", 10.0},
                 {"Step of discretization for Laplace transform: ", 0.5},
                 {"The log of Nb of points for Laplace transform", 1}})
                .status,
            0);
  EXPECT_NE(run("AP_CGMY_REALVAR", "CallRealVarEuro", 20.0, 1.0,
                {{"Shifting parameter for Laplace transform:", -1.0},
                 {"Step of discretization for Laplace transform: ", 0.5},
                 {"The log of Nb of points for Laplace transform", 9}})
                .status,
            0);
  EXPECT_NE(run("AP_TSL_FFT", "CallRealVarEuro", 20.0, 1.0,
                {{"Number of space points (power of two)", 1}, {"Scale parameter in Z-grid", 8}})
                .status,
            0);
  EXPECT_NE(run("AP_TSL_FFT", "CallRealVarEuro", 20.0, 0.5 / 252.0,
                {{"Number of space points (power of two)", 8}, {"Scale parameter in Z-grid", 8}})
                .status,
            0);
  // An index of 1: the transform's forms divide by 1 - alpha; the daily
  // law has its logarithmic form.
  model("AlphaPlus") = 1.0;
  EXPECT_NE(run("AP_CGMY_REALVAR", "CallRealVarEuro", 20.0, 1.0,
                {{"Shifting parameter for Laplace transform:", 10.0},
                 {"Step of discretization for Laplace transform: ", 0.5},
                 {"The log of Nb of points for Laplace transform", 9}})
                .status,
            0);
  EXPECT_NE(run("AP_CGMY_VARSWAP_REPL1", "VarianceSwap", 20.0, 1.0).status, 0);
  const Run cf = run("CF_CGMY_VARIANCESWAP", "VarianceSwap", 20.0, 1.0);
  EXPECT_EQ(cf.status, 0);
  EXPECT_NEAR(cf.value, 100.0 * std::sqrt(1.0 / 6.0 + std::tgamma(1.5) / 8.0), 1e-9);
  const Run fft =
      run("AP_TSL_FFT", "CallRealVarEuro", 0.0, 1.0,
          {{"Number of space points (power of two)", 6}, {"Scale parameter in Z-grid", 8}});
  EXPECT_EQ(fft.status, 0);
  // A point beside the index 1 gives nearly the same daily law.
  Ts1dModelInputs m = ts1d_model_inputs(TEMPEREDSTABLE1D_model.ModelParams);
  const Ts1dDailyLaw at1 = ts1d_daily_law(m);
  m.alpha_plus = 1.0 + 1e-7;
  const Ts1dDailyLaw near1 = ts1d_daily_law(m);
  // The drift alone diverges as the index nears 1 (the jump part is not
  // compensated); the exponent and the mean do not.
  EXPECT_NEAR(at1.mean(), near1.mean(), 1e-4);
  EXPECT_NEAR(std::abs(at1.psi(cplx(0.0, 7.0)) - near1.psi(cplx(0.0, 7.0))), 0.0, 1e-4);
  model("AlphaPlus") = 0.5;
  // No jumps at all: a variance of 0 surely.
  model("CPlus") = 0.0;
  model("Cminus") = 0.0;
  const Run none = run("AP_CGMY_VOLATILITYSWAP", "VolatilitySwap", 30.0, 1.0);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.value, 0.0);
  EXPECT_NEAR(none.swap_price, -30.0 / 1.1, 1e-9);
  model("CPlus") = 1.0;
  model("Cminus") = 1.0;
}

}  // namespace
