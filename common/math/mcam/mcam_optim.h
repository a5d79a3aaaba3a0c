// Dual (upper) price of a Bermudan option: the expectation over paths of the
// pathwise cost max(Z_0, max over dates of Z_k - (M_k - M_ref)), Z_k the
// discounted payoff at step k and M a martingale of a family of
// mcam_martingale.h with coefficients theta, which the drivers lower over
// theta: the sample-average optimiser saa (a Polyak-type gradient step on a
// fixed sample of in-the-money paths, steered by a StepMethod), its
// repetition saa_average and the stochastic approximation sa.
//
// Every draw matrix has the martingale's nb_steps rows and dimension columns
// and comes from the first generator of the random workspace.
#ifndef QUORVEL_COMMON_MATH_MCAM_MCAM_OPTIM_H
#define QUORVEL_COMMON_MATH_MCAM_MCAM_OPTIM_H

#include <cstdio>

#include "common/math/mc_framework/param.h"
#include "common/math/mcam/mcam_martingale.h"
#include "common/math/mcam/mcam_model.h"
#include "common/math/mcam/mcam_option.h"
#include "common/math/mcam/mcam_workspace.h"

namespace mcam {

// Step rule of the sample-average optimiser. Step's result: 0 accept the
// trial point, 1 reject it and try again with the changed step, 2 stop.
class StepMethod {
 public:
  virtual int Step(double cost, double &step, double &best) = 0;
  virtual ~StepMethod() = default;
};

// Accepts an improvement (stopping when the relative gain is below 0.001);
// otherwise halves the step ("Reject move") until it falls below 0.25.
class LineSearchStep : public StepMethod {
 public:
  int Step(double cost, double &step, double &best) override;
};

// Keeps the best cost, resets the step to 1 and never stops.
class ExploreStep : public StepMethod {
 public:
  int Step(double cost, double &step, double &best) override;
};

class Optim {
 public:
  Model *model = nullptr;            // borrowed
  Option *option = nullptr;          // borrowed
  Martingale *martingale = nullptr;  // borrowed
  int sa_iterations = 0;             // "SA iterations"
  int saa_iterations = 0;            // "SAA iterations"
  int mc_iterations = 0;             // "MC iterations"
  int sa_block_size = 1;             // "SA block size"
  double gamma_step = 0.0;           // "gamma step"
  bool gradient_off = false;
  VectWorkspace gradient_ws;  // the gradient written by dfcost(true)

  Optim() = default;
  // Reads "gamma step" (0), "SA iterations" (0), "MC iterations"
  // (required), "SAA iterations" ("MC iterations"), "SA block size" (1).
  Optim(Model *model, Option *option, Martingale *martingale, const Param &P);
  Optim(const Optim &) = delete;
  Optim &operator=(const Optim &) = delete;
  virtual ~Optim() = default;
  virtual void print() const;
  // Cost of the path the model and the martingale hold; with the gradient,
  // also the gradient of minus the cost in theta into gradient_ws.
  virtual double dfcost(bool with_gradient) = 0;
  virtual void truncate(KovaVect *theta, double &bound, int &count);
  bool ok() const { return ok_; }
  const KovaVect *gradient() const { return gradient_ws[0]; }

  // Mean cost over mc_iterations fresh paths and the variance of that mean;
  // with the gradient, the largest absolute entry of the mean gradient.
  void EGradCost(KovaRng_Workspace &rng, const KovaVect *theta, double &gradient_norm, double &mean,
                 double &variance, bool with_gradient);
  // Cost and gradient over the first n of a sample of in-the-money draw
  // matrices, scaled by the moneyness w into estimates over all paths;
  // variance is that of one path's cost.
  void computeFullGradient(KovaVect *gradient, double &mean, double &variance,
                           const KovaVect *theta, KovaMat **draws, int n, double moneyness);
  // Without a message-passing layer this does nothing.
  void computeFullGradientMPI(KovaVect *gradient, double &mean, double &variance,
                              const KovaVect *theta, KovaMat **draws, int n, double moneyness);
  // Draws n paths and keeps (in the first `kept` slots of the new array) the
  // draw matrices of those in the money at some date; the European price
  // and the moneyness come back too. The caller frees the kept matrices and
  // the array (free_sample).
  KovaMat **sampleBrownianIncrementsInTheMoney(int n, KovaRng_Workspace &rng, double &european,
                                               double &moneyness, int &kept);
  static void free_sample(KovaMat **sample, int kept);
  double computeEuropenPrice(KovaRng_Workspace &rng);
  double computeMoneyness(KovaRng_Workspace &rng);

  // Optimises theta in place; cost := the best mean cost found, variance :=
  // the variance of that estimate at the last accepted point. 0, or an
  // error index when the sample is over the memory budget.
  int saa(KovaRng_Workspace &rng, KovaVect *theta, double &cost, double &variance, StepMethod *rule,
          bool incremental);
  // runs saa runs from theta = 0 on new samples; theta := their mean.
  int saa_average(KovaRng_Workspace &rng, KovaVect *theta, StepMethod *rule, int runs,
                  bool incremental);
  // Robbins-Monro steps on fresh paths, averaged after a burn-in when
  // averaging; returns truncate's counter. trace, when not null, receives
  // every iterate as a row.
  int sa(KovaRng_Workspace &rng, KovaVect *theta, FILE *trace, bool averaging);
  double gain_sa(int n, double gamma, bool averaging) const;
  int getIterationsSAA() const { return saa_iterations; }

 protected:
  bool ok_ = false;
  KovaMat *new_draws(KovaRng_Workspace &rng) const;
  bool in_the_money() const;
};

class MaxCost : public Optim {
 public:
  MaxCost() = default;
  MaxCost(Model *model, Option *option, Martingale *martingale, const Param &P)
      : Optim(model, option, martingale, P) {}
  double dfcost(bool with_gradient) override;
  void print() const override;
};

// A new MaxCost, or null after a construction error (P.error() is set).
Optim *instantiate_optim(Model *model, Option *option, Martingale *martingale, const Param &P);

}  // namespace mcam

#endif
