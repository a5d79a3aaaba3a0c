// Guaranteed lifetime withdrawal benefit under Hull-White rates by the
// hybrid tree: the short rate on the calibrated lattice, the account on a
// finite-difference grid in X = log W - rho sigma y (theta scheme), yearly
// withdrawal events and mortality; the fair fee is the yearly rider fee at
// which the contract is worth the premium.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/math/withdrawal/withdrawal_benefits.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"

namespace {

enum Param { TIMESTEP_FOR_YEAR = 0, SPACE_STEP_NUMBER, THETA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Timestep_for_year", QUORVEL_ATLEASTTWOTYPE, 10),
                  quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 200),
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

// Half-width of the grid in standard deviations of the log-account.
constexpr double kGridDeviations = 3.393070212207556;
// Cells of the log-account grid per yearly standard deviation sigma of the
// account (see the check of SpaceStepNumber).
constexpr double kCellsPerYearlyDeviation = 1.5;

int refuse(const char *why) {
  Fprintf(2, "FD_HybridTree_GLWB_BSHW: %s\n", why);
  return COMPUTATION_FAILED;
}

constexpr char kHelp[] = "fd_hybridtree_glwb_bshw";

// The contract on the lattice: everything the value for a fee reads.
struct HybridGlwb {
  const HybridTree *tree;
  const GlwbTables *tab;
  bool ratchet;
  int m, N;
  double S0, T, q, sigma, alpha_m, gamma, r0, rho, a, theta;
};

// Value at time 0 of the contract for the rider fee f, minus the premium.
double compute_price(const HybridGlwb &c, double f) {
  const HybridTree &t = *c.tree;
  const int Nt = t.N, N = c.N;
  const long long rows = N + 1;
  const double dt = t.dt, s2 = c.sigma * c.sigma, rs = c.rho * c.sigma, th = c.theta;
  // The grid: its point floor(N/2) is log S0, the root's own log-account
  // (y = 0 at the root).
  const double L =
      std::fabs((c.r0 - c.q - s2 / 2) * c.T) + kGridDeviations * c.sigma * std::sqrt(c.T);
  const double dx = 2 * L / N;
  const double x_min = std::log(c.S0) - (N / 2) * dx;
  std::vector<double> P_old(static_cast<std::size_t>(rows) * (Nt + 1), 0.0),
      P_new(P_old.size(), 0.0);
  auto col = [&](std::vector<double> &P, int j) { return P.data() + j * rows; };

  const double D = (1 - c.rho * c.rho) * (s2 / 2) * dt / (dx * dx);
  std::vector<double> W(rows), E(rows), inv(rows), rhs(rows), sol(rows), K(rows), V(rows);
  // The account at grid point l and node factor y is ex[l] exp(rho sigma y).
  std::vector<double> ex(rows);
  for (int l = 0; l < rows; l++) ex[l] = std::exp(x_min + l * dx);
  const int last = static_cast<int>(c.tab->Rt.size()) - 1;
  auto year = [&](double time) { return std::min(static_cast<int>(std::floor(time)), last); };
  int Y = std::min(static_cast<int>(std::floor(c.T)), last);
  for (int i = Nt; i >= 1; i--) {
    const int n = i - 1;
    if (i % c.m == 0 && i < Nt) {
      // The anniversary acts on the values at time i dt, at every node of
      // that level (the nodes of level n + 1 = i).
      Y = std::max(Y - 1, 0);
      for (int j = 0; j <= i; j++) {
        const double e = std::exp(rs * t.y[HybridTree::at(i, j)]);
        for (int l = 0; l < rows; l++) W[l] = ex[l] * e;
        double *v = col(P_new, j);
        V.assign(v, v + rows);
        glwb_anniversary(W, &V, c.S0, Y, c.ratchet, c.gamma, *c.tab, &K);
        std::copy(V.begin() + 1, V.end() - 1, v + 1);
      }
    }
    const int Y0 = year((i - 1) * dt), Y1 = year(i * dt);
    const double src = th * (c.alpha_m * c.tab->Rt[Y1] + c.tab->Mt[Y1]) +
                       (1 - th) * (c.alpha_m * c.tab->Rt[Y0] + c.tab->Mt[Y0]);
    for (int j = 0; j <= n; j++) {
      const std::size_t id = HybridTree::at(n, j);
      const double yj = t.y[id];
      const double mu = t.r[id] - f - c.alpha_m - s2 / 2 + c.a * rs * yj;
      const double C = mu * dt / (2 * dx);
      // Implicit rows: lower, diagonal, upper, the same at every interior
      // point; the value beyond each end equals the end's.
      const double lo = (-D + C) * th, di = 1 + 2 * th * D, up = (-D - C) * th;
      const double el = (D - C) * (1 - th), ed = 1 - 2 * (1 - th) * D, eu = (D + C) * (1 - th);

      const double pu = t.pu_y[id], pd = t.pd_y[id];
      const double *upc = col(P_new, j + t.y_up[id]), *downc = col(P_new, j + t.y_down[id]);
      for (int l = 1; l < N; l++) E[l] = pd * downc[l] + pu * upc[l];
      E[0] = E[1];
      E[N] = E[N - 1];
      // The death benefit and the fund fee flow over the step, paid on
      // average at its middle: discounted by half the step's discount, while
      // the values of its end take all of it (disc below). The whole
      // discount lost r dt/2 of every flow, an error first order in the
      // time step.
      const double disc = t.discount[id];
      const double flow = dt * src * std::exp(rs * yj) / std::sqrt(disc);
      for (int l = 1; l < N; l++) rhs[l] = el * E[l - 1] + ed * E[l] + eu * E[l + 1] + flow * ex[l];

      // Elimination from the last row upward (inv holds the reciprocals of
      // the reduced diagonal), substitution downward.
      double d = di + (N - 1 == 1 ? lo + up : up);
      inv[N - 1] = 1 / d;
      for (int l = N - 2; l >= 1; l--) {
        const double g = up * inv[l + 1];
        d = (l == 1 ? di + lo : di) - g * lo;
        inv[l] = 1 / d;
        rhs[l] -= g * rhs[l + 1];
      }
      sol[1] = rhs[1] * inv[1];
      for (int l = 2; l < N; l++) sol[l] = (rhs[l] - lo * sol[l - 1]) * inv[l];

      double *out = col(P_old, j);
      for (int l = 1; l < N; l++) out[l] = disc * sol[l];
      out[0] = out[1];
      out[N] = out[N - 1];
    }
    // The new values (columns 0 .. n) become the ones the next level reads;
    // the next level writes columns 0 .. n - 1 of the other array.
    P_old.swap(P_new);
  }
  return P_new[N / 2] - c.S0;
}

}  // namespace

int Fd_HybridTree_GLWB_BsHw(const StdaGlwbTerms &terms, const Bshw1dModelInputs &md, double T,
                            int m, int N, double theta, double *fee) {
  const int ratchet = terms.ratchet, curve_key = md.curve_key;
  const KovaVect *SC = terms.surrender_charges;
  const KovaVect *ST = terms.surrender_times;
  const double alpha_m = terms.alpha_m, gamma = terms.gamma, bonus = terms.bonus,
               g = terms.withdrawal_rate, S0 = md.S0, q = std::log(1.0 + md.q_percent / 100.0),
               sigma = md.sigma, r0 = md.r0, a = md.a, sigma_r = md.sigma_r, rho = md.rho;
  const char *mortality_path = terms.mortality_path;
  const char *curve_path = md.curve_path;
  if (SC == nullptr || ST == nullptr || SC->size < 6 || ST->size < 5)
    return refuse("\"SurrenderCharges\" needs 6 entries and \"SurrenderTimes\" 5.");
  if (m < 1 || N < 2) return refuse("the grid needs at least 1 step a year and 2 intervals.");
  if (!(S0 > 0.0) || !std::isfinite(S0) || !(sigma > 0.0) || !std::isfinite(sigma))
    return refuse("the spot and the volatility must be positive.");
  const double steps = std::floor(m * T);
  if (!(steps >= 1.0) || steps > 1e5)
    return refuse("the maturity must give between 1 and 100000 time steps.");
  // The withdrawals come once a year and the value between two is smoothed
  // over the account's yearly move, of scale sigma: the grid over the
  // log-account (the half-width of compute_price on each side) takes at
  // least kCellsPerYearlyDeviation cells per sigma (at sigma 0.2 over 56
  // years 60 cells price the fee 7% high, 93 within 3%).
  {
    const double width = 2 * (std::fabs((r0 - q - sigma * sigma / 2) * T) +
                              kGridDeviations * sigma * std::sqrt(T));
    const long long lo = quorvel_grid_min_intervals(width, sigma, kCellsPerYearlyDeviation, 2);
    if (const int st = quorvel_grid_count_check(
            "FD_HybridTree_GLWB_BSHW", "SpaceStepNumber", N, lo, std::numeric_limits<int>::max(),
            kCellsPerYearlyDeviation, "the account's yearly standard deviation sigma", sigma))
      return st;
  }
  // The short rate's tree errs at first order in its step, by about 3 of
  // the rate's variance (sigma_r^2 (1 - e^(-2aT)) / 2a) a step a year
  // (rate volatility 0.3, mean reversion 1: 2 steps a year priced the fee
  // 7.9% low); its branching needs a dt at most 1/2 (mean reversion 3: 2
  // steps priced it 61% high). Fewer steps a year than 80 variances and 2a
  // are refused.
  {
    const double rate_var = a > 1e-8 ? sigma_r * sigma_r * (1.0 - std::exp(-2.0 * a * T)) / (2.0 * a)
                                     : sigma_r * sigma_r * T;
    const double least = std::max({2.0, 2.0 * a, 80.0 * rate_var});
    if (const int st = quorvel_count_range_check(
            "FD_HybridTree_GLWB_BSHW", "Timestep_for_year", m,
            static_cast<long long>(std::ceil(least - 1e-9)), static_cast<long long>(1e5 / T),
            "(the rate tree's steps resolve its mean reversion a and its variance: at least 2a "
            "and 80 times the rate's variance a year)"))
      return st;
  }
  return quorvel_guard([&]() -> int {
    const int Nt = static_cast<int>(steps);
    const long long cols = static_cast<long long>(Nt) + 1, rows = static_cast<long long>(N) + 1;
    quorvel_reserve(quorvel_size_sum(
        hybrid_tree_bytes(Nt),
        quorvel_size_product({2 * cols + 12, rows, static_cast<long long>(sizeof(double))})));
    std::vector<double> mort;
    if (const int st = stda_read_mortality(mortality_path, GLWB_TABLE_YEARS + 1, &mort); st != 0)
      return st;
    const GlwbTables tab = glwb_tables(mort, T, SC->array, ST->array, bonus, g);
    HybridTree tree;
    if (const int st = build_hybrid_tree(&tree, Nt, T, a, sigma_r, curve_key, r0, curve_path);
        st != QUORVEL_OK)
      return st;
    const HybridGlwb c{&tree, &tab,    ratchet != 0, m,  N,   S0, T,    q,
                       sigma, alpha_m, gamma,        r0, rho, a,  theta};
    if (const int st = stda_fee_search([&](double f) { return compute_price(c, f); }, fee); st != 0)
      return st;
    return quorvel_finite({*fee});
  });
}

int CALC_BSHW1D_STDa_FD_HybridTree_GLWB_BSHW(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bshw1dModelInputs md = bshw1d_model_inputs(static_cast<const VAR *>(Mod));
  const double T = kStdaMaturity(opt) - md.t0;
  return Fd_HybridTree_GLWB_BsHw(
      stda_glwb_terms(opt), md, T, kTimestepForYear(met->Par),
      kSpaceStepNumber(met->Par), kTheta(met->Par),
      &kResultFairFee(met->Res));
}

static constexpr QuorvelAccepts BSHW1D_STDa_FD_HybridTree_GLWB_BSHW_accepts =
    quorvel_accepts({"GLWB"});

PricingMethod BSHW1D_STDa_FD_HybridTree_GLWB_BSHW =
    quorvel_method("FD_HybridTree_GLWB_BSHW", kParams, CALC_BSHW1D_STDa_FD_HybridTree_GLWB_BSHW,
                   kResults, quorvel_chk_accepts<BSHW1D_STDa_FD_HybridTree_GLWB_BSHW_accepts>,
                   CHK_ok, quorvel_method_init_help<kParams, kHelp>);
