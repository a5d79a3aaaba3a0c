// Single-barrier trees, finite differences and finite elements: their
// places in the method tables and the options they accept, convergence to
// the closed forms, American against European values, the spot on a limit,
// the lattice probabilities and the finite-element mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_tree.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fem.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"
#include "mod/BS1D/bs1d_barrier_fd.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// Binomial Cox-Ross-Rubinstein tree written out here: the option's payoff,
// early exercise when american, and every node at or below the level
// `dead` (in steps from the spot, negative below) worth the rebate.
double plain_binomial(double S, double K, bool call, double R, double tau, double r, double q,
                      double sigma, int N, int dead, bool american) {
  const double dt = tau / N, u = std::exp(sigma * std::sqrt(dt)), disc = std::exp(-r * dt);
  const double p = (std::exp((r - q) * dt) - 1 / u) / (u - 1 / u);
  auto pay = [&](double x) { return std::max(call ? x - K : K - x, 0.0); };
  std::vector<double> V(N + 1);
  for (int i = 0; i <= N; i++) {
    const int lev = 2 * i - N;
    V[i] = lev <= dead ? R : pay(S * std::pow(u, lev));
  }
  for (int n = N - 1; n >= 0; n--)
    for (int i = 0; i <= n; i++) {
      const int lev = 2 * i - n;
      if (lev <= dead) {
        V[i] = R;
        continue;
      }
      V[i] = disc * (p * V[i + 1] + (1 - p) * V[i]);
      if (american) V[i] = std::max(V[i], pay(S * std::pow(u, lev)));
    }
  return V[0];
}

class Bs1dLimNumerics : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {LIM_family, DOUBLIM_family});
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  static Option *option(const char *name) {
    for (Option **o = LIM_family; *o != nullptr; o++)
      if (std::strcmp((*o)->Name, name) == 0) return *o;
    for (Option **o = DOUBLIM_family; *o != nullptr; o++)
      if (std::strcmp((*o)->Name, name) == 0) return *o;
    ADD_FAILURE() << "no option " << name;
    return nullptr;
  }
  // Method record with its defaults, then its size parameters scaled.
  static PricingMethod &method(PricingMethod &m, Option *o, int size_factor = 1) {
    m.init = 0;
    m.Init(&m, o);
    for (VAR &p : par_entries(m)) {
      if (std::strstr(p.Vname, "StepNumber") != nullptr)
        typed_value<int>(p, "parameter", m.Name) *= size_factor;
      if (std::strcmp(p.Vname, "Space Step") == 0)
        typed_value<double>(p, "parameter", m.Name) /= size_factor;
    }
    return m;
  }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &m, Option *o) {
    m.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    m.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    const int st = m.Compute(o->OptionParams, BS1D_model.ModelParams, &m);
    return {st, m.Res[RES_PRICE].Vvalue.V_DOUBLE, m.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
  // The closed form of the European option of the same kind.
  static double closed_form(const char *name) {
    std::string euro(name);
    if (const size_t at = euro.find("Amer"); at != std::string::npos) euro.replace(at, 4, "Euro");
    Option *o = option(euro.c_str());
    const std::string cf = "CF_" + euro.substr(0, euro.size() - 4);
    for (PricingMethod **m = BS1D_LIM_methods; *m != nullptr; m++)
      if (cf == (*m)->Name) return run(method(**m, o), o).price;
    ADD_FAILURE() << "no closed form for " << name;
    return 0;
  }
};

TEST_F(Bs1dLimNumerics, MethodsAreOffered) {
  const char *rows[] = {"FD_Psor_DownOut",
                        "FD_Psor_UpOut",
                        "FD_Psor_DownIn",
                        "FD_Psor_UpIn",
                        "FD_Cryer_DownOut",
                        "FD_Cryer_DownIn",
                        "FD_Cryer_UpOut",
                        "FD_Cryer_UpIn",
                        "FD_Gauss_DownIn",
                        "FD_Gauss_DownOut",
                        "FD_Gauss_UpIn",
                        "FD_Gauss_UpOut",
                        "FD_Fem_Out",
                        "TR_Ritchken_UpOut",
                        "TR_Ritchken_UpIn",
                        "TR_Ritchken_DownOut",
                        "TR_Ritchken_DownIn",
                        "TR_DermanKani",
                        "TR_RogersStapleton_DownOut",
                        "TR_RogersStapleton_UpOut"};
  for (const char *name : rows) EXPECT_NE(find_method(BS1D_LIM_methods, name), nullptr) << name;
  EXPECT_EQ(find_method(BS1D_DOUBLIM_methods, "FD_Fem_Out"), &BS1D_DOUBLIM_FD_Fem_Out);
  BS1D_DOUBLIM_FD_Fem_Out.init = 0;
  BS1D_DOUBLIM_FD_Fem_Out.Init(&BS1D_DOUBLIM_FD_Fem_Out, nullptr);
  EXPECT_STREQ(BS1D_DOUBLIM_FD_Fem_Out.HelpDocName, "fd_fem_updownout_bs");
}

TEST_F(Bs1dLimNumerics, EachMethodAcceptsItsOptions) {
  const std::vector<std::pair<PricingMethod *, std::set<std::string>>> table = {
      {&BS1D_LIM_FD_Psor_DownOut, {"CallDownOutAmer", "PutDownOutAmer"}},
      {&BS1D_LIM_FD_Psor_UpOut, {"CallUpOutAmer", "PutUpOutAmer"}},
      {&BS1D_LIM_FD_Psor_DownIn, {"CallDownInAmer", "PutDownInAmer"}},
      {&BS1D_LIM_FD_Psor_UpIn, {"CallUpInAmer", "PutUpInAmer"}},
      {&BS1D_LIM_FD_Cryer_DownOut, {"CallDownOutAmer", "PutDownOutAmer"}},
      {&BS1D_LIM_FD_Cryer_DownIn, {"CallDownInAmer", "PutDownInAmer"}},
      {&BS1D_LIM_FD_Cryer_UpOut, {"CallUpOutAmer", "PutUpOutAmer"}},
      {&BS1D_LIM_FD_Cryer_UpIn, {"CallUpInAmer", "PutUpInAmer"}},
      {&BS1D_LIM_FD_Gauss_DownIn,
       {"CallDownInEuro", "PutDownInEuro", "CallDownInAmer", "PutDownInAmer"}},
      {&BS1D_LIM_FD_Gauss_DownOut,
       {"CallDownOutEuro", "PutDownOutEuro", "CallDownOutAmer", "PutDownOutAmer"}},
      {&BS1D_LIM_FD_Gauss_UpIn, {"CallUpInEuro", "PutUpInEuro", "CallUpInAmer", "PutUpInAmer"}},
      {&BS1D_LIM_FD_Gauss_UpOut,
       {"CallUpOutEuro", "PutUpOutEuro", "CallUpOutAmer", "PutUpOutAmer"}},
      {&BS1D_LIM_FD_Fem_Out,
       {"CallDownOutEuro", "PutDownOutEuro", "CallUpOutEuro", "PutUpOutEuro", "CallDownOutAmer",
        "PutDownOutAmer", "CallUpOutAmer", "PutUpOutAmer"}},
      {&BS1D_LIM_TR_Ritchken_UpOut,
       {"CallUpOutEuro", "PutUpOutEuro", "CallUpOutAmer", "PutUpOutAmer"}},
      {&BS1D_LIM_TR_Ritchken_UpIn, {"CallUpInEuro", "PutUpInEuro", "CallUpInAmer", "PutUpInAmer"}},
      {&BS1D_LIM_TR_Ritchken_DownOut,
       {"CallDownOutEuro", "PutDownOutEuro", "CallDownOutAmer", "PutDownOutAmer"}},
      {&BS1D_LIM_TR_Ritchken_DownIn,
       {"CallDownInEuro", "PutDownInEuro", "CallDownInAmer", "PutDownInAmer"}},
      {&BS1D_LIM_TR_DermanKani,
       {"CallDownOutEuro", "PutDownOutEuro", "CallDownOutAmer", "PutDownOutAmer"}},
      {&BS1D_LIM_TR_RogersStapleton_DownOut, {"CallDownOutEuro", "PutDownOutEuro"}},
      {&BS1D_LIM_TR_RogersStapleton_UpOut, {"CallUpOutEuro", "PutUpOutEuro"}}};
  for (const auto &[m, accepted] : table)
    for (Option **o = LIM_family; *o != nullptr; o++)
      EXPECT_EQ(m->ChkOpt(*o, &BS1D_model) == 0, accepted.count((*o)->Name) == 1)
          << m->Name << " on " << (*o)->Name;
  const std::set<std::string> double_out = {"DoubleCallOutEuro", "DoublePutOutEuro",
                                            "DoubleCallOutAmer", "DoublePutOutAmer"};
  for (Option **o = DOUBLIM_family; *o != nullptr; o++)
    EXPECT_EQ(BS1D_DOUBLIM_FD_Fem_Out.ChkOpt(*o, &BS1D_model) == 0,
              double_out.count((*o)->Name) == 1)
        << (*o)->Name;
}

// Every European method converges to the closed form: within 1e-2 at 1,000
// tree steps or a 400 x 400 grid, and closer than on the default sizes for
// the grids (the trees' errors oscillate with the step count).
TEST_F(Bs1dLimNumerics, EuropeanMethodsConvergeToTheClosedForms) {
  struct Case {
    PricingMethod *m;
    int factor;  // sizes times the default
    bool grid;
  };
  const Case cases[] = {{&BS1D_LIM_FD_Gauss_DownIn, 4, true},
                        {&BS1D_LIM_FD_Gauss_DownOut, 4, true},
                        {&BS1D_LIM_FD_Gauss_UpIn, 4, true},
                        {&BS1D_LIM_FD_Gauss_UpOut, 4, true},
                        {&BS1D_LIM_FD_Fem_Out, 4, true},
                        {&BS1D_LIM_TR_Ritchken_UpOut, 10, false},
                        {&BS1D_LIM_TR_Ritchken_UpIn, 10, false},
                        {&BS1D_LIM_TR_Ritchken_DownOut, 10, false},
                        {&BS1D_LIM_TR_Ritchken_DownIn, 10, false},
                        {&BS1D_LIM_TR_RogersStapleton_DownOut, 4, false},
                        {&BS1D_LIM_TR_RogersStapleton_UpOut, 2, false}};
  model("Annual Dividend Rate") = 2;
  for (const Case &c : cases)
    for (Option **o = LIM_family; *o != nullptr; o++) {
      if (std::strstr((*o)->Name, "Euro") == nullptr || c.m->ChkOpt(*o, &BS1D_model) != 0) continue;
      const double cf = closed_form((*o)->Name);
      const Run coarse = run(method(*c.m, *o), *o);
      const Run fine = run(method(*c.m, *o, c.factor), *o);
      ASSERT_EQ(fine.status, 0) << c.m->Name << " " << (*o)->Name;
      EXPECT_NEAR(fine.price, cf, 1e-2) << c.m->Name << " " << (*o)->Name;
      if (c.grid)
        EXPECT_LT(std::fabs(fine.price - cf), std::fabs(coarse.price - cf))
            << c.m->Name << " " << (*o)->Name;
      else
        EXPECT_NEAR(coarse.price, cf, 5e-2) << c.m->Name << " " << (*o)->Name;
    }
}

// The Derman-Kani interpolation as built: the call, and the put without a
// rebate, converge fast. With the rebate of 10 paid at the limit, the
// interpolated level above it keeps an error of the order of the lattice
// spacing (+0.068 at 100 steps, +0.025 at 2000): the default step count
// holds the European and the American put within 1% of their references.
TEST_F(Bs1dLimNumerics, DermanKaniConvergesAndItsDefaultsMeetOnePercent) {
  Option *call = &LIM_CallDownOutEuro;
  PricingMethod &m = method(BS1D_LIM_TR_DermanKani, call);
  int &steps = par_value<int>(m, "StepNumber");
  const int defaults = steps;
  steps = 1000;
  EXPECT_NEAR(run(m, call).price, closed_form("CallDownOutEuro"), 1e-2);
  Option *put = &LIM_PutDownOutEuro;
  const double rebate_paid = rebate(put);
  rebate(put) = 0;
  steps = 1000;
  EXPECT_NEAR(run(m, put).price, closed_form("PutDownOutEuro"), 1e-2);
  rebate(put) = rebate_paid;
  const double euro = closed_form("PutDownOutEuro");
  steps = 100;
  EXPECT_GT(run(m, put).price - euro, 0.01 * euro);  // the coarse lattice's error
  steps = defaults;
  EXPECT_NEAR(run(m, put).price, euro, 0.01 * euro);
  // American: against the trinomial tree with the limit on a level.
  Option *amer = &LIM_PutDownOutAmer;
  const double reference = run(method(BS1D_LIM_TR_Ritchken_DownOut, amer, 20), amer).price;
  EXPECT_NEAR(run(method(BS1D_LIM_TR_DermanKani, amer), amer).price, reference, 0.01 * reference);
}

TEST_F(Bs1dLimNumerics, DermanKaniWithTheLimitOnALevelIsThePlainKnockedOutTree) {
  const int N = 60;
  const double S = 100, tau = 1, sigma = 0.2, r = std::log(1.1), sq = sigma * std::sqrt(tau / N);
  Option *o = &LIM_PutDownOutEuro;
  for (const bool american : {false, true}) {
    o = american ? &LIM_PutDownOutAmer : &LIM_PutDownOutEuro;
    PricingMethod &m = method(BS1D_LIM_TR_DermanKani, o);
    par_value<int>(m, "StepNumber") = N;
    // On the level A five steps down (alpha 1): the level itself is dead.
    // A knocked-out level holds the rebate 10, or for the American put the
    // exercise value at the limit, which is larger.
    limit(o) = S * std::exp(-5 * sq) * (1 - 1e-13);
    double dead = american ? 100 - limit(o) : 10;
    EXPECT_NEAR(run(m, o).price,
                plain_binomial(S, 100, false, dead, tau, r, 0, sigma, N, -5, american), 1e-9);
    // Just above the level B six steps down (alpha 0): dead from B on.
    limit(o) = S * std::exp(-6 * sq) * (1 + 1e-13);
    dead = american ? 100 - limit(o) : 10;
    EXPECT_NEAR(run(m, o).price,
                plain_binomial(S, 100, false, dead, tau, r, 0, sigma, N, -6, american), 1e-9);
  }
}

TEST_F(Bs1dLimNumerics, RitchkenProbabilities) {
  // Stretch sqrt(1.5) without drift: a third each; the built-in 1.22474 is
  // that to five digits.
  Bs1dLimTrinomial p = bs1d_lim_ritchken_probabilities(std::sqrt(1.5), 0, 0.2, 0.01);
  EXPECT_NEAR(p.pu, 1.0 / 3, 1e-15);
  EXPECT_NEAR(p.pm, 1.0 / 3, 1e-15);
  EXPECT_NEAR(p.pd, 1.0 / 3, 1e-15);
  p = bs1d_lim_ritchken_probabilities(BS1D_LIM_RITCHKEN_LAMBDA, 0, 0.2, 0.01);
  EXPECT_NEAR(p.pm, 1.0 / 3, 1e-5);
  // No stretch: a binomial step.
  p = bs1d_lim_ritchken_probabilities(1, 0, 0.2, 0.01);
  EXPECT_DOUBLE_EQ(p.pm, 0);
  EXPECT_DOUBLE_EQ(p.pu, 0.5);
  // Drift nu: pu - pd = nu sqrt(dt)/(lambda sigma), the mean of a step.
  const double nu = 0.07, dt = 0.01, lambda = 1.3, sigma = 0.25;
  p = bs1d_lim_ritchken_probabilities(lambda, nu, sigma, dt);
  EXPECT_NEAR(p.pu + p.pm + p.pd, 1, 1e-15);
  EXPECT_NEAR((p.pu - p.pd) * lambda * sigma * std::sqrt(dt), nu * dt, 1e-15);
  EXPECT_NEAR((p.pu + p.pd) * lambda * lambda * sigma * sigma * dt, sigma * sigma * dt, 1e-15);
}

// American knock-outs: over-relaxation, Cryer and elimination agree within
// the grid error (Cryer's fully implicit steps are first order in time)
// and with the American trees; none is below the European closed form
// beyond that error.
TEST_F(Bs1dLimNumerics, AmericanKnockOutsAgreeAndExceedTheEuropean) {
  model("Annual Dividend Rate") = 3;
  for (const char *name : {"PutDownOutAmer", "PutUpOutAmer", "CallDownOutAmer", "CallUpOutAmer"}) {
    Option *o = option(name);
    const bool up = std::strstr(name, "Up") != nullptr;
    PricingMethod *fd[] = {up ? &BS1D_LIM_FD_Psor_UpOut : &BS1D_LIM_FD_Psor_DownOut,
                           up ? &BS1D_LIM_FD_Cryer_UpOut : &BS1D_LIM_FD_Cryer_DownOut,
                           up ? &BS1D_LIM_FD_Gauss_UpOut : &BS1D_LIM_FD_Gauss_DownOut,
                           &BS1D_LIM_FD_Fem_Out,
                           up ? &BS1D_LIM_TR_Ritchken_UpOut : &BS1D_LIM_TR_Ritchken_DownOut};
    const double euro = closed_form(name);
    const double reference = run(method(*fd[4], o, 10), o).price;  // 1,000-step tree
    EXPECT_GT(reference, euro) << name;
    for (PricingMethod *m : fd) {
      const Run r = run(method(*m, o, 3), o);
      ASSERT_EQ(r.status, 0) << m->Name << " " << name;
      const double grid_error = std::strstr(m->Name, "Cryer") != nullptr ? 1.5e-2 : 5e-3;
      EXPECT_NEAR(r.price, reference, grid_error) << m->Name << " " << name;
      EXPECT_GE(r.price, euro - grid_error) << m->Name << " " << name;
    }
  }
}

// An American knock-in can only be exercised once activated: without a
// rebate below the American vanilla, above the European knock-in, and the
// same from the grids and from the trinomial tree.
TEST_F(Bs1dLimNumerics, AmericanKnockInsAreExercisedOnlyOnceActivated) {
  for (const char *name : {"PutDownInAmer", "PutUpInAmer"}) {
    Option *o = option(name);
    rebate(o) = 0;
    rebate(option(std::string(name).replace(std::strlen(name) - 4, 4, "Euro").c_str())) = 0;
    const bool up = std::strstr(name, "Up") != nullptr;
    PricingMethod *ms[] = {up ? &BS1D_LIM_FD_Psor_UpIn : &BS1D_LIM_FD_Psor_DownIn,
                           up ? &BS1D_LIM_FD_Cryer_UpIn : &BS1D_LIM_FD_Cryer_DownIn,
                           up ? &BS1D_LIM_FD_Gauss_UpIn : &BS1D_LIM_FD_Gauss_DownIn};
    const double euro = closed_form(name);
    const double tree =
        run(method(up ? BS1D_LIM_TR_Ritchken_UpIn : BS1D_LIM_TR_Ritchken_DownIn, o, 10), o).price;
    const double vanilla =
        plain_binomial(100, 100, false, 0, 1, std::log(1.1), 0, 0.2, 2000, -5000, true);
    EXPECT_GT(tree, euro) << name;
    EXPECT_LT(tree, vanilla) << name;
    for (PricingMethod *m : ms) {
      const Run r = run(method(*m, o, 3), o);
      ASSERT_EQ(r.status, 0) << m->Name;
      EXPECT_NEAR(r.price, tree, 1e-2) << m->Name;
    }
  }
  // Deep in the money but not activated: worth less than exercising would
  // give, which the holder cannot do.
  Option *o = &LIM_PutDownInAmer;
  limit(o) = 60;
  PricingMethod &m = method(BS1D_LIM_FD_Gauss_DownIn, o);
  model("Spot") = 70;
  const Run r = run(m, o);
  ASSERT_EQ(r.status, 0);
  EXPECT_LT(r.price, 30);
}

TEST_F(Bs1dLimNumerics, SpotOnTheDownLimit) {
  model("Spot") = 90;  // the default down limit
  const double r = std::log(1.1);
  double call = 0, put = 0, d = 0;
  kova_cf_call_bs(90, 100, 1, r, 0, 0.2, &call, &d);
  kova_cf_put_bs(90, 100, 1, r, 0, 0.2, &put, &d);
  // Knock-outs are worth the rebate, European knock-ins the vanilla value.
  for (PricingMethod *m :
       {&BS1D_LIM_FD_Psor_DownOut, &BS1D_LIM_FD_Cryer_DownOut, &BS1D_LIM_FD_Gauss_DownOut})
    for (const char *name : {"CallDownOutEuro", "PutDownOutAmer", "CallDownOutAmer"}) {
      Option *o = option(name);
      if (m->ChkOpt(o, &BS1D_model) != 0) continue;
      const Run run_ = run(method(*m, o), o);
      ASSERT_EQ(run_.status, 0) << m->Name << " " << name;
      EXPECT_DOUBLE_EQ(run_.price, 10) << m->Name << " " << name;
      EXPECT_TRUE(std::isfinite(run_.delta));
    }
  EXPECT_NEAR(run(method(BS1D_LIM_FD_Gauss_DownIn, &LIM_CallDownInEuro), &LIM_CallDownInEuro).price,
              call, 1e-12);
  EXPECT_NEAR(run(method(BS1D_LIM_FD_Gauss_DownIn, &LIM_PutDownInEuro), &LIM_PutDownInEuro).price,
              put, 1e-12);
  // American knock-ins: the American vanilla value at the limit.
  const double amer_put = plain_binomial(90, 100, false, 0, 1, r, 0, 0.2, 2000, -5000, true);
  for (PricingMethod *m :
       {&BS1D_LIM_FD_Psor_DownIn, &BS1D_LIM_FD_Cryer_DownIn, &BS1D_LIM_FD_Gauss_DownIn}) {
    const Run a = run(method(*m, &LIM_PutDownInAmer, 2), &LIM_PutDownInAmer);
    ASSERT_EQ(a.status, 0) << m->Name;
    EXPECT_NEAR(a.price, amer_put, 2e-2) << m->Name;
  }
  // The trees need a row of nodes between the spot and the limit.
  for (PricingMethod *m : {&BS1D_LIM_TR_Ritchken_DownOut, &BS1D_LIM_TR_Ritchken_DownIn}) {
    Option *o = m == &BS1D_LIM_TR_Ritchken_DownIn ? &LIM_PutDownInEuro : &LIM_PutDownOutEuro;
    const Run t = run(method(*m, o), o);
    EXPECT_EQ(t.status, STEP_NUMBER_TOO_SMALL) << m->Name;
    EXPECT_EQ(t.price, -777);
  }
  model("Spot") = 110;  // the default up limit
  for (PricingMethod *m : {&BS1D_LIM_TR_Ritchken_UpOut, &BS1D_LIM_TR_Ritchken_UpIn}) {
    Option *o = m == &BS1D_LIM_TR_Ritchken_UpIn ? &LIM_PutUpInEuro : &LIM_PutUpOutEuro;
    EXPECT_EQ(run(method(*m, o), o).status, STEP_NUMBER_TOO_SMALL) << m->Name;
  }
  // On the up limit the grids give the rebate, and a spot within one step
  // below it keeps the delta stencil on the grid.
  for (const double spot : {110.0, 109.99}) {
    model("Spot") = spot;
    for (PricingMethod *m : {&BS1D_LIM_FD_Psor_UpOut, &BS1D_LIM_FD_Cryer_UpOut,
                             &BS1D_LIM_FD_Gauss_UpOut, &BS1D_LIM_FD_Fem_Out}) {
      const Run u = run(method(*m, &LIM_PutUpOutAmer), &LIM_PutUpOutAmer);
      ASSERT_EQ(u.status, 0) << m->Name;
      EXPECT_TRUE(std::isfinite(u.delta)) << m->Name;
      if (spot == 110) {
        EXPECT_NEAR(u.price, 10, 1e-9) << m->Name;
      }
    }
  }
}

TEST_F(Bs1dLimNumerics, CrankNicolsonAndImplicitConvergeToTheSameValue) {
  for (const char *name : {"PutDownOutEuro", "CallDownInEuro"}) {
    Option *o = option(name);
    PricingMethod &m =
        *(std::strstr(name, "In") ? &BS1D_LIM_FD_Gauss_DownIn : &BS1D_LIM_FD_Gauss_DownOut);
    method(m, o, 4);
    par_value<double>(m, "Theta") = 0.5;
    const double cn = run(m, o).price;
    par_value<double>(m, "Theta") = 1;
    par_value<int>(m, "TimeStepNumber") = 2000;  // first order in time
    const double implicit = run(m, o).price;
    EXPECT_NEAR(cn, implicit, 3e-3) << name;
    EXPECT_NEAR(cn, closed_form(name), 2e-3) << name;
  }
}

TEST_F(Bs1dLimNumerics, FiniteElementMeshAndFarNode) {
  std::vector<double> z(11);
  for (const Bs1dFemBarrier kind : {BS1D_FEM_DOWN, BS1D_FEM_UP, BS1D_FEM_DOUBLE}) {
    bs1d_fem_mesh(kind, 10, 1.0, z.data());
    for (int i = 0; i <= 10; i++) EXPECT_NEAR(z[i], i / 10.0, 1e-15) << kind;
  }
  // Refinement 2: elements next to the limit half as long as uniform ones.
  const int N = 400;
  std::vector<double> y(N + 1);
  bs1d_fem_mesh(BS1D_FEM_DOWN, N, 2.0, y.data());
  EXPECT_NEAR((y[1] - y[0]) * N, 0.5, 1e-3);
  EXPECT_NEAR((y[N] - y[N - 1]) * N, 2, 1e-2);
  bs1d_fem_mesh(BS1D_FEM_UP, N, 2.0, y.data());
  EXPECT_NEAR((y[N] - y[N - 1]) * N, 0.5, 1e-3);
  bs1d_fem_mesh(BS1D_FEM_DOUBLE, N, 2.0, y.data());
  EXPECT_NEAR((y[1] - y[0]) * N, 0.5, 1e-3);
  EXPECT_NEAR((y[N] - y[N - 1]) * N, 0.5, 1e-3);
  EXPECT_NEAR(y[N / 2], 0.5, 1e-15);
  for (int i = 1; i <= N; i++) EXPECT_GT(y[i], y[i - 1]);

  // With the spot on the far node, Dirichlet weight 1 and Neumann weight 0
  // hold it at the (discounted) payoff: the far end at maturity lies at
  // -(r - q) tau, where the moving mesh brings it back to the spot.
  const double r = std::log(1.1);
  Bs1dFemProblem pb{BS1D_FEM_DOWN,
                    100,
                    0.2,
                    r,
                    0.0,
                    1.0,
                    LIM_CallDownOutEuro.OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1,
                    10,
                    std::log(0.9) - r,
                    -r,
                    false,
                    1.0,
                    0.0};
  lim_strike(&LIM_CallDownOutEuro) = 80;
  double price = 0, delta = 0;
  ASSERT_EQ(bs1d_fem(pb, 50, 50, 0.5, 1.5, &price, &delta), 0);
  EXPECT_NEAR(price, 20, 1e-12);
  // Both weights 0 leave the far node without a condition.
  pb.dirichlet = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(bs1d_fem(pb, 50, 50, 0.5, 1.5, &price, &delta), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Dirichlet Weights"), std::string::npos);
}

TEST_F(Bs1dLimNumerics, DoubleBarrierFiniteElementsMatchKunitomoIkeda) {
  PricingMethod &ki_call = BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda;
  PricingMethod &ki_put = BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda;
  const std::pair<const char *, PricingMethod *> cases[] = {{"DoubleCallOutEuro", &ki_call},
                                                            {"DoublePutOutEuro", &ki_put},
                                                            {"DoubleCallOutAmer", &ki_call},
                                                            {"DoublePutOutAmer", &ki_put}};
  for (const auto &[name, cf] : cases) {
    Option *o = option(name);
    std::string euro(name);
    euro.replace(euro.size() - 4, 4, "Euro");
    Option *oe = option(euro.c_str());
    const double ref = run(method(*cf, oe), oe).price;
    const Run coarse = run(method(BS1D_DOUBLIM_FD_Fem_Out, o), o);
    const Run fine = run(method(BS1D_DOUBLIM_FD_Fem_Out, o, 4), o);
    ASSERT_EQ(fine.status, 0) << name;
    if (o == oe) {
      EXPECT_NEAR(fine.price, ref, 2e-3) << name;
      EXPECT_LT(std::fabs(fine.price - ref), std::fabs(coarse.price - ref)) << name;
    } else {
      EXPECT_GE(fine.price, ref - 1e-3) << name;
    }
  }
}

TEST_F(Bs1dLimNumerics, RogersStapletonWithoutDrift) {
  // Exit-time moments at zero drift: even chances, h^2/sigma^2, variance
  // 2/3 of its square, skewness 4 sqrt(6)/5; continuous across the series.
  const Bs1dLimExitTime e = bs1d_lim_exit_time(0.02, 0, 0.2);
  EXPECT_DOUBLE_EQ(e.p, 0.5);
  EXPECT_NEAR(e.mean, 0.01, 1e-15);
  EXPECT_NEAR(e.sd, std::sqrt(2.0 / 3) * 0.01, 1e-15);
  EXPECT_NEAR(e.skewness, 4 * std::sqrt(6.0) / 5, 1e-12);
  const Bs1dLimExitTime a = bs1d_lim_exit_time(0.02, 0.05 * 0.04 / 0.02 * (1 - 1e-12), 0.2);
  const Bs1dLimExitTime b = bs1d_lim_exit_time(0.02, 0.05 * 0.04 / 0.02 * (1 + 1e-12), 0.2);
  EXPECT_NEAR(a.mean, b.mean, 1e-14);
  EXPECT_NEAR(a.sd, b.sd, 1e-13);
  EXPECT_NEAR(a.skewness, b.skewness, 1e-9);
  // r - q = sigma^2/2: the walk has no drift and still prices.
  const double r = std::log(1.1);
  model("Annual Dividend Rate") = 100 * std::expm1(r - 0.02);
  for (Option *o : {&LIM_CallDownOutEuro, &LIM_PutUpOutEuro}) {
    PricingMethod &m = *(o == &LIM_CallDownOutEuro ? &BS1D_LIM_TR_RogersStapleton_DownOut
                                                   : &BS1D_LIM_TR_RogersStapleton_UpOut);
    const Run w = run(method(m, o, 2), o);
    ASSERT_EQ(w.status, 0) << m.Name;
    EXPECT_NEAR(w.price, closed_form(o->Name), 1e-2) << m.Name;
  }
  // A step that is not positive, or too small for the maturity, is refused.
  PricingMethod &m = method(BS1D_LIM_TR_RogersStapleton_DownOut, &LIM_CallDownOutEuro);
  for (const double h : {0.0, -0.01, 1e-4}) {
    par_value<double>(m, "Space Step") = h;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(m, &LIM_CallDownOutEuro).status, COMPUTATION_FAILED) << h;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Space Step"), std::string::npos);
  }
}

}  // namespace

// An American up-and-out call without rebate is exercised at the latest
// just before the limit is reached, so with the limit above the strike and
// no dividend it is the American capped call exercised when the spot first
// reaches the limit: (U - K) E[e^(-r tau); tau <= T] plus the up-and-out
// call at maturity, 7.3221078 at S = K = 100, U = 110, r = ln 1.1, sigma =
// 0.2, T = 1 (first-passage transform and reflection density, mpmath).
// Every knock-out solver meets it at its defaults, as it does with the
// rebate equal to the exercise value at the limit.
TEST_F(Bs1dLimNumerics, AmericanUpOutCallWithoutRebateIsTheCappedCall) {
  Option *o = &LIM_CallUpOutAmer;
  limit(o) = 110;
  for (const double R : {0.0, 10.0}) {
    rebate(o) = R;
    for (PricingMethod *m :
         {&BS1D_LIM_FD_Psor_UpOut, &BS1D_LIM_FD_Cryer_UpOut, &BS1D_LIM_FD_Gauss_UpOut,
          &BS1D_LIM_FD_Fem_Out, &BS1D_LIM_TR_Ritchken_UpOut}) {
      const Run r = run(method(*m, o), o);
      ASSERT_EQ(r.status, 0) << m->Name;
      EXPECT_NEAR(r.price, 7.3221078, 3e-3 * 7.3221078) << m->Name << " rebate " << R;
    }
  }
  // On the limit the option is knocked out at once: the rebate.
  rebate(o) = 0;
  model("Spot") = 110;
  for (PricingMethod *m : {&BS1D_LIM_FD_Psor_UpOut, &BS1D_LIM_FD_Gauss_UpOut, &BS1D_LIM_FD_Fem_Out})
    EXPECT_EQ(run(method(*m, o), o).price, 0) << m->Name;
}

// The single-barrier grids' size rule: a step of at most a quarter of
// sigma sqrt(T) over the grid from the limit, at least 10 time steps and 60
// sigma sqrt(T) under Crank-Nicolson. Below the least counts the methods
// refuse; at them they price within 5% of a fine run, at the defaults and
// at volatility 0.1 over three years (where 15 space steps left the
// American down-and-out put 53% high); the defaults price.
TEST_F(Bs1dLimNumerics, GridSizeRuleLowerEndsPriceWithinFivePercent) {
  struct Case {
    PricingMethod *met;
    const char *option;
    int offset;  // intervals beyond the space step count
    double theta;
  };
  const Case cases[] = {
      {&BS1D_LIM_FD_Cryer_DownOut, "PutDownOutAmer", 0, 1.0},
      {&BS1D_LIM_FD_Psor_UpIn, "CallUpInAmer", 1, 0.5},
      {&BS1D_LIM_FD_Gauss_UpOut, "CallUpOutEuro", 1, 0.5},
      {&BS1D_LIM_FD_Gauss_DownIn, "CallDownInEuro", 1, 0.5},
  };
  const struct { double sigma, T; } laws[] = {{0.2, 1}, {0.1, 3}};
  for (const auto &law : laws) {
    for (const Case &c : cases) {
      Option *o = option(c.option);
      model_par<double>(BS1D_model, "Volatility") = law.sigma;
      o->OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE = law.T;
      const Bs1dLimInputs in = bs1d_lim_inputs(o->OptionParams, BS1D_model.ModelParams);
      const Bs1dBarrierGridLaw g{
          in.sigma, in.tau, in.r, in.q, bs1d_lim_far_margin(in) + std::fabs(std::log(in.S / in.L)),
          false,    false};
      const int space = static_cast<int>(bs1d_barrier_fd_min_intervals(g)) - c.offset;
      const int steps = static_cast<int>(bs1d_barrier_fd_min_time_steps(g, c.theta));
      auto sized = [&](int n, int m) {
        PricingMethod &met = method(*c.met, o);
        par_value<int>(met, "SpaceStepNumber") = n;
        par_value<int>(met, "TimeStepNumber") = m;
        return run(met, o);
      };
      const std::string at = std::string(c.met->Name) + " sigma " + std::to_string(law.sigma);
      EXPECT_EQ(sized(space - 1, 400).status, COMPUTATION_FAILED) << at;
      EXPECT_EQ(sized(300, steps - 1).status, COMPUTATION_FAILED) << at;
      const double fine = sized(300, 400).price;
      const Run coarse_space = sized(space, 400), coarse_time = sized(300, steps);
      ASSERT_EQ(coarse_space.status, 0) << at;
      ASSERT_EQ(coarse_time.status, 0) << at;
      EXPECT_NEAR(coarse_space.price, fine, 0.05 * fine) << at;
      EXPECT_NEAR(coarse_time.price, fine, 0.05 * fine) << at;
      EXPECT_EQ(run(method(*c.met, o), o).status, 0) << at;  // the defaults
    }
  }
}

// Inputs that leave no grid, mesh or tree (a spot already beyond a limit,
// no volatility, no refinement) are refused with a line saying what is
// wrong, not with a bare failure code.
TEST_F(Bs1dLimNumerics, RefusedGridsSayWhy) {
  Bs1dLimInputs below =
      bs1d_lim_inputs(option("CallDownOutEuro")->OptionParams, BS1D_model.ModelParams);
  Bs1dLimInputs flat = below;
  below.S = 0.5 * below.L;
  flat.sigma = 0;
  Bs1dDoublimInputs outside =
      bs1d_doublim_inputs(option("DoubleCallOutEuro")->OptionParams, BS1D_model.ModelParams);
  outside.S = 1000;
  const Bs1dLimFdScheme scheme{BS1D_LIM_FD_GAUSS,        false, false, false, false,
                               BS1D_LIM_FD_DELTA_CENTRED};
  const Bs1dLimFdSizes sizes{100, 100, 0.5, 1.0, 0.0};
  Bs1dFemProblem mesh{BS1D_FEM_DOWN, 100, 0.2,   0.05, 0.0, 1.0, below.payoff, 0,
                      -0.1,          1.0, false, 1.0,  0.0};
  double p = 0, d = 0;
  int capped = 0;
  struct Case {
    const char *what;
    std::function<int()> call;
    const char *says;
  };
  const Case cases[] = {
      {"grid, spot below the down limit",
       [&] { return bs1d_lim_fd(below, scheme, sizes, &p, &d, &capped); },
       "already beyond the limit"},
      {"grid, no volatility", [&] { return bs1d_lim_fd(flat, scheme, sizes, &p, &d, &capped); },
       "volatility (0)"},
      {"Derman-Kani tree, spot below the limit",
       [&] { return bs1d_lim_derman_kani(below, 100, &p, &d); }, "Derman-Kani tree needs"},
      {"element mesh, no refinement", [&] { return bs1d_fem(mesh, 50, 50, 0.5, 0.0, &p, &d); },
       "refinement (0)"},
      {"double grid, spot above the corridor",
       [&] {
         return bs1d_doublim_fd(outside, {BS1D_DOUBLIM_FD_GAUSS, false, false}, sizes, &p, &d,
                                &capped);
       },
       "outside the limits"},
      {"double tree, spot above the corridor",
       [&] { return bs1d_doublim_ritchken(outside, 100, 1.0, false, &p, &d); },
       "outside the limits"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    const int status = c.call();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, COMPUTATION_FAILED) << c.what;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
  }
}
