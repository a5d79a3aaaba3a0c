// The double-exponential jump-diffusion model KOU1D: the log-price moves by
// a Brownian part of volatility sigma and by jumps arriving at rate lambda,
// upwards with probability p and an exponential size of rate eta1, downwards
// otherwise with an exponential size of rate eta2. Under the pricing measure
// the log-price drift is r - d - sigma^2/2 - lambda zeta, with the jump
// compensator zeta = p eta1/(eta1 - 1) + (1 - p) eta2/(eta2 + 1) - 1.
#ifndef QUORVEL_MOD_KOU1D_KOU1D_H
#define QUORVEL_MOD_KOU1D_KOU1D_H

#include <algorithm>
#include <cmath>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/size_limits.h"

// Positions of the model parameters.
enum Kou1dParam {
  KOU1D_CURRENT_DATE = 0,
  KOU1D_SPOT = 1,
  KOU1D_TREND = 2,
  KOU1D_DIVIDEND = 3,
  KOU1D_INTEREST = 4,
  KOU1D_SIGMA = 5,
  KOU1D_LAMBDA = 6,
  KOU1D_ETA1 = 7,
  KOU1D_ETA2 = 8,
  KOU1D_P = 9,
  KOU1D_NVAR = 10
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList kou1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.12711),
                  quorvel_real_var("Sigma", QUORVEL_REALTYPE, 0.3),
                  quorvel_real_var("Intensity of Jump Lambda", QUORVEL_POSITIVETYPE, 7.0),
                  quorvel_real_var("LambdaPlus", QUORVEL_ABOVEONETYPE, 50.0),
                  quorvel_real_var("LambdaMinus", QUORVEL_POSITIVETYPE, 25.0),
                  quorvel_real_var("Probability of Positive Jump", QUORVEL_UNITRANGETYPE, 0.6)});
static_assert(kou1d_model_params.n == KOU1D_NVAR);
inline constexpr auto kKou1dCurrentDate =
    quorvel_param<double>(kou1d_model_params, KOU1D_CURRENT_DATE, "Current Date");
inline constexpr auto kKou1dSpot = quorvel_param<double>(kou1d_model_params, KOU1D_SPOT, "Spot");
inline constexpr auto kKou1dTrend = quorvel_param<double>(kou1d_model_params, KOU1D_TREND, "Trend");
inline constexpr auto kKou1dDividend =
    quorvel_param<double>(kou1d_model_params, KOU1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kKou1dInterest =
    quorvel_param<double>(kou1d_model_params, KOU1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kKou1dSigma = quorvel_param<double>(kou1d_model_params, KOU1D_SIGMA, "Sigma");
inline constexpr auto kKou1dLambda =
    quorvel_param<double>(kou1d_model_params, KOU1D_LAMBDA, "Intensity of Jump Lambda");
inline constexpr auto kKou1dEta1 =
    quorvel_param<double>(kou1d_model_params, KOU1D_ETA1, "LambdaPlus");
inline constexpr auto kKou1dEta2 =
    quorvel_param<double>(kou1d_model_params, KOU1D_ETA2, "LambdaMinus");
inline constexpr auto kKou1dP =
    quorvel_param<double>(kou1d_model_params, KOU1D_P, "Probability of Positive Jump");

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and d = ln(1 + D/100), sigma, lambda, the two
// jump rates, the probability of an upward jump and the current date.
struct Kou1dModelInputs {
  double S, r, d, sigma, lambda, eta1, eta2, p, t0;
};

inline Kou1dModelInputs kou1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Kou1dModelInputs in;
  in.S = kKou1dSpot(mod);
  in.r = std::log(1.0 + kKou1dInterest(mod) / 100.0);
  in.d = std::log(1.0 + kKou1dDividend(mod) / 100.0);
  in.sigma = kKou1dSigma(mod);
  in.lambda = kKou1dLambda(mod);
  in.eta1 = kKou1dEta1(mod);
  in.eta2 = kKou1dEta2(mod);
  in.p = kKou1dP(mod);
  in.t0 = kKou1dCurrentDate(mod);
  return in;
}

// What the fast Wiener-Hopf pricers take from the Kou model: the
// risk-neutral log-price drift mu, the rates of the two jump directions
// (plambda = p lambda, qlambda = (1 - p) lambda), the damping exponent
// omega and the discount rate of the damped problem rw = r - psi(omega),
// psi the Laplace exponent of the log-price. The damping is positive when
// the option lives above the log-price region it is cut at (down barriers,
// puts) and negative otherwise (up barriers, calls, first-touch digitals),
// and stays inside the strip (-eta2, eta1) where psi is finite.
struct KouWienerHopfInputs {
  double mu, plambda, qlambda, omega, rw;
};

// positive_cap bounds a positive damping (a wide grid needs a smaller one:
// the damped tables span e^(2 omega) per unit of half-width).
inline KouWienerHopfInputs kou1d_wh_inputs(const Kou1dModelInputs &m, bool positive_damping,
                                           double positive_cap = 2.0) {
  KouWienerHopfInputs w;
  w.plambda = m.p * m.lambda;
  w.qlambda = (1.0 - m.p) * m.lambda;
  const double s2 = m.sigma * m.sigma;
  w.mu = w.qlambda / (1.0 + m.eta2) + (m.r - m.d) + w.plambda / (1.0 - m.eta1) - s2 / 2.0;
  if (positive_damping)
    w.omega = m.eta1 > positive_cap ? positive_cap : (1.0 + m.eta1) / 2.0;
  else
    w.omega = m.eta2 > 1.0 ? -1.0 : -m.eta2 / 2.0;
  const double om = w.omega;
  w.rw = w.qlambda + (m.r - w.mu * om - s2 * om * om / 2.0) + w.plambda -
         w.qlambda * m.eta2 / (m.eta2 + om) - w.plambda * m.eta1 / (m.eta1 - om);
  return w;
}

// The log-price grid of the fast Wiener-Hopf methods over T with the space
// step h: it holds the law of the log-price, its half-width L at least
// kSpread standard deviations of the log-return (reach) and at least the
// scale L_asked. The damped tables span e^(2 |omega| half-width) over the
// half-width the pricer builds (a power of two of steps, at least 64), so
// |omega| may not pass cap = kMaxDampedHalfWidth / that half-width.
struct KouWhGrid {
  double reach, L, cap;
};
inline KouWhGrid kou1d_wh_grid(const Kou1dModelInputs &m, double T, double h, double L_asked) {
  constexpr double kSpread = 6.0;
  constexpr double kMaxDampedHalfWidth = 8.8;  // |omega| times the half-width
  KouWhGrid g;
  const double variance_rate =
      m.sigma * m.sigma +
      m.lambda * (2.0 * m.p / (m.eta1 * m.eta1) + 2.0 * (1.0 - m.p) / (m.eta2 * m.eta2));
  g.reach = kSpread * std::sqrt(variance_rate * std::max(T, 0.0));
  g.L = std::max(L_asked, g.reach / std::log(2.0));
  double half_width = 64 * h;
  if (h > 0 && std::isfinite(g.L))
    while (g.L * std::log(2.0) / h > half_width / h && half_width / h <= (1 << 28)) half_width *= 2;
  g.cap = kMaxDampedHalfWidth / half_width;
  return g;
}

// The jump count of a path drawn from a Poisson law of mean lambda T
// failed (the mean is not a finite number below 9e18): a line naming the
// method and the intensity, and COMPUTATION_FAILED.
inline int kou1d_jump_count_failed(const char *method, double lambda, double T) {
  Fprintf(0,
          "%s: no jump count is drawn at \"Intensity of Jump Lambda\" %g over %g years (the mean "
          "number of jumps must be finite and below 9e18); lower the intensity\n",
          method, lambda, T);
  return COMPUTATION_FAILED;
}

// Largest work of one simulation: paths times the steps and jumps of a path
// (about "Intensity of Jump Lambda" x Maturity of them): at it a run with
// many jumps takes about 15 s, and well past it over a minute.
inline constexpr double kKou1dMaxMcWork = 5e8;

// 0 when N paths of per_path work each fit kKou1dMaxMcWork; otherwise a line
// naming the method and the paths that fit, and COMPUTATION_FAILED.
inline int kou1d_mc_work_check(const char *method, long long N, double per_path) {
  return quorvel_count_range_check(
      method, "N iterations", N, 1, quorvel_count_within(kKou1dMaxMcWork, per_path),
      "(each path walks its steps and about Intensity of Jump Lambda x Maturity jumps; more "
      "would take over a minute: lower the intensity, the steps or the paths)");
}

int KOU1D_Init(Model *m);
extern Model KOU1D_model;

#endif
