// NIG fast Wiener-Hopf methods: the kit constants and damping forms, the
// American call without dividends against the European Fourier price, the
// American put premium and its convergence in time steps, the first-touch
// digital, knock-outs against the explicit-implicit PIDE prices and the
// refused laws.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Nig1dWh : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(NIG1D_model, {STD_family, LIM_family});
  }
  static double &model(const char *label) { return model_par<double>(NIG1D_model, label); }
  static NumFunc_1 *payoff(Option *o) { return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1; }
  using Run = MethodRun;
  // Runs the method with the parameters named set to the given values.
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> pars = {}) {
    return run_named(met, opt, NIG1D_model, pars);
  }
};

// At the defaults (sigma 0.12, theta -0.33, kappa 0.16): alpha, beta,
// delta and both damping forms; the kit's drift is r - q plus the model's
// martingale correction (sqrt(1 - 2 kappa theta - kappa sigma^2) - 1)/kappa.
TEST_F(Nig1dWh, KitConstantsAtTheDefaults) {
  const Nig1dModelInputs in = nig1d_model_inputs(NIG1D_model.ModelParams);
  const NigWhConstants call = nig1d_wh_constants(in, true);
  const NigWhConstants put = nig1d_wh_constants(in, false);
  EXPECT_NEAR(call.alpha, 30.97, 5e-3);
  EXPECT_NEAR(call.beta, -22.92, 5e-3);
  EXPECT_NEAR(call.delta, 0.3, 1e-14);
  EXPECT_EQ(call.xi, -1.0);
  EXPECT_EQ(put.xi, 2.0);
  const double omega = (std::sqrt(in.moment_margin()) - 1.0) / in.kappa;
  EXPECT_NEAR(call.mu, in.r - in.q + omega, 1e-12);
  // A light-tailed, nearly symmetric law switches to the half-way forms.
  Nig1dModelInputs wide = in;
  wide.sigma = 2.0;
  wide.theta = 0.0;
  wide.kappa = 1.0;
  const NigWhConstants w = nig1d_wh_constants(wide, true);
  ASSERT_LT(w.alpha + w.beta, 1.0);
  EXPECT_DOUBLE_EQ(w.xi, -(w.alpha + w.beta) / 2);
  EXPECT_DOUBLE_EQ(nig1d_wh_constants(wide, false).xi, (1.0 - (w.beta - w.alpha)) / 2);
}

// Without dividends an American call is the European call (Fourier
// price): the error falls at first order as the time steps grow (measured
// 0.073, 0.019, 0.005 at 100, 400, 1600 steps). The American put lies
// above the European put and settles as the time steps grow.
TEST_F(Nig1dWh, AmericanAgainstEuropeanAndConvergence) {
  const double euro_call = run(NIG1D_STD_AP_CarrNIG, &STD_CallEuro).price;
  double last_error = 1.0;
  for (double steps : {100.0, 400.0, 1600.0}) {
    const Run c = run(NIG1D_STD_AP_fastwhamer_nig, &STD_CallAmer,
                      {{"Scale of logprice range", 2.0},
                       {"Space Discretization Step", 0.01},
                       {"TimeStepNumber", steps}});
    ASSERT_EQ(c.status, 0);
    const double error = std::fabs(c.price - euro_call);
    EXPECT_LT(error, last_error / 3) << steps;
    last_error = error;
  }
  EXPECT_LT(last_error, 6e-3);

  const double euro_put = run(NIG1D_STD_AP_CarrNIG, &STD_PutEuro).price;
  double prev = 0.0, prev_gap = 1e9;
  for (double steps : {50.0, 100.0, 200.0, 400.0}) {
    const Run p = run(NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer,
                      {{"Scale of logprice range", 2.0},
                       {"Space Discretization Step", 0.005},
                       {"TimeStepNumber", steps}});
    ASSERT_EQ(p.status, 0);
    EXPECT_GT(p.price, euro_put) << steps;
    EXPECT_LT(p.delta, 0.0);
    if (prev != 0.0) {
      const double gap = std::fabs(p.price - prev);
      EXPECT_LT(gap, 0.7 * prev_gap) << steps;
      prev_gap = gap;
    }
    prev = p.price;
  }
}

// The American put at the method's defaults (600 steps, step 0.01) against
// independent prices. Without interest it is never exercised early and is
// the European Fourier put. At the model's defaults the converged put is
// 4.5142: the centred finite differences give 4.5047, 4.5108, 4.5130 and
// 4.5138 at space steps 0.001 to 0.000125, the multinomial tree 4.4926,
// 4.5013, 4.5076 and 4.5109 at 50 to 400 steps, and the Wiener-Hopf prices
// at finer grids extrapolated in the time step agree. The implicit time step
// errs at first order; with the mean of the jumps left to it as well, the
// error was 0.03 at the defaults (put 4.5459; 0.024 above the European put
// without interest).
TEST_F(Nig1dWh, AmericanPutAtTheDefaultsAgainstIndependentPrices) {
  const Run put = run(NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer);
  ASSERT_EQ(put.status, 0);
  EXPECT_NEAR(put.price, 4.5142, 5e-3);
  const Run fd =
      run(NIG1D_STD_FD_ImpExp, &STD_PutAmer,
          {{"Space Discretization Step", 0.0005}, {"TimeStepNumber", 400}, {"Explicit Part", 2}});
  ASSERT_EQ(fd.status, 0);
  EXPECT_NEAR(put.price, fd.price, 1e-2);
  EXPECT_NEAR(put.delta, fd.delta, 2e-3);

  model("Annual Interest Rate") = 0.0;
  for (double K : {90.0, 100.0, 110.0}) {
    payoff(&STD_PutAmer)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    payoff(&STD_PutEuro)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    const Run american = run(NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer);
    const Run european = run(NIG1D_STD_AP_CarrNIG, &STD_PutEuro);
    ASSERT_EQ(american.status, 0) << K;
    EXPECT_NEAR(american.price, european.price, 2e-3) << K;
    EXPECT_NEAR(american.delta, european.delta, 2e-3) << K;
  }
}

// The first-touch digital: worth its rebate at once at or above the
// strike; below it, a value between 0 and the rebate that falls as the
// strike moves away.
TEST_F(Nig1dWh, FirstTouchDigital) {
  NumFunc_1 *pay = payoff(&STD_DigitAmer);
  pay->Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE = 1.0;
  const double strikes[] = {100.0, 105.0, 110.0, 130.0};
  double prev = 2.0;
  for (double K : strikes) {
    pay->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    const Run r = run(NIG1D_STD_AP_fastwhamerdig_nig, &STD_DigitAmer,
                      {{"Scale of logprice range", 2.0},
                       {"Space Discretization Step", 0.005},
                       {"TimeStepNumber", 100}});
    ASSERT_EQ(r.status, 0) << K;
    if (K == 100.0) {
      EXPECT_EQ(r.price, 1.0);
      EXPECT_EQ(r.delta, 0.0);
    } else {
      EXPECT_GT(r.price, 0.0) << K;
      EXPECT_LT(r.price, prev) << K;
    }
    prev = r.price;
  }
}

// Knock-outs: the Wiener-Hopf prices of a down-and-out call (barrier 90)
// and an up-and-out put (barrier 115) settle as the time steps grow, and
// agree with the explicit-implicit PIDE prices of the same options within
// the two schemes' discretisation errors (measured at the default grids for
// the call: 11.889 with 100 Wiener-Hopf steps, 11.828 with 400, 11.812 with
// 1600). The PIDE runs with the centred jump drift: at the step 0.002 of
// this test the one-sided drift errs by about 1% (the put 2.899 against
// 2.865).
TEST_F(Nig1dWh, KnockOutsAgreeWithThePide) {
  struct Case {
    PricingMethod *fd;
    Option *opt;
    double L;
  };
  const Case cases[] = {{&NIG1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, 90.0},
                        {&NIG1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, 115.0}};
  for (const Case &c : cases) {
    limit(c.opt) = c.L;
    rebate(c.opt) = 0.0;
    const Run wh100 = run(NIG1D_LIM_AP_fastwhdownout_nig, c.opt,
                          {{"Scale of logprice range", 2.0},
                           {"Space Discretization Step", 0.002},
                           {"TimeStepNumber", 100}});
    const Run wh400 = run(NIG1D_LIM_AP_fastwhdownout_nig, c.opt,
                          {{"Scale of logprice range", 2.0},
                           {"Space Discretization Step", 0.002},
                           {"TimeStepNumber", 400}});
    const Run wh = run(NIG1D_LIM_AP_fastwhdownout_nig, c.opt,
                       {{"Scale of logprice range", 2.0},
                        {"Space Discretization Step", 0.002},
                        {"TimeStepNumber", 1600}});
    const Run fd =
        run(*c.fd, c.opt,
            {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 200}, {"Explicit Part", 2}});
    ASSERT_EQ(wh.status, 0) << c.opt->Name;
    ASSERT_EQ(fd.status, 0) << c.opt->Name;
    EXPECT_GT(wh.price, 0.5) << c.opt->Name;
    EXPECT_LT(std::fabs(wh.price - wh400.price), std::fabs(wh400.price - wh100.price) / 3)
        << c.opt->Name;
    EXPECT_NEAR(wh.price, fd.price, 0.03) << c.opt->Name;
  }
  EXPECT_EQ(NIG1D_LIM_AP_fastwhdownout_nig.ChkOpt(&LIM_PutUpOutEuro, &NIG1D_model), 0);
  EXPECT_NE(NIG1D_LIM_AP_fastwhdownout_nig.ChkOpt(&LIM_CallDownInEuro, &NIG1D_model), 0);
  EXPECT_NE(NIG1D_LIM_AP_fastwhdownout_nig.ChkOpt(&LIM_ParisianCallDownOutEuro, &NIG1D_model), 0);
}

// No exponential moment, or a spot the grid does not reach: an error index
// and the results untouched.
TEST_F(Nig1dWh, RefusedInputs) {
  struct Case {
    const char *what;
    PricingMethod *met;
    Option *opt;
    double kappa, theta, scale;
  };
  const Case cases[] = {
      {"no moment", &NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer, 5.0, 0.2, 2.0},
      {"no moment", &NIG1D_STD_AP_fastwhamerdig_nig, &STD_DigitAmer, 5.0, 0.2, 2.0},
      {"no moment", &NIG1D_LIM_AP_fastwhdownout_nig, &LIM_CallDownOutEuro, 5.0, 0.2, 2.0},
      {"spot out of reach", &NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer, 0.16, -0.33, 0.1},
  };
  for (const Case &c : cases) {
    model("Kappa") = c.kappa;
    model("Theta") = c.theta;
    payoff(&STD_PutAmer)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 150.0;
    const Run r = run(*c.met, c.opt, {{"Scale of logprice range", c.scale}});
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.what << " " << c.met->Name;
    EXPECT_EQ(r.price, -777) << c.what << " " << c.met->Name;
  }
}

}  // namespace
