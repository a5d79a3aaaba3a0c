// The two ALSABR closed forms: exact put-call parity, the put against an
// independent integration over the factor's law written as a mixture of
// gamma laws (absorbed mass included), and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "kova/kova_hyperg.h"
#include "mod/ALSABR11D/ALSABR11D_STD/alsabr11d_std.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "mod/ALSABR21D/ALSABR21D_STD/alsabr21d_std.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

// The law of the factor Z_T with dZ = (delta - c Z) dt + 2 sqrt(Z) dW from
// z0, as a mixture of gamma laws in k z: Poisson weights of the series of
// the Bessel function (of order |nu| when the factor is absorbed at 0, the
// missing weight then being the absorbed mass). Returns E[g(Z_T); Z_T > 0].
double factor_expectation(double z0, double delta, double c, double T,
                          const std::function<double(double)> &g, double *absorbed) {
  const double e = std::exp(-c * T), k = c / (2.0 * (1.0 - e)), lambda = z0 * k * e;
  const double nu = delta / 2.0 - 1.0;
  const bool absorbing = delta < 0.0;
  const double offset = absorbing ? -nu : 0.0;
  double total = 0.0, weights = 0.0;
  for (int j = 0; j < 200; j++) {
    const double w =
        std::exp(-lambda + (j + offset) * std::log(lambda) - std::lgamma(j + offset + 1));
    const double shape = absorbing ? j + 1.0 : j + nu + 1.0;
    // E[g(G/k)], G ~ Gamma(shape), by the trapezoidal rule in log x.
    const int n = 8000;
    const double lo = std::log(1e-80), hi = std::log(shape + 60.0 * std::sqrt(shape) + 60.0);
    const double h = (hi - lo) / n;
    double sum = 0.0;
    for (int i = 0; i <= n; i++) {
      const double x = std::exp(lo + i * h);
      const double density = std::exp((shape - 1.0) * std::log(x) - x - std::lgamma(shape));
      sum += (i == 0 || i == n ? 0.5 : 1.0) * density * x * g(x / k);
    }
    total += w * sum * h;
    weights += w;
    if (j > lambda && w < 1e-17) break;
  }
  if (absorbed != nullptr) *absorbed = 1.0 - weights;
  return total;
}

class Alsabr : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    for (Model *m : {&ALSABR11D_model, &ALSABR21D_model}) {
      m->init = 0;
      m->Init(m);
      for (Option **o = STD_family; *o != nullptr; o++) {
        (*o)->init = 0;
        (*o)->Init(*o, m);
      }
    }
    reset_methods({&ALSABR11D_STD_CF_RogersVeraart1, &ALSABR21D_STD_CF_RogersVeraart2},
                  &STD_CallEuro);
    set_option(100.0, 1.0);
  }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  static double &param(Model &m, const char *label) { return par_value<double>(m, label); }
  static double price(Model &m, PricingMethod &met, Option &o, int *status = nullptr) {
    const int st = met.Compute(o.OptionParams, m.ModelParams, &met);
    if (status != nullptr) *status = st;
    EXPECT_EQ(st, 0);
    return res_value<double>(met, "Price");
  }
};

// Call - Put = S0 exp(-qT) - K exp(-rT), to rounding, on both models over
// strikes, maturities, rates and (for the first) exponents on both sides of
// 1, where the put gains the absorbed mass.
TEST_F(Alsabr, PutCallParityIsExact) {
  struct Case {
    double K, T, div, rate, gamma;
  };
  const Case cases[] = {{100, 1, 0, 10, 1.9},
                        {70, 0.5, 3, 5, 1.9},
                        {140, 2, 2, 0, 1.3},
                        {100, 1, 0, 4, 0.8},
                        {60, 3, 1, 8, 0.5}};
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    const double r = std::log(1 + c.rate / 100), q = std::log(1 + c.div / 100);
    const double forward_gap = 100 * std::exp(-q * c.T) - c.K * std::exp(-r * c.T);
    param(ALSABR11D_model, "Annual Dividend Rate") = c.div;
    param(ALSABR11D_model, "Annual Interest Rate") = c.rate;
    param(ALSABR11D_model, "Gamma Exponent") = c.gamma;
    param(ALSABR11D_model, "Eta") = 0.2;
    param(ALSABR21D_model, "Annual Dividend Rate") = c.div;
    param(ALSABR21D_model, "Annual Interest Rate") = c.rate;
    for (auto [m, met] : {std::pair{&ALSABR11D_model, &ALSABR11D_STD_CF_RogersVeraart1},
                          std::pair{&ALSABR21D_model, &ALSABR21D_STD_CF_RogersVeraart2}}) {
      const double call = price(*m, *met, STD_CallEuro), put = price(*m, *met, STD_PutEuro);
      EXPECT_NEAR(call - put, forward_gap, 1e-11) << m->Name << " K=" << c.K;
      EXPECT_GT(put, 0.0);
      EXPECT_GT(call, 0.0);
    }
  }
}

// The first model's put against the gamma-mixture integration, for an
// exponent above 1 (no absorption) and below 1 (absorbed mass times the
// discounted strike).
TEST_F(Alsabr, FirstModelPutMatchesMixtureOfGammaLaws) {
  struct Case {
    double gamma, eta, z0, K, T;
  };
  const Case cases[] = {{1.9, 0.01, 10, 100, 1}, {1.5, 0.3, 4, 90, 0.5}, {0.8, 0.2, 2, 110, 1}};
  const double r = std::log(1.1);
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    param(ALSABR11D_model, "Gamma Exponent") = c.gamma;
    param(ALSABR11D_model, "Eta") = c.eta;
    param(ALSABR11D_model, "z0") = c.z0;
    const double delta = 2 * (c.gamma - 1) / c.gamma, cc = c.eta * c.eta * (2 - c.gamma) / c.gamma;
    const double S0 = 100, x_scale = S0 / std::pow(c.z0, 1 / c.gamma);
    const double sigma = 2 * c.eta / c.gamma;  // total log-volatility per sqrt(year)
    const double drift = (2 / c.gamma - 1) * c.eta * c.eta * c.T / c.gamma;
    double absorbed = 0;
    const double put = factor_expectation(
        c.z0, delta, cc, c.T,
        [&](double z) {
          // A put on the spot x_scale z^(1/gamma) exp(drift) with strike
          // K exp(-r T) and total volatility sigma sqrt(T).
          const double spot = x_scale * std::pow(z, 1 / c.gamma) * std::exp(drift);
          return kova_bs_put(spot, c.K * std::exp(-r * c.T), c.T, 0, 0, sigma);
        },
        &absorbed);
    const double expected = put + absorbed * c.K * std::exp(-r * c.T);
    EXPECT_NEAR(price(ALSABR11D_model, ALSABR11D_STD_CF_RogersVeraart1, STD_PutEuro), expected,
                1e-7 * c.K)
        << "gamma=" << c.gamma;
    if (c.gamma < 1) {
      EXPECT_GT(absorbed, 0.01);
    }
  }
}

// The second model's put against the gamma-mixture integration, the scale
// function taken from the same special functions.
TEST_F(Alsabr, SecondModelPutMatchesMixtureOfGammaLaws) {
  struct Case {
    double z0, mu2, eta, a1, a2, c1, c2, K, T;
  };
  const Case cases[] = {{0.05, -0.00005, 0.1, 3, 0.5, 1.5, 1.5, 100, 1},
                        {1.0, -0.2, 0.25, 4.5, 1.0, 1.0, 0.5, 90, 2}};
  const double r = std::log(1.1);
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    const NamedValue values[] = {{"Current Date", 0},
                                 {"Spot", 100},
                                 {"z0", c.z0},
                                 {"Annual Dividend Rate", 0},
                                 {"Annual Interest Rate", 10},
                                 {"mu", c.mu2},
                                 {"eta", c.eta},
                                 {"a1", c.a1},
                                 {"a2", c.a2},
                                 {"c1", c.c1},
                                 {"c2", c.c2}};
    for (const NamedValue &v : values) param(ALSABR21D_model, v.name) = v.value;
    auto h = [&](double z) {
      const double alpha = -c.mu2 / c.a2, x = c.a2 * z / 2;
      return c.c1 * kova_sf_hyperg_1F1(alpha, c.a1 / 2, x) +
             c.c2 * kova_sf_hyperg_U(alpha, c.a1 / 2, x);
    };
    const double A0 = 100 / h(c.z0);
    const double put = factor_expectation(
        c.z0, c.a1, c.a2, c.T,
        [&](double z) {
          const double forward = A0 * std::exp(c.mu2 * c.T) * h(z);
          return kova_bs_put(forward, c.K * std::exp(-r * c.T), c.T, 0, 0, c.eta);
        },
        nullptr);
    EXPECT_NEAR(price(ALSABR21D_model, ALSABR21D_STD_CF_RogersVeraart2, STD_PutEuro), put,
                1e-7 * c.K)
        << "z0=" << c.z0;
  }
}

// Only European calls and puts, and only before maturity.
TEST_F(Alsabr, Refusals) {
  for (PricingMethod *m : {&ALSABR11D_STD_CF_RogersVeraart1, &ALSABR21D_STD_CF_RogersVeraart2}) {
    EXPECT_EQ(m->ChkOpt(&STD_CallEuro, nullptr), 0);
    EXPECT_EQ(m->ChkOpt(&STD_PutEuro, nullptr), 0);
    EXPECT_EQ(m->ChkOpt(&STD_CallAmer, nullptr), 1);
  }
  set_option(100, 0.5);
  param(ALSABR11D_model, "Current Date") = 0.5;
  EXPECT_EQ(ALSABR11D_STD_ChkMix(&STD_CallEuro, &ALSABR11D_model), 1);
  param(ALSABR21D_model, "Current Date") = 0.4;
  EXPECT_EQ(ALSABR21D_STD_ChkMix(&STD_PutEuro, &ALSABR21D_model), 0);
}

}  // namespace
