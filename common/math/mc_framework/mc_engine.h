// Monte Carlo engines of the importance-sampling framework.
//
// MonteCarloBase names every estimator of the framework in its virtual
// slots; three class templates over a path mode fill them in layers:
//  - MonteCarloCrude<Mode>: the crude estimator, its variant that records the
//    running mean in a file, and finite-difference deltas;
//  - MonteCarloHelper<Mode>: Gaussian importance sampling, the drift found by
//    a Robbins-Monro search or by sample-average Newton optimisation;
//  - MonteCarloJumpHelper<Mode>: importance sampling of the jump intensities
//    of jump models, alone or with the Gaussian drift.
// A slot a layer does not fill is an empty operation that leaves its
// arguments as they are. CreateMonteCarlo picks the class for the model the
// store names.
//
// Estimators return nothing: results go to their reference and pointer
// arguments, and `status` holds the error index of the last estimator run
// (0 when it ran; a running-mean file that cannot be opened, sample storage
// over the memory budget). Every estimator continues the engine's generator
// stream; none reseeds it.
//
// Notation: r the model's rate, T the option's maturity, D = exp(-r·T),
// n the samples, S the SAA samples (at most 500000).
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_ENGINE_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_ENGINE_H

#include "common/math/mc_framework/mc_mode.h"
#include "common/math/mc_framework/param.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

// Largest number of plain paths a sample-average optimisation keeps.
constexpr unsigned long MC_SAA_SAMPLES_CAP = 500000;

class MonteCarloBase {
 public:
  double stepSize = 0.0;      // "step size": gain constant of the Robbins-Monro search
  unsigned long samples = 0;  // "sample number"
  KovaRng *rng = nullptr;     // not owned
  double fdStep = 0.0;        // "FD step": relative spot shift of the deltas
  int status = 0;             // error index of the last estimator
  // When false, the Newton routines of a non-quiet call still stop at
  // convergence but print no iteration line.
  bool progress = true;

  MonteCarloBase() = default;
  // Reads "sample number" (required), "FD step" (optional, 0.1) and "step
  // size" (optional; absent, the search does not move the drift).
  MonteCarloBase(KovaRng *rng, const Param &P);
  MonteCarloBase(const MonteCarloBase &) = delete;
  MonteCarloBase &operator=(const MonteCarloBase &) = delete;
  virtual ~MonteCarloBase() = default;

  virtual void print(bool withModel) const = 0;
  virtual void Price(double &price, double &error) = 0;
  virtual void Price_evol(const char *file, double &price, double &error) = 0;
  virtual void PriceDelta(double &price, double &error, KovaVect *delta, KovaVect *deltaError) = 0;
  virtual void expectation_order_n(KovaVect *const *variables, const KovaVect *theta,
                                   const KovaVect *payoffs, double &sum, KovaVect *gradient,
                                   KovaMat *hessian) = 0;
  virtual void RM_routine_coupled(const char *file, KovaVect *theta, double &price, double &error,
                                  int &truncations) = 0;
  virtual void RM_routine(const char *file, KovaVect *theta, double &price, double &error,
                          int &truncations) = 0;
  virtual void RM_routine_average(const char *thetaFile, const char *priceFile, KovaVect *theta,
                                  double &price, double &error, int &truncations,
                                  double windowFactor) = 0;
  virtual void RM_routine_average_coupled(const char *thetaFile, const char *priceFile,
                                          KovaVect *theta, double &price, double &error,
                                          int &truncations, double windowFactor) = 0;
  virtual void sample_averaging_newton(KovaVect *theta, bool quiet) = 0;
  virtual void mc_sample_averaging(KovaVect *theta, double &price, double &error, bool quiet) = 0;
  virtual void mc_sample_averaging_delta(KovaVect *theta, double &price, double &error,
                                         KovaVect *delta, KovaVect *deltaError, bool quiet) = 0;
  virtual void sample_averaging_newton_poisson(KovaVect *mu, bool quiet) = 0;
  virtual void mc_sample_averaging_poisson(KovaVect *mu, double &price, double &error,
                                           bool quiet) = 0;
  virtual void sample_averaging_newton_gaussian_poisson(KovaVect *theta, KovaVect *mu,
                                                        bool quiet) = 0;
  virtual void mc_sample_averaging_gaussian_poisson(KovaVect *theta, KovaVect *mu, double &price,
                                                    double &error, bool quiet) = 0;
};

template <class Mode>
class MonteCarloCrude : public MonteCarloBase {
 public:
  Mode mode;

  MonteCarloCrude() = default;
  MonteCarloCrude(KovaRng *rng, const Param &P);

  // The mode built its model and option (and their companions).
  bool valid() const { return mode.valid(); }

  void print(bool withModel) const override;
  // price = D·sum(p)/n, error = sqrt((D²·sum(p²)/n - price²)/n).
  void Price(double &price, double &error) override;
  // As Price, writing after sample i the running mean of the undiscounted
  // payoffs ("%f\n") to file; a file that cannot be opened is reported and
  // nothing is priced (status UNABLE_TO_OPEN_FILE).
  void Price_evol(const char *file, double &price, double &error) override;
  // Price and central finite-difference deltas for a relative move of +-h of
  // the whole path of each asset.
  void PriceDelta(double &price, double &error, KovaVect *delta, KovaVect *deltaError) override;

  void expectation_order_n(KovaVect *const *, const KovaVect *, const KovaVect *, double &,
                           KovaVect *, KovaMat *) override {}
  void RM_routine_coupled(const char *, KovaVect *, double &, double &, int &) override {}
  void RM_routine(const char *, KovaVect *, double &, double &, int &) override {}
  void RM_routine_average(const char *, const char *, KovaVect *, double &, double &, int &,
                          double) override {}
  void RM_routine_average_coupled(const char *, const char *, KovaVect *, double &, double &, int &,
                                  double) override {}
  void sample_averaging_newton(KovaVect *, bool) override {}
  void mc_sample_averaging(KovaVect *, double &, double &, bool) override {}
  void mc_sample_averaging_delta(KovaVect *, double &, double &, KovaVect *, KovaVect *,
                                 bool) override {}
  void sample_averaging_newton_poisson(KovaVect *, bool) override {}
  void mc_sample_averaging_poisson(KovaVect *, double &, double &, bool) override {}
  void sample_averaging_newton_gaussian_poisson(KovaVect *, KovaVect *, bool) override {}
  void mc_sample_averaging_gaussian_poisson(KovaVect *, KovaVect *, double &, double &,
                                            bool) override {}

  // delta_j = D·sum(d_j)/(2nh)/S_j and its standard error, from the sums
  // held in delta and deltaError.
  void finalize_delta(KovaVect *delta, KovaVect *deltaError) const;

 protected:
  double discount() const;
};

template <class Mode>
class MonteCarloHelper : public MonteCarloCrude<Mode> {
 public:
  unsigned long samplesSAA = 0;  // "sample number SAA" (default the samples), capped

  MonteCarloHelper() = default;
  MonteCarloHelper(KovaRng *rng, const Param &P);

  void print(bool withModel) const override;

  // Robbins-Monro search of the drift. theta is resized to the mode's
  // dimension and started at zero; truncations counts the resets of the
  // iterate to zero. A null file name writes nothing; a file that cannot be
  // opened is skipped.
  void RM_routine(const char *file, KovaVect *theta, double &price, double &error,
                  int &truncations) override;
  void RM_routine_coupled(const char *file, KovaVect *theta, double &price, double &error,
                          int &truncations) override;
  void RM_routine_average(const char *thetaFile, const char *priceFile, KovaVect *theta,
                          double &price, double &error, int &truncations,
                          double windowFactor) override;
  void RM_routine_average_coupled(const char *thetaFile, const char *priceFile, KovaVect *theta,
                                  double &price, double &error, int &truncations,
                                  double windowFactor) override;

  // Sample-average Newton optimisation of the drift.
  // sum = sum_k w_k, gradient = sum_k w_k v_k, hessian = sum_k w_k v_k v_kᵀ
  // with w_k = p_k²·exp(-<theta, v_k>), over the S samples.
  void expectation_order_n(KovaVect *const *variables, const KovaVect *theta,
                           const KovaVect *payoffs, double &sum, KovaVect *gradient,
                           KovaMat *hessian) override;
  // Minimises (c/2)|theta|² + log sum_k p_k² exp(-<theta, v_k>) over S plain
  // paths from theta = 0, at most 30 Newton steps. quiet false stops at
  // convergence (norm of the gradient below dimension·1e-8) and, when
  // `progress` is set, prints each iteration. A step that cannot be taken
  // (every sampled payoff 0, a Newton matrix that is not positive definite, a
  // non-finite step) ends the iterations and keeps the last drift.
  void sample_averaging_newton(KovaVect *theta, bool quiet) override;
  void mc_sample_averaging(KovaVect *theta, double &price, double &error, bool quiet) override;
  void mc_sample_averaging_delta(KovaVect *theta, double &price, double &error, KovaVect *delta,
                                 KovaVect *deltaError, bool quiet) override;

 protected:
  // One pricing sample: a path with drift theta (new draws); returns its
  // payoff p and, through w, the weight that undoes the drift (the sample is
  // x = p·w).
  double weighted_sample(const KovaVect *theta, double &w);
  // Storage of S samples of the given dimension against the memory budget;
  // false (status set) when refused.
  bool reserve_samples(unsigned long count, long long dimension);
};

template <class Mode>
class MonteCarloJumpHelper : public MonteCarloHelper<Mode> {
 public:
  MonteCarloJumpHelper() = default;
  MonteCarloJumpHelper(KovaRng *rng, const Param &P) : MonteCarloHelper<Mode>(rng, P) {}

  // E = sum w_k, g = sum w_k a_k, e = sum w_k b_k, H = sum w_k a_k a_kᵀ with
  // w_k = p_k² prod_i (lambda_i/mu_i)^N_ki, a_k = N_k/mu, b_k = N_k/mu².
  void expectation_order_n_poisson(KovaVect *const *counts, const KovaVect *mu,
                                   const KovaVect *lambda, const KovaVect *payoffs, double &E,
                                   KovaVect *g, KovaMat *H, KovaVect *e);
  // The joint sums over the stacked vector (theta, mu).
  void expectation_order_n_gaussian_poisson(KovaVect *const *gauss, const KovaVect *theta,
                                            KovaVect *const *counts, const KovaVect *mu,
                                            const KovaVect *lambda, const KovaVect *payoffs,
                                            double &E, KovaVect *g, KovaMat *H, KovaVect *e);

  void sample_averaging_newton_poisson(KovaVect *mu, bool quiet) override;
  void mc_sample_averaging_poisson(KovaVect *mu, double &price, double &error, bool quiet) override;
  void sample_averaging_newton_gaussian_poisson(KovaVect *theta, KovaVect *mu, bool quiet) override;
  void mc_sample_averaging_gaussian_poisson(KovaVect *theta, KovaVect *mu, double &price,
                                            double &error, bool quiet) override;
};

// The engine for the model the store names, owned by the caller: a jump
// helper over a jump mode for a jump model, a helper otherwise; Reduced modes
// when reduced, Full ones else. Null, after a message and with the store's
// error flag up, when no model or engine can be built ("No valid model
// found. Aborting..." when the model cannot).
MonteCarloBase *CreateMonteCarlo(KovaRng *rng, const Param &P, bool reduced);

extern template class MonteCarloCrude<MonteCarloModeFull>;
extern template class MonteCarloCrude<MonteCarloModeReduced>;
extern template class MonteCarloCrude<MonteCarloModeReducedMultiLevel>;
extern template class MonteCarloCrude<MonteCarloJumpModeFull>;
extern template class MonteCarloCrude<MonteCarloJumpModeReduced>;
extern template class MonteCarloHelper<MonteCarloModeFull>;
extern template class MonteCarloHelper<MonteCarloModeReduced>;
extern template class MonteCarloHelper<MonteCarloModeReducedMultiLevel>;
extern template class MonteCarloHelper<MonteCarloJumpModeFull>;
extern template class MonteCarloHelper<MonteCarloJumpModeReduced>;
extern template class MonteCarloJumpHelper<MonteCarloJumpModeFull>;
extern template class MonteCarloJumpHelper<MonteCarloJumpModeReduced>;

#endif
