// The N-dimensional Black-Scholes model record, its registration, the
// cumulants of the maximum of correlated normals and the methods of
// BSND_STDND and BSND_DEFAULT_STDNDr, checked against closed forms,
// quadrature, lattices and Monte Carlo of the same options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_regression/max_normals.h"
#include "common/record_ops.h"
#include "common/var.h"
#include "kova/kova_basis.h"
#include "kova/kova_normal.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd.h"
#include "mod/BSND/bsnd_bundling.h"
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "opt/STDND/STDND.h"
#include "opt/STDNDr/STDNDr.h"
#include "tests/catalogue_lookup.h"
#include "tests/common/math/mcam/mcam_test_util.h"

// The bounds are left open, so sizeof cannot give the length of these tables here. The Registered
// test passes them whole to the lookup helpers.
extern Model *models_e_bs[];
extern Model *models_r[];
extern Pricing *pricings_e[];
extern Pricing *pricings_r[];

namespace {

// ---------------------------------------------------------------- helpers

// A fresh model record of d assets with the given data (percentages for the
// dividend and interest rates).
void fresh_model(Model &m, int d, const std::vector<double> &spot, const std::vector<double> &vol,
                 const std::vector<double> &div, double rho, double R) {
  // The model is a global record shared by the tests, so vectors left by an earlier test are
  // released first. Clearing init then makes Init write the defaults again; with the flag still
  // set it would keep the old entries.
  free_quorvel_model(&m);
  m.init = 0;
  m.Init(&m);
  // The size goes in before the vectors. A change of size refills all three vectors with their
  // defaults, so spots set earlier would be lost.
  m.ModelParams[BSND_SIZE].Vvalue.V_INT = d;
  set_Model_Size(m.ModelParams);
  set_vector(m, "Spot", spot);
  set_vector(m, "Volatility", vol);
  set_vector(m, "Annual Dividend Rate", div);
  m.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = rho;
  // The rate is an annual percentage, as are the dividends. References elsewhere in these tests
  // convert both to continuous rates, so 5.0 here becomes log(1.05) there, and a dividend of 2
  // becomes log(1.02).
  m.ModelParams[BSND_INTEREST].Vvalue.V_DOUBLE = R;
}

// Resets a global option record, then writes maturity and strike over the defaults. The result
// refers to that same record, so two calls for one option give two names for one object, and the
// later strike and maturity hold for both.
Option &init_option(Option &o, Model &m, double K, double T) {
  o.init = 0;
  o.Init(&o, &m);
  o.OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE = T;
  o.OptionParams[STDND_PAYOFF].Vvalue.V_NUMFUNC_ND->Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return o;
}

// Init has to come first because it sizes the results to the option's model. The status of Compute
// is returned, 0 meaning success. ChkOpt and the mixing check are not called, so bad inputs reach
// the method itself.
int run(PricingMethod &met, Option &o, Model &m) {
  met.Init(&met, &o);
  return met.Compute(o.OptionParams, m.ModelParams, &met);
}

// For scalar results only. A vector result such as "Deltas" is read through res_value with a
// pointer type, and that vector stays in the method record.
double res(PricingMethod &met, const char *label) { return res_value<double>(met, label); }

// Fixture for the tests that touch the global model records. The error messages are set up before
// each test so that a status can be turned into text, and both models are freed afterwards so that
// vector sizes do not carry over to the next test.
class BsndTest : public testing::Test {
 protected:
  void SetUp() override { InitErrorMsg(); }
  void TearDown() override {
    free_quorvel_model(&BSND_model);
    free_quorvel_model(&BSND_DEFAULT_model);
  }
};

// Black-Scholes put with continuous rate r and continuous dividend yield q, so callers convert
// annual percentages first. S, K, sigma and T must be positive, since v divides and S / K goes
// through a logarithm.
double bs_put(double S, double K, double sigma, double r, double q, double T) {
  const double v = sigma * std::sqrt(T);
  const double d1 = (std::log(S / K) + (r - q) * T + 0.5 * v * v) / v, d2 = d1 - v;
  return K * std::exp(-r * T) * cdf_nor(-d2) - S * std::exp(-q * T) * cdf_nor(-d1);
}

// Correlated log-normal terminal prices of d assets (antithetic pairs),
// passed to f; returns the mean and standard error of f.
template <class F>
std::pair<double, double> mc_terminal(const std::vector<double> &S, const std::vector<double> &sig,
                                      const std::vector<double> &q, double rho, double r, double T,
                                      long n, F f) {
  const int d = static_cast<int>(S.size());
  // The fixed seed gives the same draws on each call, so a comparison against this reference does
  // not pass on one run and fail on the next.
  std::mt19937_64 gen(12345);
  std::normal_distribution<double> N01;
  // One common factor produces the equal correlation: each z has variance a^2 + b^2 = 1 and two of
  // them have covariance a^2 = rho. This works for rho from 0 to 1 only. A negative rho is clamped
  // to 0 and gives independent assets, so callers must not pass one.
  const double a = std::sqrt(std::max(rho, 0.0)), b = std::sqrt(1.0 - std::max(rho, 0.0));
  std::vector<double> z(d), x1(d), x2(d);
  double sum = 0.0, sum2 = 0.0;
  for (long k = 0; k < n; k++) {
    const double common = N01(gen);
    for (int i = 0; i < d; i++) z[i] = a * common + b * N01(gen);
    for (int i = 0; i < d; i++) {
      // The term -sigma^2/2 makes the mean of exp(drift + v z) equal to exp((r - q) T). Both
      // mirrored prices use the same drift; only the sign of the random part changes.
      const double drift = (r - q[i] - 0.5 * sig[i] * sig[i]) * T, v = sig[i] * std::sqrt(T);
      x1[i] = S[i] * std::exp(drift + v * z[i]);
      x2[i] = S[i] * std::exp(drift - v * z[i]);
    }
    // A mirrored pair counts as one observation. Its two values are dependent, so the standard
    // error must be built from the n pair averages and not from 2n separate payoffs.
    const double y = 0.5 * (f(x1) + f(x2));
    sum += y;
    sum2 += y * y;
  }
  const double mean = sum / n;
  // The payoff f is undiscounted, and the discount factor scales the mean and its error alike.
  return {std::exp(-r * T) * mean, std::exp(-r * T) * std::sqrt((sum2 / n - mean * mean) / n)};
}

// ---------------------------------------------------------------- model record

TEST_F(BsndTest, FreshRecordHoldsThreeAssetsAtTheirDefaults) {
  // Clearing init asks for a full reset to the defaults. The second BSND_Init below runs with the
  // flag set and must leave the entered spots alone.
  BSND_model.init = 0;
  BSND_Init(&BSND_model);
  EXPECT_EQ(BSND_model.nvar, BSND_NVAR);
  EXPECT_EQ(BSND_model.ModelParams[BSND_SIZE].Vvalue.V_INT, 3);
  EXPECT_EQ(vector_values(BSND_model, "Spot"), (std::vector<double>{100, 100, 100}));
  EXPECT_EQ(vector_values(BSND_model, "Volatility"), (std::vector<double>{0.2, 0.2, 0.2}));
  EXPECT_EQ(vector_values(BSND_model, "Annual Dividend Rate"), (std::vector<double>{0, 0, 0}));
  // A second initialisation keeps what the user entered.
  set_vector(BSND_model, "Spot", {90, 110, 120});
  BSND_Init(&BSND_model);
  EXPECT_EQ(BSND_model.nvar, BSND_NVAR);
  EXPECT_EQ(vector_values(BSND_model, "Spot"), (std::vector<double>{90, 110, 120}));
}

// A resize replaces all three vectors instead of padding them: going from 3 to 5 assets drops the
// spots 90, 110, 120 and yields five times 100. Setting an unchanged size must not do that, or
// reading the record again would erase user input.
TEST_F(BsndTest, ModelSizeResizesAndRefillsOnlyWhenItChanges) {
  for (Model *m : {&BSND_model, &BSND_DEFAULT_model}) {
    SCOPED_TRACE(m->ID);
    free_quorvel_model(m);
    m->init = 0;
    m->Init(m);
    set_vector(*m, "Spot", {90, 110, 120});
    // The same size read again keeps the entered spots.
    set_Model_Size(m->ModelParams);
    EXPECT_EQ(vector_values(*m, "Spot"), (std::vector<double>{90, 110, 120}));
    m->ModelParams[BSND_SIZE].Vvalue.V_INT = 5;
    set_Model_Size(m->ModelParams);
    EXPECT_EQ(vector_values(*m, "Spot"), std::vector<double>(5, 100.0));
    EXPECT_EQ(vector_values(*m, "Volatility"), std::vector<double>(5, 0.2));
    EXPECT_EQ(vector_values(*m, "Annual Dividend Rate"), std::vector<double>(5, 0.0));
  }
}

TEST_F(BsndTest, CheckCountsVectorsOutOfStepWithTheModelSize) {
  for (Model *m : {&BSND_model, &BSND_DEFAULT_model}) {
    SCOPED_TRACE(m->ID);
    free_quorvel_model(m);
    m->init = 0;
    m->Init(m);
    // The two models have separate check functions with one signature, so the pointer comparison
    // picks the one that belongs to the record under test.
    int (*check)(int, Planning *, Model *) = m == &BSND_model ? BSND_Check : BSND_DEFAULT_Check;
    EXPECT_EQ(check(1, nullptr, m), 0);
    m->ModelParams[BSND_SIZE].Vvalue.V_INT = 2;  // edited without the setter
    // Each of the three vectors still has 3 entries against a size of 2, and each adds one to the
    // count. The generic check is evaluated on the same record, so the test pins only what the
    // model's own check adds.
    EXPECT_EQ(check(1, nullptr, m), chk_model_gen(1, nullptr, m) + 3);
    set_vector(*m, "Spot", {100, 100});
    set_vector(*m, "Annual Dividend Rate", {0, 0});
    // Spot and dividend now have two entries and Volatility still has three, which leaves a single
    // mismatch.
    EXPECT_EQ(check(1, nullptr, m), chk_model_gen(1, nullptr, m) + 1);
  }
}

// Comparing addresses shows that the tables hold the global records themselves, so data set
// through those globals is what a lookup by name reaches. The method names are looked up as
// strings, so renaming a method breaks this test.
TEST_F(BsndTest, Registered) {
  EXPECT_EQ(find_model(models_e_bs, "BSND"), &BSND_model);
  EXPECT_EQ(find_model(models_r, "BSND_DEFAULT"), &BSND_DEFAULT_model);
  EXPECT_EQ(find_pricing(pricings_e, "BSND_STDND"), &BSND_STDND_pricing);
  EXPECT_EQ(find_pricing(pricings_r, "BSND_DEFAULT_STDNDr"), &BSND_DEFAULT_STDNDr_pricing);
  const std::vector<std::string> offered = {"AP_CarmonaDurrleman_nd",
                                            "MC_BSDE_Labart_nd",
                                            "MC_JourdainDavure",
                                            "MC_LongstaffSchwartz_ND",
                                            "MC_TsitsiklisVanRoy_ND",
                                            "MC_BarraquandMartineau_ND",
                                            "MC_Quantization_nd",
                                            "MC_Random_Quantization_nd",
                                            "MC_Quantization_Stored_nd",
                                            "MC_BroadieGlassermann_ND",
                                            "MC_AndersenBroadie_ND",
                                            "MC_MalliavinAmer",
                                            "MC_JainOosterleeND",
                                            "MC_JainOosterlee1ND",
                                            "MC_Davure_dual",
                                            "AP_MultiSpread",
                                            "FD_Greedy",
                                            "MC_LongstaffSchwartz_chaos"};
  for (const std::string &name : offered)
    EXPECT_NE(find_method(BSND_STDND_methods, name.c_str()), nullptr) << name;
  EXPECT_NE(find_method(BSND_DEFAULT_STDNDr_methods, "MC_JainOosterlee1NDCVA"), nullptr);
}

// Which options each method is offered for.
TEST_F(BsndTest, OptionChecksOfferEachMethodItsOptions) {
  // The option records are initialised against this model in the loop below, so it needs a
  // consistent size and vectors beforehand.
  fresh_model(BSND_model, 3, {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5.0);
  const std::vector<std::pair<PricingMethod *, std::vector<std::string>>> table = {
      {&BSND_STDND_MC_JainOosterlee1ND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_Davure_dual,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_QuantizationND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_RandomQuantizationND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_QuantizationStoredND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_LongstaffSchwartz_chaos,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_LongstaffSchwartzND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_TsitsiklisVanRoyND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_BarraquandMartineauND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_BroadieGlassermannND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_AndersenBroadieND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_AP_MultiSpread, {"CallMultiSpreadEuro_nd", "PutMultiSpreadEuro_nd"}},
      {&BSND_STDND_FD_GreedySvd, {"CallBasketEuro_nd", "PutBasketEuro_nd"}},
      {&BSND_STDND_AP_CarmonaDurrleman, {"CallBasketEuro_nd", "PutBasketEuro_nd"}},
      {&BSND_STDND_MC_BSDE_Labart, {"CallBasketEuro_nd", "PutBasketEuro_nd", "PutBasketAmer_nd"}},
      {&BSND_STDND_MC_MalliavinAmer,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_JainOosterleeND, {"CallMaximumAmer_nd"}},
      {&BSND_STDND_MC_Jourdain_Davure,
       {"CallBasketEuro_nd", "PutBasketEuro_nd", "CallMaximumEuro_nd", "CallMultiSpreadEuro_nd",
        "PutMultiSpreadEuro_nd"}},
  };
  // Each method is tried on the whole option family, whose table ends with a null pointer, and
  // ChkOpt returns 0 for an option it accepts. Comparing full lists catches an option that is
  // wrongly offered as well as one that is missing.
  for (const auto &[met, accepted] : table) {
    std::vector<std::string> offered;
    for (Option **o = STDND_family; *o != nullptr; o++) {
      (*o)->init = 0;
      (*o)->Init(*o, &BSND_model);
      if (met->ChkOpt(*o, &BSND_model) == 0) offered.push_back((*o)->Name);
    }
    // Both lists are sorted, so the order of the family table and the order of the expectations
    // above do not matter.
    std::sort(offered.begin(), offered.end());
    std::vector<std::string> expected = accepted;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << met->Name;
  }
  int cva = 0;
  for (Option **o = STDNDr_family; *o != nullptr; o++)
    cva += BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA.ChkOpt(*o, &BSND_DEFAULT_model) == 0;
  // The loop adds the truth value of ChkOpt == 0, so cva counts the accepted options. Adding an
  // option to the family that this method accepts requires raising the 6.
  EXPECT_EQ(cva, 6);
}

TEST_F(BsndTest, MixingCheckRefusesACurrentDateAtOrAfterMaturity) {
  fresh_model(BSND_model, 3, {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5.0);
  Option &o = init_option(STDND_PutBasketAmer_nd, BSND_model, 100, 1.0);
  EXPECT_EQ(BSND_STDND_ChkMix(&o, &BSND_model), 0);
  // The maturity is 1.0, so this is the boundary case: a current date equal to the maturity leaves
  // no time to run and is refused.
  BSND_model.ModelParams[BSND_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(BSND_STDND_ChkMix(&o, &BSND_model), 1);
  // A correlation at or below -1/(d - 1) leaves no positive definite
  // correlation matrix.
  const struct {
    int d;
    double rho;
    int refused;
  } corr[] = {{3, -0.5, 1}, {3, -0.49, 0}, {2, -1.0, 1}, {2, -0.99, 0}, {1, -1.0, 0}, {4, 1.0, 0}};
  // The equicorrelation matrix has the eigenvalue 1 + (d - 1) rho. For d = 3 it is 0 at rho =
  // -0.5, which is refused, and 0.02 at -0.49, which passes. One asset has no off-diagonal entry,
  // so even -1 is accepted. Rebuilding the model on each turn also clears the current date of 1.0
  // set above.
  for (const auto &c : corr) {
    fresh_model(BSND_model, c.d, std::vector<double>(c.d, 100.0), std::vector<double>(c.d, 0.2),
                std::vector<double>(c.d, 0.0), c.rho, 5.0);
    EXPECT_EQ(BSND_STDND_ChkMix(&o, &BSND_model), c.refused) << c.d << " " << c.rho;
  }
  BSND_DEFAULT_model.init = 0;
  BSND_DEFAULT_Init(&BSND_DEFAULT_model);
  STDNDr_CVA_PutBasketEuro_nd.init = 0;
  STDNDr_CVA_PutBasketEuro_nd.Init(&STDNDr_CVA_PutBasketEuro_nd, &BSND_DEFAULT_model);
  EXPECT_EQ(BSND_DEFAULT_STDNDr_ChkMix(&STDNDr_CVA_PutBasketEuro_nd, &BSND_DEFAULT_model), 0);
  // The option keeps its default maturity here, and a current date of 2.0 is no longer before it.
  BSND_DEFAULT_model.ModelParams[BSND_CURRENT_DATE].Vvalue.V_DOUBLE = 2.0;
  EXPECT_EQ(BSND_DEFAULT_STDNDr_ChkMix(&STDNDr_CVA_PutBasketEuro_nd, &BSND_DEFAULT_model), 1);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- moments of the maximum

// Cumulants of max(X0, X1) from the exact density of the maximum of two
// correlated normals, by the trapezoid rule on a wide grid.
std::vector<double> exact_max_cumulants(double m0, double s0, double m1, double s1, double c) {
  // Density of the maximum at x: one variable equals x while the other lies below it. Given z0,
  // the variable z1 is normal with mean c z0 and deviation sqrt(1 - c^2), hence the cdf arguments.
  // The correlation must lie strictly between -1 and 1, because q divides.
  auto f = [&](double x) {
    const double z0 = (x - m0) / s0, z1 = (x - m1) / s1, q = std::sqrt(1.0 - c * c);
    return kova_normal_density(z0) / s0 * cdf_nor((z1 - c * z0) / q) +
           kova_normal_density(z1) / s1 * cdf_nor((z0 - c * z1) / q);
  };
  // The grid reaches 12 deviations beyond both means, so the tails cut off are negligible even
  // when the two variables have quite different centres or widths.
  const double lo = std::min(m0 - 12 * s0, m1 - 12 * s1), hi = std::max(m0 + 12 * s0, m1 + 12 * s1);
  const int n = 40000;
  const double h = (hi - lo) / n;
  double raw[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i <= n; i++) {
    // Trapezoid weights: the two end points count half. The inner loop then raises p from 1 to
    // x^4, so a single pass collects all the raw moments.
    const double x = lo + i * h, w = (i == 0 || i == n ? 0.5 : 1.0) * h * f(x);
    double p = 1.0;
    for (int k = 0; k < 5; k++, p *= x) raw[k] += w * p;
  }
  const double n1 = raw[1], n2 = raw[2], n3 = raw[3], n4 = raw[4];
  // Converts raw moments to the first four cumulants: mean, variance, then the third and fourth,
  // which are zero for a normal law. For two independent standard normals n1 = 0.5642 and n2 = 1,
  // so the second entry is 1 - 0.3183 = 0.6817.
  return {n1, n2 - n1 * n1, n3 - 3 * n1 * n2 + 2 * n1 * n1 * n1,
          n4 - 4 * n1 * n3 - 3 * n2 * n2 + 12 * n1 * n1 * n2 - 6 * std::pow(n1, 4)};
}

// Wraps moments_max for the tests, taking means and standard deviations and returning the
// cumulants as a std::vector. Of the parameter struct only rho and d are filled in; the other
// fields stay zero.
std::vector<double> moments(const std::vector<double> &mu, const std::vector<double> &s,
                            double rho) {
  JainOosterleeParams p{};
  p.rho = rho;
  p.d = static_cast<int>(mu.size());
  KovaVect *m = kova_vect_create_from_ptr(p.d, mu.data());
  KovaVect *sd = kova_vect_create_from_ptr(p.d, s.data());
  // The output starts with length 1 on purpose: moments_max has to resize it itself, and the size
  // of 4 is asserted by the caller.
  KovaVect *out = kova_vect_create(1);
  // EXPECT and not ASSERT, because the fatal GoogleTest macros return without a value and cannot
  // be used in a function that returns a vector.
  EXPECT_EQ(moments_max(out, m, sd, &p), 0);
  // The values are copied out before out is freed below.
  std::vector<double> k(out->array, out->array + out->size);
  kova_vect_free(&m);
  kova_vect_free(&sd);
  kova_vect_free(&out);
  return k;
}

TEST(MaxOfNormals, TwoVariablesAreExact) {
  const std::vector<double> k = moments({0, 0}, {1, 1}, 0.0);
  ASSERT_EQ(k.size(), 4u);
  // Two independent standard normals have a maximum with mean 1/sqrt(pi) and second moment 1,
  // hence the variance 1 - 1/pi on the next line.
  EXPECT_NEAR(k[0], 1.0 / std::sqrt(M_PI), 1e-14);
  EXPECT_NEAR(k[1], 1.0 - 1.0 / M_PI, 1e-14);
  struct Case {
    double m0, s0, m1, s1, c;
  };
  // The cases vary one feature after another: identical variables, unequal means and widths,
  // negative correlation, and correlation near 1, where the difference of the two variables has a
  // small variance.
  for (const Case &t : {Case{0, 1, 0, 1, 0}, Case{0.3, 0.5, -0.1, 1.2, 0.6},
                        Case{1.0, 2.0, 0.5, 0.7, -0.4}, Case{-0.2, 0.3, 0.1, 0.35, 0.9}}) {
    SCOPED_TRACE(testing::Message()
                 << t.m0 << " " << t.s0 << " " << t.m1 << " " << t.s1 << " " << t.c);
    const std::vector<double> got = moments({t.m0, t.m1}, {t.s0, t.s1}, t.c);
    const std::vector<double> want = exact_max_cumulants(t.m0, t.s0, t.m1, t.s1, t.c);
    const double scale = std::max(t.s0, t.s1);
    // The cumulant of order j + 1 scales with the deviation to that power, so the tolerance does
    // too. With a scale of 2 the fourth cumulant is allowed 1e-7 * 16 = 1.6e-6.
    for (int j = 0; j < 4; j++) EXPECT_NEAR(got[j], want[j], 1e-7 * std::pow(scale, j + 1)) << j;
  }
  // A maximum dominated by its first variable has that variable's cumulants.
  const std::vector<double> far = moments({50, 0}, {1.5, 1}, 0.2);
  // The difference of the two variables has deviation sqrt(2.25 + 1 - 0.6), about 1.63, so its
  // mean of 50 lies some 30 deviations from zero. The second variable cannot matter, and the
  // variance is 1.5^2 = 2.25.
  EXPECT_NEAR(far[0], 50, 1e-9);
  EXPECT_NEAR(far[1], 2.25, 1e-9);
  EXPECT_NEAR(far[2], 0, 1e-9);
  EXPECT_NEAR(far[3], 0, 1e-9);
  // One variable: its own cumulants.
  const std::vector<double> one = moments({0.4}, {0.3}, 0.5);
  // This comparison is exact, without a tolerance. The correlation of 0.5 that is passed in must
  // have no effect, since a single variable has no partner.
  EXPECT_EQ(one, (std::vector<double>{0.4, 0.09, 0.0, 0.0}));
}

// Clark's recursion for five equicorrelated standard normals against a
// Monte Carlo sample of the maximum: the mean within 1 %, the variance within
// 5 % (the pairwise normal replacement loses about 3 % of it).
TEST(MaxOfNormals, FiveVariablesAgainstMonteCarlo) {
  const std::vector<double> mu = {0, 0, 0, 0, 0}, s = {1, 1, 1, 1, 1};
  const double rho = 0.3;
  const std::vector<double> k = moments(mu, s, rho);
  std::mt19937_64 gen(7);
  std::normal_distribution<double> N01;
  const long n = 400000;
  double sum = 0, sum2 = 0;
  for (long i = 0; i < n; i++) {
    // A shared draw weighted by sqrt(rho) plus an own draw weighted by sqrt(1 - rho) gives unit
    // variance and correlation 0.3 between each pair.
    const double common = N01(gen);
    double mx = -1e300;
    for (int j = 0; j < 5; j++)
      mx = std::max(mx, mu[j] + s[j] * (std::sqrt(rho) * common + std::sqrt(1 - rho) * N01(gen)));
    sum += mx;
    sum2 += mx * mx;
  }
  const double mean = sum / n, var = sum2 / n - mean * mean;
  // The mean is about 0.97 and its sampling error with 400,000 draws about 0.001, well inside the
  // 1 % band. What the tolerance measures is therefore the error of the recursion and not the
  // noise of the sample.
  EXPECT_NEAR(k[0], mean, 0.01 * std::fabs(mean));
  EXPECT_NEAR(k[1], var, 0.05 * var);
}

TEST(MaxOfNormals, RegressionFitsOnTheLargestAsset) {
  KovaBasis *basis = kova_basis_create(0, 3, 1);  // 1, x, x^2
  ASSERT_NE(basis, nullptr);
  // With one asset the maximum is the asset itself. With three, a fit on the first asset or on an
  // average would miss the coefficients.
  for (int d : {1, 3}) {
    SCOPED_TRACE(d);
    const int n = 50;
    std::vector<KovaMat *> paths(n);
    KovaVect *values = kova_vect_create(n);
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> U(50, 150);
    for (int k = 0; k < n; k++) {
      // Each path is a matrix with one row per date and one column per asset. Row 0 is the common
      // start of 100 and row 1 holds the random prices; the regression below is asked for date
      // index 1.
      paths[k] = kova_mat_create(2, d);
      double mx = -1;
      for (int j = 0; j < d; j++) {
        kova_mat_set(paths[k], 0, j, 100);
        const double x = U(gen);
        kova_mat_set(paths[k], 1, j, x);
        mx = std::max(mx, x);
      }
      // The values are an exact quadratic in the largest price, without noise, so least squares on
      // 1, x, x^2 must return these three coefficients up to rounding.
      values->array[k] = 2.0 - 0.5 * mx + 0.01 * mx * mx;
    }
    KovaVect *coef = kova_vect_create(1);
    JainOosterleeParams p{};
    EXPECT_EQ(regression(coef, basis, paths.data(), values, 1, &p), 0);
    ASSERT_EQ(coef->size, 3);
    // Prices run from 50 to 150, so an error in the constant is amplified most and an error in the
    // x^2 term least. The tolerances tighten accordingly from 1e-5 to 1e-9.
    EXPECT_NEAR(coef->array[0], 2.0, 1e-5);
    EXPECT_NEAR(coef->array[1], -0.5, 1e-7);
    EXPECT_NEAR(coef->array[2], 0.01, 1e-9);
    for (KovaMat *&m : paths) kova_mat_free(&m);
    kova_vect_free(&values);
    kova_vect_free(&coef);
  }
  kova_basis_free(&basis);
}

// ---------------------------------------------------------------- spread approximation

double margrabe(double S1, double S2, double s1, double s2, double q1, double q2, double rho,
                double T) {
  // The exchange option depends only on the volatility of the ratio S1/S2, and the interest rate
  // drops out because both legs are assets. v must be positive: equal volatilities with rho = 1
  // would divide by zero.
  const double v = std::sqrt((s1 * s1 - 2 * rho * s1 * s2 + s2 * s2) * T);
  const double F1 = S1 * std::exp(-q1 * T), F2 = S2 * std::exp(-q2 * T);
  const double d1 = (std::log(F1 / F2) + 0.5 * v * v) / v;
  return F1 * cdf_nor(d1) - F2 * cdf_nor(d1 - v);
}

// Two-asset spread call by conditioning on the second asset: a Black-Scholes
// call on the first asset, strike S2 + K, integrated over S2 (Simpson).
double spread_call_2d(double S1, double S2, double s1, double s2, double q1, double q2, double rho,
                      double r, double K, double T) {
  // Simpson's rule needs an even number of intervals. The weights further down run 1, 4, 2, 4,
  // ..., 4, 1 and the total is multiplied by h/3.
  const int n = 4000;
  const double lo = -9, hi = 9, h = (hi - lo) / n;
  const double sT = std::sqrt(T), sc = std::sqrt(1 - rho * rho);
  double sum = 0;
  for (int i = 0; i <= n; i++) {
    const double z = lo + i * h;
    const double x2 = S2 * std::exp((r - q2 - 0.5 * s2 * s2) * T + s2 * sT * z);
    // S1 given z: log-normal with the conditional mean and deviation.
    const double m1 = std::log(S1) + (r - q1 - 0.5 * s1 * s1) * T + s1 * sT * rho * z;
    // Only the part of the first asset's risk that is independent of z remains, so its deviation
    // shrinks by sqrt(1 - rho^2). With |rho| = 1 it would be zero and the formula for d1 would
    // fail.
    const double v1 = s1 * sT * sc;
    const double fwd = std::exp(m1 + 0.5 * v1 * v1), k = x2 + K;
    const double d1 = (std::log(fwd / k) + 0.5 * v1 * v1) / v1;
    // An undiscounted Black formula with strike k = x2 + K. The discount factor is applied once,
    // to the finished integral. For K >= 0 the strike stays positive, as the logarithm requires.
    const double c = fwd * cdf_nor(d1) - k * cdf_nor(d1 - v1);
    sum += (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2)) * c * kova_normal_density(z);
  }
  return std::exp(-r * T) * sum * h / 3;
}

TEST_F(BsndTest, MultiSpreadTwoAssetsAgainstMargrabeAndQuadrature) {
  struct Case {
    double K, rho;
  };
  for (const Case &c : {Case{0, 0.3}, Case{0, -0.5}, Case{5, 0.5}, Case{10, 0.0}}) {
    SCOPED_TRACE(testing::Message() << "K " << c.K << " rho " << c.rho);
    fresh_model(BSND_model, 2, {110, 100}, {0.3, 0.2}, {2, 1}, c.rho, 5.0);
    Option &o = init_option(STDND_CallMultiSpreadEuro_nd, BSND_model, c.K, 1.5);
    ASSERT_EQ(run(BSND_STDND_AP_MultiSpread, o, BSND_model), 0);
    const double q1 = std::log(1.02), q2 = std::log(1.01), r = std::log(1.05);
    const double ref = spread_call_2d(110, 100, 0.3, 0.2, q1, q2, c.rho, r, c.K, 1.5);
    // With strike 0 Margrabe's formula is known, so this branch also checks the quadrature used as
    // reference for the other strikes. A positive strike makes the method an approximation, and
    // 0.2 % is allowed.
    if (c.K == 0) {
      // Exchange option: the expansion is exact.
      EXPECT_NEAR(ref, margrabe(110, 100, 0.3, 0.2, q1, q2, c.rho, 1.5), 1e-8);
      EXPECT_NEAR(res(BSND_STDND_AP_MultiSpread, "Price"), ref, 1e-9 * ref);
    } else {
      EXPECT_NEAR(res(BSND_STDND_AP_MultiSpread, "Price"), ref, 2e-3 * ref);
    }
  }
}

// Three assets against Monte Carlo; put-call parity with dividend-discounted
// spots, and the deltas against bumped prices.
TEST_F(BsndTest, MultiSpreadThreeAssetsParityAndDeltas) {
  const std::vector<double> S = {200, 60, 50}, sig = {0.25, 0.3, 0.2}, div = {1, 3, 0};
  const double rho = 0.3, K = 20, T = 1.0;
  fresh_model(BSND_model, 3, S, sig, div, rho, 4.0);
  Option &call = init_option(STDND_CallMultiSpreadEuro_nd, BSND_model, K, T);
  ASSERT_EQ(run(BSND_STDND_AP_MultiSpread, call, BSND_model), 0);
  const double c = res(BSND_STDND_AP_MultiSpread, "Price");
  const KovaVect *dv = res_value<KovaVect *>(BSND_STDND_AP_MultiSpread, "Deltas");
  ASSERT_EQ(dv->size, 3);
  // The deltas are copied because the vector belongs to the method record, and the put run below
  // writes its own deltas there.
  const std::vector<double> dc(dv->array, dv->array + 3);
  const double r = std::log(1.04);
  std::vector<double> q(3);
  for (int i = 0; i < 3; i++) q[i] = std::log(1 + div[i] / 100);
  // The payoff is long the first asset and short all the others, the sign convention used by the
  // parity and delta checks that follow.
  const auto mc = mc_terminal(S, sig, q, rho, r, T, 200000, [&](const std::vector<double> &x) {
    return std::max(x[0] - x[1] - x[2] - K, 0.0);
  });
  // Allows the larger of four standard errors and 1 %: the first covers the noise of the
  // reference, the second the error of the approximation.
  EXPECT_NEAR(c, mc.first, std::max(4 * mc.second, 0.01 * mc.first));

  Option &put = init_option(STDND_PutMultiSpreadEuro_nd, BSND_model, K, T);
  ASSERT_EQ(run(BSND_STDND_AP_MultiSpread, put, BSND_model), 0);
  const double p = res(BSND_STDND_AP_MultiSpread, "Price");
  std::vector<double> df(3);
  for (int i = 0; i < 3; i++) df[i] = std::exp(-q[i] * T);
  // Put minus call pays K + S1 + S2 - S0 at maturity. Today that is worth the discounted strike
  // plus the spots, each reduced by its own dividend factor. The tight 1e-9 holds although both
  // prices are approximate.
  EXPECT_NEAR(p - c, K * std::exp(-r * T) + S[1] * df[1] + S[2] * df[2] - S[0] * df[0], 1e-9);
  const KovaVect *pv = res_value<KovaVect *>(BSND_STDND_AP_MultiSpread, "Deltas");
  // The parity relation differentiated in each spot: the asset held long gives minus its dividend
  // factor, the two short assets give plus theirs.
  EXPECT_NEAR(pv->array[0] - dc[0], -df[0], 1e-12);
  EXPECT_NEAR(pv->array[1] - dc[1], df[1], 1e-12);
  EXPECT_NEAR(pv->array[2] - dc[2], df[2], 1e-12);

  // Deltas of the call against central differences of the approximation.
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    // The bump is 0.1 % of the spot, so 0.2 for the first asset and 0.05 for the last. A relative
    // step keeps the truncation error comparable between assets of different price.
    const double h = 1e-3 * S[i];
    std::vector<double> up = S, dn = S;
    up[i] += h;
    dn[i] -= h;
    set_vector(BSND_model, "Spot", up);
    ASSERT_EQ(run(BSND_STDND_AP_MultiSpread, call, BSND_model), 0);
    const double cu = res(BSND_STDND_AP_MultiSpread, "Price");
    set_vector(BSND_model, "Spot", dn);
    ASSERT_EQ(run(BSND_STDND_AP_MultiSpread, call, BSND_model), 0);
    const double cd = res(BSND_STDND_AP_MultiSpread, "Price");
    EXPECT_NEAR(dc[i], (cu - cd) / (2 * h), 5e-3);
  }
  // A new model size resizes the deltas at the next initialisation.
  fresh_model(BSND_model, 4, {200, 50, 40, 30}, {0.2, 0.2, 0.2, 0.2}, {0, 0, 0, 0}, 0.2, 4.0);
  init_option(STDND_CallMultiSpreadEuro_nd, BSND_model, K, T);
  // Init is called without Compute to show that Init alone adapts the result vector to the four
  // assets.
  BSND_STDND_AP_MultiSpread.Init(&BSND_STDND_AP_MultiSpread, &STDND_CallMultiSpreadEuro_nd);
  EXPECT_EQ(res_value<KovaVect *>(BSND_STDND_AP_MultiSpread, "Deltas")->size, 4);
  free_quorvel_method(&BSND_STDND_AP_MultiSpread);
}

TEST_F(BsndTest, MultiSpreadRefusesASingularCorrelation) {
  fresh_model(BSND_model, 3, {200, 60, 50}, {0.25, 0.3, 0.2}, {0, 0, 0}, -0.5, 4.0);
  Option &call = init_option(STDND_CallMultiSpreadEuro_nd, BSND_model, 20, 1.0);
  // With three assets and rho = -0.5 the eigenvalue 1 + 2 rho is 0. The helper bypasses the mixing
  // check, so it is Compute that has to detect the singular matrix and report it.
  EXPECT_EQ(run(BSND_STDND_AP_MultiSpread, call, BSND_model), NON_DEFINITE_MATRIX);
  free_quorvel_method(&BSND_STDND_AP_MultiSpread);
}

// ---------------------------------------------------------------- greedy integration

TEST_F(BsndTest, GreedyAgainstClosedFormAndMonteCarlo) {
  // One asset: a Black-Scholes put with a dividend yield.
  fresh_model(BSND_model, 1, {100}, {0.25}, {3}, 0.0, 5.0);
  Option &put1 = init_option(STDND_PutBasketEuro_nd, BSND_model, 105, 1.0);
  const double r = std::log(1.05), q = std::log(1.03);
  const double exact = bs_put(100, 105, 0.25, r, q, 1.0);
  for (int n : {51, 201}) {
    // Init runs before the parameter is changed, and Compute is called directly so that the chosen
    // number of points is what gets used.
    BSND_STDND_FD_GreedySvd.Init(&BSND_STDND_FD_GreedySvd, &put1);
    par_value<int>(BSND_STDND_FD_GreedySvd, "Discretization points per dimension") = n;
    ASSERT_EQ(BSND_STDND_FD_GreedySvd.Compute(put1.OptionParams, BSND_model.ModelParams,
                                              &BSND_STDND_FD_GreedySvd),
              0);
    EXPECT_NEAR(res(BSND_STDND_FD_GreedySvd, "Price"), exact, 2e-4 * exact) << n;
  }
  // The method record is global and keeps the last value of the loop, 201. It is put back to 51 so
  // that the two-asset runs below use the smaller grid.
  par_value<int>(BSND_STDND_FD_GreedySvd, "Discretization points per dimension") = 51;

  // Two assets with dividends against Monte Carlo; the call by parity.
  const std::vector<double> S = {100, 90}, sig = {0.2, 0.3}, div = {2, 4};
  fresh_model(BSND_model, 2, S, sig, div, 0.4, 5.0);
  Option &put = init_option(STDND_PutBasketEuro_nd, BSND_model, 100, 1.0);
  ASSERT_EQ(run(BSND_STDND_FD_GreedySvd, put, BSND_model), 0);
  const double p = res(BSND_STDND_FD_GreedySvd, "Price");
  const std::vector<double> qs = {std::log(1.02), std::log(1.04)};
  const auto mc = mc_terminal(S, sig, qs, 0.4, r, 1.0, 200000, [](const std::vector<double> &x) {
    return std::max(100 - 0.5 * (x[0] + x[1]), 0.0);
  });
  EXPECT_NEAR(p, mc.first, std::max(4 * mc.second, 0.01 * mc.first));
  Option &call = init_option(STDND_CallBasketEuro_nd, BSND_model, 100, 1.0);
  ASSERT_EQ(run(BSND_STDND_FD_GreedySvd, call, BSND_model), 0);
  // Parity for a basket with equal weights: 0.5 (100/1.02 + 90/1.04) - 100/1.05 is about -2.95, so
  // the call is worth that much less than the put. Both runs share the same grid, which is why
  // 1e-9 can hold.
  EXPECT_NEAR(res(BSND_STDND_FD_GreedySvd, "Price") - p,
              0.5 * (S[0] * std::exp(-qs[0]) + S[1] * std::exp(-qs[1])) - 100 * std::exp(-r), 1e-9);

  // The box's 10 deviations take 0.6 intervals each: 7 points at least.
  // Fewer are refused with the range; 7 price the one-asset put over three
  // months within 5% of the closed form.
  fresh_model(BSND_model, 1, {100}, {0.25}, {3}, 0.0, 5.0);
  Option &short_put = init_option(STDND_PutBasketEuro_nd, BSND_model, 105, 0.25);
  const double short_exact = bs_put(100, 105, 0.25, r, q, 0.25);
  for (int n : {6, 7}) {
    BSND_STDND_FD_GreedySvd.Init(&BSND_STDND_FD_GreedySvd, &short_put);
    par_value<int>(BSND_STDND_FD_GreedySvd, "Discretization points per dimension") = n;
    const int st = BSND_STDND_FD_GreedySvd.Compute(short_put.OptionParams, BSND_model.ModelParams,
                                                   &BSND_STDND_FD_GreedySvd);
    // Ten deviations at 0.6 intervals each need 6 intervals. Six points give only 5 and are
    // refused, while seven points give exactly 6.
    if (n == 6) {
      EXPECT_EQ(st, COMPUTATION_FAILED);
    } else {
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(res(BSND_STDND_FD_GreedySvd, "Price"), short_exact, 0.05 * short_exact);
    }
  }
  // Restores the point count for later tests, which share this method record.
  par_value<int>(BSND_STDND_FD_GreedySvd, "Discretization points per dimension") = 51;

  // More than five assets is refused before any work.
  fresh_model(BSND_model, 6, std::vector<double>(6, 100), std::vector<double>(6, 0.2),
              std::vector<double>(6, 0), 0.0, 5.0);
  Option &put6 = init_option(STDND_PutBasketEuro_nd, BSND_model, 100, 1.0);
  EXPECT_EQ(run(BSND_STDND_FD_GreedySvd, put6, BSND_model), MODEL_SIZE_TOO_LARGE);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- bundling, dual, chaos

void set_jo(PricingMethod &met, Option &o, int dates, long m1, long m2, int rule, int clusters) {
  // Init comes first so that the parameters exist before they are written. Every setting the
  // bundling tests rely on is then written explicitly, so a value left by an earlier test has no
  // influence.
  met.Init(&met, &o);
  par_value<int>(met, "Number of Exercise Dates") = dates;
  // Path counts are stored as long and the other settings as int; the template argument has to
  // match the type of the stored parameter.
  par_value<long>(met, "Number Replication Calibration") = m1;
  par_value<long>(met, "Number Replication") = m2;
  par_value<int>(met, "Random Generator") = 0;
  par_value<int>(met, "Approximation order") = 3;
  par_value<int>(met, "Clustering Method") = rule;
  par_value<int>(met, "Number of Clusters") = clusters;
}
// Unlike run, this does not call Init, so it suits tests that have just set parameters and tests
// that repeat a calculation on an unchanged record.
int compute(PricingMethod &met, Option &o, Model &m) {
  return met.Compute(o.OptionParams, m.ModelParams, &met);
}

// Bifurcation gives the largest power of 2^d within the requested number: for 20 requested that is
// 4^2 = 16 with two assets and 8^1 = 8 with three, while 7 with three assets falls back to 1. The
// reduced rule takes powers of 2 whatever d is, k-means takes the number as given, and an unknown
// rule yields 0.
TEST(Bundling, BundleCountsOfTheRules) {
  EXPECT_EQ(bsnd_bundle_count(BSND_CLUSTER_BIFURCATION, 20, 2), 16);
  EXPECT_EQ(bsnd_bundle_count(BSND_CLUSTER_BIFURCATION, 20, 3), 8);
  EXPECT_EQ(bsnd_bundle_count(BSND_CLUSTER_BIFURCATION, 7, 3), 1);
  EXPECT_EQ(bsnd_bundle_count(BSND_CLUSTER_BIFURCATION, 8, 3), 8);
  EXPECT_EQ(bsnd_bundle_count(BSND_CLUSTER_REDUCED, 20, 3), 16);
  EXPECT_EQ(bsnd_bundle_count(BSND_CLUSTER_KMEANS, 7, 3), 7);
  EXPECT_EQ(bsnd_bundle_count(4, 7, 3), 0);
}

// The geometric mean of equicorrelated log-normal assets is itself
// log-normal: a Bermudan put on it is a one-asset Bermudan put with the
// volatility sigma sqrt((1 + (d - 1) rho)/d) and the matching dividend
// yield, priced here on a binomial tree.
TEST_F(BsndTest, BundlingGeometricPutAgainstTheOneAssetLattice) {
  const int d = 3, dates = 10;
  const double sigma = 0.2, rho = 0.4, T = 1.0, K = 100;
  fresh_model(BSND_model, d, {100, 100, 100}, {sigma, sigma, sigma}, {0, 0, 0}, rho, 5.0);
  const double r = std::log(1.05);
  // With these inputs sg = 0.2 sqrt(0.6), about 0.155, and qg = 0.02 - 0.012 = 0.008. The yield
  // makes up for the lower variance of the mean, so that its drift equals the average drift of the
  // single assets' logarithms.
  const double sg = sigma * std::sqrt((1 + (d - 1) * rho) / d);
  const double qg = 0.5 * sigma * sigma - 0.5 * sg * sg;
  // Lattice with the dividend folded into the rate: the put on a
  // dividend-paying asset equals, by the change r -> r - q, a put on a
  // non-paying one discounted at r... so price the tree with both.
  const int steps = 50;
  // 50 tree steps between exercise dates give 500 steps in all, with a date falling exactly on
  // each multiple of 50.
  const int M = dates * steps;
  const double dt = T / M, u = std::exp(sg * std::sqrt(dt)), dn = 1 / u;
  const double disc = std::exp(-r * dt), p = (std::exp((r - qg) * dt) - dn) / (u - dn);
  std::vector<double> v(M + 1);
  // Node i of level n stands for the price 100 u^(2i - n). One array serves all levels: going up
  // in i, v[i + 1] still holds the later level when v[i] is overwritten.
  for (int i = 0; i <= M; i++) v[i] = std::max(K - 100 * std::pow(u, 2.0 * i - M), 0.0);
  for (int n = M - 1; n >= 0; n--)
    for (int i = 0; i <= n; i++) {
      v[i] = disc * (p * v[i + 1] + (1 - p) * v[i]);
      // Exercise is allowed only on the ten dates and at time 0, where it is worth nothing because
      // spot and strike are both 100.
      if (n % steps == 0) v[i] = std::max(v[i], K - 100 * std::pow(u, 2.0 * i - n));
    }
  const double lattice = v[0];
  Option &o = init_option(STDND_PutGeomAmer_nd, BSND_model, K, T);
  for (int rule : {1, 2, 3}) {
    SCOPED_TRACE(rule);
    // Eight clusters suit all three rules: with three assets, bifurcation needs at least 2^3 = 8
    // to split at all.
    set_jo(BSND_STDND_MC_JainOosterlee1ND, o, dates, 4000, 8000, rule, 8);
    ASSERT_EQ(compute(BSND_STDND_MC_JainOosterlee1ND, o, BSND_model), 0);
    const double direct = res(BSND_STDND_MC_JainOosterlee1ND, "Direct Estimator");
    const double path = res(BSND_STDND_MC_JainOosterlee1ND, "Path Estimator");
    // The 4 % band has to cover sampling noise, the regression error and the bias of bundling
    // together, and one lattice price serves all three rules.
    EXPECT_NEAR(direct, lattice, 0.04 * lattice);
    EXPECT_NEAR(path, lattice, 0.04 * lattice);
    // The path estimator follows a suboptimal policy: not above the price
    // beyond its sampling error.
    EXPECT_LT(path, lattice + 0.1);
  }
}

TEST_F(BsndTest, BundlingBasketPutEstimatorsAgreeAndRepeat) {
  fresh_model(BSND_model, 3, {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5.0);
  Option &o = init_option(STDND_PutBasketAmer_nd, BSND_model, 100, 1.0);
  set_jo(BSND_STDND_MC_JainOosterlee1ND, o, 10, 5000, 10000, 1, 4);
  ASSERT_EQ(compute(BSND_STDND_MC_JainOosterlee1ND, o, BSND_model), 0);
  const double direct = res(BSND_STDND_MC_JainOosterlee1ND, "Direct Estimator");
  const double path = res(BSND_STDND_MC_JainOosterlee1ND, "Path Estimator");
  EXPECT_GE(direct, 0.0);  // never below immediate exercise (0 at the money)
  EXPECT_NEAR(path, direct, 0.03 * direct);
  // The repeat runs without touching any parameter and is compared exactly, so the method must
  // restart its generator on each call and keep no state from the first run.
  ASSERT_EQ(compute(BSND_STDND_MC_JainOosterlee1ND, o, BSND_model), 0);
  EXPECT_EQ(res(BSND_STDND_MC_JainOosterlee1ND, "Direct Estimator"), direct);
  EXPECT_EQ(res(BSND_STDND_MC_JainOosterlee1ND, "Path Estimator"), path);
  // Deep in the money the direct estimator is at least the exercise value.
  set_vector(BSND_model, "Spot", {60, 60, 60});
  ASSERT_EQ(compute(BSND_STDND_MC_JainOosterlee1ND, o, BSND_model), 0);
  EXPECT_GE(res(BSND_STDND_MC_JainOosterlee1ND, "Direct Estimator"), 40.0);
}

// Refused inputs give an error index and leave no result of an earlier run.
TEST_F(BsndTest, BundlingRefusalsAreErrorIndices) {
  struct Case {
    const char *what;
    int d, dates, rule, clusters;
    double rho;
  };
  // The first two cases follow from the bundle counts: 7 clusters lie below the 2^3 = 8 that three
  // assets need, and 1 cluster is 2^0, no split. For three assets the eigenvalue 1 + 2 rho is -0.8
  // at -0.9 and 0 at -0.5, so neither is positive definite.
  for (const Case &c :
       {Case{"bifurcation depth 0", 3, 5, 2, 7, 0.0},
        Case{"reduced state depth 0", 3, 5, 3, 1, 0.0},
        Case{"correlation below -1/(d-1)", 3, 5, 1, 4, -0.9},
        Case{"singular covariance", 3, 5, 1, 4, -0.5}, Case{"one exercise date", 2, 1, 1, 4, 0.0},
        Case{"unknown rule", 2, 5, 4, 4, 0.0}}) {
    SCOPED_TRACE(c.what);
    fresh_model(BSND_model, c.d, std::vector<double>(c.d, 100), std::vector<double>(c.d, 0.2),
                std::vector<double>(c.d, 0), c.rho, 5.0);
    Option &o = init_option(STDND_PutBasketAmer_nd, BSND_model, 100, 1.0);
    set_jo(BSND_STDND_MC_JainOosterlee1ND, o, c.dates, 500, 500, c.rule, c.clusters);
    // A recognisable value is planted in the result. After the refusal it must read 0, so a caller
    // who overlooks the status cannot mistake an old price for a new one.
    res_value<double>(BSND_STDND_MC_JainOosterlee1ND, "Direct Estimator") = 123;
    const int st = compute(BSND_STDND_MC_JainOosterlee1ND, o, BSND_model);
    EXPECT_NE(st, 0);
    EXPECT_GT(std::strlen(quorvel_error_text(st)), 0u);
    EXPECT_EQ(res(BSND_STDND_MC_JainOosterlee1ND, "Direct Estimator"), 0.0);
  }
}

// The dual bound lies above the regression price at the same exercise dates;
// both repeat exactly; a correlation out of range is an error index.
TEST_F(BsndTest, DualBoundAboveChaosRegressionAndBothRepeat) {
  fresh_model(BSND_model, 2, {100, 100}, {0.2, 0.2}, {0, 0}, 0.3, 5.0);
  Option &o = init_option(STDND_PutBasketAmer_nd, BSND_model, 100, 1.0);
  PricingMethod &dual = BSND_STDND_MC_Davure_dual, &ls = BSND_STDND_MC_LongstaffSchwartz_chaos;
  // Both methods are initialised once, and their parameters then persist through the repeated
  // calls below, which go through compute and do not initialise again.
  dual.Init(&dual, &o);
  ls.Init(&ls, &o);
  par_value<int>(dual, "N iterations") = 2000;
  par_value<int>(dual, "Chaos order") = 2;
  // Both methods need the same four dates: the ordering of the bounds holds for one and the same
  // Bermudan option, and extra dates on one side would shift its price.
  par_value<int>(dual, "Number of Exercise Dates") = 4;
  par_value<int>(ls, "N iterations") = 10000;
  par_value<int>(ls, "Chaos order") = 2;
  par_value<int>(ls, "Number of Exercise Dates") = 4;
  ASSERT_EQ(compute(dual, o, BSND_model), 0);
  ASSERT_EQ(compute(ls, o, BSND_model), 0);
  // The regression follows an approximate exercise policy and so tends to lie below the true
  // price, while a dual martingale gives an upper bound. Both are sample means, and the fixed
  // seeds keep the comparison repeatable.
  const double upper = res(dual, "Price"), lower = res(ls, "Price");
  EXPECT_GT(lower, 0.0);
  EXPECT_GE(upper, lower);
  ASSERT_EQ(compute(dual, o, BSND_model), 0);
  ASSERT_EQ(compute(ls, o, BSND_model), 0);
  EXPECT_EQ(res(dual, "Price"), upper);
  EXPECT_EQ(res(ls, "Price"), lower);

  // With three assets at rho = -0.9 the eigenvalue 1 + 2 rho is -0.8, so no such correlation
  // matrix exists. o3 refers to the same global option as o, now initialised for the new model.
  fresh_model(BSND_model, 3, {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, -0.9, 5.0);
  Option &o3 = init_option(STDND_PutBasketAmer_nd, BSND_model, 100, 1.0);
  EXPECT_NE(compute(dual, o3, BSND_model), 0);
  EXPECT_NE(compute(ls, o3, BSND_model), 0);
}

// ---------------------------------------------------------------- counterparty risk

TEST_F(BsndTest, CvaOfAEuropeanBasketIsTheDiscountedMeanPayoffTimesTheDefaultProbability) {
  Model &m = BSND_DEFAULT_model;
  free_quorvel_model(&m);
  m.init = 0;
  m.Init(&m);
  m.ModelParams[BSND_DEFAULT_INTENSITY].Vvalue.V_DOUBLE = 0.05;
  m.ModelParams[BSND_DEFAULT_RECOVERY].Vvalue.V_DOUBLE = 0.4;
  Option &o = STDNDr_CVA_PutBasketEuro_nd;
  o.init = 0;
  o.Init(&o, &m);
  PricingMethod &met = BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA;
  set_jo(met, o, 5, 10000, 10000, 1, 4);
  ASSERT_EQ(compute(met, o, m), 0);
  const double T = 1.0, lambda = 0.05, R = 0.4;
  // The mean discounted payoff behind each estimator, against a Monte Carlo
  // price of the European basket put (10,000 paths: about 1.5 % error).
  const double factor = (1 - R) * (1 - std::exp(-lambda * T));
  const auto european = mc_terminal(
      {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, std::log(1.05), T, 100000,
      [](const std::vector<double> &x) { return std::max(100 - (x[0] + x[1] + x[2]) / 3, 0.0); });
  EXPECT_NEAR(res(met, "CVA Direct Estimator") / factor, european.first, 0.05 * european.first);
  // Same paths in both passes (equal path counts, same seed).
  EXPECT_NEAR(res(met, "CVA Path Estimator"), res(met, "CVA Direct Estimator"), 1e-12);
  // A long option has no negative value, so the holder owes the counterparty nothing and the debit
  // adjustment is exactly zero.
  EXPECT_EQ(res(met, "DVA Direct Estimator"), 0.0);
  EXPECT_EQ(res(met, "DVA Path Estimator"), 0.0);
  // The adjustment scales exactly with the default probability and the loss.
  const double cva = res(met, "CVA Direct Estimator");
  m.ModelParams[BSND_DEFAULT_INTENSITY].Vvalue.V_DOUBLE = 0.2;
  m.ModelParams[BSND_DEFAULT_RECOVERY].Vvalue.V_DOUBLE = 0.7;
  ASSERT_EQ(compute(met, o, m), 0);
  // The new factor is 0.3 (1 - exp(-0.2)), about 0.0544, so the adjustment grows by a ratio of
  // about 1.86. The paths are the same as before, which leaves only rounding in the comparison.
  EXPECT_NEAR(res(met, "CVA Direct Estimator"), cva * (0.3 * (1 - std::exp(-0.2))) / factor, 1e-10);
  // Each turn removes one cause of loss: first an intensity of 0 with no recovery, so default
  // cannot happen, then an intensity of 0.1 with full recovery, so default costs nothing.
  for (double zero : {0.0, 1.0}) {
    m.ModelParams[BSND_DEFAULT_INTENSITY].Vvalue.V_DOUBLE = zero == 0.0 ? 0.0 : 0.1;
    m.ModelParams[BSND_DEFAULT_RECOVERY].Vvalue.V_DOUBLE = zero;
    ASSERT_EQ(compute(met, o, m), 0);
    EXPECT_EQ(res(met, "CVA Direct Estimator"), 0.0);
    EXPECT_EQ(res(met, "CVA Path Estimator"), 0.0);
  }
  // An American option: a positive adjustment, no debit adjustment.
  m.ModelParams[BSND_DEFAULT_INTENSITY].Vvalue.V_DOUBLE = 0.05;
  m.ModelParams[BSND_DEFAULT_RECOVERY].Vvalue.V_DOUBLE = 0.4;
  Option &amer = STDNDr_CVA_PutBasketAmer_nd;
  amer.init = 0;
  amer.Init(&amer, &m);
  set_jo(met, amer, 5, 3000, 3000, 1, 4);
  ASSERT_EQ(compute(met, amer, m), 0);
  EXPECT_GT(res(met, "CVA Direct Estimator"), 0.0);
  EXPECT_EQ(res(met, "DVA Direct Estimator"), 0.0);
}

// The counterparty adjustment of the basket put through the record: the
// reported errors (batches of independent runs) against the scatter of the
// adjustments over six independent generators; too few calibration paths
// for the runs are refused, naming the parameter.
TEST_F(BsndTest, CvaErrorMatchesTheScatterOverGenerators) {
  BSND_DEFAULT_model.init = 0;
  BSND_DEFAULT_Init(&BSND_DEFAULT_model);
  Option &o = STDNDr_CVA_PutBasketAmer_nd;
  o.init = 0;
  o.Init(&o, &BSND_DEFAULT_model);
  PricingMethod &m = BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA;
  m.init = 0;
  m.Init(&m, &o);
  set_pars(m, {{"Number Replication Calibration", 3000}, {"Number Replication", 3000}});
  std::vector<double> direct, path;
  double err_direct = 0, err_path = 0;
  // Each generator index gives an independent estimate together with its own reported error. The
  // errors are averaged over the six runs, and the spread of the six estimates is compared with
  // that average.
  for (int g = 0; g < 6; g++) {
    set_pars(m, {{"Random Generator", g}});
    ASSERT_EQ(m.Compute(o.OptionParams, BSND_DEFAULT_model.ModelParams, &m), 0) << g;
    direct.push_back(res_value<double>(m, "CVA Direct Estimator"));
    path.push_back(res_value<double>(m, "CVA Path Estimator"));
    // A reported error of zero would make the bands below meaningless, so the test stops there at
    // once.
    ASSERT_GT(res_value<double>(m, "Error Price"), 0.0);
    ASSERT_GT(res_value<double>(m, "Error CVA Path Estimator"), 0.0);
    err_direct += res_value<double>(m, "Error Price") / 6;
    err_path += res_value<double>(m, "Error CVA Path Estimator") / 6;
  }
  auto sd = [](const std::vector<double> &x) {
    double mean = 0, m2 = 0;
    for (double v : x) mean += v / x.size();
    // Division by n - 1 gives the unbiased sample variance, which matters with only six values.
    for (double v : x) m2 += (v - mean) * (v - mean) / (x.size() - 1);
    return std::sqrt(m2);
  };
  // A deviation estimated from six values is itself very uncertain, so the band is wide: between
  // 0.35 and 2.2 times the reported error. It catches an error that is wrong by a large factor,
  // not a small miscalibration.
  EXPECT_GT(sd(direct), 0.35 * err_direct);
  EXPECT_LT(sd(direct), 2.2 * err_direct);
  EXPECT_GT(sd(path), 0.35 * err_path);
  EXPECT_LT(sd(path), 2.2 * err_path);

  set_pars(m, {{"Random Generator", 0}, {"Number Replication Calibration", 7}});
  // Capturing starts before Compute because the refusal is explained on standard output. The text
  // must name the parameter and show the rejected value, 7, and not only return a status.
  testing::internal::CaptureStdout();
  EXPECT_EQ(m.Compute(o.OptionParams, BSND_DEFAULT_model.ModelParams, &m), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("\"Number Replication Calibration\" is 7"),
            std::string::npos);
}

}  // namespace
