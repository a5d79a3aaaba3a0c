// Wiener-Hopf barrier and American pricers for a log-price whose variance is
// a Markov chain of neighbouring states. Both share one backward march: per
// level of time steps, the implicit step of the chain's moves across the
// states, then per state the factor rows of the state's own implicit step,
// and between the two factors either the knock-out with the rebate's source
// (barrier) or the exercise floor with the intrinsic value's source
// (American).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/math/wiener_hopf/wh_chain.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/memory_budget.h"
#include "kova/kova_matrix.h"

namespace {

// Least q dt of a state's own step: below it the damped chain grows faster
// than the implicit steps follow (at 0.3 the growth of the damped values
// of the low prices in the highest states ran away).
constexpr double kMinStepKilling = 0.5;

// The most work (steps times states times points times log2 of points,
// over the three levels) that prices within about a minute: the defaults'
// 3.7e8 (100 steps, 60 states, 1024 points) take about a second.
constexpr double kMostWork = 2e10;

void fill(KovaVect *v, long n, double x) {
  for (long j = 0; j < n; ++j) v->array[j] = x;
}

// The sides at which a state's step is regularised for its factorisation
// (shifted by the damping): the Brownian exponent has no decay rates of
// its own.
constexpr double kRegulariserMinus = -5.0, kRegulariserPlus = 5.0;

// Checks of the inputs the grid and the chain are built from; 0 or an error
// index.
int check_inputs(const WhVarianceChainInputs &in) {
  for (const KovaVect *v : {in.drift, in.killing, in.variance, in.jump_down, in.jump_up})
    if (!wh_vect_ok(v, in.states)) return UNTREATED_CASE;
  const KovaMat *G = in.generator;
  if (G == nullptr || G->array == nullptr || G->m < in.states || G->n < in.states)
    return UNTREATED_CASE;
  if (!(in.h > 0) || !std::isfinite(in.h) || !(in.maturity > 0) || !std::isfinite(in.maturity) ||
      !std::isfinite(in.scale))
    return UNTREATED_CASE;
  if (in.steps < 0 || in.steps > 100000000) return STEP_NUMBER_TOO_SMALL;
  return 0;
}

// What distinguishes the two pricers inside the march.
struct ChainProblem {
  bool american;
  bool up;          // barrier: up-and-out
  WhPayoff payoff;  // barrier: Call, Put or TouchDigital (rebate only); American: Call or Put
  double level;     // barrier L or strike K: centre of the grid
  double rebate;    // barrier only
  double K;         // strike
  double grid_log;  // ln 2 (barrier) or ln 3 (American) per unit of scale
};

// A move of the chain from a state to a neighbour: its weight W on the
// damped rows over one step, and the quadratic in the price through the
// neighbour's grid points c - 1, c, c + 1 (c = i + m the point nearest to
// the target x_i + shift) read at the target, with the same Lagrange
// weights w at every point. Centred stencils make the reading errors of the
// up and the down moves cancel to leading order.
struct Move {
  bool read = false;  // false: the move leaves the grid, its value is not read
  long first = 0;     // m - 1: offset of the first stencil point
  double w[3] = {0, 0, 0};
};

// A shift of more than `widest` points, a quarter of the grid's length,
// would wrap around the grid in the spectra and read its far side for the
// values beyond its end. Such a move, from the high volatilities whose
// states lie far apart and are seldom reached, leaves the grid: it is not
// read (the value beyond the grid is taken as 0), which the rate of leaving
// still counts. As states are added or the grid widens, fewer moves do.
// (Read off the previous time level instead, the moves of up to three
// units of log-price at the highest of 30 states let the damped values of
// the low prices grow without bound.)
Move make_move(double W, double shift, double h, long widest) {
  Move mv;
  const double m = std::nearbyint(shift / h);
  if (W == 0.0 || !(std::fabs(m) <= widest)) return mv;
  mv.read = true;
  mv.first = static_cast<long>(m) - 1;
  const double t = std::exp(shift - mv.first * h), S1 = std::exp(h), S2 = std::exp(2 * h);
  mv.w[0] = W * (t - S1) * (t - S2) / ((1 - S1) * (1 - S2));
  mv.w[1] = W * (t - 1) * (t - S2) / ((S1 - 1) * (S1 - S2));
  mv.w[2] = W * (t - 1) * (t - S1) / ((S2 - 1) * (S2 - S1));
  return mv;
}

// The moves of the chain over one implicit time step, in the packed spectra
// of the damped rows: per frequency, the states' values y solve
//   (1 + dt rate_j) y_j - A_j y_(j-1) - C_j y_(j+1) = w_j,
// A_j and C_j the packed symbols of the moves to the lower and the upper
// neighbour, rate_j the rate of leaving on the damped rows. The rates
// of the chain grow like the square of the number of states (fastest at the
// low volatilities, where the states lie closest), so the moves are taken
// implicitly: a move read off the previous time level errs by dt rate,
// several times the value itself at the lowest states, and the prices then
// drift away as states are added.
class ChainMoves {
 public:
  ChainMoves(long n, int P) : n_(n), P_(P), A_(n * P), C_(n * P), cp_(n * P), inv_(n * P) {}

  void set_state(WhPackedFft &fft, long j, const Move &down, const Move &up) {
    symbol(fft, down, &A_[j * P_]);
    symbol(fft, up, &C_[j * P_]);
  }

  // Thomas factors for the diagonal 1 + dt rate_j, once per level.
  void factor(const std::vector<double> &rate, double dt) {
    // The real entries of frequency 0 and of the Nyquist frequency.
    for (int t = 0; t < 2; ++t) {
      double prev = 0.0;
      for (long j = 0; j < n_; ++j) {
        const std::size_t k = j * P_ + t;
        inv_[k] = 1.0 / (1.0 + dt * rate[j] - A_[k] * prev);
        cp_[k] = C_[k] * inv_[k];
        prev = cp_[k];
      }
    }
    for (int s = 2; s < P_; s += 2) {
      double pr = 0.0, pi = 0.0;
      for (long j = 0; j < n_; ++j) {
        const std::size_t k = j * P_ + s;
        const double dr = 1.0 + dt * rate[j] - (A_[k] * pr - A_[k + 1] * pi);
        const double di = -(A_[k] * pi + A_[k + 1] * pr);
        const double m2 = dr * dr + di * di;
        inv_[k] = dr / m2;
        inv_[k + 1] = -di / m2;
        pr = C_[k] * inv_[k] - C_[k + 1] * inv_[k + 1];
        pi = C_[k] * inv_[k + 1] + C_[k + 1] * inv_[k];
        cp_[k] = pr;
        cp_[k + 1] = pi;
      }
    }
  }

  // Solves in place on the packed spectra of the n rows (row j at j P).
  void solve(double *y) const {
    for (long j = 0; j < n_; ++j) {
      double *d = y + j * P_;
      const double *A = &A_[j * P_], *iv = &inv_[j * P_];
      const double *prev = j > 0 ? d - P_ : nullptr;
      for (int t = 0; t < 2; ++t) d[t] = (d[t] + (prev ? A[t] * prev[t] : 0.0)) * iv[t];
      for (int s = 2; s < P_; s += 2) {
        double xr = d[s], xi = d[s + 1];
        if (prev) {
          xr += A[s] * prev[s] - A[s + 1] * prev[s + 1];
          xi += A[s] * prev[s + 1] + A[s + 1] * prev[s];
        }
        d[s] = xr * iv[s] - xi * iv[s + 1];
        d[s + 1] = xr * iv[s + 1] + xi * iv[s];
      }
    }
    for (long j = n_ - 2; j >= 0; --j) {
      double *d = y + j * P_;
      const double *next = d + P_, *c = &cp_[j * P_];
      for (int t = 0; t < 2; ++t) d[t] += c[t] * next[t];
      for (int s = 2; s < P_; s += 2) {
        d[s] += c[s] * next[s] - c[s + 1] * next[s + 1];
        d[s + 1] += c[s] * next[s + 1] + c[s + 1] * next[s];
      }
    }
  }

 private:
  // Packed symbol of a move: g_i = sum_l w_l f_(i + first + l) is the
  // circular convolution with the kernel that holds w_l at -(first + l).
  void symbol(WhPackedFft &fft, const Move &mv, double *out) const {
    std::fill(out, out + P_, 0.0);
    if (!mv.read) return;
    for (int l = 0; l < 3; ++l) {
      long index = -(mv.first + l) % P_;
      if (index < 0) index += P_;
      out[index] += mv.w[l];
    }
    fft.forward(out);
  }

  long n_;
  int P_;
  std::vector<double> A_, C_, cp_, inv_;
};

int chain_march(const WhVarianceChainInputs &in, const ChainProblem &pb, KovaVect *price,
                KovaVect *delta, WhChainLog *log) {
  const long n = in.states;
  const double h = in.h, omega = in.omega;
  const int N = wh_chain_half_size(in.scale * pb.grid_log / h);
  if (N == 0) return MEMORY_ALLOCATION_FAILURE;
  const int P = 2 * N;
  // Per state: the two tables, the spectra, the source, the two factor rows
  // and the four arrays of the moves.
  if (const int err = quorvel_check_budget(quorvel_bytes((n + 1) * 10LL * (P + 2), sizeof(double))))
    return err;

  // Intensities of leaving, from the generator's entries off the diagonal.
  const int gcols = in.generator->n;
  auto Q = [&](long j, long k) { return in.generator->array[j * gcols + k]; };
  std::vector<double> lam(n, 0.0);
  for (long j = 0; j < n; ++j)
    for (long k = 0; k < n; ++k)
      if (k != j) lam[j] += Q(j, k);
  const double lm = kRegulariserMinus + omega, lp = kRegulariserPlus + omega;
  const double *jd = in.jump_down->array, *ju = in.jump_up->array;
  // The rates of the moves on the damped rows.
  std::vector<double> rate(n, 0.0);
  for (long j = 0; j < n; ++j) {
    if (j >= 1) rate[j] += Q(j, j - 1) * std::exp(-omega * jd[j]);
    if (j <= n - 2) rate[j] += Q(j, j + 1) * std::exp(omega * ju[j]);
  }

  // Grid: barrier half a step off the barrier, American with x = 0 at point
  // N - 1; live points (all of them for the American).
  const bool call = pb.american && pb.payoff == WhPayoff::Call;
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

  // No value in any state exceeds the bound of its payoff and rebate (the
  // spot for a call, the strike for a put): a state whose value at a level
  // lies beyond twice that has not stayed bounded. The damped values of a
  // high volatility state can grow so (their moves shift the price by far
  // more than the others') while the states below it keep their prices.
  const double bound = 2.0 * ((call || (!pb.american && pb.payoff == WhPayoff::Call)) ? in.spot
                              : (!pb.american && pb.payoff == WhPayoff::TouchDigital) ? 0.0
                                                                                      : pb.K) +
                       2.0 * std::fabs(pb.rebate) + 1e-9;

  const std::size_t row = static_cast<std::size_t>(P);
  std::vector<double> old(n * row), spectra(n * row), source(n * row), u(row), V(row);
  std::vector<WhStateRows> rows(n);
  ChainMoves moves(n, P);
  std::vector<Move> down(n), up(n);
  std::vector<bool> unbounded(n, false);
  WhPackedFft fft(P);
  const double weights[3] = {0.5, -4.0, 4.5};
  if (log) {
    log->half_size = N;
    log->levels = 0;
  }

  // A state whose damped values grow at g a year (killing below the rates
  // the damping adds to its moves) takes steps with 1 + g dt at least
  // kMinStepKilling: implicit steps of a growth near 1/dt turn singular.
  // The march takes as many steps as that needs when it is given fewer.
  double growth = 0.0;
  for (long j = 0; j < n; ++j) growth = std::max(growth, rate[j] - lam[j] - in.killing->array[j]);
  long steps = in.steps;
  if (growth * in.maturity / (steps + 1) > 1.0 - kMinStepKilling) {
    const double least = std::ceil(growth * in.maturity / (1.0 - kMinStepKilling)) - 1.0;
    if (!(least <= 1e8)) {
      Fprintf(0,
              "\"TimeStepNumber\": no count resolves this volatility chain (its damped values "
              "grow at up to %g a year); lower \"Scale of volatility range\"\n",
              growth);
      return STEP_NUMBER_TOO_SMALL;
    }
    steps = static_cast<long>(least);
  }
  // Every level's march over the states' rows at every step.
  if (static_cast<double>(steps) * 6.0 * n * P * std::log2(P) > kMostWork) {
    Fprintf(0,
            "\"TimeStepNumber\" %ld with %ld states and %d points takes more than about a "
            "minute: lower the count of steps or of states, or the logprice range\n",
            steps, n, P);
    return STEP_NUMBER_TOO_SMALL;
  }

  for (int level = 1; level <= 3; ++level) {
    const long count = level * steps + 1;
    const double dt = in.maturity / count;
    if (log) {
      log->level_steps[level - 1] = count;
      log->levels = level;
    }
    for (long j = 0; j < n; ++j) {
      // One step splits into the chain's moves and the state's own implicit
      // step, factorised. On the damped rows a move carries the weight
      // e^(omega shift): the moves are taken at those rates, so that they
      // only average, and what the weights add, sum_k Q_jk (e^(omega
      // shift) - 1), goes to the state's own step (left with the moves, it
      // grows like e^(|shift|) at the high volatilities, whose shifts are
      // wide, and the implicit step of the moves turns singular).
      const double v = in.variance->array[j];
      const double q = in.killing->array[j] - (rate[j] - lam[j]) + 1.0 / dt;
      const double order = pb.american ? 0.0 : (v > 0.004 ? 2.0 : 0.0);
      const WhSymbolInputs symbol{.exponent = WhExponent::Brownian,
                                  .drift = in.drift->array[j],
                                  .diffusion = v,
                                  .lambda_minus = lm,
                                  .lambda_plus = lp,
                                  .q = q,
                                  .h = h};
      if (!wh_state_rows(fft, symbol, N, dt, order, infimum_first, omega, &rows[j]))
        return MEMORY_ALLOCATION_FAILURE;
      const double W_down = j >= 1 ? Q(j, j - 1) * dt * std::exp(-omega * jd[j]) : 0.0;
      const double W_up = j <= n - 2 ? Q(j, j + 1) * dt * std::exp(omega * ju[j]) : 0.0;
      down[j] = make_move(W_down, -jd[j], h, N / 2);
      up[j] = make_move(W_up, ju[j], h, N / 2);
      moves.set_state(fft, j, down[j], up[j]);
      double *src = &source[j * row];
      if (pb.american) {
        // What the drift, the killing and the moves do to the share.
        double Gj = lam[j] + in.interest - in.drift->array[j] + (omega - 0.5) * v;
        if (j >= 1) Gj -= std::exp(-jd[j]) * Q(j, j - 1);
        if (j <= n - 2) Gj -= std::exp(ju[j]) * Q(j, j + 1);
        for (int i = 0; i < P; ++i) u[i] = Gj * dt * damp[i] * S[i];
        wh_apply_row(fft, u.data(), rows[j].first.data());
        // Interest on the strike, carried through the first factor by its
        // multiplier m of the exponential.
        const double R = -dt * in.interest * pb.K / rows[j].D * rows[j].m;
        for (int i = 0; i < P; ++i) src[i] = -phi * (R * damp[i] + u[i]);
      } else {
        // Interest on the rebate, taken once through the first factor so
        // that it sees the full implicit step (first order in dt).
        for (int i = 0; i < P; ++i) src[i] = -dt * in.interest * pb.rebate * damp[i];
        wh_apply_row(fft, src, rows[j].first.data());
      }
    }
    moves.factor(rate, dt);

    // Terminal values.
    std::fill(old.begin(), old.end(), 0.0);
    for (long j = 0; j < n; ++j)
      for (int i = live_begin; i < live_end; ++i) {
        double value;
        if (pb.american) {
          value = std::max(-phi * (S[i] - pb.K), 0.0);
        } else {
          double g = 0.0;
          if (pb.payoff == WhPayoff::Call)
            g = S[i] >= pb.K ? S[i] - pb.K : 0.0;
          else if (pb.payoff != WhPayoff::TouchDigital)
            g = pb.K >= S[i] ? pb.K - S[i] : 0.0;
          value = g - pb.rebate;
        }
        old[j * row + i] = damp[i] * value;
      }

    for (long step = 0; step < count; ++step) {
      // The moves of every state, in the spectra.
      std::copy(old.begin(), old.end(), spectra.begin());
      for (long j = 0; j < n; ++j) fft.forward(&spectra[j * row]);
      moves.solve(spectra.data());
      // Each state's step: the first factor, the knock-out (or the exercise
      // floor) with the source, the second factor.
      for (long j = 0; j < n; ++j) {
        std::copy(spectra.begin() + j * row, spectra.begin() + (j + 1) * row, u.begin());
        wh_packed_mul(u.data(), rows[j].first.data(), P);
        fft.inverse(u.data());
        const double *src = &source[j * row];
        if (pb.american) {
          for (int i = 0; i < P; ++i) u[i] = std::max(u[i] + src[i], 0.0);
        } else {
          for (int i = 0; i < P; ++i)
            u[i] = (i >= live_begin && i < live_end) ? u[i] + src[i] : 0.0;
        }
        wh_apply_row(fft, u.data(), rows[j].second.data());
        std::copy(u.begin(), u.end(), old.begin() + j * row);
      }
    }

    for (long j = 0; j < n; ++j) {
      for (int i = 0; i < P; ++i) {
        const double base = pb.american ? phi * (S[i] - pb.K) : pb.rebate;
        V[i] = old[j * row + i] / damp[i] + base;
      }
      double value, derivative;
      wh_chain_read(x, V.data(), pb.level, in.spot, &value, &derivative);
      if (!(std::fabs(value) <= bound)) unbounded[j] = true;
      price->array[j] += weights[level - 1] * value;
      delta->array[j] += weights[level - 1] * derivative;
    }
  }

  for (long j = 0; j < n; ++j)
    if (unbounded[j]) {
      price->array[j] = delta->array[j] = std::numeric_limits<double>::quiet_NaN();
    } else if (price->array[j] < 0) {
      price->array[j] = 0.0;
      delta->array[j] = 0.0;
    }
  return 0;
}

}  // namespace

int fastwienerhopf_hs(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta) {
  return wh_hs_barrier(in, price, delta, nullptr);
}

int wh_hs_barrier(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta,
                  WhChainLog *log) {
  const long n = in.states;
  const bool up = in.side == WhBarrierSide::Up;
  const double spot = in.spot, L = in.barrier;
  if (n < 1 || n > 100000 || !wh_vect_ok(price, n) || !wh_vect_ok(delta, n)) return UNTREATED_CASE;
  if (up ? spot >= L : spot <= L) {
    fill(price, n, in.rebate);
    fill(delta, n, 0.0);
    return 0;
  }
  fill(price, n, 0.0);
  fill(delta, n, 0.0);
  if (const int bad = wh_grid_check(in.h, in.scale)) return bad;
  if (const int off =
          wh_spot_reach(spot, L, in.scale, up ? WhReachSide::Below : WhReachSide::Above))
    return off;
  if (const int err = check_inputs(in)) return err;
  if (!(L > 0) || !std::isfinite(L)) return UNTREATED_CASE;
  const ChainProblem pb{false, up, in.payoff, L, in.rebate, in.strike, std::log(2.0)};
  const int err = chain_march(in, pb, price, delta, log);
  if (err) {
    fill(price, n, 0.0);
    fill(delta, n, 0.0);
  }
  return err;
}

int fastwienerhopfamer_hs(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta) {
  return wh_hs_american(in, price, delta, nullptr);
}

int wh_hs_american(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta,
                   WhChainLog *log) {
  const long n = in.states;
  const double K = in.strike;
  if (n < 1 || n > 100000 || !wh_vect_ok(price, n) || !wh_vect_ok(delta, n)) return UNTREATED_CASE;
  fill(price, n, 0.0);
  fill(delta, n, 0.0);
  if (const int bad = wh_grid_check(in.h, in.scale)) return bad;
  if (const int off = wh_spot_reach(in.spot, K, in.scale, WhReachSide::Both)) return off;
  if (const int err = check_inputs(in)) return err;
  if (!(K > 0) || !std::isfinite(K)) return UNTREATED_CASE;
  const ChainProblem pb{true, false, in.payoff, K, 0.0, K, std::log(3.0)};
  const int err = chain_march(in, pb, price, delta, log);
  if (err) {
    fill(price, n, 0.0);
    fill(delta, n, 0.0);
  }
  return err;
}
