// Credit value at risk under the static one-factor Merton model: records and
// place in the risk catalogue, the lattice properties of the value at risk,
// and both measures against a direct computation of the loss distribution
// (conditional convolution of the borrowers' weighted Bernoulli losses,
// integrated over the factor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "common/var.h"
#include "kova/kova_normal.h"
#include "mod/STATIC_MERTON/STATIC_MERTON_STDr/static_merton_stdr.h"
#include "mod/STATIC_MERTON/static_merton.h"
#include "opt/STDr/STDr.h"
#include "tests/catalogue_lookup.h"

extern Model *models_r[];
extern Pricing *pricings_r[];

namespace {

struct Exact {
  double var, cte;
};

// The loss distribution on a grid of G cells per unit of exposure: given
// the factor the borrowers default independently, so each borrower's loss
// E_k = (1/k)/H_n is convolved in; the factor is integrated with the
// trapezoidal rule on [-8, 8]. Returns the alpha-quantile and
// q + E[(L - q)^+]/(1 - alpha).
Exact exact_risk(double rho, double alpha, int n, double p, int G, int factor_nodes) {
  double harmonic = 0.0;
  for (int k = 1; k <= n; k++) harmonic += 1.0 / k;
  std::vector<int> cells(n);
  for (int k = 1; k <= n; k++) cells[k - 1] = static_cast<int>(std::lround(G / (k * harmonic)));
  std::vector<double> mass(G + n + 1, 0.0), cond(G + n + 1);
  const double c = kova_inv_cdfnor(p);
  // Without correlation one node with the unconditional probability.
  if (rho == 0.0) factor_nodes = 1;
  const double lo = -8.0, hi = 8.0, dy = factor_nodes > 1 ? (hi - lo) / (factor_nodes - 1) : 0.0;
  for (int j = 0; j < factor_nodes; j++) {
    const double y = lo + j * dy;
    const double w = factor_nodes == 1 ? 1.0
                                       : (j == 0 || j == factor_nodes - 1 ? 0.5 : 1.0) * dy *
                                             std::exp(-y * y / 2.0) / std::sqrt(2.0 * M_PI);
    const double q =
        factor_nodes == 1 ? p : kova_cdfnor((c - std::sqrt(rho) * y) / std::sqrt(1.0 - rho));
    std::fill(cond.begin(), cond.end(), 0.0);
    cond[0] = 1.0;
    int top = 0;
    for (int k = 0; k < n; k++) {
      top += cells[k];
      for (int x = top; x >= 0; x--)
        cond[x] = (1.0 - q) * cond[x] + (x >= cells[k] ? q * cond[x - cells[k]] : 0.0);
    }
    for (int x = 0; x <= top; x++) mass[x] += w * cond[x];
  }
  double F = 0.0;
  int qx = 0;
  for (int x = 0; x < static_cast<int>(mass.size()); x++) {
    F += mass[x];
    if (F >= alpha) {
      qx = x;
      break;
    }
  }
  const double var = static_cast<double>(qx) / G;
  double excess = 0.0;
  for (int x = qx + 1; x < static_cast<int>(mass.size()); x++)
    excess += mass[x] * (static_cast<double>(x) / G - var);
  return {var, var + excess / (1.0 - alpha)};
}

TEST(StaticMerton, RecordsAndCatalogue) {
  InitErrorMsg();
  free_quorvel_model(&STATIC_MERTON_model);
  STATIC_MERTON_Init(&STATIC_MERTON_model);
  EXPECT_EQ(STATIC_MERTON_model.nvar, 1);
  EXPECT_STREQ(STATIC_MERTON_model.Name, "Static_Merton1d");
  EXPECT_EQ(STATIC_MERTON_model.ModelParams[STATIC_MERTON_CORRELATION].Vtype,
            QUORVEL_UNITRANGETYPE);
  EXPECT_EQ(find_model(models_r, "STATIC_MERTON"), &STATIC_MERTON_model);
  EXPECT_EQ(find_pricing(pricings_r, "STATIC_MERTON_STDr"), &STATIC_MERTON_STDr_pricing);
  PricingMethod &met = STATIC_MERTON_STDr_AP_MASDEMONTORTIZ;
  EXPECT_EQ(find_method(STATIC_MERTON_STDr_methods, "AP_MASDEMONTORTIZ"), &met);
  for (Option **o = STDr_family; *o != nullptr; o++)
    EXPECT_EQ(met.ChkOpt(*o, &STATIC_MERTON_model) == 0,
              std::strcmp((*o)->Name, "CreditVaRisk") == 0)
        << (*o)->Name;
  // Run from the records: the defaults of the option and the method.
  free_quorvel_option(&STDr_CreditVaRisk);
  STDr_CreditVaRisk.Init(&STDr_CreditVaRisk, &STATIC_MERTON_model);
  met.Init(&met, &STDr_CreditVaRisk);
  EXPECT_EQ(par_value<int>(met, "Approximation Scale"), 10);
  ASSERT_EQ(met.Compute(STDr_CreditVaRisk.OptionParams, STATIC_MERTON_model.ModelParams, &met), 0);
  const double var = res_value<double>(met, "Value At Risk");
  EXPECT_GT(var, 0.0);
  EXPECT_GT(res_value<double>(met, "Conditional Tail Expectation"), var);
  // A lattice of fewer than 20 cells below the value at risk is refused
  // with the scale it needs (8 cells of 1/8 read 0.25 for 0.193); at that
  // scale the value at risk is within 5% of the default's.
  par_value<int>(met, "Approximation Scale") = 3;
  testing::internal::CaptureStdout();
  EXPECT_NE(met.Compute(STDr_CreditVaRisk.OptionParams, STATIC_MERTON_model.ModelParams, &met), 0);
  const std::string refusal = testing::internal::GetCapturedStdout();
  EXPECT_NE(refusal.find("\"Approximation Scale\" is 3; it takes from 7 to 30"), std::string::npos)
      << refusal;
  par_value<int>(met, "Approximation Scale") = 7;
  ASSERT_EQ(met.Compute(STDr_CreditVaRisk.OptionParams, STATIC_MERTON_model.ModelParams, &met), 0);
  EXPECT_NEAR(res_value<double>(met, "Value At Risk"), var, 0.05 * var);
  free_quorvel_option(&STDr_CreditVaRisk);
  free_quorvel_method(&met);
}

// Every VaR is a lattice loss, a whole number of cells 1/N. A confidence
// level that the chance of no loss at all reaches gives VaR 0 and the tail
// expectation E[L] / (1 - alpha) = p / (1 - alpha); a loss that takes the
// whole portfolio at once (one borrower, or a correlation of 1) more often
// than 1 - alpha gives VaR 1 and tail expectation 1, never more.
TEST(StaticMerton, LatticeValues) {
  StaticMertonRisk r{};
  for (int M : {1, 2, 5, 8, 11}) {
    for (double alpha : {0.9, 0.99, 0.999}) {
      ASSERT_EQ(static_merton_credit_var(0.3, alpha, 50, 0.01, M, &r), 0);
      const double cells = r.var * std::ldexp(1.0, M);
      EXPECT_EQ(cells, std::round(cells)) << M << " " << alpha;
      EXPECT_GE(r.cte, r.var);
      EXPECT_LE(r.cte, 1.0);
    }
  }
  ASSERT_EQ(static_merton_credit_var(0.15, 0.5, 100, 0.0021, 10, &r), 0);
  EXPECT_EQ(r.var, 0.0);
  EXPECT_NEAR(r.cte, 0.0021 / 0.5, 1e-4 * 0.0042);  // the factor grid gives p back to 1e-4
  struct Whole {
    double rho;
    int n;
  } whole[] = {{1.0, 100}, {0.15, 1}, {0.6, 1}};
  for (const Whole &w : whole) {
    ASSERT_EQ(static_merton_credit_var(w.rho, 0.999, w.n, 0.0021, 10, &r), 0);
    EXPECT_EQ(r.var, 1.0) << w.rho << " " << w.n;
    EXPECT_NEAR(r.cte, 1.0, 1e-12) << w.rho << " " << w.n;
    EXPECT_LE(r.cte, 1.0);
  }
}

// With rho = 0 the borrowers are independent and the direct distribution is
// one convolution; with correlation it is integrated over the factor. (Few
// borrowers with a quantile on a large atom of the loss law are left out:
// there the search's closest trial point may lie on either side of the
// atom.)
TEST(StaticMerton, AgainstDirectDistribution) {
  struct Case {
    double rho, alpha, p;
    int n, M;
  };
  // The corner cases: a far level, a rare default, a strong correlation, a
  // few borrowers.
  const Case cases[] = {
      {0.0, 0.999, 0.0021, 100, 10},  {0.0, 0.999, 0.01, 300, 10},  {0.0, 0.99, 0.0021, 100, 10},
      {0.15, 0.999, 0.0021, 100, 10}, {0.3, 0.99, 0.02, 60, 9},     {0.15, 0.9999, 0.0021, 100, 8},
      {0.15, 0.999, 0.0001, 100, 8},  {0.9, 0.999, 0.0021, 100, 8}, {0.15, 0.999, 0.0021, 5, 8}};
  for (const Case &c : cases) {
    StaticMertonRisk r{};
    ASSERT_EQ(static_merton_credit_var(c.rho, c.alpha, c.n, c.p, c.M, &r), 0);
    const Exact e = exact_risk(c.rho, c.alpha, c.n, c.p, 8 << c.M, 201);
    // Within about one lattice cell of the quantile (each exposure is put
    // on the lattice), the tail expectation within 0.5%.
    const double cell = std::ldexp(1.0, -c.M);
    EXPECT_NEAR(r.var, e.var, 1.5 * cell) << c.rho << " " << c.alpha << " " << c.p << " " << c.n;
    EXPECT_NEAR(r.cte, e.cte, 0.005 * e.cte) << c.rho << " " << c.alpha << " " << c.p << " " << c.n;
  }
}

}  // namespace

// Unusable scales and a confidence level of 1 are refused with a message;
// degenerate laws give finite results.
TEST(StaticMerton, EdgeInputs) {
  InitErrorMsg();
  StaticMertonRisk r{-1.0, -1.0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(static_merton_credit_var(0.15, 0.999, 100, 0.0021, 0, &r), COMPUTATION_FAILED);
  EXPECT_EQ(static_merton_credit_var(0.15, 0.999, 100, 0.0021, 31, &r), COMPUTATION_FAILED);
  EXPECT_EQ(static_merton_credit_var(0.15, 1.0, 100, 0.0021, 10, &r), COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Approximation Scale must be between 1 and 30"), std::string::npos);
  EXPECT_NE(out.find("Confidence Level below 1"), std::string::npos);
  EXPECT_EQ(r.var, -1.0);
  // Degenerate laws: no default at all (no loss), full correlation
  // (conditional probabilities 0 or 1: all borrowers default together, and
  // more often than 1 - alpha here).
  ASSERT_EQ(static_merton_credit_var(0.15, 0.999, 100, 0.0, 6, &r), 0);
  EXPECT_EQ(r.var, 0.0);
  EXPECT_NEAR(r.cte, 0.0, 1e-12);
  ASSERT_EQ(static_merton_credit_var(1.0, 0.99, 20, 0.05, 8, &r), 0);
  EXPECT_EQ(r.var, 1.0);
  EXPECT_NEAR(r.cte, 1.0, 1e-12);
  // A lattice whose generating function would take minutes is refused.
  testing::internal::CaptureStdout();
  EXPECT_EQ(static_merton_credit_var(0.15, 0.999, 100, 0.0021, 20, &r), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("lower the Approximation Scale"),
            std::string::npos);
}
