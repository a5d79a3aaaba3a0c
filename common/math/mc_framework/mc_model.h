// Models of the importance-sampling Monte Carlo framework.
//
// A model simulates d assets on N equal steps of [0, T]. A path is driven by
// an N x D matrix of standard normal draws (one row per step, one column per
// Gaussian factor) and, for the jump models, by Poisson jump counts. The raw
// draws G and the shifted draws G' = G + drift, from which path() builds the
// path, are both kept so that the engines can weigh the samples of a changed
// measure. The path is an (N+1) x d matrix, row 0 the spot.
//
// Class tree: BaseModel; BlackScholesModel, DupireModel, StocVolModel
// (HestonModel, SABRModel) and JumpModel (MertonModel, KouModel, BNSModel)
// below it. instantiate_model builds the one named by "model type".
//
// Construction errors (missing or mistyped keys, wrong vector lengths, an
// unknown model word, a correlation matrix that is not positive definite, a
// jump component count that does not fit the assets) print their message and
// raise the store's error flag (Param::fail); instantiate_model then deletes
// the half-built model and returns null, and the caller returns P.error().
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_MODEL_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_MODEL_H

#include "common/math/mc_framework/param.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

class BaseModel {
 public:
  double maturity = 0.0;           // T
  int nFactors = 0;                // D: d, or 2d for the stochastic-volatility models
  int nTimeSteps = 1;              // N
  double r = 0.0;                  // riskless rate
  KovaVect *divid = nullptr;       // d dividend rates
  int size = 0;                    // d
  double rho = 1.0;                // common correlation of the asset Brownian motions
  KovaMat *cholCov = nullptr;      // D x D lower Cholesky factor L of the factor correlations
  KovaVect *spot = nullptr;        // d initial values
  KovaMat *pathMatrix = nullptr;   // (N+1) x d
  KovaMat *G = nullptr;            // N x D raw standard normal draws
  KovaMat *Gshift = nullptr;       // N x D draws the path is built from
  double sqrtNTimeSteps = 1.0;     // sqrt(N)
  double dt = 0.0;                 // T / N
  double sqrt_dt = 0.0;            // sqrt(dt)
  KovaVect *factorWork = nullptr;  // L · (row k of G') during a path
  KovaMat *workMat = nullptr;      // L · G'^T of the Black-Scholes path

  BaseModel() = default;
  explicit BaseModel(const Param &P);
  BaseModel(const BaseModel &) = delete;
  BaseModel &operator=(const BaseModel &) = delete;
  virtual ~BaseModel();

  // Sets the factor correlation matrix and replaces it by its Cholesky
  // factor: 0 on success, 1 when it is not positive definite.
  virtual int computeCovChol();
  // New draws, no shift.
  virtual void path(KovaRng *rng);
  // New draws; G'(k, x) = G(k, x) + sqrt(dt) theta_x, theta of D entries.
  virtual void path(KovaRng *rng, const KovaVect *theta);
  // New draws; G' = G + theta read as an N x D matrix row by row.
  virtual void pathFull(KovaRng *rng, const KovaVect *theta);
  // Builds the path from G' alone; draws nothing.
  virtual void path() = 0;
  virtual void print() const = 0;

  // The shifts of path (rng, theta) and pathFull (rng, theta) applied to the
  // draws already held, then path ().
  void path(const KovaVect *theta);
  void pathFull(const KovaVect *theta);

  // Column j of pathMatrix times (1 + h), and divided by (1 + h).
  void shiftPath(int j, double h);
  void unshiftPath(int j, double h);

  double Rho() const { return rho; }
  int Size() const { return size; }

 protected:
  // Reads the common keys once D is set, creates the storage and factors
  // the correlation matrix of the class under construction. false after a
  // failure (the store's error flag is then up).
  bool GenericConstructor(const Param &P);
  // The N x D standard normals of a new path into G.
  void drawGaussians(KovaRng *rng);
  // G' = G, G + sqrt(dt) theta, or G + theta (full).
  void shiftDraws(const KovaVect *theta, bool full);
};

class StocVolModel : public BaseModel {
 public:
  double rhoSV = 0.0;              // correlation of an asset with its own volatility factor
  KovaVect *initialVol = nullptr;  // d starting values of the volatility factor
  KovaVect *volOfVol = nullptr;    // d volatilities of the volatility factor
  KovaVect *currentVol = nullptr;  // the volatility factors during a path

  StocVolModel() = default;
  explicit StocVolModel(const Param &P);
  ~StocVolModel() override;
  // The 2d x 2d matrix: assets 0..d-1, then the volatility factor of each.
  int computeCovChol() override;
};

class BlackScholesModel : public BaseModel {
 public:
  KovaVect *sigma = nullptr;  // d volatilities

  BlackScholesModel() = default;
  explicit BlackScholesModel(const Param &P);
  ~BlackScholesModel() override;
  using BaseModel::path;
  void path() override;
  void print() const override;
};

class DupireModel : public BaseModel {
 public:
  DupireModel() = default;
  explicit DupireModel(const Param &P);
  using BaseModel::path;
  void path() override;
  void print() const override;
  // Local volatility in absolute form: 0.2 times the asset value x.
  double sigma(double t, double s0, double x, int asset) const;
};

class HestonModel : public StocVolModel {
 public:
  KovaVect *kappa = nullptr;  // d mean-reversion speeds of the variance
  KovaVect *theta = nullptr;  // d long-run variances

  HestonModel() = default;
  explicit HestonModel(const Param &P);
  ~HestonModel() override;
  using BaseModel::path;
  void path() override;
  void print() const override;
};

class SABRModel : public StocVolModel {
 public:
  KovaVect *beta = nullptr;  // d elasticity exponents

  SABRModel() = default;
  explicit SABRModel(const Param &P);
  ~SABRModel() override;
  using BaseModel::path;
  void path() override;
  void print() const override;
};

// Jump components and assets: with m = 1 one component acts on every asset,
// with m = d component i on asset i, with m = d + 1 in addition component d
// on all assets.
class JumpModel : public BaseModel {
 public:
  KovaVect *sigma = nullptr;       // d volatilities
  int nPoisson = 0;                // m
  KovaVect *lambda = nullptr;      // m intensities per unit time
  KovaMat *jumpFactors = nullptr;  // N x m: jump effect of each component in each step
  KovaMat *jumpCounts = nullptr;   // N x m: number of jumps, as doubles
  KovaVect *lambdaStep = nullptr;  // N·m: lambda repeated step after step, times dt
  KovaVect *drift = nullptr;       // d drift rates of the log-prices

  JumpModel() = default;
  explicit JumpModel(const Param &P);
  ~JumpModel() override;

  using BaseModel::path;
  void path(KovaRng *rng) override;
  void path(KovaRng *rng, const KovaVect *theta) override;
  void pathFull(KovaRng *rng, const KovaVect *theta) override;
  // The jump path of the Merton and Kou models.
  void path() override;
  void print() const override;

  // Jumps under intensities mu (m per unit time), then path ().
  virtual void pathMu_aux(KovaRng *rng, const KovaVect *mu) = 0;
  // Jumps under the per-step Poisson means mu (N·m, entry k·m + j), then path ().
  virtual void pathMuFull_aux(KovaRng *rng, const KovaVect *mu) = 0;

  void pathMu(KovaRng *rng, const KovaVect *mu);
  void pathMuTheta(KovaRng *rng, const KovaVect *theta, const KovaVect *mu);
  void pathMuFull(KovaRng *rng, const KovaVect *mu);
  void pathMuThetaFull(KovaRng *rng, const KovaVect *theta, const KovaVect *mu);

  // Component of asset i: 0 when m = 1, else i.
  int component(int i) const { return nPoisson == 1 ? 0 : i; }
  bool hasCommonComponent() const { return nPoisson == size + 1 && size > 1; }

 protected:
  // Rebuilds lambdaStep from lambda: every step's m entries, times dt.
  void fillLambdaStep();
  // The jump draw loop shared by the three models: per step and component,
  // a Poisson count with mean mean(k, j), then factor(count) as the jump
  // factor; then path ().
  template <class Mean, class Factor>
  void drawJumps(KovaRng *rng, Mean mean, Factor factor);
};

class MertonModel : public JumpModel {
 public:
  KovaVect *jumpVar = nullptr;   // m variances of the log jump
  KovaVect *jumpMean = nullptr;  // m means of the log jump

  MertonModel() = default;
  explicit MertonModel(const Param &P);
  ~MertonModel() override;
  void print() const override;
  void pathMu_aux(KovaRng *rng, const KovaVect *mu) override;
  void pathMuFull_aux(KovaRng *rng, const KovaVect *mu) override;

 private:
  double jumpFactor(long n, int j, KovaRng *rng) const;
};

class KouModel : public JumpModel {
 public:
  KovaVect *lambdaPlus = nullptr;   // m rates of the upward log-jumps
  KovaVect *lambdaMinus = nullptr;  // m rates of the downward log-jumps
  KovaVect *probPlus = nullptr;     // m probabilities of an upward jump

  KouModel() = default;
  explicit KouModel(const Param &P);
  ~KouModel() override;
  void print() const override;
  void pathMu_aux(KovaRng *rng, const KovaVect *mu) override;
  void pathMuFull_aux(KovaRng *rng, const KovaVect *mu) override;

 private:
  double jumpFactor(long n, int j, KovaRng *rng) const;
};

// Variance moved by jumps and mean reversion. "volatility" holds the initial
// variances; kappa and the leverage are read per asset (d entries), the
// variance-jump rate b and the intensities per component (m entries).
class BNSModel : public JumpModel {
 public:
  KovaVect *b = nullptr;         // m rates of the exponential variance jumps
  KovaVect *kappa = nullptr;     // d mean-reversion rates
  KovaVect *rhoJ = nullptr;      // d weights of a variance jump in the log-price
  KovaVect *variance = nullptr;  // d current variances

  BNSModel() = default;
  explicit BNSModel(const Param &P);
  ~BNSModel() override;
  using JumpModel::path;
  void path() override;
  void print() const override;
  void pathMu_aux(KovaRng *rng, const KovaVect *mu) override;
  void pathMuFull_aux(KovaRng *rng, const KovaVect *mu) override;

 private:
  double jumpFactor(long n, int j, KovaRng *rng) const;
};

// The model named by "model type" ("bs", "local_vol", "merton", "kou",
// "bns", "sabr", "heston", compared exactly), owned by the caller; null after
// any construction error, with the store's error flag up.
BaseModel *instantiate_model(const Param &P);

#endif
