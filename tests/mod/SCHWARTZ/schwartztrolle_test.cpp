// The stochastic-variance commodity futures model: its records, vector
// defaults and domain, the option and consistency checks, parity, the node
// switch, the lognormal limit without volatility of variance against the
// Black formula, and the price at the defaults against a refined inversion.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/record_builder.h"
#include "common/var.h"
#include "kova/kova_normal.h"
#include "kova/kova_vector.h"
#include "mod/SCHWARTZTROLLE/SCHWARTZTROLLE_STDg/schwartztrolle_stdg.h"
#include "mod/SCHWARTZTROLLE/schwartztrolle.h"
#include "opt/STDg/STDg.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

extern Model *models_g[];
extern Pricing *pricings_g[];

namespace {

using cplx = std::complex<double>;

class SchwartzTrolle : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    free_quorvel_model(&SCHWARTZTROLLE_model);
    ASSERT_EQ(SCHWARTZTROLLE_Init(&SCHWARTZTROLLE_model), 0);
    for (Option **o = STDg_family; *o != nullptr; o++) {
      free_quorvel_option(*o);
      (*o)->Init(*o, &SCHWARTZTROLLE_model);
    }
  }
  void TearDown() override {
    free_quorvel_model(&SCHWARTZTROLLE_model);
    for (Option **o = STDg_family; *o != nullptr; o++) free_quorvel_option(*o);
    free_quorvel_method(&SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE);
  }
  static VAR *mod() { return SCHWARTZTROLLE_model.ModelParams; }
  static double run(Option &opt, int *status) {
    PricingMethod &met = SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE;
    met.Init(&met, &opt);
    *status = met.Compute(opt.OptionParams, mod(), &met);
    return met.Res[RES_PRICE].Vvalue.V_DOUBLE;
  }
  static double &strike(Option &opt) {
    return opt.OptionParams[STDG_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[STDG_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
};

// A finer inversion: twice the Runge-Kutta steps, a third interval up to
// 1000, 48 nodes on each.
double refined_price(const SchwartzTrolleOde &c, double P0, double K, bool call) {
  const double s = call ? -1.0 : 1.0;
  const int steps = 2 * SCHWARTZTROLLE_RK_STEPS, n = 48;
  const double phi0 = schwartztrolle_cf(c, 0.0, steps).real();
  const double phi1 = schwartztrolle_cf(c, 1.0, steps).real();
  std::vector<double> x(n + 1), w(n + 1);
  const double ends[] = {0.0, 50.0, 400.0, 1000.0};
  double I0 = 0.0, I1 = 0.0;
  for (int k = 0; k < 3; k++) {
    gauleg(x.data(), w.data(), n, ends[k], ends[k + 1]);
    for (int i = 1; i <= n; i++) {
      const cplx shift = std::exp(cplx(0.0, -s * x[i] * std::log(K)));
      I0 += w[i] * (schwartztrolle_cf(c, cplx(0.0, s * x[i]), steps) * shift).imag() / x[i];
      I1 += w[i] * (schwartztrolle_cf(c, cplx(1.0, s * x[i]), steps) * shift).imag() / x[i];
    }
  }
  return P0 * s * (K * (phi0 / 2.0 - I0 / M_PI) - (phi1 / 2.0 - I1 / M_PI));
}

TEST_F(SchwartzTrolle, RecordsAndCatalogue) {
  EXPECT_EQ(SCHWARTZTROLLE_model.nvar, SCHWARTZTROLLE_NVAR);
  EXPECT_STREQ(SCHWARTZTROLLE_model.Name, "Schwartztrolle");
  const KovaVect *k = mod()[SCHWARTZTROLLE_K].Vvalue.V_VECT;
  ASSERT_EQ(k->size, ST_NK);
  EXPECT_DOUBLE_EQ(k->array[ST_K4], -5.4153);
  EXPECT_DOUBLE_EQ(mod()[SCHWARTZTROLLE_SIGMA].Vvalue.V_VECT->array[ST_SIGMA_V1], 8.735);
  // Listed in the energy class with its pricing.
  EXPECT_EQ(find_model(models_g, "SCHWARTZTROLLE"), &SCHWARTZTROLLE_model);
  EXPECT_EQ(find_pricing(pricings_g, "SCHWARTZTROLLE_STDg"), &SCHWARTZTROLLE_STDg_pricing);
  EXPECT_NE(find_method(SCHWARTZTROLLE_STDg_methods, "AP_SCHWARTZTROLLE"), nullptr);
  // A vector that went missing is created again with its fallback value.
  kova_vect_free(&mod()[SCHWARTZTROLLE_RHO].Vvalue.V_VECT);
  ASSERT_EQ(SCHWARTZTROLLE_Init(&SCHWARTZTROLLE_model), 0);
  const KovaVect *rho = mod()[SCHWARTZTROLLE_RHO].Vvalue.V_VECT;
  ASSERT_NE(rho, nullptr);
  ASSERT_EQ(rho->size, ST_NRHO);
  EXPECT_EQ(rho->array[ST_RHO46], -0.5);
  // A correlation outside [-1, 1] is refused by the model's check.
  Planning plan{};
  testing::internal::CaptureStdout();
  const int good = SCHWARTZTROLLE_model.Check(1, &plan, &SCHWARTZTROLLE_model);
  rho->array[ST_RHO13] = -1.5;
  const int bad = SCHWARTZTROLLE_model.Check(1, &plan, &SCHWARTZTROLLE_model);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(good, 0) << out;
  EXPECT_NE(bad, 0) << out;
}

// Negative volatilities and negative weights of the variances are refused
// by the model's check, with the parameter's name.
TEST_F(SchwartzTrolle, ModelCheckRefusesNegativeVolatilitiesAndWeights) {
  struct Case {
    const char *param;
    int entry;
    double value;
  } cases[] = {{"sigma_s1 sigma_s2 sigma_v1 sigma_v2", ST_SIGMA_S1, -0.2},
               {"sigma_s1 sigma_s2 sigma_v1 sigma_v2", ST_SIGMA_V2, -1.0},
               {"eta1 eta2", 1, -0.5},
               {"v01 v02", 0, -0.1}};
  for (const Case &c : cases) {
    KovaVect *v = model_par<KovaVect *>(SCHWARTZTROLLE_model, c.param);
    const double kept = v->array[c.entry];
    v->array[c.entry] = c.value;
    Planning plan{};
    testing::internal::CaptureStdout();
    const int bad = SCHWARTZTROLLE_model.Check(1, &plan, &SCHWARTZTROLLE_model);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(bad, 0) << c.param;
    EXPECT_NE(out.find(c.param), std::string::npos) << out;
    v->array[c.entry] = kept;
  }
}

// Calls and puts on futures are priced; the swing option is refused by the
// option check and passes the consistency check. A maturity equal to the
// future's passes, a later one is refused.
TEST_F(SchwartzTrolle, OptionAndConsistencyChecks) {
  PricingMethod &met = SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE;
  EXPECT_EQ(met.ChkOpt(&STDg_CallFuture, &SCHWARTZTROLLE_model), 0);
  EXPECT_EQ(met.ChkOpt(&STDg_PutFuture, &SCHWARTZTROLLE_model), 0);
  EXPECT_EQ(met.ChkOpt(&STDg_Swing, &SCHWARTZTROLLE_model), 1);
  STDg_Swing.OptionParams[STDG_MATURITY].Vvalue.V_DOUBLE = 5.0;
  EXPECT_EQ(SCHWARTZTROLLE_STDg_ChkMix(&STDg_Swing, &SCHWARTZTROLLE_model), 0);
  VAR *call = STDg_CallFuture.OptionParams;
  call[STDG_MATURITY].Vvalue.V_DOUBLE = call[STDG_FUTURE_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(SCHWARTZTROLLE_STDg_ChkMix(&STDg_CallFuture, &SCHWARTZTROLLE_model), 0);
  call[STDG_MATURITY].Vvalue.V_DOUBLE += 0.1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(SCHWARTZTROLLE_STDg_ChkMix(&STDg_CallFuture, &SCHWARTZTROLLE_model), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "Forward maturity greater than Option aturity!\n"),
            std::string::npos);
}

// Call - put = P0 (phi1 - K phi0), phi1 = F0 and phi0 = 1, on both sides of
// the node switch and at several strikes.
TEST_F(SchwartzTrolle, PutCallParity) {
  const double P0 = mod()[SCHWARTZTROLLE_P0].Vvalue.V_DOUBLE;
  const double F0 = mod()[SCHWARTZTROLLE_F0].Vvalue.V_DOUBLE;
  for (double K : {60.0, 100.0}) {
    strike(STDg_CallFuture) = K;
    strike(STDg_PutFuture) = K;
    int s1 = -1, s2 = -1;
    const double call = run(STDg_CallFuture, &s1);
    const double put = run(STDg_PutFuture, &s2);
    ASSERT_EQ(s1, 0);
    ASSERT_EQ(s2, 0);
    EXPECT_GT(call, 0.0);
    EXPECT_GT(put, 0.0);
    EXPECT_NEAR(call - put, P0 * (F0 - K), 1e-9 * F0) << K;
  }
}

// 60 nodes per interval once F0/K is above 1.35, 30 up to it.
TEST_F(SchwartzTrolle, NodeSwitch) {
  EXPECT_EQ(schwartztrolle_nodes(135.0, 100.0), 30);
  EXPECT_EQ(schwartztrolle_nodes(135.0 * (1.0 + 1e-12), 100.0), 60);
  EXPECT_EQ(schwartztrolle_nodes(98.0, 100.0), 30);
}

// Without volatility of variance the variances are deterministic and the
// log futures price is normal: the price is Black's, with the total variance
// 2 (h + g1 v01 + g2 v02) from the linear equations
//   g1' = -k1 g1 - k3 g2 + inter13, g2' = -k2 g2 - k4 g1 + inter23,
//   h' = eta1 g1 + eta2 g2,
// integrated here by the midpoint rule on a much finer grid.
TEST_F(SchwartzTrolle, LognormalLimitIsBlack) {
  SchwartzTrolleOde c = schwartztrolle_ode(mod(), 0.5, 1.0);
  c.cste12 = c.cste22 = 0.0;
  c.inter11 = c.inter21 = 0.0;
  const int steps = 200000;
  const double dt = c.tau / steps;
  double g1 = 0.0, g2 = 0.0, h = 0.0;
  for (int i = 0; i < steps; i++) {
    const double m1 = g1 + 0.5 * dt * (-c.k1 * g1 - c.k3 * g2 + c.inter13);
    const double m2 = g2 + 0.5 * dt * (-c.k2 * g2 - c.k4 * g1 + c.inter23);
    h += dt * (c.eta1 * m1 + c.eta2 * m2);
    g1 += dt * (-c.k1 * m1 - c.k3 * m2 + c.inter13);
    g2 += dt * (-c.k2 * m2 - c.k4 * m1 + c.inter23);
  }
  const double w = 2.0 * (h + g1 * c.v01 + g2 * c.v02);
  ASSERT_GT(w, 0.0);
  const double F0 = std::exp(c.lnF0), P0 = 0.95;
  for (double K : {80.0, 98.0, 120.0}) {
    const double d1 = (std::log(F0 / K) + w / 2.0) / std::sqrt(w);
    const double d2 = d1 - std::sqrt(w);
    const double black_call = P0 * (F0 * kova_cdfnor(d1) - K * kova_cdfnor(d2));
    const double black_put = P0 * (K * kova_cdfnor(-d2) - F0 * kova_cdfnor(-d1));
    double call = 0.0, put = 0.0;
    ASSERT_EQ(schwartztrolle_price(c, P0, K, true, &call), 0);
    ASSERT_EQ(schwartztrolle_price(c, P0, K, false, &put), 0);
    EXPECT_NEAR(call, black_call, 2e-4 * F0) << K;
    EXPECT_NEAR(put, black_put, 2e-4 * F0) << K;
  }
  // Far out of the money, where the price is many orders below F0: the
  // transform resolves it to a small part of itself (two exercise
  // probabilities on a fixed rule left an error of 0.05 there, of either
  // sign).
  for (double K : {150.0, 250.0}) {
    const double d1 = (std::log(F0 / K) + w / 2.0) / std::sqrt(w);
    const double black_call = P0 * (F0 * kova_cdfnor(d1) - K * kova_cdfnor(d1 - std::sqrt(w)));
    double call = -1.0;
    ASSERT_EQ(schwartztrolle_price(c, P0, K, true, &call), 0);
    EXPECT_NEAR(call, black_call, 1e-8 + 1e-3 * black_call) << K;
  }
}

// Calls far out of the money, up to strikes no futures price reaches, stay
// between 0 and their bound and fall with the strike (they went negative at
// 150, 3.69 at 300); the puts there are the discounted strike less the
// futures price.
TEST_F(SchwartzTrolle, FarStrikesKeepTheirBounds) {
  const double P0 = mod()[SCHWARTZTROLLE_P0].Vvalue.V_DOUBLE;
  const double F0 = mod()[SCHWARTZTROLLE_F0].Vvalue.V_DOUBLE;
  double last = HUGE_VAL;
  for (double K : {150.0, 300.0}) {
    strike(STDg_CallFuture) = K;
    strike(STDg_PutFuture) = K;
    int s1 = -1, s2 = -1;
    const double call = run(STDg_CallFuture, &s1);
    const double put = run(STDg_PutFuture, &s2);
    ASSERT_EQ(s1, 0);
    ASSERT_EQ(s2, 0);
    EXPECT_GE(call, 0.0) << K;
    EXPECT_LE(call, last) << K;
    EXPECT_LT(call, 1e-2) << K;
    last = call;
    EXPECT_NEAR(put, P0 * (K - F0), 1e-2 + 1e-12 * K) << K;
  }
}

// At the defaults, and deep in the money where 60 nodes are used, the
// prices agree with the finer inversion.
TEST_F(SchwartzTrolle, DefaultsAgainstRefinedInversion) {
  const std::pair<Option *, double> cases[] = {{&STDg_CallFuture, 100.0}, {&STDg_PutFuture, 70.0}};
  for (const auto &[opt, K] : cases) {
    {
      strike(*opt) = K;
      int status = -1;
      const double price = run(*opt, &status);
      ASSERT_EQ(status, 0);
      const SchwartzTrolleOde c = schwartztrolle_ode(mod(), 0.5, 1.0);
      const double ref = refined_price(c, 0.95, K, opt == &STDg_CallFuture);
      EXPECT_NEAR(price, ref, std::max(1e-3, 1e-3 * ref)) << opt->Name << " " << K;
    }
  }
}

// A maturity before the current date, or a zero strike, is refused with a
// message rather than priced.
TEST_F(SchwartzTrolle, UnusableInputsRefused) {
  testing::internal::CaptureStdout();
  mod()[SCHWARTZTROLLE_CURRENT_DATE].Vvalue.V_DOUBLE = 0.7;
  int status = 0;
  run(STDg_CallFuture, &status);
  EXPECT_EQ(status, COMPUTATION_FAILED);
  mod()[SCHWARTZTROLLE_CURRENT_DATE].Vvalue.V_DOUBLE = 0.0;
  strike(STDg_CallFuture) = 0.0;
  run(STDg_CallFuture, &status);
  EXPECT_EQ(status, COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Current date greater than maturity!"), std::string::npos);
  EXPECT_NE(out.find("positive strike"), std::string::npos);
}

}  // namespace
