/*
 * Simulates LIBOR states under the spot or the terminal measure, values swaption payoffs on such
 * states, and prices swaptions by a closed approximation. Both simulators first call prepare,
 * which refuses unusable arguments, sizes the output matrices and tabulates the volatilities in a
 * SimSetup shared by all paths. Each path restarts from the same initial quantities; a sub-step
 * derives the volatilities nu from the quantities at its start, draws normals and multiplies the
 * quantities by lognormal factors. Rates are rebuilt only when a row is stored and do not feed the
 * next step.
 */
#include "common/math/lmm/libor_simulation.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kLastGenerator = 13;

// kova_iround for the quotients of dates by the tenor, saturated before the
// conversion so that an absurd quotient gives an index the range checks
// refuse.
int round_index(double x) {
  // The negated test is also true for a NaN quotient, so NaN becomes -1000000000, which
  // swap_indices refuses as a negative index, and does not reach the integer conversion.
  if (!(x > -1e9)) return -1000000000;
  if (x > 1e9) return 1000000000;
  return kova_iround(x);
}

// Returns 0 so that prepare can report and leave in one statement; the simulators pass that 0 on
// to their caller.
int refuse(const char *why) {
  std::printf("Sim_Libor_Glasserman: %s\n", why);
  return 0;
}

// What both measures share: the checked arguments, the factor volatilities
// of every sub-step (they do not depend on the path) and the output
// matrices, sized.
struct SimSetup {
  // m counts the periods simulated, end - start. Loops run k = 1 .. m relative to start, so
  // absolute times need start added back.
  int n = 0, nf = 0, m = 0, nsteps = 0, npaths = 0, save_all = 0, draw_mode = 0, gen = 0;
  int quasi = 0;
  double delta = 0.0, h = 0.0;
  // sigma[(g (n + 1) + k) nf + f]: factor f of rate k at the start of
  // sub-step g (g = (k_period - 1) nsteps + s); rate n is the zero vector.
  std::vector<double> sigma;
  // Both matrices belong to the caller and are not freed here. draws may be null in draw mode 0,
  // so draw_row is called only in modes 1 and 2.
  KovaMat *paths = nullptr;
  KovaMat *draws = nullptr;

  // Points to nf consecutive factor values. With n = 3 and nf = 2, rate 2 of sub-step 1 starts at
  // (1 * 4 + 2) * 2 = 12.
  const double *sig(int g, int k) const {
    return &sigma[(static_cast<size_t>(g) * (n + 1) + k) * nf];
  }
  double *path_row(int r) const { return paths->array + static_cast<size_t>(r) * n; }
  double *draw_row(int r) const { return draws->array + static_cast<size_t>(r) * nf; }
};

// Stores the product only when it fits an int. On failure *out keeps its former value, so callers
// must test the result before using the count.
bool int_count(long long a, long long b, long long c, int *out) {
  const std::size_t p = quorvel_size_product({a, b, c});
  if (p > static_cast<std::size_t>(INT_MAX)) return false;
  *out = static_cast<int>(p);
  return true;
}

// Checks the arguments, sizes the matrices and tabulates the volatilities.
// Returns 1 when the simulation may run, otherwise its result.
int prepare(SimSetup *st, int start, int end, const Libor *L, const Volatility *V,
            const LiborSimulation &sim, KovaMat *paths, KovaMat *draws) {
  const int gen = sim.gen, npaths = sim.npaths, nsteps = sim.nsteps, save_all = sim.save_all,
            draw_mode = sim.draw_mode;
  if (L == nullptr || V == nullptr || paths == nullptr)
    return refuse("no state, volatility or path matrix");
  // The arrays may be longer than n but not shorter, since the loops below index them up to n - 1
  // without further checks.
  if (L->n < 1 || L->rate == nullptr || L->maturity == nullptr || L->rate->size < L->n ||
      L->maturity->size < L->n)
    return refuse("the LIBOR state holds no rates");
  if (V->nfactors < 1 || V->nfactors > LMM_MAX_FACTORS) return refuse("one or two factors only");
  if (start < 0 || end < start) return refuse("the periods must satisfy 0 <= start <= end");
  if (npaths < 1 || nsteps < 1) return refuse("at least one path and one sub-step are needed");
  if (draw_mode < 0 || draw_mode > 2) return refuse("the draw mode is 0, 1 or 2");
  if (draw_mode != 0 && draws == nullptr) return refuse("no draw matrix");
  if (gen < 0 || gen > kLastGenerator) return refuse("unknown generator index");
  if (!(L->tenor > 0.0) || !std::isfinite(L->tenor)) return refuse("the tenor must be positive");
  for (int k = 0; k < L->n; k++) {
    const double x = L->rate->array[k];
    // Negative rates pass as long as the growth factor stays positive, because the initial
    // quantities divide by it or multiply it. With a tenor of 0.5, a rate of -1 gives 0.5 and
    // passes, while -2 gives 0 and is refused.
    if (!std::isfinite(x) || !(1.0 + L->tenor * x > 0.0))
      return refuse("every rate must be finite with 1 + tenor rate > 0");
  }
  // The generator must already have been initialised by the caller for nf coordinates; this only
  // verifies it, before any output is resized.
  if (kova_rng_check_dim(KovaRngArray[gen], V->nfactors) != 0)
    return refuse("the quasi-random generator is not dimensioned for the factors");

  st->n = L->n;
  st->nf = V->nfactors;
  st->m = end - start;
  st->nsteps = nsteps;
  st->npaths = npaths;
  st->save_all = save_all != 0;
  st->draw_mode = draw_mode;
  st->gen = gen;
  st->quasi = kova_rand_or_quasi(gen) == KOVA_QMC;
  st->delta = L->tenor;
  st->h = L->tenor / nsteps;

  int path_rows = 0, draw_rows = 0, steps = 0, cells = 0;
  // With save_all the count must stay below INT_MAX, because one more row, the initial state
  // shared by all paths, is added on the next line.
  bool fits = st->save_all ? int_count(npaths, st->m, 1, &path_rows) && path_rows < INT_MAX
                           : int_count(npaths, 1, 1, &path_rows);
  if (st->save_all) path_rows += 1;
  fits = fits && int_count(path_rows, st->n, 1, &cells);
  // Mode 2 needs a row per sub-step, mode 1 a row per period or, without save_all, a row per path.
  // For 10 paths, 3 periods and 4 sub-steps that is 120, 30 or 10 rows.
  if (draw_mode == 2)
    fits = fits && int_count(npaths, st->m, nsteps, &draw_rows);
  else if (draw_mode == 1)
    fits = fits && int_count(npaths, st->save_all ? st->m : 1, 1, &draw_rows);
  fits = fits && int_count(draw_rows, st->nf, 1, &cells);
  // cells is only a receiver for the range checks. Bounding steps here also keeps the sub-step
  // index g and the row arithmetic of the simulators within int.
  fits = fits && int_count(st->m, nsteps, 1, &steps) && int_count(steps, st->n + 1, st->nf, &cells);
  if (!fits) return refuse("too many paths, periods or sub-steps");

  std::size_t bytes = quorvel_bytes(static_cast<long long>(path_rows) * st->n, sizeof(double));
  bytes = quorvel_size_sum(
      bytes, quorvel_bytes(static_cast<long long>(draw_rows) * st->nf, sizeof(double)));
  bytes = quorvel_size_sum(
      bytes, quorvel_bytes(static_cast<long long>(steps) * (st->n + 1) * st->nf, sizeof(double)));
  // The budget is checked on the sum of the three blocks before the first resize, so a refusal for
  // memory leaves the caller's matrices as they were.
  if (quorvel_check_budget(bytes) != 0) return MEMORY_ALLOCATION_FAILURE;

  if (kova_mat_resize(paths, path_rows, st->n) != 0 || paths->m != path_rows || paths->n != st->n)
    return refuse("the path matrix cannot be resized");
  if (draw_mode != 0 && draw_rows > 0 &&
      (kova_mat_resize(draws, draw_rows, st->nf) != 0 || draws->m != draw_rows ||
       draws->n != st->nf))
    return refuse("the draw matrix cannot be resized");
  // No draw rows arise when start equals end and a row per period or sub-step was asked for; the
  // matrix is then given zero rows.
  if (draw_mode != 0 && draw_rows == 0) kova_mat_resize(draws, 0, st->nf);
  st->paths = paths;
  st->draws = draws;

  // Filling with zeros matters: the loops below write rates 0 .. n - 1 only, so rate n keeps the
  // zero vector that the spot measure reads for its last quantity.
  st->sigma.assign(static_cast<size_t>(steps) * (st->n + 1) * st->nf, 0.0);
  for (int k = 1; k <= st->m; k++) {
    const int q = start + k - 1;
    for (int s = 0; s < nsteps; s++) {
      const int g = (k - 1) * nsteps + s;
      // Volatilities are taken at the start of the sub-step and held over it. With start = 2, k =
      // 1, delta = 0.5 and two sub-steps, the times are 1.0 and 1.25.
      const double t = q * st->delta + s * st->h;
      for (int j = 0; j < st->n; j++)
        for (int f = 0; f < st->nf; f++)
          st->sigma[(static_cast<size_t>(g) * (st->n + 1) + j) * st->nf + f] =
              evalVolatility(V, f, t, L->maturity->array[j]);
    }
  }
  return 1;
}

// nf standard normals for one sub-step: a quasi-random generator gives one
// point of its nf coordinates.
void draw_normals(const SimSetup &st, KovaVect *zq, double *z) {
  if (st.quasi) {
    kova_vect_rand_normal_d(zq, st.nf, st.gen);
    for (int f = 0; f < st.nf; f++) z[f] = zq->array[f];
  } else {
    kova_rand_normal_fill(z, st.nf, st.gen);
  }
}

double dot(int nf, const double *a, const double *b) {
  double s = 0.0;
  for (int f = 0; f < nf; f++) s += a[f] * b[f];
  return s;
}

// Draws of a sub-step and the accumulated increments; stores them as the
// draw mode asks. Returns the normals in z.
void step_draws(const SimSetup &st, KovaVect *zq, double *z, double *W, int p, int k, int s) {
  draw_normals(st, zq, z);
  const double sh = std::sqrt(st.h);
  // W has variance h per sub-step and factor. The quantities are moved with z itself, so W serves
  // only as output for the caller.
  for (int f = 0; f < st.nf; f++) W[f] += sh * z[f];
  if (st.draw_mode == 2) {
    // With m = 3 and nsteps = 4, path 1, period 2, sub-step 1 goes to row (3 + 1) * 4 + 1 = 17.
    double *row = st.draw_row((p * st.m + k - 1) * st.nsteps + s);
    for (int f = 0; f < st.nf; f++) row[f] = W[f];
  }
}

void store_draws(const SimSetup &st, const double *W, int row) {
  double *out = st.draw_row(row);
  for (int f = 0; f < st.nf; f++) out[f] = W[f];
}

// Spot measure: rates from the quantities, L_k = V_(k-1) / (delta S_k).
void spot_rates(const SimSetup &st, const std::vector<double> &q, double L0, double *row) {
  double tail = 0.0;
  for (int k = st.n - 1; k >= 1; k--) {
    tail += q[k];
    row[k] = q[k - 1] / (st.delta * tail);
  }
  row[0] = L0;
}

// Terminal measure: L_k = X_k / (1 + delta (X_(k+1) + ... + X_(n-1))) for k
// from n - 1 down to lowest; lower columns from prev.
void terminal_rates(const SimSetup &st, const std::vector<double> &x, int lowest,
                    const double *prev, double *row) {
  double tail = 0.0;
  for (int k = st.n - 1; k >= 1; k--) {
    // The tail must not yet contain x[k], hence the division before the addition. With delta =
    // 0.5, X_2 = 0.06 and X_1 = 0.0412, rate 2 is 0.06 and rate 1 is 0.0412 / 1.03 = 0.04.
    if (k >= lowest) row[k] = x[k] / (1.0 + st.delta * tail);
    tail += x[k];
  }
  for (int k = 0; k < lowest && k < st.n; k++) row[k] = prev[k];
}

}  // namespace

// Each quantity V_k is a difference of neighbouring deflated bonds, so the sums S_k recover the
// bonds and at the start S_0 = 1. The last quantity is the last bond itself, which closes the
// telescoping sum.
int Sim_Libor_Glasserman_SpotMeasure(int start, int end, const Libor *L, const Volatility *V,
                                     const LiborSimulation &sim, KovaMat *paths, KovaMat *draws) {
  SimSetup st;
  const int ok = prepare(&st, start, end, L, V, sim, paths, draws);
  if (ok != 1) return ok;
  const int npaths = sim.npaths, nsteps = sim.nsteps, draw_mode = sim.draw_mode;
  const int n = st.n, nf = st.nf;
  const double delta = st.delta, h = st.h, sh = std::sqrt(h);
  const double L0 = L->rate->array[0];

  // Initial quantities: D_0 = 1, D_j = D_(j-1) / (1 + delta L_j);
  // V_k = D_k - D_(k+1) = delta L_(k+1) D_(k+1), V_(n-1) = D_(n-1).
  std::vector<double> q0(n);
  {
    double D = 1.0;
    for (int k = 0; k < n - 1; k++) {
      // With delta = 0.5 and a rate of 0.04, Dn is 1 / 1.02 = 0.980392 and the quantity 0.02 *
      // 0.980392 = 0.019608, exactly the drop from D to Dn.
      const double Dn = D / (1.0 + delta * L->rate->array[k + 1]);
      q0[k] = delta * L->rate->array[k + 1] * Dn;
      D = Dn;
    }
    q0[n - 1] = D;
  }
  if (st.save_all)
    for (int k = 0; k < n; k++) st.path_row(0)[k] = L->rate->array[k];

  std::vector<double> q(n), S(n + 1), nu(static_cast<size_t>(n) * nf), A(nf);
  std::vector<double> z(nf), W(nf);
  KovaVect *zq = kova_vect_create(nf);
  for (int p = 0; p < npaths; p++) {
    q = q0;
    for (int f = 0; f < nf; f++) W[f] = 0.0;
    for (int k = 1; k <= st.m; k++) {
      const int period = start + k - 1;
      for (int s = 0; s < nsteps; s++) {
        const int g = (k - 1) * nsteps + s;
        // c = ceil(t / delta) for t = period delta + s h.
        const int c = s == 0 ? period : period + 1;
        // The drift sum skips rates whose fixing date has passed. For period 2, sub-step 0 has c =
        // 2 and starts at i = 1, which is rate 2; later sub-steps have c = 3 and start at rate 3.
        const int lo = (c > 1 ? c : 1) - 1;
        S[n] = 0.0;
        for (int j = n - 1; j >= 0; j--) S[j] = S[j + 1] + q[j];
        for (int f = 0; f < nf; f++) A[f] = 0.0;
        for (int j = 0; j < n; j++) {
          // A_j = sum_(i = lo .. j - 1) (V_i / S_i) sigma_(i+1).
          if (j >= 1 && j - 1 >= lo) {
            // V_i / S_i equals delta L / (1 + delta L) for rate i + 1. A grows with j by one term
            // at a time, so the inner sum is not recomputed for each quantity.
            const double w = q[j - 1] / S[j - 1];
            const double *sj = st.sig(g, j);
            for (int f = 0; f < nf; f++) A[f] += w * sj[f];
          }
          // For j = n - 1 the ratio is 0 because S[n] is 0, and rate n has zero volatility, so the
          // last nu is just -A.
          const double ratio = S[j + 1] / S[j];
          const double *s1 = st.sig(g, j + 1);
          for (int f = 0; f < nf; f++) nu[static_cast<size_t>(j) * nf + f] = ratio * s1[f] - A[f];
        }
        // All nu are complete before any quantity moves, since S and A depend on the whole vector.
        // Updating q inside the loop above would mix old and new values within one sub-step.
        step_draws(st, zq, z.data(), W.data(), p, k, s);
        for (int j = 0; j < n; j++) {
          const double *v = &nu[static_cast<size_t>(j) * nf];
          // The factor has mean 1 given the state, because the -|nu|^2 h / 2 term offsets the
          // variance of the Gaussian part. A quantity therefore never changes sign.
          q[j] *= std::exp(-0.5 * dot(nf, v, v) * h + sh * dot(nf, v, z.data()));
        }
      }
      if (st.save_all) {
        spot_rates(st, q, L0, st.path_row(p * st.m + k));
        if (draw_mode == 1) store_draws(st, W.data(), p * st.m + k - 1);
      }
    }
    if (!st.save_all) {
      // When start equals end no step has run, and this row gives back the initial rates up to
      // rounding.
      spot_rates(st, q, L0, st.path_row(p));
      if (draw_mode == 1) store_draws(st, W.data(), p);
    }
  }
  kova_vect_free(&zq);
  return 1;
}

// The quantities X_k are rates scaled by the product of the later growth factors, so 1 + delta
// times the sum of the later X equals that product. This identity lets terminal_rates undo the
// scaling without storing any bond.
int Sim_Libor_Glasserman_TerminalMeasure(int start, int end, const Libor *L, const Volatility *V,
                                         const LiborSimulation &sim, KovaMat *paths,
                                         KovaMat *draws) {
  SimSetup st;
  const int ok = prepare(&st, start, end, L, V, sim, paths, draws);
  if (ok != 1) return ok;
  const int npaths = sim.npaths, nsteps = sim.nsteps, draw_mode = sim.draw_mode;
  const int n = st.n, nf = st.nf;
  const double delta = st.delta, h = st.h, sh = std::sqrt(h);
  const double *L_init = L->rate->array;

  // Initial quantities X_k = L_k prod_(j = k + 1 .. n - 1) (1 + delta L_j),
  // k = 1 .. n - 1 (X_0 is not used).
  std::vector<double> x0(n, 0.0);
  {
    double prod = 1.0;
    // The product must be extended after x0[k] is set, as X_k uses only rates above k. With delta
    // = 0.5, L_2 = 0.06 and L_1 = 0.04, X_2 = 0.06 and X_1 = 0.04 * 1.03 = 0.0412.
    for (int k = n - 1; k >= 1; k--) {
      x0[k] = L_init[k] * prod;
      prod *= 1.0 + delta * L_init[k];
    }
  }
  if (st.save_all)
    for (int k = 0; k < n; k++) st.path_row(0)[k] = L_init[k];

  std::vector<double> x(n), nu(static_cast<size_t>(n) * nf), z(nf), W(nf);
  KovaVect *zq = kova_vect_create(nf);
  for (int p = 0; p < npaths; p++) {
    x = x0;
    for (int f = 0; f < nf; f++) W[f] = 0.0;
    for (int k = 1; k <= st.m; k++) {
      for (int s = 0; s < nsteps; s++) {
        const int g = (k - 1) * nsteps + s;
        // With a single rate there is nothing to evolve, but step_draws below still runs, so the
        // draw matrix and the generator advance as usual.
        if (n >= 2) {
          // nu_(n-1) = sigma_(n-1); nu_j = nu_(j+1) + sigma_j - sigma_(j+1)
          // + delta X_(j+1) sigma_(j+1) / c_j, c_j = 1 + delta sum_(i > j) X_i.
          const double *sl = st.sig(g, n - 1);
          for (int f = 0; f < nf; f++) nu[static_cast<size_t>(n - 1) * nf + f] = sl[f];
          double tail = 0.0;
          for (int j = n - 2; j >= 1; j--) {
            tail += x[j + 1];
            // w equals delta L / (1 + delta L) for rate j + 1, since the scaling of X cancels in
            // the quotient. The recursion goes down from n - 1 because nu_j needs nu_(j+1).
            const double w = delta * x[j + 1] / (1.0 + delta * tail);
            const double *sj = st.sig(g, j), *sj1 = st.sig(g, j + 1);
            for (int f = 0; f < nf; f++)
              nu[static_cast<size_t>(j) * nf + f] =
                  nu[static_cast<size_t>(j + 1) * nf + f] + sj[f] - sj1[f] + w * sj1[f];
          }
        }
        step_draws(st, zq, z.data(), W.data(), p, k, s);
        for (int j = 1; j < n; j++) {
          const double *v = &nu[static_cast<size_t>(j) * nf];
          x[j] *= std::exp(-0.5 * dot(nf, v, v) * h + sh * dot(nf, v, z.data()));
        }
      }
      if (st.save_all) {
        // Indices from n - 1 down to k are converted; the lower ones come
        // from the row stored before (row 0 for the first period).
        const double *prev = k == 1 ? st.path_row(0) : st.path_row(p * st.m + k - 1);
        terminal_rates(st, x, k, prev, st.path_row(p * st.m + k));
        if (draw_mode == 1) store_draws(st, W.data(), p * st.m + k - 1);
      }
    }
    if (!st.save_all) {
      // Rates 1 and up are converted, and only rate 0, which has no quantity, is copied from the
      // initial state.
      terminal_rates(st, x, 1, L_init, st.path_row(p));
      if (draw_mode == 1) store_draws(st, W.data(), p);
    }
  }
  kova_vect_free(&zq);
  return 1;
}

int Sim_Libor_Glasserman(int start, int end, const Libor *L, const Volatility *V,
                         const LiborSimulation &sim, KovaMat *paths, KovaMat *draws, int spot) {
  if (spot != 0) return Sim_Libor_Glasserman_SpotMeasure(start, end, L, V, sim, paths, draws);
  return Sim_Libor_Glasserman_TerminalMeasure(start, end, L, V, sim, paths, draws);
}

// ---- Payoffs, numeraire, approximation ---------------------------------------

namespace {

// a and b of a swaption on a state; false unless 0 <= a < b <= n.
bool swap_indices(const Libor *L, const Swaption *S, int *a, int *b) {
  // Tested before the divisions below; a zero, negative or NaN tenor is refused and leaves *a and
  // *b unset.
  if (!(L->tenor > 0.0)) return false;
  *a = round_index(S->T_option / L->tenor);
  *b = round_index(S->T_swap / L->tenor);
  return *a >= 0 && *a < *b && *b <= L->n;
}

// The payoff function at x with its strike taken as 0, on a copy of the
// record so that the option's own parameters stay as they are.
double payoff_at_zero_strike(const NumFunc_1 *payoff, double x) {
  // The strike already enters x through the fixed leg, so leaving it in the payoff as well would
  // count it twice.
  NumFunc_1 local = *payoff;
  local.Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE = 0.0;
  return local.Compute(local.Par, x);
}

}  // namespace

double Swaption_Payoff_SpotMeasure(const Libor *L, const Swaption *S, const NumFunc_1 *payoff) {
  int a, b;
  if (!swap_indices(L, S, &a, &b)) return kNaN;
  const double delta = L->tenor, K = S->strike;
  double P = 1.0, Pa = 1.0, annuity = 0.0;
  for (int j = 1; j <= b; j++) {
    // P_j is built from rates 0 .. j - 1. With delta = 0.5, both rates 0.04, a = 1, b = 2 and K =
    // 0.05, P_1 = 0.980392, P_2 = 0.961169 and x = 0.961169 * 1.025 - 0.980392 = 0.004806.
    P /= 1.0 + delta * L->rate->array[j - 1];
    if (j == a) Pa = P;
    if (j > a) annuity += P;
  }
  if (a == 0) Pa = 1.0;
  const double x = P + delta * K * annuity - Pa;
  return payoff_at_zero_strike(payoff, x);
}

double Swaption_Payoff_TerminalMeasure(const Libor *L, const Swaption *S, const NumFunc_1 *payoff) {
  int a, b;
  if (!swap_indices(L, S, &a, &b)) return kNaN;
  const double delta = L->tenor, K = S->strike;
  const int n = L->n;
  // Q_j = prod_(i = j .. n - 1) (1 + delta L_i), built from Q_n = 1 down.
  double Q = 1.0, Qb = 1.0, Qa1 = 1.0, annuity = 0.0;
  for (int j = n; j >= a + 1; j--) {
    // Q_n is 1, so no factor is applied at j = n. Stopping at a + 1 leaves out rate a, whose
    // factor is applied once in x below.
    if (j < n) Q *= 1.0 + delta * L->rate->array[j];
    if (j == b) Qb = Q;
    if (j <= b) annuity += Q;
    if (j == a + 1) Qa1 = Q;
  }
  const double x = Qb + delta * K * annuity - (1.0 + delta * L->rate->array[a]) * Qa1;
  return payoff_at_zero_strike(payoff, x);
}

double Swaption_Payoff_Discounted(const Libor *L, const Swaption *S, const NumFunc_1 *payoff,
                                  int spot) {
  return spot != 0 ? Swaption_Payoff_SpotMeasure(L, S, payoff)
                   : Swaption_Payoff_TerminalMeasure(L, S, payoff);
}

double Numeraire(int i, const Libor *L, int spot) {
  double num = 1.0;
  if (spot != 0) {
    for (int k = 0; k < i && k < L->n; k++) num *= 1.0 + L->tenor * L->rate->array[k];
  } else {
    // The terminal product runs to the last rate. With three rates of 0.04 and a tenor of 0.5, i =
    // 0 gives 1 / 1.02^3 = 0.942322, and i = 3 gives 1.
    for (int k = i < 0 ? 0 : i; k < L->n; k++) num /= 1.0 + L->tenor * L->rate->array[k];
  }
  return num;
}

double european_swaption_ap_rebonato(const NumFunc_1 *payoff, const Libor *L, const Volatility *V,
                                     const Swaption *S, double t) {
  int a, b;
  if (!swap_indices(L, S, &a, &b)) return kNaN;
  return european_swaption_ap_rebonato_periods(payoff, L, V, a, b, S->T_option, S->strike, t);
}

double european_swaption_ap_rebonato_periods(const NumFunc_1 *payoff, const Libor *L,
                                             const Volatility *V, int a, int b, double To, double K,
                                             double t) {
  if (!(L->tenor > 0.0) || !(a >= 0 && a < b && b <= L->n)) return kNaN;
  const double delta = L->tenor;
  const int len = b - a, nf = V->nfactors;
  const int i0 = round_index(t / delta);
  const double *rate = L->rate->array;

  // Weights: the discount factors P(T_a, T_(a+k+1)), normalised.
  std::vector<double> w(len);
  double prod = 1.0, total = 0.0;
  for (int k = 0; k < len; k++) {
    // Rate a + k discounts from T_a, not from today. Two flat rates of 0.04 at delta = 0.5 give
    // 0.980392 and 0.961169, hence weights of 0.50495 and 0.49505 after division by their total.
    prod /= 1.0 + delta * rate[a + k];
    w[k] = prod;
    total += prod;
  }
  double R = 0.0;
  for (int k = 0; k < len; k++) {
    w[k] /= total;
    R += w[k] * rate[a + k];
  }

  // M = sum_(k, l) w_k w_l L_(a+k) L_(a+l) I_kl, the integrals by the
  // trapezoidal rule on 40 intervals of [t, T_option].
  constexpr int kIntervals = 40;
  // At t = To the width is 0, so M vanishes and the intrinsic value is returned below.
  const double hs = (To - t) / kIntervals;
  // All volatilities are tabulated first, at 41 times, so that the double loop over rate pairs
  // does not evaluate them again for every pair.
  std::vector<double> sig(static_cast<size_t>(kIntervals + 1) * len * nf);
  for (int r = 0; r <= kIntervals; r++)
    for (int k = 0; k < len; k++)
      for (int f = 0; f < nf; f++)
        sig[(static_cast<size_t>(r) * len + k) * nf + f] =
            evalVolatility(V, f, t + r * hs, To + k * delta);
  double M = 0.0;
  for (int k = 0; k < len; k++)
    for (int l = 0; l < len; l++) {
      double I = 0.0;
      for (int r = 0; r <= kIntervals; r++) {
        const double g = dot(nf, &sig[(static_cast<size_t>(r) * len + k) * nf],
                             &sig[(static_cast<size_t>(r) * len + l) * nf]);
        I += (r == 0 || r == kIntervals) ? 0.5 * g : g;
      }
      M += w[k] * w[l] * rate[a + k] * rate[a + l] * I * hs;
    }

  const double A = computeZeroCouponSum(L, i0, a + 1, b);
  // The payoffs act on the value of the swap that receives K, so a put on it is the right to pay
  // K. Any function other than Put is treated as a receiver.
  const bool payer = payoff->Compute == Put;
  const double v = M > 0.0 ? std::sqrt(M) / std::fabs(R) : 0.0;
  // Also keeps the division by v in d1 from being reached with v = 0.
  if (!(v > 0.0)) return A * (payer ? ppos(R - K) : ppos(K - R));
  const double d1 = std::log(R / K) / v + 0.5 * v, d2 = d1 - v;
  if (payer) return A * (R * cdf_nor(d1) - K * cdf_nor(d2));
  // Same as K N(-d2) - R N(-d1), by the symmetry of the normal distribution.
  return A * (R * (cdf_nor(d1) - 1.0) - K * (cdf_nor(d2) - 1.0));
}
