// The stand-in host's script runner (the language of the program ivra-lite)
// on the loaded plug-in: a call priced from a script against the closed
// form, copies and clearing, and the statements it refuses, each stopping
// the script at its line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/toolbox/toolbox_fixture.h"
#include "toolbox/host/ivra_script.h"

namespace {

struct ScriptRun {
  int status;
  std::string out, err;
};

ScriptRun run(const std::string &script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = lite::run_script(in, "s.ivra", out, err);
  return {status, out.str(), err.str()};
}

// The value of the result named label in a printed result list: the number
// on the line after the one holding ["<label>"]; NaN when there is none.
double printed(const std::string &out, const std::string &label) {
  const size_t at = out.find("= [\"" + label + "\"]\n");
  if (at == std::string::npos) return std::nan("");
  const size_t value = out.find("= [", at + label.size() + 6);
  if (value == std::string::npos) return std::nan("");
  return std::strtod(out.c_str() + value + 3, nullptr);
}

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

const char kPricing[] =
    "p = quorvel_create()\n"
    "p.set_asset(str=\"equity_Black_Scholes_type\")  # the first class\n"
    "p.set_model(str=\"BlackScholes1dim\");\n"
    "p.set_option(str=\"CallEuro\")\n"
    "p.set_method(str=\"CF_Call\")\n"
    "p.compute()\n"
    "r = p.get_method_results()\n"
    "print r\n";

TEST_F(Toolbox, AScriptPricesACallAtItsClosedForm) {
  const ScriptRun r = run(kPricing);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The defaults: spot and strike 100, one year, volatility 0.2, an annual
  // rate of 10% (continuous log 1.1), no dividend.
  const double s = 100, k = 100, t = 1, sigma = 0.2, rate = std::log(1.1);
  const double d1 = (std::log(s / k) + (rate + 0.5 * sigma * sigma) * t) / (sigma * std::sqrt(t));
  const double call = s * ncdf(d1) - k * std::exp(-rate * t) * ncdf(d1 - sigma * std::sqrt(t));
  EXPECT_NEAR(printed(r.out, "Price"), call, 5e-5 * call) << r.out;
  EXPECT_NEAR(printed(r.out, "Delta"), ncdf(d1), 1e-5) << r.out;
}

TEST_F(Toolbox, ScriptValuesCopiesAndClearing) {
  // A copy shares the problem; a value returned without an assignment is
  // printed as "ans"; a cleared variable is gone; lists print their
  // elements; numbers and row vectors reach the gateways.
  const ScriptRun r =
      run("p = quorvel_create()\n"
          "q = p\n"
          "q.set_asset(str=\"equity_Black_Scholes_type\")\n"
          "p.get_asset()\n"
          "quorvel_get_families(1)\n"
          "clear q\n"
          "p\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ans\t= [\"equity_Black_Scholes_type\"]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ans\t= [\"STD\"]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Asset type : equity_Black_Scholes_type"), std::string::npos) << r.out;
  const ScriptRun gone = run("p = quorvel_create()\nclear p\nprint p\n");
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "s.ivra:3: no variable p\n");
}

TEST_F(Toolbox, AScriptSetsValuesByNameAndReprices) {
  // Spot 110 in the model's list, strike 105 in the option's, the tree's
  // steps in the method's: the tree's price of that call, against the
  // closed form; the problem's lists then show the new values and the
  // list read before the change keeps the old one.
  const ScriptRun r =
      run("p = quorvel_create()\n"
          "p.set_asset(str=\"equity_Black_Scholes_type\")\n"
          "p.set_model(str=\"BS1D\")\n"
          "p.set_option(str=\"CallEuro\")\n"
          "p.set_method(str=\"TR_CoxRossRubinstein\")\n"
          "v = p.get_model_values()\n"
          "w = set_value(v, \"Spot\", 110)\n"
          "p.set_model_values(w)\n"
          "o = p.get_option_values()\n"
          "o = set_value(o, \"Strike\", 105)\n"
          "p.set_option_values(o)\n"
          "m = p.get_method_values()\n"
          "m = set_value(m, \"StepNumber\", 400)\n"
          "p.set_method_values(m)\n"
          "p.compute()\n"
          "r = p.get_method_results()\n"
          "x = value(r, \"Price\")\n"
          "print x\n"
          "old = value(v, \"Spot\")\n"
          "print old\n"
          "now = p.get_model_values()\n"
          "spot = value(now, \"Spot\")\n"
          "print spot\n"
          "k = p.get_method_values()\n"
          "value(k, \"StepNumber\")\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const double s = 110, k = 105, t = 1, sigma = 0.2, rate = std::log(1.1);
  const double d1 = (std::log(s / k) + (rate + 0.5 * sigma * sigma) * t) / (sigma * std::sqrt(t));
  const double call = s * ncdf(d1) - k * std::exp(-rate * t) * ncdf(d1 - sigma * std::sqrt(t));
  const size_t at = r.out.find("x\t= [");
  ASSERT_NE(at, std::string::npos) << r.out;
  const double x = std::strtod(r.out.c_str() + at + 5, nullptr);
  // A 400-step tree is within a few thousandths of the closed form, far
  // from the price at the defaults (12.99) or with one change lost.
  EXPECT_NEAR(x, call, 0.01) << r.out;
  EXPECT_NE(r.out.find("old\t= [100]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("spot\t= [110]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ans\t= [400]"), std::string::npos) << r.out;
}

TEST_F(Toolbox, AScriptStopsAtTheFirstStatementThatFails) {
  struct Case {
    const char *script, *err;
  } cases[] = {
      // The host's message, then the script's line.
      {"quorvel_get_methods(1, 2)\nquorvel_create()\n",
       "Error: 2 arguments is incorrect for function quorvel_get_methods\n"
       "s.ivra:1: quorvel_get_methods failed\n"},
      {"p = quorvel_create()\np.set_model(str=\"BlackScholes1dim\")\n", nullptr},
      {"no_such_function()\n",
       "unknown function no_such_function\ns.ivra:1: no_such_function failed\n"},
      {"x = quorvel_init(\"..\")\n", "s.ivra:1: quorvel_init returned no value to assign to x\n"},
      {"\n# nothing\np = quorvel_create(\n",
       "s.ivra:3: an argument is a string, a number, a row vector or a variable\n"},
      {"p = quorvel_create() extra\n", "s.ivra:1: unexpected \"extra\" after the statement\n"},
      {"quorvel_init(\"..)\n", "s.ivra:1: a string is not closed\n"},
      {"p = quorvel_create()\np.set_option(1, $)\n", "s.ivra:2: unexpected character '$'\n"},
      {"q = p\n", "s.ivra:1: no variable p\n"},
      {"quorvel_get_family([1 x])\n", "s.ivra:1: a row vector holds numbers only\n"},
      // Reading and replacing list values: a name no element has, a value
      // that is not a list, arguments of the wrong kinds.
      {"p = quorvel_create()\np.set_asset(str=\"equity_Black_Scholes_type\")\n"
       "p.set_model(str=\"BS1D\")\nv = p.get_model_values()\nv = set_value(v, \"spot\", 1)\n",
       "s.ivra:5: v has no element named \"spot\"\n"},
      {"p = quorvel_create()\nx = value(p, \"Spot\")\n", "s.ivra:2: p has no element named \"Spot\"\n"},
      {"x = value(\"Spot\")\n", "s.ivra:1: value takes a list variable and a name\n"},
      {"p = quorvel_create()\nset_value(p, \"Spot\")\n",
       "s.ivra:2: set_value takes a list variable, a name and a value\n"},
  };
  for (const Case &c : cases) {
    const ScriptRun r = run(std::string(c.script) + "quorvel_get_assets()\n");
    EXPECT_EQ(r.status, 1) << c.script;
    if (c.err != nullptr)
      EXPECT_EQ(r.err, c.err) << c.script;
    else
      EXPECT_NE(r.err.find("s.ivra:2: p.set_model failed"), std::string::npos) << r.err;
    // Nothing after the failing line ran.
    EXPECT_EQ(r.out.find("equity_Black_Scholes_type"), std::string::npos) << c.script;
  }
}

}  // namespace
