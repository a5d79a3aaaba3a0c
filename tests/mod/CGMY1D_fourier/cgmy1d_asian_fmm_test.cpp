// CGMY discretely monitored Asian options by the Fourier-matrix recursion
// and the Fusai-Meucci quadrature: the two against each other and against
// the recursive Fourier-cosine scheme, one date against half a European
// call, parity on the same dates, the
// floating-strike call against the fixed-strike put of the dual law (share
// measure, time reversed), an average that already covers the strike, the
// refusals and the memory budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/CGMY1D_fourier/lewis_cgmy.h"

namespace {

PricingMethod &fmm = CGMY1D_PAD_AP_Asian_FMMCGMY;
PricingMethod &fm = CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY;
PricingMethod &cosine = CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian;

class CgmyAsianFmm : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(CGMY1D_model, {PAD_family});
    reset_methods({&fmm, &fm, &cosine}, &PAD_AsianCallFixedEuro);
  }
  void TearDown() override {
    for (PricingMethod *m : {&fmm, &fm, &cosine}) m->init = 0;
  }
  static double &model(const char *label) { return par_value<double>(CGMY1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &path(Option *o, const char *label) {
    return par_value<double>(*o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2, label);
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  static void shape(double C, double G, double M, double Y) {
    model("C") = C;
    model("G") = G;
    model("M") = M;
    model("Y") = Y;
  }
  // A law whose one-month density is resolved by a thousand points.
  static void moderate_law() {
    shape(1.0, 5.0, 10.0, 0.5);
    model("Annual Interest Rate") = 5.0;
    model("Annual Dividend Rate") = 2.0;
  }
  static void sizes(PricingMethod &m, int dates, int points) {
    par_value<int>(m, "Nb.of Monitoring Dates") = dates;
    par_value<int>(m, "Nb.of Integration Points ") = points;
  }
  struct Run {
    int status;
    double price, delta;
    std::string screen;
  };
  // The cosine scheme gives no delta (NaN here).
  static Run run(PricingMethod &m, Option *opt) {
    const bool delta = has_res(m, "Delta");
    res_value<double>(m, "Price") = -777;
    if (delta) res_value<double>(m, "Delta") = -777;
    testing::internal::CaptureStdout();
    const int status = m.Compute(opt->OptionParams, CGMY1D_model.ModelParams, &m);
    const std::string screen = testing::internal::GetCapturedStdout();
    return {status, res_value<double>(m, "Price"),
            delta ? res_value<double>(m, "Delta") : std::nan(""), screen};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  // e^(-r tau) times the forward of the average of the spot and n dates,
  // per unit of spot.
  static double forward(int n, double tau) {
    const double r = rate(model("Annual Interest Rate")), q = rate(model("Annual Dividend Rate"));
    double sum = 0;
    for (int i = 0; i <= n; i++) sum += std::exp((r - q) * i * tau / n);
    return std::exp(-r * tau) * sum / (n + 1);
  }
};

TEST_F(CgmyAsianFmm, OfferedWithTheirDefaultsAndOptions) {
  EXPECT_EQ(find_method(CGMY1D_PAD_methods, "AP_Asian_FMM_CGMY"), &fmm);
  EXPECT_EQ(find_method(CGMY1D_PAD_methods, "AP_FixedAsian_FusaiMeucci_CGMY"), &fm);

  for (PricingMethod *m : {&fmm, &fm}) {
    EXPECT_EQ(labels(par_entries(*m)),
              (std::vector<std::string>{"Nb.of Monitoring Dates", "Nb.of Integration Points "}));
    EXPECT_EQ(labels(res_entries(*m)), (std::vector<std::string>{"Price", "Delta"}));
    EXPECT_EQ(par_value<int>(*m, "Nb.of Monitoring Dates"), 52);
    EXPECT_EQ(par_value<int>(*m, "Nb.of Integration Points "), 5000);
    // A later Init keeps the user's values.
    sizes(*m, 7, 9);
    m->Init(m, &PAD_AsianCallFixedEuro);
    EXPECT_EQ(par_value<int>(*m, "Nb.of Monitoring Dates"), 7);
  }
  struct Case {
    Option *opt;
    int fmm, fm;
  };
  for (const Case &c :
       {Case{&PAD_AsianCallFixedEuro, 0, 0}, Case{&PAD_AsianPutFixedEuro, 0, 0},
        Case{&PAD_AsianCallFloatingEuro, 0, 1}, Case{&PAD_AsianPutFloatingEuro, 0, 1},
        Case{&PAD_AsianCallFixedAmer, 1, 1}, Case{&PAD_LookBackCallFloatingEuro, 1, 1}}) {
    EXPECT_EQ(fmm.ChkOpt(c.opt, &CGMY1D_model), c.fmm) << c.opt->Name;
    EXPECT_EQ(fm.ChkOpt(c.opt, &CGMY1D_model), c.fm) << c.opt->Name;
  }
}

// A moderate law (C 1, G 5, M 10, Y 0.5; rates 5 % and 2 %), twelve dates
// over a year: three independent schemes on the fixed-strike call. The
// recursion converges from above as the square of the point count (at 1000
// points some 3e-3 high; 6.85144 against 6.85006 for the model's defaults at
// its 5000 points).
TEST_F(CgmyAsianFmm, FixedCallAgreesAcrossThreeSchemes) {
  moderate_law();
  sizes(fmm, 12, 1000);
  sizes(fm, 12, 1000);
  par_value<int>(cosine, "N") = 256;
  par_value<int>(cosine, "Mn") = 12;
  par_value<int>(cosine, "Nq") = 400;
  for (double K : {90.0, 110.0}) {
    strike(&PAD_AsianCallFixedEuro) = K;
    const Run a = run(fmm, &PAD_AsianCallFixedEuro);
    const Run b = run(fm, &PAD_AsianCallFixedEuro);
    const Run c = run(cosine, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(a.status, 0) << a.screen;
    ASSERT_EQ(b.status, 0) << b.screen;
    ASSERT_EQ(c.status, 0) << c.screen;
    EXPECT_NEAR(a.price, c.price, 5e-3) << K;
    EXPECT_NEAR(b.price, c.price, 2e-3) << K;
    EXPECT_NEAR(a.delta, b.delta, 1e-2) << K;
  }
}

// A heavy right tail (M = 6, so E[S^p] is finite only up to p = 6): the
// quadrature's grid must reach far enough up that the expected average
// beyond it, not only its probability, is negligible. Cutting where the
// probability bound alone is met priced the at-the-money call 6e-3 low
// (6.7779 against 6.7841).
TEST_F(CgmyAsianFmm, HeavyRightTailAgreesAcrossThreeSchemes) {
  shape(1.0, 9.0, 6.0, 0.5);
  model("Annual Interest Rate") = 0.0;
  model("Annual Dividend Rate") = 0.0;
  sizes(fmm, 12, 1500);
  sizes(fm, 12, 2000);
  par_value<int>(cosine, "N") = 256;
  par_value<int>(cosine, "Mn") = 12;
  par_value<int>(cosine, "Nq") = 400;
  for (double K : {100.0, 110.0}) {
    strike(&PAD_AsianCallFixedEuro) = K;
    const Run a = run(fmm, &PAD_AsianCallFixedEuro);
    const Run b = run(fm, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(a.status, 0) << a.screen;
    ASSERT_EQ(b.status, 0) << b.screen;
    EXPECT_NEAR(b.price, a.price, 1e-3) << K;
    EXPECT_NEAR(b.delta, a.delta, 5e-3) << K;
    if (K == 100.0) {
      const Run c = run(cosine, &PAD_AsianCallFixedEuro);
      ASSERT_EQ(c.status, 0) << c.screen;
      EXPECT_NEAR(b.price, c.price, 1e-3);
    }
  }
}

// One date after the spot: the average is (S0 + S_T)/2, so the fixed call
// is half the European call of strike 2K - S0 (Lewis integral). At the
// model's defaults and 4000 points the recursion gives 6.707088 at the
// money against 6.707033.
TEST_F(CgmyAsianFmm, OneDateIsHalfAEuropeanCall) {
  moderate_law();
  sizes(fmm, 1, 2000);
  const double S = model("Spot");
  const double r = rate(model("Annual Interest Rate")), q = rate(model("Annual Dividend Rate"));
  for (double K : {90.0, 100.0, 115.0}) {
    strike(&PAD_AsianCallFixedEuro) = K;
    const Run a = run(fmm, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(a.status, 0) << a.screen;
    const double half =
        0.5 * cgmy_reference::lewis_call(1.0, 5.0, 10.0, 0.5, S, 2 * K - S, 1.0, r, q);
    EXPECT_NEAR(a.price, half, 1e-3) << K;
  }
}

// The floating-strike call is the fixed-strike put of the dual problem:
// under the share measure and with time reversed, S_i/S_n is a price of a
// CGMY law with G and M turned into M - 1 and G + 1, growing at q - r, so
// e^(-r T) E[(S_n - A)^+] = S0 e^(-q T) E*[(1 - A/S_n)^+], a fixed-strike put
// of strike S0 with the rates exchanged, priced here by the Fourier-cosine
// scheme. (The floating recursion's grid ends at the point it is read at:
// at 1500 points it is some 2.5e-3 low, at 8000 within 1e-5.)
TEST_F(CgmyAsianFmm, FloatingCallIsTheFixedPutOfTheDualLaw) {
  moderate_law();
  sizes(fmm, 12, 1500);
  const Run floating = run(fmm, &PAD_AsianCallFloatingEuro);
  ASSERT_EQ(floating.status, 0) << floating.screen;
  // The floating call's delta is its price per unit of spot.
  EXPECT_NEAR(floating.delta, floating.price / model("Spot"), 1e-12);
  const double G = model("G"), M = model("M");
  model("G") = M - 1;
  model("M") = G + 1;
  std::swap(model("Annual Interest Rate"), model("Annual Dividend Rate"));
  strike(&PAD_AsianPutFixedEuro) = model("Spot");
  par_value<int>(cosine, "N") = 128;
  par_value<int>(cosine, "Mn") = 12;
  par_value<int>(cosine, "Nq") = 200;
  const Run dual = run(cosine, &PAD_AsianPutFixedEuro);
  ASSERT_EQ(dual.status, 0) << dual.screen;
  EXPECT_NEAR(floating.price, dual.price, 5e-3);
  // And the floating put through parity on the same dates.
  std::swap(model("Annual Interest Rate"), model("Annual Dividend Rate"));
  model("G") = G;
  model("M") = M;
  const Run put = run(fmm, &PAD_AsianPutFloatingEuro);
  ASSERT_EQ(put.status, 0);
  const double q = rate(model("Annual Dividend Rate")), S = model("Spot");
  EXPECT_NEAR(floating.price - put.price, S * (std::exp(-q) - forward(12, 1.0)), 1e-9);
}

// An average already begun (current date 0.4 of the way from the averaging
// start to maturity) is the fresh option on the remaining dates with the
// spot scaled by 1 - w and the strike reduced by w A; the delta is taken
// in the spot. Calls and puts of both methods, including a past average
// that already covers the strike (K' <= 0: the put is worthless).
TEST_F(CgmyAsianFmm, SeasonedAverageIsTheFreshOptionOnTheRemainingDates) {
  moderate_law();
  sizes(fmm, 6, 300);
  sizes(fm, 6, 300);
  const double S = model("Spot"), w = 0.4, tau = 0.6;
  struct Case {
    PricingMethod *met;
    Option *opt;
    double K, A;
  };
  for (const Case &c :
       {Case{&fmm, &PAD_AsianCallFixedEuro, 100, 95}, Case{&fm, &PAD_AsianPutFixedEuro, 100, 110},
        Case{&fmm, &PAD_AsianPutFixedEuro, 100, 300},
        Case{&fm, &PAD_AsianPutFixedEuro, 100, 300}}) {
    // Seasoned: averaging from 0 to 1, today 0.4.
    model("Current Date") = w;
    maturity(c.opt) = 1.0;
    path(c.opt, "StartingDate") = 0.0;
    path(c.opt, "Average") = c.A;
    strike(c.opt) = c.K;
    const Run seasoned = run(*c.met, c.opt);
    // Fresh: today 0, maturity tau, spot (1 - w) S, strike K - w A.
    model("Current Date") = 0.0;
    maturity(c.opt) = tau;
    model("Spot") = (1 - w) * S;
    strike(c.opt) = c.K - w * c.A;
    const Run fresh = run(*c.met, c.opt);
    model("Spot") = S;
    ASSERT_EQ(seasoned.status, 0) << seasoned.screen;
    ASSERT_EQ(fresh.status, 0) << fresh.screen;
    if (c.K - w * c.A > 0) {
      EXPECT_NEAR(seasoned.price, fresh.price, 1e-9) << c.met->Name << " " << c.opt->Name;
      EXPECT_NEAR(seasoned.delta, (1 - w) * fresh.delta, 1e-9) << c.met->Name;
    } else {
      EXPECT_NEAR(seasoned.price, 0.0, 1e-6) << c.met->Name;
      EXPECT_NEAR(seasoned.delta, 0.0, 1e-6) << c.met->Name;
    }
  }
}

// Call minus put is the discounted forward of the average on the same n + 1
// dates less the discounted strike, with a dividend, and with r = q (where
// each date's forward is the spot).
TEST_F(CgmyAsianFmm, FixedPutsKeepParityOnTheMonitoringDates) {
  moderate_law();
  sizes(fmm, 5, 200);
  sizes(fm, 5, 200);
  for (double D : {2.0, 5.0}) {
    model("Annual Dividend Rate") = D;
    strike(&PAD_AsianCallFixedEuro) = strike(&PAD_AsianPutFixedEuro) = 104;
    const double r = rate(model("Annual Interest Rate")), S = model("Spot");
    // r = q (D = 5) takes the closed-form sums' equal-rate branch.
    for (PricingMethod *m : {&fmm, &fm}) {
      if (D == 5.0 && m == &fm) continue;
      const Run c = run(*m, &PAD_AsianCallFixedEuro), p = run(*m, &PAD_AsianPutFixedEuro);
      ASSERT_EQ(c.status, 0) << c.screen;
      ASSERT_EQ(p.status, 0) << p.screen;
      EXPECT_NEAR(c.price - p.price, S * forward(5, 1.0) - 104 * std::exp(-r), 1e-9) << m->Name;
      EXPECT_NEAR(c.delta - p.delta, forward(5, 1.0), 1e-9) << m->Name;
    }
  }
}

// A strike beyond the recursion's grid (K/S above a + grid depth, about
// 7.7 with 5 dates): the call and its delta are 0 and the put is the
// discounted strike less the discounted forward of the average.
TEST_F(CgmyAsianFmm, StrikeBeyondTheGridLeavesOnlyTheForward) {
  moderate_law();
  sizes(fmm, 5, 200);
  strike(&PAD_AsianCallFixedEuro) = strike(&PAD_AsianPutFixedEuro) = 1000;
  const Run c = run(fmm, &PAD_AsianCallFixedEuro), p = run(fmm, &PAD_AsianPutFixedEuro);
  ASSERT_EQ(c.status, 0);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(c.price, 0.0);
  EXPECT_EQ(c.delta, 0.0);
  const double r = rate(model("Annual Interest Rate")), S = model("Spot");
  EXPECT_NEAR(p.price, 1000 * std::exp(-r) - S * forward(5, 1.0), 1e-9);
}

TEST_F(CgmyAsianFmm, RefusalsNameTheirCauseAndLeaveTheResults) {
  sizes(fmm, 4, 100);
  sizes(fm, 4, 100);
  // The current date before the averaging start.
  path(&PAD_AsianCallFixedEuro, "StartingDate") = 0.5;
  for (PricingMethod *m : {&fmm, &fm}) {
    const Run r = run(*m, &PAD_AsianCallFixedEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
    EXPECT_EQ(r.screen, "T_0 < t_0, untreated case\n\n\n");
    EXPECT_EQ(r.price, -777);
    EXPECT_EQ(r.delta, -777);
  }
  path(&PAD_AsianCallFixedEuro, "StartingDate") = 0.0;
  // A floating strike whose averaging has begun.
  model("Current Date") = 0.5;
  EXPECT_EQ(run(fmm, &PAD_AsianCallFloatingEuro).status, UNTREATED_CASE);
  model("Current Date") = 0.0;
  // Laws the transforms cannot use: no activity (the characteristic
  // function never decays), the poles of Gamma(-Y), no finite mean price.
  struct Law {
    double C, G, M, Y;
  };
  for (const Law &l : {Law{0, 5, 10, 0.5}, Law{1, 5, 10, 1.0}, Law{1, 5, 10, 0.0},
                       Law{1, 5, 0.8, 0.5}, Law{1, 0, 10, 0.5}, Law{1, 5, 10, 2.0}}) {
    shape(l.C, l.G, l.M, l.Y);
    for (PricingMethod *m : {&fmm, &fm}) {
      const Run r = run(*m, &PAD_AsianCallFixedEuro);
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name << " C " << l.C << " M " << l.M;
      EXPECT_NE(r.screen.find("for this Asian pricer"), std::string::npos) << r.screen;
      EXPECT_EQ(r.price, -777);
    }
  }
}

// The smallest sizes the parameters admit give finite prices, or, where two
// points cannot resolve the law or hold the recursion within the bounds of
// the call, a refusal with its message; never a crash or a value that is
// not a number.
TEST_F(CgmyAsianFmm, SmallestSizesGiveFiniteResultsOrARefusal) {
  moderate_law();
  sizes(fmm, 2, 2);
  sizes(fm, 2, 2);
  auto finite_or_refused = [](const Run &r, const char *name) {
    if (r.status == 0) {
      EXPECT_TRUE(std::isfinite(r.price) && std::isfinite(r.delta)) << name;
    } else {
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << name;
      EXPECT_TRUE(r.screen.find("raise the number of integration points") != std::string::npos ||
                  r.screen.find("\"Nb.of Integration Points \" is 2; it takes from") !=
                      std::string::npos)
          << name << r.screen;
      EXPECT_EQ(r.price, -777) << name;
    }
  };
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro, &PAD_AsianCallFloatingEuro,
                    &PAD_AsianPutFloatingEuro})
    finite_or_refused(run(fmm, o), o->Name);
  finite_or_refused(run(fm, &PAD_AsianPutFixedEuro), "Fusai-Meucci put");
}

// The band of the recursion's operator is sized against the memory budget:
// over it the pricing is refused with MEMORY_ALLOCATION_FAILURE.
TEST_F(CgmyAsianFmm, OperatorOverTheMemoryBudgetIsRefused) {
  sizes(fmm, 12, 2000);
  setenv("QUORVEL_MEMORY_BUDGET", "8M", 1);
  const Run r = run(fmm, &PAD_AsianCallFixedEuro);
  unsetenv("QUORVEL_MEMORY_BUDGET");
  EXPECT_EQ(r.status, MEMORY_ALLOCATION_FAILURE) << r.screen;
  EXPECT_EQ(r.price, -777);
}

}  // namespace

namespace {
// A heavy right tail over 52 dates: the one-month density is narrower than
// the spacing of 400 points, and the recursions leave the bounds of the
// call (the old results: 347.95 by the quadrature, over a million by the
// Fourier matrix at 3000 points). Both refuse with a message instead of
// returning a price.
TEST_F(CgmyAsianFmm, UnresolvedDensityIsRefusedNotPriced) {
  shape(1.0, 9.0, 6.0, 0.5);
  for (PricingMethod *m : {&fmm, &fm}) {
    sizes(*m, 52, 400);
    const Run r = run(*m, &PAD_AsianCallFixedEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name << " " << r.price;
    EXPECT_EQ(r.price, -777) << m->Name;
    // The same law over 12 dates is resolved: both agree.
    sizes(*m, 12, 2000);
  }
  const Run a = run(fmm, &PAD_AsianCallFixedEuro), b = run(fm, &PAD_AsianCallFixedEuro);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(a.price, b.price, 1e-3);
}
}  // namespace
