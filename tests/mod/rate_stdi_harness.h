// Running the interest-rate pricing methods of the STDi family on a model's
// parameter list: the options' dates and rates, a method run with a given
// step count, and the checks every short-rate pricing shares (method table,
// the user's payoff strike kept by the trees).
#ifndef QUORVEL_TESTS_MOD_RATE_STDI_HARNESS_H
#define QUORVEL_TESTS_MOD_RATE_STDI_HARNESS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "opt/STDi/STDi.h"

namespace rate_stdi {

inline double &opt(Option &o, int i) { return o.OptionParams[i].Vvalue.V_DOUBLE; }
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
  opt(o, STDI_OPTION_MATURITY) = maturity;
  opt(o, STDI_CONTRACT_MATURITY) = contract;
  opt(o, STDI_FIRST_RESET_DATE) = first_reset;
  opt(o, STDI_RESET_PERIOD) = period;
  opt(o, STDI_STRIKE) = rate;
  opt(o, STDI_NOMINAL_VALUE) = nominal;
}

struct MethodRun {
  int status;
  double price;
};

// Runs a method at its defaults, or with the given step count.
inline MethodRun run(PricingMethod &met, Option &o, VAR *model_params, long steps = 0) {
  met.init = 0;
  met.Init(&met, &o);
  if (steps > 0) {
    if (met.Par[0].Vtype == QUORVEL_COUNTTYPE)
      met.Par[0].Vvalue.V_LONG = steps;
    else
      met.Par[0].Vvalue.V_INT = static_cast<int>(steps);
  }
  met.Res[0].Vvalue.V_DOUBLE = -777;
  const int status = met.Compute(o.OptionParams, model_params, &met);
  return {status, met.Res[0].Vvalue.V_DOUBLE};
}

// One row of a method table: name, step parameter (null for none), its type
// and default, the options accepted.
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
    EXPECT_STREQ(m.Res[0].Vname, "Price");
    EXPECT_EQ(m.Res[1].Vtype, 0);
    if (r.param == nullptr) {
      EXPECT_EQ(m.Par[0].Vtype, 0) << r.name;
    } else {
      EXPECT_STREQ(m.Par[0].Vname, r.param);
      EXPECT_EQ(m.Par[0].Vtype, r.type) << r.name;
      EXPECT_EQ(r.type == QUORVEL_COUNTTYPE ? m.Par[0].Vvalue.V_LONG : m.Par[0].Vvalue.V_INT, r.def)
          << r.name;
      EXPECT_EQ(m.Par[1].Vtype, 0);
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
