// The implicit finite-difference put pricer of FD_KLZ and FD_KLZ_EPUT.
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/klz_put.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/levy_pide/fourier_helpers.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"

namespace {

// Adaptive Simpson rule on [a, b]: 2 subintervals first, then the number
// doubled (only the new midpoints evaluated) until the relative change is
// at most tol. A tolerance of 1 or more takes the first estimate. false when
// a refinement adds more than kMaxNewPoints points without settling.
constexpr long kMaxNewPoints = 600000;

template <class F>
bool simpson(F f, double a, double b, double tol, double *out) {
  long n = 2;
  double h = (b - a) / n;
  const double ends = f(a) + f(b);
  double even = 0.0, odd = f(a + h);
  double prev = (ends + 4.0 * odd) * h / 3.0;
  if (tol >= 1.0) {
    *out = prev;
    return true;
  }
  for (;;) {
    even += odd;
    n *= 2;
    h = (b - a) / n;
    if (n / 2 > kMaxNewPoints) return false;
    odd = 0.0;
    for (long i = 1; i < n; i += 2) odd += f(a + i * h);
    const double next = (ends + 2.0 * even + 4.0 * odd) * h / 3.0;
    const double change = next > 0.0 ? std::fabs(prev - next) / next : 1.0;
    prev = next;
    if (change <= tol) {
      *out = next;
      return true;
    }
  }
}

// One side of the measure, C e^(-lambda z) z^(-1-alpha) on z = y h, y in
// grid steps, as the scheme uses it. The jumps beyond one step enter on hat
// functions: u(x+z) is replaced by its linear interpolant between nodes,
// which adds (variance / 2) u'' to the jump integral, the variance being
// the sum over the cells [l h, (l+1) h], l >= 1, of
// int (z - l h)((l+1) h - z) nu(dz). The jumps within one step, whose
// interpolation variance would be of order h^(2-alpha), enter by their
// moments: u(x+z) - u(x) = z u' + z^2/2 u'' + O(z^3).
struct KlzSide {
  std::vector<double> W;  // weight of node j (1..n) per unit time
  double rate = 0.0;      // sum of W
  double hat_rate = 0.0;  // rate with the step at the origin on its hat too
  double mean = 0.0;      // int_0^h z nu(dz)
  double second = 0.0;    // int_0^h z^2 nu(dz)
  double variance = 0.0;  // interpolation variance of the cells beyond
};

// false when a quadrature does not settle.
bool side_weights(double alpha, double lambda, double C, double h, int n, double tol,
                  KlzSide *side) {
  side->W.assign(n + 1, 0.0);
  if (C == 0.0) return true;
  const double s = lambda * h;
  auto f = [&](double y) { return std::pow(y, -1.0 - alpha) * std::exp(-s * y); };
  // I1(0) = C int_0^1 u^(-alpha) e^(-s u) du by three integrations by parts,
  // and Q = int_0^1 u^(1-alpha) e^(-s u) du by two, from the same remainder
  // R = int_0^1 u^(3-alpha) e^(-s u) du.
  double R;
  if (!simpson([&](double u) { return std::pow(u, 3.0 - alpha) * std::exp(-s * u); }, 0.0, 1.0, tol,
               &R))
    return false;
  const double a1 = 1.0 - alpha, a2 = 2.0 - alpha, a3 = 3.0 - alpha;
  const double I10 =
      C * (std::exp(-s) * (1.0 + s / a2 + s * s / (a2 * a3)) / a1 + s * s * s * R / (a1 * a2 * a3));
  const double Q = std::exp(-s) * (1.0 / a2 + s / (a2 * a3)) + s * s * R / (a2 * a3);
  std::vector<double> I1(n, 0.0), I2(n, 0.0);
  double V = 0.0;
  for (int l = 1; l < n; l++) {
    double v1, v2, v3;
    if (!simpson([&](double y) { return (y - l) * f(y); }, l, l + 1.0, tol, &v1)) return false;
    if (!simpson([&](double y) { return (l + 1.0 - y) * f(y); }, l, l + 1.0, tol, &v2))
      return false;
    if (!simpson([&](double y) { return (y - l) * (l + 1.0 - y) * f(y); }, l, l + 1.0, tol, &v3))
      return false;
    I1[l] = C * v1;
    I2[l] = C * v2;
    V += C * v3;
  }
  const double scale = std::pow(h, -alpha);
  for (int j = 1; j < n; j++) side->W[j] = (I1[j - 1] + I2[j]) * scale;
  side->W[n] = I1[n - 1] * scale;
  for (int j = 1; j <= n; j++) side->rate += side->W[j];
  side->hat_rate = side->rate + I10 * scale;
  side->mean = I10 * h * scale;
  side->second = C * Q * h * h * scale;
  side->variance = V * h * h * scale;
  return true;
}

// Linear convolution by transform: the spectra of the data and of a kernel,
// length L, multiplied and transformed back.
void convolve(const std::vector<double> &kre, const std::vector<double> &kim,
              std::vector<double> &re, std::vector<double> &im, int L) {
  fft1d(re.data(), im.data(), L, -1);
  for (int k = 0; k < L; k++) {
    const double a = re[k] * kre[k] - im[k] * kim[k];
    const double b = re[k] * kim[k] + im[k] * kre[k];
    re[k] = a;
    im[k] = b;
  }
  fft1d(re.data(), im.data(), L, 1);
}

constexpr int kMaxIterations = 10000;  // fixed-point iterates per time step
// Transforms of length L a time step takes, the fixed-point iterates
// counted at their usual few, and the work a pricing may do in about half a
// minute (a unit being a point of a transform times log2 L).
constexpr double kKlzTransformsPerStep = 16.0;
constexpr double kKlzMaxWork = 2.5e10;

// The grid: n nodes of the truncated measure, kl and kr nodes left and right
// of the strike, el and er more on the side the moving frame goes to; E + 1
// nodes in all, transforms of length L; the two sides of the measure and the
// drift of the frame.
struct KlzGrid {
  int n = 0, kr = 0, kl = 0, el = 0, er = 0, E = 0, L = 0;
  KlzSide pos, neg;
  double mu_model = 0.0;  // the model's drift
  double mu = 0.0;        // the frame's: with the mean of the jumps within one step
};

// Checks the inputs and sizes the grid against the memory budget: 0,
// MEMORY_ALLOCATION_FAILURE or COMPUTATION_FAILED after a message.
int klz_grid(const Ts1dInputs &in, double h, double eps, KlzGrid *g) {
  const Ts1dModelInputs &m = in.m;
  // The scheme integrates the measure without compensation: its small jumps
  // have finite variation for indices below 1 only.
  if (!(m.alpha_plus < 1.0) || !(m.alpha_minus < 1.0)) {
    Fprintf(2, "FD_KLZ: AlphaPlus and AlphaMinus must be below 1\n");
    return COMPUTATION_FAILED;
  }
  if (!(h > 0.0 && h < 1.0) || !(eps > 0.0 && eps < 1.0)) {
    Fprintf(2, "FD_KLZ: SpaceStep and Accuracy must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  const double T = in.T, r = m.r, q = m.d;
  // Truncation of the measure where C lambda^alpha e^(-lambda y) reaches eps.
  double reach = 0.0;
  if (m.c_plus > 0.0)
    reach = std::fmax(
        reach, std::log(m.c_plus * std::pow(m.lambda_plus, m.alpha_plus) / eps) / m.lambda_plus);
  if (m.c_minus > 0.0)
    reach = std::fmax(reach, std::log(m.c_minus * std::pow(m.lambda_minus, m.alpha_minus) / eps) /
                                 m.lambda_minus);
  const double n_real = std::fmax(2.0, std::ceil(reach / h));
  const double kr_real = std::ceil(2.8 / h), kl_real = std::ceil(1.2 / h);
  if (!(n_real + kr_real < static_cast<double>(INT_MAX / 4)))
    return quorvel_check_budget(quorvel_bytes(LLONG_MAX, 8));
  const int n = static_cast<int>(n_real), kr = static_cast<int>(kr_real),
            kl = static_cast<int>(kl_real);
  if (const int err = quorvel_check_budget(quorvel_bytes(6LL * (n + 1), sizeof(double))))
    return err;
  const double tol = eps / (n + kr + 1) / 3.0;
  KlzSide &pos = g->pos, &neg = g->neg;
  if (!side_weights(m.alpha_plus, m.lambda_plus, m.c_plus, h, n, tol, &pos) ||
      !side_weights(m.alpha_minus, m.lambda_minus, m.c_minus, h, n, tol, &neg)) {
    Fprintf(2, "FD_KLZ: the jump weights do not settle\n");
    return COMPUTATION_FAILED;
  }
  // The drift is carried exactly by a frame that moves with it and with the
  // mean of the jumps within one step: the grid holds
  // v(tau, y) = u(tau, y - mu tau), which has no drift term, and is widened
  // by |mu| T on the side the frame moves to, so that the spot's point
  // ln(S0/K) + mu T at maturity lies on it.
  const double mu_model = ts1d_exponent(m).drift(r, q);
  const double mu = mu_model + pos.mean - neg.mean;
  const double shift_real = std::ceil(std::fabs(mu) * T / h);
  if (!(n_real + kr_real + shift_real < static_cast<double>(INT_MAX / 4)))
    return quorvel_check_budget(quorvel_bytes(LLONG_MAX, 8));
  const int el = mu < 0.0 ? static_cast<int>(shift_real) : 0;
  const int er = mu > 0.0 ? static_cast<int>(shift_real) : 0;
  const int E = n + kr + el + er;
  int L = 2;
  while (L < E + n) L *= 2;
  if (const int err = quorvel_check_budget(
          quorvel_bytes(8LL * L + 8LL * (E + 1) + 6LL * (n + 1), sizeof(double))))
    return err;
  g->n = n;
  g->kr = kr;
  g->kl = kl;
  g->el = el;
  g->er = er;
  g->E = E;
  g->L = L;
  g->mu_model = mu_model;
  g->mu = mu;
  return 0;
}

// One Crank-Nicolson step of the generator: M steps of dt, the factor of the
// old level and the spectra of the scaled jump weights, with the buffers of
// the convolutions.
struct KlzStepper {
  int M = 0;
  double dt = 0.0, old_factor = 0.0;
  int n = 0, E = 0, L = 0;
  std::vector<double> kp_re, kp_im, km_re, km_im;
  std::vector<double> pre, pim, mre, mim;

  // Continuation values cont_i = rhs_i + sum_j wp_j u_(i+j) + sum_j wm_j
  // u_(i-j) of the iterate u, nodes 1..E (values outside 1..E count as 0).
  void continuation(const std::vector<double> &u, const std::vector<double> &rhs,
                    std::vector<double> &cont) {
    std::fill(pre.begin(), pre.end(), 0.0);
    std::fill(pim.begin(), pim.end(), 0.0);
    for (int i = 1; i <= E; i++) pre[i - 1] = u[i];
    mre = pre;
    mim = pim;
    convolve(kp_re, kp_im, pre, pim, L);
    convolve(km_re, km_im, mre, mim, L);
    for (int i = 1; i <= E; i++) cont[i] = rhs[i] + pre[i + n - 1] + mre[i - 1];
  }
};

// Time steps as for the drift differenced on the grid g of step h: the
// frame then moves less than a node a step, which the exercise sweep relies
// on.
double klz_steps(const KlzGrid &g, double T, double h) {
  const double Lambda = g.pos.hat_rate + g.neg.hat_rate;
  return std::ceil(1.5 * T * (std::fabs(g.mu_model) / h + Lambda)) + 1.0;
}

// Transform work of the march on the grid g of step h: each time step runs
// the continuation a few times (the explicit half and the fixed-point
// iterates), each four transforms of length L.
double klz_work(const KlzGrid &g, double T, double h) {
  const double L = g.L;
  return klz_steps(g, T, h) * kKlzTransformsPerStep * L * std::log2(L);
}

// The time steps and the generator's weights on the grid g of step h.
// COMPUTATION_FAILED after a message when the steps would be too many.
int klz_stepper(const KlzGrid &g, double T, double h, double r, KlzStepper *st) {
  const KlzSide &pos = g.pos, &neg = g.neg;
  const int n = g.n, L = g.L;
  const double steps = klz_steps(g, T, h);
  if (!(steps < 1e8)) {
    Fprintf(2, "FD_KLZ: too many time steps for this grid\n");
    return COMPUTATION_FAILED;
  }
  const int M = static_cast<int>(steps);
  const double dt = T / M;
  // The generator per unit time in the moving frame: the node weights of
  // the jumps beyond one step; the second moment of the jumps within one
  // step as a diffusion d (u_(i+1) - 2 u_i + u_(i-1)), d = second / (2 h^2);
  // and the interpolation variance of the hat functions taken back by an
  // anti-diffusion of c = variance / (2 h^2), capped so that neither
  // neighbour's weight turns negative (the scheme stays monotone). The
  // diagonal rate is the total rate plus the discount rate (the put is
  // discounted at the interest rate whatever the dividend, which enters
  // through the drift). Time by Crank-Nicolson,
  // v - dt/2 G v = v_old + dt/2 G v_old: at each step a = 1 + dt/2 diag and
  // the scaled weights w = dt/2 W / a.
  const double d = (pos.second + neg.second) / (2.0 * h * h);
  const double c =
      std::fmin((pos.variance + neg.variance) / (2.0 * h * h), d + std::fmin(pos.W[1], neg.W[1]));
  const double diag = pos.rate + neg.rate + 2.0 * (d - c) + r;
  const double a = 1.0 + 0.5 * dt * diag;
  const double old_factor = (1.0 - 0.5 * dt * diag) / a;
  std::vector<double> wp(n + 1, 0.0), wm(n + 1, 0.0);
  for (int j = 1; j <= n; j++) {
    wp[j] = 0.5 * dt * pos.W[j] / a;
    wm[j] = 0.5 * dt * neg.W[j] / a;
  }
  wp[1] += 0.5 * dt * (d - c) / a;
  wm[1] += 0.5 * dt * (d - c) / a;

  // Kernel spectra: the positive weights reversed, the negative in order.
  std::vector<double> kp_re(L, 0.0), kp_im(L, 0.0), km_re(L, 0.0), km_im(L, 0.0);
  for (int j = 1; j <= n; j++) {
    kp_re[n - j] = wp[j];
    km_re[j] = wm[j];
  }
  fft1d(kp_re.data(), kp_im.data(), L, -1);
  fft1d(km_re.data(), km_im.data(), L, -1);
  st->M = M;
  st->dt = dt;
  st->old_factor = old_factor;
  st->n = n;
  st->E = g.E;
  st->L = L;
  st->kp_re = std::move(kp_re);
  st->kp_im = std::move(kp_im);
  st->km_re = std::move(km_re);
  st->km_im = std::move(km_im);
  st->pre.assign(L, 0.0);
  st->pim.assign(L, 0.0);
  st->mre.assign(L, 0.0);
  st->mim.assign(L, 0.0);
  return 0;
}

// The American fixed-point update of one iterate: from two nodes right of
// the previous step's boundary node leftwards, the continuation values until
// the first node where exercise pays more, which is the new boundary node
// (returned); right of the start, the continuation values everywhere.
int exercise_sweep(const std::vector<double> &cont, const std::vector<double> &payoff, int boundary,
                   int E, std::vector<double> &next) {
  const int s = std::min(boundary + 2, E);
  int b = 1;
  for (int i = s; i >= 1; i--) {
    next[i] = cont[i];
    if (cont[i] < payoff[i]) {
      b = i;
      break;
    }
  }
  if (b == 2) next[1] = cont[1];
  // Nodes left of the boundary node keep the values they hold (the
  // exercise value, in the exercise region); resetting a node that was
  // the boundary of an earlier iterate would make the iteration cycle.
  for (int i = s + 1; i <= E; i++) next[i] = cont[i];
  return b;
}

// The put per unit of strike on the nodes x of the moving frame at maturity
// (*level), marched from the payoff: at each step the explicit half, then
// the fixed-point iteration of the implicit half to within eps / (M + 1) / 3.
// COMPUTATION_FAILED after a message when an iteration does not settle.
int klz_march(KlzStepper &st, const std::vector<double> &x, int strike_node, double mu, double eps,
              bool american, std::vector<double> *level) {
  const int E = st.E, M = st.M;
  const double dt = st.dt, old_factor = st.old_factor;
  std::vector<double> payoff(E + 1), older_level(E + 1), iterate(E + 1), next(E + 1);
  for (int i = 0; i <= E; i++) payoff[i] = i < strike_node ? 1.0 - std::exp(x[i]) : 0.0;
  std::vector<double> &old_level = *level;
  old_level = payoff;
  std::vector<double> cont(E + 1), rhs(E + 1, 0.0);
  const double iter_tol = eps / (M + 1) / 3.0;
  // Boundary node of the previous time step (the strike node before the
  // first) and of the latest iterate.
  int boundary = strike_node, latest = strike_node;
  for (int step = 0; step < M; step++) {
    // The exercise value in the moving frame at the end of the step.
    if (american) {
      const double tau = (step + 1) * dt;
      for (int i = 0; i <= E; i++) payoff[i] = 1.0 - std::exp(x[i] - mu * tau);
    }
    // The explicit half of the step: the same weights on the old level.
    std::fill(rhs.begin(), rhs.end(), 0.0);
    st.continuation(old_level, rhs, cont);
    for (int i = 1; i <= E; i++) rhs[i] = old_factor * old_level[i] + cont[i];
    // First iterate: the two previous levels extrapolated linearly in time
    // (the old level at the first step); for the American put the exercise
    // value left of the previous boundary node and no less than it on its
    // right. The fixed point is the same, reached in fewer iterations.
    for (int i = 0; i <= E; i++) {
      iterate[i] = step == 0 ? old_level[i] : 2.0 * old_level[i] - older_level[i];
      if (american) iterate[i] = i < boundary ? payoff[i] : std::fmax(iterate[i], payoff[i]);
    }
    older_level = old_level;
    int iterations = 0;
    for (;;) {
      if (++iterations > kMaxIterations) {
        Fprintf(2, "FD_KLZ: the fixed-point iteration does not settle\n");
        return COMPUTATION_FAILED;
      }
      st.continuation(iterate, rhs, cont);
      next = iterate;
      int first = 1;
      if (american) {
        latest = exercise_sweep(cont, payoff, boundary, E, next);
        first = latest;
      } else {
        for (int i = 1; i <= E; i++) next[i] = cont[i];
      }
      double change = 0.0;
      for (int i = first; i <= E; i++) change = std::fmax(change, std::fabs(next[i] - iterate[i]));
      iterate.swap(next);
      if (!(change > iter_tol)) {
        if (!std::isfinite(change)) {
          Fprintf(0, "FD_KLZ: the fixed-point iteration gives a value that is not finite\n");
          return COMPUTATION_FAILED;
        }
        break;
      }
    }
    old_level.swap(iterate);
    boundary = latest;
  }
  return 0;
}

// The price at the spot's point ln(S0/K) + mu T of the moving frame,
// where node i stands for the price S_i = K e^(x_i - mu T), by quadratic
// interpolation in S on the three nearest nodes (a linear one would leave
// an error of order h^2 that changes with the point's place between two
// nodes; in S the exercise value K - S is kept exactly). COMPUTATION_FAILED
// after a message when the point is off the grid.
int price_at_spot(const std::vector<double> &x, const std::vector<double> &level, int E, double h,
                  double S0, double K, double mu, double T, double *price) {
  const double x_spot = std::log(S0 / K) + mu * T;
  const double k_real = std::round((x_spot - x[0]) / h);
  if (!(k_real >= 2.0 && k_real + 1.0 <= E)) {
    Fprintf(2, "FD_KLZ: the spot lies outside the grid (ln(S/K) must lie in [-1.2, 1.6])\n");
    return COMPUTATION_FAILED;
  }
  const int k = static_cast<int>(k_real);
  double S[3], V[3];
  for (int j = 0; j < 3; j++) {
    S[j] = K * std::exp(x[k - 1 + j] - mu * T);
    V[j] = K * level[k - 1 + j];
  }
  *price = 0.0;
  for (int j = 0; j < 3; j++) {
    double l = 1.0;
    for (int o = 0; o < 3; o++)
      if (o != j) l *= (S0 - S[o]) / (S[j] - S[o]);
    *price += l * V[j];
  }
  return quorvel_finite({*price});
}

}  // namespace

int ts1d_klz_put(const Ts1dInputs &in, double h, double eps, bool american, double *price,
                 const char *method) {
  KlzGrid g;
  if (const int err = klz_grid(in, h, eps, &g)) return err;
  // A space step too fine for the march to finish in about a minute is
  // refused with the finest step that does (the work falls like 1/h^2).
  if (klz_work(g, in.T, h) > kKlzMaxWork) {
    // A step that fits by doubling, then the finest by bisection in log h.
    const auto fits = [&](double step) {
      KlzGrid trial;
      return klz_grid(in, step, eps, &trial) == 0 && klz_work(trial, in.T, step) <= kKlzMaxWork;
    };
    double too_fine = h, finest = h;
    for (int k = 0; k < 60 && finest < 0.5; k++) {
      finest = std::fmin(0.5, 2.0 * finest);
      if (fits(finest)) break;
      too_fine = finest;
    }
    for (int k = 0; k < 12; k++) {
      const double mid = std::sqrt(too_fine * finest);
      (fits(mid) ? finest : too_fine) = mid;
    }
    char rule[160];
    std::snprintf(rule, sizeof rule,
                  "it takes values from %.3g to below 1 (a finer grid takes over a minute)",
                  finest);
    return quorvel_refuse_param(method, "SpaceStep", h, rule);
  }
  KlzStepper st;
  if (const int err = klz_stepper(g, in.T, h, in.m.r, &st)) return err;
  const int strike_node = g.n + g.kl + g.el;
  std::vector<double> x(g.E + 1), level(g.E + 1);
  for (int i = 0; i <= g.E; i++) x[i] = (i - strike_node) * h;
  if (const int err = klz_march(st, x, strike_node, g.mu, eps, american, &level)) return err;
  return price_at_spot(x, level, g.E, h, in.m.S, in.K(), g.mu, in.T, price);
}
