// Regime-switching fast Wiener-Hopf barrier and first-touch digital pricer,
// and the preparation of the regime inputs it shares with the American
// pricer.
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

// The strike a regime's change is measured against.
double change_scale(double strike) { return strike > 0 && std::isfinite(strike) ? strike : 1.0; }

}  // namespace

void cuteom(KovaVect *destination, const KovaVect *source, long length, long k, double omega) {
  if (destination == nullptr || source == nullptr) return;
  const long end = std::min<long>({length, destination->size, source->size});
  for (long i = 0; i < end; ++i) {
    const bool keep = omega > 0 ? i <= k : i >= k;
    destination->array[i] = keep ? source->array[i] : 0.0;
  }
}

WhRsLaw wh_rs_law(const WhRegimeInputs &in) {
  return WhRsLaw{in.exponent,
                 in.regimes,
                 in.drift->array,
                 in.lambda_minus->array,
                 in.lambda_plus->array,
                 in.nu_plus->array,
                 in.nu_minus->array,
                 in.c_plus->array,
                 in.c_minus->array};
}

std::vector<double> wh_rs_damp_inputs(const WhRegimeInputs &in, double omega) {
  const long n = in.regimes;
  double *drift = in.drift->array, *killing = in.killing->array,
         *lambda_minus = in.lambda_minus->array, *lambda_plus = in.lambda_plus->array,
         *nu_minus = in.nu_minus->array, *c_plus = in.c_plus->array, *c_minus = in.c_minus->array;
  const int gcols = in.generator->n;
  auto G = [&](long j, long k) -> double & { return in.generator->array[j * gcols + k]; };
  std::vector<double> lam(n, 0.0);
  for (long j = 0; j < n; ++j) {
    G(j, j) = 0.0;
    for (long k = 0; k < n; ++k) lam[j] += G(j, k);
    lambda_minus[j] += omega;
    lambda_plus[j] += omega;
    if (in.exponent == WhExponent::Kou) {
      const double s = nu_minus[j];
      drift[j] += s * s * omega;
      c_plus[j] *= (lambda_minus[j] - omega) / lambda_minus[j];
      c_minus[j] *= (lambda_plus[j] - omega) / lambda_plus[j];
      killing[j] += lam[j];
    } else {
      killing[j] += lam[j] - omega * drift[j];
    }
  }
  return lam;
}

std::vector<double> wh_rs_damp(const WhRegimeInputs &in, const WhRsLaw &law, double X,
                               double *omega) {
  const double damping = wh_rs_damping(*omega, X);
  if (damping != *omega) {
    wh_rs_rebase_killing(law, in.killing->array, *omega, damping);
    *omega = damping;
  }
  return wh_rs_damp_inputs(in, *omega);
}

bool wh_rs_state_rows(const WhRegimeInputs &in, WhPackedFft &fft, const WhRsStep &step,
                      std::vector<WhStateRows> &rows) {
  for (long j = 0; j < in.regimes; ++j) {
    const double q = in.killing->array[j] + 1.0 / step.dt;
    // Kou: the volatility is both nu_minus and the diffusion.
    const WhSymbolInputs symbol{.exponent = in.exponent,
                                .drift = in.drift->array[j],
                                .diffusion = in.nu_minus->array[j],
                                .lambda_minus = in.lambda_minus->array[j],
                                .lambda_plus = in.lambda_plus->array[j],
                                .nu_plus = in.nu_plus->array[j],
                                .nu_minus = in.nu_minus->array[j],
                                .c_plus = in.c_plus->array[j],
                                .c_minus = in.c_minus->array[j],
                                .q = q,
                                .h = step.h};
    if (!wh_state_rows(fft, symbol, step.M, step.dt, step.order, step.infimum_first, step.omega,
                       &rows[j]))
      return false;
  }
  return true;
}

bool wh_rs_coupled_step(const WhRsCoupling &c, const std::vector<double> &prev,
                        std::vector<double> &cur, std::vector<double> &next, std::vector<double> &u,
                        const std::function<void(long j, double *u)> &between, WhChainLog *log) {
  const long n = c.n;
  const int N = c.N;
  const std::size_t row = static_cast<std::size_t>(N);
  double err = 0.0;
  int sweeps = 0;
  do {
    err = 0.0;
    for (long j = 0; j < n; ++j) {
      const double *pj = &prev[j * row];
      for (std::size_t i = 0; i < row; ++i) u[i] = pj[i];
      for (long k = 0; k < n; ++k) {
        const double w = c.Gdt[j * n + k];
        if (w == 0.0) continue;
        const double *ck = &cur[k * row];
        for (std::size_t i = 0; i < row; ++i) u[i] += w * ck[i];
      }
      wh_apply_row(c.fft, u.data(), c.rows[j].first.data());
      between(j, u.data());
      wh_apply_row(c.fft, u.data(), c.rows[j].second.data());
      err = std::max(err, wh_max_change(u.data(), &cur[j * row], N) / c.scale[j]);
      std::copy(u.begin(), u.end(), next.begin() + j * row);
    }
    cur.swap(next);
    ++sweeps;
  } while (!(err <= c.tolerance) && sweeps < kWhMaxSweeps);
  if (!(err <= c.tolerance)) {
    std::fputs("Regime coupling did not converge\n", stdout);
    std::fflush(stdout);
    return false;
  }
  if (log) {
    log->min_sweeps = std::min(log->min_sweeps, sweeps);
    log->max_sweeps = std::max(log->max_sweeps, sweeps);
  }
  return true;
}

int fastwienerhopf_rs(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta) {
  return wh_rs_barrier(in, price, delta, nullptr);
}

int wh_rs_barrier(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta, WhChainLog *log) {
  const WhExponent model = in.exponent;
  const long n = in.regimes, steps = in.steps;
  const bool up = in.side == WhBarrierSide::Up;
  const WhPayoff payoff = in.payoff;
  const double spot = in.spot, T = in.maturity, L = in.barrier, scale = in.scale,
               tolerance = in.tolerance;
  double omega = in.omega, h = in.h;
  KovaVect *drift = in.drift, *killing = in.killing, *lambda_minus = in.lambda_minus,
           *lambda_plus = in.lambda_plus, *nu_plus = in.nu_plus, *nu_minus = in.nu_minus,
           *c_plus = in.c_plus, *c_minus = in.c_minus, *interest = in.interest, *strike = in.strike,
           *rebate = in.rebate;
  KovaMat *generator = in.generator;
  if (n < 1 || n > 100000 || !wh_vect_ok(price, n) || !wh_vect_ok(delta, n)) return UNTREATED_CASE;
  for (const KovaVect *v : {drift, killing, lambda_minus, lambda_plus, nu_plus, nu_minus, c_plus,
                            c_minus, interest, strike, rebate})
    if (!wh_vect_ok(v, n)) {
      fill(price, n, 0.0);
      fill(delta, n, 0.0);
      return UNTREATED_CASE;
    }
  const double *R = rebate->array;

  // Knocked out already.
  if (up ? spot >= L : spot <= L) {
    for (long j = 0; j < n; ++j) price->array[j] = R[j];
    fill(delta, n, 0.0);
    return 0;
  }
  fill(price, n, 0.0);
  fill(delta, n, 0.0);

  if (model != WhExponent::TemperedStable && model != WhExponent::Kou) return UNTREATED_CASE;
  if (generator == nullptr || generator->array == nullptr || generator->m < n || generator->n < n)
    return UNTREATED_CASE;
  if (!(h > 0) || !std::isfinite(h) || !(T > 0) || !std::isfinite(T) || !(tolerance >= 0) ||
      !std::isfinite(tolerance) || !(L > 0) || !std::isfinite(L) || !std::isfinite(scale) ||
      !(spot > 0) || !std::isfinite(spot))
    return UNTREATED_CASE;
  if (steps < 0) return STEP_NUMBER_TOO_SMALL;

  // The grid's half-width from the law of the process: the live side
  // reaches from the barrier past the spot by the distance that the process
  // passes before maturity with a negligible weight (weighted by the price
  // for a down-and-out call, whose value grows like it), at least
  // scale ln 2. The spacing is then at most h, and refining h keeps the
  // range.
  const WhRsLaw law = wh_rs_law(in);
  const double x0 = std::log(spot / L);
  // A barrier far from the spot leaves the knock-out to the grid's far
  // tail, where the damping raises the rounding of the values at the spot.
  if (std::fabs(x0) > kWhRsMaxOutOfMoney) {
    Fprintf(0,
            "The barrier is too far from the spot for the barrier pricer (spot/barrier %g; it "
            "must lie between %g and %g)\n",
            spot / L, std::exp(-kWhRsMaxOutOfMoney), std::exp(kWhRsMaxOutOfMoney));
    return COMPUTATION_FAILED;
  }
  const double reach =
      up ? -x0 + wh_rs_tail_distance(law, T, 0.0, -1, kWhRsTailMass)
         : x0 + wh_rs_tail_distance(law, T, payoff == WhPayoff::Call ? 1.0 : 0.0, 1, kWhRsTailMass);
  const double X = std::max(scale * std::log(2.0), reach);
  int M = 0;
  // Tables: previous, current, new, source and two factor rows per regime.
  // Six rows a regime; besides them the grid, work vectors, transform tables
  // and the factorisation's temporaries.
  if (const int err = wh_rs_grid(X, h, 6LL * n + 24, &M, &h)) return err;
  // Three marches, of steps + 1, 2 steps + 1 and 3 steps + 1.
  if (const int err = wh_rs_work_check(in, 0, 6.0, 3.0, M, X)) return err;
  const int N = 2 * M;

  // Generator with zero diagonal, intensities of leaving, damped inputs.
  const int gcols = generator->n;
  auto G = [&](long j, long k) -> double & { return generator->array[j * gcols + k]; };
  const std::vector<double> lam = wh_rs_damp(in, law, X, &omega);
  const double order = model == WhExponent::Kou ? 2.0 : 0.0;

  // Grid relative to the barrier, half a step off it; live points below the
  // barrier (up) or above it (down).
  const double shift = up ? 1.5 : 0.5;
  std::vector<double> x(N), S(N), E(N);
  for (int i = 0; i < N; ++i) {
    x[i] = (i - M + shift) * h;
    S[i] = L * std::exp(x[i]);
    E[i] = std::exp(-omega * x[i]);
  }
  const int live_begin = up ? 0 : M, live_end = up ? M - 1 : N;  // [begin, end)

  const std::size_t row = static_cast<std::size_t>(N);
  std::vector<double> prev(n * row), cur(n * row), next(n * row), u(row), V(row);
  std::vector<WhStateRows> rows(n);
  std::vector<double> source(n * row), Gdt(n * n), change(n);
  for (long j = 0; j < n; ++j) change[j] = change_scale(strike->array[j]);
  WhPackedFft fft(N);
  const double weights[3] = {0.5, -4.0, 4.5};
  if (log) {
    log->half_size = M;
    log->levels = 0;
    log->min_sweeps = kWhMaxSweeps + 1;
    log->max_sweeps = 0;
  }

  for (int level = 1; level <= 3; ++level) {
    const long count = level * steps + 1;
    const double dt = T / count;
    if (log) {
      log->level_steps[level - 1] = count;
      log->levels = level;
    }
    if (!wh_rs_state_rows(in, fft, WhRsStep{M, h, dt, order, up, omega}, rows))
      return MEMORY_ALLOCATION_FAILURE;
    for (long j = 0; j < n; ++j) {
      for (long k = 0; k < n; ++k) Gdt[j * n + k] = dt * G(j, k);
      // The rebate's source: coupling to the other regimes' rebates, less
      // interest and leaving on the own. It enters between the two factors,
      // so it is taken once through the first: it then sees the full
      // implicit step and the price converges at first order in dt, as the
      // Richardson weights assume (added after the first factor as it is,
      // it would converge as sqrt(dt)).
      double coupled = 0.0;
      for (long k = 0; k < n; ++k) coupled += G(j, k) * R[k];
      const double s = dt * coupled - dt * (interest->array[j] + lam[j]) * R[j];
      double *src = &source[j * row];
      for (int i = 0; i < N; ++i) src[i] = s * E[i];
      wh_apply_row(fft, src, rows[j].first.data());
    }

    // Terminal values on the live points.
    std::fill(prev.begin(), prev.end(), 0.0);
    for (long j = 0; j < n; ++j) {
      const double K = strike->array[j];
      for (int i = live_begin; i < live_end; ++i) {
        double g = 0.0;
        if (payoff == WhPayoff::Call)
          g = S[i] >= K ? S[i] - K : 0.0;
        else if (payoff != WhPayoff::TouchDigital)
          g = K >= S[i] ? K - S[i] : 0.0;
        prev[j * row + i] = E[i] * (g - R[j]);
      }
    }
    cur = prev;

    // Between the factors: the source on the live points, 0 beyond them.
    const auto live = [&](long j, double *v) {
      const double *src = &source[j * row];
      for (int i = 0; i < N; ++i) v[i] = (i >= live_begin && i < live_end) ? v[i] + src[i] : 0.0;
    };
    const WhRsCoupling coupling{fft, rows, Gdt.data(), n, N, tolerance, change.data()};
    for (long step = 0; step < count; ++step) {
      if (!wh_rs_coupled_step(coupling, prev, cur, next, u, live, log)) {
        fill(price, n, 0.0);
        fill(delta, n, 0.0);
        return COMPUTATION_FAILED;  // reason printed by the callee
      }
      prev = cur;
    }

    for (long j = 0; j < n; ++j) {
      for (int i = 0; i < N; ++i) V[i] = cur[j * row + i] / E[i] + R[j];
      double value, derivative;
      wh_chain_read(x, V.data(), L, spot, &value, &derivative);
      price->array[j] += weights[level - 1] * value;
      delta->array[j] += weights[level - 1] * derivative;
    }
  }

  for (long j = 0; j < n; ++j)
    if (price->array[j] < 0) {
      price->array[j] = 0.0;
      delta->array[j] = 0.0;
    }
  return 0;
}
