// Martingale families of the dual upper price: M = sum_a theta_a X^a, each
// X^a a fixed martingale built pathwise from the normal draws of a path
// (N rows, dimension columns), with values M_0..M_N, M_0 = 0.
//
// Chaos: products of probabilists' Hermite polynomials of the draws (Wiener
// chaos up to an order). Pol and Trigo: discrete stochastic integrals of
// functions of the assets' log-returns, sum_s f(ln(S_s/S_0)) sqrt(dt) G[s].
//
// Construction errors print their message and raise the store's error flag;
// instantiate_martingale then returns null and the caller returns P.error().
#ifndef QUORVEL_COMMON_MATH_MCAM_MCAM_MARTINGALE_H
#define QUORVEL_COMMON_MATH_MCAM_MCAM_MARTINGALE_H

#include <string>
#include <vector>

#include "common/math/mc_framework/param.h"
#include "common/math/mcam/mcam_model.h"
#include "common/math/mcam/mcam_workspace.h"
#include "kova/kova_basis.h"

namespace mcam {

class Martingale {
 public:
  std::string name;         // "chaos", "pol", "trigo"
  int dimension = 0;        // columns of G
  int nb_steps = 0;         // N, rows of G
  int freedom = 0;          // number of coefficients
  VectWorkspace values_ws;  // M_0..M_N of the last path
  MatWorkspace terms_ws;    // (N+1) x freedom, [k][a] = X^a_k

  Martingale() = default;
  Martingale(const Martingale &) = delete;
  Martingale &operator=(const Martingale &) = delete;
  virtual void print() const;
  virtual ~Martingale() = default;
  virtual void computePath(const KovaMat *G, const KovaVect *theta) = 0;

  // Mean and variance of M_k over count paths of fresh draws (the model's
  // path is not simulated).
  void martingale_moments(KovaRng_Workspace &rng, const KovaVect *theta, int count, int k,
                          double &mean, double &variance);
  bool ok() const { return ok_; }
  const KovaVect *values() const { return values_ws[0]; }
  const KovaMat *terms() const { return terms_ws[0]; }

 protected:
  bool ok_ = false;
};

class Chaos : public Martingale {
 public:
  int order = 0;
  KovaBasis *basis = nullptr;  // Hermite products of degree 1..order in N x dimension draws
  std::vector<int> last_step;  // per term: the step of its last draw

  // Reads "chaos order"; with reduced, keeps only products of draws of at
  // most two consecutive steps.
  Chaos(const Param &P, Model *model, bool reduced);
  Chaos(int nb_steps, int dimension, int order);
  ~Chaos() override;
  void computePath(const KovaMat *G, const KovaVect *theta) override;
  void print() const override;
  void initColMax();

 private:
  bool build(const Param *P, bool reduced);
  int max_degree_ = 0;         // largest degree of one draw in a term
  std::vector<double> table_;  // Hermite values of the draws of a path
  std::vector<double> h_;      // the terms' values on a path
};

class Wiener : public Martingale {
 public:
  int order = 0;
  KovaBasis *basis = nullptr;  // functions of one variable
  Model *model = nullptr;      // borrowed: its current path, spot and sqrt_dt

  Wiener(const Param &P, Model *model);
  ~Wiener() override;
  void computePath(const KovaMat *G, const KovaVect *theta) override;
  void print() const override;
};

class Pol : public Wiener {
 public:
  // Reads "pol order": monomials 1, x, ..., x^order.
  Pol(const Param &P, Model *model);
  void computePath(const KovaMat *G, const KovaVect *theta) override;
};

class Trigo : public Wiener {
 public:
  // Reads "trigo order": trigo(x, k) for k = 1..2 order.
  Trigo(const Param &P, Model *model);
};

// 0 for x < -0.5, 1 for x > 0.5; otherwise cos(q x) for odd k and sin(q x)
// for even k, q = k / 2 (integer division).
double trigo(double x, int k);

// "martingale type": "trigo", "pol" or "chaos". Null after "No valid
// martingale type found. Aborting..." or a construction error.
Martingale *instantiate_martingale(Model *model, const Param &P, bool reduced);

}  // namespace mcam

#endif
