// The American bond options of every short-rate tree and grid are worth at
// least their immediate exercise today: the payoff of the bond's price on
// the model's curve (a deep in-the-money put on a five-year bond, which is
// worth exercising at once, and a call). The bond's price comes from the
// model's own zero-coupon method (the fitted trees reprice the curve).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"
#include "mod/BLACKKARASINSKI1D/blackkarasinski1d.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/CIR1D/cir1d.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"
#include "mod/CIRPP1D/cirpp1d.h"
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"
#include "mod/HK1D/hk1d.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/HULLWHITE1D/hullwhite1d.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/HULLWHITE1DGENERALIZED/hullwhite1dgeneralized.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/LRSHJM1D/lrshjm1d.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/SG1D/sg1d.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/VASICEK1D/vasicek1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using namespace rate_stdi;

struct Family {
  Model *model;
  Pricing *pricing;
  long tree_steps;  // for the methods with a "TimeStepNumber"
};

const Family kFamilies[] = {
    {&HullWhite1D_model, &HullWhite1D_STDi_pricing, 40},
    {&HullWhite1DGeneralized_model, &HullWhite1DGeneralized_STDi_pricing, 40},
    {&Vasicek1D_model, &Vasicek1D_STDi_pricing, 0},
    {&Cir1D_model, &Cir1D_STDi_pricing, 0},
    {&CirPP1D_model, &CirPP1D_STDi_pricing, 0},
    {&BlackKarasinski1D_model, &BlackKarasinski1D_STDi_pricing, 40},
    {&SG1D_model, &SG1D_STDi_pricing, 40},
    {&LRSHJM1D_model, &LRSHJM1D_STDi_pricing, 40},
    {&HK1D_model, &HK1D_STDi_pricing, 30},
};

class ShortRateAmericanTest : public testing::TestWithParam<Family> {
 protected:
  void SetUp() override {
    Model *m = GetParam().model;
    m->init = 0;
    init_options(m);  // the data directory first: curve paths are built from it
    ASSERT_EQ(m->Init(m), 0);
    init_options(m);
  }
  void TearDown() override { free_quorvel_model(GetParam().model); }

  // Runs a method at its defaults, with a tree's step count (and HK1D's
  // points of its functional forms) reduced to keep the test quick.
  static MethodRun run_method(PricingMethod &met, Option &o) {
    met.init = 0;
    met.Init(&met, &o);
    for (VAR &p : par_entries(met)) {
      const std::string name = p.Vname;
      if (name == "TimeStepNumber" && p.Vtype == QUORVEL_COUNTTYPE && GetParam().tree_steps > 0)
        typed_value<long>(p, "parameter", met.Name) = GetParam().tree_steps;
      if (name.rfind("Parameter for the discretization", 0) == 0)
        typed_value<int>(p, "parameter", met.Name) = 200;
    }
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, GetParam().model->ModelParams, &met);
    return {status, res_value<double>(met, "Price")};
  }

  // P(0, S) from the model's zero-coupon method (a closed form first).
  static double bond_today(double S) {
    PricingMethod *bond = nullptr;
    for (PricingMethod **m = GetParam().pricing->Methods; *m != nullptr; m++)
      if ((*m)->ChkOpt(&STDi_ZeroCouponBond, GetParam().model) == 0 &&
          (bond == nullptr || std::string((*m)->Name).rfind("CF_", 0) == 0))
        bond = *m;
    if (bond == nullptr) {  // HK1D prices no bond: its flat curve
      VAR *p = GetParam().model->ModelParams;
      p[HK1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HK1D_FLAT_CURVE;
      return std::exp(-HK1D_GetYield(p) * S);
    }
    set_dates(STDi_ZeroCouponBond, 0.0, S, 0.0, 0.0, 0.0);
    // A tree on 100 steps (a closed form takes none).
    bond->init = 0;
    bond->Init(bond, &STDi_ZeroCouponBond);
    if (has_par(*bond, "TimeStepNumber")) par_value<long>(*bond, "TimeStepNumber") = 100;
    res_value<double>(*bond, "Price") = -777;
    EXPECT_EQ(bond->Compute(STDi_ZeroCouponBond.OptionParams, GetParam().model->ModelParams, bond),
              0)
        << bond->Name;
    return res_value<double>(*bond, "Price");
  }
};

TEST_P(ShortRateAmericanTest, AmericanBondOptionsAreWorthTheirExerciseToday) {
  const double S = 5.0;
  const double P = bond_today(S);
  ASSERT_TRUE(P > 0.5 && P < 1.0) << P;
  struct Case {
    Option *option;
    double strike, exercise;
  };
  const Case cases[] = {{&STDi_ZeroCouponPutBondAmer, 0.9, 0.9 - P},
                        {&STDi_ZeroCouponCallBondAmer, 0.5, P - 0.5}};
  int priced = 0;
  for (PricingMethod **m = GetParam().pricing->Methods; *m != nullptr; m++)
    for (const Case &c : cases) {
      if ((*m)->ChkOpt(c.option, GetParam().model) != 0) continue;
      set_dates(*c.option, 1.0, S, 0.0, 0.0, 0.0);
      strike(*c.option) = c.strike;
      const MethodRun r = run_method(**m, *c.option);
      ASSERT_EQ(r.status, 0) << (*m)->Name << " " << c.option->Name;
      EXPECT_GE(r.price, c.exercise - 1e-9 * c.exercise)
          << (*m)->Name << " " << c.option->Name << ": below the exercise value by "
          << c.exercise - r.price;
      priced++;
    }
  EXPECT_GT(priced, 0);
}

INSTANTIATE_TEST_SUITE_P(Family, ShortRateAmericanTest, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family> &info) {
                           return std::string(info.param.model->ID);
                         });

}  // namespace
