// Model domains: a value outside a model's mathematical domain is refused by
// the model's own check with a message naming the parameter and its range,
// values on the edge of the domain pass, and every registered model passes
// its check at its defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue_util.h"
#include "common/model_domain.h"
#include "common/planning.h"

namespace {

// Sets chosen parameters of a registered model, runs the model's own check and looks at both its
// result and the text it printed. find_model looks a model up by its ID, set_value reaches a
// parameter through find_param, and check_with joins the steps of one run: fresh defaults,
// overrides, check, capture, release. Two tests feed tables of refused and accepted values through
// that run, a third walks the whole registry, and the last two call domain helpers directly. The
// model records and the g_dup globals are shared by the process, so check_with resets them before
// it returns.
Model *find_model(const std::string &id) {
  for (int a = 0; quorvel_assets[a].name != nullptr; a++)
    for (Model **m = quorvel_assets[a].models; m != nullptr && *m != nullptr; m++)
      if (id == (*m)->ID) return *m;
  return nullptr;
}

// "name" is the first parameter of that name, "name#k" the k-th.
VAR *find_param(Model *m, const std::string &setting) {
  // Without a '#', find returns npos, and substr(0, npos) then takes the whole setting as the
  // name.
  const size_t hash = setting.find('#');
  const std::string name = setting.substr(0, hash);
  // k counts from 1. The loop lowers it only when the name matches, so "Rho#2" passes over the
  // first Rho with k going from 2 to 1 and returns the second, where k reaches 0. A number beyond
  // the last match ends in nullptr.
  int k = hash == std::string::npos ? 1 : std::atoi(setting.c_str() + hash + 1);
  for (VAR &v : par_entries(*m))
    if (name == v.Vname && --k == 0) return &v;
  return nullptr;
}

// "name" sets a real parameter; "name[k]" entry k of a real vector.
bool set_value(Model *m, const std::string &setting, double x) {
  // The bracket is cut off before the lookup while a "#k" stays in, so "name#2[0]" means the first
  // entry of the second parameter called name.
  const size_t bracket = setting.find('[');
  VAR *v = find_param(m, setting.substr(0, bracket));
  if (v == nullptr) return false;
  if (bracket != std::string::npos) {
    // The index counts from 0, while the model messages count entries from 1: setting
    // "Volatility[2]" is reported as "entry 3 of Volatility".
    const int k = std::atoi(setting.c_str() + bracket + 1);
    // The type is tested first because Vvalue is read according to it; V_VECT means something only
    // for a vector parameter. A missing vector or an index past its end gives false, not a write
    // out of bounds.
    if (v->Vtype != QUORVEL_VECTORTYPE || v->Vvalue.V_VECT == nullptr ||
        k >= v->Vvalue.V_VECT->size)
      return false;
    v->Vvalue.V_VECT->array[k] = x;
    return true;
  }
  // Other types may keep their value in a different member of Vvalue, so only those stored as a
  // double are written. An integer or enumeration parameter is refused here.
  if (quorvel_storage_kind(v->Vtype) != QUORVEL_STORE_DOUBLE) return false;
  v->Vvalue.V_DOUBLE = x;
  return true;
}

// Result of one run: bad is what Check returned, 0 when the values pass and 1 or more when they
// are refused; screen is the text printed meanwhile.
struct Checked {
  int bad;
  std::string screen;
};

// The model's check with the given values, from its defaults; the screen
// output of the check is captured.
Checked check_with(Model *m, const std::vector<std::pair<std::string, double>> &values) {
  // Init on a record that is still initialised keeps the values entered before, so the record is
  // released and its flag cleared first. Without this, overrides from an earlier case would leak
  // into the next one.
  if (m->init == 1) free_quorvel_model(m);
  m->init = 0;
  m->Init(m);
  // A setting that cannot be applied is reported as a failure of its own; otherwise a misspelt
  // name would leave the default in place and look like a check that accepts everything. It has to
  // be EXPECT, since the ASSERT macros need a function returning void.
  for (const auto &[name, x] : values) EXPECT_TRUE(set_value(m, name, x)) << m->ID << " " << name;
  Planning plan{};
  // The file must be in place before the flag on the next line switches the copying of output on.
  g_dup_file = tmpfile();
  g_dup_printf = 1;
  // Only Check runs with the copying on, so the text holds no output from Init or from the
  // release.
  Checked r{m->Check(1, &plan, m), ""};
  g_dup_printf = 0;
  // The stream was just written to; C requires a repositioning before it is read, and reading has
  // to begin at the first byte.
  rewind(g_dup_file);
  // A line longer than 511 characters comes back in several pieces, which the loop joins again, so
  // a message is not cut at the buffer size.
  char buf[512];
  while (fgets(buf, sizeof buf, g_dup_file) != nullptr) r.screen += buf;
  // Closing a tmpfile also deletes it; the global is cleared next so that it does not point to a
  // closed stream.
  fclose(g_dup_file);
  g_dup_file = nullptr;
  // Leaves the record released, so its changed values do not reach a later case or another test.
  free_quorvel_model(m);
  m->init = 0;
  return r;
}

class ModelDomainTest : public catalogue_test::Fixture {};

// One row of the refusal table. The values are applied in order on top of the defaults, so a row
// lists only what it changes, and named has to occur somewhere in the captured text.
struct Refusal {
  const char *model;
  std::vector<std::pair<std::string, double>> values;
  const char *named;  // the text the message names
};

TEST_F(ModelDomainTest, ValuesOutsideTheDomainAreRefusedByTheModelCheck) {
  // Comparisons with NaN are false, so a check written as x < lo || x > hi would let it through.
  // The rows using it require an explicit refusal.
  const double nan = std::nan("");
  // Some rows give the wording of the range and others only the label; the latter accept any
  // message containing that label. For the correlation triples 0.9, 0.9, -0.9 each value is in
  // range, but the determinant is 1 + 2(0.9)(0.9)(-0.9) - 3(0.81) = -2.888, so no such matrix
  // exists. The Bergomi rows work the same way on a sum of squares: 0.9^2 + 0.5^2 = 1.06 exceeds
  // 1.
  const Refusal cases[] = {
      // Stochastic volatility.
      {"HES1D", {{"Rho", 1.5}}, "Rho: it must be between -1 and 1"},
      {"HES1D", {{"Rho", -1.01}}, "Rho"},
      {"HES1D", {{"Current Variance", -0.01}}, "Current Variance: it must be at least 0"},
      {"HES1D", {{"Long-Run Variance", -0.01}}, "Long-Run Variance"},
      {"HES1D", {{"Volatility of Variance", -0.2}}, "Volatility of Variance"},
      {"HES1D", {{"Mean Reversion", -1.0}}, "Mean Reversion"},
      {"HES1D", {{"Rho", nan}}, "Rho"},
      {"HES1D_SLV", {{"Current Variance", -0.01}}, "Current Variance"},
      {"HES1D_DEFAULT", {{"Recovery Rate", 1.5}}, "Recovery Rate: it must be between 0 and 1"},
      {"HES4over2", {{"Long-Run Variance", -0.04}}, "Long-Run Variance"},
      {"TIMEHES1D", {{"Current Variance", -0.04}}, "Current Variance"},
      {"DOUBLEHES1D", {{"Rho Spot-Variance 2", -1.5}}, "Rho Spot-Variance 2"},
      {"DOUBLEHES1D", {{"Current Variance 1", -0.1}}, "Current Variance 1"},
      {"HW1D", {{"Volatility of Volatility", -0.2}}, "Volatility of Volatility"},
      {"SCOTT1D", {{"Rho", 2.0}}, "Rho"},
      {"STEIN1D", {{"Volatility of Vt", -0.1}}, "Volatility of Vt"},
      {"SABR1D", {{"Sabr Exponent", 1.2}}, "Sabr Exponent: it must be between 0 and 1"},
      {"FPS1D", {{"Rho", -1.5}}, "Rho"},
      {"GARCH1D", {{"beta1", 0.9}}, "alpha1 (1 + lambda^2) + beta1"},
      {"GARCH1D", {{"alpha1", -0.1}}, "alpha1"},
      {"DPS", {{"Lambda Spot Jump", -1.0}}, "Lambda Spot Jump"},
      {"BNS", {{"Lambda", 0.0}}, "Lambda: it must be greater than 0"},
      {"UVM1D", {{"Sigma Max", 0.1}}, "Sigma Max: it must be at least Sigma Min"},
      {"GUYON1D", {{"Sigma Upper", 0.05}}, "Sigma Upper"},
      {"VARSWAP3D", {{"Volatility of Volatility[1]", -0.5}}, "entry 2 of Volatility of Volatility"},
      {"TWOHYPERGEOMETRIC1D", {{"Rho", -1.5}}, "Rho"},
      {"ROUGHBERGOMI2D", {{"Hurst parameter", 0.0}}, "Hurst parameter"},
      {"WISHART2D", {{"X0-11 X0-12 X0-21 X0-22[0]", -0.02}}, "X0-11 X0-12 X0-21 X0-22"},
      // Correlations that are each in [-1, 1] but do not form a correlation
      // matrix.
      {"HESCIR1D",
       {{"Rho S r", 0.9}, {"Rho S V", 0.9}, {"Rho r V", -0.9}},
       "positive semi-definite"},
      {"HESHW1D", {{"Rho S r", -0.9}, {"Rho S V", -0.9}, {"Rho r V", -0.9}}, "Rho S r, Rho S V"},
      {"HESVASICEK1D", {{"Rho S r", 0.8}, {"Rho S V", -0.8}, {"Rho r V", 0.8}}, "Rho r V"},
      {"HESHW2D",
       {{"rhoSv rhoSr rhoSrf rhovr rhovrf rhorrf[0]", 0.9},
        {"rhoSv rhoSr rhoSrf rhovr rhovrf rhorrf[1]", 0.9},
        {"rhoSv rhoSr rhoSrf rhovr rhovrf rhorrf[3]", -0.9}},
       "positive semi-definite"},
      {"HESVASICEK2D",
       {{"rhoSv rhoSr rhoSdivid rhovr rhovdivid rhordivid[0]", 1.5}},
       "entry 1 of rhoSv rhoSr rhoSdivid rhovr rhovdivid rhordivid"},
      {"HHW4D",
       {{"rho12 rho13 rho14 rho23 rho24 rho34[0]", 0.95},
        {"rho12 rho13 rho14 rho23 rho24 rho34[1]", 0.95},
        {"rho12 rho13 rho14 rho23 rho24 rho34[3]", -0.95}},
       "positive semi-definite"},
      {"JarrowYildirim1D",
       {{"Rho Nominal Creal", 0.9}, {"Rho Nominal CPI", 0.9}, {"Rho Creal CPI", -0.9}},
       "positive semi-definite"},
      {"JarrowYildirim1D",
       {{"Volatility Parameter a Creal", 0.0}},
       "Volatility Parameter a Creal: it must be greater than 0"},
      {"INFLATION_LMM_HESTON1D", {{"Current Variance", -0.1}}, "Current Variance"},
      {"INFLATION_LMM_HESTON1D", {{"RhoI", 1.5}}, "RhoI"},
      {"INFLATION_LMM_HESTON1D",
       {{"RhoFI", 0.9}, {"RhoFV", 0.9}, {"RhoIV", -0.9}},
       "positive semi-definite"},
      {"BSND", {{"Correlation", -0.6}}, "Correlation: it must be at least -1/(Model Size - 1)"},
      {"BSND", {{"Volatility[2]", -0.2}}, "entry 3 of Volatility"},
      {"BSCIR2D", {{"Correlation", 1.2}}, "Correlation"},
      // Jumps.
      {"MERHES1D", {{"Lambda", -0.1}}, "Lambda"},
      {"MERHES1D", {{"Variance of Jumps", -0.1}}, "Variance of Jumps"},
      {"MERHES1D", {{"Rho", 1.2}}, "Rho"},
      {"MERHES1D", {{"Current Variance", -0.01}}, "Current Variance"},
      {"MER2D", {{"Lambda", -0.6}}, "Lambda"},
      {"MER1DLOCVOL", {{"Variance of Jumps", -0.16}}, "Variance of Jumps"},
      {"KOU1D", {{"Sigma", -0.3}}, "Sigma"},
      // Levy.
      {"CGMY1D", {{"Y", 2.0}}, "Y: it must be less than 2"},
      {"CGMY1D", {{"Y", 2.5}}, "Y"},
      {"CGMY1D", {{"M", 1.0}}, "M: it must be greater than 1"},
      {"LMM1D_CGMY", {{"Y", 2.0}}, "Y: it must be greater than 0 and less than 2"},
      {"LMM1D_CGMY", {{"Y", 0.0}}, "Y"},
      {"LMM1D_CGMY", {{"M", 1.0}}, "M: it must be greater than 1"},
      {"LMM1D_CGMY", {{"G", 0.0}}, "G: it must be greater than 0"},
      {"LMM1D_CGMY", {{"C", 0.0}}, "C: it must be greater than 0"},
      {"NIG1D", {{"Theta", 4.0}}, "1 - 2 Kappa Theta - Kappa Sigma^2"},
      {"VARIANCEGAMMA1D", {{"Theta", 7.0}}, "1 - Theta Kappa - Sigma^2 Kappa / 2"},
      {"NIG1FACT1D", {{"beta", 16.0}}, "alpha: it must be greater than |beta|"},
      {"NIG1FACT1D", {{"beta", -15.81}}, "alpha"},
      // Not a number, in a parameter whose range alone would take it.
      {"BS1D", {{"Spot", nan}}, "Spot"},
      // Short rates: a mean reversion that pushes the rate away.
      {"HullWhite1D",
       {{"Speed of Mean Reversion", -0.1}},
       "Speed of Mean Reversion: it must be at least 0"},
      {"HullWhite1DGeneralized",
       {{"Speed of Mean Reversion", 0.0}},
       "Speed of Mean Reversion: it must be greater than 0"},
      {"BlackKarasinski1D", {{"Speed of Mean Reversion", -0.5}}, "Speed of Mean Reversion"},
      {"SG1D", {{"Speed of Mean Reversion", -0.5}}, "Speed of Mean Reversion"},
      {"HK1D",
       {{"Speed of Mean Reversion for HW and HK", -0.5}},
       "Speed of Mean Reversion for HW and HK"},
      {"Affine3D", {{"Rho 12", 0.9}, {"Rho 13", 0.9}, {"Rho 23", -0.9}}, "positive semi-definite"},
      {"QTSM2D", {{"Sigma11 Sigma12 Sigma22[1]", 2.0}}, "a positive definite matrix"},
      {"QTSM2D", {{"Sigma11 Sigma12 Sigma22[0]", 0.0}}, "a positive definite matrix"},
      {"QTSM2D", {{"Gamma11 Gamma12 Gamma22[0]", -0.1}}, "a positive semi-definite matrix"},
      {"QTSM2D", {{"Kappa11 Kappa12 Kappa21 Kappa22[0]", -1.0}}, "a mean reversion"},
      // LIBOR with stochastic volatility: the variance's speed and
      // volatility (its volatility function, with the product's dates).
      {"LMM_STOCHVOL_PITERBARG", {{"Variance Volatility", -0.5}}, "Variance Volatility"},
      {"LMM_STOCHVOL_PITERBARG",
       {{"Variance Speed of Mean Reversion", -0.5}},
       "Variance Speed of Mean Reversion"},
      // Bergomi: the stock and the two independent factors.
      {"BERGOMIREV2D",
       {{"Correlation between stock and factor 1", -0.8},
        {"Correlation between stock and factor 2", -0.8}},
       "rho1^2 + rho2^2"},
      {"BERGOMI2D",
       {{"Correlation between stock and factor 1", 0.9},
        {"Correlation between stock and factor 2", -0.5}},
       "rho1^2 + rho2^2"},
      {"BERGOMI2D", {{"Theta", 1.5}}, "Theta: it must be between 0 and 1"},
      // Others.
      {"SLI", {{"Recovery", 1.5}}, "Recovery: it must be between 0 and 1"},
      {"SLI", {{"Y Volatility", -1.0}}, "Y Volatility"},
      {"MRC30D", {{"kappa", -1.0}}, "kappa"},
      {"MRC30D", {{"a", -0.2}}, "a: it must be at least 0"},
      {"PUREJUMP1D", {{"Nu", 0.0}}, "Nu: it must be greater than 0"},
      {"PUREJUMP1D", {{"Beta", -300.0}}, "1 + Beta Volatility / sqrt(Nu)"},
      {"BSDISDIV1D", {{"Dividend Amounts[0]", -3.0}}, "entry 1 of Dividend Amounts"},
  };
  for (const Refusal &c : cases) {
    // The cases share the same assertions, so the trace is what tells which row failed.
    SCOPED_TRACE(std::string(c.model) + ": " + c.named);
    Model *m = find_model(c.model);
    // The model is dereferenced next, so an unknown ID stops the test here and the rows after it
    // do not run.
    ASSERT_NE(m, nullptr);
    const Checked r = check_with(m, c.values);
    // One bad value may break more than one rule, so the exact result is left open.
    EXPECT_GE(r.bad, 1);
    EXPECT_NE(r.screen.find(c.named), std::string::npos) << r.screen;
  }
}

TEST_F(ModelDomainTest, ValuesOnTheEdgeOfTheDomainPass) {
  // These rows fix which bounds are closed and pair with the refusals above. BSND accepts -0.5 and
  // refuses -0.6, which fits a size of 3, where the bound is -1/(3 - 1). The Bergomi pair 0.6 and
  // -0.8 gives 0.36 + 0.64 = 1, exactly the limit. Where an end is open, the row lies just inside
  // it: Y = 1.99 below 2, M = 1.0001 above 1. Models can differ: CGMY1D takes Y = 0, LMM1D_CGMY
  // does not.
  const std::vector<std::pair<const char *, std::vector<std::pair<std::string, double>>>> cases = {
      {"HES1D", {{"Mean Reversion", 0.0}}},
      {"HES1D", {{"Rho", 1.0}}},
      {"HES1D", {{"Rho", -1.0}}},
      {"HES1D", {{"Current Variance", 0.0}, {"Volatility of Variance", 0.0}}},
      {"MERHES1D", {{"Lambda", 0.0}, {"Variance of Jumps", 0.0}}},
      {"CGMY1D", {{"Y", 0.0}}},
      {"CGMY1D", {{"Y", 1.0}}},
      {"CGMY1D", {{"Y", 1.99}}},
      {"CGMY1D", {{"M", 1.0001}}},
      {"LMM1D_CGMY", {{"Y", 1.0}}},
      {"LMM1D_CGMY", {{"Y", 1.99}}},
      {"LMM1D_CGMY", {{"M", 1.0001}}},
      // A singular correlation matrix: all three drivers the same.
      {"HESCIR1D", {{"Rho S r", 1.0}, {"Rho S V", 1.0}, {"Rho r V", 1.0}}},
      {"BSND", {{"Correlation", -0.5}}},
      {"NIG1FACT1D", {{"beta", 15.8}}},
      {"UVM1D", {{"Sigma Max", 0.2}}},
      {"SABR1D", {{"Sabr Exponent", 0.0}}},
      {"SABR1D", {{"Sabr Exponent", 1.0}}},
      {"BNS", {{"Rho", -40.0}}},
      {"HullWhite1D", {{"Speed of Mean Reversion", 0.0}}},
      {"Affine3D", {{"Rho 12", 1.0}, {"Rho 13", 1.0}, {"Rho 23", 1.0}}},
      {"BERGOMIREV2D",
       {{"Correlation between stock and factor 1", 0.6},
        {"Correlation between stock and factor 2", -0.8}}},
      {"BERGOMI2D", {{"Theta", 1.0}}},
      {"QTSM2D",
       {{"Gamma11 Gamma12 Gamma22[0]", 0.0},
        {"Gamma11 Gamma12 Gamma22[1]", 0.0},
        {"Gamma11 Gamma12 Gamma22[2]", 0.0}}},
      {"PUREJUMP1D", {{"Beta", -100.0}}},
  };
  for (const auto &[id, values] : cases) {
    SCOPED_TRACE(id);
    Model *m = find_model(id);
    ASSERT_NE(m, nullptr);
    const Checked r = check_with(m, values);
    // On a failure the captured text is printed, which shows the rule that refused the value.
    EXPECT_EQ(r.bad, 0) << r.screen;
  }
}

TEST_F(ModelDomainTest, EveryModelPassesItsCheckAtItsDefaults) {
  for (int a = 0; quorvel_assets[a].name != nullptr; a++)
    for (Model **m = quorvel_assets[a].models; m != nullptr && *m != nullptr; m++) {
      SCOPED_TRACE((*m)->ID);
      // With no overrides the run is just release, Init and Check. Going through the registry
      // means that a newly registered model is covered without an edit here.
      const Checked r = check_with(*m, {});
      EXPECT_EQ(r.bad, 0) << r.screen;
    }
}

TEST(PositiveSemidefinite, CorrelationMatrices) {
  const double identity[] = {1, 0, 0, 1};
  // Eigenvalues 2 and 0: semi-definite but not definite, so a strict test for positive pivots
  // would wrongly refuse it.
  const double singular[] = {1, 1, 1, 1};
  // The 3 by 3 matrix of the triples refused above; its determinant of -2.888 means that one
  // eigenvalue is negative.
  const double indefinite[] = {1, 0.9, 0.9, 0.9, 1, -0.9, 0.9, -0.9, 1};
  // The answer for NaN must be false, so that a caller refuses the matrix.
  const double with_nan[] = {1, std::nan(""), std::nan(""), 1};
  EXPECT_TRUE(quorvel_positive_semidefinite(identity, 2));
  EXPECT_TRUE(quorvel_positive_semidefinite(singular, 2));
  EXPECT_FALSE(quorvel_positive_semidefinite(indefinite, 3));
  EXPECT_FALSE(quorvel_positive_semidefinite(with_nan, 2));
}

// Pins the phrases that the refusal table expects after "it must be". Whole bounds appear without
// decimals: 1.0 is written as 1.
TEST(DomainRangeText, NamesEachKindOfBound) {
  EXPECT_EQ(quorvel_domain_range_text(domain_correlation(0)), "between -1 and 1");
  EXPECT_EQ(quorvel_domain_range_text(domain_not_negative(0)), "at least 0");
  EXPECT_EQ(quorvel_domain_range_text(domain_above(0, 1.0)), "greater than 1");
  EXPECT_EQ(quorvel_domain_range_text(domain_below(0, 2.0)), "less than 2");
  EXPECT_EQ(quorvel_domain_range_text(domain_open(0, 0.0, 1.0)), "greater than 0 and less than 1");
}

}  // namespace
