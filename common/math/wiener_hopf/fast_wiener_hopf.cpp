// Fast Wiener-Hopf barrier and first-touch digital pricer, and the grid,
// operators and interpolation it shares with the American pricer.
#include "common/math/wiener_hopf/fast_wiener_hopf.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_vector.h"

namespace {

// Largest half-size of the grid; beyond it the storage is refused.
constexpr int kMaxHalfSize = 1 << 28;
// Vectors of 2M doubles alive at once in a pricing (operators, factors,
// tables and the factorisation's work arrays).
constexpr long long kVectorsPerPricing = 16;
// Largest |omega| M h, the log of the damping weight at the edges of the
// grid, at which the prices keep their accuracy.
constexpr double kMaxDampedHalfRange = 9.0;
// Transform work of a pricing done in about a minute.
constexpr double kMaxWienerHopfWork = 2e10;
// The most time steps whose knock-out price is checked against twice as
// many (far beyond what the observation error needs).
constexpr int kMaxCheckedSteps = 100000;

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

// Fourth-order central difference (8 sin(xi h) - sin(2 xi h))/(6 h) of the
// derivative, the symbol of a drift on the grid that vanishes at the highest
// frequency.
double central_drift(double xi, double h) {
  return (8.0 * std::sin(xi * h) - std::sin(2.0 * xi * h)) / (6.0 * h);
}

// Packs q/Z(xi) on the grid of 2M points at spacing h, for the symbol
// Z = q + psi of one implicit step given by z(xi, &re, &im).
template <class Symbol>
void pack_step_symbol(int M, double h, double q, Symbol z, std::vector<double> *phi) {
  const int N = 2 * M;
  auto symbol = [&](double xi, double *re, double *im) {
    double Zr, Zi;
    z(xi, &Zr, &Zi);
    const double m2 = Zr * Zr + Zi * Zi;
    *re = q * Zr / m2;
    *im = -q * Zi / m2;
  };
  phi->assign(N, 0.0);
  (*phi)[0] = 1.0;
  const double dxi = M_PI / (M * h);
  double re, im;
  symbol(-M * dxi, &re, &im);
  (*phi)[1] = re;
  for (int k = 1; k < M; ++k) {
    symbol(-k * dxi, &re, &im);
    (*phi)[2 * k] = re;
    (*phi)[2 * k + 1] = im;
  }
}

// One implicit step of the damped Variance Gamma process killed at rate q,
// q/(q + C [log z - log(-lm lp)] - i mu1 D(xi)), z = -(lm + i xi)(lp + i xi),
// packed on the grid of 2M points at spacing h. The drift mu1 left in the
// exponent enters through the fourth-order central difference D(xi)
// instead of the exact xi: the process has no diffusion, and a drift that
// moves the price by far less than h over one step would otherwise keep
// the symbol's imaginary part large up to the highest frequency of the
// grid, where the packed layout cannot hold it; the two factors would then
// ring over the whole grid and the exercise floor between them would turn
// that ringing into a bias. The difference vanishes at the highest
// frequency, so the symbol is smooth on the periodic frequency grid and its
// factors are one-sided kernels.
void variance_gamma_step_symbol(int M, double h, double q, double mu1, double lm, double lp,
                                double C, std::vector<double> *phi) {
  const double base = std::log(-lm * lp);
  pack_step_symbol(
      M, h, q,
      [&](double xi, double *Zr, double *Zi) {
        const double rz = xi * xi - lm * lp, iz = -(lm + lp) * xi;
        *Zr = q + C * (0.5 * std::log(rz * rz + iz * iz) - base);
        *Zi = C * std::atan(iz / rz) - mu1 * central_drift(xi, h);
      },
      phi);
}

// Mean rate m = i psi'(0) = C (lm + lp) / (2 sqrt(-lm lp)) of the damped
// normal inverse Gaussian jumps of exponent
// psi(xi) = C [sqrt(-(lm + i xi)(lp + i xi)) - sqrt(-lm lp)].
double nig_mean(double lm, double lp, double C) {
  return C * (lm + lp) / (2.0 * std::sqrt(-lm * lp));
}

// One implicit step of the damped normal inverse Gaussian jumps killed at
// rate q and centred by the drift mu1 = -m,
// q/(q + C [sqrt(z) - sqrt(-lm lp)] - i mu1 D(xi)), z = -(lm + i xi)(lp + i xi),
// packed like the Variance Gamma step. The jumps grow like C |xi|, as
// fast as the drift: with the exact xi the symbol would keep an imaginary
// part of the order of its real part at the highest frequency, which the
// packed layout drops; D(xi) vanishes there.
void nig_step_symbol(int M, double h, double q, double mu1, double lm, double lp, double C,
                     std::vector<double> *phi) {
  const double base = std::sqrt(-lm * lp);
  pack_step_symbol(
      M, h, q,
      [&](double xi, double *Zr, double *Zi) {
        const double rz = xi * xi - lm * lp, iz = -(lm + lp) * xi;
        const double mod = std::pow(rz * rz + iz * iz, 0.25);
        const double angle = 0.5 * std::atan(iz / rz);
        *Zr = q + C * (mod * std::cos(angle) - base);
        *Zi = C * mod * std::sin(angle) - mu1 * central_drift(xi, h);
      },
      phi);
}

// A tempered stable exponent whose jumps on a side of non-zero weight have
// an order above 1 (infinite variation).
bool tempered_stable_infinite_variation(double nu_plus, double nu_minus, double c_plus,
                                        double c_minus) {
  return (c_plus != 0.0 && nu_plus > 1.0) || (c_minus != 0.0 && nu_minus > 1.0);
}

// Mean rate m = i psi'(0) of the tempered stable jumps of exponent
// psi(xi) = c_minus [lp^nu_minus - (lp + i xi)^nu_minus]
//         + c_plus [(-lm)^nu_plus - (-lm - i xi)^nu_plus]
// (lm, lp with the damping added). For an order nu above 1 a side of this
// form is its compensated jumps plus a drift c nu lambda^(nu - 1) against
// them, several units a year as nu nears 1 (c holds Gamma(-nu)). The
// implicit step 1/(1 + dt psi) errs by about dt^2 psi^2 / 2 a step, which
// for a mean rate m is a spurious variance of dt m^2 a year: left in the
// exponent while the grid moves with the rest of the drift, it adds as much
// variance as the model has at a few hundred steps (a put of 3.00 is
// priced 5.7). The grid therefore moves with the whole mean of the
// process, and only the centred exponent psi(xi) + i m xi, flat at 0, is
// stepped implicitly.
double tempered_stable_mean(double lm, double lp, double nu_plus, double nu_minus, double c_plus,
                            double c_minus) {
  double mean = 0.0;
  if (c_minus != 0.0) mean += c_minus * nu_minus * std::pow(lp, nu_minus - 1.0);
  if (c_plus != 0.0) mean -= c_plus * nu_plus * std::pow(-lm, nu_plus - 1.0);
  return mean;
}

}  // namespace

int wh_step_operators(const WienerHopfInputs &in, bool infimum_first, bool nig_centred,
                      WhStepOperators *ops) {
  const int model = static_cast<int>(in.levy.exponent), steps = in.grid.steps;
  const double drift = in.levy.drift, killing = in.killing, omega = in.omega;
  const double lambda_minus = in.levy.lambda_minus, lambda_plus = in.levy.lambda_plus;
  const double nu_plus = in.levy.nu_plus, nu_minus = in.levy.nu_minus, c_plus = in.levy.c_plus,
               c_minus = in.levy.c_minus;
  const double maturity = in.maturity, h = in.grid.h, scale = in.grid.scale;
  if (model < 1 || model > 4) return UNTREATED_CASE;
  if (steps < 1) return STEP_NUMBER_TOO_SMALL;
  if (!(h > 0) || !std::isfinite(h) || !(maturity > 0) || !std::isfinite(maturity))
    return UNTREATED_CASE;

  int M = 64;
  const double points = scale * std::log(2.0) / h;
  while (points > M && M <= kMaxHalfSize) M *= 2;
  const std::size_t bytes = M > kMaxHalfSize
                                ? std::numeric_limits<std::size_t>::max()
                                : quorvel_bytes(kVectorsPerPricing * (2LL * M + 2), sizeof(double));
  if (const int err = quorvel_check_budget(bytes)) return err;
  // The damped tables span a factor exp(2 |omega| M h) from one edge of the
  // grid to the other; beyond exp(2 kMaxDampedHalfRange) the small tails of
  // the factors, wrapped around the periodic grid, carry the far edge's
  // values into the prices.
  if (std::fabs(omega) * M * h > kMaxDampedHalfRange) {
    Fprintf(0,
            "The damped log-price grid is too wide: lower the scale of the log-price range or "
            "the space discretization step\n");
    return COMPUTATION_FAILED;
  }
  const int N = 2 * M;
  // Each time step costs a few transforms of length N: the steps that take
  // about a minute at most.
  const double step_work = 6.0 * N * std::log2(static_cast<double>(N));
  if (const int err =
          quorvel_count_range_check("Fast Wiener-Hopf", "TimeStepNumber", steps, 1,
                                    quorvel_count_within(kMaxWienerHopfWork, step_work),
                                    "(the steps this grid takes within about a minute)"))
    return err;
  ops->M = M;
  ops->dt = maturity / steps;

  // Drift split: D moves the grid, mu1 stays in the exponent.
  double D = 0.0, mu1 = 0.0;
  const double sigma = nu_minus;  // code 4
  const double lm = lambda_minus + omega, lp = lambda_plus + omega;
  const bool centred =
      (model == 1 && tempered_stable_infinite_variation(nu_plus, nu_minus, c_plus, c_minus)) ||
      (model == 2 && nig_centred);
  switch (model) {
    case 1:
      D = drift;
      if (centred) {
        const double mean = tempered_stable_mean(lm, lp, nu_plus, nu_minus, c_plus, c_minus);
        D = drift + mean;
        mu1 = -mean;
      }
      break;
    case 2:
      // The normal inverse Gaussian jumps have the mean theta, a third of a
      // unit a year at the product defaults. Left in the exponent, it is
      // stepped implicitly with an error dt^2 psi^2 / 2 a step, a spurious
      // variance of dt m^2 a year: the American put at 600 steps came out
      // 0.03 too high, and without interest 0.024 above the European put.
      // The American pricer therefore moves the grid with the whole mean
      // (then 4.5171 against the converged 4.514). The barrier pricer keeps
      // the grid on the drift alone: its knock-out is placed on the grid
      // points, and on the centred grid, where the barrier hardly moves
      // across them, that placement errs at O(h) (the first-touch digital
      // at 110 came out 6.999 at the defaults against 7.070, and 7.035,
      // 7.053 at half and a quarter of the space step), while its time-step
      // error on the drift-moved grid is small.
      D = drift;
      if (centred) {
        const double mean = nig_mean(lm, lp, c_minus);
        D = drift + mean;
        mu1 = -mean;
      }
      break;
    case 3:
      if (drift > -0.1 && drift <= 0)
        D = drift + 0.1;
      else if (drift > 0 && drift < 0.1)
        D = drift - 0.1;
      mu1 = drift - D;
      break;
    case 4:
      mu1 = drift + sigma * sigma * omega;
      break;
  }
  ops->D = D;
  // The damped exponent's value at 0 is the killing: a drift mu1 left in
  // the exponent of the damped process adds -mu1 omega to it (the callers'
  // killing for codes 1 and 2 holds none, for code 3 all of the drift).
  ops->q = 1.0 / ops->dt + killing + (model == 3 ? D * omega : 0.0) - (centred ? mu1 * omega : 0.0);

  // Symbol of the damped process: both sides of the Kou exponent have the
  // order nu_plus, and its jump weights are rescaled by the damping.
  const double diffusion = model == 4 ? sigma : 0.0;
  const double order_plus_side = model == 4 ? nu_plus : nu_minus;
  double cp = c_plus, cm = c_minus;
  if (model == 4) {
    const double up_rate = -lambda_minus, down_rate = lambda_plus;
    cp = c_plus * up_rate / (up_rate - omega);
    cm = c_minus * down_rate / (down_rate + omega);
  }
  std::unique_ptr<KovaVect, VectDeleter> work(kova_vect_create_from_zero(N + 2));
  std::unique_ptr<KovaVect, VectDeleter> copy(kova_vect_create_from_zero(N + 2));
  std::unique_ptr<KovaVect, VectDeleter> P(kova_vect_create_from_zero(N + 2));
  std::unique_ptr<KovaVect, VectDeleter> Q(kova_vect_create_from_zero(N + 2));
  if (!work || !copy || !P || !Q) return MEMORY_ALLOCATION_FAILURE;
  if (model == 2 && centred) {
    nig_step_symbol(M, h, ops->q, mu1, lm, lp, c_minus, &ops->phi);
  } else if (model == 3) {
    variance_gamma_step_symbol(M, h, ops->q, mu1, lm, lp, c_minus, &ops->phi);
  } else if (centred) {
    // The exact drift: the jumps of order above 1 outgrow it at high
    // frequencies.
    findcoef_mc({.exponent = in.levy.exponent,
                 .drift = mu1,
                 .lambda_minus = lm,
                 .lambda_plus = lp,
                 .nu_plus = nu_plus,
                 .nu_minus = nu_minus,
                 .c_plus = cp,
                 .c_minus = cm,
                 .q = ops->q,
                 .h = h},
                M, work.get());
    ops->phi.assign(work->array + 1, work->array + 1 + N);
  } else {
    findcoef({.exponent = in.levy.exponent,
              .drift = mu1,
              .diffusion = diffusion,
              .lambda_minus = lm,
              .lambda_plus = lp,
              .nu_plus = nu_plus,
              .nu_minus = order_plus_side,
              .c_plus = cp,
              .c_minus = cm,
              .q = ops->q,
              .h = h},
             M, work.get());
    ops->phi.assign(work->array + 1, work->array + 1 + N);
  }
  for (int j = 0; j < N; ++j) copy->array[j] = ops->phi[j];
  // The pure-jump symbols (codes 1 to 3) are factorised as they stand on the
  // grid. One step of a process without diffusion moves the price by little
  // against the killing 1/dt, so up to the highest frequency of the grid the
  // symbol stays close to 1 and nearly real. A regulariser of the symbol's
  // order at infinity, (1 + i xi/lambda)^e, is still far from its asymptote
  // there and gives each factor an imaginary part of the order of 1 at the
  // highest frequency, which the packed layout drops: the factors would ring
  // over the whole grid on both sides, and the exercise floor or the
  // knock-out between them would turn the ringing into a bias. The Kou
  // exponent keeps its regularisers: its diffusion makes the symbol small
  // at the highest frequency, where its factors stay small as well.
  const bool regularised = model == 4;
  findfactor(M, copy.get(), P.get(), Q.get(), regularised ? order_plus_side : 0.0,
             regularised ? nu_plus : 0.0, h, lp, lm);

  const KovaVect *first = infimum_first ? P.get() : Q.get();
  const KovaVect *last = infimum_first ? Q.get() : P.get();
  ops->F1.assign(first->array, first->array + N);
  ops->F2.assign(last->array, last->array + N);
  const double qdt = ops->q * ops->dt;
  for (int j = 0; j < N; ++j) {
    ops->F2[j] /= qdt;
    ops->phi[j] /= qdt;
  }
  return 0;
}

void wh_interpolate(const std::vector<double> &x, const std::vector<double> &V, double level,
                    double spot, double *price, double *delta) {
  const int count = static_cast<int>(x.size());
  const double target = std::log(spot / level);
  // 1-based index of the first point above the spot, as the last of the
  // three; at least the third point so that the stencil stays on the grid.
  int c = count;
  for (int i = 1; i <= count - 1; ++i)
    if (x[i - 1] > target) {
      c = i;
      break;
    }
  if (c < 3) c = 3;
  const int a = c - 2, b = c - 1;
  const double Sa = level * std::exp(x[a - 1]), Sb = level * std::exp(x[b - 1]),
               Sc = level * std::exp(x[c - 1]);
  const double Va = V[a - 1], Vb = V[b - 1], Vc = V[c - 1];
  const double d1 = (Vb - Va) / (Sb - Sa);
  const double d2 = ((Vc - Va) / (Sc - Sa) - d1) / (Sc - Sb);
  const double value = Va + (spot - Sa) * d1 + (spot - Sa) * (spot - Sb) * d2;
  *price = value > 0 ? value : 0.0;
  *delta = d1 + (2 * spot - Sa - Sb) * d2;
}

namespace {

// The knock-out priced on in.grid.steps time steps, the barrier observed at each.
int knock_out_at_steps(const WienerHopfInputs &in, double *price, double *delta) {
  const int steps = in.grid.steps;
  const bool up = in.side == WhBarrierSide::Up;
  const double omega = in.omega, spot = in.spot;
  const double interest = in.interest, h = in.grid.h, scale = in.grid.scale;
  const double L = in.barrier, R = in.rebate, K = in.strike;
  if (up ? spot >= L : spot <= L) {
    *price = R;
    *delta = 0.0;
    return 0;
  }
  if (const int bad = wh_grid_check(h, scale)) {
    *price = *delta = 0.0;
    return bad;
  }
  if (const int off = wh_spot_reach(spot, L, scale, up ? WhReachSide::Below : WhReachSide::Above)) {
    *price = *delta = 0.0;
    return off;
  }

  WhStepOperators ops;
  const int err = wh_step_operators(in, up, false, &ops);
  if (err) {
    *price = *delta = 0.0;
    return err;
  }
  const int M = ops.M, N = 2 * M;
  const double dt = ops.dt, D = ops.D;

  // Grid relative to the barrier, half a step off it; damping weights; the
  // rebate's source; the terminal table (V - R) E on the alive side.
  std::vector<double> y(N), E(N), source(N), W(N, 0.0);
  const double shift = up ? 0.5 : -0.5;
  const double log_strike = std::log(K / L);
  for (int i = 1; i <= N; ++i) {
    const double yi = (i - M + shift) * h;
    y[i - 1] = yi;
    E[i - 1] = std::exp(-omega * yi);
    source[i - 1] = interest * dt * R * E[i - 1];
    const bool dead = up ? i >= M : i <= M;
    if (dead) continue;
    double g = 0.0;
    if (in.payoff == WhPayoff::Call)
      g = yi >= log_strike ? L * std::exp(yi) - K : 0.0;
    else if (in.payoff == WhPayoff::Put)
      g = yi <= log_strike ? K - L * std::exp(yi) : 0.0;
    W[i - 1] = (g - R) * E[i - 1];
  }

  WhPackedFft fft(N);
  auto apply_to = [&](std::vector<double> &v, const std::vector<double> &op) {
    fft.forward(v.data());
    wh_packed_mul(v.data(), op.data(), N);
    fft.inverse(v.data());
  };
  auto apply = [&](const std::vector<double> &op) { apply_to(W, op); };
  // The rebate's source enters between the two factors of a step: taken
  // first through F1 it sees the full implicit step, and the price converges
  // as dt instead of sqrt(dt). On the alive side F1 only looks further into
  // the alive side, so filtering the whole row is the same as filtering its
  // alive part.
  apply_to(source, ops.F1);
  // Knock-out on the dead side of the moved barrier, rebate source on the
  // rest.
  auto knock_out = [&](double tau) {
    const double edge = D * tau;
    if (up) {
      int i = N;
      while (i >= 1 && y[i - 1] >= edge) W[--i] = 0.0;
      for (int j = 1; j <= i; ++j) W[j - 1] -= source[j - 1];
    } else {
      W[0] = 0.0;
      int i = 2;
      while (i <= N && y[i - 1] <= edge) W[(i++) - 1] = 0.0;
      for (int j = i; j <= N; ++j) W[j - 1] -= source[j - 1];
    }
  };

  apply(ops.F1);
  double tau = 0.0;
  for (int k = 2; k <= steps; ++k) {
    tau += dt;
    knock_out(tau);
    apply(ops.phi);
  }
  tau += dt;
  knock_out(tau);
  apply(ops.F2);

  std::vector<double> x(N), V(N);
  for (int i = 0; i < N; ++i) {
    x[i] = y[i] - D * tau;
    V[i] = W[i] / E[i] + R;
  }
  wh_interpolate(x, V, L, spot, price, delta);
  return 0;
}

}  // namespace

int wh_steps_check(const WienerHopfInputs &in, long long max_steps, double error_divisor,
                   WhStepPricer price_at, const char *why, double *price, double *delta) {
  return wh_steps_check_named("Fast Wiener-Hopf", in, max_steps, error_divisor, price_at, why,
                              price, delta);
}

int wh_steps_check_named(const char *who, const WienerHopfInputs &in, long long max_steps,
                         double error_divisor, WhStepPricer price_at, const char *why,
                         double *price, double *delta) {
  // The share of the price that seeing the barrier or the exercise at the
  // steps only may take.
  constexpr double kStepShare = 0.05;
  const auto resolved = [&](const WienerHopfInputs &at, double value) {
    WienerHopfInputs twice = at;
    twice.grid.steps = 2 * at.grid.steps;
    double finer = 0.0, finer_delta = 0.0;
    if (price_at(twice, &finer, &finer_delta) != 0 || !std::isfinite(finer)) return true;
    return std::fabs(finer - value) / error_divisor <=
           kStepShare * std::fabs(finer) + 1e-4 * at.spot;
  };
  if (in.grid.steps > max_steps || resolved(in, *price)) return 0;
  *price = *delta = 0.0;
  WienerHopfInputs more = in;
  long long enough = 2147483647LL;
  for (more.grid.steps = 2 * in.grid.steps; more.grid.steps <= max_steps; more.grid.steps *= 2) {
    double value = 0.0, slope = 0.0;
    if (price_at(more, &value, &slope) != 0) break;
    if (resolved(more, value)) {
      enough = more.grid.steps;
      break;
    }
  }
  return quorvel_count_range_check(who, "TimeStepNumber", in.grid.steps, enough, 2147483647LL, why);
}

int wh_refine_check(const char *who, const WienerHopfInputs &in, WhStepPricer price_at,
                    WhRefine what, double *price, double *delta) {
  constexpr int kMaxRefinements = 8;
  const bool step = what == WhRefine::SpaceStep;
  const auto refine = [&](WienerHopfInputs *at) {
    if (step)
      at->grid.h /= 2.0;
    else
      at->grid.scale += 1.0;
  };
  const auto resolved = [&](const WienerHopfInputs &at, double value) {
    WienerHopfInputs finer = at;
    refine(&finer);
    double fine = 0.0, fine_delta = 0.0;
    if (price_at(finer, &fine, &fine_delta) != 0 || !std::isfinite(fine)) return true;
    return 2.0 * std::fabs(fine - value) <= 0.05 * std::fabs(fine) + 1e-4 * at.spot;
  };
  if (resolved(in, *price)) return 0;
  *price = *delta = 0.0;
  WienerHopfInputs more = in;
  bool found = false;
  for (int k = 0; k < kMaxRefinements && !found; k++) {
    refine(&more);
    double value = 0.0, slope = 0.0;
    if (price_at(more, &value, &slope) != 0) break;
    found = resolved(more, value);
  }
  const char *param = step ? "Space Discretization Step" : "Scale of logprice range";
  const double given = step ? in.grid.h : in.grid.scale;
  char rule[240];
  if (found && step)
    std::snprintf(rule, sizeof rule,
                  "it takes values above 0 and up to %.4g here (the step is checked against half "
                  "of it: a coarser one moves the price by over 5%%)",
                  more.grid.h);
  else if (found)
    std::snprintf(rule, sizeof rule,
                  "it takes values from %.4g here (the range is checked against one reaching "
                  "twice as far: a narrower one moves the price by over 5%%)",
                  more.grid.scale);
  else
    std::snprintf(rule, sizeof rule,
                  "no grid refined %d times from it resolves these inputs (each is checked "
                  "against a finer one)",
                  kMaxRefinements);
  return quorvel_refuse_param(who, param, given, rule);
}

int fastwienerhopf(const WienerHopfInputs &in, double *price, double *delta) {
  if (const int err = knock_out_at_steps(in, price, delta)) return err;
  // The barrier is observed at the time steps only. Steps that leave more
  // than 5% of the price to observing it between them are refused, with the
  // count, doubled from the one given, that passes the same check. The
  // error of observing the barrier at the steps falls like 1/sqrt(M) (or
  // faster, so the estimate is a safe one): it is |P(2M) - P(M)| /
  // (1 - 1/sqrt 2). A spot knocked out already is not checked.
  const bool up = in.side == WhBarrierSide::Up;
  if (up ? in.spot >= in.barrier : in.spot <= in.barrier) return 0;
  if (const int err = wh_steps_check(
          in, kMaxCheckedSteps, 1.0 - 1.0 / std::sqrt(2.0), knock_out_at_steps,
          "(the barrier is observed at the steps: observing it between them, estimated against "
          "twice the steps, moves the price by over 5% below that count)",
          price, delta))
    return err;
  // The range beyond the strike holds the law's mass on the live side: a
  // scale of 1 cut 12% off the tempered stable down-and-out call.
  return wh_refine_check("Fast Wiener-Hopf", in, knock_out_at_steps, WhRefine::Scale, price,
                         delta);
}
