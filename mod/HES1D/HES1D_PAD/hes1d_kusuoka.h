// Heston paths for Asian Monte Carlo: model classes with the vector fields
// of the Ito and Stratonovich forms of the equations and their flows, a
// Gaussian-vector class, and the Euler and Ninomiya-Victoir path schemes.
//
// State: (S, V, A) = spot, variance, time integral of the spot; with the
// geometric-average control also (S', A') = the control's spot and the time
// integral of its logarithm.
#ifndef QUORVEL_MOD_HES1D_HES1D_PAD_HES1D_KUSUOKA_H
#define QUORVEL_MOD_HES1D_HES1D_PAD_HES1D_KUSUOKA_H

#include <vector>

namespace hes1d_kusuoka {

using HesState = std::vector<double>;

// Element-wise sum and product over the shorter length; scaling.
HesState operator+(const HesState &a, const HesState &b);
HesState operator*(const HesState &a, const HesState &b);
HesState operator*(const HesState &a, double s);
HesState operator*(double s, const HesState &a);

class model {
 public:
  model(double T, HesState x0, double K) : T(T), x0(std::move(x0)), K(K) {}
  virtual ~model() = default;
  // Flow of the drift field (Stratonovich form) for a time t.
  virtual HesState exp_V0(double t, const HesState &x) const = 0;
  // Ito drift and diffusion coefficients at time t.
  virtual HesState f_b(const HesState &x) const = 0;
  virtual HesState f_sigma(const HesState &x, double t) const = 0;
  // The two orders of the diffusion flows along the Gaussian vector z.
  virtual HesState f_1(double h, const HesState &x, const HesState &z) const = 0;
  virtual HesState f_2(double h, const HesState &x, const HesState &z) const = 0;
  // Control payoff of a state; exact mean of the control payoff (its
  // variance written to variance).
  virtual double f_control(const HesState &x) const = 0;
  virtual double f_esp(double &variance) const = 0;

  double T;
  HesState x0;
  double K;
};

class model_heston : public model {
 public:
  model_heston(double kappa, double sigma, double theta, double mu, double rho, double K, double T,
               HesState x0)
      : model(T, std::move(x0), K), kappa(kappa), sigma(sigma), theta(theta), mu(mu), rho(rho) {}
  HesState exp_V0(double t, const HesState &x) const override;
  HesState f_b(const HesState &x) const override;
  HesState f_sigma(const HesState &x, double t) const override;
  HesState f_1(double h, const HesState &x, const HesState &z) const override;
  HesState f_2(double h, const HesState &x, const HesState &z) const override;
  double f_control(const HesState &) const override { return 0; }
  double f_esp(double &variance) const override {
    variance = 0;
    return 0;
  }
  // Flows of the two diffusion fields (spot, variance) for a time t.
  virtual HesState exp_V1(double t, const HesState &x) const;
  virtual HesState exp_V2(double t, const HesState &x) const;

  double kappa, sigma, theta, mu, rho;
};

// The Heston model with a geometric-average call as control: the control's
// spot follows a lognormal law with the expected variance
// m(t) = theta + (V0 - theta) e^(-kappa t).
class model_heston_var_control : public model_heston {
 public:
  using model_heston::model_heston;
  HesState exp_V0(double t, const HesState &x) const override;
  HesState f_b(const HesState &x) const override;
  HesState f_sigma(const HesState &x, double t) const override;
  double f_control(const HesState &x) const override;
  double f_esp(double &variance) const override;
  HesState exp_V1(double t, const HesState &x) const override;
  HesState exp_V2(double t, const HesState &x) const override;
};

class rv_vector {
 public:
  virtual ~rv_vector() = default;
  virtual HesState get_rv() = 0;
};

// Gaussian vector of one step: (Z1, rho Z1 + sqrt(1 - rho^2) Z2, 0), then
// (Z1, 0) with the control; a rho outside [-1, 1] is taken as 0.
class rv_vector_heston : public rv_vector {
 public:
  rv_vector_heston(int dim, double rho, int generator, int control)
      : dim(dim), rho(rho >= -1 && rho <= 1 ? rho : 0.0), generator(generator), control(control) {}
  HesState get_rv() override;

  int dim;
  double rho;
  int generator;
  int control;
};

using HesPathScheme = HesState (*)(rv_vector *, model *, int M, int generator);

// One path from x0 to T in M steps; the terminal state.
HesState scheme_euler(rv_vector *rv, model *m, int M, int generator);
HesState scheme_kusuoka(rv_vector *rv, model *m, int M, int generator);

}  // namespace hes1d_kusuoka

#endif
