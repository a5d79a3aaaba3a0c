// Implied intensities, tranche prices and correlations of a homogeneous
// portfolio: closed forms of the default swap, the binomial mean, the
// expected portfolio loss that no correlation changes, round trips through
// quotes made at a known flat correlation, and the intensity mixture.
#include "common/math/credit/base_correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"

namespace {

// 125 names of total notional 1, recovery 40%, five years, 3% rate.
contrat index_contract() { return contrat{125, 0.4, 1.0 / 125, 5, 0.0, 1.0, 0.03}; }

contrat tranche(double Ka, double Kd) {
  contrat c = index_contract();
  c.attach = Ka;
  c.detach = Kd;
  return c;
}

// The five quotes of the type 1 tranche set at a flat factor loading rho.
void flat_quotes(double rho, double lambda, double quotes[5]) {
  const double K[6] = {0.0, 0.03, 0.06, 0.09, 0.12, 0.22};
  for (int k = 0; k < 5; ++k) {
    const contrat t = tranche(K[k], K[k + 1]);
    quotes[k] = spread_CDO(&t, rho, lambda);
  }
}

}  // namespace

TEST(BaseCorrelation, GaussKronrodTableIntegratesPolynomials) {
  // The 21-point Kronrod rule is exact up to degree 31 on [-1, 1].
  for (int degree = 0; degree <= 30; degree += 2) {
    double sum = wgk[11] * (degree == 0 ? 1.0 : 0.0);
    for (int k = 1; k <= 10; ++k) sum += 2 * wgk[k] * std::pow(xgk[k], degree);
    EXPECT_NEAR(sum, 2.0 / (degree + 1), 1e-14) << degree;
  }
}

TEST(BaseCorrelation, DefaultSwapClosedForms) {
  const contrat c = index_contract();
  EXPECT_EQ(spread_CDS(&c, 0.0), 0.0);
  // At lambda = 0 nothing defaults: the value is the spread times the
  // quarterly annuity of the full notional.
  double annuity = 0;
  for (int i = 1; i <= 20; ++i) annuity += 0.25 * std::exp(-0.03 * 0.25 * i);
  annuity *= c.nominal;
  EXPECT_NEAR(prix_contrat_CDS(0.0, 120.0, &c), 120e-4 * annuity, 1e-15);
  // Credit triangle: at r = 0 the annuity is the trapezoidal integral of
  // the survival, so the spread is lambda (1 - R) up to O((lambda dt)^2).
  contrat flat = c;
  flat.rate = 0.0;
  for (double lambda : {0.001, 0.01, 0.05}) {
    const double expected = 1e4 * lambda * (1 - flat.recovery);
    EXPECT_NEAR(spread_CDS(&flat, lambda), expected, expected * lambda * lambda * 0.01) << lambda;
  }
}

TEST(BaseCorrelation, ImpliedIntensitiesInvertTheSpread) {
  const contrat c = index_contract();
  for (double lambda : {0.002, 0.0125, 0.05, 0.2, 0.45}) {
    const double s = spread_CDS(&c, lambda);
    EXPECT_NEAR(intens2(&c, s), lambda, 1e-6) << lambda;
    EXPECT_NEAR(spread_CDS(&c, intens1(&c, s)), s, 1e-3) << lambda;
  }
  // Same sign at both ends of [0, 0.5]: a negative spread, or one beyond
  // the spread at 0.5.
  EXPECT_EQ(intens2(&c, -10.0), 0.0);
  EXPECT_EQ(intens2(&c, spread_CDS(&c, 0.6)), 0.0);
  // A spread whose value vanishes exactly at 0.5 (searched among the
  // neighbours of the par spread there).
  double s = spread_CDS(&c, 0.5);
  for (int k = 0; k < 64 && prix_contrat_CDS(0.5, s, &c) != 0.0; ++k)
    s = std::nextafter(s, prix_contrat_CDS(0.5, s, &c) < 0 ? 1e300 : -1e300);
  ASSERT_EQ(prix_contrat_CDS(0.5, s, &c), 0.0);
  EXPECT_EQ(intens2(&c, s), 0.5);
  // A spread out of reach of intens1's Newton steps.
  EXPECT_EQ(intens1(&c, 1e9), 0.0);
}

TEST(BaseCorrelation, BinomialLossOfTheWholePortfolioIsItsMean) {
  struct Case {
    int n;
    double p;
  } cases[] = {{125, 0.0}, {125, 0.03}, {125, 0.5}, {125, 1.0}, {10, 0.2}, {3000, 0.01}};
  for (const Case &k : cases) {
    contrat c = index_contract();
    c.nb_names = k.n;
    c.detach = k.n * c.nominal * (1 - c.recovery) * 1.5;
    const double mean = k.n * k.p * c.nominal * (1 - c.recovery);
    EXPECT_NEAR(perte(&c, k.p), mean, 1e-12 * (1 + mean)) << k.n << " " << k.p;
  }
  // A tranche loss lies between 0 and the tranche size and adds up over
  // adjacent tranches.
  const contrat low = tranche(0.0, 0.03), high = tranche(0.03, 0.07), both = tranche(0.0, 0.07);
  for (double p : {0.01, 0.05, 0.3}) {
    EXPECT_NEAR(perte(&low, p) + perte(&high, p), perte(&both, p), 1e-15);
    EXPECT_LE(perte(&low, p), 0.03 + 1e-15);
  }
}

TEST(BaseCorrelation, PortfolioLossDoesNotDependOnTheCorrelation) {
  // The expected default count is the unconditional one whatever the
  // factor loading: the whole portfolio's protection leg is the closed form
  // (up to the factor rule on [-4, 4], which loses more as rho grows).
  const contrat all = tranche(0.0, 1.0);
  const double lambda = 0.02, unit = all.nominal * (1 - all.recovery) * all.nb_names;
  double closed = 0;
  for (int i = 1; i <= 20; ++i) {
    const double t0 = 0.25 * (i - 1), t1 = 0.25 * i;
    closed +=
        std::exp(-0.03 * (t0 + t1) / 2) * unit * (std::exp(-lambda * t0) - std::exp(-lambda * t1));
  }
  for (double rho : {0.0, 0.3, 0.6, 0.8})
    EXPECT_NEAR(loss(rho, lambda, &all), closed, 5e-4 * closed) << rho;
  // cond_prob1 at rho = 0 is the unconditional probability.
  EXPECT_NEAR(cond_prob1(0.05, 2.0, 1.3, 0.0), 1 - std::exp(-0.1), 1e-13);
}

TEST(BaseCorrelation, EquityTrancheQuotedUpfrontUpToThreePerCent) {
  const double rho = 0.5, lambda = 0.015, s = 30.0;
  const contrat at = tranche(0.0, 0.03), above = tranche(0.0, 0.0300001);
  const double upfront = 0.03 * at.nominal * at.nb_names * s * 0.01 +
                         0.05 * payment_leg_CDO(rho, lambda, &at) - loss(rho, lambda, &at);
  EXPECT_NEAR(prix_contrat_CDO(s, rho, lambda, &at), upfront, 1e-15);
  const double running =
      s * 1e-4 * payment_leg_CDO(rho, lambda, &above) - loss(rho, lambda, &above);
  EXPECT_NEAR(prix_contrat_CDO(s, rho, lambda, &above), running, 1e-15);
  // Each quote from spread_CDO prices its tranche at 0.
  for (const contrat &t : {at, tranche(0.03, 0.06), tranche(0.12, 0.22)})
    EXPECT_NEAR(prix_contrat_CDO(spread_CDO(&t, rho, lambda), rho, lambda, &t), 0.0, 1e-14);
}

TEST(BaseCorrelation, FlatCorrelationQuotesGiveTheirCorrelationBack) {
  // At a low flat correlation every tranche spread is monotone in rho, so
  // the implied correlations are unique: each must be the flat one.
  const contrat c = index_contract();
  const double s = 60.0, lambda = intens2(&c, s), rho = std::sqrt(0.08);
  double quotes[5];
  flat_quotes(rho, lambda, quotes);
  double compound[5], base[5];
  tranche_correl(&c, quotes, 1, s, compound);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(compound[k], 0.08, 1e-6) << k;
  Base_correl(&c, quotes, 1, s, base);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(base[k], 0.08, 1e-6) << k;
  // Any tranche read off a flat base curve has that correlation (its legs
  // at the intensity of intens1, within 0.001 bp of the spread).
  const contrat mezz = tranche(0.05, 0.10);
  EXPECT_NEAR(rhobase(&mezz, quotes, 1, s), rho, 1e-6);
  const double prot = loss(rho, lambda, &mezz), prem = payment_leg_CDO(rho, lambda, &mezz);
  EXPECT_NEAR(dl_leg_base(&mezz, quotes, 1, s), prot, 1e-4 * prot);
  EXPECT_NEAR(pay_leg_base(&mezz, quotes, 1, s), prem, 1e-4 * prem);
}

TEST(BaseCorrelation, IntensityMixture) {
  const contrat c = index_contract();
  const double s = 60.0, lambda = intens2(&c, s);
  double quotes[5];
  flat_quotes(0.0, lambda, quotes);
  // lambdaimpl: evenly spaced aggregate prices between lambda 0 and 0.18.
  const int count = 4;
  std::vector<double> lambdas(count);
  ASSERT_EQ(lambdaimpl(&c, quotes, count, 1, s, lambdas.data()), 0);
  EXPECT_NEAR(lambdas[0], 0.0, 1e-3);
  EXPECT_NEAR(lambdas[count - 1], 0.18, 1e-3);
  for (int j = 1; j < count; ++j) EXPECT_GT(lambdas[j], lambdas[j - 1]);

  // The Hessian is symmetric and, on vectors linear in lambda_i (no second
  // difference), twice the Gram matrix of the value vectors.
  const int n = 5;
  std::vector<double> H(n * n);
  ASSERT_EQ(gradient(&c, quotes, n, 1, s, H.data()), 0);
  std::vector<std::vector<double>> v(n, std::vector<double>(6));
  const double K[6] = {0.0, 0.03, 0.06, 0.09, 0.12, 0.22};
  for (int i = 0; i < n; ++i) {
    const double li = 0.1 * i / (n - 1);
    for (int k = 0; k < 5; ++k) {
      const contrat t = tranche(K[k], K[k + 1]);
      v[i][k] = prix_contrat_CDO(quotes[k], 0.0, li, &t);
    }
    v[i][5] = prix_contrat_CDS(li, s, &c);
  }
  for (int i = 0; i < n; ++i) {
    double Hq = 0, Gq = 0;
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(H[i * n + j], H[j * n + i]);
      const double qj = 1.0 + 2.0 * j;
      double vij = 0;
      for (int k = 0; k < 6; ++k) vij += v[i][k] * v[j][k];
      Hq += H[i * n + j] * qj;
      Gq += 2 * vij * qj;
    }
    EXPECT_NEAR(Hq, Gq, 1e-12 * (1 + std::fabs(Gq))) << i;
  }
  // probaimpl: positive weights summing to 1; the legs under a unit weight
  // are those at its grid intensity.
  std::vector<double> q(n);
  ASSERT_EQ(probaimpl(&c, quotes, n, 1, s, q.data()), 0);
  double sum = 0;
  for (double w : q) {
    EXPECT_GT(w, 0.0);
    sum += w;
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  const contrat mezz = tranche(0.03, 0.06);
  std::vector<double> unit(n, 0.0);
  unit[2] = 1.0;
  double pay = 0, prot = 0;
  ASSERT_EQ(pay_leg_impl(&mezz, unit.data(), n, &pay), 0);
  ASSERT_EQ(dl_leg_impl(&mezz, unit.data(), n, &prot), 0);
  EXPECT_NEAR(pay, payment_leg_CDO(0.0, 0.05, &mezz), 1e-15);
  EXPECT_NEAR(prot, loss(0.0, 0.05, &mezz), 1e-15);
}

TEST(BaseCorrelation, MixtureRefusesASingleIntensity) {
  const contrat c = index_contract();
  const double quotes[5] = {30, 200, 60, 30, 10};
  double out[1] = {-7}, leg = -7;
  EXPECT_EQ(lambdaimpl(&c, quotes, 1, 1, 60, out), UNTREATED_CASE);
  EXPECT_EQ(gradient(&c, quotes, 1, 1, 60, out), UNTREATED_CASE);
  EXPECT_EQ(probaimpl(&c, quotes, 1, 1, 60, out), UNTREATED_CASE);
  EXPECT_EQ(pay_leg_impl(&c, out, 1, &leg), UNTREATED_CASE);
  EXPECT_EQ(dl_leg_impl(&c, out, 0, &leg), UNTREATED_CASE);
  EXPECT_EQ(out[0], -7);
  EXPECT_EQ(leg, -7);
}
