// Computing with the shipped catalogue through the loaded plug-in: a
// Black-Scholes call priced once and over one- and two-parameter grids,
// checked against the closed form written out here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/payoff.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/toolbox/toolbox_fixture.h"
#include "toolbox/quorveltb.h"

namespace {

using lite::call;
using lite::call_method;
using lite::num;
using lite::str;

// Each test drives a problem object through methods called by name: the fixture chooses asset,
// model, option and method, set_model changes parameters, "compute" prices, and the results are
// read back as nested lists. One point is read with get_method_results, a grid with
// get_method_results_iter. The reference price takes strike, dates and rates straight from the
// same problem object, so it follows whatever values that object holds; the test supplies just
// spot and volatility.
IvraObj *as_obj(IvraList *list) { return reinterpret_cast<IvraObj *>(list); }
IvraList *as_list(IvraObj *obj) { return reinterpret_cast<IvraList *>(obj); }
const IvraMatrix *as_matrix(const IvraObj *obj) {
  return reinterpret_cast<const IvraMatrix *>(obj);
}
// List positions count from 1. In the entries read here, position 2 holds the parameter or result
// name.
std::string text_at(IvraList *e, int i) { return lite::strings(ivra_list_get_element(e, i)).at(0); }

// Using erfc on -x keeps relative precision in the lower tail, where 1 + erf(x) would cancel;
// ncdf(0) is 0.5.
double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes call with continuous rates r and q.
double bs_call(double s, double k, double t, double sigma, double r, double q) {
  // Needs t and sigma above zero, since their product form is the divisor. With s = k = 100, t =
  // 1, sigma 0.2, r 0.1 and q 0, d1 is 0.12 / 0.2 = 0.6 and d2 is 0.4.
  const double d1 = (std::log(s / k) + (r - q + 0.5 * sigma * sigma) * t) / (sigma * std::sqrt(t));
  const double d2 = d1 - sigma * std::sqrt(t);
  return s * std::exp(-q * t) * ncdf(d1) - k * std::exp(-r * t) * ncdf(d2);
}

// Builds a 1 by n real matrix; callers pass its header h as the parameter value, which turns that
// parameter into a grid axis.
IvraMatrix *row(const std::vector<double> &x) {
  IvraMatrix *m = ivra_matrix_create("", 'r', 1, static_cast<int>(x.size()));
  for (size_t k = 0; k < x.size(); k++) m->R[k] = x[k];
  return m;
}

class RealCompute : public Toolbox {
 protected:
  // The base fixture is set up first because the calls need the loaded plug-in. A fatal failure
  // here makes gtest skip the test body, so tests can rely on obj_ being fully configured.
  void SetUp() override {
    Toolbox::SetUp();
    lite::Result r = call("quorvel_create");
    ASSERT_EQ(r.rc, 1) << r.err;
    // The object is taken out of the result because it must outlive r; TearDown destroys it.
    obj_ = r.take(0);
    ASSERT_EQ(call_method(obj_, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc,
              0);
    ASSERT_EQ(call_method(obj_, "set_model", {}, {{"str", str("BlackScholes1dim")}}).rc, 0);
    ASSERT_EQ(call_method(obj_, "set_option", {}, {{"str", str("CallEuro")}}).rc, 0);
    ASSERT_EQ(call_method(obj_, "set_method", {}, {{"str", str("CF_Call")}}).rc, 0);
  }
  void TearDown() override { ivra_object_destroy(obj_); }

  // Gives direct access to the live problem inside obj_, used to read parameters and to swap the
  // pricing function. The pointer is borrowed and valid only while obj_ exists.
  QuorvelProblem *problem() { return reinterpret_cast<QuorvelModelObj *>(obj_)->problem; }

  // Sets the model parameter named name to value (a number or a row).
  void set_model(const std::string &name, IvraObj *value) {
    lite::Result got = call_method(obj_, "get_model_values");
    ASSERT_EQ(got.rc, 1) << got.err;
    IvraList *list = as_list(got.take(0));
    // The whole parameter list is rebuilt in its original order, with just the matching entry
    // replaced, because set_model_values takes the complete list.
    IvraList *fresh = ivra_list_create("X");
    for (int k = 1; k <= ivra_list_length(list); k++) {
      IvraObj *e = ivra_list_get_element(list, k);
      // The name must match exactly. With no match, value is not inserted and the parameters are
      // set back as they were.
      if (text_at(as_list(e), 2) == name)
        ivra_list_end_insert(
            fresh, as_obj(BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING,
                                            name.c_str(), IVRA_KIND_OBJECT, value, IVRA_KIND_BOOL,
                                            1, IVRA_KIND_END)));
      else
        ivra_list_end_insert(fresh, e->basetype->copy(e));
    }
    // The entries kept were copied into fresh, so the old list can go before the new one is handed
    // over.
    ivra_list_destroy(list);
    lite::Result r = call_method(obj_, "set_model_values", {as_obj(fresh)});
    ASSERT_EQ(r.rc, 0) << r.err;
  }

  // The closed form at the problem's current values with the given spot
  // and volatility.
  double expected(double spot, double sigma) {
    // Spot and volatility come in as arguments because on a grid those parameters hold several
    // values, while the others read here stay single numbers.
    const VAR *m = problem()->model.ModelParams;
    const VAR *o = problem()->option.OptionParams;
    const double strike = o[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
    const double t = o[STD_MATURITY].Vvalue.V_DOUBLE - m[BS1D_CURRENT_DATE].Vvalue.V_DOUBLE;
    // The model holds yearly rates in percent, whereas bs_call wants continuous ones: 10 becomes
    // log(1.1), about 0.0953.
    const double r = std::log(1 + m[BS1D_INTEREST].Vvalue.V_DOUBLE / 100);
    const double q = std::log(1 + m[BS1D_DIVIDEND].Vvalue.V_DOUBLE / 100);
    return bs_call(spot, strike, t, sigma, r, q);
  }

  IvraObj *obj_ = nullptr;
};

TEST_F(RealCompute, ACallPricedOnceGivesTheClosedForm) {
  lite::Result r = call_method(obj_, "compute");
  ASSERT_EQ(r.rc, 0) << r.err;
  lite::Result res = call_method(obj_, "get_method_results");
  ASSERT_EQ(res.rc, 1) << res.err;
  IvraList *list = as_list(res.values[0]);
  // A Black-Scholes closed-form call yields exactly two entries, in this order; the value of each
  // sits at position 3, after its name.
  ASSERT_EQ(ivra_list_length(list), 2);
  IvraList *price = as_list(ivra_list_get_element(list, 1));
  EXPECT_EQ(text_at(price, 2), "Price");
  EXPECT_EQ(text_at(as_list(ivra_list_get_element(list, 2)), 2), "Delta");
  // Spot 100 and volatility 0.2 are the values the model starts with, as this test sets neither.
  // The tolerance can be this tight because both sides evaluate a closed form.
  EXPECT_NEAR(as_matrix(ivra_list_get_element(price, 3))->R[0], expected(100, 0.2), 1e-10);
  lite::Result err = call_method(obj_, "get_compute_err");
  ASSERT_EQ(err.rc, 1);
  EXPECT_EQ(lite::rows(err.values[0]), 0);
}

TEST_F(RealCompute, GridsOfSpotsAndVolatilities) {
  const std::vector<double> spots{80, 90, 100, 110, 120};
  set_model("Spot", &row(spots)->h);
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  lite::Result one = call_method(obj_, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(one.rc, 2) << one.err;
  // With one iterated parameter the values are at position 2 of the list; with two, further down,
  // they move to position 3.
  const IvraMatrix *z = as_matrix(ivra_list_get_element(as_list(one.values[0]), 2));
  ASSERT_EQ(z->mn, 5);
  for (int i = 0; i < 5; i++) EXPECT_NEAR(z->R[i], expected(spots[i], 0.2), 1e-10) << spots[i];
  EXPECT_EQ(lite::strings(one.values[1]), std::vector<std::string>{"Spot"});

  const std::vector<double> sigmas{0.1, 0.2, 0.3, 0.4};
  set_model("Volatility", &row(sigmas)->h);  // Spot is still iterated
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  lite::Result two = call_method(obj_, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(two.rc, 2) << two.err;
  EXPECT_EQ(lite::strings(two.values[1]), (std::vector<std::string>{"Spot", "Volatility"}));
  // Rows follow the first iterated parameter and columns the second, stored column by column. Spot
  // 110 (i = 3) with volatility 0.3 (j = 2) is therefore R[3 + 5 * 2] = R[13].
  z = as_matrix(ivra_list_get_element(as_list(two.values[0]), 3));
  ASSERT_EQ(z->m, 5);
  ASSERT_EQ(z->n, 4);
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 4; j++)
      EXPECT_NEAR(z->R[i + 5 * j], expected(spots[i], sigmas[j]), 1e-10) << i << "," << j;
}

// Each point of a grid is priced or refused on its own: a spot that is not a
// number or is negative gives NaN and its message, the valid points their
// prices, and "compute" fails naming the refused points.
TEST_F(RealCompute, RefusedGridPointsDoNotStopTheOthers) {
  const std::vector<double> spots{90, std::nan(""), -5, 110};
  set_model("Spot", &row(spots)->h);
  lite::Result r = call_method(obj_, "compute");
  EXPECT_EQ(r.rc, IVRA_FAIL);
  EXPECT_NE(r.err.find("2 of 4 grid points were not priced"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Spot = nan: Error: model is not correct"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Spot = -5: Error: model is not correct"), std::string::npos) << r.err;
  // The grid results stay readable although "compute" failed, and each point keeps its index, so
  // prices are expected at 0 and 3 and NaN at 1 and 2.
  lite::Result one = call_method(obj_, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(one.rc, 2) << one.err;
  const IvraMatrix *z = as_matrix(ivra_list_get_element(as_list(one.values[0]), 2));
  ASSERT_EQ(z->mn, 4);
  EXPECT_NEAR(z->R[0], expected(90, 0.2), 1e-10);
  EXPECT_TRUE(std::isnan(z->R[1]));
  EXPECT_TRUE(std::isnan(z->R[2]));
  EXPECT_NEAR(z->R[3], expected(110, 0.2), 1e-10);
}

// A model's domain is refused by "compute" with the message that names the
// parameter and its range.
TEST_F(RealCompute, AHestonCorrelationOutsideItsRangeIsRefused) {
  // A second object is needed because the fixture's own one is already set to the Black-Scholes
  // model.
  lite::Result r = call("quorvel_create");
  ASSERT_EQ(r.rc, 1) << r.err;
  IvraObj *obj = r.take(0);
  ASSERT_EQ(call_method(obj, "set_asset", {}, {{"str", str("equity_stochastic_volatility")}}).rc,
            0);
  ASSERT_EQ(call_method(obj, "set_model", {}, {{"str", str("Heston1dim")}}).rc, 0);
  ASSERT_EQ(call_method(obj, "set_option", {}, {{"str", str("CallEuro")}}).rc, 0);
  ASSERT_EQ(call_method(obj, "set_method", {}, {{"str", str("CF_Call_Heston")}}).rc, 0);
  // Pricing succeeds with the starting values first, which shows that the later refusal comes from
  // Rho alone.
  ASSERT_EQ(call_method(obj, "compute").rc, 0);
  // set_model works on obj_, so the Heston object takes its place for one call. Swapping back lets
  // TearDown destroy the fixture's object and the end of this test destroy the other.
  std::swap(obj, obj_);
  set_model("Rho", num(1.5));
  std::swap(obj, obj_);
  lite::Result refused = call_method(obj, "compute");
  EXPECT_EQ(refused.rc, IVRA_FAIL);
  EXPECT_EQ(refused.err,
            "Error: model is not correct\nBad value 1.5 for Rho: it must be between -1 and 1\n");
  ivra_object_destroy(obj);
}

// A price outside its option's model-free bounds fails "compute" with the
// line that names the bound, gives no results, and on a grid makes only its
// own point NaN. The method is a stand-in whose price is the spot less 105:
// negative at a spot of 90, a call's price below 0.
int spot_less_105(void *, void *mod, PricingMethod *met) {
  // A spot of 90 gives -15, below the bound; a spot of 110 gives 5, which is accepted.
  res_value<double>(*met, "Price") = static_cast<VAR *>(mod)[BS1D_SPOT].Vvalue.V_DOUBLE - 105;
  res_value<double>(*met, "Delta") = 0.5;
  return 0;
}

TEST_F(RealCompute, APriceOutsideItsBoundsIsRefused) {
  // Only the function pointer changes, so the messages still name CF_Call. It returns 0, meaning
  // the refusal comes from the check on the price and not from the method.
  problem()->method.Compute = spot_less_105;
  set_model("Spot", num(90));
  lite::Result r = call_method(obj_, "compute");
  EXPECT_EQ(r.rc, IVRA_FAIL);
  EXPECT_NE(r.err.find("the method CF_Call failed: CF_Call: the price -15 is below 0, the least a "
                       "non-negative payoff can be worth (Spot 90, "),
            std::string::npos)
      << r.err;
  lite::Result err = call_method(obj_, "get_compute_err");
  ASSERT_EQ(err.rc, 1);
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(lite::strings(err.values[0]).at(0).rfind("CF_Call: the price -15 is below 0", 0), 0u);
  lite::Result res = call_method(obj_, "get_method_results");
  ASSERT_EQ(res.rc, 1);
  EXPECT_EQ(ivra_list_length(as_list(res.values[0])), 0);

  const std::vector<double> spots{90, 110};
  set_model("Spot", &row(spots)->h);
  lite::Result grid = call_method(obj_, "compute");
  EXPECT_EQ(grid.rc, IVRA_FAIL);
  EXPECT_NE(grid.err.find("1 of 2 grid points were not priced"), std::string::npos) << grid.err;
  EXPECT_NE(grid.err.find("Spot = 90: CF_Call: the price -15 is below 0"), std::string::npos)
      << grid.err;
  lite::Result one = call_method(obj_, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(one.rc, 2) << one.err;
  const IvraMatrix *z = as_matrix(ivra_list_get_element(as_list(one.values[0]), 2));
  ASSERT_EQ(z->mn, 2);
  EXPECT_TRUE(std::isnan(z->R[0]));
  // Exact equality is fine here, as 110 - 105 has no rounding.
  EXPECT_EQ(z->R[1], 5);
}

}  // namespace
