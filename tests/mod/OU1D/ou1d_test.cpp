// The Bermudan Fourier-cosine put of OU1D: one date gives the model's
// European put in closed form, more dates never lower the price, a nearly
// Brownian log-price matches a binomial Bermudan put, and the date count is
// refused below 1 and not bounded above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "mod/OU1D/OU1D_STD/ou1d_std.h"
#include "mod/OU1D/ou1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

Ou1dInputs defaults() { return {100.0, 100.0, 1.0, std::log(1.1), 0.301, 0.334, 100.0, 1.0, 1.0}; }

double price(const Ou1dInputs &in, int M) {
  double p = NAN;
  EXPECT_EQ(ou1d_bermudan_put(in, M, &p), 0);
  return p;
}

// e^{-rT} E[(K - S_T)+] with ln S_T normal: mean ln f(T) + (ln S0 - ln f(0))
// e^{-kT}, variance sigma^2 (1 - e^{-2kT})/(2k).
double european_put(const Ou1dInputs &in) {
  const double f0 = in.a1, fT = in.a1 + in.a2 * std::sin(in.a3 * in.T);
  const double mu = std::log(fT) + (std::log(in.S0) - std::log(f0)) * std::exp(-in.kappa * in.T);
  const double v =
      in.sigma * in.sigma * (1.0 - std::exp(-2.0 * in.kappa * in.T)) / (2.0 * in.kappa);
  const double d2 = (mu - std::log(in.K)) / std::sqrt(v), d1 = d2 + std::sqrt(v);
  return std::exp(-in.r * in.T) * (in.K * cdf_nor(-d2) - std::exp(mu + 0.5 * v) * cdf_nor(-d1));
}

TEST(Ou1dCosine, OneDateGivesTheEuropeanPut) {
  std::vector<Ou1dInputs> cases;
  cases.push_back(defaults());
  Ou1dInputs c = defaults();
  c.K = 90.0, c.T = 2.0, c.kappa = 1.5, c.a2 = 10.0, c.a3 = 3.0;
  cases.push_back(c);
  c = defaults();
  c.S0 = 80.0, c.K = 95.0, c.T = 0.25, c.sigma = 0.6, c.r = 0.0;
  cases.push_back(c);
  c = defaults();
  c.S0 = 30.0, c.K = 30.0, c.a1 = 40.0, c.a2 = 5.0, c.T = 3.0, c.kappa = 0.05;
  cases.push_back(c);
  for (const Ou1dInputs &in : cases) {
    SCOPED_TRACE(in.K + in.T);
    EXPECT_NEAR(price(in, 1), european_put(in), 1e-7 * in.K);
  }
}

TEST(Ou1dCosine, MoreDatesNeverLowerThePrice) {
  const Ou1dInputs in = defaults();
  double last = price(in, 1);
  for (int M : {2, 4, 10, 25, 50, 100}) {
    const double p = price(in, M);
    EXPECT_GE(p, last - 1e-6 * in.K) << M;
    last = p;
  }
  EXPECT_GT(last, price(in, 1));
}

// A Bermudan put on S = S0 exp(sigma W) (no drift in ln S), discounted at
// r, on a binomial tree exercising only at the dates.
double tree_bermudan(double S0, double K, double T, double r, double sigma, int dates, int per) {
  const int n = dates * per;
  const double dt = T / n, u = std::exp(sigma * std::sqrt(dt)), disc = std::exp(-r * dt);
  std::vector<double> V(n + 1);
  for (int i = 0; i <= n; i++) V[i] = std::max(K - S0 * std::pow(u, 2 * i - n), 0.0);
  for (int s = n - 1; s >= 0; s--) {
    for (int i = 0; i <= s; i++) {
      V[i] = disc * 0.5 * (V[i] + V[i + 1]);
      if (s > 0 && s % per == 0) V[i] = std::max(V[i], K - S0 * std::pow(u, 2 * i - s));
    }
  }
  return V[0];
}

TEST(Ou1dCosine, WithoutReversionMatchesABinomialBermudanPut) {
  // A vanishing speed and a flat level leave ln S a Brownian motion.
  Ou1dInputs in = defaults();
  in.kappa = 1e-9, in.a2 = 0.0, in.sigma = 0.3, in.r = 0.08, in.T = 1.0;
  for (double K : {90.0, 100.0, 115.0}) {
    in.K = K;
    EXPECT_NEAR(price(in, 10), tree_bermudan(in.S0, K, in.T, in.r, in.sigma, 10, 400), 1e-2) << K;
  }
}

TEST(Ou1dCosine, DateCountRefusedBelowOneAndUnboundedAbove) {
  InitErrorMsg();
  double p = 0.0;
  EXPECT_EQ(ou1d_bermudan_put(defaults(), 0, &p), UNTREATED_CASE);
  EXPECT_EQ(ou1d_bermudan_put(defaults(), -3, &p), UNTREATED_CASE);
  // More dates than a fixed table of 128 would hold.
  EXPECT_GE(price(defaults(), 300), price(defaults(), 100) - 1e-4);
}

TEST(Ou1dRecords, OfferedForTheAmericanPutAlone) {
  OU1D_model.init = 0;
  OU1D_Init(&OU1D_model);
  EXPECT_STREQ(OU1D_model.HelpDocName, "OU1D");
  for (Option **o = STD_family; *o != nullptr; o++)
    EXPECT_EQ(OU1D_STD_AP_FOURIERCOSINE_OU.ChkOpt(*o, &OU1D_model), (*o == &STD_PutAmer) ? 0 : 1)
        << (*o)->Name;
  OU1D_STD_AP_FOURIERCOSINE_OU.init = 0;
  OU1D_STD_AP_FOURIERCOSINE_OU.Init(&OU1D_STD_AP_FOURIERCOSINE_OU, &STD_PutAmer);
  EXPECT_EQ(par_value<int>(OU1D_STD_AP_FOURIERCOSINE_OU, "Bermudan Steps"), 100);
}

}  // namespace
