/*
 * Checks Monte Carlo run parameters and supplies the variance reduction for options on an average.
 * pad_ghs_drift searches for the level y at which ghscall or ghsput vanishes and turns it into a
 * drift vector; pad_ghs_sample applies that drift to Gaussian draws and weights the payoff back.
 * pad_ghs_adaptive adds strata along the drift direction and feeds their measured spreads into the
 * next stage's path counts. The generator's state is shared, so the order of the draws decides the
 * numbers.
 */
#include "mod/BS1D/BS1D_PAD/pad_ghs.h"

#include <cmath>
#include <limits>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

int pad_mc_refuse(long paths, long min_paths, double confidence, int steps) {
  if (paths < min_paths) {
    Fprintf(0, "At least %ld paths are needed, untreated case\n", min_paths);
    return COMPUTATION_FAILED;
  }
  if (!(confidence > 0 && confidence < 1)) {
    Fprintf(0, "Confidence Value must lie strictly between 0 and 1, untreated case\n");
    return COMPUTATION_FAILED;
  }
  if (steps >= 0 && (steps < 2 || steps > PAD_MC_MAX_STEPS)) {
    Fprintf(0, "TimeStepNumber must lie between 2 and %d, untreated case\n", PAD_MC_MAX_STEPS);
    return COMPUTATION_FAILED;
  }
  return 0;
}

int pad_mc_rand_init(int gen, int dim, long paths) {
  const int status = kova_rand_init(gen, dim, paths);
  if (status != 0)
    Fprintf(0, "The random generator cannot draw points of dimension %d, untreated case\n", dim);
  return status;
}

int pad_mc_refuse_quasi(int gen) {
  // An index outside 0 to 13 never reaches kova_rand_or_quasi; it passes here and is left for
  // pad_mc_rand_init to report.
  if (gen >= 0 && gen <= 13 && kova_rand_or_quasi(gen) == 1) {
    Fprintf(0, "Quasi-random generators are not supported by this method, untreated case\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

PadGhs pad_ghs_setup(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, int n) {
  const double dt = in.tau / n;
  PadGhs g;
  g.s_eff = eff.s_eff;
  g.k_eff = eff.k_eff;
  g.tau = in.tau;
  g.s = in.sigma * std::sqrt(dt);
  g.nu = (in.b - in.sigma * in.sigma / 2) * dt;
  g.n = n;
  g.call = in.fixed_call();
  return g;
}

// The optimality conditions give the first increment from y alone and each later one from the spot
// just reached, so a single forward pass tests a level: 0 means that the path pays the y it
// assumed.
double ghsput(double y, const PadGhs &g) {
  if (y == 0) return std::numeric_limits<double>::quiet_NaN();
  const double s = g.s, ny = g.n * y;
  double S = g.s_eff, sum = S, z = (y - g.k_eff) * s / y;
  for (int k = 1; k < g.n; k++) {
    S *= std::exp(s * z + g.nu);
    sum += S;
    z += s * S / ny;
  }
  return g.k_eff - sum / g.n - y;
}

double ghscall(double y, const PadGhs &g) {
  if (y == 0) return 0;
  const double s = g.s, ny = g.n * y;
  double z = (g.k_eff + y) * s / y, S = g.s_eff * std::exp(s * z + g.nu), sum = 0;
  for (int k = 1; k < g.n; k++) {
    sum += S;
    // For y > 0 the upward push shrinks along the path, as a later increment moves fewer of the
    // averaged spots.
    z -= s * S / ny;
    S *= std::exp(s * z + g.nu);
  }
  return sum / g.n - g.k_eff - y;
}

namespace {

constexpr int BRACKET_EXPANSIONS = 80;
constexpr int BISECTIONS = 40;

// Value of the side's root function; false (with the message) when it is
// not a number.
bool root_value(const PadGhs &g, double y, double *f) {
  *f = g.call ? ghscall(y, g) : ghsput(y, g);
  if (std::isnan(*f)) {
    Fprintf(0, "problem in the put drift function ...\n");
    return false;
  }
  return true;
}

}  // namespace

int pad_ghs_drift(const PadGhs &g, std::vector<double> *mu) {
  // The level y is the payoff of the optimal path (A - k_eff for a call,
  // k_eff - A for a put), positive on both sides: the put's drift then
  // points down. A negative put level gives a drift that points up, away
  // from the payoff, and a likelihood ratio with a heavy tail.
  double x1 = 2.5 * g.tau, x2 = 5 * g.tau;
  // The ends coincide when tau is 0, and the expansion below scales their distance, so such a
  // bracket could never grow.
  if (x1 == x2) {
    Fprintf(0, "mauvais depart dans la fonction zbrac()\n");
    return COMPUTATION_FAILED;
  }
  double f1 = 0, f2 = 0;
  if (!root_value(g, x1, &f1) || !root_value(g, x2, &f2))
    return COMPUTATION_FAILED;  // reason printed by the callee
  for (int j = 0; j < BRACKET_EXPANSIONS && f1 * f2 >= 0; j++) {
    // The end with the smaller absolute value moves outward: with tau 1 the bracket starts as
    // [2.5, 5], and moving x2 gives 5 + 1.6 * 2.5 = 9.
    if (std::fabs(f2) <= std::fabs(f1)) {
      x2 += 1.6 * (x2 - x1);
      if (!root_value(g, x2, &f2)) return COMPUTATION_FAILED;  // reason printed by the callee
    } else {
      x1 += 1.6 * (x1 - x2);
      if (!root_value(g, x1, &f1)) return COMPUTATION_FAILED;  // reason printed by the callee
    }
  }
  // The negated test also refuses a product that is not a number, such as infinity times 0, which
  // ends the loop above.
  if (!(f1 * f2 < 0)) {
    Fprintf(0, "La racine ne se trouve pas dans [x1,x2]\n");
    return COMPUTATION_FAILED;
  }
  // Bisection from the end where the function is negative.
  double start = f1 < 0 ? x1 : x2, step = f1 < 0 ? x2 - x1 : x1 - x2;
  bool converged = false;
  // start moves only to points where the function is at most 0. A bracket of width 2.5 takes 28
  // halvings to get below 1e-8; 40 are enough for widths up to about 10995.
  for (int j = 0; j < BISECTIONS; j++) {
    step *= 0.5;
    const double mid = start + step;
    double fmid = 0;
    if (!root_value(g, mid, &fmid)) return COMPUTATION_FAILED;  // reason printed by the callee
    if (fmid <= 0) start = mid;
    if (std::fabs(step) < 1e-8 || fmid == 0) {
      converged = true;
      break;
    }
  }
  // ghscall returns 0 at y = 0, so the search can stop there, but the drift below divides by y.
  if (!converged || start == 0) {
    Fprintf(0, "The drift search did not converge in %d bisections, untreated case\n", BISECTIONS);
    return COMPUTATION_FAILED;
  }
  const double y = start, s = g.s, yn = y * g.n;
  mu->assign(g.n, 0.0);
  std::vector<double> &m = *mu;
  m[0] = (g.call ? g.k_eff + y : y - g.k_eff) * s / y;
  double P = 1;
  for (int k = 1; k < g.n; k++) {
    m[k] = m[k - 1] + (g.call ? -1 : 1) * g.s_eff * s * P / yn;
    P *= std::exp(s * m[k] + g.nu);
  }
  for (double v : m)
    if (!std::isfinite(v)) {
      Fprintf(0, "The optimal drift is not finite, untreated case\n");
      return COMPUTATION_FAILED;
    }
  return 0;
}

PadGhsSample pad_ghs_sample(const PadGhs &g, const double *mu, double mu2, const double *z,
                            double one_minus_g) {
  double S = g.s_eff, sum = 0, dot = 0;
  for (int k = 0; k < g.n; k++) {
    S *= std::exp((z[k] + mu[k]) * g.s + g.nu);
    sum += S;
    // The product takes the undrifted z. For mu = (0.3, 0.4) and z = (1, 0.5), dot is 0.5 and mu2
    // is 0.25, so L = exp(-0.625), about 0.535.
    dot += mu[k] * z[k];
  }
  const double A = sum / g.n, L = std::exp(-dot - mu2 / 2);
  const double pay = g.call ? A - g.k_eff : g.k_eff - A;
  if (!(pay > 0)) return {0, 0};
  return {pay * L, L * A * one_minus_g / g.s_eff};
}

void pad_mc_draw_gauss(int gen, int n, double *z) {
  // A pseudo-random fill of the cache is a block of normal draws: drawn
  // straight into z it gives the same numbers.
  if (kova_rand_or_quasi(gen) == 0) {
    kova_rand_normal_fill(z, n, gen);
    return;
  }
  z[0] = kova_rand_gauss(n, 0, 0, gen);
  for (int k = 1; k < n; k++) z[k] = kova_rand_gauss(n, 1, k, gen);
}

void pad_ghs_stratify(const std::vector<double> &u, double U, int i, int m, double *z) {
  // A uniform of 1 in the last stratum would give an infinite quantile.
  const double v = std::fmin((U + i) / m, std::nextafter(1.0, 0.0));
  const double x = kova_inv_cdfnor(v);
  double proj = 0;
  for (std::size_t k = 0; k < u.size(); k++) proj += u[k] * z[k];
  // As u has length 1, this sets the projection to x and leaves the part of z orthogonal to u
  // alone. proj must be complete before z changes. With i = 3, m = 100 and U = 0.5, v is 0.035 and
  // x about -1.81.
  for (std::size_t k = 0; k < u.size(); k++) z[k] += u[k] * (x - proj);
}

namespace {

// mu must not be all zeros, since its length is the divisor.
std::vector<double> unit(const std::vector<double> &mu) {
  double norm = 0;
  for (double v : mu) norm += v * v;
  norm = std::sqrt(norm);
  std::vector<double> u(mu);
  for (double &v : u) v /= norm;
  return u;
}

double squared_norm(const std::vector<double> &mu) {
  double s = 0;
  for (double v : mu) s += v * v;
  return s;
}

}  // namespace

PadGhsAdaptive pad_ghs_adaptive(const PadGhs &g, const std::vector<double> &mu, double one_minus_g,
                                int gen, int m, long M) {
  PadGhsAdaptive out;
  out.strata.assign(m, PadMcSums{});
  const std::vector<double> u = unit(mu);
  const double mu2 = squared_norm(mu);
  std::vector<double> w(m, 1.0 / m), spread(m, 0.0), z(g.n);
  const long budgets[3] = {M / 10, M / 2, 0};
  for (long budget : budgets) {
    for (int i = 0; i < m; i++) {
      // The + 1 gives every stratum a path in each stage, even at budget 0. With m = 100 and M =
      // 10000, the first stage draws 0.01 * 1000 + 1 = 11 paths per stratum; a weight of 0.04 then
      // draws 201 of the second, and the last adds one each.
      const long draws = static_cast<long>(w[i] * budget + 1);
      PadMcSums &st = out.strata[i];
      for (long p = 0; p < draws; p++) {
        pad_mc_draw_gauss(gen, g.n, z.data());
        pad_ghs_stratify(u, kova_rand_uni(gen), i, m, z.data());
        const PadGhsSample smp = pad_ghs_sample(g, mu.data(), mu2, z.data(), one_minus_g);
        st.add(smp.X, smp.Y);
      }
      out.paths += draws;
      // st is not reset between stages, so the spread rests on all the stratum's paths so far.
      spread[i] = std::sqrt(st.var_x());
    }
    double total = 0;
    for (double v : spread) total += v;
    // With no spread anywhere the allocation stays as it was.
    if (total > 0)
      for (int i = 0; i < m; i++) w[i] = spread[i] / total;
  }
  return out;
}

int pad_ghs_strata_run(const PricingMethod *met, PadGhsStrataRun *run) {
  const VAR *par = met->Par;
  *run = {kGhsSteps(par), kGhsStrata(par), kGhsGenerator(par), kGhsIterations(par),
          kGhsConfidence(par)};
  if (const int r = pad_mc_refuse(run->paths, 2, run->confidence, run->n); r != 0)
    return r;  // reason printed by the callee
  // Unlike pad_ghs_drift_run, this leaves the generator's initialisation to the caller.
  if (run->m < 2) {
    Fprintf(0, "At least 2 strata are needed, untreated case\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int pad_ghs_drift_run(const PricingMethod *met, PadGhsDriftRun *run) {
  const VAR *par = met->Par;
  *run = {kDriftSteps(par), kDriftGenerator(par), kDriftIterations(par), kDriftConfidence(par), 0};
  // The refusals come first, so that pad_mc_z gets a confidence inside (0, 1) and the generator a
  // dimension within the step limit.
  if (const int r = pad_mc_refuse(run->N, 2, run->c, run->n); r != 0)
    return r;  // reason printed by the callee
  run->z = pad_mc_z(run->c);
  return pad_mc_rand_init(run->gen, run->n, run->N);
}
