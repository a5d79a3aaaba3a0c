// Path modes of the importance-sampling engines.
//
// A mode binds one model and one option, both built from the same parameter
// store, and gives an engine what it needs per sample: a path (plain, with a
// Gaussian drift theta, or with changed jump intensities mu), the payoff of
// that path, the likelihood weight that undoes the change of measure, its
// gradient in theta, and the importance-sampling variables that the
// sample-average optimisers keep.
//
// Full modes give every Gaussian draw of the path its own drift: theta has
// N·D entries, entry k·D + j shifting draw j of step k. Reduced modes use one
// drift per factor and unit of time: theta has D entries and every step's
// draw j is shifted by sqrt(dt)·theta_j. The jump modes also change the
// Poisson intensities of a jump model; the multilevel modes pair the model
// with a copy on M times fewer steps driven by the same Brownian increments
// and pay the difference of the two payoffs.
//
// Construction errors (those of the model and option factories, a model
// that is not a jump model under a jump mode, a bad level ratio) print their
// message and raise the store's error flag; valid() is then false and the
// engine that holds the mode is discarded by its factory.
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_MODE_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_MODE_H

#include "common/math/mc_framework/mc_model.h"
#include "common/math/mc_framework/mc_option.h"
#include "common/math/mc_framework/param.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

class MonteCarloModeFull {
 public:
  BaseModel *model = nullptr;    // owned
  BaseOption *option = nullptr;  // owned
  int dimension = 0;             // N·D, the length of theta

  MonteCarloModeFull() = default;
  explicit MonteCarloModeFull(const Param &P);
  MonteCarloModeFull(const MonteCarloModeFull &) = delete;
  MonteCarloModeFull &operator=(const MonteCarloModeFull &) = delete;
  virtual ~MonteCarloModeFull();

  // The option's payoff of the model's path.
  virtual double payoff() const;

  bool valid() const { return model != nullptr && option != nullptr; }
  // Scale c of the sample-average criterion: 1 for the Full modes.
  double newtonScale() const { return 1.0; }

  void path(KovaRng *rng);
  void path(KovaRng *rng, const KovaVect *theta);
  void path(const KovaVect *theta);
  void path();

  // With a = <g, theta> (g the N·D draws row by row) and b = |theta|²/2:
  // exp(b - a) when shifted, else exp(-a - b).
  double gaussianWeight(const KovaMat *G, const KovaVect *theta, bool shifted);
  // grad = -exp(-2<g, theta> - |theta|²)·g.
  void gaussianGradWeight(KovaVect *grad, const KovaMat *G, const KovaVect *theta);
  // A new vector holding g, owned by the caller.
  KovaVect *getGaussianIsVariable(const KovaMat *G) const;

  void print(bool withModel) const;
};

class MonteCarloModeReduced {
 public:
  BaseModel *model = nullptr;    // owned
  BaseOption *option = nullptr;  // owned
  int dimension = 0;             // D, the length of theta
  KovaVect *colSums = nullptr;   // D column sums of the draws, owned

  MonteCarloModeReduced() = default;
  explicit MonteCarloModeReduced(const Param &P);
  MonteCarloModeReduced(const MonteCarloModeReduced &) = delete;
  MonteCarloModeReduced &operator=(const MonteCarloModeReduced &) = delete;
  virtual ~MonteCarloModeReduced();

  virtual double payoff() const;

  bool valid() const { return model != nullptr && option != nullptr && colSums != nullptr; }
  // Scale c of the sample-average criterion: the model's maturity.
  double newtonScale() const { return model->maturity; }

  void path(KovaRng *rng);
  void path(KovaRng *rng, const KovaVect *theta);
  void path(const KovaVect *theta);
  void path();

  // With s the column sums of G, a = sqrt(dt)·<s, theta> and
  // b = T·|theta|²/2: exp(b - a) when shifted, else exp(-a - b).
  double gaussianWeight(const KovaMat *G, const KovaVect *theta, bool shifted);
  // With u = s/sqrt(N): grad = -(1/sqrt T)·exp(-2 sqrt(T)<u, theta> - T|theta|²)·u.
  void gaussianGradWeight(KovaVect *grad, const KovaMat *G, const KovaVect *theta);
  // A new vector u, owned by the caller.
  KovaVect *getGaussianIsVariable(const KovaMat *G) const;

  void print(bool withModel) const;

 protected:
  // colSums := the column sums of G.
  void columnSums(const KovaMat *G);
};

class MonteCarloJumpModeFull : public MonteCarloModeFull {
 public:
  JumpModel *jumpModel = nullptr;  // the model viewed as a jump model

  MonteCarloJumpModeFull() = default;
  explicit MonteCarloJumpModeFull(const Param &P);

  bool valid() const { return MonteCarloModeFull::valid() && jumpModel != nullptr; }
  // The lambda of the Poisson weights: the per-step intensities lambda·dt.
  const KovaVect *intensities() const { return jumpModel->lambdaStep; }

  // Jumps with the per-step means mu (N·P entries), no Gaussian drift.
  void pathMu(KovaRng *rng, const KovaVect *mu);
  // Gaussian drift theta as in path (rng, theta) and jump means mu.
  void pathMuTheta(KovaRng *rng, const KovaVect *theta, const KovaVect *mu);

  // Product over the N·P entries of exp(mu_k - lambda_k)·(lambda_k/mu_k)^c_k.
  double poissonWeight(const KovaVect *lambda, const KovaVect *mu, const KovaMat *counts) const;
  // A new vector of the N·P counts, owned by the caller.
  KovaVect *getPoissonIsVariable(const KovaMat *counts) const;
};

class MonteCarloJumpModeReduced : public MonteCarloModeReduced {
 public:
  KovaVect *countSums = nullptr;   // P column sums of the jump counts, owned
  JumpModel *jumpModel = nullptr;  // the model viewed as a jump model

  MonteCarloJumpModeReduced() = default;
  explicit MonteCarloJumpModeReduced(const Param &P);
  ~MonteCarloJumpModeReduced() override;

  bool valid() const {
    return MonteCarloModeReduced::valid() && jumpModel != nullptr && countSums != nullptr;
  }
  // The lambda of the Poisson weights: the model's intensities (P entries).
  const KovaVect *intensities() const { return jumpModel->lambda; }

  // Jumps with the intensities mu (P entries), no Gaussian drift.
  void pathMu(KovaRng *rng, const KovaVect *mu);
  // The Reduced Gaussian drift theta and jump intensities mu.
  void pathMuTheta(KovaRng *rng, const KovaVect *theta, const KovaVect *mu);

  // With n_i the total jumps of component i: the product over i of
  // (lambda_i/mu_i)^n_i·exp((mu_i - lambda_i)·T); 1 without components.
  double poissonWeight(const KovaVect *lambda, const KovaVect *mu, const KovaMat *counts);
  // A new vector of the P totals n, owned by the caller.
  KovaVect *getPoissonIsVariable(const KovaMat *counts) const;
};

// The coarse pair of a multilevel mode is built from a copy of the store in
// which "timestep number" is N / M ("timestep number level one"), so that one
// coarse step spans M fine ones.
class MonteCarloModeFullMultiLevel : public MonteCarloModeFull {
 public:
  int levelRatio = 0;                  // M
  BaseModel *coarseModel = nullptr;    // owned
  BaseOption *coarseOption = nullptr;  // owned

  MonteCarloModeFullMultiLevel() = default;
  explicit MonteCarloModeFullMultiLevel(const Param &P);
  ~MonteCarloModeFullMultiLevel() override;

  bool valid() const {
    return MonteCarloModeFull::valid() && coarseModel != nullptr && coarseOption != nullptr;
  }
  // Fine payoff minus the payoff of the coarse path built from the same
  // shifted draws (row i of the coarse draws: the sum of fine rows i·M to
  // (i+1)·M - 1, over sqrt(M)).
  double payoff() const override;
};

class MonteCarloModeReducedMultiLevel : public MonteCarloModeReduced {
 public:
  int levelRatio = 0;                  // M
  BaseModel *coarseModel = nullptr;    // owned
  BaseOption *coarseOption = nullptr;  // owned

  MonteCarloModeReducedMultiLevel() = default;
  explicit MonteCarloModeReducedMultiLevel(const Param &P);
  ~MonteCarloModeReducedMultiLevel() override;

  bool valid() const {
    return MonteCarloModeReduced::valid() && coarseModel != nullptr && coarseOption != nullptr;
  }
  double payoff() const override;
};

#endif
