// Wiener-Hopf barrier and American pricers for a log-price whose variance is
// a Markov chain of neighbouring states. Both share one backward march: per
// level of time steps, per state, the factor rows of the state's implicit
// step, the explicit coupling to the two neighbours read off the previous
// time level, and between the two factors either the knock-out with the
// rebate's source (barrier) or the exercise floor with the intrinsic
// value's source (American).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/math/wiener_hopf/wh_chain.h"
#include "common/memory_budget.h"
#include "kova/kova_matrix.h"

namespace {

void fill(KovaVect *v, long n, double x) {
  for (long j = 0; j < n; ++j) v->array[j] = x;
}

void out_of_range() {
  std::fputs("Spot is out of range. Increase scale parameter \n", stdout);
  std::fflush(stdout);
}

// The inputs of a march that both pricers share.
struct ChainInputs {
  int model;
  long n;
  KovaVect *drift, *killing, *variance, *jump_down, *jump_up;
  KovaMat *generator;
  double omega, spot, lambda_minus, lambda_plus, par1, par2, r, T, h, scale;
  long M;
  KovaVect *price, *delta;
};

// Exponent codes findcoefnew knows.
bool known_code(int model) { return (model >= 1 && model <= 4) || model == 6; }

// Checks of the inputs the grid and the chain are built from; 0 or an error
// index.
int check_inputs(const ChainInputs &in) {
  if (!known_code(in.model)) return UNTREATED_CASE;
  for (const KovaVect *v : {in.drift, in.killing, in.variance, in.jump_down, in.jump_up})
    if (!wh_vect_ok(v, in.n)) return UNTREATED_CASE;
  const KovaMat *G = in.generator;
  if (G == nullptr || G->array == nullptr || G->m < in.n || G->n < in.n) return UNTREATED_CASE;
  if (!(in.h > 0) || !std::isfinite(in.h) || !(in.T > 0) || !std::isfinite(in.T) ||
      !std::isfinite(in.scale))
    return UNTREATED_CASE;
  if (in.M < 0 || in.M > 100000000) return STEP_NUMBER_TOO_SMALL;
  return 0;
}

// What distinguishes the two pricers inside the march.
struct ChainProblem {
  bool american;
  bool up;          // barrier: up-and-out
  int payoff;       // barrier: 1 call, 2 rebate only, else put; American: != 0 call
  double level;     // barrier L or strike K: centre of the grid
  double rebate;    // barrier only
  double K;         // strike
  double grid_log;  // ln 2 (barrier) or ln 3 (American) per unit of scale
};

int chain_march(ChainInputs &in, const ChainProblem &pb, WhChainLog *log) {
  const long n = in.n;
  const double h = in.h, omega = in.omega;
  const int N = wh_chain_half_size(in.scale * pb.grid_log / h);
  if (N == 0) return MEMORY_ALLOCATION_FAILURE;
  const int P = 2 * N;
  if (const int err = quorvel_check_budget(quorvel_bytes((n + 1) * 6LL * (P + 2), sizeof(double))))
    return err;

  // Generator with zero diagonal, intensities of leaving.
  const int gcols = in.generator->n;
  auto Q = [&](long j, long k) -> double & { return in.generator->array[j * gcols + k]; };
  std::vector<double> lam(n, 0.0);
  for (long j = 0; j < n; ++j) {
    Q(j, j) = 0.0;
    for (long k = 0; k < n; ++k) lam[j] += Q(j, k);
    if (in.model == 6) in.killing->array[j] += lam[j];
  }
  const double lm = in.lambda_minus + omega, lp = in.lambda_plus + omega;
  const double *jd = in.jump_down->array, *ju = in.jump_up->array;

  // Grid: barrier half a step off the barrier, American with x = 0 at point
  // N - 1; live points (all of them for the American).
  const bool call = pb.american && pb.payoff != 0;
  const double phi = call ? 1.0 : -1.0;
  const double shift = pb.american ? 1.0 : (pb.up ? 1.5 : 0.5);
  std::vector<double> x(P), S(P), damp(P);
  for (int i = 0; i < P; ++i) {
    x[i] = (i - N + shift) * h;
    S[i] = pb.level * std::exp(x[i]);
    damp[i] = std::exp(-omega * x[i]);
  }
  int live_begin = 0, live_end = P;
  if (!pb.american) {
    live_begin = pb.up ? 0 : N;
    live_end = pb.up ? N - 1 : P;
  }
  const bool infimum_first = pb.american ? call : pb.up;

  // Grid offsets of the two moves: the quadratic that reads a neighbour's
  // row at the shifted log-price x_i - jd_j (x_i + ju_j) is centred on the
  // grid point nearest to it, i + md_j (i + mu_j). Centred stencils make the
  // reading errors of the up and the down moves cancel to leading order; a
  // stencil on one side of the target leaves an error of the order of
  // jump h^2 per move, which the chain's many small moves add up (it grows
  // with the number of states). A shift beyond the grid has no stencil.
  const long far = 4L * P;
  std::vector<long> md(n, far), mu(n, far);
  for (long j = 0; j < n; ++j) {
    const double a = std::nearbyint(-jd[j] / h), b = std::nearbyint(ju[j] / h);
    if (std::fabs(a) < far) md[j] = static_cast<long>(a);
    if (std::fabs(b) < far) mu[j] = static_cast<long>(b);
  }
  auto in_live = [&](double target) { return pb.american || (pb.up ? target < 0 : target > 0); };

  const std::size_t row = static_cast<std::size_t>(P);
  std::vector<double> old(n * row), now(n * row), source(n * row), u(row), V(row);
  std::vector<WhStateRows> rows(n);
  std::vector<double> Wdown(n, 0.0), Wup(n, 0.0), R(n, 0.0);
  WhPackedFft fft(P);
  const double weights[3] = {0.5, -4.0, 4.5};
  if (log) {
    log->half_size = N;
    log->levels = 0;
  }

  for (int level = 1; level <= 3; ++level) {
    const long count = level * in.M + 1;
    const double dt = in.T / count;
    if (log) {
      log->level_steps[level - 1] = count;
      log->levels = level;
    }
    for (long j = 0; j < n; ++j) {
      const double v = in.variance->array[j];
      const double q = in.killing->array[j] + 1.0 / dt;
      const double order = pb.american ? 0.0 : (v > 0.004 ? 2.0 : 0.0);
      if (!wh_state_rows(fft, in.model, N, in.drift->array[j], v, lm, lp, jd[j], ju[j], in.par1,
                         in.par2, q, dt, h, order, infimum_first, omega, &rows[j]))
        return MEMORY_ALLOCATION_FAILURE;
      Wdown[j] = j >= 1 ? Q(j, j - 1) * dt * std::exp(-omega * jd[j]) : 0.0;
      Wup[j] = j <= n - 2 ? Q(j, j + 1) * dt * std::exp(omega * ju[j]) : 0.0;
      double *src = &source[j * row];
      if (pb.american) {
        // What the drift, the killing and the moves do to the share.
        double Gj = lam[j] + in.r - in.drift->array[j] + (omega - 0.5) * v;
        if (j >= 1) Gj -= std::exp(-jd[j]) * Q(j, j - 1);
        if (j <= n - 2) Gj -= std::exp(ju[j]) * Q(j, j + 1);
        for (int i = 0; i < P; ++i) u[i] = Gj * dt * damp[i] * S[i];
        wh_apply_row(fft, u.data(), rows[j].first.data());
        // Interest on the strike, carried through the first factor by its
        // multiplier m of the exponential.
        R[j] = -dt * in.r * pb.K / rows[j].D * rows[j].m;
        for (int i = 0; i < P; ++i) src[i] = -phi * (R[j] * damp[i] + u[i]);
      } else {
        // Interest on the rebate, taken once through the first factor so
        // that it sees the full implicit step (first order in dt).
        for (int i = 0; i < P; ++i) src[i] = -dt * in.r * pb.rebate * damp[i];
        wh_apply_row(fft, src, rows[j].first.data());
      }
    }

    // Terminal values.
    std::fill(old.begin(), old.end(), 0.0);
    for (long j = 0; j < n; ++j)
      for (int i = live_begin; i < live_end; ++i) {
        double value;
        if (pb.american) {
          value = std::max(-phi * (S[i] - pb.K), 0.0);
        } else {
          double g = 0.0;
          if (pb.payoff == 1)
            g = S[i] >= pb.K ? S[i] - pb.K : 0.0;
          else if (pb.payoff != 2)
            g = pb.K >= S[i] ? pb.K - S[i] : 0.0;
          value = g - pb.rebate;
        }
        old[j * row + i] = damp[i] * value;
      }

    for (long step = 0; step < count; ++step) {
      for (long j = 0; j < n; ++j) {
        const double *wj = &old[j * row];
        for (int i = 0; i < P; ++i) u[i] = wj[i];
        // Moves to the lower neighbour and to the upper one, read off the
        // previous time level.
        for (int side = 0; side < 2; ++side) {
          const bool down = side == 0;
          const double w = down ? Wdown[j] : Wup[j];
          if (w == 0.0) continue;
          const long m = down ? md[j] : mu[j];
          if (m == far) continue;
          const double *f = &old[(down ? j - 1 : j + 1) * row];
          const double shift_x = down ? -jd[j] : ju[j];
          // The quadratic in the price through the points c - 1, c, c + 1
          // (c = i + m), read at the shifted price: with the stencil at a
          // fixed offset from the point, its Lagrange weights are the same
          // at every point.
          const long first = m - 1;
          const double rel = shift_x - first * h;  // target - first point
          const double t = std::exp(rel), S1 = std::exp(h), S2 = std::exp(2 * h);
          const double w0 = w * (t - S1) * (t - S2) / ((1 - S1) * (1 - S2));
          const double w1 = w * (t - 1) * (t - S2) / ((S1 - 1) * (S1 - S2));
          const double w2 = w * (t - 1) * (t - S1) / ((S2 - 1) * (S2 - S1));
          for (int i = 0; i < P; ++i) {
            const long a = i + first;  // first stencil point
            if (pb.american) {
              if (a < 0 || a + 2 > P - 2) continue;
            } else if (a < 0 || a + 2 > P - 1 || !in_live(x[i] + shift_x)) {
              continue;
            }
            u[i] += w0 * f[a] + w1 * f[a + 1] + w2 * f[a + 2];
          }
        }
        wh_apply_row(fft, u.data(), rows[j].first.data());
        const double *src = &source[j * row];
        if (pb.american) {
          for (int i = 0; i < P; ++i) u[i] = std::max(u[i] + src[i], 0.0);
        } else {
          for (int i = 0; i < P; ++i)
            u[i] = (i >= live_begin && i < live_end) ? u[i] + src[i] : 0.0;
        }
        wh_apply_row(fft, u.data(), rows[j].second.data());
        std::copy(u.begin(), u.end(), now.begin() + j * row);
      }
      old.swap(now);
    }

    for (long j = 0; j < n; ++j) {
      for (int i = 0; i < P; ++i) {
        const double base = pb.american ? phi * (S[i] - pb.K) : pb.rebate;
        V[i] = old[j * row + i] / damp[i] + base;
      }
      double value, derivative;
      wh_chain_read(x, V.data(), pb.level, in.spot, &value, &derivative);
      in.price->array[j] += weights[level - 1] * value;
      in.delta->array[j] += weights[level - 1] * derivative;
    }
  }

  for (long j = 0; j < n; ++j)
    if (in.price->array[j] < 0) {
      in.price->array[j] = 0.0;
      in.delta->array[j] = 0.0;
    }
  return 0;
}

}  // namespace

int fastwienerhopf_hs(int model, long n, KovaVect *drift, KovaVect *killing, int, int up,
                      double omega, double spot, double lambda_minus, double lambda_plus,
                      double par1, double par2, double r, double, int payoff, KovaVect *variance,
                      KovaVect *jump_down, KovaVect *jump_up, KovaMat *generator, double T,
                      double h, double K, double L, double rebate, double scale, long M,
                      KovaVect *price, KovaVect *delta) {
  return wh_hs_barrier(model, n, drift, killing, up, omega, spot, lambda_minus, lambda_plus, par1,
                       par2, r, payoff, variance, jump_down, jump_up, generator, T, h, K, L, rebate,
                       scale, M, price, delta, nullptr);
}

int wh_hs_barrier(int model, long n, KovaVect *drift, KovaVect *killing, int up, double omega,
                  double spot, double lambda_minus, double lambda_plus, double par1, double par2,
                  double r, int payoff, KovaVect *variance, KovaVect *jump_down, KovaVect *jump_up,
                  KovaMat *generator, double T, double h, double K, double L, double rebate,
                  double scale, long M, KovaVect *price, KovaVect *delta, WhChainLog *log) {
  if (n < 1 || n > 100000 || !wh_vect_ok(price, n) || !wh_vect_ok(delta, n)) return UNTREATED_CASE;
  if (up ? spot >= L : spot <= L) {
    fill(price, n, rebate);
    fill(delta, n, 0.0);
    return 0;
  }
  fill(price, n, 0.0);
  fill(delta, n, 0.0);
  const double range = std::exp(scale * std::log(2.0));
  if (up ? spot <= 1.2 * L / range : spot >= 0.8 * L * range) {
    out_of_range();
    return 0;
  }
  ChainInputs in{model,     n,     drift, killing,      variance,    jump_down, jump_up,
                 generator, omega, spot,  lambda_minus, lambda_plus, par1,      par2,
                 r,         T,     h,     scale,        M,           price,     delta};
  if (const int err = check_inputs(in)) return err;
  if (!(L > 0) || !std::isfinite(L)) return UNTREATED_CASE;
  const ChainProblem pb{false, up != 0, payoff, L, rebate, K, std::log(2.0)};
  const int err = chain_march(in, pb, log);
  if (err) {
    fill(price, n, 0.0);
    fill(delta, n, 0.0);
  }
  return err;
}

int fastwienerhopfamer_hs(int model, long n, KovaVect *drift, KovaVect *killing, int payoff,
                          KovaVect *variance, double omega, double spot, double lambda_minus,
                          double lambda_plus, double par1, double par2, double r, double,
                          KovaVect *jump_down, KovaVect *jump_up, KovaMat *generator, double T,
                          double h, double K, double scale, long M, KovaVect *price,
                          KovaVect *delta) {
  return wh_hs_american(model, n, drift, killing, payoff, variance, omega, spot, lambda_minus,
                        lambda_plus, par1, par2, r, jump_down, jump_up, generator, T, h, K, scale,
                        M, price, delta, nullptr);
}

int wh_hs_american(int model, long n, KovaVect *drift, KovaVect *killing, int payoff,
                   KovaVect *variance, double omega, double spot, double lambda_minus,
                   double lambda_plus, double par1, double par2, double r, KovaVect *jump_down,
                   KovaVect *jump_up, KovaMat *generator, double T, double h, double K,
                   double scale, long M, KovaVect *price, KovaVect *delta, WhChainLog *log) {
  if (n < 1 || n > 100000 || !wh_vect_ok(price, n) || !wh_vect_ok(delta, n)) return UNTREATED_CASE;
  fill(price, n, 0.0);
  fill(delta, n, 0.0);
  const bool call = payoff != 0;
  const double range = std::exp(scale * std::log(2.0));
  const bool high = spot >= 0.8 * K * range, low = spot <= 1.2 * K / range;
  if (high || low) {
    if (call && high) {
      fill(price, n, spot - K);
      fill(delta, n, 1.0);
    } else if (!call && low) {
      fill(price, n, K - spot);
      fill(delta, n, -1.0);
    }
    out_of_range();
    return 0;
  }
  ChainInputs in{model,     n,     drift, killing,      variance,    jump_down, jump_up,
                 generator, omega, spot,  lambda_minus, lambda_plus, par1,      par2,
                 r,         T,     h,     scale,        M,           price,     delta};
  if (const int err = check_inputs(in)) return err;
  if (!(K > 0) || !std::isfinite(K)) return UNTREATED_CASE;
  const ChainProblem pb{true, false, payoff, K, 0.0, K, std::log(3.0)};
  const int err = chain_march(in, pb, log);
  if (err) {
    fill(price, n, 0.0);
    fill(delta, n, 0.0);
  }
  return err;
}
