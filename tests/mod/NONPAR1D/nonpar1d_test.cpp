// The non-parametric volatility model and its five methods: the table
// readers and their refusals, the option checks, the replication strips on
// flat smiles (where every volatility product equals the flat volatility),
// swaps struck at their fair strike, the Bessel approximation against
// reference values, the normalised-strike run and its exact normal moments
// against numerical quadrature of the textbook Hermite cubic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"
#include "mod/NONPAR1D/nonpar1d.h"
#include "opt/VOL/VOL.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

namespace {

// Black-Scholes price of a forward F discounted at r over T.
double black(bool call, double F, double K, double T, double r, double vol) {
  double price = 0, delta = 0;
  const double spot = F * std::exp(-r * T);
  if (call)
    kova_cf_call_bs(spot, K, T, r, 0.0, vol, &price, &delta);
  else
    kova_cf_put_bs(spot, K, T, r, 0.0, vol, &price, &delta);
  return price;
}

// Strikes lo, lo + step, ..., up to hi, with a flat implied volatility v
// (percent).
std::vector<NonparQuote> flat_vols(double lo, double hi, double step, double v) {
  std::vector<NonparQuote> q;
  for (double K = lo; K <= hi + 1e-9; K += step) q.push_back({K, v, 0.0});
  return q;
}

// Calls and puts of forward F on a flat volatility.
std::vector<NonparQuote> flat_prices(double F, double T, double r, double vol, double lo, double hi,
                                     double step) {
  std::vector<NonparQuote> q;
  for (double K = lo; K <= hi + 1e-9; K += step)
    q.push_back({K, black(true, F, K, T, r, vol), black(false, F, K, T, r, vol)});
  return q;
}

std::string write_file(const std::string &name, const std::string &text) {
  const std::string path = testing::TempDir() + "nonpar1d_" + name;
  std::ofstream(path) << text;
  return path;
}

class Nonpar1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    if (NONPAR1D_model.init == 1) free_quorvel_model(&NONPAR1D_model);
    ASSERT_EQ(NONPAR1D_Init(&NONPAR1D_model), 0);
    for (Option **o = VOL_family; *o != nullptr; o++) (*o)->Init(*o, &NONPAR1D_model);
    set_path("Implied Volatility",
             std::string(QUORVEL_SOURCE_DIR) + "/data/implied_volatility.dat");
    set_path("Volatility Index (for Volatilty Index Product)",
             std::string(QUORVEL_SOURCE_DIR) + "/data/option_prices.dat");
  }
  void TearDown() override {
    if (NONPAR1D_model.init == 1) free_quorvel_model(&NONPAR1D_model);
  }
  VAR *par() { return NONPAR1D_model.ModelParams; }
  void set_path(const char *label, const std::string &path) {
    std::snprintf(model_par<char *>(NONPAR1D_model, label), QUORVEL_PATH_SIZE, "%s", path.c_str());
  }
  static int run(PricingMethod &met, Option &opt) {
    return met.Compute(opt.OptionParams, NONPAR1D_model.ModelParams, &met);
  }
};

TEST_F(Nonpar1d, EachMethodIsOfferedItsOwnOptionOnly) {
  struct Case {
    PricingMethod *met;
    const char *option;
  } cases[] = {{&NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP, "VarianceSwap"},
               {&NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP, "VolatilitySwap"},
               {&NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1, "VolatilitySwap"},
               {&NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX, "VolatilityIndex"},
               {&NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX, "VolatilityIndex"}};
  for (const Case &c : cases)
    for (Option **o = VOL_family; *o != nullptr; o++)
      EXPECT_EQ(c.met->ChkOpt(*o, &NONPAR1D_model), std::strcmp((*o)->Name, c.option) == 0 ? 0 : 1)
          << c.met->Name << " " << (*o)->Name;
  for (const Case &c : cases) EXPECT_EQ(find_method(NONPAR1D_VOL_methods, c.met->Name), c.met);
}

// The shipped tables price every product; the swaps' rate is ln(1.1).
TEST_F(Nonpar1d, ShippedTablesPriceEveryProduct) {
  EXPECT_DOUBLE_EQ(nonpar_inputs(VOL_VarianceSwap.OptionParams, par(), true).r, std::log(1.1));
  const char *strike = "Fair strike, in annual volatility points", *index = "VolatilityIndex";
  struct Case {
    PricingMethod *met;
    Option *opt;
    const char *result;
    double lo, hi;
  } cases[] = {
      {&NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP, &VOL_VarianceSwap, strike, 20, 23},
      {&NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP, &VOL_VolatilitySwap, strike, 19, 21.5},
      {&NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1, &VOL_VolatilitySwap, strike, 19, 21.5},
      {&NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX, &VOL_VolatilityIndex, index, 24, 26.5},
      {&NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX, &VOL_VolatilityIndex, index, 24, 26.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.met->Name);
    double &value = res_value<double>(c.met, c.result);
    value = 0;
    ASSERT_EQ(run(*c.met, *c.opt), 0);
    EXPECT_GT(value, c.lo);
    EXPECT_LT(value, c.hi);
  }
}

// A missing table is reported with code 3 by every method; a malformed one
// is refused rather than read as garbage.
TEST_F(Nonpar1d, MissingOrMalformedTablesAreRefused) {
  PricingMethod *iv_methods[] = {&NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP,
                                 &NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP,
                                 &NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1};
  Option *iv_options[] = {&VOL_VarianceSwap, &VOL_VolatilitySwap, &VOL_VolatilitySwap};
  PricingMethod *price_methods[] = {&NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX,
                                    &NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX};
  set_path("Implied Volatility", testing::TempDir() + "nonpar1d_no_such_file.dat");
  set_path("Volatility Index (for Volatilty Index Product)",
           testing::TempDir() + "nonpar1d_no_such_file.dat");
  for (int i = 0; i < 3; i++) EXPECT_EQ(run(*iv_methods[i], *iv_options[i]), UNABLE_TO_OPEN_FILE);
  for (PricingMethod *m : price_methods)
    EXPECT_EQ(run(*m, VOL_VolatilityIndex), UNABLE_TO_OPEN_FILE);

  const char *bad_iv[] = {"",
                          "3\n90 20\n100 20\n",          // short
                          "2\n90 20\n100 20\n110 20\n",  // longer than its count
                          "2\n90 20\n100 abc\n",         // not a number
                          "2.5\n90 20\n100 20\n",        // count not an integer
                          "0\n",                         // no quote
                          "2\n100 20\n90 20\n",          // descending strikes
                          "2\n90 20\n90 21\n",           // repeated strike
                          "2\n-90 20\n100 20\n",         // negative strike
                          "2\n90 -20\n100 20\n",         // negative volatility
                          "2\n90 nan\n100 20\n"};
  for (const char *text : bad_iv) {
    SCOPED_TRACE(text);
    std::vector<NonparQuote> q;
    EXPECT_EQ(nonpar_read_implied_vols(write_file("bad_iv.dat", text).c_str(), "%s", &q),
              UNTREATED_CASE);
  }
  const char *bad_prices[] = {"", "8000 300 10\n8100 250\n", "8000 300 x\n",
                              "8100 300 10\n8000 250 20\n", "8000 -1 10\n"};
  for (const char *text : bad_prices) {
    SCOPED_TRACE(text);
    std::vector<NonparQuote> q;
    EXPECT_EQ(nonpar_read_option_prices(write_file("bad_prices.dat", text).c_str(), "%s", &q),
              UNTREATED_CASE);
  }
  // A table longer than 50 quotes is read whole.
  std::string text;
  for (int i = 0; i < 80; i++) text += std::to_string(7000 + 25 * i) + " 10.5 3.25\n";
  std::vector<NonparQuote> q;
  ASSERT_EQ(nonpar_read_option_prices(write_file("long.dat", text).c_str(), "%s", &q), 0);
  EXPECT_EQ(q.size(), 80u);
  EXPECT_EQ(q[79].K, 7000 + 25 * 79);
  EXPECT_EQ(q[79].b, 3.25);
}

TEST_F(Nonpar1d, SplitIndexPutsTheSpotStrikeAmongTheCalls) {
  const std::vector<NonparQuote> q = flat_vols(80, 120, 10, 20);
  EXPECT_EQ(nonpar_split_index(q, 100), 2);  // K = S0 is a call
  EXPECT_EQ(nonpar_split_index(q, 100.5), 3);
  EXPECT_EQ(nonpar_split_index(q, 150), 4);  // all below: the last is a call
  // Every strike below the spot: the last strike is the only call, weighted
  // by the step below it; the value stays close to a full strip's.
  double fair_below = 0, price = 0, fair_full = 0;
  const std::vector<NonparQuote> below = flat_vols(30, 100 - 0.25, 0.25, 20);
  ASSERT_EQ(nonpar_variance_swap(below, 100, 1, 0.0, 0, &fair_below, &price), 0);
  ASSERT_EQ(nonpar_variance_swap(flat_vols(30, 300, 0.25, 20), 100, 1, 0.0, 0, &fair_full, &price),
            0);
  EXPECT_GT(fair_below, 0.6 * fair_full);
  EXPECT_LT(fair_below, fair_full);
  // No strike below the spot cannot be replicated.
  EXPECT_EQ(nonpar_variance_swap(flat_vols(100, 150, 5, 20), 100, 1, 0.0, 0, &fair_full, &price),
            UNTREATED_CASE);
}

// On a flat smile every product is the flat volatility: the strips (to
// their discretisation), the normalised-strike integral exactly. A swap
// struck at its fair strike is worth 0 whatever the rate.
TEST_F(Nonpar1d, FlatSmileGivesTheFlatVolatility) {
  const double v = 23.0, r = std::log(1.1);
  const std::vector<NonparQuote> q = flat_vols(20, 400, 0.5, v);
  double fair = 0, price = 0;
  ASSERT_EQ(nonpar_variance_swap(q, 100, 1.5, r, 0, &fair, &price), 0);
  EXPECT_NEAR(fair, v, 0.01);
  ASSERT_EQ(nonpar_variance_swap(q, 100, 1.5, r, fair, &fair, &price), 0);
  EXPECT_NEAR(price, 0, 1e-9);

  ASSERT_EQ(ap_nonpar_volswap(q, 100, 0, 1.5, r, &fair, &price), 0);
  EXPECT_NEAR(fair, v, 0.05);
  ASSERT_EQ(ap_nonpar_volswap(q, 100, fair, 1.5, r, &fair, &price), 0);
  EXPECT_NEAR(price, 0, 1e-9);

  // Two quotes, three collinear quotes and a fine table all give v exactly.
  for (const std::vector<NonparQuote> &t :
       {flat_vols(95, 105, 10, v), flat_vols(90, 110, 10, v), q}) {
    SCOPED_TRACE(t.size());
    ASSERT_EQ(ap_nonpar_volswap1(t, 100, 0, 1.5, r, &fair, &price), 0);
    EXPECT_NEAR(fair, v, 1e-12);
    ASSERT_EQ(ap_nonpar_volswap1(t, 100, fair, 1.5, r, &fair, &price), 0);
    EXPECT_NEAR(price, 0, 1e-12);
  }

  // The index from flat-volatility prices of a forward S: the log-variance
  // strip to its discretisation, the normalised strike to the implied
  // volatility search's tolerance.
  const double S = 8276.43, T = 0.095186453576, vol = 0.25;
  const std::vector<NonparQuote> prices = flat_prices(S, T, r, vol, 5000, 12000, 25);
  double index = 0;
  ASSERT_EQ(levy_vol_index(prices, S, T, r, &index), 0);
  EXPECT_NEAR(index, 25.0, 0.05);
  ASSERT_EQ(ap_nonpar_volindex(prices, S, T, r, &index), 0);
  EXPECT_NEAR(index, 25.0, 0.01);
}

// The log-variance index reads the forward from put-call parity, so it holds
// for a forward away from the index level, and a missing quote leaves its
// strip without breaking it.
TEST_F(Nonpar1d, LogVarianceIndexUsesParityForwardAndSkipsMissingQuotes) {
  const double S = 8276.43, T = 0.25, r = 0.05, vol = 0.3;
  std::vector<NonparQuote> prices = flat_prices(S * 1.02, T, r, vol, 4000, 16000, 20);
  double index = 0;
  ASSERT_EQ(levy_vol_index(prices, S, T, r, &index), 0);
  EXPECT_NEAR(index, 30.0, 0.05);
  prices[10].b = 0.0;                 // a deep put missing
  prices[prices.size() - 5].a = 0.0;  // a deep call missing
  double gapped = 0;
  ASSERT_EQ(levy_vol_index(prices, S, T, r, &gapped), 0);
  EXPECT_NEAR(gapped, index, 1e-3);
  // The index level outside the strikes cannot be bracketed.
  EXPECT_EQ(levy_vol_index(prices, 20000, T, r, &index), UNTREATED_CASE);
}

TEST_F(Nonpar1d, BesselI0MatchesReferenceValues) {
  // I0 evaluated to 30 digits (python3-mpmath besseli).
  const struct {
    double x, i0;
  } cases[] = {{0.0, 1.0},
               {0.5, 1.0634833707413235},
               {-1.0, 1.2660658777520083},
               {3.7, 8.7386175241693969},
               {3.8, 9.5168880260989556},
               {10.0, 2815.7166284662545}};
  for (const auto &c : cases) EXPECT_NEAR(bessi0(c.x), c.i0, 2e-7 * c.i0) << c.x;
}

// The run: the monotone stretch of d around the pivot, quotes beyond the
// first break ignored and missing quotes left out.
TEST_F(Nonpar1d, RunKeepsTheMonotoneStretchAroundThePivot) {
  const std::vector<double> d = {0.5, 2.0, 1.0, 0.2, -1.0, -0.5}, y = {9, 1, 2, 3, 4, 9};
  std::vector<double> xn, yn;
  ASSERT_EQ(nonpar_normal_strike_run(d, y, std::vector<bool>(6, true), 2, &xn, &yn), 0);
  EXPECT_EQ(xn, (std::vector<double>{-1.0, 0.2, 1.0, 2.0}));
  EXPECT_EQ(yn, (std::vector<double>{4, 3, 2, 1}));
  std::vector<bool> used(6, true);
  used[3] = false;
  ASSERT_EQ(nonpar_normal_strike_run(d, y, used, 3, &xn, &yn), 0);
  EXPECT_EQ(xn, (std::vector<double>{-1.0, 1.0, 2.0}));
  // A lone quote is not a run.
  EXPECT_EQ(nonpar_normal_strike_run({1.0, 2.0}, {1, 1}, {true, true}, 0, &xn, &yn),
            UNTREATED_CASE);
}

// The exact normal moments of each cubic against composite Simpson
// quadrature of the textbook cubic Hermite interpolant (basis h00, h10, h01,
// h11) with the same node slopes, plus the flat tails.
TEST_F(Nonpar1d, ExactMomentsMatchQuadrature) {
  const std::vector<std::vector<double>> xs = {{-0.3, 0.9}, {-2.0, -0.5, 0.1, 1.7, 2.4}};
  const std::vector<std::vector<double>> ys = {{0.04, 0.09}, {0.12, 0.05, 0.04, 0.06, 0.02}};
  for (std::size_t c = 0; c < xs.size(); c++) {
    const std::vector<double> &x = xs[c], &y = ys[c];
    const int U = static_cast<int>(x.size());
    // Bisector slopes of the unit chords, 0 at the ends.
    std::vector<double> m(U, 0.0);
    for (int j = 1; j + 1 < U; j++) {
      const double a1 = std::atan2(y[j] - y[j - 1], x[j] - x[j - 1]);
      const double a2 = std::atan2(y[j + 1] - y[j], x[j + 1] - x[j]);
      m[j] = std::tan(0.5 * (a1 + a2));
    }
    double quad = y[0] * kova_cdfnor(x[0]) + y[U - 1] * kova_cdfnor(-x[U - 1]);
    for (int j = 0; j + 1 < U; j++) {
      const double h = x[j + 1] - x[j];
      auto cubic = [&](double t) {
        const double s = t / h, s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * y[j] + (s3 - 2 * s2 + s) * h * m[j] +
               (-2 * s3 + 3 * s2) * y[j + 1] + (s3 - s2) * h * m[j + 1];
      };
      const int n = 2000;
      double sum = 0;
      for (int i = 0; i <= n; i++) {
        const double t = h * i / n;
        const double w = (i == 0 || i == n) ? 1 : (i % 2 == 1 ? 4 : 2);
        sum += w * cubic(t) * kova_normal_density(x[j] + t);
      }
      quad += sum * h / (3 * n);
    }
    double I = 0;
    ASSERT_EQ(nonpar_normal_strike_integral(x, y, &I), 0);
    EXPECT_NEAR(I, quad, 1e-12) << c;
  }
}

TEST_F(Nonpar1d, BadInputsAreRefused) {
  VOL_VarianceSwap.OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(run(NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP, VOL_VarianceSwap), UNTREATED_CASE);
  VOL_VarianceSwap.OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = 1.0;
  par()[NONPAR1D_INDEX_SPOT].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(run(NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX, VOL_VolatilityIndex), UNTREATED_CASE);
  // The at-the-money volatility needs strikes on both sides of the spot.
  double fair = 0, price = 0;
  EXPECT_EQ(ap_nonpar_volswap(flat_vols(50, 90, 10, 20), 100, 0, 1, 0, &fair, &price),
            UNTREATED_CASE);
}

}  // namespace
