// Guaranteed minimum withdrawal benefit under Heston: for each level of the
// remaining guarantee, the contract's value solves the two-dimensional
// Heston equation in the account value W and the variance V, stepped back
// between the withdrawal dates by a Douglas alternating-direction scheme
// (weight one half) on stretched grids. At a date the holder takes the
// withdrawal worth most. The fair fee, at which the contract is worth the
// premium, comes from the secant method, first on a coarse time grid and
// then on the full one.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_gmwb.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_gmwb.h"

namespace {

enum Param { TIMESTEP_FOR_YEAR = 0, SPACE_STEP_NUMBER_W, SPACE_STEP_NUMBER_V, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Timestep_for_year", QUORVEL_ATLEASTTWOTYPE, 10),
                  quorvel_int_var("SpaceStepNumber W", QUORVEL_ATLEASTTWOTYPE, 150),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kTimestepForYear =
    quorvel_param<int>(kParams, TIMESTEP_FOR_YEAR, "Timestep_for_year");
constexpr auto kSpaceStepNumberW =
    quorvel_param<int>(kParams, SPACE_STEP_NUMBER_W, "SpaceStepNumber W");
constexpr auto kSpaceStepNumberV =
    quorvel_param<int>(kParams, SPACE_STEP_NUMBER_V, "SpaceStepNumber V");

enum Result { FAIR_FEE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Fair fee")});
constexpr auto kResultFairFee = quorvel_param<double>(kResults, FAIR_FEE, "Fair fee");
static_assert(kResults.n == NRES);

// Stopping rule and step bounds of the fee search.
constexpr double kFeeTolerance = 1e-8;
constexpr int kCoarseSteps = 3;
constexpr int kFullSteps = 100;
// Largest number of withdrawal multiples a date may offer.
constexpr int kMaxMultiples = 10000;

// Account steps per deviation of the account over a withdrawal period: the
// stochastic variance's heavier tails take more than the Black-Scholes
// contract's 6.
constexpr double kNodesPerDeviation = 8.0;

// Stencil positions: the node, then its neighbours (dj, di).
constexpr int kPoints = 11;
constexpr int kDj[kPoints] = {0, -1, 1, 0, 0, 0, 0, -1, 1, -1, 1};
constexpr int kDi[kPoints] = {0, 0, 0, -2, -1, 1, 2, -1, -1, 1, 1};

int refuse(const char *why) {
  Fprintf(2, "FD_GMWB_HES: %s\n", why);
  return COMPUTATION_FAILED;
}

constexpr char kHelp[] = "fd_gmwb_hes";

// Band matrix of two sub- and two super-diagonals, factorised without
// pivoting (rows i: entries i - 2 .. i + 2) and solved on strided vectors.
class Band5 {
 public:
  // rows[5 i + 2 + d] is the entry (i, i + d).
  bool factor(std::vector<double> rows) {
    a_ = std::move(rows);
    n_ = static_cast<int>(a_.size() / 5);
    l_.assign(a_.size(), 0.0);
    for (int i = 0; i < n_; i++) {
      const double p = a_[5 * i + 2];
      if (!(std::fabs(p) > 1e-300) || !std::isfinite(p)) return false;
      for (int r = i + 1; r <= std::min(i + 2, n_ - 1); r++) {
        const double m = a_[5 * r + 2 - (r - i)] / p;
        l_[5 * r + 2 - (r - i)] = m;
        for (int c = i; c <= std::min(i + 2, n_ - 1); c++)
          a_[5 * r + 2 + c - r] -= m * a_[5 * i + 2 + c - i];
      }
    }
    return true;
  }
  void solve(double *b, std::size_t stride) const {
    for (int i = 0; i < n_; i++)
      for (int r = i + 1; r <= std::min(i + 2, n_ - 1); r++)
        b[r * stride] -= l_[5 * r + 2 - (r - i)] * b[i * stride];
    for (int i = n_ - 1; i >= 0; i--) {
      double s = b[i * stride];
      for (int c = i + 1; c <= std::min(i + 2, n_ - 1); c++)
        s -= a_[5 * i + 2 + c - i] * b[c * stride];
      b[i * stride] = s / a_[5 * i + 2];
    }
  }

 private:
  int n_ = 0;
  std::vector<double> a_, l_;
};

// Tridiagonal system lo x[k-1] + c x[k] + up x[k+1], factorised once.
class Tridiagonal {
 public:
  void factor(const double *lo, const double *c, const double *up, std::size_t n) {
    lo_.assign(lo, lo + n), inv_.resize(n), up_.resize(n);
    for (std::size_t k = 0; k < n; k++) {
      const double d = k == 0 ? c[0] : c[k] - lo[k] * up_[k - 1];
      inv_[k] = 1.0 / d;
      up_[k] = up[k] * inv_[k];
    }
  }
  void solve(double *b) const {
    const std::size_t n = inv_.size();
    b[0] *= inv_[0];
    for (std::size_t k = 1; k < n; k++) b[k] = (b[k] - lo_[k] * b[k - 1]) * inv_[k];
    for (std::size_t k = n - 1; k-- > 0;) b[k] -= up_[k] * b[k + 1];
  }

 private:
  std::vector<double> lo_, inv_, up_;
};

// The contract, its grids and what every valuation shares.
struct HesGmwb {
  double s0, v0, r, kappa, theta, omega, rho, alpha_m;
  int M;
  HybridGmwbTerms terms;
  std::vector<double> W, V, charge;  // grids; charge at each date m = 0 .. M
};

// The three operators at every node (11 weights each, index node * 11 + p)
// for the fee g.
struct Operators {
  std::vector<double> aw, av, ac;
};

Operators build_all_matrix(const HesGmwb &c, double g) {
  const int NW = static_cast<int>(c.W.size()) - 1, NV = static_cast<int>(c.V.size()) - 1;
  const std::size_t nW = NW + 1, nodes = nW * (NV + 1);
  Operators op{std::vector<double>(nodes * kPoints, 0.0), std::vector<double>(nodes * kPoints, 0.0),
               std::vector<double>(nodes * kPoints, 0.0)};
  const std::vector<double> &W = c.W, &V = c.V;
  // Central first-derivative weights at an interior node of x.
  auto central = [](const std::vector<double> &x, int k, double w[3]) {
    const double h1 = x[k] - x[k - 1], h2 = x[k + 1] - x[k];
    w[0] = -h2 / (h1 * (h1 + h2));
    w[1] = (h2 - h1) / (h1 * h2);
    w[2] = h1 / (h2 * (h1 + h2));
  };
  for (int i = 0; i <= NV; i++)
    for (int j = 0; j <= NW; j++) {
      const std::size_t id = (static_cast<std::size_t>(i) * nW + j) * kPoints;
      double *aw = &op.aw[id], *av = &op.av[id], *ac = &op.ac[id];
      // A_W = W^2 V/2 d_WW + (r - g) W d_W - r/2.
      const double dif = 0.5 * W[j] * W[j] * V[i], drift = (c.r - g) * W[j];
      aw[0] = -0.5 * c.r;
      if (j == 0) {
        const double h = W[1] - W[0];
        aw[0] += -drift / (2 * h) - dif / (h * h);
        aw[2] += drift / (2 * h) + dif / (h * h);
      } else if (j == NW) {
        const double h = W[NW] - W[NW - 1];
        aw[0] += drift / (2 * h) - dif / (h * h);
        aw[1] += -drift / (2 * h) + dif / (h * h);
      } else {
        const double h1 = W[j] - W[j - 1], h2 = W[j + 1] - W[j];
        double d1[3];
        central(W, j, d1);
        const double d2[3] = {2 / (h1 * (h1 + h2)), -2 / (h1 * h2), 2 / (h2 * (h1 + h2))};
        aw[1] += dif * d2[0] + drift * d1[0];
        aw[0] += dif * d2[1] + drift * d1[1];
        aw[2] += dif * d2[2] + drift * d1[2];
      }
      // A_V = omega^2 V/2 d_VV + kappa (theta - V) d_V - r/2.
      const double vd = 0.5 * c.omega * c.omega * V[i], vm = c.kappa * (c.theta - V[i]);
      av[0] = -0.5 * c.r;
      auto backward = [&]() {
        const double k1 = V[i - 1] - V[i - 2], k2 = V[i] - V[i - 1];
        av[3] += vm * k2 / (k1 * (k1 + k2));
        av[4] += -vm * (k1 + k2) / (k1 * k2);
        av[0] += vm * (k1 + 2 * k2) / (k2 * (k1 + k2));
      };
      if (i == 0) {
        const double k1 = V[1] - V[0], k2 = V[2] - V[1];
        av[0] += -vm * (2 * k1 + k2) / (k1 * (k1 + k2));
        av[5] += vm * (k1 + k2) / (k1 * k2);
        av[6] += -vm * k1 / (k2 * (k1 + k2));
      } else if (i == NV) {
        backward();
        const double k = V[NV] - V[NV - 1];
        av[4] += vd / (k * k);
        av[0] += -vd / (k * k);
      } else {
        const double k1 = V[i] - V[i - 1], k2 = V[i + 1] - V[i];
        av[4] += vd * 2 / (k1 * (k1 + k2));
        av[0] += -vd * 2 / (k1 * k2);
        av[5] += vd * 2 / (k2 * (k1 + k2));
        if (i >= 2 && vm < 0) {
          backward();
        } else {
          double d1[3];
          central(V, i, d1);
          av[4] += vm * d1[0];
          av[0] += vm * d1[1];
          av[5] += vm * d1[2];
        }
      }
      // A_C = rho omega W V d_WV.
      const double x = c.rho * c.omega * W[j] * V[i];
      if (j == 0 || i == 0 || x == 0.0) continue;
      if (j < NW) {
        double w[3];
        central(W, j, w);
        if (i < NV) {
          double v[3];
          central(V, i, v);
          const int at[3][3] = {{7, 4, 8}, {1, 0, 2}, {9, 5, 10}};  // [V][W]
          for (int b = 0; b < 3; b++)
            for (int a = 0; a < 3; a++) ac[at[b][a]] += x * v[b] * w[a];
        } else {
          const double k = V[NV] - V[NV - 1];
          ac[7] += -x * w[0] / (2 * k);
          ac[4] += -x * w[1] / (2 * k);
          ac[8] += -x * w[2] / (2 * k);
        }
      } else {
        const double h = W[NW] - W[NW - 1], k = V[i] - V[i - 1];
        if (i < NV) {
          ac[9] += -x / (4 * h * k);
          ac[7] += x / (4 * h * k);
        } else {
          ac[7] += x / (4 * h * k);
          ac[0] += -x / (4 * h * k);
        }
      }
    }
  return op;
}

// The value at time 0 of the contract for the fee g, at (A = s0, W = s0,
// V = v0), with s steps per period of length T/M.
double compute_price(const HesGmwb &c, double g, int s, double T) {
  const int NW = static_cast<int>(c.W.size()) - 1, NV = static_cast<int>(c.V.size()) - 1;
  const int M = c.M;
  const std::size_t nW = NW + 1, nV = NV + 1, plane = nW * nV;
  const double dt = T / M / s, half = 0.5 * dt, G = c.terms.G;
  const std::vector<double> &A = c.terms.levels, &W = c.W, &V = c.V;
  const Operators op = build_all_matrix(c, g);

  // Offsets of the stencil points, and for every node which points lie on
  // the grid (a bit per position).
  std::vector<unsigned> on(plane, 0);
  long off[kPoints];
  for (int p = 0; p < kPoints; p++) off[p] = kDi[p] * static_cast<long>(nW) + kDj[p];
  for (int i = 0; i <= NV; i++)
    for (int j = 0; j <= NW; j++)
      for (int p = 0; p < kPoints; p++) {
        const int jj = j + kDj[p], ii = i + kDi[p];
        if (jj >= 0 && jj <= NW && ii >= 0 && ii <= NV) on[i * nW + j] |= 1u << p;
      }
  auto apply = [&](const std::vector<double> &w, const double *U, std::size_t n) {
    const double *x = &w[n * kPoints];
    double sum = 0.0;
    for (int p = 0; p < kPoints; p++)
      if (x[p] != 0.0 && (on[n] >> p & 1u)) sum += x[p] * U[static_cast<long>(n) + off[p]];
    return sum;
  };
  // The implicit systems: one in W per variance node, one in V (the same
  // for every account node).
  std::vector<Tridiagonal> solveW(nV);
  {
    std::vector<double> lo(nW), di(nW), up(nW);
    for (std::size_t i = 0; i < nV; i++) {
      for (std::size_t j = 0; j < nW; j++) {
        const double *x = &op.aw[(i * nW + j) * kPoints];
        lo[j] = -half * x[1], di[j] = 1.0 - half * x[0], up[j] = -half * x[2];
      }
      solveW[i].factor(lo.data(), di.data(), up.data(), nW);
    }
  }
  Band5 solveV;
  {
    std::vector<double> rows(5 * nV, 0.0);
    const int pos[5] = {3, 4, 0, 5, 6};  // entries i - 2 .. i + 2
    for (std::size_t i = 0; i < nV; i++)
      for (int d = 0; d < 5; d++) {
        const long ii = static_cast<long>(i) + d - 2;
        if (ii < 0 || ii > NV) continue;
        rows[5 * i + d] = (d == 2 ? 1.0 : 0.0) - half * op.av[i * nW * kPoints + pos[d]];
      }
    if (!solveV.factor(rows)) return std::numeric_limits<double>::quiet_NaN();
  }

  std::vector<double> U(plane * (M + 1)), Uj(U.size()), Y(plane), AV(plane);
  // Maturity: the larger of the account and the remaining guarantee net of
  // the charge on its part above G.
  for (int k = 0; k <= M; k++) {
    const double floor_value = A[k] - c.charge[M] * std::max(A[k] - G, 0.0);
    for (std::size_t n = 0; n < plane; n++) U[k * plane + n] = std::max(W[n % nW], floor_value);
  }
  const HybridGmwbMoves moves = hybrid_gmwb_moves(W, c.terms);

  for (int m = M; m >= 1; m--) {
    // The best withdrawal at date m, read from the values after it.
    if (m < M) hybrid_gmwb_withdraw(c.terms, moves, nV, c.charge[m], c.s0, &U, &Uj);
    // The period back to date m - 1: s Douglas steps for every level.
    for (int step = 0; step < s; step++)
      for (int k = 0; k <= M; k++) {
        double *Uk = &U[k * plane];
        for (std::size_t i = 0; i < nV; i++) {
          for (std::size_t j = 0; j < nW; j++) {
            const std::size_t n = i * nW + j;
            const double aw = apply(op.aw, Uk, n), av = apply(op.av, Uk, n);
            const double ax = apply(op.ac, Uk, n);
            AV[n] = av;
            Y[n] = Uk[n] + dt * (ax + aw + av + c.alpha_m * W[j]) - half * aw;
          }
          solveW[i].solve(&Y[i * nW]);
        }
        for (std::size_t n = 0; n < plane; n++) Y[n] -= half * AV[n];
        for (std::size_t j = 0; j < nW; j++) solveV.solve(&Y[j], nW);
        std::copy(Y.begin(), Y.end(), Uk);
      }
  }

  return hybrid_gmwb_read(A, W, V, c.s0, c.v0, U);
}

}  // namespace

std::vector<double> hes_gmwb_variance_grid(int NV, double v0) {
  std::vector<double> V(static_cast<std::size_t>(NV) + 1, 0.0);
  for (int i = 1; i <= NV; i++) V[i] = 0.01 * std::sinh(i * 6.907756278980637 / NV);
  int k = 0;
  for (int i = 1; i <= NV; i++)
    if (std::fabs(V[i] - v0) <= std::fabs(V[k] - v0)) k = i;
  if (V[k] > v0 && k > 0) k--;
  V[k] = v0;
  return V;
}

int Fd_GMWB_Hes(const Hes1dModelInputs &m, double T, const StdaGmwbTerms &terms, int n_y, int NW,
                int NV, double *fair_fee) {
  const double s0 = m.S, r = m.r, v0 = m.V0, kappa = m.kappa, theta = m.theta, omega = m.sigma,
               rho = m.rho, alpha_m = terms.alpha_m, max_rate = terms.max_rate;
  const int M = terms.dates;
  const KovaVect *SC = terms.surrender_charges;
  const KovaVect *ST = terms.surrender_times;
  if (SC == nullptr || ST == nullptr || SC->size < 7 || ST->size < 6)
    return refuse("\"SurrenderCharges\" needs 7 entries and \"SurrenderTimes\" 6.");
  const double all[] = {s0, T, r, v0, kappa, theta, omega, rho, alpha_m, max_rate};
  for (double x : all)
    if (!std::isfinite(x)) return refuse("every input must be a finite number.");
  if (!(s0 > 0.0) || !(T > 0.0) || v0 < 0.0 || theta < 0.0 || omega < 0.0 || std::fabs(rho) > 1.0)
    return refuse(
        "the spot and the maturity must be positive, the variances and the \"Volatility of "
        "Variance\" not negative and |\"Rho\"| at most 1.");
  if (n_y < 1 || NW < 2 || NV < 2) return refuse("the grids need at least 2 intervals.");
  if (M < 1 || std::floor(M / T) < 1.0)
    return refuse("the withdrawal dates must be at least one a year.");
  if (!(max_rate > 0.0)) return refuse("the \"MaximumWithdrawalRate\" must be positive.");
  const double steps = std::floor(n_y * T);
  if (steps > 1e6) return refuse("the time grid must have at most 1000000 steps.");
  if (steps < M) return refuse("the time grid needs at least one step between two dates.");
  HesGmwb c;
  c.terms = hybrid_gmwb_terms(max_rate, M, T, s0);
  if (!(c.terms.G > 0.0) || s0 / c.terms.G > kMaxMultiples)
    return refuse("the withdrawal of a period must be at least 1/10000 of the premium.");
  // The account's move between two dates, at the lower of the current and
  // the long-run volatilities, or the withdrawal of a date when smaller,
  // resolved with kNodesPerDeviation steps at the premium (the fee 2% off
  // the converged one at the defaults, 77 steps; 1.2% at variances 0.04).
  if (const int st = hybrid_gmwb_account_check(
          "FD_GMWB_HES", NW, s0, T, std::sqrt(std::fmin(v0, theta)), T / M, c.terms.G,
          kNodesPerDeviation,
          quorvel_count_within(QUORVEL_GRID_MAX_WORK / 8.0, steps * (NV + 1.0)));
      st != 0)
    return st;
  return quorvel_guard([&]() -> int {
    const long long plane = (NW + 1LL) * (NV + 1LL);
    quorvel_reserve(
        quorvel_size_sum(quorvel_size_product({2LL * (M + 1) + 3 * kPoints + 4, plane, 8LL}),
                         quorvel_size_product({NW + 1LL, c.terms.K + 1LL, 16LL})));
    c.s0 = s0, c.v0 = v0, c.r = r, c.kappa = kappa, c.theta = theta, c.omega = omega;
    c.rho = rho, c.alpha_m = alpha_m, c.M = M;
    c.W = hybrid_gmwb_account_grid(s0, T, NW);
    c.V = hes_gmwb_variance_grid(NV, v0);
    for (int i = 1; i <= NV; i++)
      if (!(c.V[i] > c.V[i - 1])) return refuse("the \"Current Variance\" must be below 5.");
    c.charge.resize(static_cast<std::size_t>(M) + 1);
    for (int m = 0; m <= M; m++) {
      const double t = m * T / M;
      int b = 0;
      while (b < 6 && t > ST->array[b]) b++;
      c.charge[m] = SC->array[b];
    }
    // The dates sit on both time grids: s_f steps per period for the full
    // stage, s_f / 20 (at least 1) for the coarse one.
    const int s_f = static_cast<int>(steps) / M, s_c = s_f < 20 ? 1 : s_f / 20;
    auto coarse = [&](double g) { return compute_price(c, g, s_c, T); };
    double prev = 0.0, cur = 0.02, F0 = coarse(prev), F1 = coarse(cur);
    for (int it = 0; it < kCoarseSteps && std::fabs(s0 - F1) > kFeeTolerance; it++) {
      const double next = cur - (cur - prev) * (F1 - s0) / (F1 - F0);
      if (!std::isfinite(next)) break;
      prev = cur, F0 = F1, cur = next;
      F1 = coarse(cur);
    }
    double fee = 0.0;
    if (const int st =
            hybrid_gmwb_secant([&](double g) { return compute_price(c, g, s_f, T); }, s0, prev, cur,
                               kFeeTolerance, kFullSteps, &fee, "FD_GMWB_HES");
        st != QUORVEL_OK)
      return st;
    *fair_fee = fee;
    return quorvel_finite({fee});
  });
}

int CALC_HES1D_STDa_FD_GMWB_HES(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - m.t0;
  return Fd_GMWB_Hes(m, T, stda_gmwb_terms(opt), kTimestepForYear(met->Par),
                     kSpaceStepNumberW(met->Par),
                     kSpaceStepNumberV(met->Par),
                     &kResultFairFee(met->Res));
}

static constexpr QuorvelAccepts HES1D_STDa_FD_GMWB_HES_accepts = quorvel_accepts({"GMWB"});

PricingMethod HES1D_STDa_FD_GMWB_HES =
    quorvel_method("FD_GMWB_HES", kParams, CALC_HES1D_STDa_FD_GMWB_HES, kResults,
                   quorvel_chk_accepts<HES1D_STDa_FD_GMWB_HES_accepts>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
