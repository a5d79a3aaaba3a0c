// Lower (regression) price of a Bermudan option: MonteCarlo simulates n paths,
// stores the discounted payoff at every exercise date of every path and walks
// the dates backwards, replacing a path's cash flow by the immediate payoff
// where that exceeds the regression estimate of the continuation value.
//
// Regressions, all on tensor products of probabilists' Hermite polynomials of
// total degree at most `degree`:
//  - RegressionPol: least squares on the model's state at the date, mapped
//    onto [-1, 1] by the model's box;
//  - RegressionChaos: projection on the Wiener chaos of every draw up to the
//    date (k x nb_variates variables at step k);
//  - RegressionChaosReduced: projection on Hermite products of the normalised
//    Brownian values at the date (nb_variates variables).
#ifndef QUORVEL_COMMON_MATH_MCAM_MCAM_REGRESSION_H
#define QUORVEL_COMMON_MATH_MCAM_MCAM_REGRESSION_H

#include <string>

#include "common/math/mc_framework/param.h"
#include "common/math/mcam/mcam_martingale.h"
#include "common/math/mcam/mcam_model.h"
#include "common/math/mcam/mcam_option.h"
#include "common/math/mcam/mcam_workspace.h"
#include "kova/kova_basis.h"

namespace mcam {

class Regression {
 public:
  std::string name;
  int nb_variates = 0;
  int nb_samples = 0;
  int current_date = 0;
  KovaMat **samples = nullptr;
  int degree = 0;
  KovaBasis *basis = nullptr;  // owned

  Regression() = default;
  Regression(const Regression &) = delete;
  Regression &operator=(const Regression &) = delete;
  virtual ~Regression();
  // coefficients := the fit of values over the paths whose payoff is not 0
  // (every path when payoffs is null), at the current date.
  virtual void computeCoefficients(KovaVect *coefficients, KovaVect *values,
                                   KovaVect *payoffs) const = 0;
  // The fitted expansion at the evaluation point of path sample.
  virtual double computeRegressorValue(int sample, const KovaVect *coefficients) const = 0;
  virtual void setCurrentDate(int k) = 0;
};

class RegressionPol : public Regression {
 public:
  // samples: the regressor matrices of the paths, borrowed.
  RegressionPol(int nb_variates, int degree, KovaMat **samples, int n);
  void computeCoefficients(KovaVect *coefficients, KovaVect *values,
                           KovaVect *payoffs) const override;
  double computeRegressorValue(int sample, const KovaVect *coefficients) const override;
  void setCurrentDate(int k) override { current_date = k; }
  // Maps the variables onto [-1, 1] with the model's box.
  void setReduced(Model *model);
};

class RegressionChaos : public Regression {
 public:
  // samples: the draw matrices of the paths, borrowed.
  RegressionChaos(int nb_variates, int degree, KovaMat **samples, int n);
  void computeCoefficients(KovaVect *coefficients, KovaVect *values,
                           KovaVect *payoffs) const override;
  double computeRegressorValue(int sample, const KovaVect *coefficients) const override;
  // Rebuilds the basis on the k x nb_variates draws of steps 0..k-1.
  void setCurrentDate(int k) override;
};

class RegressionChaosReduced : public Regression {
 public:
  // Owned copies of the draw matrices, each column replaced by its
  // cumulative sums, row r divided by sqrt(r+1).
  RegressionChaosReduced(int nb_variates, int degree, KovaMat **draws, int n);
  ~RegressionChaosReduced() override;
  void computeCoefficients(KovaVect *coefficients, KovaVect *values,
                           KovaVect *payoffs) const override;
  double computeRegressorValue(int sample, const KovaVect *coefficients) const override;
  void setCurrentDate(int k) override { current_date = k; }
};

// alpha! of a multi-index: the product of the factorials of its degrees, in
// floating point (exact far beyond the range of a 32-bit integer).
double multi_index_factorial(const KovaBasis *basis, int a);

class MonteCarlo {
 public:
  Model *model = nullptr;            // borrowed
  Option *option = nullptr;          // borrowed
  Martingale *martingale = nullptr;  // borrowed, may be null
  int nb_samples = 0;                // "MC iterations"
  int regression_kind = 0;           // 1 pol, 2 chaos, 3 reduced chaos
  int degree = 0;
  std::string regression_name;

  // regression: "pol" (reads "degree for polynomial regression"), "chaos"
  // or "reduced_chaos" (read "degree for chaos regression"); then "MC
  // iterations". Another word prints "Value <word> is unknown." and raises
  // the store's error flag, as does a missing key or a count out of range;
  // ok() is then false.
  MonteCarlo(Model *model, Option *option, Martingale *martingale, const Param &P,
             std::string regression);
  void print() const;
  bool ok() const { return regression_kind != 0; }

  // The lower price and the variance of its estimator ((mean of squares -
  // square of mean) / n), the martingale at each path's exercise step taken
  // off when the martingale and coefficients are both given. 0, or an error
  // index (construction failed, storage over the memory budget).
  int backward_price_dpp(double &price, double &variance, const KovaVect *coefficients,
                         KovaRng_Workspace &rng);
  // The backward walk over the dates D-1 .. 1; updates cash and tau. The
  // regressions are fitted on the paths in the money (payoffs); a path is
  // exercised where exercise (payoffs with 0 where the option's
  // continuation floor forbids exercise) beats the regression estimate.
  void solve_backward_induction(Regression *regression, KovaVect **payoffs, KovaVect **exercise,
                                KovaVect *cash, KovaVectInt *tau, int n);
};

}  // namespace mcam

#endif
