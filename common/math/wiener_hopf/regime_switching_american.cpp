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

int fastwienerhopfamerican_rs(int model, long n, KovaVect *drift, KovaVect *killing, int payoff,
                              KovaVect *lambda_minus, double omega, double spot, double T, double h,
                              double scale, double tolerance, KovaVect *lambda_plus,
                              KovaVect *nu_plus, KovaVect *nu_minus, KovaVect *c_plus,
                              KovaVect *c_minus, KovaVect *interest, KovaVect *dividend,
                              KovaMat *generator, KovaVect *strike, long steps, KovaVect *price,
                              KovaVect *delta) {
  return wh_rs_american(model, n, drift, killing, payoff, lambda_minus, omega, spot, T, h, scale,
                        tolerance, lambda_plus, nu_plus, nu_minus, c_plus, c_minus, interest,
                        dividend, generator, strike, steps, price, delta, nullptr);
}

int wh_rs_american(int model, long n, KovaVect *drift, KovaVect *killing, int payoff,
                   KovaVect *lambda_minus, double omega, double spot, double T, double h,
                   double scale, double tolerance, KovaVect *lambda_plus, KovaVect *nu_plus,
                   KovaVect *nu_minus, KovaVect *c_plus, KovaVect *c_minus, KovaVect *interest,
                   KovaVect *dividend, KovaMat *generator, KovaVect *strike, long steps,
                   KovaVect *price, KovaVect *delta, WhChainLog *log) {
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
  const bool call = payoff != 0;
  const double phi = call ? 1.0 : -1.0;

  // Too far from the centre for the grid: intrinsic or zero values.
  const double range = std::exp(scale * std::log(2.0));
  const bool high = spot >= 0.8 * Kbar * range, low = spot <= 1.2 * Kbar / range;
  if (high || low) {
    for (long j = 0; j < n; ++j) {
      if (call && high) {
        price->array[j] = spot - K[j];
        delta->array[j] = 1.0;
      } else if (!call && low) {
        price->array[j] = K[j] - spot;
        delta->array[j] = -1.0;
      }
    }
    std::fputs("Spot is out of range. Increase scale parameter \n", stdout);
    std::fflush(stdout);
    return 0;
  }

  if (model != 1 && model != 4) return UNTREATED_CASE;
  if (generator == nullptr || generator->array == nullptr || generator->m < n || generator->n < n)
    return UNTREATED_CASE;
  if (!(h > 0) || !std::isfinite(h) || !(T > 0) || !std::isfinite(T) || !(tolerance >= 0) ||
      !std::isfinite(tolerance) || !std::isfinite(scale))
    return UNTREATED_CASE;
  if (steps < 1 || steps > 100000000) return STEP_NUMBER_TOO_SMALL;
  int M = 0;
  if (const int err = wh_chain_size(scale * std::log((2.5 * Kmax - 0.4 * Kmin) / Kbar) / h, n, &M))
    return err;
  const int N = 2 * M;

  // Generator with zero diagonal, intensities of leaving, damped inputs with
  // the time step's rate 1/dt in the killing.
  const double dt = T / steps;
  const int gcols = generator->n;
  auto G = [&](long j, long k) -> double & { return generator->array[j * gcols + k]; };
  std::vector<double> lam(n, 0.0);
  for (long j = 0; j < n; ++j) {
    G(j, j) = 0.0;
    for (long k = 0; k < n; ++k) lam[j] += G(j, k);
    lambda_minus->array[j] += omega;
    lambda_plus->array[j] += omega;
    if (model == 4) {
      const double s = nu_minus->array[j];
      drift->array[j] += s * s * omega;
      c_plus->array[j] *= (lambda_minus->array[j] - omega) / lambda_minus->array[j];
      c_minus->array[j] *= (lambda_plus->array[j] - omega) / lambda_plus->array[j];
      killing->array[j] += 1.0 / dt + lam[j];
    } else {
      killing->array[j] += 1.0 / dt + lam[j] - omega * drift->array[j];
    }
  }

  std::vector<double> x(N), S(N), E(N);
  for (int i = 0; i < N; ++i) {
    x[i] = (i - M + 1) * h;
    S[i] = Kbar * std::exp(x[i]);
    E[i] = std::exp(-omega * x[i]);
  }
  WhPackedFft fft(N);
  std::vector<WhStateRows> rows(n);
  const std::size_t row = static_cast<std::size_t>(N);
  std::vector<double> source(n * row), u(row);
  for (long j = 0; j < n; ++j) {
    const double q = killing->array[j];
    if (!wh_state_rows(fft, model, M, drift->array[j], nu_minus->array[j], lambda_minus->array[j],
                       lambda_plus->array[j], nu_plus->array[j], nu_minus->array[j],
                       c_plus->array[j], c_minus->array[j], q, dt, h, 0.0, call, omega, &rows[j]))
      return MEMORY_ALLOCATION_FAILURE;
  }
  // Generator rows times dt; the strike term of each regime, carried through
  // the first factor by its multiplier m; the dividend row through the
  // first factor itself.
  for (long j = 0; j < n; ++j) {
    for (long k = 0; k < n; ++k) G(j, k) *= dt;
    double coupled = 0.0;
    for (long k = 0; k < n; ++k) coupled += G(j, k) * K[k];
    const double s = (coupled - dt * (interest->array[j] + lam[j]) * K[j]) / rows[j].D * rows[j].m;
    for (int i = 0; i < N; ++i) u[i] = dividend->array[j] * dt * E[i] * S[i];
    wh_apply_row(fft, u.data(), rows[j].first.data());
    for (int i = 0; i < N; ++i) source[j * row + i] = -phi * (s * E[i] + u[i]);
  }

  // Terminal premium: the payoff of the other side, (K - S)^+ for a call,
  // (S - K)^+ for a put, damped.
  std::vector<double> prev(n * row), cur, next(n * row);
  for (long j = 0; j < n; ++j)
    for (int i = 0; i < N; ++i) prev[j * row + i] = E[i] * std::max(-phi * (S[i] - K[j]), 0.0);
  cur = prev;
  if (log) {
    log->half_size = M;
    log->levels = 1;
    log->level_steps[0] = steps;
    log->min_sweeps = kWhMaxSweeps + 1;
    log->max_sweeps = 0;
  }

  for (long step = 0; step < steps; ++step) {
    double err = 0.0;
    int sweeps = 0;
    do {
      err = 0.0;
      for (long j = 0; j < n; ++j) {
        const double *pj = &prev[j * row];
        for (std::size_t i = 0; i < row; ++i) u[i] = pj[i];
        for (long k = 0; k < n; ++k) {
          const double w = G(j, k);
          if (w == 0.0) continue;
          const double *ck = &cur[k * row];
          for (std::size_t i = 0; i < row; ++i) u[i] += w * ck[i];
        }
        wh_apply_row(fft, u.data(), rows[j].first.data());
        const double *sj = &source[j * row];
        for (int i = 0; i < N; ++i) u[i] = std::max(0.0, u[i] + sj[i]);
        wh_apply_row(fft, u.data(), rows[j].second.data());
        err = std::max(err, wh_max_change(u.data(), &cur[j * row], N) / K[j]);
        std::copy(u.begin(), u.end(), next.begin() + j * row);
      }
      cur.swap(next);
      ++sweeps;
    } while (!(err <= tolerance) && sweeps < kWhMaxSweeps);
    if (!(err <= tolerance)) {
      std::fputs("Regime coupling did not converge\n", stdout);
      std::fflush(stdout);
      return COMPUTATION_FAILED;
    }
    if (log) {
      log->min_sweeps = std::min(log->min_sweeps, sweeps);
      log->max_sweeps = std::max(log->max_sweeps, sweeps);
    }
    prev = cur;
  }

  std::vector<double> V(N);
  for (long j = 0; j < n; ++j) {
    for (int i = 0; i < N; ++i) V[i] = cur[j * row + i] / E[i] + phi * (S[i] - K[j]);
    double value, derivative;
    wh_chain_read(x, V.data(), Kbar, spot, &value, &derivative);
    price->array[j] = std::max(0.0, value);
    delta->array[j] = derivative;
  }
  return 0;
}
