// Guaranteed lifetime withdrawal benefit under Heston by the hybrid tree:
// the variance on the recombining tree of the hybrid Heston schemes, the
// account on a finite-difference grid in Y = ln S - (rho/omega) v, whose
// noise is independent of the variance's (theta scheme), yearly withdrawal
// events and mortality; the fair fee is the yearly fee at which the
// contract is worth the premium.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/math/withdrawal/withdrawal_benefits.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"

namespace {

enum Param { TIMESTEP_FOR_YEAR = 0, SPACE_STEP_NUMBER, THETA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Timestep_for_year", QUORVEL_ATLEASTTWOTYPE, 10),
                  quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 400),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
static_assert(kParams.n == NPAR);
constexpr auto kTimestepForYear =
    quorvel_param<int>(kParams, TIMESTEP_FOR_YEAR, "Timestep_for_year");
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");

enum Result { FAIR_FEE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Fair Fee")});
constexpr auto kResultFairFee = quorvel_param<double>(kResults, FAIR_FEE, "Fair Fee");
static_assert(kResults.n == NRES);

// sqrt(ln 100000): the grid's half-width in deviations.
constexpr double kGridDeviations = 3.393070212207556;
// Largest number of time steps (the tree holds their square).
constexpr double kMaxSteps = 20000.0;

int refuse(const char *why) {
  Fprintf(2, "FD_HybridTree_GLWB_HES: %s\n", why);
  return COMPUTATION_FAILED;
}

constexpr char kHelp[] = "fd_hybridtree_glwb_hes";

// The working copy J at the account value A: linear between the nodes
// around A, J_1 below the second node, J_(N-1) beyond the last but one.
double interpolate(const std::vector<double> &S, const std::vector<double> &J, double A) {
  const int N = static_cast<int>(S.size()) - 1;
  const int j = static_cast<int>(std::lower_bound(S.begin(), S.begin() + N, A) - S.begin());
  if (j <= 1) return J[1];
  if (j >= N) return J[N - 1];
  return J[j] + (A - S[j]) * (J[j] - J[j - 1]) / (S[j] - S[j - 1]);
}

}  // namespace

void hes_glwb_anniversary(const std::vector<double> &S, double *P, double s0, int y, bool ratchet,
                          double gamma, const GlwbTables &tab, std::vector<double> *scratch) {
  const int N = static_cast<int>(S.size()) - 1;
  std::vector<double> &J = *scratch;
  J.assign(P, P + N + 1);
  J[0] = J[1];
  if (ratchet) {
    // The base follows the account up. The sweep reads the copy as it is
    // being updated: a node above s0 scales the value at s0 interpolated
    // from nodes already ratcheted.
    for (int l = 1; l < N; l++) {
      const double B = std::max(S[l], s0);
      P[l] = J[l] = B / s0 * interpolate(S, J, S[l] * s0 / B);
    }
  }
  const double G = tab.Gt[y], R = tab.Rt[y], K = tab.Kt[y];
  for (int l = 1; l < N; l++) {
    if (std::fabs(gamma) < 1e-6) {
      // No withdrawal: the base earns the bonus, if that is worth more.
      const double B = (1.0 + tab.Bt[y]) * s0;
      P[l] = std::max(P[l], B / s0 * interpolate(S, J, S[l] * s0 / B));
    } else if (gamma <= 1.0) {
      // A fraction gamma of the guaranteed withdrawal.
      const double A = std::max(S[l] - gamma * G * s0, 0.0);
      P[l] = interpolate(S, J, A) + R * gamma * G * s0;
    } else {
      // The guaranteed withdrawal and a partial surrender of the fraction
      // gamma - 1, charged; the holder keeps the contract when that is
      // worth more.
      const double A = std::max(S[l] - G * s0, 0.0);
      const double candidate = R * ((gamma - 1.0) * (1.0 - K) * A + G * s0) +
                               (2.0 - gamma) * interpolate(S, J, (2.0 - gamma) * A);
      P[l] = std::max(P[l], candidate);
    }
  }
  P[0] = P[1];
  P[N] = P[N - 1];
}

namespace {

// The contract on the variance tree: everything the value for a fee reads.
struct HesGlwb {
  const Hes1dHybridTree *tree;
  // Slice n is valued at its nodes first[n] .. last[n], the ones the root
  // reaches; the others carry no probability.
  const std::vector<int> *first, *last;
  const GlwbTables *tab;
  bool ratchet;
  int n_y, N;
  double s0, T, r, q, alpha_m, gamma, kappa, theta, omega, rho, theta_s;
};

// Value at time 0 of the contract for the fee g, minus the premium.
//
// The discrete account is a martingale after its growth at r - q - g -
// alpha_m, so a contract paying the account alone is worth the account on
// every grid and the fee prices the guarantee only. The drift of Y at each
// node is chosen for that: the one under which the theta step grows exp(Y)
// by exp((r - q - g - alpha_m) dt) divided by the tree's mean of exp((rho/
// omega) (v' - v)). The plain drift r - q - g - alpha_m - v/2 - (rho
// kappa/omega) (theta - v) differs from it by the tree's error on that mean
// (first order in dt) and by the central differences' growth of exp(Y),
// D (2 cosh dx - 2)/dx^2 + mu sinh(dx)/dx instead of D + mu (second order in
// dx). Where the guarantee is worth little, as at r = 10% and a volatility
// of 10%, those errors were the whole fee: 5.9e-4 at 10 steps a year and
// 200 points, -7.4e-5 at 800 points, for a fee near 2e-7.
double compute_price(const HesGlwb &c, double g) {
  const Hes1dHybridTree &t = *c.tree;
  const int Nt = t.n, N = c.N;
  const std::size_t rows = static_cast<std::size_t>(N) + 1;
  const double dt = t.h, th = c.theta_s, ro = c.rho / c.omega;
  const double U = std::fabs((c.r - c.q - 0.25) * c.T) + 0.5 * std::sqrt(c.T) * kGridDeviations;
  const double dx = 2.0 * U / N;
  // The central differences of exp(Y) are k1 exp(Y) (first) and k2 exp(Y)
  // (second).
  const double k1 = std::sinh(dx) / dx, k2 = 2.0 * (std::cosh(dx) - 1.0) / (dx * dx);
  const double growth = (c.r - c.q - g - c.alpha_m) * dt;
  // Y_j; the account at variance v is exp(Y_j + (rho/omega) v). The point
  // N/2 is ln s0 at the root's variance.
  const double y_min = std::log(c.s0) - ro * t.var(0, 0) - U;
  std::vector<double> ey(rows);
  for (std::size_t l = 0; l < rows; l++) ey[l] = std::exp(y_min + static_cast<double>(l) * dx);
  // Values at step n + 1 (old) and n (new), column k for the variance node k.
  std::vector<double> P_old(rows * (static_cast<std::size_t>(Nt) + 1), 0.0),
      P_new(P_old.size(), 0.0);
  auto col = [&](std::vector<double> &P, int k) { return P.data() + k * rows; };
  std::vector<double> E(rows), rhs(rows), S(rows), J(rows);
  // The reduced rows of each variance level 2 i - n + Nt = 0 .. 2 Nt, with
  // the drift they were reduced for.
  const std::size_t levels = 2 * static_cast<std::size_t>(Nt) + 1;
  std::vector<double> inv_cache(levels * rows), fac_cache(levels * rows), mu_cache(levels);
  std::vector<char> ready(levels, 0);
  const double disc = std::exp(-c.r * dt);
  // Value at a step's start of the flows paid over the step on an account of
  // 1: the integral of exp(-(q + g + alpha_m) s) over [0, dt].
  const double carry = c.q + g + c.alpha_m;
  const double flow_pv =
      std::fabs(carry * dt) < 1e-8 ? dt * (1 - carry * dt / 2) : -std::expm1(-carry * dt) / carry;
  const int top = static_cast<int>(c.tab->Rt.size()) - 1;
  auto year = [&](double time) { return std::min(static_cast<int>(time), top); };
  int y = std::min(static_cast<int>(c.T), top);
  for (int n = Nt - 1; n >= 0; n--) {
    const bool anniversary = n > 0 && n % c.n_y == 0;
    if (anniversary) y = std::max(y - 1, 0);
    // The flows' rates of the policy year holding the step (read at its
    // middle: n dt can round below the anniversary it falls on).
    const int yf = year((n + 0.5) * dt);
    const double w = c.alpha_m * c.tab->Rt[yf] + c.tab->Mt[yf];
    for (int i = (*c.first)[n]; i <= (*c.last)[n]; i++) {
      const double v = t.var(n, i);
      const double D = (1 - c.rho * c.rho) * v / 2;
      const double pu = t.p_up(n, i), pd = 1 - pu;
      const int ku = t.k_up(n, i), kd = t.k_down(n, i);
      // The tree's mean of exp((rho/omega) (v' - v)) over the step, the
      // growth F of exp(Y) that keeps the account a martingale, the rate
      // lambda whose theta step (1 + (1 - th) lambda dt)/(1 - th lambda dt)
      // is F, and the drift whose central differences give lambda.
      const double mgf =
          pu * std::exp(ro * (t.var(n + 1, ku) - v)) + pd * std::exp(ro * (t.var(n + 1, kd) - v));
      const double F = std::exp(growth) / mgf;
      const double lambda = (F - 1) / (dt * (th * F + 1 - th));
      const double mu = (lambda - D * k2) / k1;
      const double cc = D * dt / (dx * dx), e = mu * dt / (2 * dx);
      // Implicit rows th (e - c), 1 + 2 th c, -th (c + e); the value beyond
      // each end equals the end's. Reduced from the last row upward, solved
      // from the first row downward. The variance of node (n, i) depends on
      // 2 i - n only, and so does its drift but near the tree's edges: the
      // reduction is kept for each level and redone where the drift differs.
      const double lo = th * (e - cc), di = 1 + 2 * th * cc, hi = -th * (cc + e);
      const std::size_t z = static_cast<std::size_t>(2 * i - n + Nt);
      double *inv = &inv_cache[z * rows], *fac = &fac_cache[z * rows];
      if (!ready[z] || mu_cache[z] != mu) {
        ready[z] = 1;
        mu_cache[z] = mu;
        double d = di + (N - 1 == 1 ? lo + hi : hi);
        inv[N - 1] = 1 / d;
        for (int l = N - 2; l >= 1; l--) {
          fac[l] = hi * inv[l + 1];
          d = (l == 1 ? di + lo : di) - fac[l] * lo;
          inv[l] = 1 / d;
        }
      }
      const double *up = col(P_old, ku), *down = col(P_old, kd);
      for (int l = 1; l < N; l++) E[l] = pu * up[l] + pd * down[l];
      E[0] = E[1];
      E[N] = E[N - 1];
      // The death benefit and the fund fee flow over the step, on the
      // account of the step's start: exactly flow_pv w exp(Y + (rho/omega) v)
      // once the step below has divided it by the theta step's
      // 1/(1 - th lambda dt) = th F + 1 - th and multiplied it by disc.
      const double shift = std::exp(ro * v),
                   flow = shift * w * flow_pv / (disc * (th * F + 1 - th));
      const double el = (1 - th) * (cc - e), ed = 1 - 2 * (1 - th) * cc, eu = (1 - th) * (cc + e);
      rhs[N - 1] = el * E[N - 2] + ed * E[N - 1] + eu * E[N] + flow * ey[N - 1];
      for (int l = N - 2; l >= 1; l--)
        rhs[l] = el * E[l - 1] + ed * E[l] + eu * E[l + 1] + flow * ey[l] - fac[l] * rhs[l + 1];
      double *out = col(P_new, i);
      double prev = rhs[1] * inv[1];
      out[1] = disc * prev;
      for (int l = 2; l < N; l++) {
        prev = (rhs[l] - lo * prev) * inv[l];
        out[l] = disc * prev;
      }
      out[0] = out[1];
      out[N] = out[N - 1];
      if (anniversary) {
        for (std::size_t l = 0; l < rows; l++) S[l] = ey[l] * shift;
        hes_glwb_anniversary(S, out, c.s0, y, c.ratchet, c.gamma, *c.tab, &J);
      }
    }
    // Columns 0 .. n of the new values are the ones the next step reads.
    P_old.swap(P_new);
  }
  return P_old[static_cast<std::size_t>(N / 2)] - c.s0;
}

}  // namespace

int Fd_HybridTree_GLWB_Hes(const StdaGlwbTerms &terms, const Hes1dModelInputs &m, double T, int n_y,
                           int N, double theta_s, double *fair_fee) {
  const int ratchet = terms.ratchet;
  const KovaVect *surrender_charges = terms.surrender_charges;
  const KovaVect *surrender_times = terms.surrender_times;
  const double alpha_m = terms.alpha_m, gamma = terms.gamma, bonus = terms.bonus,
               g_w = terms.withdrawal_rate, s0 = m.S, r = m.r, q = m.q, v0 = m.V0, kappa = m.kappa,
               theta = m.theta, omega = m.sigma, rho = m.rho;
  const char *mortality_path = terms.mortality_path;
  const KovaVect *SC = surrender_charges, *ST = surrender_times;
  if (SC == nullptr || ST == nullptr || SC->size < 6 || ST->size < 5)
    return refuse("\"SurrenderCharges\" needs 6 entries and \"SurrenderTimes\" 5.");
  if (n_y < 1 || N < 2) return refuse("the grid needs at least 1 step a year and 2 intervals.");
  const double all[] = {s0, T, r, q, alpha_m, gamma, bonus, g_w, v0, kappa, theta, omega, rho};
  for (double x : all)
    if (!std::isfinite(x)) return refuse("every input must be a finite number.");
  if (!(s0 > 0.0) || !(omega > 0.0) || v0 < 0.0 || std::fabs(rho) > 1.0)
    return refuse(
        "the spot and the \"Volatility of Variance\" must be positive, the variance not "
        "negative and |\"Rho\"| at most 1.");
  if (!(theta_s >= 0.5 && theta_s <= 1.0)) return refuse("\"Theta\" must lie in [0.5, 1].");
  const double steps = std::floor(n_y * T);
  if (!(steps >= 1.0) || steps > kMaxSteps)
    return refuse("the maturity must give between 1 and 20000 time steps.");
  return quorvel_guard([&]() -> int {
    const int Nt = static_cast<int>(steps);
    const long long cols = static_cast<long long>(Nt) + 1, rows = static_cast<long long>(N) + 1;
    quorvel_reserve(quorvel_size_product({6 * cols + 12, rows, 8LL}));
    std::vector<double> mort;
    if (const int st = stda_read_mortality(mortality_path, GLWB_TABLE_YEARS + 1, &mort); st != 0)
      return st;
    const GlwbTables tab = glwb_tables(mort, T, SC->array, ST->array, bonus, g_w);
    Hes1dHybridTree tree;
    hes1d_hybrid_tree(Nt, T, v0, kappa, theta, omega, &tree);
    // The nodes the root reaches: the tree's mean reversion keeps them to a
    // band of a few dozen variances in each slice of Nt + 1 nodes (the
    // others reach variances where exp((rho/omega) v) overflows).
    std::vector<int> first(static_cast<std::size_t>(Nt) + 1, 0), last(first.size(), 0);
    for (int n = 0; n < Nt; n++) {
      int a = n + 1, b = 0;
      for (int i = first[n]; i <= last[n]; i++) {
        a = std::min(a, tree.k_down(n, i));
        b = std::max(b, tree.k_up(n, i));
      }
      first[n + 1] = a;
      last[n + 1] = b;
    }
    const HesGlwb c{&tree, &first, &last,   &tab,  ratchet != 0, n_y,   N,     s0,  T,
                    r,     q,      alpha_m, gamma, kappa,        theta, omega, rho, theta_s};
    if (const int st = stda_fee_search([&](double g) { return compute_price(c, g); }, fair_fee);
        st != 0)
      return st;
    return quorvel_finite({*fair_fee});
  });
}

int CALC_HES1D_STDa_FD_HybridTree_GLWB_HES(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - m.t0;
  return Fd_HybridTree_GLWB_Hes(
      stda_glwb_terms(opt), m, T, kTimestepForYear(met->Par),
      kSpaceStepNumber(met->Par), kTheta(met->Par),
      &kResultFairFee(met->Res));
}

static constexpr QuorvelAccepts HES1D_STDa_FD_HybridTree_GLWB_HES_accepts =
    quorvel_accepts({"GLWB"});

PricingMethod HES1D_STDa_FD_HybridTree_GLWB_HES =
    quorvel_method("FD_HybridTree_GLWB_HES", kParams, CALC_HES1D_STDa_FD_HybridTree_GLWB_HES,
                   kResults, quorvel_chk_accepts<HES1D_STDa_FD_HybridTree_GLWB_HES_accepts>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
