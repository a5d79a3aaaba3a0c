// The rules between parameters that a model's own check enforces besides
// the intervals of single parameters (which the check states itself), as the
// model documents name them. Each text says what the check refuses, in the
// terms of the refusal message the check prints.
#include <cstring>
#include <string>
#include <vector>

#include "tools/helpdocs/help_documents.h"

namespace {

// Pairs a model with the relations its check enforces. It is an aggregate without a constructor,
// so each row of the table is just a name followed by a braced list of sentences.
struct ModelRules {
  // Lookup key, matched in full and with its case. BSND and BSND_DEFAULT hold the same two rules
  // but need a row each, since neither name stands for the other.
  const char *model;
  // One full sentence per independent condition, handed out in the order written here.
  std::vector<const char *> rules;
};

// Worked bound for the BSND rows: with one common correlation rho the matrix has the eigenvalues 1
// - rho and 1 + (n - 1) rho, so three assets allow rho down to -0.5. The vectors make this table
// initialized at run time, so it must not be read from another file's static initializer.
const ModelRules kModelRules[] = {
    {"BERGOMI2D",
     {"rho1^2 + rho2^2 is at most 1, rho1 and rho2 the Correlation between stock and factor 1 "
      "and 2 (the two factors are independent, so the three Brownian motions form a correlation "
      "matrix only then)."}},
    {"BERGOMIREV2D",
     {"rho1^2 + rho2^2 is at most 1, rho1 and rho2 the correlations between the stock and the "
      "factors 1 and 2 (the two factors are independent, so the three Brownian motions form a "
      "correlation matrix only then)."}},
    {"UVM1D", {"Sigma Max is not below Sigma Min."}},
    {"GUYON1D", {"Sigma Upper is not below Sigma Lower."}},
    {"WISHART2D",
     {"The initial matrix X0-11 X0-12 X0-21 X0-22 (row by row) is symmetric and positive "
      "semi-definite."}},
    {"HES1D_MULTIFACTOR",
     {"The Initial Volatility matrix is symmetric and positive semi-definite."}},
    {"NIG1D",
     {"1 - 2 Kappa Theta - Kappa Sigma^2 is greater than 0 (the price has a finite mean)."}},
    {"VARIANCEGAMMA1D",
     {"1 - Theta Kappa - Sigma^2 Kappa / 2 is greater than 0 (the price has a finite mean)."}},
    {"PUREJUMP1D",
     {"1 + Beta Volatility / sqrt(Nu), the factor of the price at a jump, is greater than 0."}},
    {"NIG1FACT1D", {"alpha is greater than |beta| (the NIG law exists only then)."}},
    {"GARCH1D",
     {"alpha1 (1 + lambda^2) + beta1 is less than 1 (the variance has a stationary level)."}},
    {"QTSM2D",
     {"The volatility matrix Sigma11 Sigma12 Sigma22 is positive definite.",
      "The quadratic term Gamma11 Gamma12 Gamma22 of the short rate is positive semi-definite.",
      "The mean reversion Kappa11 Kappa12 Kappa21 Kappa22 has eigenvalues whose real parts are "
      "not negative (its trace and determinant are not negative)."}},
    {"BLACK_COX_EXTENDED",
     {"The Default intensities have at least one entry.",
      "The Barrier has one entry fewer than the Default intensities (one intensity per zone "
      "between the levels).",
      "The Barrier levels decrease strictly, highest first."}},
    {"COPULA",
     {"The Copula Parameters of the chosen copula have enough entries, each in its interval; for "
      "the NIG copula alpha is greater than |beta|.",
      "The Intensity of a homogeneous pool is not negative.",
      "A constant Recovery lies in [0, 1) (a recovery of 1 leaves no loss to price); a uniform "
      "recovery's bounds satisfy 0 <= a < b <= 1."}},
    {"BSND",
     {"Spot, Volatility and Annual Dividend Rate have as many entries as the Model Size n.",
      "The Correlation is at least -1/(n - 1), so that the correlation matrix is positive "
      "semi-definite."}},
    {"BSND_DEFAULT",
     {"Spot, Volatility and Annual Dividend Rate have as many entries as the Model Size n.",
      "The Correlation is at least -1/(n - 1), so that the correlation matrix is positive "
      "semi-definite."}},
};

}  // namespace

// Gives the caller its own strings, copied from the literals. A model without a row gives an empty
// list, which says that no relation is recorded here and not that the name is wrong.
std::vector<std::string> model_relation_rules(const std::string &model) {
  // Comparing a std::string with a const char * compares characters, not addresses. The iterator
  // pair selects the range constructor, which builds one std::string from each pointer.
  for (const ModelRules &r : kModelRules)
    if (model == r.model) return {r.rules.begin(), r.rules.end()};
  return {};
}
