// Bates closed forms and Fourier pricers: against the Heston closed form
// without jumps, against a mixture of Heston prices over the jumps, against
// each other and the single-integral form, put-call parity, and the branch
// of the logarithm at long maturities.
#include <cmath>
#include <string>

#include "common/math/stochastic_vol/levy_diffusion.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

using Merhes1dClosedForms = Merhes1dHarness;

struct Case {
  Merhes1dHarness::Params p;
  double K, T;
  double call;  // reference price (tools/references/bates_reference.py, 30 digits)
};

// Jumps down and up, rare and frequent, correlation of both signs, short
// and long maturities, strikes in and out of the money, with dividends.
const Case kCases[] = {
    {{100, 0.0953, 0.0, 0.01, 2.0, 0.01, 0.2, 0.5, 0.1, 0.0, 0.16}, 100, 1.0, 10.6093175888142},
    {{100, 0.05, 0.02, 0.04, 1.5, 0.05, 0.4, -0.7, 0.5, -0.1, 0.04}, 90, 0.5, 14.1095082567187},
    {{100, 0.03, 0.01, 0.09, 3.0, 0.04, 0.6, -0.3, 2.0, 0.05, 0.01}, 115, 2.0, 10.7461901171658},
    {{80, 0.02, 0.0, 0.02, 1.0, 0.03, 0.3, 0.2, 0.3, -0.2, 0.09}, 85, 0.25, 1.19639185512156},
};

svj_params svj_of(const Case &c, double phi, int type_f) {
  const auto &p = c.p;
  return svj_params{phi,     type_f, p.S,  c.K, c.T,      p.r, p.q,           1, p.kappa, p.theta,
                    p.sigma, p.rho,  p.V0, 1,   p.lambda, p.m, std::sqrt(p.v)};
}

// Bates call as the Poisson mixture, over the number n of jumps and the
// normal total jump J ~ N(n m, n v), of Heston calls (HES1D's closed form)
// from the spot S e^(J - lambda kbar T): the jumps are independent of the
// Heston part. The normal law is integrated by the trapezoid rule over
// +-8 standard deviations.
double heston_mixture_call(const Case &c) {
  const auto &p = c.p;
  const double kbar = std::exp(p.m + p.v / 2) - 1, L = p.lambda * c.T;
  double sum = 0;
  for (int n = 0; n < 60; n++) {
    const double w = std::exp(-L + n * std::log(L) - std::lgamma(n + 1.0));
    if (n > L && w < 1e-11) break;
    const double mean = n * p.m - p.lambda * kbar * c.T, sd = std::sqrt(n * p.v);
    auto heston = [&](double J) {
      double price = 0, delta = 0;
      EXPECT_EQ(CFCallHeston({.S = p.S * std::exp(J),
                              .K = c.K,
                              .T = c.T,
                              .r = p.r,
                              .divid = p.q,
                              .v = p.V0,
                              .kappa = p.kappa,
                              .theta = p.theta,
                              .sigma = p.sigma,
                              .rho = p.rho},
                             &price, &delta),
                0);
      return price;
    };
    if (sd == 0) {
      sum += w * heston(mean);
      continue;
    }
    const int N = 64;
    const double h = 16.0 / N;
    double inner = 0;
    for (int i = 0; i <= N; i++) {
      const double x = -8.0 + i * h;
      const double weight = (i == 0 || i == N) ? 0.5 : 1.0;
      inner += weight * std::exp(-x * x / 2) * heston(mean + sd * x);
    }
    sum += w * inner * h / std::sqrt(2 * M_PI);
  }
  return sum;
}

TEST_F(Merhes1dClosedForms, ZeroVolatilityOfVarianceIsRefusedByEveryClosedForm) {
  model("Volatility of Variance") = 0;
  for (PricingMethod *met :
       {&MERHES1D_STD_CF_CallMertonHeston, &MERHES1D_STD_CF_PutMertonHeston,
        &MERHES1D_STD_CF_CarrMertonHeston, &MERHES1D_STD_CF_AttariMertonHeston}) {
    std::string out;
    const Run r = run_quiet(
        *met, met == &MERHES1D_STD_CF_PutMertonHeston ? &STD_PutEuro : &STD_CallEuro, &out);
    EXPECT_EQ(r.status, 1) << met->Name;
    EXPECT_EQ(out, "BLACK-SHOLES MODEL\n\n\n") << met->Name;
    EXPECT_EQ(r.price(), -777) << met->Name;
  }
}

TEST_F(Merhes1dClosedForms, InputsNoMethodCanPriceAreRefused) {
  struct Bad {
    const char *label;
    double value;
  };
  const Bad bad[] = {
      {"Lambda", -0.1}, {"Variance of Jumps", -0.01}, {"Rho", 1.2}, {"Current Variance", -0.01}};
  for (const Bad &b : bad) {
    SetUp();
    model(b.label) = b.value;
    for (PricingMethod *met : {&MERHES1D_STD_CF_CallMertonHeston, &MERHES1D_STD_CF_CarrMertonHeston,
                               &MERHES1D_STD_MC_Alfonsi_Bates}) {
      std::string out;
      EXPECT_EQ(run_quiet(*met, &STD_CallEuro, &out).status, COMPUTATION_FAILED)
          << met->Name << " " << b.label;
      EXPECT_FALSE(out.empty());
    }
  }
  svj_params p = svj_of(kCases[0], 1, 3);
  double price = -777, delta = -777;
  testing::internal::CaptureStdout();
  EXPECT_EQ(calc_price_svj(&p, &price, &delta), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("type_f inconnu"), std::string::npos);
  EXPECT_EQ(price, -777);
}

TEST_F(Merhes1dClosedForms, WithoutJumpsTheCallIsHestons) {
  for (Case c : kCases) {
    c.p.lambda = 0;
    set_model(c.p);
    set_option(c.K, c.T);
    double hp = 0, hd = 0;
    ASSERT_EQ(CFCallHeston({.S = c.p.S,
                            .K = c.K,
                            .T = c.T,
                            .r = c.p.r,
                            .divid = c.p.q,
                            .v = c.p.V0,
                            .kappa = c.p.kappa,
                            .theta = c.p.theta,
                            .sigma = c.p.sigma,
                            .rho = c.p.rho},
                           &hp, &hd),
              0);
    const Run r = run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price(), hp, 1e-8) << c.K << " " << c.T;
    EXPECT_NEAR(r.delta(), hd, 1e-8) << c.K << " " << c.T;
  }
}

TEST_F(Merhes1dClosedForms, CallMatchesAHighPrecisionReference) {
  for (const Case &c : kCases) {
    set_model(c.p);
    set_option(c.K, c.T);
    const Run r = run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price(), c.call, 1e-8) << c.K << " " << c.T;
  }
}

// The mixture is as accurate as HES1D's closed form far from the money
// (a few 1e-6); an error in the jump term or its compensator is far larger.
TEST_F(Merhes1dClosedForms, CallIsTheMixtureOfHestonCallsOverTheJumps) {
  for (const Case &c : {kCases[1]}) {
    set_model(c.p);
    set_option(c.K, c.T);
    const Run r = run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price(), heston_mixture_call(c), 5e-6) << c.K << " " << c.T;
  }
  // Jumps of a fixed size (no jump variance).
  Case fixed = kCases[1];
  fixed.p.v = 0;
  set_model(fixed.p);
  set_option(fixed.K, fixed.T);
  const Run r = run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price(), heston_mixture_call(fixed), 5e-6);
}

// The Fourier kits are accurate to a few 1e-6 (1e-6 at the model's
// defaults); the closed forms to 1e-8.
TEST_F(Merhes1dClosedForms, FourMethodsAgreeAndSatisfyParity) {
  for (const Case &c : kCases) {
    set_model(c.p);
    set_option(c.K, c.T);
    const Run call = run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro);
    const Run put = run(MERHES1D_STD_CF_PutMertonHeston, &STD_PutEuro);
    const Run carr_c = run(MERHES1D_STD_CF_CarrMertonHeston, &STD_CallEuro);
    const Run carr_p = run(MERHES1D_STD_CF_CarrMertonHeston, &STD_PutEuro);
    const Run att_c = run(MERHES1D_STD_CF_AttariMertonHeston, &STD_CallEuro);
    const Run att_p = run(MERHES1D_STD_CF_AttariMertonHeston, &STD_PutEuro);
    for (const Run *r : {&call, &put, &carr_c, &carr_p, &att_c, &att_p}) ASSERT_EQ(r->status, 0);
    const double fwd = c.p.S * std::exp(-c.p.q * c.T) - c.K * std::exp(-c.p.r * c.T);
    const Run *calls[] = {&call, &carr_c, &att_c}, *puts[] = {&put, &carr_p, &att_p};
    const double tol = &c == &kCases[0] ? 1e-6 : 1e-5;
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(calls[i]->price(), call.price(), tol) << i << " " << c.K;
      EXPECT_NEAR(puts[i]->price(), put.price(), tol) << i << " " << c.K;
      EXPECT_NEAR(calls[i]->price() - puts[i]->price(), fwd, 1e-6) << i << " " << c.K;
      EXPECT_NEAR(calls[i]->delta() - puts[i]->delta(), std::exp(-c.p.q * c.T), 1e-6) << i;
    }
    EXPECT_NEAR(carr_c.delta(), call.delta(), tol);
    EXPECT_NEAR(att_p.delta(), put.delta(), tol);
    EXPECT_LE(put.delta(), 0.0);
  }
}

TEST_F(Merhes1dClosedForms, SingleIntegralFormMatchesTheTwoProbabilities) {
  for (const Case &c : kCases)
    for (double phi : {1.0, -1.0}) {
      const svj_params two = svj_of(c, phi, 1), one = svj_of(c, phi, 2);
      double p1 = 0, d1 = 0, p2 = 0, d2 = 0;
      ASSERT_EQ(calc_price_svj(&two, &p1, &d1), 0);
      ASSERT_EQ(calc_price_svj(&one, &p2, &d2), 0);
      EXPECT_NEAR(p2, p1, 1e-7) << c.K << " " << phi;
      EXPECT_NEAR(d2, d1, 1e-7) << c.K << " " << phi;
    }
}

// Over ten years with a large volatility of variance the integrand varies
// over a fraction of a unit near 0, which one 10-point rule per ten units
// does not resolve (8e-3 off at sigma = 1.5); the sub-intervals are halved
// until two sums agree.
TEST_F(Merhes1dClosedForms, LongMaturitiesWithLargeVolatilityOfVariance) {
  struct Long {
    double sigma, rho, lambda, call;  // reference call, tools/references/bates_reference.py
  };
  const Long cases[] = {{1.0, -0.5, 0.0, 45.4418693735503},
                        {1.0, 0.5, 0.0, 43.6420459137},
                        {1.5, -0.5, 0.1, 45.6695625616424},
                        {1.5, 0.5, 0.1, 44.0501059285654}};
  for (const Long &l : cases) {
    const Params p{100, 0.05, 0.0, 0.04, 2.0, 0.04, l.sigma, l.rho, l.lambda, -0.05, 0.04};
    set_model(p);
    set_option(100, 10);
    const Run cf = run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro);
    const Run put = run(MERHES1D_STD_CF_PutMertonHeston, &STD_PutEuro);
    const Run attari = run(MERHES1D_STD_CF_AttariMertonHeston, &STD_CallEuro);
    ASSERT_EQ(cf.status, 0);
    EXPECT_NEAR(cf.price(), l.call, 1e-8) << l.sigma << " " << l.rho;
    EXPECT_NEAR(cf.price() - put.price(), 100 - 100 * std::exp(-0.5), 1e-8);
    EXPECT_NEAR(attari.price(), l.call, 1e-5) << l.sigma << " " << l.rho;
    if (l.lambda == 0) {
      double hp = 0, hd = 0;
      ASSERT_EQ(CFCallHeston({.S = 100,
                              .K = 100,
                              .T = 10,
                              .r = p.r,
                              .divid = p.q,
                              .v = p.V0,
                              .kappa = p.kappa,
                              .theta = p.theta,
                              .sigma = l.sigma,
                              .rho = l.rho},
                             &hp, &hd),
                0);
      EXPECT_NEAR(cf.price(), hp, 1e-6) << l.sigma << " " << l.rho;
    }
    // With a positive correlation the moments that the Carr-Madan contour
    // needs (order 2.25 with its margin) are infinite before ten years:
    // refused rather than priced wrong (43.54 against 43.64 at sigma = 1,
    // 35.5 against 44.1 at sigma = 1.5).
    std::string out;
    const Run carr = run_quiet(MERHES1D_STD_CF_CarrMertonHeston, &STD_CallEuro, &out);
    if (l.rho > 0) {
      EXPECT_EQ(carr.status, COMPUTATION_FAILED);
      EXPECT_NE(out.find("Carr-Madan"), std::string::npos);
      EXPECT_EQ(carr.price(), -777);
    } else {
      ASSERT_EQ(carr.status, 0);
      EXPECT_NEAR(carr.price(), l.call, 1e-5) << l.sigma;
    }
  }
}

// The explosion time against a Runge-Kutta integration of the Riccati
// equation of E[S^p]: B' = sigma^2/2 B^2 + (rho sigma p - kappa) B +
// (p^2 - p)/2 from B(0) = 0, run until B passes 1e8.
TEST_F(Merhes1dClosedForms, MomentExplosionTimeMatchesTheRiccatiEquation) {
  struct Moment {
    double p, kappa, sigma, rho;
  };
  const Moment cases[] = {{1.75, 2.0, 1.5, 0.5},   // discriminant < 0, b > 0
                          {1.75, 2.0, 1.0, -0.5},  // discriminant < 0, b < 0
                          {3.0, 0.5, 0.5, 0.9},    // discriminant > 0, b > 0
                          {1.75, 2.0, 0.2, 0.5}};  // never
  for (const Moment &c : cases) {
    const double b = c.rho * c.sigma * c.p - c.kappa, q = (c.p * c.p - c.p) / 2;
    auto f = [&](double B) { return c.sigma * c.sigma / 2 * B * B + b * B + q; };
    double B = 0, t = 0;
    const double h = 1e-4;
    while (B < 1e8 && t < 200) {
      // Smaller steps as B grows, so that the blow-up is followed.
      const double dt = std::fmin(h, 0.01 / (1 + std::fabs(f(B))) * (1 + B));
      const double k1 = f(B), k2 = f(B + dt / 2 * k1), k3 = f(B + dt / 2 * k2), k4 = f(B + dt * k3);
      B += dt / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
      t += dt;
    }
    const double T = heston_moment_explosion_time(c.p, c.kappa, c.sigma, c.rho);
    if (t >= 200)
      EXPECT_TRUE(std::isinf(T)) << c.p << " " << c.sigma << " " << c.rho;
    else
      EXPECT_NEAR(T, t, 1e-3 * t) << c.p << " " << c.sigma << " " << c.rho;
  }
}

TEST_F(Merhes1dClosedForms, StandaloneFormsUseContinuousRatesAsGiven) {
  const Case &c = kCases[1];
  strike(&STD_CallEuro) = c.K;
  NumFunc_1 *payoff = STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  double cp = 0, cd = 0, pp = 0, pd = 0;
  const auto &p = c.p;
  ASSERT_EQ(CFCallMertonHeston(payoff, inputs(p), c.T, &cp, &cd), 0);
  ASSERT_EQ(CFPutMertonHeston(payoff, inputs(p), c.T, &pp, &pd), 0);
  set_model(p);
  set_option(c.K, c.T);
  EXPECT_NEAR(cp, run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro).price(), 1e-10);
  EXPECT_NEAR(pp, run(MERHES1D_STD_CF_PutMertonHeston, &STD_PutEuro).price(), 1e-10);
}

}  // namespace
