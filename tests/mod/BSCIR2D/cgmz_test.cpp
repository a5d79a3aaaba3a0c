// The endowment tree under Black-Scholes equity and CIR rates: the guarantee
// schedule, the value of a contract whose guarantee is out of reach against
// CIR bond prices, the guarantee's value against a Monte Carlo simulation,
// surrender, the change of step number, list capacity and refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BSCIR2D/BSCIR2D_STDa/bscir2d_stda.h"
#include "mod/BSCIR2D/bscir2d.h"
#include "opt/STDa/STDa.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

extern Model *models_a[];
extern Pricing *pricings_a[];

namespace {

class CgmzTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    reset_model(BSCIR2D_model, {STDa_family});
    BSCIR2D_STDa_TR_cgmz.init = 0;
    BSCIR2D_STDa_TR_cgmz.Init(&BSCIR2D_STDa_TR_cgmz, &STDa_EquityLinkedSurrenderEndowment);
    ASSERT_EQ(bscir2d_cgmz_read_survivors(mortality_file().c_str(), &table), 0);
    // Small trees: three years of five steps.
    opt()[STDA_MATURITY].Vvalue.V_DOUBLE = 3.0;
    par_value<int>(BSCIR2D_STDa_TR_cgmz, "Step Numbers between Monitoring Dates") = 5;
  }
  static std::string mortality_file() {
    return std::string(QUORVEL_SOURCE_DIR) + "/data/Mortality.dat";
  }
  static double &model(const char *label) { return par_value<double>(BSCIR2D_model, label); }
  static VAR *opt() { return STDa_EquityLinkedSurrenderEndowment.OptionParams; }
  static double &option(const char *label) {
    Option &o = STDa_EquityLinkedSurrenderEndowment;
    return par_value<double>(o, label);
  }
  static Bscir2dInputs inputs() { return bscir2d_model_inputs(BSCIR2D_model.ModelParams); }
  CgmzContract contract(int surrender, double T, double P, double g) const {
    return {surrender, T, 100.0, P, g, 50, table};
  }
  struct Run {
    int status;
    double price;
  };
  static Run run() {
    PricingMethod &m = BSCIR2D_STDa_TR_cgmz;
    res_value<double>(m, "Price") = -777;
    const int status = m.Compute(opt(), BSCIR2D_model.ModelParams, &m);
    return {status, res_value<double>(m, "Price")};
  }
  // Zero-coupon bond of the CIR rate over t.
  static double cir_bond(double t) {
    const double kappa = model("Speed of Mean Reversion"), theta = model("Long Term Mean");
    const double omega = model("Volatility of Interest Rate"), r0 = model("Current Rate");
    const double g = std::sqrt(kappa * kappa + 2 * omega * omega), e = std::exp(g * t) - 1;
    const double den = (g + kappa) * e + 2 * g;
    const double A =
        std::pow(2 * g * std::exp((kappa + g) * t / 2) / den, 2 * kappa * theta / (omega * omega));
    return A * std::exp(-2 * e / den * r0);
  }
  // Probabilities of being alive at each level of a tree of N = T m steps,
  // the yearly death probability spread evenly over the year's m steps.
  std::vector<double> survival(const CgmzContract &c, int N, int m) const {
    std::vector<double> s(N + 1, 1.0);
    const double dt = c.T / N;
    for (int i = 0; i < N; i++) {
      const int x = static_cast<int>(i * dt) + c.age;
      s[i + 1] = s[i] * (1 - (c.l[x] - c.l[x + 1]) / c.l[x] / m);
    }
    return s;
  }
  // Value of the fund and premium legs: each contribution DC, while alive,
  // buys units whose discounted value stays DC until they are paid out, and
  // each premium P costs its bond price.
  double fund_legs(const CgmzContract &c, int N, int m) const {
    const std::vector<double> s = survival(c, N, m);
    double v = 0;
    for (int i = 0; i < N; i += m) v += s[i] * (c.DC - c.P) * cir_bond(i * c.T / N);
    return v;
  }
  std::vector<double> table;
};

TEST_F(CgmzTest, GuaranteeAccumulatesTheContributions) {
  // g = 0 over whole years: k contributions at the end of year k, k + 1
  // within the year after it.
  const int m = 4, N = 5 * m;
  const std::vector<double> flat = bscir2d_cgmz_guarantee(N, m, 1.0 / m, 100.0, 0.0);
  ASSERT_EQ(flat.size(), static_cast<size_t>(N + 1));
  EXPECT_EQ(flat[0], 0.0);
  for (int s = 1; s <= N; s++) {
    SCOPED_TRACE(s);
    const int k = s / m;
    EXPECT_NEAR(flat[s], s % m == 0 ? k * 100.0 : (k + 1) * 100.0, 1e-9);
  }
  // g > 0: each contribution grows at the continuous rate g.
  const double g = 0.03;
  const std::vector<double> grown = bscir2d_cgmz_guarantee(N, m, 1.0 / m, 100.0, g);
  for (int s = 1; s <= N; s++) {
    SCOPED_TRACE(s);
    double expect = 0;
    const double t = static_cast<double>(s) / m;
    // Contributions made at years 0 .. ceil(t) - 1.
    for (int y = 0; y < t; y++) expect += 100.0 * std::exp(g * (t - y));
    EXPECT_NEAR(grown[s], expect, 1e-9);
  }
}

// The contract without surrender against a simulation of the correlated
// model: its fund and premium legs by CIR bond prices (each contribution,
// while alive, buys units whose discounted value stays the contribution until
// they are paid out; each premium costs its bond), plus the put struck at the
// guarantee that death and maturity pay on the fund. The tree is small (three
// years of ten steps); its lattice error there is about 1.5 % of the put and
// shrinks as the steps grow.
TEST_F(CgmzTest, ContractWithoutSurrenderAgainstMonteCarlo) {
  struct Case {
    double rho, g, P;
  } cases[] = {{0.3, 0.02, 106.0}, {-0.5, 0.0, 100.0}};
  const int m = 10, N = 30, sub = 4, paths = 40000;
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.rho);
    model("Correlation") = cs.rho;
    const CgmzContract c = contract(0, 3.0, cs.P, cs.g);
    double price = 0;
    ASSERT_EQ(bscir2d_cgmz_tree(inputs(), c, N, m, 1e-3, CGMZ_LIST_CAPACITY, &price), 0);

    const Bscir2dInputs mi = inputs();
    const double dt = c.T / N, h = dt / sub;
    const std::vector<double> GM = bscir2d_cgmz_guarantee(N, m, dt, c.DC, c.g);
    const std::vector<double> s = survival(c, N, m);
    std::mt19937_64 gen(7);
    std::normal_distribution<double> normal;
    double sum = 0, sum2 = 0;
    for (int p = 0; p < paths; p++) {
      double S = mi.S0, r = mi.r0, integral = 0, units = 0, put = 0;
      for (int i = 0; i < N; i++) {
        if (i % m == 0) units += c.DC / S;
        for (int k = 0; k < sub; k++) {
          const double z1 = normal(gen);
          const double z2 = mi.rho * z1 + std::sqrt(1 - mi.rho * mi.rho) * normal(gen);
          const double rp = std::max(r, 0.0);
          S *= std::exp((rp - mi.sigma * mi.sigma / 2) * h + mi.sigma * std::sqrt(h) * z1);
          const double rn = r + mi.kappa * (mi.theta - rp) * h + mi.omega * std::sqrt(rp * h) * z2;
          integral += (rp + std::max(rn, 0.0)) / 2 * h;
          r = rn;
        }
        // Death within step i pays at its end; survival to maturity pays there.
        const double q = 1 - s[i + 1] / s[i];
        const double weight = s[i] * q + (i == N - 1 ? s[N] : 0.0);
        put += weight * std::exp(-integral) * std::max(GM[i + 1] - units * S, 0.0);
      }
      sum += put;
      sum2 += put * put;
    }
    const double mean = sum / paths, se = std::sqrt((sum2 / paths - mean * mean) / paths);
    const double reference = fund_legs(c, N, m) + mean;
    EXPECT_NEAR(price, reference, 3 * se + 0.02 * mean) << "put " << mean << " se " << se;
  }
}

TEST_F(CgmzTest, SurrenderAddsValueAndAmerZeroAppliesNoFloor) {
  // Premiums above the contribution make leaving worth something.
  opt()[STDA_EXERCISE].Vvalue.V_INT = 0;
  const Run without = run();
  opt()[STDA_EXERCISE].Vvalue.V_INT = 1;
  const Run with = run();
  ASSERT_EQ(without.status, 0);
  ASSERT_EQ(with.status, 0);
  EXPECT_GT(with.price, without.price + 1.0);
  // "Amer" 0 is the tree with no floor at the premium dates.
  double tree = 0;
  ASSERT_EQ(bscir2d_cgmz_tree(inputs(), contract(0, 3.0, 106.0, 0.02), 15, 5, 0.001,
                              CGMZ_LIST_CAPACITY, &tree),
            0);
  EXPECT_EQ(without.price, tree);
  // Without premiums beyond the first, staying is worth more than the
  // fund, and surrender changes (almost) nothing.
  double kept = 0, left = 0;
  ASSERT_EQ(bscir2d_cgmz_tree(inputs(), contract(0, 3.0, 0.0, 0.02), 15, 5, 0.001,
                              CGMZ_LIST_CAPACITY, &kept),
            0);
  ASSERT_EQ(bscir2d_cgmz_tree(inputs(), contract(1, 3.0, 0.0, 0.02), 15, 5, 0.001,
                              CGMZ_LIST_CAPACITY, &left),
            0);
  EXPECT_GE(left, kept);
  EXPECT_NEAR(left, kept, 0.05);
}

TEST_F(CgmzTest, RateNodeOnZeroChangesTheStepNumber) {
  // T = 2 with 5 steps a year: h = sqrt(0.2); omega = 0.2 puts Y0 = 10
  // sqrt(r0) on h for r0 = 0.002: six steps a year instead, the levels on
  // the yearly dates. At r0 = 0 the start node lies on 0 at any step: the
  // count is kept (the lattice's drift rule lifts that node).
  opt()[STDA_MATURITY].Vvalue.V_DOUBLE = 2.0;
  struct Case {
    double r0;
    int N, per_year;
    const char *out;
  };
  for (const Case &c : {Case{0.002, 12, 6, "Change of step number N=12\n"}, Case{0.0, 10, 5, ""}}) {
    SCOPED_TRACE(c.r0);
    model("Current Rate") = c.r0;
    testing::internal::CaptureStdout();
    const Run r = run();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(out, c.out);
    double tree = 0;
    ASSERT_EQ(bscir2d_cgmz_tree(inputs(), contract(1, 2.0, 106.0, 0.02), c.N, c.per_year, 0.001,
                                CGMZ_LIST_CAPACITY, &tree),
              0);
    EXPECT_EQ(r.price, tree);
  }
  model("Current Rate") = 0.04;
  testing::internal::CaptureStdout();
  int per_year = 5;
  EXPECT_EQ(bscir2d_cgmz_steps(inputs(), 2.0, &per_year), 10);
  EXPECT_EQ(per_year, 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// At five years with 4 or 9 steps a year a rate node falls on Y = 0: the
// tree takes a step more a year, whose levels keep the yearly dates (two
// more levels in all moved the dates off them and priced the contract
// negative: -4.5 at 4 steps, -1.9 at 9). Fewer than 5 steps a year are
// refused with the range.
TEST_F(CgmzTest, AStepChangeKeepsTheYearlyDates) {
  opt()[STDA_MATURITY].Vvalue.V_DOUBLE = 5.0;
  int per_year = 4;
  testing::internal::CaptureStdout();
  EXPECT_EQ(bscir2d_cgmz_steps(inputs(), 5.0, &per_year), 25);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Change of step number N=25\n");
  EXPECT_EQ(per_year, 5);
  auto at = [](int m) {
    par_value<int>(BSCIR2D_STDa_TR_cgmz, "Step Numbers between Monitoring Dates") = m;
    testing::internal::CaptureStdout();
    const Run r = run();
    testing::internal::GetCapturedStdout();
    return r;
  };
  EXPECT_EQ(at(4).status, COMPUTATION_FAILED);
  // Three years: 16 steps a year put a node on 0 (Y0 = 2 = 8 h); the tree
  // takes 17 a year.
  per_year = 16;
  testing::internal::CaptureStdout();
  EXPECT_EQ(bscir2d_cgmz_steps(inputs(), 3.0, &per_year), 51);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Change of step number N=51\n");
  EXPECT_EQ(per_year, 17);
}

TEST_F(CgmzTest, AListOverItsCapacityIsAnError) {
  double price = -777;
  const CgmzContract c = contract(1, 3.0, 106.0, 0.02);
  testing::internal::CaptureStdout();
  EXPECT_EQ(bscir2d_cgmz_tree(inputs(), c, 15, 5, 0.0, 6, &price), MEMORY_ALLOCATION_FAILURE);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("exceed 6 points"), std::string::npos);
  EXPECT_EQ(price, -777);
}

TEST_F(CgmzTest, RegisteredInTheInsuranceClass) {
  EXPECT_EQ(find_model(models_a, "BSCIR2D"), &BSCIR2D_model);
  EXPECT_EQ(find_pricing(pricings_a, "BSCIR2D_STDa"), &BSCIR2D_STDa_pricing);
  EXPECT_EQ(find_method(BSCIR2D_STDa_methods, "TR_CGMZ"), &BSCIR2D_STDa_TR_cgmz);

  EXPECT_STREQ(BSCIR2D_STDa_TR_cgmz.Name, "TR_CGMZ");
  EXPECT_EQ(
      labels(par_entries(BSCIR2D_STDa_TR_cgmz)),
      (std::vector<std::string>{"Step Numbers between Monitoring Dates", "Tollerance Error"}));
}

TEST_F(CgmzTest, RefusedInputs) {
  // Options of the family other than the endowment.
  EXPECT_EQ(BSCIR2D_STDa_TR_cgmz.ChkOpt(&STDa_EquityLinkedSurrenderEndowment, &BSCIR2D_model), 0);
  EXPECT_NE(BSCIR2D_STDa_TR_cgmz.ChkOpt(&STDa_GLWB, &BSCIR2D_model), 0);

  const std::string dir = testing::TempDir();
  const std::string shorter = dir + "cgmz_short.dat", words = dir + "cgmz_words.dat";
  {
    FILE *f = std::fopen(shorter.c_str(), "w");
    for (int x = 0; x < 60; x++) std::fprintf(f, "%d\n", 1000 - x);
    std::fclose(f);
    f = std::fopen(words.c_str(), "w");
    std::fprintf(f, "1000\n999\nabc\n");
    std::fclose(f);
  }
  char *kept = opt()[STDA_MORTALITY_DATA].Vvalue.V_FILENAME;
  // An option or a model parameter set to the value, else the mortality file.
  struct Case {
    const char *what;
    const char *option_param;
    const char *model_param;
    double value;
    const char *file;
    int status;
  } cases[] = {
      {"term under a year", "Maturity(in years)", nullptr, 0.9, nullptr, COMPUTATION_FAILED},
      {"ages beyond the table", "Initial Age", nullptr, 117, nullptr, COMPUTATION_FAILED},
      {"unit correlation", nullptr, "Correlation", 1.0, nullptr, COMPUTATION_FAILED},
      {"square-root condition", nullptr, "Volatility of Interest Rate", 0.3, nullptr,
       COMPUTATION_FAILED},
      {"no mortality file", nullptr, nullptr, 0, "/nonexistent/Mortality.dat", UNABLE_TO_OPEN_FILE},
      {"short mortality file", nullptr, nullptr, 0, nullptr, COMPUTATION_FAILED},
      {"word in the mortality file", nullptr, nullptr, 0, nullptr, COMPUTATION_FAILED},
  };
  cases[5].file = shorter.c_str();
  cases[6].file = words.c_str();
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.what);
    double *const target = cs.option_param != nullptr  ? &option(cs.option_param)
                           : cs.model_param != nullptr ? &model(cs.model_param)
                                                       : nullptr;
    const double saved = target != nullptr ? *target : 0;
    if (target != nullptr)
      *target = cs.value;
    else
      opt()[STDA_MORTALITY_DATA].Vvalue.V_FILENAME = const_cast<char *>(cs.file);
    testing::internal::CaptureStdout();
    const Run r = run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, cs.status);
    EXPECT_EQ(r.price, -777);
    EXPECT_FALSE(out.empty());
    if (target != nullptr) *target = saved;
    opt()[STDA_MORTALITY_DATA].Vvalue.V_FILENAME = kept;
  }
  std::remove(shorter.c_str());
  std::remove(words.c_str());
  // The defaults price.
  EXPECT_EQ(run().status, 0);
}

}  // namespace
