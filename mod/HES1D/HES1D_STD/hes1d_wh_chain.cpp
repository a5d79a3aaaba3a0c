// The Heston model as a regime-switching one, shared by the Wiener-Hopf
// pricers of American and barrier options: the volatility sqrt(V) becomes a
// continuous-time Markov chain on a geometric grid of states, the log-price a
// Brownian motion with state-dependent drift and variance whose correlated
// part jumps when the chain moves.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// Turns the Heston variance into a finite Markov chain of volatility states and gives each state
// the log-price coefficients a Wiener-Hopf pricer needs. A method first calls
// hes1d_wh_method_sizes, which validates the inputs and chooses the count of states;
// hes1d_wh_chain then lays out the geometric grid, fills the generator and derives drift, killing
// rate and jumps from it; hes1d_wh_chain_inputs finally packs the result for the pricer. The count
// of states and the damping omega must be the same in the last two steps. The chain object owns
// the storage and frees it in its destructor.
Hes1dVolChain hes1d_vol_chain_grid(double V0, int n, double c) {
  Hes1dVolChain g;
  // With c = 2 and n = 60 the range runs from s0/16 to 12 s0, the ratio is 192^(1/59) = 1.093 and
  // m = 32. Rounding m up shifts the grid so that a state falls on s0: the first is then 0.063 s0
  // and the last 12.1 s0.
  const double s0 = std::sqrt(V0), s_low = 0.125 * s0 / c;
  g.ratio = std::pow(6.0 * s0 * c / s_low, 1.0 / (n - 1));
  g.m = static_cast<int>(std::ceil(std::log(s0 / s_low) / std::log(g.ratio)));
  g.s.resize(n);
  for (int l = 0; l < n; l++) g.s[l] = s0 * std::pow(g.ratio, l + 1 - g.m);
  return g;
}

int hes1d_wh_chain_check(double sigma, double kappa, double V0, double vol_scale, int M, int n) {
  // The chain divides by sigma, kappa and the volatility states.
  if (sigma == 0.0 || kappa == 0.0) {
    Fprintf(0,
            "\"Volatility of Variance\" and \"Mean Reversion\" must not be 0 for the volatility "
            "chain\n");
    return COMPUTATION_FAILED;
  }
  // Written as negated comparisons so that a NaN is refused as well.
  if (!(V0 > 0.0) || !(vol_scale > 0.0)) {
    Fprintf(0,
            "The volatility chain needs a positive \"Current Variance\" and a positive "
            "\"Scale of volatility range\"\n");
    return COMPUTATION_FAILED;
  }
  if (M < 2 || n < 2) {
    Fprintf(0, "\"TimeStepNumber\" and \"Number of the states\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  return 0;
}

int hes1d_wh_chain_sizes(const Hes1dWhSizes &in, int *states) {
  *states = in.states;
  const double c2 = hes1d_cosine_c2(in.T, in.V0, in.kappa, in.theta, in.sigma, in.rho);
  const double sd = std::sqrt(std::fabs(c2));
  // Without a usable standard deviation there is no scale to judge the sizes by, so the given
  // count of states stands and the checks below are skipped.
  if (!(sd > 0.0) || !std::isfinite(sd)) return 0;
  char rule[200];
  const double h_most = sd / 4.0;
  if (!(in.h <= h_most)) {
    std::snprintf(rule, sizeof rule,
                  "it takes from 0 to %g (a quarter of the log-price's standard deviation %g "
                  "over the maturity)",
                  h_most, sd);
    return quorvel_refuse_param(in.method, "Space Discretization Step", in.h, rule);
  }
  // For sd = 0.2 and grid_log = ln 2 the least scale is 1/0.693 = 1.44; omega = 2 puts the upper
  // limit at 18/1.386 = 13. An omega of 0 or less sets no upper limit.
  const double scale_least = 5.0 * sd / in.grid_log;
  const double scale_most = in.omega > 0.0 ? 18.0 / (in.omega * in.grid_log) : HUGE_VAL;
  if (!(in.logprice_scale >= scale_least) || !(in.logprice_scale <= scale_most)) {
    std::snprintf(rule, sizeof rule,
                  "it takes from %g (five standard deviations %g of the log-price) to %g (the "
                  "damping across the grid)",
                  scale_least, sd, scale_most);
    return quorvel_refuse_param(in.method, "Scale of logprice range", in.logprice_scale, rule);
  }
  // Mean and variance of V_T.
  const double e = std::exp(-in.kappa * in.T), s2 = in.sigma * in.sigma;
  const double mean = in.theta + (in.V0 - in.theta) * e;
  const double var = in.V0 * s2 / in.kappa * (e - e * e) +
                     in.theta * s2 / (2.0 * in.kappa) * (1.0 - e) * (1.0 - e);
  const double reach = std::sqrt(std::fabs(mean) + 4.0 * std::sqrt(std::fabs(var)));
  // With V0 = theta = 0.04, kappa = 2, sigma = 0.3 and T = 1, reach is 0.40 and the quotient 0.33,
  // so the floor of 0.5 decides.
  const double c_least = std::max(0.5, reach / (6.0 * std::sqrt(in.V0)));
  if (!(in.vol_scale >= c_least)) {
    std::snprintf(rule, sizeof rule,
                  "it takes %g and above (the highest state 6 c sqrt(V0) reaching the "
                  "volatility %g, four standard deviations of the variance at maturity)",
                  c_least, reach);
    return quorvel_refuse_param(in.method, "Scale of volatility range", in.vol_scale, rule);
  }
  // Neighbours at most 25 % apart: (48 c^2)^(1/(n-1)) <= 1.25.
  const double n_least =
      1.0 + std::ceil(std::log(48.0 * in.vol_scale * in.vol_scale) / std::log(1.25));
  // A range scale of 2 needs 1 + 24 = 25 states, so 10 becomes 25 and 60 stays. The cap applies
  // before the conversion, which keeps a huge or infinite value within int.
  if (n_least > in.states) *states = static_cast<int>(std::min(n_least, 100000.0));
  return 0;
}

// Also cleans up after a build that failed halfway, since hes1d_wh_chain leaves what it had
// allocated in the members.
Hes1dWhChain::~Hes1dWhChain() {
  for (KovaVect **v : {&variance, &drift, &killing, &jump_up, &jump_down, &price, &delta})
    kova_vect_free(v);
  kova_mat_free(&Q);
}

// The chain's pointers are passed on without copying the vectors here, so the chain must outlive
// the use of the result. Its drift and killing rate already contain omega, hence the need for the
// same value.
WhVarianceChainInputs hes1d_wh_chain_inputs(const Hes1dWhChain &chain, const Hes1dInputs &in,
                                            const Hes1dWhGrid &s, double omega) {
  return {.states = s.states,
          .drift = chain.drift,
          .killing = chain.killing,
          .variance = chain.variance,
          .jump_down = chain.jump_down,
          .jump_up = chain.jump_up,
          .generator = chain.Q,
          .payoff = in.is_call() ? WhPayoff::Call : WhPayoff::Put,
          .steps = s.steps,
          .omega = omega,
          .spot = in.S,
          .interest = in.r,
          .maturity = in.T,
          .h = s.h,
          .scale = s.scale,
          .strike = in.K()};
}

int hes1d_wh_chain(const Hes1dInputs &in, int n, double vol_scale, double omega,
                   Hes1dWhChain *chain) {
  const double V0 = in.V0, kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho,
               r = in.r, q = in.q;
  const Hes1dVolChain grid = hes1d_vol_chain_grid(V0, n, vol_scale);
  // The product covers the square matrix and eight vectors of n + 1 doubles: 61 * 69 * 8 = 33672
  // bytes for n = 60. Widening n first keeps the sum and product out of int.
  quorvel_reserve(
      quorvel_size_product({static_cast<long long>(n) + 1, static_cast<long long>(n) + 9,
                            static_cast<long long>(sizeof(double))}));
  Hes1dWhChain &v = *chain;
  for (KovaVect **x :
       {&v.variance, &v.drift, &v.killing, &v.jump_up, &v.jump_down, &v.price, &v.delta})
    *x = kova_vect_create_from_zero(n + 1);
  v.Q = kova_mat_create_from_zero(n + 1, n + 1);
  if (v.variance == nullptr || v.drift == nullptr || v.killing == nullptr || v.jump_up == nullptr ||
      v.jump_down == nullptr || v.price == nullptr || v.delta == nullptr || v.Q == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  v.m = grid.m;
  std::vector<double> s(grid.s), hh(n);
  for (int l = 0; l + 1 < n; l++) hh[l] = s[l + 1] - s[l];
  // The last state has no upper neighbour; the zero gap makes its upward jump 0 further down.
  hh[n - 1] = 0.0;
  // The chain of the volatility: diffusion variance a, drift mu(s).
  const double a = sigma * sigma / 4.0, thp = theta - sigma * sigma / (4.0 * kappa);
  auto mu = [&](double x) { return kappa / 2.0 * (thp - x * x) / x; };
  auto Q = [&](int i, int j) -> double & { return v.Q->array[i * v.Q->n + j]; };
  for (int l = 1; l <= n - 2; l++) {
    const double hm = hh[l - 1], hp = hh[l], u = mu(s[l]);
    double &down = Q(l, l - 1), &upq = Q(l, l + 1);
    // The central rates match both the drift u and the variance a. For positive kappa the drift
    // points up here, so only the downward rate can turn negative. The upwind pair then keeps the
    // drift exactly and adds u hp to the variance: a = 0.01, both gaps 0.01 and u = 2 give -50 at
    // first, then 50 down and 250 up, whose net drift is 2.
    if (thp > s[l] * s[l]) {
      down = (a - u * hp) / ((hm + hp) * hm);
      if (down >= 0.0) {
        upq = (a + u * hm) / ((hm + hp) * hp);
      } else {
        down = a / ((hm + hp) * hm);
        upq = (u + a / (hm + hp)) / hp;
      }
    } else {
      upq = (a + u * hm) / ((hm + hp) * hp);
      if (upq >= 0.0) {
        down = (a - u * hp) / ((hm + hp) * hm);
      } else {
        down = (a / (hm + hp) - u) / hm;
        upq = a / ((hm + hp) * hp);
      }
    }
    // Each row of a generator sums to 0.
    Q(l, l) = -down - upq;
  }
  // At either end only drift pointing into the grid counts; outward drift is dropped, as there is
  // no state to move to.
  const double mu0 = thp > s[0] * s[0] ? mu(s[0]) : 0.0;
  Q(0, 1) = (mu0 + a / hh[0]) / hh[0];
  Q(0, 0) = -Q(0, 1);
  const double m1 = thp <= s[n - 1] * s[n - 1] ? -mu(s[n - 1]) : 0.0;
  Q(n - 1, n - 2) = (a / hh[n - 2] + m1) / hh[n - 2];
  Q(n - 1, n - 1) = -Q(n - 1, n - 2);
  // Per-state coefficients of the damped log-price. The log-price drift
  // makes the discounted price a martingale of the chain model itself: it
  // compensates the moves' price factors e^(jump) at the chain's own rates.
  // (Compensating them with the drift of the continuous volatility instead
  // misses the chain's reflection at its first and last state, an error in
  // the forward that grows with the number of states.)
  for (int l = 0; l < n; l++) {
    const double up = 2.0 * (rho / sigma) * s[l] * hh[l];
    // Stored as a magnitude with the sign of rho; the move itself changes the log-price by -down,
    // as the expm1 below shows.
    const double down = l >= 1 ? 2.0 * (rho / sigma) * s[l] * hh[l - 1] : 0.0;
    const double w = (1.0 - rho * rho) * s[l] * s[l];
    double moves = 0.0;
    if (l + 1 < n) moves += Q(l, l + 1) * std::expm1(up);
    if (l >= 1) moves += Q(l, l - 1) * std::expm1(-down);
    // Solves bl + w/2 + moves = r - q, the growth rate of the price in this state. When rho is 0
    // nothing jumps and the Black-Scholes drift remains.
    const double bl = r - q - 0.5 * w - moves;
    v.jump_up->array[l] = up;
    v.jump_down->array[l] = down;
    // Factoring e^(omega x) out of the price shifts drift and killing rate: r = 0.05, bl = 0.03, w
    // = 0.04 and omega = 2 give a killing rate of -0.09 and a drift of 0.11. It can thus be
    // negative.
    v.killing->array[l] = r - omega * bl - omega * omega * w / 2.0;
    v.drift->array[l] = bl + omega * w;
    v.variance->array[l] = w;
  }
  return 0;
}

int hes1d_wh_method_sizes(const char *method, const Hes1dInputs &in, const PricingMethod *met,
                          double grid_log, double omega, int *states) {
  const int M = kHes1dWhTimeSteps(met->Par), n = kHes1dWhStates(met->Par);
  const double vol_scale = kHes1dWhVolScale(met->Par);
  // Has to come first, because the size rules divide by kappa and sqrt(V0) and take the logarithm
  // of the range scale. On failure *states is left untouched.
  if (const int err = hes1d_wh_chain_check(in.sigma, in.kappa, in.V0, vol_scale, M, n)) return err;
  *states = n;
  // The count may come back larger than the parameter, so the caller must build with *states and
  // not with n.
  return hes1d_wh_chain_sizes({.method = method,
                               .T = in.T,
                               .V0 = in.V0,
                               .kappa = in.kappa,
                               .theta = in.theta,
                               .sigma = in.sigma,
                               .rho = in.rho,
                               .h = kHes1dWhSpaceStep(met->Par),
                               .logprice_scale = kHes1dWhLogpriceScale(met->Par),
                               .grid_log = grid_log,
                               .omega = omega,
                               .vol_scale = vol_scale,
                               .states = n},
                              states);
}
