// The pricing HES1D_PAD: path-dependent options (Asian, lookback) under the
// Heston model, and what its methods share.
#ifndef QUORVEL_MOD_HES1D_HES1D_PAD_HES1D_PAD_H
#define QUORVEL_MOD_HES1D_HES1D_PAD_HES1D_PAD_H

#include <cmath>

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/hes1d.h"
#include "opt/PAD/PAD.h"

extern Pricing HES1D_PAD_pricing;
extern PricingMethod *HES1D_PAD_methods[];
extern DynamicTest *HES1D_PAD_tests[];

// Number of failed compatibility tests, each printed: current date not
// before maturity, a running minimum above the spot ("Average" 0), a spot
// above the running maximum ("Average" 1).
int HES1D_PAD_ChkMix(Option *opt, Model *mod);

// Values of the option's "Average" flag.
enum Hes1dPadPathKind { HES1D_PAD_MINIMUM = 0, HES1D_PAD_MAXIMUM = 1, HES1D_PAD_AVERAGE = 2 };

// What the methods read: the model's inputs, the time to maturity T (the
// average runs over [current date, maturity]), the payoff and path records
// and the path kind.
struct Hes1dPadInputs {
  double S, r, q, V0, kappa, theta, sigma, rho, t, T;
  NumFunc_2 *payoff, *path;
  int kind;

  double K() const { return kPadPayoffStrike(payoff->Par); }
  double running() const { return kPadPathDepValue(path->Par); }
  double starting_date() const {
    return path->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE;  // raw: the PAD family has no slot
  }
  bool fixed_call() const { return payoff->Compute == Call_OverSpot2; }
  bool fixed_put() const { return payoff->Compute == Put_OverSpot2; }
};

inline Hes1dPadInputs hes1d_pad_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  Hes1dPadInputs in;
  in.S = m.S;
  in.r = m.r;
  in.q = m.q;
  in.V0 = m.V0;
  in.kappa = m.kappa;
  in.theta = m.theta;
  in.sigma = m.sigma;
  in.rho = m.rho;
  in.t = m.t0;
  in.T = opt[PAD_MATURITY].Vvalue.V_DOUBLE - m.t0;  // raw: the PAD family has no maturity slot
  in.payoff = kPadPayoff(opt);
  in.path = kPadPathDep(opt);
  in.kind = kPadPathKind(opt);
  return in;
}

// The model's inputs in the form the standard-option kits check them (no
// payoff).
inline Hes1dInputs hes1d_pad_model_inputs(const Hes1dPadInputs &in) {
  return {in.S, in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho, in.T, nullptr, 0};
}

// Option check of the Asian methods: 0 for "AsianCallFixedEuro" and
// "AsianPutFixedEuro", 1 otherwise.
inline constexpr QuorvelAccepts hes1d_pad_fixed_asian_option =
    quorvel_accepts({"AsianCallFixedEuro", "AsianPutFixedEuro"});

// A fixed-strike Asian option whose averaging period [T0, maturity] began
// at T0 <= t: alpha = (t - T0)/(maturity - T0) is its elapsed fraction, and
// the option is the one on the average of the scaled spot (1 - alpha) S
// over [t, maturity] with the effective strike K - alpha A (A the average
// so far). Returns 0 with *out filled, or, when the period has not begun
// (T0 > t), prints "T_0 < t_0, untreated case" and returns
// COMPUTATION_FAILED.
struct Hes1dPadSeason {
  double alpha, S, K;
};
int hes1d_pad_season(const Hes1dPadInputs &in, Hes1dPadSeason *out);

// Sets the payoff's "Strike" to K for the lifetime of the object and puts
// the value it found back on destruction, on every return path.
class Hes1dPadStrikeSwap {
 public:
  Hes1dPadStrikeSwap(NumFunc_2 *payoff, double K)
      : strike_(kPadPayoffStrike(payoff->Par)), saved_(strike_) {
    strike_ = K;
  }
  ~Hes1dPadStrikeSwap() { strike_ = saved_; }
  Hes1dPadStrikeSwap(const Hes1dPadStrikeSwap &) = delete;
  Hes1dPadStrikeSwap &operator=(const Hes1dPadStrikeSwap &) = delete;

 private:
  double &strike_;
  double saved_;
};

// Discounted expected average of the spot over [0, T] and its derivative in
// the spot: S0 e^(-qT) c and e^(-qT) c with c = (1 - e^(-(r-q)T))/((r-q)T)
// (c = 1 when r equals q).
struct Hes1dPadMeanAverage {
  double value, delta;
};
Hes1dPadMeanAverage hes1d_pad_discounted_average(double S0, double r, double q, double T);

// Path schemes of "MC_AsianKusouka_Hes" ("Flag Scheme").
enum Hes1dPadScheme {
  HES1D_PAD_EULER = 0,
  HES1D_PAD_EULER_ROMBERG = 1,
  HES1D_PAD_NINOMIYA_VICTOIR = 2
};

// The discounted price, delta and their standard
// errors of a fixed-strike Asian call on the continuous average over [0, T]
// by N paths of M steps (mu = r - q). The splitting scheme runs only for
// rho = 0 (Euler otherwise). Returns 0, or COMPUTATION_FAILED with a
// message when T is below 2^-52, kappa is not positive or the Feller
// condition fails.
struct Hes1dKusuokaModel {
  double kappa, sigma, theta, mu, rho, K, T, S0, V0, r;
};
// The run: the generator, M steps, N paths, the control variate flag and
// the scheme (Hes1dPadScheme).
struct Hes1dKusuokaRun {
  int generator, M;
  long N;
  int control, scheme;
};
struct Hes1dKusuokaOut {
  double price = 0, delta = 0, error_price = 0, error_delta = 0;
};
int heston_kusuoka(const Hes1dKusuokaModel &p, const Hes1dKusuokaRun &run, Hes1dKusuokaOut *out);

// What the functional-quantization integrator reads: spot, continuous
// rates, the variance parameters and the time to maturity.
struct Hes1dFcModel {
  double S0, r, q, V0, kappa, theta, sigma, rho, T;
};

// Integrates the Heston equations (Stratonovich form, Runge-Kutta steps of
// T/(2M) for the variance, of T/M for the spot) along the smooth paths of a
// quantizer of the Brownian motion on [0, 1]: grid is the N x (d + 1)
// column-wise grid (weights, then the d coordinates in the cosine basis).
// variance receives (2M + 1) x N values (row n = half-step n), average N x N
// values (row i drives the variance, column j the independent part).
// Returns 0.
int RK4(const double *grid, int N, int d, int M, const Hes1dFcModel &m, double *variance,
        double *average);

// The random vector fields of the quasi-Monte Carlo splitting: mu = r - q,
// the step h = T/M and the variance parameters.
struct Hes1dKnnField {
  double mu, h, kappa, theta, sigma, rho;
};

// One flow step on the state (S, V, A) along the random direction omega:
// a unit-length fifth-order Runge-Kutta step of the field
//   F_S = S [(mu - V/2 - rho sigma/4) h/2 + sqrt|V| z1],
//   F_V = (kappa (theta - V) - sigma^2/4) h/2
//         + sigma sqrt|V| (rho z1 + sqrt(1 - rho^2) z2),
//   F_A = S h/2,
// with z = omega sqrt(h). out may not alias x.
void ExpZ5th(const Hes1dKnnField &F, const double omega[2], const double x[3], double out[3]);

// The method records, in menu order.
extern PricingMethod HES1D_PAD_MC_AsianKNN_Heston;
extern PricingMethod HES1D_PAD_MC_AsianFunctionalQuantization_Heston;
extern PricingMethod HES1D_PAD_MC_AsianAlfonsi_Heston;
extern PricingMethod HES1D_PAD_MC_AsianKusuoka_Heston;
extern PricingMethod HES1D_PAD_MC_AsianKusuokaEuler_Heston;
extern PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d;
extern PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d;
extern PricingMethod HES1D_PAD_AP_FJM_ASIAN_HESTON;

#endif
