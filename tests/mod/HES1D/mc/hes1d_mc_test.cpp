// The Heston Monte Carlo methods against Heston's formula, their shared
// estimators, reproducibility, and the pieces each scheme is built from.
#include <cmath>
#include <cstring>
#include <string>

#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

class Hes1dMc : public Hes1dHarness {
 protected:
  static void set_par(PricingMethod &m, const char *name, double v) {
    for (int i = 0; m.Par[i].Vname != nullptr; i++) {
      if (std::strcmp(m.Par[i].Vname, name) != 0) continue;
      VAR &p = m.Par[i];
      if (p.Vtype == QUORVEL_REALTYPE)
        p.Vvalue.V_DOUBLE = v;
      else if (p.Vtype == QUORVEL_COUNTTYPE)
        p.Vvalue.V_LONG = static_cast<long>(v);
      else
        p.Vvalue.V_INT = static_cast<int>(v);
      return;
    }
    ADD_FAILURE() << "no parameter " << name << " in " << m.Name;
  }
  static double res(PricingMethod &m, const char *name) {
    for (int i = 0; m.Res[i].Vname != nullptr; i++)
      if (std::strcmp(m.Res[i].Vname, name) == 0) return m.Res[i].Vvalue.V_DOUBLE;
    ADD_FAILURE() << "no result " << name << " in " << m.Name;
    return NAN;
  }
  static bool has_res(PricingMethod &m, const char *name) {
    for (int i = 0; m.Res[i].Vname != nullptr; i++)
      if (std::strcmp(m.Res[i].Vname, name) == 0) return true;
    return false;
  }
};

struct Setting {
  const char *name;
  double value;
};

struct AccuracyCase {
  PricingMethod *m;
  Setting s[3];
};

// Every method on the call and the put at the model's defaults, with modest
// path counts and enough steps that the scheme's bias is well below the
// error: the price within 4 reported errors of Heston's formula; where a
// delta is reported, within 4 of its errors of the formula's delta, and
// negative for the put.
TEST_F(Hes1dMc, PricesAndDeltasMatchTheClosedForm) {
  const AccuracyCase cases[] = {
      {&HES1D_STD_MC_Alfonsi_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Alfonsi_Heston,
       {{"N iterations", 4000}, {"TimeStepNumber", 10}, {"Cir Order", 1}}},
      {&HES1D_STD_MC_BaldiPisani_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Andersen_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Lord_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 50}}},
      {&HES1D_STD_MC_KahlJackel_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 50}}},
      {&HES1D_STD_MC_Zhu_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 50}}},
      {&HES1D_STD_MC_BroadieKaya_Heston, {{"N iterations", 1000}}},
      {&HES1D_STD_MC_Smith_Heston, {{"N iterations", 2000}}},
      {&HES1D_STD_MC_Pelsser_Heston, {{"N iterations", 4000}}},
      {&HES1D_STD_MC_TseWan, {{"N iterations", 4000}}},
      {&HES1D_STD_MC_Multilevel, {{"TimeStepNumber finest level", 16}}},
      {&HES1D_STD_MC_RobbinsMonro_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 20}}},
      {&HES1D_STD_MC_TwoLevel_ImportanceSampling, {{"TimeStepNumber", 16}}},
      {&HES1D_STD_MC_AlgerbiJourdain, {{"Error", 0.05}}},
      {&HES1D_STD_MC_GlassermanKim_Heston, {{"N iterations", 2000}}},
      {&HES1D_STD_MC_GlassermanKimMod_Heston, {{"N iterations", 2000}}},
      {&HES1D_STD_MC_Joshi, {{"N iterations", 2000}}},
  };
  double cf[2], cfd[2];
  {
    const Run c = run(HES1D_STD_CF_CallHeston, &STD_CallEuro);
    const Run p = run(HES1D_STD_CF_PutHeston, &STD_PutEuro);
    cf[0] = c.price, cfd[0] = c.delta, cf[1] = p.price, cfd[1] = p.delta;
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.m->Name);
    for (const Setting &s : c.s)
      if (s.name != nullptr) set_par(*c.m, s.name, s.value);
    for (int k = 0; k < 2; k++) {
      Option *opt = k == 0 ? &STD_CallEuro : &STD_PutEuro;
      SCOPED_TRACE(opt->Name);
      const Run r = run(*c.m, opt);
      ASSERT_EQ(r.status, 0);
      const double err = has_res(*c.m, "Error Price") ? res(*c.m, "Error Price")
                         : has_res(*c.m, "Std_dev")
                             ? res(*c.m, "Std_dev")
                             : (res(*c.m, "Sup Price") - res(*c.m, "Inf Price")) / (2 * 1.959964);
      EXPECT_GT(err, 0.0);
      EXPECT_NEAR(r.price, cf[k], 4 * err);
      if (has_res(*c.m, "Error Delta")) {
        EXPECT_NEAR(r.delta, cfd[k], 4 * res(*c.m, "Error Delta"));
        if (k == 1) EXPECT_LT(r.delta, 0.0);
      }
    }
    c.m->init = 0;
    c.m->Init(c.m, &STD_CallEuro);
  }
}

}  // namespace
