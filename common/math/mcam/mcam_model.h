// Models of the regression and dual Monte Carlo framework for Bermudan
// options on several assets.
//
// Time grid: nb_dates exercise dates after time 0, each split into
// nb_sub_ticks simulation steps; N = nb_dates x nb_sub_ticks steps of length
// dt = T / N. Step k is time k dt; exercise date j is step j nb_sub_ticks.
// A path is driven by an N x nb_factors matrix G of independent standard
// normal draws that the caller fills (row k: the draws of step k to k+1); the
// model keeps the last path in its own storage.
//
// Construction errors (a missing or mistyped key, a count out of range, a
// correlation out of range, a covariance that is not positive semi-definite)
// print their message and raise the store's error flag (Param::fail);
// instantiate_model then deletes the half-built model and returns null and
// the caller returns P.error() as its error index.
#ifndef QUORVEL_COMMON_MATH_MCAM_MCAM_MODEL_H
#define QUORVEL_COMMON_MATH_MCAM_MCAM_MODEL_H

#include "common/math/mc_framework/param.h"
#include "common/math/mcam/mcam_workspace.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace mcam {

class Model {
 public:
  double maturity = 0.0;  // T in years
  int size = 0;           // number of assets d
  int nb_factors = 0;     // normal draws per step: d, or 2d for Heston
  int nb_dates = 1;       // exercise dates after time 0
  int nb_sub_ticks = 1;   // simulation steps per exercise date
  int nb_steps = 1;       // N
  double dt = 0.0;        // T / N
  double sqrt_dt = 0.0;
  double rate = 0.0;             // continuous interest rate r
  KovaVect *dividend = nullptr;  // d continuous dividend rates
  KovaVect *spot = nullptr;      // d initial values
  MatWorkspace path_ws;          // (N+1) x d, the last path
  MatWorkspace regressor_ws;     // (N+1) x 2d, the Heston regressor
  MatWorkspace increments_ws;    // N x nb_factors correlated increments

  Model() = default;
  // Reads "maturity", "dates", "sub ticks", "model size", "spot",
  // "interest rate", "dividend rate" and sets N, dt and sqrt_dt.
  explicit Model(const Param &P);
  Model(const Model &) = delete;
  Model &operator=(const Model &) = delete;
  virtual ~Model();

  // New vectors of nb_factors entries (the caller frees them) bounding the
  // regressor: the domain of the polynomial regression.
  virtual KovaVect *getMin() const = 0;
  virtual KovaVect *getMax() const = 0;
  // Simulates one path from G (N rows, nb_factors columns).
  virtual void path(const KovaMat *G) = 0;
  virtual void print() const = 0;
  virtual const KovaMat *getPath() const { return path_ws[0]; }
  virtual const KovaMat *getRegressor() const { return path_ws[0]; }

  // Discount factor from time 0 to step k.
  double discount(int k) const;
  // Whether construction succeeded (every key read and checked).
  bool ok() const { return ok_; }

 protected:
  bool ok_ = false;
  // Resizes the path to (N+1) x d with row 0 the spot, and the increments
  // to sqrt(dt) G Lt.
  void start_path(const KovaMat *G, const KovaMat *chol);
  // min/max of the box with per-asset volatilities s (size entries).
  KovaVect *box(const double *s, bool upper) const;
};

// Reads "correlation" and checks it against [-1/(d-1), 1]: false after
// "correlation out of range" and the store's error flag.
bool mcam_read_correlation(const Param &P, int d, double &rho);
// chol := a square root L of the d x d matrix with unit diagonal and rho
// elsewhere (L Lt = C); the Cholesky factor when C is positive definite.
// false when C is not positive semi-definite.
bool mcam_correlation_factor(KovaMat *chol, int d, double rho);

class BlackScholesModel : public Model {
 public:
  KovaMat *chol = nullptr;         // d x d factor of the correlation matrix
  KovaVect *volatility = nullptr;  // d volatilities
  double correlation = 0.0;        // common correlation of every pair

  BlackScholesModel() = default;
  explicit BlackScholesModel(const Param &P);
  ~BlackScholesModel() override;
  KovaVect *getMin() const override;
  KovaVect *getMax() const override;
  void path(const KovaMat *G) override;
  void print() const override;
  // Rebuilds chol for the common correlation c; correlation keeps its value.
  void Rho(double c);
};

class DupireModel : public Model {
 public:
  KovaMat *chol = nullptr;
  double correlation = 0.0;

  DupireModel() = default;
  explicit DupireModel(const Param &P);
  ~DupireModel() override;
  // Local volatility: 20 per cent of the level (the third argument).
  double sigma(double t, double x, double level, int asset) const;
  KovaVect *getMin() const override;
  KovaVect *getMax() const override;
  void path(const KovaMat *G) override;
  void print() const override;
  void Rho(double c);
};

class HestonModel : public Model {
 public:
  double asset_vol_correlation = 0.0;      // between an asset and its own variance
  double correlation = 0.0;                // between assets
  KovaVect *initial_volatility = nullptr;  // d starting variances V0
  KovaVect *vol_of_vol = nullptr;          // d
  KovaVect *variance = nullptr;            // current variances during a path
  KovaVect *reverting_rate = nullptr;      // d
  KovaVect *long_run_variance = nullptr;   // d
  KovaMat *chol = nullptr;                 // 2d x 2d factor of the covariance

  HestonModel() = default;
  explicit HestonModel(const Param &P);
  ~HestonModel() override;
  KovaVect *getMin() const override;
  KovaVect *getMax() const override;
  void path(const KovaMat *G) override;
  void print() const override;
  const KovaMat *getRegressor() const override { return regressor_ws[0]; }
  // chol := factor of the covariance of assets and variances; false when
  // that matrix is not positive semi-definite.
  bool computeCovChol();
};

// "model type": "bs", "dupire" or "heston" (exact spelling). Null after
// "No valid model found. Aborting..." or a construction error; the error
// index is then P.error().
Model *instantiate_model(const Param &P);

}  // namespace mcam

#endif
