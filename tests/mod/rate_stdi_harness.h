// Running the interest-rate pricing methods of the STDi family on a model's
// parameter list: the options' dates and rates read by their labels, a
// method run with a given step count, and the checks every short-rate
// pricing shares (method table, the user's payoff strike kept by the trees).
#ifndef QUORVEL_TESTS_MOD_RATE_STDI_HARNESS_H
#define QUORVEL_TESTS_MOD_RATE_STDI_HARNESS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"

namespace rate_stdi {

// A real parameter of the option by its label ("Contract Maturity"); a label
// the option lacks, or a parameter not stored as a real, throws
// std::out_of_range.
inline double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
// The option's fixed rate, whose label depends on the option: "Strike" for
// bonds, floors and swaptions, "Cap Rate", "Caplet Rate", "Coupons".
inline double &rate(Option &o) {
  return typed_value<double>(o.OptionParams[STDI_STRIKE], "parameter", o.Name);
}
inline double &strike(Option &o) {
  return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
}

// Points the data directory at the source tree's and initialises the
// options for the model.
inline void init_options(Model *model) {
  InitErrorMsg();
  snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  for (Option **o = STDi_family; *o != nullptr; o++) {
    (*o)->init = 0;
    (*o)->Init(*o, model);
  }
}

inline void set_dates(Option &o, double maturity, double contract, double first_reset,
                      double period, double rate, double nominal = 1.0) {
  opt(o, "Option Maturity") = maturity;
  opt(o, "Contract Maturity") = contract;
  opt(o, "First Reset Date") = first_reset;
  opt(o, "Reset Period") = period;
  rate_stdi::rate(o) = rate;
  opt(o, "Nominal Value") = nominal;
}

struct MethodRun {
  int status;
  double price;
};

// The step count of a tree or grid method: its first parameter labelled as
// one (the time steps of the whole life or of one reset period); null for a
// method without one.
inline VAR *find_step_par(PricingMethod &met) {
  for (VAR &p : par_entries(met))
    for (const char *label :
         {"TimeStepNumber", "TimeStepNumber for Period", "TimeStepNumber per Period", "StepNumber"})
      if (std::strcmp(p.Vname, label) == 0) return &p;
  return nullptr;
}

// Runs a method at its defaults, a tree or grid method with the given step
// count (a method without one ignores it).
inline MethodRun run(PricingMethod &met, Option &o, VAR *model_params, long steps = 0) {
  met.init = 0;
  met.Init(&met, &o);
  VAR *step = steps > 0 ? find_step_par(met) : nullptr;
  if (step != nullptr) set_named_value(*step, static_cast<double>(steps), met.Name);
  double &price = res_value<double>(met, "Price");
  price = -777;
  const int status = met.Compute(o.OptionParams, model_params, &met);
  return {status, price};
}

// One row of a method table: name, its one parameter (null for none), its
// type and default, the options accepted.
struct MethodRow {
  const char *name;
  const char *param;
  int type;
  long def;
  std::vector<Option *> accepts;
};

inline void expect_method_table(PricingMethod **methods, Model *model,
                                const std::vector<MethodRow> &rows) {
  size_t i = 0;
  for (PricingMethod **met = methods; *met != nullptr; met++, i++) {
    ASSERT_LT(i, rows.size());
    const MethodRow &r = rows[i];
    PricingMethod &m = **met;
    m.init = 0;
    m.Init(&m, r.accepts[0]);
    EXPECT_STREQ(m.Name, r.name);
    EXPECT_EQ(res_entries(m).size(), 1u) << r.name;
    EXPECT_TRUE(has_res(m, "Price")) << r.name;
    EXPECT_EQ(par_entries(m).size(), r.param == nullptr ? 0u : 1u) << r.name;
    if (r.param != nullptr && has_par(m, r.param)) {
      EXPECT_EQ(par_of(m, r.param).Vtype, r.type) << r.name;
      EXPECT_EQ(
          r.type == QUORVEL_COUNTTYPE ? par_value<long>(m, r.param) : par_value<int>(m, r.param),
          r.def)
          << r.name;
    } else if (r.param != nullptr) {
      ADD_FAILURE() << r.name << " has no parameter " << r.param;
    }
    for (Option **o = STDi_family; *o != nullptr; o++) {
      bool listed = false;
      for (Option *a : r.accepts) listed = listed || a == *o;
      EXPECT_EQ(m.ChkOpt(*o, model) == 0, listed) << r.name << " " << (*o)->Name;
    }
  }
  EXPECT_EQ(i, rows.size());
}

// Every tree method on every option it accepts leaves the option's payoff
// strike as the user set it, and prices it with a finite result.
inline void expect_trees_keep_strike(PricingMethod **methods, Model *model, VAR *model_params,
                                     long steps) {
  for (PricingMethod **met = methods; *met != nullptr; met++) {
    if (std::string((*met)->Name).rfind("TR_", 0) != 0) continue;
    for (Option **o = STDi_family; *o != nullptr; o++) {
      if ((*met)->ChkOpt(*o, model) != 0) continue;
      strike(**o) = 0.87;
      const MethodRun r = run(**met, **o, model_params, steps);
      EXPECT_EQ(r.status, 0) << (*met)->Name << " " << (*o)->Name;
      EXPECT_TRUE(std::isfinite(r.price)) << (*met)->Name << " " << (*o)->Name;
      EXPECT_EQ(strike(**o), 0.87) << (*met)->Name << " " << (*o)->Name;
    }
  }
}

}  // namespace rate_stdi

#endif
