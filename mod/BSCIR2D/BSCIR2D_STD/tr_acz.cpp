// Hybrid equity-rate lattice for standard options: a recombining binomial
// lattice of the transformed rate Y = 2 sqrt(r)/omega (unit diffusion) and
// one of the scaled log-price X = ln(S)/sigma, both of N steps. A node may
// jump to non-adjacent nodes when its drift demands it, and the two lattices
// are coupled by four joint probabilities that match the one-step covariance
// of equity and rate.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/payoff_nodes.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BSCIR2D/BSCIR2D_STD/bscir2d_std.h"

namespace {

// Parameter positions.
enum Param { STEP_NUMBERS = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Step Numbers", QUORVEL_ATLEASTTWOTYPE, 50)});
static_assert(kParams.n == NPAR);
constexpr auto kStepNumbers = quorvel_param<int>(kParams, STEP_NUMBERS, "Step Numbers");
enum Result { RES_ACZ_PRICE = 0 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultAczPrice = quorvel_param<double>(kResults, RES_ACZ_PRICE, "Price");

// Cap of the equity successor searches, far beyond any sensible drift.
constexpr int kMaxJumps = 1 << 24;

// Rate lattice: node (i, k), k = 0..i, holds the rate R(i, k); its
// successors on level i + 1 are kd and ku, reached with probabilities
// 1 - pu and pu.
struct RateLattice {
  int N;
  std::vector<double> R, disc, pu;  // rate, one-step discount exp(-R dt)
  std::vector<int> kd, ku;
  std::size_t at(int i, int k) const { return static_cast<std::size_t>(i) * (N + 1) + k; }
};

void build_rates(RateLattice &L, const Bscir2dInputs &m, double dt, double h) {
  const int N = L.N;
  const double Y0 = 2.0 * std::sqrt(m.r0) / m.omega;
  for (int i = 0; i <= N; i++)
    for (int k = 0; k <= i; k++) L.R[L.at(i, k)] = bscir2d_rate(Y0 + (2 * k - i) * h, m.omega);
  L.R[L.at(0, 0)] = m.r0;
  for (int i = 0; i < N; i++)
    for (int k = 0; k <= i; k++) L.disc[L.at(i, k)] = std::exp(-L.R[L.at(i, k)] * dt);
  for (int i = 0; i < N; i++) {
    const double *next = &L.R[L.at(i + 1, 0)];
    for (int k = 0; k <= i; k++) {
      const double R = L.R[L.at(i, k)];
      const double mean = R + m.kappa * (m.theta - R) * dt;
      int kd, ku;
      double pu;
      if (mean < next[0]) {
        kd = 0, ku = 1, pu = 0.0;
      } else if (mean > next[i + 1]) {
        kd = i, ku = i + 1, pu = 1.0;
      } else {
        kd = k;
        while (next[kd] > mean) kd--;  // stops at 0 at the latest: next[0] <= mean
        ku = k;
        while (ku < i + 1 && next[ku] < mean) ku++;
        // A mean on a node: a second node beside it, reached with the
        // probability that keeps the mean.
        if (ku == kd) {
          if (kd < i + 1)
            ku = kd + 1;
          else
            kd = ku - 1;
        }
        const double gap = next[ku] - next[kd];
        pu = gap > 0 ? (mean - next[kd]) / gap : 0.0;
      }
      L.kd[L.at(i, k)] = kd;
      L.ku[L.at(i, k)] = ku;
      L.pu[L.at(i, k)] = pu;
    }
  }
}

}  // namespace

int bscir2d_acz_price(const Bscir2dInputs &m, NumFunc_1 *f, double T, int american, int N,
                      double *price) {
  const long long side = static_cast<long long>(N) + 1;
  // Rates, discounts, probabilities, two value levels (doubles) and two
  // successor tables (ints), each (N + 1)^2.
  if (const int status = quorvel_check_budget(
          quorvel_size_product({side, side, static_cast<long long>(6 * sizeof(double))})))
    return status;
  return quorvel_guard([&]() -> int {
    const double dt = T / N, h = std::sqrt(dt);
    const double sigma = m.sigma, omega = m.omega, rho = m.rho;
    const std::size_t cells = static_cast<std::size_t>(side) * side;
    RateLattice L{N,
                  std::vector<double>(cells),
                  std::vector<double>(cells),
                  std::vector<double>(cells),
                  std::vector<int>(cells),
                  std::vector<int>(cells)};
    build_rates(L, m, dt, h);

    // The scaled log-price X = ln(S)/sigma has the nodes X(n, j) = X0 +
    // (2j - n) h; they are held as offsets from X0 = ln(S0)/sigma, so that
    // S = S0 exp(sigma offset) gives S0 itself at the root.
    const double S0 = m.S0;
    const auto x = [&](int n, int j) { return (2 * j - n) * h; };
    const auto stock = [&](double offset) { return S0 * std::exp(sigma * offset); };
    const auto payoff = [&](double s) { return f->Compute(f->Par, s); };

    // Value levels: P[j (N + 1) + k], equity node j, rate node k. A payoff
    // that jumps (a digital) is averaged over the cells of the maturity
    // nodes, which reach midway (in the log-price) to their neighbours, so
    // that a strike on a node is paid half.
    std::vector<double> P(cells), Q(cells);
    const double half = std::exp(sigma * h);
    for (int j = 0; j <= N; j++) {
      const double s = stock(x(N, j));
      const double v = payoff_cell_value(f, s, s / half, s * half);
      for (int k = 0; k <= N; k++) P[j * side + k] = v;
    }
    // The exercise cap of an American call spread or digital (the rates of
    // the square-root process are never negative, so exercising at the cap
    // is optimal): on each rate node, the equity nodes below the cap whose
    // successors reach it are set on the line to the cap's value.
    PayoffCap cap{};
    const bool capped = american == 1 && payoff_exercise_cap(f, 0.0, &cap);
    std::vector<double> column(capped ? side : 0);
    for (int n = N; n >= 1; n--) {
      const double xtop = x(n, n), xbottom = x(n, 0);
      for (int j = 0; j < n; j++) {
        const double S = stock(x(n - 1, j));
        const double exercise = american == 1 ? payoff(S) : 0.0;
        // The adjacent successors, where every search starts.
        const double Sd0 = stock(x(n, j)), Su0 = stock(x(n, j + 1));
        for (int k = 0; k < n; k++) {
          const double r = L.R[L.at(n - 1, k)], disc = L.disc[L.at(n - 1, k)];
          const double H = S + S * r * dt;
          // Equity successors: the nearest lattice values around H, searched
          // beyond the lattice when the drift demands it.
          int md = 0, mu = 0;
          double Sd = Sd0;
          while (Sd > H && md < kMaxJumps) Sd = stock(x(n, j) - 2 * (++md) * h);
          double Su = Su0;
          while (Su < H && mu < kMaxJumps) Su = stock(x(n, j + 1) + 2 * (++mu) * h);
          if (md == kMaxJumps || mu == kMaxJumps) {
            Fprintf(0, "TR_ACZ: no lattice successor found within %d jumps at step %d\n",
                    kMaxJumps, n);
            return COMPUTATION_FAILED;
          }
          int jd = j - md, ju = j + 1 + mu;
          double pS;
          if (x(n, j + 1) + 2 * mu * h - 1e-9 > xtop) {
            ju = n, jd = n - 1, pS = 1.0;
          } else {
            pS = (H - Sd) / (Su - Sd);
          }
          if (x(n, j) - 2 * md * h + 1e-9 < xbottom) ju = 1, jd = 0, pS = 0.0;

          const std::size_t node = L.at(n - 1, k);
          const int kd = L.kd[node], ku = L.ku[node];
          const double pr = L.pu[node];
          const double ru = L.R[L.at(n, ku)], rd = L.R[L.at(n, kd)];
          // Joint probability of (equity down, rate down): matches the
          // model's one-step covariance rho sigma omega S sqrt(r) dt. Where
          // the two rate successors carry the same rate no covariance can be
          // matched, and the moves are taken as independent.
          double q;
          const double den = (Su - Sd) * (ru - rd);
          if (den != 0.0) {
            q = (rho * sigma * omega * S * std::sqrt(r) * dt - (Su - S) * (ru - r) * (pS + pr - 1) -
                 (Su - S) * (rd - r) * (1 - pr) - (1 - pS) * (ru - r) * (Sd - S)) /
                den;
          } else {
            q = (1 - pS) * (1 - pr);
          }
          double v =
              disc * (q * P[jd * side + kd] + (1 - pS - q) * P[jd * side + ku] +
                      (1 - pr - q) * P[ju * side + kd] + (pS + pr - 1 + q) * P[ju * side + ku]);
          if (american == 1) v = std::max(v, exercise);
          Q[j * side + k] = v;
        }
      }
      if (capped && n >= 2) {
        for (int k = 0; k < n; k++) {
          for (int j = 0; j < n; j++) column[j] = Q[j * side + k];
          payoff_cap_row(column.data(), n - 1, stock(x(n - 1, 0)), half * half, half, cap);
          for (int j = 0; j < n; j++) Q[j * side + k] = column[j];
        }
      }
      std::swap(P, Q);
    }
    *price = P[0];
    return quorvel_finite({*price});
  });
}

int CALC_BSCIR2D_STD_TR_acz(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bscir2dInputs m = bscir2d_model_inputs(Mod);
  if (const int status = bscir2d_admissible(m)) return status;
  const double T = kStdMaturity(opt) - m.t0;
  // The lattice's price oscillates between odd and even counts with an
  // error some 0.2 / N of it: 6 steps leave the call within 3.6% at
  // volatilities 0.1358 and 0.4 and maturities 0.25 and 1 (4 steps 5.4%).
  // Its N^3 / 3 node updates stay within a minute.
  if (const int st = quorvel_count_range_check(
          "TR_ACZ", "Step Numbers", kStepNumbers(met->Par), 6,
          static_cast<long long>(std::cbrt(3.0 * QUORVEL_GRID_MAX_WORK)),
          "(fewer steps leave the price over 5% off; more would take over a minute)");
      st != 0)
    return st;
  return bscir2d_acz_price(m, kStdPayoff(opt), T, kStdExercise(opt), kStepNumbers(met->Par),
                           &kResultAczPrice(met->Res));
}

PricingMethod BSCIR2D_STD_TR_acz = quorvel_method(
    "TR_ACZ", kParams, CALC_BSCIR2D_STD_TR_acz, kResults,
    quorvel_chk_accepts<quorvel_accepts_family>, CHK_tree, quorvel_method_init<kParams>);
