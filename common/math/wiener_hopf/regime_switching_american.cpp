// Regime-switching fast Wiener-Hopf American pricer. The table of regime j
// holds the damped early exercise premium W_j = E (V_j - phi (S - K_j)); the
// exercise is the floor at 0 between the two factors of each step, and what
// the generator, the regime coupling, the interest and the dividend do to
// the intrinsic value enters as a source.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/regime_switching.h"
#include "common/math/wiener_hopf/wh_chain.h"
#include "common/memory_budget.h"
#include "kova/kova_matrix.h"

namespace {

void fill(KovaVect *v, long n, double x) {
  for (long j = 0; j < n; ++j) v->array[j] = x;
}

}  // namespace

int fastwienerhopfamerican_rs(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta) {
  return wh_rs_american(in, price, delta, nullptr);
}

int wh_rs_american(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta, WhChainLog *log) {
  const WhExponent model = in.exponent;
  const long n = in.regimes, steps = in.steps;
  const double spot = in.spot, T = in.maturity, scale = in.scale, tolerance = in.tolerance;
  double omega = in.omega, h = in.h;
  KovaVect *drift = in.drift, *killing = in.killing, *lambda_minus = in.lambda_minus,
           *lambda_plus = in.lambda_plus, *nu_plus = in.nu_plus, *nu_minus = in.nu_minus,
           *c_plus = in.c_plus, *c_minus = in.c_minus, *interest = in.interest,
           *dividend = in.dividend, *strike = in.strike;
  KovaMat *generator = in.generator;
  if (n < 1 || n > 100000 || !wh_vect_ok(price, n) || !wh_vect_ok(delta, n)) return UNTREATED_CASE;
  fill(price, n, 0.0);
  fill(delta, n, 0.0);
  for (const KovaVect *v : {drift, killing, lambda_minus, lambda_plus, nu_plus, nu_minus, c_plus,
                            c_minus, interest, dividend, strike})
    if (!wh_vect_ok(v, n)) return UNTREATED_CASE;
  const double *K = strike->array;
  double log_sum = 0.0, Kmin = HUGE_VAL, Kmax = -HUGE_VAL;
  for (long j = 0; j < n; ++j) {
    if (!(K[j] > 0) || !std::isfinite(K[j])) return UNTREATED_CASE;
    log_sum += std::log(K[j]);
    Kmin = std::min(Kmin, K[j]);
    Kmax = std::max(Kmax, K[j]);
  }
  const double Kbar = std::exp(log_sum / n);  // geometric mean of the strikes
  const bool call = in.payoff == WhPayoff::Call;
  const double phi = call ? 1.0 : -1.0;

  if (model != WhExponent::TemperedStable && model != WhExponent::Kou) return UNTREATED_CASE;
  if (generator == nullptr || generator->array == nullptr || generator->m < n || generator->n < n)
    return UNTREATED_CASE;
  if (!(h > 0) || !std::isfinite(h) || !(T > 0) || !std::isfinite(T) || !(tolerance >= 0) ||
      !std::isfinite(tolerance) || !std::isfinite(scale) || !(spot > 0) || !std::isfinite(spot))
    return UNTREATED_CASE;
  if (steps < 1) return STEP_NUMBER_TOO_SMALL;

  // The grid's half-width from the law of the process, on both sides of the
  // spot: the premium is cut off at the ends of the periodic grid, an error
  // bounded by the strike below and, for the call, above (V - (S - K) <= K),
  // growing like the price above for the put (V - (K - S) <= S), where the
  // law is weighted by it; at least scale ln((2.5 Kmax - 0.4 Kmin)/G). The spacing is then
  // at most h, and refining h keeps the range.
  const WhRsLaw law = wh_rs_law(in);
  const double x0 = std::log(spot / Kbar);
  // The price is read as phi (S - K) plus the premium: far out of the money
  // the two cancel to a price many orders below either, and the premium's
  // rounding, raised by the damping at the spot, is all that is left.
  if (phi * x0 < -kWhRsMaxOutOfMoney) {
    Fprintf(0,
            "The spot is too far out of the money for the American pricer (spot/strike %g; a "
            "call needs at least %g, a put at most %g)\n",
            spot / Kbar, std::exp(-kWhRsMaxOutOfMoney), std::exp(kWhRsMaxOutOfMoney));
    return COMPUTATION_FAILED;
  }
  const double X = std::max({scale * std::log((2.5 * Kmax - 0.4 * Kmin) / Kbar),
                             x0 + wh_rs_tail_distance(law, T, call ? 0.0 : 1.0, 1, kWhRsTailMass),
                             -x0 + wh_rs_tail_distance(law, T, 0.0, -1, kWhRsTailMass)});
  int M = 0;
  // Six rows a regime; besides them the grid, work vectors, transform tables
  // and the factorisation's temporaries.
  if (const int err = wh_rs_grid(X, h, 6LL * n + 24, &M, &h)) return err;
  // Two marches, of steps and of 2 steps.
  if (const int err = wh_rs_work_check(in, 1, 3.0, 0.0, M, X)) return err;
  const int N = 2 * M;

  // Generator with zero diagonal, intensities of leaving, damped inputs;
  // killing holds r - kappa(omega) + lambda_j (tempered stable: less the
  // drift's share omega mu), without the time step's rate 1/dt.
  const int gcols = generator->n;
  auto G = [&](long j, long k) -> double & { return generator->array[j * gcols + k]; };
  const std::vector<double> lam = wh_rs_damp(in, law, X, &omega);

  std::vector<double> x(N), S(N), E(N);
  for (int i = 0; i < N; ++i) {
    x[i] = (i - M + 1) * h;
    S[i] = Kbar * std::exp(x[i]);
    E[i] = std::exp(-omega * x[i]);
  }
  WhPackedFft fft(N);
  std::vector<WhStateRows> rows(n);
  const std::size_t row = static_cast<std::size_t>(N);
  std::vector<double> source(n * row), u(row), Gdt(n * n), V(N);
  std::vector<double> prev(n * row), cur, next(n * row);
  if (log) {
    log->half_size = M;
    log->levels = 0;
    log->min_sweeps = kWhMaxSweeps + 1;
    log->max_sweeps = 0;
  }

  // Two marches, of steps and 2 steps: the premium's first-order error in
  // the time step cancels in 2 P(2 steps) - P(steps).
  const double weights[2] = {-1.0, 2.0};
  for (int level = 1; level <= 2; ++level) {
    const long count = level * steps;
    const double dt = T / count;
    if (log) {
      log->level_steps[level - 1] = count;
      log->levels = level;
    }
    if (!wh_rs_state_rows(in, fft, WhRsStep{M, h, dt, 0.0, call, omega}, rows))
      return MEMORY_ALLOCATION_FAILURE;
    // Generator rows times dt; the strike term of each regime, carried
    // through the first factor by its multiplier m; the dividend row
    // through the first factor itself.
    for (long j = 0; j < n; ++j) {
      for (long k = 0; k < n; ++k) Gdt[j * n + k] = G(j, k) * dt;
      double coupled = 0.0;
      for (long k = 0; k < n; ++k) coupled += Gdt[j * n + k] * K[k];
      const double s =
          (coupled - dt * (interest->array[j] + lam[j]) * K[j]) / rows[j].D * rows[j].m;
      // The dividend row d dt E S = d dt G exp((1 - omega) x) is an
      // exponential too: the first factor multiplies it by its value at
      // x = 0 from the half-line the factor looks at. (Transformed as a
      // row, its values at the far end of the grid, exp((1 - omega) X)
      // times the rest, wrapped into the other end and spoilt the prices
      // on wide ranges.)
      for (int i = 0; i < N; ++i) {
        const bool seen = call ? i <= M - 1 : i >= M - 1;
        u[i] = seen ? std::exp((1.0 - omega) * x[i]) : 0.0;
      }
      wh_apply_row(fft, u.data(), rows[j].first.data());
      const double d = dividend->array[j] * dt * Kbar * u[M - 1];
      for (int i = 0; i < N; ++i)
        source[j * row + i] = -phi * (s * E[i] + d * std::exp((1.0 - omega) * x[i]));
    }

    // Terminal premium: the payoff of the other side, (K - S)^+ for a
    // call, (S - K)^+ for a put, damped.
    for (long j = 0; j < n; ++j)
      for (int i = 0; i < N; ++i) prev[j * row + i] = E[i] * std::max(-phi * (S[i] - K[j]), 0.0);
    cur = prev;

    // Between the factors: the source, then the exercise floor.
    const auto exercise = [&](long j, double *v) {
      const double *sj = &source[j * row];
      for (int i = 0; i < N; ++i) v[i] = std::max(0.0, v[i] + sj[i]);
    };
    const WhRsCoupling coupling{fft, rows, Gdt.data(), n, N, tolerance, K};
    for (long step = 0; step < count; ++step) {
      if (!wh_rs_coupled_step(coupling, prev, cur, next, u, exercise, log)) {
        fill(price, n, 0.0);
        fill(delta, n, 0.0);
        return COMPUTATION_FAILED;  // reason printed by the callee
      }
      prev = cur;
    }

    for (long j = 0; j < n; ++j) {
      for (int i = 0; i < N; ++i) V[i] = cur[j * row + i] / E[i] + phi * (S[i] - K[j]);
      double value, derivative;
      wh_chain_read(x, V.data(), Kbar, spot, &value, &derivative);
      price->array[j] += weights[level - 1] * value;
      delta->array[j] += weights[level - 1] * derivative;
    }
  }
  for (long j = 0; j < n; ++j) price->array[j] = std::max(0.0, price->array[j]);
  return 0;
}
