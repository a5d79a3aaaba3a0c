// Variable-annuity guarantees under the Heston model: the pricing record and
// its menu, the cosine put on the account against Heston's closed form, the
// cosine fee searches, the Black-Scholes limit of a nearly constant
// variance, the withdrawal benefits' grids, fees and refusals.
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
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_gmwb.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"
#include "mod/BSHW1D/bshw1d.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_cosine.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_gmwb.h"
#include "mod/HES1D/hes1d.h"
#include "tests/catalogue_lookup.h"

extern Pricing *pricings_a[];
extern Model *models_a[];

namespace {

// The model defaults: r = ln 1.1, v0 = theta = 0.01, kappa 2, omega 0.2,
// rho 0.5.
const double kR = std::log(1.1);
const HesAnnuityModel kDefault{kR, 0.01, 2.0, 0.01, 0.2, 0.5};

std::string mortality_path() {
  return std::string(QUORVEL_SOURCE_DIR) + "/data/mortalityDAV2004R.dat";
}

// A vector option parameter of n entries.
struct Vect {
  std::vector<double> v;
  KovaVect k;
  explicit Vect(std::vector<double> x) : v(std::move(x)) {
    k = KovaVect{};
    k.size = static_cast<int>(v.size());
    k.array = v.data();
  }
};

TEST(Hes1dStdaRecords, InsurancePricingWithItsMethods) {
  EXPECT_EQ(find_pricing(pricings_a, "HES1D_STDa"), &HES1D_STDa_pricing);
  EXPECT_EQ(find_model(models_a, "HES1D"), &HES1D_model);
  const char *names[] = {"FD_HybridTree_GLWB_HES", "FD_GMWB_HES", "AP_FOURIERCOSINE_GMMB_HES",
                         "AP_FOURIERCOSINE_GMDB_HES", "AP_FOURIERCOSINE_GMIB_HES"};
  const char *options[] = {"GLWB", "GMWB", "GMMB", "GMDB", "GMIB"};
  const char *results[] = {"Fair Fee", "Fair fee", "Fair Fee", "Fair Fee", "Fair Fee"};
  for (int n = 0; n < 5; n++) {
    PricingMethod *m = find_method(HES1D_STDa_methods, names[n]);
    ASSERT_NE(m, nullptr) << names[n];
    m->init = 0;
    m->Init(m, nullptr);
    EXPECT_TRUE(has_res(*m, results[n])) << names[n];
    // Each method takes its own option only.
    for (Option **o = STDa_family; *o != nullptr; o++)
      EXPECT_EQ(m->ChkOpt(*o, &HES1D_model), std::strcmp((*o)->Name, options[n]) == 0 ? 0 : 1)
          << names[n] << " " << (*o)->Name;
  }
}

// The put on the account at fee g is the Heston put with the fee as a
// dividend: the cosine sum against the closed form, over fees, strikes and
// model parameters.
TEST(Hes1dStdaCosine, PutOnTheAccountMatchesHestonsClosedForm) {
  const HesAnnuityModel models[] = {
      kDefault, {0.03, 0.04, 1.5, 0.06, 0.5, -0.7}, {0.05, 0.09, 3.0, 0.04, 0.3, 0.0}};
  for (const HesAnnuityModel &m : models)
    for (double T : {1.0, 6.0})
      for (double g : {0.0, 0.02})
        for (double K : {100.0, 125.0}) {
          double put = 0.0, delta = 0.0;
          ASSERT_EQ(CFPutHeston({.S = 100,
                                 .K = K,
                                 .T = T,
                                 .r = m.r,
                                 .divid = g,
                                 .v = m.v0,
                                 .kappa = m.kappa,
                                 .theta = m.theta,
                                 .sigma = m.omega,
                                 .rho = m.rho},
                                &put, &delta),
                    0);
          EXPECT_NEAR(hes_annuity_put(m, 256, 100, K, T, g), put, 1e-6 * K)
              << m.rho << " " << T << " " << g << " " << K;
        }
}

struct CosineFees {
  double mmb, mdb, mib;
};

CosineFees cosine_fees(const HesAnnuityModel &m, double T) {
  CosineFees f{NAN, NAN, NAN};
  EXPECT_EQ(AP_FourierCosine_GMMB_Hes({m.r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, T, 1, 0,
                                      256, &f.mmb),
            0);
  EXPECT_EQ(AP_FourierCosine_GMDB_Hes({m.r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, T, 1, 0,
                                      0.009, 128, &f.mdb),
            0);
  EXPECT_EQ(AP_FourierCosine_GMIB_Hes({m.r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, T, 30,
                                      0.101, 1, 0, 256, &f.mib),
            0);
  return f;
}

// At the defaults the fees lie in (0, 0.1), balance the guarantee against
// the fees, and the income benefit is the maturity benefit struck at the
// annuity's value (a_30 = 9.8085 at the yearly rate ln 1.1).
TEST(Hes1dStdaCosine, FeesBalanceTheGuaranteeAndFallWithTheVariance) {
  const double T = 6;
  const CosineFees f = cosine_fees(kDefault, T);
  for (double fee : {f.mmb, f.mdb, f.mib}) {
    EXPECT_GT(fee, 0.0);
    EXPECT_LT(fee, 0.1);
  }
  EXPECT_LT(std::fabs(hes_annuity_put(kDefault, 256, 100, 100, T, f.mmb) -
                      annuity_fee_value(f.mmb, 100, T, 0.0)),
            1e-6);
  const double a_n = (1 - std::pow(1 + kR, -30.0)) / kR;
  EXPECT_NEAR(a_n, 9.8085, 1e-4);
  double mmb_at_annuity = NAN;
  ASSERT_EQ(AP_FourierCosine_GMMB_Hes({kR, 0.01, 2, 0.01, 0.2, 0.5}, 100, T, 0.101 * a_n, 0, 256,
                                      &mmb_at_annuity),
            0);
  EXPECT_NEAR(f.mib, mmb_at_annuity, 1e-7);

  // A lower current variance (0.01 -> 0.005) lowers every fee. (A lower
  // volatility of variance need not: it thins the tails, and at the
  // defaults omega 0.1 gives larger fees than omega 0.2.)
  HesAnnuityModel calm = kDefault;
  calm.v0 = 0.005;
  const CosineFees c = cosine_fees(calm, T);
  EXPECT_GT(f.mmb, c.mmb);
  EXPECT_GT(f.mdb, c.mdb);
  EXPECT_GT(f.mib, c.mib);
  EXPECT_GT(c.mmb, 0.0);
}

// A nearly constant variance (omega small, v0 = theta = sigma^2, rho 0)
// gives the Black-Scholes fees of the same guarantees.
TEST(Hes1dStdaCosine, NearlyConstantVarianceGivesTheBlackScholesFees) {
  const double sigma = 0.2, T = 6;
  // The income benefit's strike (a_30 times 10.1 % of the premium) needs the
  // default rate: at 3 % its guarantee outweighs every fee.
  for (double r : {0.03, kR}) {
    const HesAnnuityModel m{r, sigma * sigma, 2.0, sigma * sigma, 1e-3, 0.0};
    double h = NAN, bs = NAN;
    ASSERT_EQ(AP_FourierCosine_GMMB_Hes({r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, T, 1, 0,
                                        256, &h),
              0);
    ASSERT_EQ(AP_FourierCosine_GMMB_BS(
                  256, &bs, {.S = 100, .sigma = sigma, .r = r, .q = 0, .t0 = 0}, T, 1, 0),
              0);
    EXPECT_NEAR(h, bs, 1e-3 * bs) << r;
    ASSERT_EQ(AP_FourierCosine_GMDB_Hes({r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, T, 1, 0,
                                        0.009, 128, &h),
              0);
    ASSERT_EQ(AP_FourierCosine_GMDB_BS(
                  128, &bs, {.S = 100, .sigma = sigma, .r = r, .q = 0, .t0 = 0}, T, 1, 0, 0.009),
              0);
    EXPECT_NEAR(h, bs, 1e-3 * bs) << r;
  }
  const HesAnnuityModel m{kR, sigma * sigma, 2.0, sigma * sigma, 1e-3, 0.0};
  double h = NAN, bs = NAN;
  ASSERT_EQ(AP_FourierCosine_GMIB_Hes({kR, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, T, 30,
                                      0.101, 1, 0, 256, &h),
            0);
  ASSERT_EQ(AP_FourierCosine_GMIB_BS(256, &bs, 30, 0.101,
                                     {.S = 100, .sigma = sigma, .r = kR, .q = 0, .t0 = 0}, T, 1, 0),
            0);
  EXPECT_NEAR(h, bs, 1e-3 * bs);
}

TEST(Hes1dStdaCosine, UnusableInputsAreRefused) {
  struct Case {
    const char *what;
    int N;
    HesAnnuityModel m;
  } cases[] = {{"one cosine term", 1, kDefault},
               {"omega 0", 256, {kR, 0.01, 2.0, 0.01, 0.0, 0.5}},
               {"kappa 0", 256, {kR, 0.01, 0.0, 0.01, 0.2, 0.5}},
               {"negative variance", 256, {kR, -0.01, 2.0, 0.01, 0.2, 0.5}},
               {"rho beyond 1", 256, {kR, 0.01, 2.0, 0.01, 0.2, 1.5}}};
  for (const Case &c : cases) {
    double fee = -1;
    const HesAnnuityModel &m = c.m;
    EXPECT_EQ(AP_FourierCosine_GMMB_Hes({m.r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, 6, 1, 0,
                                        c.N, &fee),
              COMPUTATION_FAILED)
        << c.what;
    EXPECT_EQ(AP_FourierCosine_GMDB_Hes({m.r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, 6, 1, 0,
                                        0.009, c.N, &fee),
              COMPUTATION_FAILED)
        << c.what;
    EXPECT_EQ(AP_FourierCosine_GMIB_Hes({m.r, m.v0, m.kappa, m.theta, m.omega, m.rho}, 100, 6, 30,
                                        0.101, 1, 0, c.N, &fee),
              COMPUTATION_FAILED)
        << c.what;
    EXPECT_EQ(fee, -1) << c.what;
  }
}

// The lifetime withdrawal benefit on a reduced grid: 20 years, withdrawals
// of 8 % a year, r = 3 %.
struct Glwb {
  int ratchet = 0, n_y = 4, N = 100;
  double T = 20, r = 0.03, q = 0, alpha_m = 0, gamma = 1, bonus = 0.05, g_w = 0.08;
  HesAnnuityModel m{0.03, 0.04, 2.0, 0.04, 0.2, -0.5};
  double theta_s = 0.5;
  std::vector<double> SC{0.05, 0.04, 0.03, 0.02, 0.01, 0.0}, ST{1, 2, 3, 4, 5};
  std::string mortality = mortality_path();

  int fee(double *out) const {
    const Vect sc(SC), st(ST);
    const StdaGlwbTerms terms{.ratchet = ratchet,
                              .surrender_charges = &sc.k,
                              .surrender_times = &st.k,
                              .alpha_m = alpha_m,
                              .gamma = gamma,
                              .bonus = bonus,
                              .withdrawal_rate = g_w,
                              .mortality_path = mortality.c_str()};
    const Hes1dModelInputs model{.S = 100,
                                 .r = r,
                                 .q = q,
                                 .V0 = m.v0,
                                 .kappa = m.kappa,
                                 .theta = m.theta,
                                 .sigma = m.omega,
                                 .rho = m.rho,
                                 .t0 = 0.0};
    return Fd_HybridTree_GLWB_Hes(terms, model, T, n_y, N, theta_s, out);
  }
};

// Value minus the premium of the lifetime benefit that always takes the
// guaranteed withdrawal, without ratchet, by Monte Carlo of the account:
// growth[p * years + y] is the discounted, fee-free growth factor of path p
// over year y. The account withdraws G s0 at each anniversary (while it
// lasts), pays the death benefit at the rate Mt[y] of itself through year y
// and is forfeited at the maturity; the withdrawals are paid while alive. The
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

// A nearly constant variance gives the Black-Scholes lifetime benefit's fee:
// the Monte Carlo of the account at the volatility 0.2 (200000 paths,
// standard error 1.2e-4 on the fee; 2 million paths give 0.06344) against
// the hybrid grid, with the account moving with the variance tree or not.
// Finer grids give 0.06343 (rho 0) and 0.06341 (rho 0.5, 64 steps a year),
// where the tree's part of the account's noise is first order in the time
// step. The plain drift put the fee 0.8% high at rho = 0 and 8 steps a year.
TEST(Hes1dStdaGlwb, NearlyConstantVarianceGivesTheBlackScholesFee) {
  const double sigma = 0.2;
  Glwb h;
  h.N = 400;
  const int years = static_cast<int>(h.T);
  std::vector<double> q;
  ASSERT_EQ(stda_read_mortality(h.mortality.c_str(), GLWB_TABLE_YEARS + 1, &q), 0);
  const GlwbTables tab = glwb_tables(q, h.T, h.SC.data(), h.ST.data(), h.bonus, h.g_w);
  std::mt19937_64 gen(20240611);
  std::normal_distribution<double> z;
  std::vector<double> growth(200000 * static_cast<std::size_t>(years));
  for (double &e : growth) e = std::exp(-0.5 * sigma * sigma + sigma * z(gen));
  double mc = NAN;
  ASSERT_EQ(
      stda_fee_search([&](double g) { return glwb_monte_carlo(tab, years, h.r, g, growth); }, &mc),
      0);
  EXPECT_NEAR(mc, 0.0634, 0.0003);
  const struct {
    double rho;
    int n_y;
  } cases[] = {{0.0, 8}, {0.5, 16}};
  for (const auto &k : cases) {
    h.m = {h.r, sigma * sigma, 2.0, sigma * sigma, 1e-3, k.rho};
    h.n_y = k.n_y;
    double fee = NAN;
    ASSERT_EQ(h.fee(&fee), 0) << k.rho;
    EXPECT_NEAR(fee, mc, 0.006 * mc) << k.rho;
  }
}

// Without withdrawals the contract pays the account at death only: the
// discounted account less its fee g is a martingale times e^(-g t), so the
// value is s0 times the sum over the years of Mt[y] (e^(-g y) - e^(-g (y +
// 1)))/g whatever the variance does, and the fair fee is its root (negative:
// the survivors' account is forfeited at the maturity). The grid keeps the
// account a martingale, so the fee is the closed form's on coarse grids too,
// with either correlation and at 49 steps a year, where some anniversaries
// are not whole multiples of the rounded step. The drift of the plain scheme
// put it 1.1e-3 off at 4 steps a year and 100 points.
TEST(Hes1dStdaGlwb, DeathBenefitAloneGivesTheClosedFormFee) {
  struct Case {
    int n_y, N;
    double T, rho;
  } cases[] = {{4, 100, 20, -0.5}, {4, 100, 20, 0.5}, {10, 200, 20, 0.5}, {49, 100, 10, 0.5}};
  std::vector<double> q;
  ASSERT_EQ(stda_read_mortality(mortality_path().c_str(), GLWB_TABLE_YEARS + 1, &q), 0);
  for (const Case &k : cases) {
    Glwb h;
    h.r = std::log(1.1);
    h.g_w = 0.0;
    h.n_y = k.n_y;
    h.N = k.N;
    h.T = k.T;
    h.m = {h.r, 0.04, 2.0, 0.04, 0.3, k.rho};
    const GlwbTables tab = glwb_tables(q, h.T, h.SC.data(), h.ST.data(), h.bonus, h.g_w);
    auto value = [&](double g) {
      double v = 0;
      for (int y = 0; y < static_cast<int>(h.T); y++)
        v += tab.Mt[y] * (std::exp(-g * y) - std::exp(-g * (y + 1))) / g;
      return v - 1.0;
    };
    double lo = -0.5, hi = -1e-9;
    ASSERT_GT(value(lo), 0.0);
    ASSERT_LT(value(hi), 0.0);
    for (int i = 0; i < 200; i++) (value(0.5 * (lo + hi)) > 0 ? lo : hi) = 0.5 * (lo + hi);
    const double exact = 0.5 * (lo + hi);
    double fee = NAN;
    ASSERT_EQ(h.fee(&fee), 0) << k.n_y << " " << k.N;
    EXPECT_NEAR(fee, exact, 1e-5) << k.n_y << " " << k.N << " " << k.rho;
  }
}

// At the model's defaults (a rate of 10%, a volatility of 10%, rho 0.5) the
// guarantee of 5% withdrawals is worth almost nothing, so the fee is the one
// at which an account that keeps withdrawing below zero is worth the
// premium: a closed form (each year's withdrawals and death benefit on the
// account's mean). The guarantee adds under 1e-6 to it (a Monte Carlo gives
// 2e-7 at 56 years, where the closed form is 0). The fee must approach it
// from the coarsest grid on, and lie within 1e-5 of 0 at 56 years and the
// method's default grid; the account's drift errors made it 1.1e-3 high at
// 4 steps a year and 100 points (30 years), and 5.9e-4, then -7.4e-5 at 10
// steps a year and 200, then 800 points (56 years).
TEST(Hes1dStdaGlwb, FeeConvergesWhereTheGuaranteeIsWorthLittle) {
  std::vector<double> q;
  ASSERT_EQ(stda_read_mortality(mortality_path().c_str(), GLWB_TABLE_YEARS + 1, &q), 0);
  auto base = [](double T) {
    Glwb h;
    h.T = T;
    h.r = kR;
    h.g_w = 0.05;
    h.m = kDefault;
    return h;
  };
  auto closed_form = [&](double T) {
    const Glwb h = base(T);
    const GlwbTables tab = glwb_tables(q, T, h.SC.data(), h.ST.data(), h.bonus, h.g_w);
    auto value = [&](double g) {
      double v = 0, A = 1;
      const double fac = std::fabs(g) < 1e-12 ? 1 : (1 - std::exp(-g)) / g;
      for (int y = 0; y < static_cast<int>(T); y++) {
        if (y >= 1) {
          const double w = tab.Gt[y] * std::exp(-h.r * y);
          A -= w;
          v += tab.Rt[y] * w;
        }
        v += tab.Mt[y] * A * fac;
        A *= std::exp(-g);
      }
      return v - 1.0;
    };
    double lo = -0.5, hi = 0.5;
    for (int i = 0; i < 200; i++) (value(0.5 * (lo + hi)) > 0 ? lo : hi) = 0.5 * (lo + hi);
    return 0.5 * (lo + hi);
  };
  const double exact = closed_form(30);
  EXPECT_NEAR(exact, -0.0027659, 1e-7);
  double previous = INFINITY;
  for (int k : {1, 2}) {
    Glwb h = base(30);
    h.n_y = 4 * k;
    h.N = 100 * k;
    double fee = NAN;
    ASSERT_EQ(h.fee(&fee), 0) << k;
    const double error = std::fabs(fee - exact);
    EXPECT_LT(error, 2e-5) << k;
    EXPECT_LT(error, previous / 4 + 1e-7) << k;
    previous = error;
  }
  EXPECT_NEAR(closed_form(56), 0.0, 1e-12);
  Glwb h = base(56);
  h.n_y = 10;
  h.N = 200;
  double fee = NAN;
  ASSERT_EQ(h.fee(&fee), 0);
  EXPECT_NEAR(fee, 0.0, 1e-5);
}

// The fee lies in (0, 0.1), falls with the current variance, and is
// computed with a ratchet, a bonus year or a partial surrender, and a fully
// implicit step, too.
TEST(Hes1dStdaGlwb, FeeIsSaneAndFallsWithTheVariance) {
  const Glwb g;
  double fee = NAN;
  ASSERT_EQ(g.fee(&fee), 0);
  EXPECT_GT(fee, 0.0);
  EXPECT_LT(fee, 0.1);
  Glwb calm = g;
  calm.m.v0 = 0.02;
  double calm_fee = NAN;
  ASSERT_EQ(calm.fee(&calm_fee), 0);
  EXPECT_LT(calm_fee, fee);
  Glwb ratchet = g;
  ratchet.ratchet = 1;
  double ratchet_fee = NAN;
  ASSERT_EQ(ratchet.fee(&ratchet_fee), 0);
  EXPECT_GT(ratchet_fee, fee);  // the base follows the account up
  for (double gamma : {0.0, 0.5, 1.5}) {
    Glwb x = g;
    x.gamma = gamma;
    double f = NAN;
    EXPECT_EQ(x.fee(&f), 0) << gamma;
    EXPECT_TRUE(std::isfinite(f)) << gamma;
  }
  // The fully implicit step moves the fee by its first-order time error.
  Glwb implicit = g;
  implicit.theta_s = 1;
  double implicit_fee = NAN;
  ASSERT_EQ(implicit.fee(&implicit_fee), 0);
  EXPECT_NEAR(implicit_fee, fee, 0.05 * fee);
}

TEST(Hes1dStdaGlwb, UnusableInputsAreRefused) {
  struct Case {
    const char *what;
    void (*set)(Glwb *);
    int code;
  } cases[] = {
      {"missing mortality file", [](Glwb *x) { x->mortality = "no/such/file.dat"; },
       UNABLE_TO_OPEN_FILE},
      {"five surrender charges", [](Glwb *x) { x->SC.resize(5); }, COMPUTATION_FAILED},
      {"four surrender times", [](Glwb *x) { x->ST.resize(4); }, COMPUTATION_FAILED},
      {"omega 0", [](Glwb *x) { x->m.omega = 0; }, COMPUTATION_FAILED},
      {"no time step", [](Glwb *x) { x->T = 0.2; }, COMPUTATION_FAILED},
      {"rho beyond 1", [](Glwb *x) { x->m.rho = -1.2; }, COMPUTATION_FAILED},
  };
  for (const Case &c : cases) {
    Glwb x;
    c.set(&x);
    double out = -1;
    EXPECT_EQ(x.fee(&out), c.code) << c.what;
    EXPECT_EQ(out, -1) << c.what;
  }
}

// The anniversary rule on a column of six nodes, s0 = 90 between the nodes
// 80 and 100. The ratchet sweeps upward through the values it has already
// updated: at 100 the value becomes (100/90) I(90) = (100/90) 20, and the
// nodes above read I(90) again between 80 and that new value. A partial
// surrender (gamma > 1) is taken only where it beats holding; a bonus year
// keeps the better of holding and the bonus.
TEST(Hes1dStdaGlwb, AnniversaryRatchetSweepsAndPartialSurrenderIsAChoice) {
  const std::vector<double> S{50, 80, 100, 125, 160, 200};
  GlwbTables tab;
  tab.Rt = {1, 0.9};
  tab.Gt = {0, 0.1};
  tab.Kt = {0, 0.2};
  tab.Bt = {0, 0.05};
  std::vector<double> J;
  // Ratchet, then the whole guaranteed withdrawal (gamma = 1).
  {
    std::vector<double> P{10, 10, 30, 50, 70, 90};
    hes_glwb_anniversary(S, P.data(), 90, 1, true, 1.0, tab, &J);
    const double at100 = 100.0 / 90 * 20;                         // I(90) = 20 before the sweep
    const double i90 = at100 + (90.0 - 100) * (at100 - 10) / 20;  // after it
    const double expected_J[] = {10, 10, at100, 125.0 / 90 * i90, 160.0 / 90 * i90};
    for (int l = 1; l <= 4; l++) EXPECT_NEAR(J[l], expected_J[l], 1e-12) << l;
    // Withdraw 9 (0.1 of 90), paid with probability 0.9, from the account.
    auto I = [&](double A) {
      if (A <= S[1]) return J[1];
      int j = 2;
      while (S[j] < A) j++;
      return J[j] + (A - S[j]) * (J[j] - J[j - 1]) / (S[j] - S[j - 1]);
    };
    for (int l = 1; l <= 4; l++) EXPECT_NEAR(P[l], I(S[l] - 9) + 0.9 * 9, 1e-12) << l;
    EXPECT_EQ(P[0], P[1]);
    EXPECT_EQ(P[5], P[4]);
  }
  // gamma = 1.5 without ratchet: after the guaranteed 9 the account A is
  // halved by the surrender, whose half pays 0.8 of it, with probability
  // 0.9; the holder keeps the contract where holding is worth more.
  {
    std::vector<double> P{10, 10, 30, 50, 60, 200};
    hes_glwb_anniversary(S, P.data(), 90, 1, false, 1.5, tab, &J);
    // Account 80: A = 71, I(35.5) = J_1 = 10.
    EXPECT_NEAR(P[1], 0.9 * (0.5 * 0.8 * 71 + 9) + 0.5 * 10, 1e-12);
    // Account 160: A = 151, I(75.5) = 10; the surrender (67.46) beats 60.
    EXPECT_NEAR(P[4], 0.9 * (0.5 * 0.8 * 151 + 9) + 0.5 * 10, 1e-12);
    std::vector<double> high{10, 10, 30, 50, 500, 900};
    hes_glwb_anniversary(S, high.data(), 90, 1, false, 1.5, tab, &J);
    EXPECT_EQ(high[4], 500);  // holding beats the surrender
  }
  // No withdrawal: the bonus raises the base to 94.5 where that is worth more.
  {
    std::vector<double> P{10, 10, 30, 50, 70, 90};
    hes_glwb_anniversary(S, P.data(), 90, 1, false, 0.0, tab, &J);
    const double at100 = 1.05 * (10 + (100 / 1.05 - 80) * 20 / 20);
    EXPECT_NEAR(P[2], std::max(30.0, at100), 1e-12);
    EXPECT_GE(P[1], 10);
  }
}

// No fee balances a contract whose guaranteed withdrawals alone are worth
// more than the premium: the search reports it instead of a fee.
TEST(Hes1dStdaGlwb, ContractWithoutAFairFeeIsAnError) {
  Glwb g;
  g.g_w = 0.5;
  g.N = 40;
  g.T = 5;
  g.n_y = 10;
  double fee = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(g.fee(&fee), COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Maximum number of iterations exceeded in rtsec"), std::string::npos) << out;
  EXPECT_EQ(fee, -1);
}

// The minimum withdrawal benefit's grids: the default option's amounts and
// levels, and v0 always a node of the variance grid.
TEST(Hes1dStdaGmwb, DefaultAmountsLevelsAndVarianceGrid) {
  const HybridGmwbTerms t = hybrid_gmwb_terms(10, 10, 10, 100);
  EXPECT_EQ(t.G, 10);
  EXPECT_EQ(t.K, 10);
  ASSERT_EQ(t.levels.size(), 11u);
  for (int k = 0; k <= 10; k++) EXPECT_NEAR(t.levels[k], 10.0 * k, 1e-12);
  for (int NV : {2, 10, 25})
    for (double v0 : {0.0, 0.001, 0.004, 0.01, 0.04, 0.3, 4.9, 7.0}) {
      const std::vector<double> V = hes_gmwb_variance_grid(NV, v0);
      ASSERT_EQ(V.size(), static_cast<size_t>(NV) + 1);
      bool found = false;
      for (int i = 0; i <= NV; i++) {
        found = found || V[i] == v0;
        if (i > 0) {
          EXPECT_GT(V[i], V[i - 1]) << NV << " " << v0;
        }
      }
      EXPECT_TRUE(found) << NV << " " << v0;
    }
  // The untouched nodes run from 0 to 5.
  const std::vector<double> V = hes_gmwb_variance_grid(10, 2.2);
  EXPECT_EQ(V[0], 0.0);
  EXPECT_NEAR(V[10], 5.0, 1e-12);
}

// Reduced grids: the account grid at the fewest steps it takes (8 per the
// withdrawal of a date at the premium).
struct Gmwb {
  int n_y = 10, NW = 77, NV = 6, M = 10;
  double T = 10, r = kR, alpha_m = 0.01, max_rate = 10;
  HesAnnuityModel m = kDefault;
  std::vector<double> SC{0.08, 0.07, 0.06, 0.05, 0.04, 0.03, 0.0},
      ST{1.999, 2.999, 3.999, 4.999, 5.999, 6.999};
  int fee(double *out) const {
    const Vect sc(SC), st(ST);
    const Hes1dModelInputs model{.S = 100,
                                 .r = r,
                                 .q = 0.0,
                                 .V0 = m.v0,
                                 .kappa = m.kappa,
                                 .theta = m.theta,
                                 .sigma = m.omega,
                                 .rho = m.rho,
                                 .t0 = 0.0};
    const StdaGmwbTerms terms{.alpha_m = alpha_m,
                              .dates = M,
                              .max_rate = max_rate,
                              .surrender_charges = &sc.k,
                              .surrender_times = &st.k};
    return Fd_GMWB_Hes(model, T, terms, n_y, NW, NV, out);
  }
};

TEST(Hes1dStdaGmwb, FeeIsSaneAndFallsWithTheVariance) {
  Gmwb g;
  double fee = NAN;
  ASSERT_EQ(g.fee(&fee), 0);
  EXPECT_GT(fee, 0.0);
  EXPECT_LT(fee, 0.1);
  Gmwb calm = g;
  calm.m.omega = 0.1;
  calm.m.v0 = 0.005;
  calm.NW = 110;  // the account's deviation over a year, 7.1, below the withdrawal
  double calm_fee = NAN;
  ASSERT_EQ(calm.fee(&calm_fee), 0);
  EXPECT_LT(calm_fee, fee);
}

// The account grid resolves the smaller of the account's deviation over a
// withdrawal period and the withdrawal of a date with 8 steps at the
// premium: one step fewer is refused, and at variances 0.04 the fewest
// price within 5% of a grid 1.5 times finer.
TEST(Hes1dStdaGmwb, AccountGridBelowTheLawsScaleIsRefused) {
  InitErrorMsg();
  Gmwb g;
  double fee = NAN, fine = NAN;
  g.NW = 76;
  EXPECT_EQ(g.fee(&fee), COMPUTATION_FAILED);
  g.m.v0 = g.m.theta = 0.04;
  EXPECT_EQ(g.fee(&fee), COMPUTATION_FAILED);
  g.NW = 77;
  ASSERT_EQ(g.fee(&fee), 0);
  g.NW = 116;
  ASSERT_EQ(g.fee(&fine), 0);
  EXPECT_NEAR(fee, fine, 0.05 * fine);
}

// A nearly constant variance (omega tiny, rho 0) against the same contract
// under Black-Scholes with a nearly constant rate (rate volatility tiny):
// the same account grid and withdrawal rule, another second dimension.
TEST(Hes1dStdaGmwb, NearlyConstantVarianceGivesTheConstantRateFee) {
  const double sigma = 0.2, r0 = 0.05;
  InitErrorMsg();
  BSHW1D_model.init = 0;
  BSHW1D_Init(&BSHW1D_model);
  STDa_GMWB.init = 0;
  STDa_GMWB.Init(&STDa_GMWB, &BSHW1D_model);
  VAR *mp = BSHW1D_model.ModelParams, *op = STDa_GMWB.OptionParams;
  lookup_quorvel_enum_par(&mp[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FLAT_CURVE)->Vvalue.V_DOUBLE = r0;
  mp[BSHW1D_VOLATILITY].Vvalue.V_DOUBLE = sigma;
  mp[BSHW1D_RATE_VOLATILITY].Vvalue.V_DOUBLE = 1e-4;
  op[STDA_ALPHA_M].Vvalue.V_DOUBLE = 0.01;
  PricingMethod &met = BSHW1D_STDa_FD_GMWB_BSHW;
  met.init = 0;
  met.Init(&met, &STDa_GMWB);
  const Gmwb h;
  par_value<int>(met, "Timestep_for_year") = h.n_y;
  par_value<int>(met, "SpaceStepNumber W") = h.NW;
  par_value<int>(met, "SpaceStepNumber r") = h.NV;
  ASSERT_EQ(met.Compute(op, mp, &met), 0);
  const double bshw = res_value<double>(met, "Fair fee");
  double fee = NAN;
  const Hes1dModelInputs bs_like{.S = 100,
                                 .r = r0,
                                 .q = 0.0,
                                 .V0 = sigma * sigma,
                                 .kappa = 2,
                                 .theta = sigma * sigma,
                                 .sigma = 1e-3,
                                 .rho = 0,
                                 .t0 = 0.0};
  const StdaGmwbTerms terms{.alpha_m = 0.01,
                            .dates = 10,
                            .max_rate = 10,
                            .surrender_charges = op[STDA_SURRENDER_CHARGES].Vvalue.V_VECT,
                            .surrender_times = op[STDA_SURRENDER_TIMES].Vvalue.V_VECT};
  ASSERT_EQ(Fd_GMWB_Hes(bs_like, 10, terms, h.n_y, h.NW, h.NV, &fee), 0);
  EXPECT_NEAR(fee, bshw, 1e-4 * bshw);
}

TEST(Hes1dStdaGmwb, UnusableInputsAreRefused) {
  struct Case {
    const char *what;
    void (*set)(Gmwb *);
  } cases[] = {
      {"fewer dates than years", [](Gmwb *x) { x->M = 5; }},
      {"more dates than time steps", [](Gmwb *x) { x->M = 200; }},
      {"six surrender charges", [](Gmwb *x) { x->SC.resize(6); }},
      {"five surrender times", [](Gmwb *x) { x->ST.resize(5); }},
      {"no withdrawal", [](Gmwb *x) { x->max_rate = 0; }},
      {"rho beyond 1", [](Gmwb *x) { x->m.rho = 1.01; }},
  };
  for (const Case &c : cases) {
    Gmwb x;
    c.set(&x);
    double out = -1;
    EXPECT_EQ(x.fee(&out), COMPUTATION_FAILED) << c.what;
    EXPECT_EQ(out, -1) << c.what;
  }
}

}  // namespace
