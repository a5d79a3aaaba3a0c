// CGMY lookback options by the Fourier-space extremum recursion and Asian
// options by the backward convolution: one monitoring interval against
// European prices by a Lewis integral, the fixed-strike Asian against the
// recursive Fourier-cosine method and the density recursion on the same
// dates, monotonicity in the number of dates, the logarithmic exponent at
// Y = 1 and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/discrete_asian.h"
#include "common/payoff.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/CGMY1D_fourier/lewis_cgmy.h"

namespace {

// The step count of the Asian and lookback methods and the transform size
// of the lookback ones.
constexpr const char *kSteps = "Number of discretization steps";
constexpr const char *kTruncation = "N Truncation level (a power of 2)";

using cgmy_reference::lewis_call;

class Cgmy1dPadTransform : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(CGMY1D_model, {PAD_family});
  }
  static double &model(const char *label) { return par_value<double>(CGMY1D_model, label); }
  static void shape(double C, double G, double M, double Y) {
    model("C") = C;
    model("G") = G;
    model("M") = M;
    model("Y") = Y;
  }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &running(Option *o) {
    return o->OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
        .Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price;
  };
  // Runs the method with the given parameters set by their labels.
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> pars) {
    met.init = 0;
    met.Init(&met, opt);
    set_pars(met, pars);
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met.Compute(opt->OptionParams, CGMY1D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return {status, res_value<double>(met, "Price")};
  }
  // European call and put of maturity 1 by the Lewis integral.
  static double call(double K) {
    return lewis_call(model("C"), model("G"), model("M"), model("Y"), model("Spot"), K, 1.0,
                      rate("Annual Interest Rate"), rate("Annual Dividend Rate"));
  }
  static double put(double K) {
    const double S = model("Spot");
    return call(K) - S * std::exp(-rate("Annual Dividend Rate")) +
           K * std::exp(-rate("Annual Interest Rate"));
  }
  static double rate(const char *label) { return std::log(1 + model(label) / 100); }
};

// One monitoring interval: the extremum is over S0, S_T and the starting
// level L, so E[max(L, S_T)] = L + e^(rT) call(L) and E[min(L, S_T)] =
// E[S_T] - e^(rT) call(L). Rows: the model's defaults and a moderate law,
// each payoff, starting levels on both sides of the spot.
TEST_F(Cgmy1dPadTransform, LookbackOneDateMatchesLewisIntegral) {
  struct Law {
    double C, G, M, Y;
  };
  struct Case {
    Option *opt;
    double m0, K;
  };
  const Case cases[] = {
      {&PAD_LookBackPutFloatingEuro, 100.0, 0},  {&PAD_LookBackPutFloatingEuro, 111.0, 0},
      {&PAD_LookBackCallFloatingEuro, 100.0, 0}, {&PAD_LookBackCallFloatingEuro, 104.0, 0},
      {&PAD_LookBackCallFixedEuro, 100.0, 95.0}, {&PAD_LookBackCallFixedEuro, 103.0, 108.0},
      {&PAD_LookBackPutFixedEuro, 100.0, 104.0}, {&PAD_LookBackPutFixedEuro, 96.0, 99.0}};
  for (const Law law : {Law{0.0244, 0.0765, 7.5515, 1.2945}, Law{1.0, 5.0, 10.0, 0.5}}) {
    shape(law.C, law.G, law.M, law.Y);
    const double S0 = model("Spot"), r = rate("Annual Interest Rate"),
                 q = rate("Annual Dividend Rate");
    for (const Case &c : cases) {
      running(c.opt) = c.m0;
      strike(c.opt) = c.K;
      const bool floating =
          c.opt == &PAD_LookBackPutFloatingEuro || c.opt == &PAD_LookBackCallFloatingEuro;
      const bool is_call =
          c.opt == &PAD_LookBackCallFloatingEuro || c.opt == &PAD_LookBackCallFixedEuro;
      const bool maximum = floating ? !is_call : is_call;
      double L = floating ? c.m0 : (maximum ? std::max(c.m0, c.K) : std::min(c.m0, c.K));
      L = maximum ? std::max(L, S0) : std::min(L, S0);
      const double extreme =
          maximum ? L + std::exp(r) * call(L) : S0 * std::exp(r - q) - std::exp(r) * call(L);
      double want;
      if (floating)
        want = is_call ? S0 * std::exp(-q) - std::exp(-r) * extreme
                       : std::exp(-r) * extreme - S0 * std::exp(-q);
      else
        want = is_call ? std::exp(-r) * (extreme - c.K) : std::exp(-r) * (c.K - extreme);
      const Run got =
          run(floating ? CGMY1D_PAD_FFT_CGMY_FloatingLookback : CGMY1D_PAD_FFT_CGMY_FixedLookback,
              c.opt, {{kSteps, 1}, {kTruncation, 4096}});
      ASSERT_EQ(got.status, 0) << c.opt->Name;
      EXPECT_NEAR(got.price, want, 2e-3)
          << c.opt->Name << " m0 " << c.m0 << " K " << c.K << " C " << law.C;
    }
  }
}

// More monitoring dates can only widen the observed range: both floating
// lookbacks rise with n at the model's defaults.
TEST_F(Cgmy1dPadTransform, FloatingLookbackRisesWithTheNumberOfDates) {
  for (Option *opt : {&PAD_LookBackPutFloatingEuro, &PAD_LookBackCallFloatingEuro}) {
    running(opt) = 100.0;
    double previous = 0.0;
    for (int n : {1, 2, 4, 12, 52}) {
      const Run got = run(CGMY1D_PAD_FFT_CGMY_FloatingLookback, opt,
                          {{kSteps, static_cast<double>(n)}, {kTruncation, 1024}});
      ASSERT_EQ(got.status, 0) << opt->Name << " n " << n;
      EXPECT_GT(got.price, previous + 1e-3) << opt->Name << " n " << n;
      previous = got.price;
    }
  }
}

// The average over S0 and S_T alone (n = 1) is a European payoff on
// (S0 + S_T)/2: the fixed call and put are half a call and a put of strike
// 2K - S0, the floating call and put half a call and a put struck at S0.
TEST_F(Cgmy1dPadTransform, AsianOneDateMatchesLewisIntegral) {
  struct Case {
    double R, D, K;
  };
  shape(1.0, 5.0, 10.0, 0.5);
  for (const Case c : {Case{10.0, 0.0, 100.0}, Case{5.0, 2.0, 93.0}, Case{4.0, 4.0, 104.0}}) {
    model("Annual Interest Rate") = c.R;
    model("Annual Dividend Rate") = c.D;
    const double S0 = model("Spot");
    const double want[4] = {0.5 * call(2 * c.K - S0), 0.5 * put(2 * c.K - S0), 0.5 * call(S0),
                            0.5 * put(S0)};
    Option *opts[4] = {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro, &PAD_AsianCallFloatingEuro,
                       &PAD_AsianPutFloatingEuro};
    for (int i = 0; i < 4; i++) {
      strike(opts[i]) = c.K;
      PricingMethod &met = i < 2 ? CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian
                                 : CGMY1D_PAD_AP_CernyKyriakou_CGMY_FloatingAsian;
      const Run got = run(met, opts[i], {{kSteps, 1}});
      ASSERT_EQ(got.status, 0) << opts[i]->Name;
      EXPECT_NEAR(got.price, want[i], 5e-4) << opts[i]->Name << " R " << c.R << " D " << c.D;
    }
  }
}

// Twelve dates: the fixed-strike call against the recursive
// Fourier-cosine method on the same twelve dates.
TEST_F(Cgmy1dPadTransform, FixedAsianMatchesFourierCosine) {
  shape(1.0, 5.0, 10.0, 0.5);
  model("Annual Interest Rate") = 5.0;
  model("Annual Dividend Rate") = 2.0;
  Option *opt = &PAD_AsianCallFixedEuro;
  for (double K : {95.0, 105.0}) {
    strike(opt) = K;
    const Run got = run(CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian, opt, {{kSteps, 12}});
    const Run want = run(CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian, opt,
                         {{"N", 256}, {"Mn", 12}, {"Nq", 400}});
    ASSERT_EQ(got.status, 0);
    ASSERT_EQ(want.status, 0);
    EXPECT_NEAR(got.price, want.price, 1e-4) << opt->Name << " K " << K;
  }
}

// The model's defaults (10 % rate, no dividend), whose negative jumps
// decay slowly (G = 0.0765): the fixed-strike call on 10 and 12 dates
// against the Levy kit's density recursion of the same average. The
// recursion's own lower limit for the log of the running sum (some -1.9
// here) drops the paths whose sum falls below it after a large fall, about
// 5e-3 of the mass, and prices up to 4e-3 low; it runs here from -7, where
// a date's weight is a thousandth of its value at the spot. At 1600 nodes
// it is then within 6e-4 of its value at 4800 nodes. A value grid that
// carries e^x up to e^10 through the transforms prices 0.05 high, one that
// cuts the fall short 0.005 low.
TEST_F(Cgmy1dPadTransform, FixedAsianAtDefaultsMatchesDensityRecursion) {
  struct Case {
    int n;
    double K;
  };
  const double S0 = model("Spot"), T = 1.0, r = rate("Annual Interest Rate");
  const double params[5] = {0.0, model("C"), model("G"), model("M"), model("Y")};
  const int nodes_count = 1600;
  for (const Case c : {Case{10, 90.0}, Case{10, 100.0}, Case{10, 110.0}, Case{12, 100.0}}) {
    strike(&PAD_AsianCallFixedEuro) = c.K;
    const Run got = run(CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian, &PAD_AsianCallFixedEuro,
                        {{kSteps, static_cast<double>(c.n)}});
    ASSERT_EQ(got.status, 0);
    double limits[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(findlowuplimit(5, 10, c.n, params, limits, r, T / c.n, 10.0, 10.0), 1);
    std::vector<double> nodes(nodes_count), density(nodes_count);
    double delta = 0.0;
    int status = -1;
    const DiscreteAsianRun run{.n = c.n,
                               .Mq = nodes_count,
                               .N = 4096,
                               .S0 = S0,
                               .K = c.K,
                               .T = T,
                               .r = r,
                               .nodes = nodes.data(),
                               .density = density.data(),
                               .delta = &delta,
                               .status = &status};
    const double want = DiscreteAsian(5, params, run, -7.0, limits[2]);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(got.price, want, 1e-3) << "n " << c.n << " K " << c.K;
  }
}

// Y = 1 takes the logarithmic form of the exponent; prices are continuous
// across it.
TEST_F(Cgmy1dPadTransform, AsianExponentIsContinuousAtYOne) {
  strike(&PAD_AsianCallFixedEuro) = 100.0;
  double price[3];
  const double Ys[3] = {1.0 - 1e-5, 1.0, 1.0 + 1e-5};
  for (int i = 0; i < 3; i++) {
    shape(1.0, 5.0, 10.0, Ys[i]);
    const Run got =
        run(CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian, &PAD_AsianCallFixedEuro, {{kSteps, 4}});
    ASSERT_EQ(got.status, 0);
    price[i] = got.price;
  }
  EXPECT_NEAR(price[1], 0.5 * (price[0] + price[2]), 1e-4);
  EXPECT_NEAR(price[0], price[2], 1e-3);
}

// The menus list their records in catalogue order (absent records
// skipped), each registered name once.
TEST_F(Cgmy1dPadTransform, MenusFollowTheCatalogueOrder) {
  struct Menu {
    PricingMethod **methods;
    std::vector<std::string> order;
  };
  const Menu menus[] = {
      {CGMY1D_PAD_methods,
       {"AP_Asian_FMM_CGMY", "AP_FixedAsian_FusaiMeucci_CGMY", "MC_CGMY_FixedLookback",
        "MC_CGMY_FloatingLookback", "MC_CGMY_FloatingAsian", "MC_CGMY_FixedAsian",
        "AP_CernyKyriakou_CGMY_FixedAsian", "AP_CernyKyriakou_CGMY_FloatingAsian",
        "AP_FourierCosine_CGMY_FixedAsian", "FFT_CGMY_LookbackFloating", "FFT_CGMY_LookbackFixed",
        "AP_FastWH_CGMY"}},
      {NIG1D_PAD_methods,
       {"AP_Asian_FMM_NIG", "AP_FixedAsian_FusaiMeucci_NIG", "MC_NIG_LookbackFixed",
        "MC_NIG_LookbackFloating", "MC_NIG_AsianFixed", "MC_NIG_AsianFloating",
        "AP_CernyKyriakou_NIG_FixedAsian", "AP_CernyKyriakou_NIG_FloatingAsian",
        "FFT_NIG_LookbackFloating", "FFT_NIG_LookbackFixed"}}};
  for (const Menu &menu : menus) {
    std::size_t next = 0;
    int count = 0;
    for (PricingMethod **m = menu.methods; *m != nullptr; m++, count++) {
      const auto at = std::find(menu.order.begin() + next, menu.order.end(), (*m)->Name);
      ASSERT_NE(at, menu.order.end()) << (*m)->Name << " out of order";
      next = static_cast<std::size_t>(at - menu.order.begin()) + 1;
    }
    EXPECT_GE(count, 4);
  }
}

// Refusals, each with the price left as it was: C = 0 (a transform that
// never decays), Y = 1 for the lookback (a pole of Gamma(-Y)), M <= 1, and
// no step or no frequency.
TEST_F(Cgmy1dPadTransform, Refusals) {
  struct Case {
    double C, G, M, Y;
    PricingMethod *met;
    Option *opt;
    int n, N, status;
  };
  const Case cases[] = {
      {0.0, 5, 10, 0.5, &CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian, &PAD_AsianCallFixedEuro, 4, 0,
       COMPUTATION_FAILED},
      {0.0, 5, 10, 0.5, &CGMY1D_PAD_FFT_CGMY_FloatingLookback, &PAD_LookBackPutFloatingEuro, 4, 64,
       COMPUTATION_FAILED},
      {1.0, 5, 10, 1.0, &CGMY1D_PAD_FFT_CGMY_FixedLookback, &PAD_LookBackCallFixedEuro, 4, 64,
       ALPHA_Y_EQUAL_TO_ONE},
      {1.0, 5, 0.9, 0.5, &CGMY1D_PAD_AP_CernyKyriakou_CGMY_FloatingAsian, &PAD_AsianPutFloatingEuro,
       4, 0, COMPUTATION_FAILED},
      {1.0, 5, 10, 0.5, &CGMY1D_PAD_FFT_CGMY_FloatingLookback, &PAD_LookBackPutFloatingEuro, 0, 64,
       STEP_NUMBER_TOO_SMALL},
      {1.0, 5, 10, 0.5, &CGMY1D_PAD_FFT_CGMY_FixedLookback, &PAD_LookBackCallFixedEuro, 4, 0,
       STEP_NUMBER_TOO_SMALL},
      {1.0, 5, 10, 0.5, &CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian, &PAD_AsianCallFixedEuro, 0, 0,
       STEP_NUMBER_TOO_SMALL},
  };
  for (const Case &c : cases) {
    shape(c.C, c.G, c.M, c.Y);
    const bool lookback = c.met == &CGMY1D_PAD_FFT_CGMY_FloatingLookback ||
                          c.met == &CGMY1D_PAD_FFT_CGMY_FixedLookback;
    const Run got =
        lookback
            ? run(*c.met, c.opt,
                  {{kSteps, static_cast<double>(c.n)}, {kTruncation, static_cast<double>(c.N)}})
            : run(*c.met, c.opt, {{kSteps, static_cast<double>(c.n)}});
    EXPECT_EQ(got.status, c.status) << c.met->Name << " C " << c.C << " M " << c.M;
    EXPECT_EQ(got.price, -777) << c.met->Name;
  }
}

}  // namespace

// The tilted characteristic functions of the extremum recursion are those
// of the Esscher-transformed models: CGMY with G + 1 and M - 1, NIG with
// beta + 1 (the walk's sign s and the tilt a equal). The weighted step of
// G_diag at frequency 0 undoes E[e^(X_t)] = e^((r - q) t).
TEST(LookbackTransforms, TiltedCharacteristicFunctionsAreTheEsscherModels) {
  using cx = std::complex<double>;
  const double t = 0.25, r = 0.05, q = 0.01;
  const double C = 0.8, G = 4.0, M = 6.0, Y = 0.6;
  const double mu = cgmy_lookback_drift(r, q, C, G, M, Y);
  const double alpha = 12.0, beta = -3.0, delta = 0.4;
  const double mu_nig = nig_lookback_drift(r, q, delta, alpha, beta);
  for (double s : {1.0, -1.0})
    for (double u : {-7.0, -0.5, 0.0, 2.0, 11.0}) {
      const cx cgmy = fi_CGMY_star(t, {mu, C, G, M, Y}, cx(u), s, s);
      EXPECT_NEAR(std::abs(cgmy - fi_CGMY(t, {mu, C, G + 1, M - 1, Y}, cx(u), s)), 0.0, 1e-12)
          << s << " " << u;
      const cx nig = fi_NIG_star(t, {mu_nig, delta, alpha, beta}, cx(u), s, s);
      EXPECT_NEAR(std::abs(nig - fi_NIG(t, {mu_nig, delta, alpha, beta + 1}, cx(u), s)), 0.0, 1e-12)
          << s << " " << u;
    }
  const int N = 8;
  const double h = 0.7;
  std::vector<cx> v(2 * N + 1, cx(1.0)), w(2 * N + 1, cx(1.0));
  G_diag_fi_CGMY(v, N, t, {mu, C, G, M, Y}, h, 1.0, 1.0);
  G_diag_fi_NIG(w, N, t, {mu_nig, delta, alpha, beta}, h, 1.0, 1.0);
  EXPECT_NEAR(std::abs(v[N] - std::exp(-(r - q) * t)), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(w[N] - std::exp(-(r - q) * t)), 0.0, 1e-12);
  // Away from 0 the factors are characteristic-function values: at most 1
  // in modulus before the normalisation.
  for (int j = 0; j <= 2 * N; j++) {
    EXPECT_LE(std::abs(v[j]) * std::exp((r - q) * t), 1.0 + 1e-12) << j;
    EXPECT_LE(std::abs(w[j]) * std::exp((r - q) * t), 1.0 + 1e-12) << j;
  }
}
