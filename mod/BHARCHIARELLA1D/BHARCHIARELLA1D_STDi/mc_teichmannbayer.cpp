// European call or put on a zero-coupon bond by cubature Monte Carlo on the
// forward curve r_t(x) = f(t, t + x): on each cubature interval the driving
// path is a straight line of random sign, and every path is paired with its
// mirror image. The curve moves by the Stratonovich form of the model's
// Heath-Jarrow-Morton dynamics; at the option maturity the bond is the
// exponential of minus the integral of the curve, and the payoff is
// discounted with the simulated bank account.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/rand_start.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"
#include "mod/rate_methods/cir_cubature_method.h"
#include "mod/rate_methods/stdi_inputs.h"

namespace {

// 5000 paths (and their mirrors) give the default put a standard error
// within 1% of its price (20 left it at 13%), in under a second.
constexpr QuorvelVarList kParams = cir_cubature_params(5000);

// The most curve points moved over a run (paths, their mirrors, steps and
// curve points), about a minute of a Release build at 1.2e-8 s each.
constexpr double kMaxCurveMoves = 5e9;

// A quotient that is an integer up to rounding counts as that integer.
long ceil_guarded(double v) {
  return static_cast<long>(std::ceil(v - 1e-9 * (1.0 + std::fabs(v))));
}

// At gamma 1/2 the level's base X = alpha0 + alphar r + alphaf f(t, tau)
// is a square-root process near 0: dX = a dt + c sqrt(X) dW, with c =
// alphar + alphaf e^(-lambda (tau - t)) (alphar + alphaf once tau has
// passed, the short rate standing in for the forward rate) and a the drift
// alphar mu_r of the short rate where X = 0 (the forward rate has no drift
// there). Its Stratonovich drift a - c^2 / 4 at X = 0 is negative when the
// dimension 4 a / c^2 is at most 1: paths of bounded variation then reach
// the kink of max(X, 0)^(1/2) and stay on it, and the straight pieces of
// the cubature solve another equation (the call at alphar 0.2, lambda 0.3,
// strike 0.83: 0.0593 against 0.0516 by an Euler simulation of the Ito
// equation). The dimension, taken with phi = 0 (where it is least), at time
// t; infinite where the level does not move.
double square_root_dimension(const Bc1dInputs &m, double t) {
  const bool before = t < m.tau;
  const double e = before ? std::exp(-m.lambda * (m.tau - t)) : 1.0;
  const double c = m.alphar + m.alphaf * e;
  if (!(c > 0.0)) return INFINITY;
  // The short rate where X = 0 with phi = 0: f(t, tau) = f0(tau) + e (r -
  // f0(t)) before tau, r after it.
  const double rb =
      before ? -(m.alpha0 + m.alphaf * (m.f0(m.tau) - e * m.f0(t))) / c : -m.alpha0 / c;
  const double mu = m.lambda * m.f0(t) + m.df0(t) - m.lambda * rb;
  const double a = (before ? m.alphar : c) * mu;
  return 4.0 * a / (c * c);
}

// Refuses, at gamma 1/2, a level whose square-root law has a dimension of
// at most 1 somewhere in [t0, Tm] (a grid of 256 times and the ends), with
// a message naming it and the methods that price the option.
int check_vanishing_level(const Bc1dInputs &m, double Tm) {
  if (std::fabs(m.gamma - 0.5) > 1e-9 || !(Tm > m.t0)) return 0;
  double worst = INFINITY, at = m.t0;
  for (int k = 0; k <= 256; k++) {
    const double t = m.t0 + (Tm - m.t0) * k / 256.0;
    const double d = square_root_dimension(m, t);
    if (d < worst) {
      worst = d;
      at = t;
    }
  }
  if (worst > 1.0) return 0;
  Fprintf(2,
          "MC_BC_TEICHMANNBAYER: with \"Volatility Parameter Gamma\" 0.5 the level vanishes where "
          "the drift of the rates is too weak to hold it off (the dimension of its square-root "
          "law is %g at the date %g, at most 1): ",
          worst, at);
  Fprintf(2,
          "the straight paths of the cubature cannot follow the level there. Price the option "
          "with FD_Adi_BharChiarella1d_ZBO or FD_Implicit_BharChiarella1d_ZBO, or raise the "
          "drift against the volatility (\"Volatility Parameter Alpha0\" larger, \"Volatility "
          "Parameter Alphar\" smaller)\n");
  return COMPUTATION_FAILED;
}

struct Curves {
  std::vector<double> A, B, cA, cB;
};

// The move of the curve over one step, for a level base s at time t.
struct Move {
  double drift_hjm, drift_strat, vol;
};

// The forward curve's grid of G points of step dx from the short end, with
// the exponentials E, the integrals D of exp(-lambda u), and the step dt
// of the time grid (h0 + h1 grid steps).
struct CurveGrid {
  const Bc1dInputs &m;
  long G, h0, L;
  double dx, dt, h1;
  std::vector<double> E, D;

  // The curve one step later, read at x_l + dt; beyond the grid the last
  // value is repeated.
  double shifted(const std::vector<double> &a, long l) const {
    return l < G - h0 - 1 ? h1 * a[l + h0 + 1] + (1 - h1) * a[l + h0] : a[G - 1];
  }
  // The level's base from the short rate and the forward rate of maturity
  // tau; once tau has passed, that forward rate is read at the short end.
  long tau_index(double t) const {
    const double off = (m.tau - t) / dx;
    return off > 0.0 ? std::min(static_cast<long>(off), G - 1) : 0L;
  }
  double base_of(double r0, double rtau) const {
    return std::max(0.0, m.alpha0 + m.alphar * r0 + m.alphaf * rtau);
  }
  double base(const std::vector<double> &a, double t) const {
    return base_of(a[0], a[tau_index(t)]);
  }
  // The bond to the option's bond maturity on curve a.
  double bond(const std::vector<double> &a) const {
    if (L < 1) return 1.0;
    double I = 0.0;
    for (long i = 0; i < L; i++) I += (a[i] + a[i + 1]) * dx / 2;
    return std::exp(-I);
  }
  Move move(double s, double t) const {
    const double sg = std::pow(s, m.gamma);
    // Volatility of the forward rate at tau relative to the short rate's
    // (1 once tau has passed and the short rate stands in for it).
    const double ef = t < m.tau ? std::exp(-m.lambda * (m.tau - t)) : 1.0;
    const double dsig = m.gamma > 0.0 && s > 0.0 ? m.gamma * std::pow(s, m.gamma - 1.0) : 0.0;
    return Move{sg * sg, -0.5 * dsig * (m.alphaf * sg * ef + m.alphar * sg), sg};
  }
  // Heun's step of the Stratonovich equation along the straight piece
  // of the path: the move at the step's start, the level again at the
  // Euler prediction of the two rates it reads, and the mean of the two
  // moves. (Euler's step alone solves the Ito equation of this drift as
  // the pieces shorten: the bond's forward came out 0.3% high at the
  // defaults and 3% high with one step a piece, at gamma 0.5.)
  Move heun(const std::vector<double> &a, double sign, double t, double dW) const {
    const Move m0 = move(base(a, t), t);
    const long kt = tau_index(t + dt);
    auto predict = [&](long l) {
      return shifted(a, l) + dt * (m0.drift_hjm * D[l] + m0.drift_strat) * E[l] +
             sign * m0.vol * E[l] * dW;
    };
    const Move m1 = move(base_of(predict(0), predict(kt)), t + dt);
    return Move{0.5 * (m0.drift_hjm + m1.drift_hjm), 0.5 * (m0.drift_strat + m1.drift_strat),
                0.5 * (m0.vol + m1.vol)};
  }
  // One step of the curve pair (A with +dW, B with -dW) from their copies
  // cA and cB at time t.
  void step(Curves &c, double t, double dW) const {
    const Move mA = heun(c.cA, 1.0, t, dW), mB = heun(c.cB, -1.0, t, dW);
    for (long l = 0; l < G; l++) {
      const double e = E[l];
      c.A[l] = shifted(c.cA, l) + dt * (mA.drift_hjm * D[l] + mA.drift_strat) * e + mA.vol * e * dW;
      c.B[l] = shifted(c.cB, l) + dt * (mB.drift_hjm * D[l] + mB.drift_strat) * e - mB.vol * e * dW;
    }
  }
};

// The counts and dates refused when they cannot serve, and a level the
// straight paths cannot follow. 0 or COMPUTATION_FAILED after a message.
int check_inputs(const Bc1dInputs &m, double Tm, double T, const CirCubatureInputs &in) {
  const long q = in.per_interval, K = in.steps, J = in.space, N = in.paths;
  if (q < 1 || K < 1 || J < 1 || N < 1 || !(Tm > m.t0) || !(T > Tm)) {
    Fprintf(2,
            "MC_BC_TEICHMANNBAYER: interval, step and path counts must be positive and the dates "
            "ordered (current date < option maturity < bond maturity)\n");
    return COMPUTATION_FAILED;
  }
  // The Stratonovich drift holds gamma s^(2 gamma - 1), unbounded where the
  // level's base s reaches 0 when gamma < 1/2: the straight pieces of the
  // paths cannot follow it (the bond's forward 5% high at gamma 0.25).
  if (m.gamma < 0.5 && (m.alphar > 0.0 || m.alphaf > 0.0)) {
    Fprintf(2,
            "MC_BC_TEICHMANNBAYER needs \"Volatility Parameter Gamma\" >= 0.5 when the level "
            "moves with the rates (its drift is unbounded where the level vanishes)\n");
    return COMPUTATION_FAILED;
  }
  return check_vanishing_level(m, Tm);
}

int simulate(const Bc1dInputs &m, double Tm, double T, StdiPayoff &payoff,
             const CirCubatureInputs &in, double *price, double *error) {
  const long q = in.per_interval, K = in.steps, J = in.space, N = in.paths;
  if (int err = check_inputs(m, Tm, T, in)) return err;
  const double dt = (Tm - m.t0) / K, dx = (T - Tm) / J;
  const double h = dt / dx;
  const long h0 = static_cast<long>(h);
  const double h1 = h - h0;
  const double Gd = J + std::trunc(Tm / dx) + std::trunc(K * h) + 2.0;
  const long C = (K + q - 1) / q;
  // Four curves of G points, the grid and its exponentials, the signs.
  if (!(Gd < 1e12)) return MEMORY_ALLOCATION_FAILURE;
  const long G = static_cast<long>(Gd);
  const double moves = 2.0 * static_cast<double>(N) * static_cast<double>(K) * Gd;
  if (!(moves <= kMaxCurveMoves)) {
    Fprintf(2,
            "MC_BC_TEICHMANNBAYER: %ld paths of %ld steps on curves of %ld points make %g curve "
            "moves, more than the %g this method runs in about a minute: \"Number of paths for "
            "Monte-Carlo simulation\" at most %.0f with these steps, or fewer time steps\n",
            N, K, G, moves, kMaxCurveMoves, std::floor(kMaxCurveMoves / (2.0 * K * Gd)));
    return COMPUTATION_FAILED;
  }
  if (int err = quorvel_check_budget(quorvel_size_bytes(
          quorvel_size_sum(quorvel_size_product({6, G}), static_cast<std::size_t>(C)),
          sizeof(double))))
    return err;
  if (int err = quorvel_rand_start("MC_BC_TEICHMANNBAYER", in.gen, 1, N)) return err;

  std::vector<double> x(G), E(G), D(G), init(G), w(C);
  for (long l = 1; l < G; l++) x[l] = x[l - 1] + dx;
  for (long l = 0; l < G; l++) {
    E[l] = std::exp(-m.lambda * x[l]);
    D[l] = m.decay(x[l]);  // the integral of exp(-lambda u) over [0, x_l]
    init[l] = m.f0(x[l]);
  }
  const double d = std::sqrt(dt) / std::sqrt(static_cast<double>(q));
  const long L = std::min(ceil_guarded((T - Tm) / dx), G - 1);
  const CurveGrid g{m, G, h0, L, dx, dt, h1, std::move(E), std::move(D)};
  Curves c{init, init, init, init};

  double s1 = 0.0, s2 = 0.0;
  for (long p = 0; p < N; p++) {
    for (long j = 0; j < C; j++) w[j] = kova_rand_uni(in.gen) >= 0.5 ? -d : d;
    c.A = init;
    c.B = init;
    double bankA = 1.0, bankB = 1.0;
    double t = m.t0;
    for (long k = 0; k < K; k++) {
      const double rA = c.A[0], rB = c.B[0];
      std::swap(c.A, c.cA);
      std::swap(c.B, c.cB);
      g.step(c, t, w[k / q]);
      bankA += rA * bankA * dt;
      bankB += rB * bankB * dt;
      t += dt;
    }
    const double v = 0.5 * (payoff(g.bond(c.A)) / bankA + payoff(g.bond(c.B)) / bankB);
    s1 += v;
    s2 += v * v;
  }
  const double mean = s1 / N;
  *price = mean;
  *error =
      1.65 * std::sqrt(std::max(s2 / N - mean * mean, 0.0)) / std::sqrt(static_cast<double>(N));
  return 0;
}

}  // namespace

int CALC_BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER(void *Opt, void *Mod, PricingMethod *met) {
  const Bc1dInputs m = bc1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  if (m.tau > in.S) return TAU_GREATER_THAN_BOND_MATURITY;
  const CirCubatureInputs c = cir_cubature_inputs(met);
  double price = 0.0, error = 0.0;
  if (int err = quorvel_guard([&] {
        StdiPayoff payoff(Opt, in.K);
        return simulate(m, in.T, in.S, payoff, c, &price, &error);
      }))
    return err;
  if (int err = quorvel_finite({price, error})) return err;
  kCirCubaturePrice(met->Res) = price;
  kCirCubatureError(met->Res) = error;
  return 0;
}

PricingMethod BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER =
    quorvel_method("MC_BC_TEICHMANNBAYER", kParams, CALC_BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER,
                   kCirCubatureResults, quorvel_chk_accepts<cir_cubature_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
