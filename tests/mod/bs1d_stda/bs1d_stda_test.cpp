// Variable-annuity guarantees under the one-dimensional Black-Scholes model:
// the pricing records and their menus, the cosine guarantee values against
// closed-form puts, the fee searches, the mortality table and the
// finite-difference withdrawal contracts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "common/math/withdrawal/withdrawal_benefits.h"
#include "common/paths.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"
#include "mod/BS1D/BS1D_STDz/bs1d_stdz.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

extern Pricing *pricings_a[];

namespace {

double bs_put(double S, double K, double T, double r, double q, double sigma) {
  double p, d;
  kova_cf_put_bs(S, K, T, r, q, sigma, &p, &d);
  return p;
}

// A text file in the test directory, removed at the end of the test.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string &name, const std::string &text) : path(name) {
    FILE *f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  ~TempFile() { std::remove(path.c_str()); }
};

void reset_model_and_options() {
  InitErrorMsg();
  reset_model(BS1D_model, {STDa_family});
}

int run(PricingMethod &met, Option &opt) {
  met.init = 0;
  met.Init(&met, &opt);
  return met.Compute(opt.OptionParams, BS1D_model.ModelParams, &met);
}

TEST(Bs1dStdaRecords, MenusAndOptionsOffered) {
  EXPECT_EQ(find_pricing(pricings_a, "BS1D_STDa"), &BS1D_STDa_pricing);
  EXPECT_EQ(find_pricing(pricings_a, "BS1D_STDz"), &BS1D_STDz_pricing);
  EXPECT_EQ(method_count(BS1D_STDz_methods), 0);

  const char *names[] = {"FD_GLWB_BS", "FD_GMWB_BS", "AP_FOURIERCOSINE_GMMB_BS",
                         "AP_FOURIERCOSINE_GMDB_BS", "AP_FOURIERCOSINE_GMIB_BS"};
  const char *own[] = {"GLWB", "GMWB", "GMMB", "GMDB", "GMIB"};
  reset_model_and_options();
  for (int i = 0; i < 5; i++) {
    PricingMethod *m = find_method(BS1D_STDa_methods, names[i]);
    ASSERT_NE(m, nullptr) << names[i];
    for (Option **o = STDa_family; *o != nullptr; o++)
      EXPECT_EQ(m->ChkOpt(*o, &BS1D_model) == 0, std::strcmp((*o)->Name, own[i]) == 0)
          << m->Name << " on " << (*o)->Name;
  }
}

// The cosine put on the account equals the closed-form put in which the fee
// acts as a continuous dividend (fee 0: the plain put).
TEST(Bs1dStdaCosine, PutOnTheAccountMatchesTheClosedForm) {
  struct Case {
    double S0, G, T, r, sigma, c;
  } cases[] = {{100, 100, 6, 0.0953, 0.2, 0.0}, {100, 130, 1, 0.03, 0.35, 0.0},
               {100, 80, 10, 0.05, 0.15, 0.0},  {100, 100, 6, 0.0953, 0.2, 0.02},
               {100, 120, 3, 0.02, 0.25, 0.05}, {50, 45, 0.5, 0.0, 0.4, 0.01}};
  for (const Case &k : cases) {
    const double m0 = (k.r - 0.5 * k.sigma * k.sigma) * k.T, half = 20 * k.sigma * std::sqrt(k.T);
    const double v = stda_cosine_put(256, k.G, std::log(k.S0 / k.G), m0 - half, m0 + half, k.T, k.c,
                                     k.r, k.sigma);
    EXPECT_NEAR(v, bs_put(k.S0, k.G, k.T, k.r, k.c, k.sigma), 1e-5) << k.G << " " << k.c;
  }
}

// Each fee balances the guarantee, valued by closed-form puts, against the
// fees the account pays.
TEST(Bs1dStdaCosine, FeesBalanceClosedFormGuaranteeValues) {
  const double S0 = 100, T = 6, r = std::log(1.1), sigma = 0.2;
  double fee = -1;
  ASSERT_EQ(AP_FourierCosine_GMMB_BS(
                256, &fee, {.S = S0, .sigma = sigma, .r = r, .q = 0.0, .t0 = 0}, T, 1.0, 0.01),
            0);
  EXPECT_GT(fee, 0.0);
  const double G = S0 * std::exp(0.01 * T);
  EXPECT_NEAR(bs_put(S0, G, T, r, fee, sigma), S0 * (1 - std::exp(-fee * T)), 1e-6);

  // Income benefit: the same with the annuity's value as the guarantee.
  const double m = 30, gbar = 0.06, A = (1 - std::pow(1 + r, -m)) / r;
  ASSERT_EQ(
      AP_FourierCosine_GMIB_BS(256, &fee, m, gbar,
                               {.S = S0, .sigma = sigma, .r = r, .q = 0.0, .t0 = 0}, T, 1.0, 0.0),
      0);
  EXPECT_NEAR(bs_put(S0, S0 * gbar * A, T, r, fee, sigma), S0 * (1 - std::exp(-fee * T)), 1e-6);

  // Death benefit: puts at the 1000 dates weighted by the death density
  // against the fees paid while alive.
  const double mu = 0.05, g = 0.02;
  ASSERT_EQ(AP_FourierCosine_GMDB_BS(
                128, &fee, {.S = S0, .sigma = sigma, .r = r, .q = 0.0, .t0 = 0}, T, 1.0, g, mu),
            0);
  double value = 0;
  const double dt = T / 1000;
  for (int j = 1; j <= 1000; j++) {
    const double t = j * dt;
    value += mu * std::exp(-mu * t) * bs_put(S0, S0 * std::exp(g * t), t, r, fee, sigma) * dt;
  }
  EXPECT_NEAR(value, fee * S0 * (1 - std::exp(-(fee + mu) * T)) / (fee + mu), 1e-6);
}

TEST(Bs1dStdaCosine, GmmbFeeConvergesAndDependsOnlyOnTheTimeToMaturity) {
  reset_model_and_options();
  PricingMethod &met = BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS;
  ASSERT_EQ(run(met, STDa_GMMB), 0);
  double &fee = res_value<double>(met, "Fair Fee");
  int &steps = par_value<int>(met, "SpaceStepNumber");
  const double f256 = fee;
  EXPECT_EQ(steps, 256);
  steps = 512;
  ASSERT_EQ(met.Compute(STDa_GMMB.OptionParams, BS1D_model.ModelParams, &met), 0);
  EXPECT_LT(std::fabs(fee - f256), 1e-6);

  steps = 256;
  BS1D_model.ModelParams[BS1D_CURRENT_DATE].Vvalue.V_DOUBLE += 3.5;
  STDa_GMMB.OptionParams[STDA_MATURITY].Vvalue.V_DOUBLE += 3.5;
  ASSERT_EQ(met.Compute(STDa_GMMB.OptionParams, BS1D_model.ModelParams, &met), 0);
  EXPECT_NEAR(fee, f256, 1e-12);
  // Same inputs, same fee.
  ASSERT_EQ(met.Compute(STDa_GMMB.OptionParams, BS1D_model.ModelParams, &met), 0);
  EXPECT_EQ(fee, f256);
}

// Searches that find no root are errors, not a fee of 0.
TEST(Bs1dStdaFeeSearch, NonConvergenceIsAnError) {
  InitErrorMsg();
  auto no_root = [](double c) { return 1.0 + c * c; };
  double fee = -5;
  EXPECT_EQ(stda_cosine_fee(no_root, 30, &fee), COMPUTATION_FAILED);
  EXPECT_EQ(stda_fee_search(no_root, &fee), COMPUTATION_FAILED);
  EXPECT_EQ(fee, -5);
  EXPECT_NE(quorvel_error_text(COMPUTATION_FAILED), std::string("UNKNOWN ERROR"));
  // A root is found by both.
  auto lin = [](double c) { return 3.0 * (c - 0.0123) + 50 * (c - 0.0123) * (c - 0.0123); };
  ASSERT_EQ(stda_cosine_fee(lin, 30, &fee), 0);
  EXPECT_NEAR(fee, 0.0123, 1e-9);
  ASSERT_EQ(stda_fee_search(lin, &fee), 0);
  EXPECT_NEAR(fee, 0.0123, 1e-9);
}

TEST(Bs1dStdaCosine, DegenerateInputsAreRefused) {
  InitErrorMsg();
  double fee = 0;
  EXPECT_EQ(AP_FourierCosine_GMMB_BS(256, &fee,
                                     {.S = 100, .sigma = 0.0, .r = 0.05, .q = 0, .t0 = 0}, 6, 1, 0),
            COMPUTATION_FAILED);
  EXPECT_EQ(AP_FourierCosine_GMDB_BS(
                256, &fee, {.S = 100, .sigma = 0.2, .r = 0.05, .q = 0, .t0 = 0}, 0, 1, 0, 0.01),
            COMPUTATION_FAILED);
  EXPECT_EQ(AP_FourierCosine_GMIB_BS(256, &fee, 30, 0,
                                     {.S = 100, .sigma = 0.2, .r = 0.05, .q = 0, .t0 = 0}, 6, 1, 0),
            COMPUTATION_FAILED);
  // Two terms do not resolve the density over its 40 deviations.
  EXPECT_EQ(AP_FourierCosine_GMMB_BS(2, &fee, {.S = 100, .sigma = 0.2, .r = 0.05, .q = 0, .t0 = 0},
                                     6, 1, 0),
            COMPUTATION_FAILED);
}

TEST(Bs1dStdaMortality, ShortFilesRepeatTheLastNumberAndBadFilesAreRefused) {
  InitErrorMsg();
  std::vector<double> q;
  {
    TempFile f("stda_ten.dat", "0.01 0.02\n0.03\t0.04 0.05 0.06 0.07 0.08 0.09\n0.10\n");
    ASSERT_EQ(stda_read_mortality(f.path.c_str(), 61, &q), 0);
    ASSERT_EQ(q.size(), 61u);
    EXPECT_DOUBLE_EQ(q[0], 0.01);
    for (int t = 9; t <= 60; t++) EXPECT_DOUBLE_EQ(q[t], 0.10) << t;
  }
  {
    std::string zeros;
    for (int i = 0; i < 61; i++) zeros += "0\n";
    TempFile f("stda_zero.dat", zeros);
    ASSERT_EQ(stda_read_mortality(f.path.c_str(), 61, &q), 0);
    const double SC[] = {0.05, 0.04, 0.03, 0.02, 0.01, 0.0}, ST[] = {1, 2, 3, 4, 5};
    const GlwbTables tab = glwb_tables(q, 56, SC, ST, 0.05, 0.05);
    for (int t = 0; t <= 60; t++) {
      EXPECT_EQ(tab.Rt[t], 1.0);
      EXPECT_EQ(tab.Mt[t], 0.0);
    }
    EXPECT_EQ(tab.Kt[0], 0.05);
    EXPECT_EQ(tab.Kt[1], 0.05);
    EXPECT_EQ(tab.Kt[2], 0.04);
    EXPECT_EQ(tab.Kt[6], 0.0);
    EXPECT_EQ(tab.Bt[0], 0.0);
    EXPECT_EQ(tab.Gt[1], 0.05);
  }
  // Survival bookkeeping: Mt sums the deaths, Rt the survivors.
  {
    TempFile f("stda_q.dat", "0.1 0.2 0.5");
    ASSERT_EQ(stda_read_mortality(f.path.c_str(), 61, &q), 0);
    const double SC[] = {0, 0, 0, 0, 0, 0}, ST[] = {1, 2, 3, 4, 5};
    const GlwbTables tab = glwb_tables(q, 120, SC, ST, 0, 0);
    EXPECT_GE(tab.Rt.size(), 122u);
    EXPECT_DOUBLE_EQ(tab.Mt[0], 0.1);
    EXPECT_DOUBLE_EQ(tab.Mt[1], 0.2 * 0.9);
    EXPECT_DOUBLE_EQ(tab.Mt[2], 0.5 * 0.9 * 0.8);
    EXPECT_DOUBLE_EQ(tab.Rt[2], 1 - 0.1 - 0.18);
    EXPECT_EQ(tab.Rt[100], 0.0);
  }
  struct Bad {
    const char *text;
    int status;
  } bad[] = {{"", COMPUTATION_FAILED},
             {"0.1 abc 0.2", COMPUTATION_FAILED},
             {"0.1 1.5", COMPUTATION_FAILED},
             {"-0.1", COMPUTATION_FAILED}};
  for (const Bad &b : bad) {
    TempFile f("stda_bad.dat", b.text);
    EXPECT_EQ(stda_read_mortality(f.path.c_str(), 61, &q), b.status) << b.text;
  }
  EXPECT_EQ(stda_read_mortality("no_such_dir/none.dat", 61, &q), UNABLE_TO_OPEN_FILE);
}

GlwbTables tables_from(const std::string &text, double T) {
  TempFile f("stda_tab.dat", text);
  std::vector<double> q;
  EXPECT_EQ(stda_read_mortality(f.path.c_str(), 61, &q), 0);
  static const double SC[] = {0.05, 0.04, 0.03, 0.02, 0.01, 0.0}, ST[] = {1, 2, 3, 4, 5};
  return glwb_tables(q, T, SC, ST, 0.05, 0.05);
}

TEST(Bs1dStdaGlwb, DefaultScheduleHas2240StepsAnd55Anniversaries) {
  const GlwbTables tab = tables_from("0.02", 56);
  GlwbContract k{100, 56, std::log(1.1), 0, 0.2, 0, 1.0, false, 40, 40, 0.5, &tab};
  GlwbCounts n;
  const double v = glwb_value(k, 0.01, &n);
  EXPECT_EQ(n.time_steps, 2240);
  EXPECT_EQ(n.anniversaries, 55);
  EXPECT_TRUE(std::isfinite(v));
}

// Everyone dies in the first year: the contract pays the account at death,
// worth S0 (1 - e^(-x)) / x with x = q + c + alpha_m; the scheme's
// trapezoidal source drops half a step at the year's end.
TEST(Bs1dStdaGlwb, DeathInTheFirstYearMatchesTheClosedForm) {
  const GlwbTables tab = tables_from("1", 8);
  const double c = 0.02, am = 0.01, q = std::log(1.02), dt = 1.0 / 32;
  GlwbContract k{100, 8, std::log(1.05), q, 0.2, am, 1.0, false, 32, 800, 0.5, &tab};
  // Source S alpha_m Rt + S Mt in year 0 only (Rt vanishes from year 1 on).
  const double x = q + c + am, e = std::exp(-x * (1 - dt));
  const double expected = 100 * (1 + am) * ((1 - e) / x + 0.5 * dt * e) - 100;
  EXPECT_NEAR(glwb_value(k, c), expected, 2e-3);
}

TEST(Bs1dStdaGlwb, AnniversaryWithoutWithdrawalTakesTheBonusOrTheValue) {
  const GlwbTables tab = tables_from("0.01", 10);
  std::vector<double> S, V;
  for (int j = 0; j <= 40; j++) S.push_back(std::exp(std::log(100) - 2 + j * 0.1));
  // Above about 230 the bonus is worth more than the value itself.
  for (double s : S) V.push_back(0.5 * s + 20.0 * std::sqrt(s) - 150.0);
  std::vector<double> W = V;
  glwb_anniversary(S, &W, 100, 3, false, 0.0, tab);
  for (int j = 1; j < 40; j++) {
    // Linear interpolation of V at S/(1 + bonus) (node 0 takes node 1).
    const double z = S[j] / 1.05;
    int l = 0;
    while (S[l] < z) l++;
    const double lo = l - 1 == 0 ? V[1] : V[l - 1];
    const double w = (z - S[l - 1]) / (S[l] - S[l - 1]);
    const double bonus = 1.05 * ((1 - w) * lo + w * V[l]);
    EXPECT_NEAR(W[j], std::max(bonus, V[j]), 1e-12) << j;
  }
}

// An account the withdrawal empties (or leaves below node 1) is worth the
// exhausted account's value v0 plus a death benefit in proportion to it, so
// the rule reads the value linear between v0 at zero and node 1; v0 itself
// gains the withdrawal paid while alive.
TEST(Bs1dStdaGlwb, AnniversaryReadsTheExhaustedAccountBelowTheGrid) {
  const GlwbTables tab = tables_from("0.01", 10);
  std::vector<double> S, V;
  for (int j = 0; j <= 40; j++) S.push_back(std::exp(std::log(20) + j * 0.1));
  for (double s : S) V.push_back(30.0 + 0.5 * s);
  std::vector<double> W = V;
  double v0 = 30.0;
  glwb_anniversary(S, &W, 100, 3, false, 1.0, tab, nullptr, &v0);
  const double paid = tab.Rt[3] * 5.0;
  EXPECT_NEAR(v0, 30.0 + paid, 1e-12);
  // S_1 - 5 lies below node 1: linear between 30 at zero and V_1.
  const double z = S[1] - 5.0;
  EXPECT_NEAR(W[1], paid + 30.0 + (V[1] - 30.0) * z / S[1], 1e-12);
  EXPECT_NEAR(W[1], paid + 30.0 + 0.5 * z, 1e-12);
}

// The account that always takes the guaranteed withdrawal, without ratchet,
// by Monte Carlo: value minus the premium (per 100) for the fee g, with
// growth[p * years + y] the discounted, fee-free growth factor of path p over
// year y. The account withdraws G s0 at each anniversary while it lasts, pays
// the death benefit at the rate Mt[y] of itself through year y and is
// forfeited at the maturity; the withdrawals are paid while alive. The
// account that keeps withdrawing below zero has a closed-form mean and is the
// control variate.
double glwb_monte_carlo(const GlwbTables &tab, int years, double r, double g,
                        const std::vector<double> &growth) {
  const std::size_t paths = growth.size() / static_cast<std::size_t>(years);
  const double fac = std::fabs(g) < 1e-12 ? 1.0 : -std::expm1(-g) / g;
  double withdrawals = 0, sum = 0;
  for (int y = 1; y < years; y++) withdrawals += tab.Rt[y] * tab.Gt[y] * std::exp(-r * y);
  for (std::size_t p = 0; p < paths; p++) {
    double A = 1, L = 1, mean_L = 1;
    for (int y = 0; y < years; y++) {
      if (y >= 1) {
        const double w = tab.Gt[y] * std::exp(-r * y);
        A = std::max(A - w, 0.0);
        L -= w;
        mean_L -= w;
      }
      sum += tab.Mt[y] * (A - L + mean_L) * fac;
      const double e = growth[p * static_cast<std::size_t>(years) + y] * std::exp(-g);
      A *= e;
      L *= e;
      mean_L *= std::exp(-g);
    }
  }
  return 100 * (sum / static_cast<double>(paths) + withdrawals - 1);
}

// 20 years of 8 % withdrawals at r = 3 %: most accounts are emptied before
// the maturity. The Monte Carlo (at the volatility 0.2, 200000 paths,
// standard error 1.2e-4 on the fee; 2 million paths give 0.063442) against
// the grid at 40 steps a year and 2400 points (0.063532, 0.063453 at 160
// steps a year); at the volatility 0.01, 0.046004 against 0.046015 at 160
// steps a year (0.046145 at 40). An emptied account took the value of the grid's first
// interior node, an account that never ran out and kept paying its death
// benefit: the fee was 0.06482, 2 % high, at every grid. At the volatility
// 0.01 the grid, as wide as the account's noise, ended near 44: the accounts
// the withdrawals drained below it were refilled, and the fee was 0.0653.
TEST(Bs1dStdaGlwb, EmptiedAccountsGiveTheMonteCarloFee) {
  std::vector<double> q;
  const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/data/mortalityDAV2004R.dat";
  ASSERT_EQ(stda_read_mortality(path.c_str(), GLWB_TABLE_YEARS + 1, &q), 0);
  const double SC[] = {0.05, 0.04, 0.03, 0.02, 0.01, 0.0}, ST[] = {1, 2, 3, 4, 5};
  const double T = 20, r = 0.03;
  const GlwbTables tab = glwb_tables(q, T, SC, ST, 0.05, 0.08);
  const int years = static_cast<int>(T);
  const struct {
    double sigma;
    int paths;
    double mc;
    int steps_per_year;
  } cases[] = {{0.2, 200000, 0.06344, 40}, {0.01, 20000, 0.04600, 160}};
  for (const auto &c : cases) {
    std::mt19937_64 gen(20240611);
    std::normal_distribution<double> z;
    std::vector<double> growth(static_cast<std::size_t>(c.paths) * years);
    for (double &e : growth) e = std::exp(-0.5 * c.sigma * c.sigma + c.sigma * z(gen));
    double mc = NAN;
    ASSERT_EQ(
        stda_fee_search([&](double g) { return glwb_monte_carlo(tab, years, r, g, growth); }, &mc),
        0);
    EXPECT_NEAR(mc, c.mc, 0.0003) << c.sigma;
    GlwbContract k{100, T, r, 0, c.sigma, 0, 1.0, false, c.steps_per_year, 2400, 0.5, &tab};
    double fee = NAN;
    ASSERT_EQ(stda_fee_search([&](double g) { return glwb_value(k, g); }, &fee), 0);
    EXPECT_NEAR(fee, mc, 0.004 * mc) << c.sigma;
  }
}

TEST(Bs1dStdaGlwb, FeeOfTheDefaultContractOnAReducedGrid) {
  reset_model_and_options();
  PricingMethod &met = BS1D_STDa_FD_GLWB_BS;
  met.init = 0;
  met.Init(&met, &STDa_GLWB);
  EXPECT_EQ(par_value<int>(met, "Timestep_for_year"), 40);
  EXPECT_EQ(par_value<int>(met, "SpaceStepNumber"), 2400);
  EXPECT_EQ(par_value<double>(met, "Theta"), 0.5);
  // The coarsest grid taken: 10 nodes per sigma over the log-account grid
  // and 6 steps a year; coarser ones are refused with their range.
  par_value<int>(met, "Timestep_for_year") = 6;
  par_value<int>(met, "SpaceStepNumber") = 1139;
  std::snprintf(STDa_GLWB.OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, QUORVEL_PATH_SIZE,
                "%s/data/mortalityDAV2004R.dat", QUORVEL_SOURCE_DIR);
  EXPECT_EQ(met.Compute(STDa_GLWB.OptionParams, BS1D_model.ModelParams, &met), COMPUTATION_FAILED);
  par_value<int>(met, "SpaceStepNumber") = 1140;
  par_value<int>(met, "Timestep_for_year") = 5;
  EXPECT_EQ(met.Compute(STDa_GLWB.OptionParams, BS1D_model.ModelParams, &met), COMPUTATION_FAILED);
  par_value<int>(met, "Timestep_for_year") = 6;
  std::snprintf(STDa_GLWB.OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, QUORVEL_PATH_SIZE,
                "%s/data/mortalityDAV2004R.dat", QUORVEL_SOURCE_DIR);
  ASSERT_EQ(met.Compute(STDa_GLWB.OptionParams, BS1D_model.ModelParams, &met), 0);
  const double fee = res_value<double>(met, "Fair fee");
  EXPECT_TRUE(std::isfinite(fee));
  // Within 5% of the default grid's 0.000255.
  EXPECT_NEAR(fee, 0.000255, 0.05 * 0.000255);
  // Short surrender vectors are refused.
  KovaVect *sc = STDa_GLWB.OptionParams[STDA_SURRENDER_CHARGES].Vvalue.V_VECT;
  const int size = sc->size;
  sc->size = 3;
  EXPECT_EQ(met.Compute(STDa_GLWB.OptionParams, BS1D_model.ModelParams, &met), COMPUTATION_FAILED);
  sc->size = size;
}

// Each anniversary applies at its own date, so the fee does not move with
// the time step: 10 and 40 steps a year agree to 5e-6 (applied one
// step early, the fee fell by about 7e-5 from 10 to 40 steps, and was
// still 2% high at 160 steps).
TEST(Bs1dStdaGlwb, FeeIsSettledInTheTimeStep) {
  reset_model_and_options();
  PricingMethod &met = BS1D_STDa_FD_GLWB_BS;
  met.init = 0;
  met.Init(&met, &STDa_GLWB);
  std::snprintf(STDa_GLWB.OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, QUORVEL_PATH_SIZE,
                "%s/data/mortalityDAV2004R.dat", QUORVEL_SOURCE_DIR);
  par_value<int>(met, "SpaceStepNumber") = 1200;
  double fee[2];
  const int steps[2] = {10, 40};
  for (int i = 0; i < 2; i++) {
    par_value<int>(met, "Timestep_for_year") = steps[i];
    ASSERT_EQ(met.Compute(STDa_GLWB.OptionParams, BS1D_model.ModelParams, &met), 0);
    fee[i] = res_value<double>(met, "Fair fee");
  }
  EXPECT_NEAR(fee[0], fee[1], 1e-5);
  EXPECT_GT(fee[1], 0.0);
}

TEST(Bs1dStdaGmwb, SurrenderTableFollowsTheTimes) {
  const double SC[] = {0.08, 0.07, 0.06, 0.05, 0.04, 0.03, 0.0};
  const double ST[] = {1.999, 2.999, 3.999, 4.999, 5.999, 6.999};
  const std::vector<double> k = gmwb_surrender_table(100, 10, SC, ST);
  ASSERT_EQ(k.size(), 101u);
  EXPECT_EQ(k[0], 0.08);
  EXPECT_EQ(k[19], 0.08);
  EXPECT_EQ(k[20], 0.07);
  EXPECT_EQ(k[69], 0.03);
  EXPECT_EQ(k[70], 0.0);
  EXPECT_EQ(k[100], 0.0);
}

// The method on a reduced grid: 40 x 40 accounts, 10 time steps a year.
PricingMethod &reduced_gmwb_method() {
  reset_model_and_options();
  PricingMethod &met = BS1D_STDa_FD_GMWB_BS;
  met.init = 0;
  met.Init(&met, &STDa_GMWB);
  par_value<int>(met, "Timestep_for_year") = 10;
  par_value<int>(met, "SpaceStepNumber W") = 40;
  par_value<int>(met, "SpaceStepNumber A") = 40;
  return met;
}

// The fully implicit steps carry an error first order in the time step:
// the default count of steps a year keeps it within 0.3% of the fee at four
// times as many (at the former 10 steps the fee was 1.4% low).
TEST(Bs1dStdaGmwb, DefaultTimeStepsSettleTheFee) {
  reset_model_and_options();
  PricingMethod &met = BS1D_STDa_FD_GMWB_BS;
  met.init = 0;
  met.Init(&met, &STDa_GMWB);
  const int steps = par_value<int>(met, "Timestep_for_year");
  par_value<int>(met, "SpaceStepNumber W") = 40;
  par_value<int>(met, "SpaceStepNumber A") = 40;
  ASSERT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), 0);
  const double at_default = res_value<double>(met, "Fair fee");
  par_value<int>(met, "Timestep_for_year") = 4 * steps;
  ASSERT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), 0);
  const double finer = res_value<double>(met, "Fair fee");
  ASSERT_GT(finer, 0.0);
  EXPECT_NEAR(at_default / finer, 1.0, 3e-3) << at_default << " " << finer;
}

// The account grid resolves the account's deviation over a withdrawal
// period (6 nodes each at the premium: 32 at the defaults, 64 at volatility
// 0.1), the guarantee grid the amount of one withdrawal and a third of that
// deviation (15 intervals at the defaults, 30 at volatility 0.1): fewer are
// refused, and the lowest counts taken price within 5%
// of a fine grid at volatility 0.1.
TEST(Bs1dStdaGmwb, GridsBelowTheLawsScaleAreRefused) {
  reset_model_and_options();
  PricingMethod &met = BS1D_STDa_FD_GMWB_BS;
  met.init = 0;
  met.Init(&met, &STDa_GMWB);
  par_value<int>(met, "Timestep_for_year") = 10;
  struct Case {
    int nw, na;
    bool taken;
  };
  for (const Case &c :
       {Case{31, 100, false}, Case{32, 100, true}, Case{100, 14, false}, Case{100, 15, true}}) {
    par_value<int>(met, "SpaceStepNumber W") = c.nw;
    par_value<int>(met, "SpaceStepNumber A") = c.na;
    EXPECT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met) == 0, c.taken)
        << c.nw << " " << c.na;
  }
  // Fewer than 4 implicit steps a year are refused.
  par_value<int>(met, "Timestep_for_year") = 3;
  EXPECT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), COMPUTATION_FAILED);
  par_value<int>(met, "Timestep_for_year") = 10;
  BS1D_model.ModelParams[BS1D_VOLATILITY].Vvalue.V_DOUBLE = 0.1;
  par_value<int>(met, "SpaceStepNumber W") = 63;
  EXPECT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), COMPUTATION_FAILED);
  par_value<int>(met, "SpaceStepNumber W") = 64;
  par_value<int>(met, "SpaceStepNumber A") = 29;
  EXPECT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), COMPUTATION_FAILED);
  par_value<int>(met, "SpaceStepNumber A") = 30;
  ASSERT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), 0);
  const double lowest = res_value<double>(met, "Fair fee");
  par_value<int>(met, "SpaceStepNumber W") = 200;
  par_value<int>(met, "SpaceStepNumber A") = 100;
  ASSERT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), 0);
  const double fine = res_value<double>(met, "Fair fee");
  EXPECT_NEAR(lowest, fine, 0.05 * fine);
  BS1D_model.ModelParams[BS1D_VOLATILITY].Vvalue.V_DOUBLE = 0.2;
}

TEST(Bs1dStdaGmwb, FeeBalancesTheContractAndRefusesTooManyDates) {
  PricingMethod &met = reduced_gmwb_method();
  ASSERT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), 0);
  const double fee = res_value<double>(met, "Fair fee");
  EXPECT_GT(fee, 0.0);
  // Withdrawing less each year is a cheaper guarantee.
  STDa_GMWB.OptionParams[STDA_MAXIMUM_WITHDRAWAL_RATE].Vvalue.V_DOUBLE = 7.0;
  ASSERT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), 0);
  EXPECT_LT(res_value<double>(met, "Fair fee"), fee);
  // More withdrawal dates than time steps.
  STDa_GMWB.OptionParams[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = 1000;
  EXPECT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), COMPUTATION_FAILED);
}

// A withdrawal pays the charge in force at its date: a charge that ends
// at 0.95, before the first date (1), one time step (0.1) before it, leaves
// the fee of the contract without charges; one that ends at 1.05 does not.
TEST(Bs1dStdaGmwb, WithdrawalPaysTheChargeInForceAtItsDate) {
  PricingMethod &met = reduced_gmwb_method();
  KovaVect *sc = STDa_GMWB.OptionParams[STDA_SURRENDER_CHARGES].Vvalue.V_VECT;
  KovaVect *st = STDa_GMWB.OptionParams[STDA_SURRENDER_TIMES].Vvalue.V_VECT;
  auto fee = [&](double first_charge, double first_end) {
    for (int k = 0; k < sc->size; k++) sc->array[k] = k == 0 ? first_charge : 0.0;
    st->array[0] = first_end;
    EXPECT_EQ(met.Compute(STDa_GMWB.OptionParams, BS1D_model.ModelParams, &met), 0);
    return res_value<double>(met, "Fair fee");
  };
  const double free = fee(0.0, 0.95);
  EXPECT_EQ(fee(0.5, 0.95), free);
  EXPECT_LT(fee(0.5, 1.05), free);
}

}  // namespace
