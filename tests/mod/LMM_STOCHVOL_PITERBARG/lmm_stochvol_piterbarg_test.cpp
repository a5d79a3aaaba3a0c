// LIBOR market model with skew and stochastic volatility: the records, the
// exported entry points against the catalogue methods, the side told by the
// payoff alone, the cap's dates, and the prices at the defaults against a
// simulation of the model's forward rates and variance under the terminal
// measure.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/LMM_STOCHVOL_PITERBARG/LMM_STOCHVOL_PITERBARG_STDi/lmm_stochvol_piterbarg_stdi.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using rate_stdi::opt;
using rate_stdi::run;

PricingMethod &swpt = LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit;
PricingMethod &capfloor = LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit;

VAR *model() { return LMM_STOCHVOL_PITERBARG_model.ModelParams; }

// The entry points' inputs: the model's defaults on a flat curve (skew and
// volatility 0.1 in every parameter), the product's side, dates and terms.
LmmPitInputs entry_inputs(int key, char *file, int side, int averaging, double T0, double TN,
                          double K, double N) {
  LmmPitInputs in;
  in.curve_key = key;
  in.curve_file = file;
  in.side = side;
  in.averaging = averaging;
  in.flat_rate = 0.05;
  in.speed = 2.0;
  in.var_vol = 0.1;
  for (int i = 0; i < 4; i++) in.skew[i] = in.vol[i] = 0.1;
  in.T0 = T0;
  in.TN = TN;
  in.delta = 0.5;
  in.K = K;
  in.N = N;
  return in;
}

class LmmPiterbarg : public testing::Test {
 protected:
  void SetUp() override {
    LMM_STOCHVOL_PITERBARG_model.init = 0;
    LMM_STOCHVOL_PITERBARG_Init(&LMM_STOCHVOL_PITERBARG_model);
    rate_stdi::init_options(&LMM_STOCHVOL_PITERBARG_model);
    lookup_quorvel_enum_par(&model()[LMMPIT_INITIAL_YIELD_CURVE], LMMPIT_FLAT_CURVE)
        ->Vvalue.V_DOUBLE = 0.05;
  }
  static double price(PricingMethod &met, Option &o, int averaging = 0) {
    met.init = 0;
    met.Init(&met, &o);
    met.Par[LMMPIT_AVERAGING].Vvalue.V_INT = averaging;
    res_value<double>(met, "Price") = -777;
    EXPECT_EQ(met.Compute(o.OptionParams, model(), &met), 0) << met.Name << " " << o.Name;
    return res_value<double>(met, "Price");
  }
};

// (a tau + b) exp(-c tau) + d.
double form(const double *p, double tau) {
  return (p[0] * tau + p[1]) * std::exp(-p[2] * tau) + p[3];
}

// Forward rates L_j on [T_j, T_j + delta], T_j = j delta (j = 1 .. M - 1),
// under the measure of the bond maturing at T_M, with the common variance z
// (z(0) = 1, speed kappa towards 1, volatility eta; independent of the
// rates): dL_j = sigma_j phi_j sqrt(z) (dW - sum_{k > j} delta sigma_k phi_k
// sqrt(z) / (1 + delta L_k) dt), phi_j = beta_j L_j + (1 - beta_j) L_j(0),
// sigma_j and beta_j the forms at T_j - t; Euler steps, full truncation
// for z. Returns the mean and standard error of the discounted
// payoff: the payer swaption from T_n to T_M (n > 0), or the caplet on
// [T_n, T_n + delta] when caplet is set.
struct McResult {
  double mean, se;
};
McResult simulate(double r, double delta, int M, int n, double K, bool caplet, double kappa,
                  double eta, const double *skew, const double *vol, int paths,
                  int steps_per_period, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal;
  const double L0 = (std::exp(r * delta) - 1.0) / delta;
  const double PM = std::exp(-r * M * delta);
  const int steps = n * steps_per_period;
  const double dt = n * delta / steps;
  std::vector<double> L(M), phi(M);
  double sum = 0.0, sum2 = 0.0;
  for (int p = 0; p < paths; p++) {
    for (int j = 0; j < M; j++) L[j] = L0;
    double z = 1.0;
    for (int s = 0; s < steps; s++) {
      const double t = s * dt, sz = std::sqrt(std::fmax(z, 0.0));
      const double dW = std::sqrt(dt) * normal(gen);
      double drift = 0.0;  // - sum over k > j, accumulated from the last rate
      for (int j = M - 1; j >= 1; j--) {
        const double Tj = j * delta;
        if (t >= Tj) continue;
        const double sig = form(vol, Tj - t), beta = form(skew, Tj - t);
        const double ph = beta * L[j] + (1.0 - beta) * L0;
        const double dL = sig * ph * sz * (dW - drift * dt);
        drift += delta * sig * sz * ph / (1.0 + delta * L[j]);
        L[j] += dL;
      }
      z += kappa * (1.0 - std::fmax(z, 0.0)) * dt + eta * sz * std::sqrt(dt) * normal(gen);
    }
    // Bonds seen at T_n: P(T_n, T_k) = prod_{j=n}^{k-1} 1 / (1 + delta L_j).
    double v;
    if (caplet) {
      double PnM = 1.0;
      for (int j = n; j < M; j++) PnM /= 1.0 + delta * L[j];
      const double P1 = 1.0 / (1.0 + delta * L[n]);
      v = delta * std::fmax(L[n] - K, 0.0) * P1 / PnM;
    } else {
      double P = 1.0, annuity = 0.0;
      for (int j = n; j < M; j++) {
        P /= 1.0 + delta * L[j];
        annuity += delta * P;
      }
      v = std::fmax(1.0 - P - K * annuity, 0.0) / P;
    }
    sum += v;
    sum2 += v * v;
  }
  const double mean = sum / paths, var = sum2 / paths - mean * mean;
  return {PM * mean, PM * std::sqrt(var / paths)};
}

}  // namespace

TEST_F(LmmPiterbarg, RecordsAndMethods) {
  EXPECT_STREQ(LMM_STOCHVOL_PITERBARG_model.Name, "Lmm_StochVol_Piterbarg");
  EXPECT_EQ(LMM_STOCHVOL_PITERBARG_model.nvar, LMMPIT_NVAR);
  EXPECT_STREQ(model()[LMMPIT_SKEW_A].Vname, "Skews:(a(Tn-t)+b)exp(-c(Tn-t))+d : a");
  EXPECT_STREQ(model()[LMMPIT_VOL_D].Vname, "d");
  const VAR *flat = lookup_quorvel_enum_par(&model()[LMMPIT_INITIAL_YIELD_CURVE], 0);
  EXPECT_STREQ(flat->Vname, "Yield Value");
  EXPECT_EQ(flat->Viterable, QUORVEL_FIXED);
  rate_stdi::expect_method_table(
      LMM_STOCHVOL_PITERBARG_STDi_methods, &LMM_STOCHVOL_PITERBARG_model,
      {{"AP_Swaption_LmmPit",
        "Averaging Vol",
        QUORVEL_ENUMTYPE,
        0,
        {&STDi_PayerSwaption, &STDi_ReceiverSwaption}},
       {"AP_CapFloor_LmmPit", "Averaging Vol", QUORVEL_ENUMTYPE, 0, {&STDi_Cap, &STDi_Floor}}});
  EXPECT_EQ(swpt.Par[LMMPIT_AVERAGING].Venum, &QuorvelEnumAveraging);
  EXPECT_EQ(swpt.HelpDocName, nullptr);
}

TEST_F(LmmPiterbarg, ExportedEntryPointsEqualTheMethods) {
  char *file = LMM_STOCHVOL_PITERBARG_GetCurve(model());
  // Shorter products than the defaults: the time-dependent averaging solves
  // a Riccati equation at every point of the Fourier integral.
  for (Option *o : {&STDi_Cap, &STDi_Floor}) opt(*o, "Contract Maturity") = 2.5;
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption})
    opt(*o, "Contract Maturity") = 4.0;
  for (const int averaging : {0, 1}) {
    for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption, &STDi_Cap, &STDi_Floor}) {
      const bool swaption = o == &STDi_PayerSwaption || o == &STDi_ReceiverSwaption;
      const int side = (o == &STDi_ReceiverSwaption || o == &STDi_Floor) ? -1 : 1;
      const double method = price(swaption ? swpt : capfloor, *o, averaging);
      const double T0 = swaption ? opt(*o, "Option Maturity") : opt(*o, "First Reset Date");
      double direct = -1.0;
      auto entry = swaption ? func_quorvel_swaption : func_quorvel_capfloor;
      ASSERT_EQ(entry(entry_inputs(0, file, side, averaging, T0, opt(*o, "Contract Maturity"),
                                   rate_stdi::rate(*o), opt(*o, "Nominal Value")),
                      &direct),
                0);
      EXPECT_EQ(direct, method) << o->Name << " averaging " << averaging;
      EXPECT_GT(method, 0.0);
    }
  }
  // Refused values of the entry points.
  double v = -1.0;
  EXPECT_EQ(func_quorvel_swaption(entry_inputs(0, file, 0, 0, 2.0, 7.0, 0.05, 1.0), &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(func_quorvel_capfloor(entry_inputs(0, file, 1, 2, 0.5, 7.0, 0.05, 1.0), &v),
            COMPUTATION_FAILED);
  char missing[] = "/nonexistent/initialyield.dat";
  EXPECT_EQ(func_quorvel_capfloor(entry_inputs(1, missing, 1, 0, 0.5, 7.0, 0.05, 1.0), &v),
            UNABLE_TO_OPEN_FILE);
}

TEST_F(LmmPiterbarg, SideFromThePayoffAndCapDates) {
  // Only the payoff tells the side: a receiver swaption given the put payoff
  // is priced as the payer swaption.
  const double payer = price(swpt, STDi_PayerSwaption);
  NumFunc_1 *kept = STDi_ReceiverSwaption.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1;
  STDi_ReceiverSwaption.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1 =
      STDi_PayerSwaption.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1;
  EXPECT_EQ(price(swpt, STDi_ReceiverSwaption), payer);
  STDi_ReceiverSwaption.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1 = kept;
  // Payer minus receiver is the forward swap.
  const double receiver = price(swpt, STDi_ReceiverSwaption);
  double annuity = 0.0;
  for (int k = 1; k <= 10; k++) annuity += 0.5 * std::exp(-0.05 * (2.0 + 0.5 * k));
  const double swap = std::exp(-0.1) - std::exp(-0.35) - 0.0578 * annuity;
  EXPECT_NEAR(payer - receiver, swap, 1e-6);

  // A cap starts at its first reset date: the option maturity plays no part.
  const double cap = price(capfloor, STDi_Cap);
  for (const double To : {0.0, 3.0, 20.0}) {
    opt(STDi_Cap, "Option Maturity") = To;
    EXPECT_EQ(price(capfloor, STDi_Cap), cap) << To;
  }
  opt(STDi_Cap, "First Reset Date") = 2.0;
  EXPECT_LT(price(capfloor, STDi_Cap), cap);
  // Cap - floor is the payer swap from the first reset date.
  const double floor = price(capfloor, STDi_Floor);
  rate_stdi::set_dates(STDi_Cap, 7.0, 7.0, 0.5, 0.5, 0.07);
  const double full = price(capfloor, STDi_Cap);
  double ann = 0.0;
  for (int k = 2; k <= 14; k++) ann += 0.5 * std::exp(-0.05 * 0.5 * k);
  EXPECT_NEAR(full - floor, std::exp(-0.025) - std::exp(-0.35) - 0.07 * ann, 1e-6);

  // The curve file extended far beyond its last maturity (50 years) has no
  // positive price left at 80 years: refused, not priced.
  model()[LMMPIT_INITIAL_YIELD_CURVE].Vvalue.V_INT = LMMPIT_FILE_CURVE;
  EXPECT_GT(price(capfloor, STDi_Floor), 0.0);
  opt(STDi_Floor, "Contract Maturity") = 80.0;
  capfloor.init = 0;
  capfloor.Init(&capfloor, &STDi_Floor);
  EXPECT_EQ(capfloor.Compute(STDi_Floor.OptionParams, model(), &capfloor), COMPUTATION_FAILED);
  model()[LMMPIT_INITIAL_YIELD_CURVE].Vvalue.V_INT = LMMPIT_FLAT_CURVE;

  // The date checks: a swaption expiring after its swap, a cap starting
  // today.
  opt(STDi_PayerSwaption, "Option Maturity") = 8.0;
  EXPECT_NE(LMM_STOCHVOL_PITERBARG_STDi_ChkMix(&STDi_PayerSwaption, &LMM_STOCHVOL_PITERBARG_model),
            0);
  opt(STDi_Cap, "First Reset Date") = 0.0;
  EXPECT_NE(LMM_STOCHVOL_PITERBARG_STDi_ChkMix(&STDi_Cap, &LMM_STOCHVOL_PITERBARG_model), 0);
}

TEST_F(LmmPiterbarg, DefaultPricesAgainstSimulationOfTheModel) {
  // The default swaption, 2 into 5 years, and the default cap's caplets at
  // 1, 3 and 6.5 years; both averagings.
  const double skew[4] = {0.1, 0.1, 0.1, 0.1}, vol[4] = {0.1, 0.1, 0.1, 0.1};
  const McResult s = simulate(0.05, 0.5, 14, 4, 0.0578, false, 2.0, 0.1, skew, vol, 20000, 8, 7);
  for (const int averaging : {0, 1}) {
    const double ap = price(swpt, STDi_PayerSwaption, averaging);
    EXPECT_NEAR(ap, s.mean, 3.0 * s.se + 0.005 * s.mean)
        << averaging << " mc " << s.mean << " +- " << s.se;
  }
  for (const int n : {2, 6, 13}) {
    const McResult c = simulate(0.05, 0.5, n + 1, n, 0.07, true, 2.0, 0.1, skew, vol, 20000, 4, 11);
    rate_stdi::set_dates(STDi_Cap, 7.0, 0.5 * (n + 1), 0.5 * n, 0.5, 0.07);
    for (const int averaging : {0, 1}) {
      const double ap = price(capfloor, STDi_Cap, averaging);
      EXPECT_NEAR(ap, c.mean, 3.0 * c.se + 0.005 * c.mean)
          << "caplet " << n << " averaging " << averaging << " mc " << c.mean << " +- " << c.se;
    }
  }
}

// Every forward rate's volatility must stay between 0 and 100 over the
// times to reset the product reaches: the check of the pricing refuses the
// functions that leave that range there (at s = 0, at the turning point of
// a s + b, or at the contract's horizon), and takes those that leave it
// only beyond. Before, a volatility d of 1e6 priced the cap at 0, where it
// tends to its upper bound, and a negative one priced.
TEST_F(LmmPiterbarg, VolatilityFunctionWithinItsRangeOverTheProduct) {
  struct Case {
    double a, b, c, d;  // the volatility function
    double contract;    // the product's last date
    bool refused;
  } cases[] = {
      {0.1, 0.1, 0.1, 0.1, 7, false},    // the defaults
      {0.0, -0.5, 0.1, 0.1, 7, true},    // -0.4 at s = 0
      {-1.0, 0.1, 0.1, 0.1, 7, true},    // falls below 0 before s = 7
      {-0.01, 0.1, 0.0, 0.0, 7, false},  // linear, 0.03 at s = 7
      {-0.01, 0.1, 0.0, 0.0, 12, true},  // ... and -0.02 at s = 12
      {0.1, 0.1, -0.5, 0.1, 7, false},   // grows to about 26 at s = 7
      {0.1, 0.1, -0.5, 0.1, 12, true},   // ... and beyond 100 before s = 12
      {0.0, 0.0, 0.1, 1e6, 7, true},     // far above what the pricing resolves
      {0.0, 0.0, 0.0, 100.0, 7, false},  // its edge
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.a << " " << c.b << " " << c.c << " " << c.d << " to " << c.contract);
    model()[LMMPIT_VOL_A].Vvalue.V_DOUBLE = c.a;
    model()[LMMPIT_VOL_B].Vvalue.V_DOUBLE = c.b;
    model()[LMMPIT_VOL_C].Vvalue.V_DOUBLE = c.c;
    model()[LMMPIT_VOL_D].Vvalue.V_DOUBLE = c.d;
    for (Option *o : {&STDi_Cap, &STDi_PayerSwaption}) {
      opt(*o, "Contract Maturity") = c.contract;
      testing::internal::CaptureStdout();
      const int bad = LMM_STOCHVOL_PITERBARG_STDi_ChkMix(o, &LMM_STOCHVOL_PITERBARG_model);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(bad, c.refused ? 1 : 0) << o->Name << ": " << out;
      if (c.refused) {
        EXPECT_NE(out.find("it must lie between 0 and 100"), std::string::npos);
      }
    }
    // The exported entry point, which no check precedes, refuses them too.
    double result = 0.0;
    testing::internal::CaptureStdout();
    LmmPitInputs in = entry_inputs(0, nullptr, 1, 0, 0.5, c.contract, 0.07, 1.0);
    in.vol[0] = c.a;
    in.vol[1] = c.b;
    in.vol[2] = c.c;
    in.vol[3] = c.d;
    const int err = func_quorvel_capfloor(in, &result);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err != 0, c.refused);
  }
}
