// Two-factor tree for the equity-linked endowment with surrender under
// Black-Scholes equity and CIR rates. One lattice carries the transformed rate
// Y = 2 sqrt(r)/omega (unit diffusion), an independent one the part of the
// log-price orthogonal to it, X = (ln(S)/sigma - rho Y)/sqrt(1 - rho^2); both
// jump several nodes when their drift demands it. The contract value at a
// joint node depends on the fund value, and is carried as a piecewise-linear
// list over the range of fund values the node can see, whose points are
// carried backwards through the tree and thinned with a tolerance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/piecewise_linear.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BSCIR2D/BSCIR2D_STDa/bscir2d_stda.h"

namespace {

// Parameter positions.
enum Param { STEPS_BETWEEN = 0, TOLERANCE, NPAR };
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("Step Numbers between Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 10),
     quorvel_real_var("Tollerance Error", QUORVEL_NONNEGTYPE, 0.001)});
static_assert(kParams.n == NPAR);
constexpr auto kStepsBetween =
    quorvel_param<int>(kParams, STEPS_BETWEEN, "Step Numbers between Monitoring Dates");
constexpr auto kTolerance = quorvel_param<double>(kParams, TOLERANCE, "Tollerance Error");
enum Result { RES_CGMZ_PRICE = 0 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultCgmzPrice = quorvel_param<double>(kResults, RES_CGMZ_PRICE, "Price");

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};

// Successors of a lattice node on the next level: indices down and up and
// the probability of the up move.
struct Move {
  int down, up;
  double p;
};

// A node at x on level i of a lattice of spacing h whose next value has mean
// x + mu dt: the two nodes two spacings apart around that mean, clamped to
// the edges of level i + 1. index is the node's position on level i.
Move lattice_move(int i, int index, double mu, double dt, double h) {
  // Beyond the level's width every jump meets an edge; the clamp keeps an
  // infinite drift (a node at Y = 0) in range.
  const double bound = 2.0 * i + 8.0;
  const double hm = std::clamp(h * mu, -bound, bound);
  int J = static_cast<int>(std::floor(hm));
  const int K = (J % 2 == 0) ? J : J + 1;
  Move mv{index + K / 2, index + K / 2 + 1, ((1 - K) * h + mu * dt) / (2.0 * h)};
  if (mv.up > i + 1) mv = {i, i + 1, 1.0};
  if (mv.down < 0) mv = {0, 1, 0.0};
  return mv;
}

// Surrender at a premium date: the holder leaves with the fund, floored by
// the guarantee G, wherever that exceeds the value of staying. The list is
// taken as crossing each floor once.
void surrender(PlList &l, double G) {
  int L = l.last();
  if (l.x[L] >= l.v[L]) {
    if (l.x[0] >= l.v[0]) {
      const double x0 = l.x[0], xL = l.x[L];
      l.clear();
      l.push(x0, x0);
      l.push(xL, xL);
    } else {
      int k = 1;
      while (l.x[k] < l.v[k]) k++;
      if (k < L) {
        const double s = (l.v[k] - l.v[k - 1]) / (l.x[k] - l.x[k - 1]);
        const double xs = (l.v[k - 1] - s * l.x[k - 1]) / (1.0 - s);
        const double xL = l.x[L];
        l.x.resize(k);
        l.v.resize(k);
        l.push(xs, xs);
        l.push(xL, xL);
      }
    }
  }
  L = l.last();
  if (G >= l.v[L]) {
    const double x0 = l.x[0], xL = l.x[L];
    l.clear();
    l.push(x0, G);
    l.push(xL, G);
  } else if (l.v[0] < G) {
    int k = 1;
    while (!(l.v[k] > G)) k++;
    const double s = (l.v[k] - l.v[k - 1]) / (l.x[k] - l.x[k - 1]);
    const double xs = l.x[k - 1] + (G - l.v[k - 1]) / s;
    PlList out;
    out.push(l.x[0], G);
    out.push(xs, G);
    for (int i = k; i <= L; i++) out.push(l.x[i], l.v[i]);
    l = std::move(out);
  }
}

}  // namespace

int bscir2d_cgmz_read_survivors(const char *path, std::vector<double> *l) {
  std::unique_ptr<FILE, FileCloser> f(path != nullptr ? std::fopen(path, "rb") : nullptr);
  if (!f) {
    Fprintf(2, "Unable to open the mortality table %s.\n", path != nullptr ? path : "");
    return UNABLE_TO_OPEN_FILE;
  }
  l->assign(CGMZ_MORTALITY_AGES, 0.0);
  for (int x = 0; x < CGMZ_MORTALITY_AGES; x++) {
    const int got = std::fscanf(f.get(), "%lf", &(*l)[x]);
    if (got == EOF) {
      Fprintf(2, "The mortality table %s holds fewer than %d survivor counts.\n", path,
              CGMZ_MORTALITY_AGES);
      return COMPUTATION_FAILED;
    }
    if (got != 1) {
      Fprintf(2, "The mortality table %s holds a word that is not a number.\n", path);
      return COMPUTATION_FAILED;
    }
    if (!((*l)[x] >= 0.0) || !std::isfinite((*l)[x])) {
      Fprintf(2, "The mortality table %s holds a negative survivor count.\n", path);
      return COMPUTATION_FAILED;
    }
  }
  return QUORVEL_OK;
}

std::vector<double> bscir2d_cgmz_guarantee(int N, int m, double dt, double DC, double g) {
  std::vector<double> GM(static_cast<std::size_t>(N) + 1, 0.0);
  double B = DC;  // amount growing since the last premium date
  const double growth = std::exp(g * dt);
  for (int s = 1; s <= N; s++) {
    if (s % m == 0) {
      GM[s] = g > 0 ? DC * std::exp(g) * std::expm1(g * s * dt) / std::expm1(g) : s * dt * DC;
      B = DC + GM[s];
    } else if ((s - 1) % m == 0) {
      GM[s] = B * growth;
    } else {
      GM[s] = GM[s - 1] * growth;
    }
  }
  return GM;
}

int bscir2d_cgmz_steps(const Bscir2dInputs &mod, double T, int *m) {
  const int years = static_cast<int>(std::trunc(T));
  if (years * *m < 1) return years * *m;
  const double Y0 = 2.0 * std::sqrt(mod.r0) / mod.omega;
  // A rate node near Y = 0 is avoided by a step more a year: the levels
  // stay a whole number a year, so that every monitoring date and the
  // maturity fall on a level (two more levels in all moved the dates off
  // them and priced the contract negative). The step shrinks each time;
  // a few tries find a count whose nodes miss 0.
  // At a zero rate the start node itself lies on 0 whatever the step (the
  // drift rule of the lattice lifts it): no count avoids it.
  bool changed = false;
  for (int tries = 0; tries < 16 && !(Y0 < 1e-5); tries++) {
    const double h = std::sqrt(T / (years * *m));
    const double n1 = std::trunc(Y0 / h), n2 = std::trunc(Y0 / h + 1.0);
    if (!(std::fabs(Y0 - n1 * h) < 1e-5 || std::fabs(Y0 - n2 * h) < 1e-5)) break;
    ++*m;
    changed = true;
  }
  const int N = years * *m;
  if (changed) Fprintf(0, "Change of step number N=%d\n", N);
  return N;
}

namespace {

// The two-factor lattice of N levels of step h: Y the transformed rate
// (index k), X the decorrelated log-stock (index j), and the stock and
// the drifts they give.
struct CgmzLattice {
  const Bscir2dInputs &mod;
  double h, sigma, omega, kappa, theta, rho, rhobar, Y0, X0;
  long long side;

  std::size_t at(int i, int k) const { return static_cast<std::size_t>(i) * side + k; }
  double Y(int i, int k) const { return Y0 + (2 * k - i) * h; }
  double X(int i, int j) const { return X0 + (2 * j - i) * h; }
  // Drift of Y; a node exactly at Y = 0 gets a large finite upward drift,
  // which sends it to the top of the next level, so that no infinity
  // reaches the equity drift.
  double muY(double y) const {
    if (y == 0.0) return 1e30;
    return (4.0 * kappa * theta - omega * omega) / (2.0 * omega * omega * y) - kappa * y / 2.0;
  }
  double stock(int i, int j, int k) const {
    return i == 0 ? mod.S0 : std::exp(sigma * (rho * Y(i, k) + rhobar * X(i, j)));
  }
};

CgmzLattice cgmz_lattice(const Bscir2dInputs &mod, double h, long long side) {
  const double sigma = mod.sigma, omega = mod.omega, rho = mod.rho;
  const double rhobar = std::sqrt(1.0 - rho * rho);
  return {mod,
          h,
          sigma,
          omega,
          mod.kappa,
          mod.theta,
          rho,
          rhobar,
          2.0 * std::sqrt(mod.r0) / omega,
          (std::log(mod.S0) / sigma - 2.0 * rho * std::sqrt(mod.r0) / omega) / rhobar,
          side};
}

// Mortality of each of the N levels of step dt: the age it falls in must
// have a successor age in the table and survivors to divide by. 0 or
// COMPUTATION_FAILED after a message.
int level_mortality(const CgmzContract &c, int N, int m, double dt, std::vector<double> *q) {
  q->assign(N, 0.0);
  for (int i = 0; i < N; i++) {
    const long long x = static_cast<long long>(std::trunc(i * dt)) + c.age;
    if (x < 0 || x + 1 >= static_cast<long long>(c.l.size()) || !(c.l[x] > 0)) {
      Fprintf(0, "The mortality table does not cover the ages of the contract\n");
      return COMPUTATION_FAILED;
    }
    (*q)[i] = (c.l[x] - c.l[x + 1]) / c.l[x] / m;
  }
  return 0;
}

// Rate lattice: rates, equity drifts and rate moves of every node.
struct RateLattice {
  std::vector<double> R, muX;
  std::vector<Move> rmove;
};

RateLattice rate_lattice(const CgmzLattice &g, int N, double dt) {
  const std::size_t cells = static_cast<std::size_t>(g.side * g.side);
  RateLattice rl{std::vector<double>(cells), std::vector<double>(cells), std::vector<Move>(cells)};
  for (int i = 0; i <= N; i++)
    for (int k = 0; k <= i; k++) {
      const double y = g.Y(i, k), my = g.muY(y);
      rl.R[g.at(i, k)] = bscir2d_rate(y, g.omega);
      rl.muX[g.at(i, k)] =
          ((rl.R[g.at(i, k)] - g.sigma * g.sigma / 2.0) / g.sigma - g.rho * my) / g.rhobar;
      if (i < N) rl.rmove[g.at(i, k)] = lattice_move(i, k, my, dt, g.h);
    }
  rl.R[0] = g.mod.r0;
  return rl;
}

// Fund units held after each step, between the fewest (contributions
// bought at the highest stock) and the most.
void fund_units(const CgmzLattice &g, const CgmzContract &c, int N, int m,
                std::vector<double> &nmin, std::vector<double> &nmax) {
  nmin.assign(N + 1, 0.0);
  nmax.assign(N + 1, 0.0);
  nmin[0] = nmax[0] = c.DC / g.mod.S0;
  for (int s = 1; s <= N; s++) {
    nmin[s] = nmin[s - 1], nmax[s] = nmax[s - 1];
    if (s % m != 0) continue;
    const double Shigh = g.rho >= 0 ? g.stock(s, s, s) : g.stock(s, s, 0);
    const double Slow = g.rho >= 0 ? g.stock(s, 0, 0) : g.stock(s, 0, s);
    nmin[s] += c.DC / Shigh;
    nmax[s] += c.DC / Slow;
  }
}

// Lists at maturity: the larger of the fund and the guarantee G.
void maturity_lists(const CgmzLattice &g, int N, double Nmin, double Nmax, double G,
                    std::vector<PlList> &next) {
  for (int j = 0; j <= N; j++)
    for (int k = 0; k <= N; k++) {
      const double S = g.stock(N, j, k);
      const double Fmin = Nmin * S, Fmax = Nmax * S;
      PlList &l = next[g.at(j, k)];
      if (Fmin < G && G < Fmax) {
        l.push(Fmin, G);
        l.push(G, G);
        l.push(Fmax, Fmax);
      } else if (G <= Fmin) {
        l.push(Fmin, Fmin);
        l.push(Fmax, Fmax);
      } else {
        l.push(Fmin, G);
        l.push(Fmax, G);
      }
    }
}

// What the backward steps share.
struct CgmzStep {
  const CgmzLattice &g;
  const CgmzContract &c;
  const RateLattice &rl;
  const std::vector<double> &q, &nmin, &nmax, &GM;
  int m, capacity;
  double dt, tol;
};

// The list of node (i, j, k) from its four successors' lists in next:
// the fund values at which a successor's list has a point, the contract's
// value at each (survival to the next level, death paying the larger of
// the fund and the guarantee), thinned. 0 or MEMORY_ALLOCATION_FAILURE
// after a message when a list would exceed the capacity.
int node_list(const CgmzStep &st, int i, int j, int k, const std::vector<PlList> &next,
              PlList &cand, PlList &out) {
  const CgmzLattice &g = st.g;
  const CgmzContract &c = st.c;
  const double dt = st.dt;
  const bool premium = i > 0 && i % st.m == 0;
  const double shift = premium ? c.DC : 0.0;
  const double S = g.stock(i, j, k), r = st.rl.R[g.at(i, k)], disc = std::exp(-r * dt);
  const Move rm = st.rl.rmove[g.at(i, k)];
  const Move xm = lattice_move(i, j, st.rl.muX[g.at(i, k)], dt, g.h);
  struct Succ {
    const PlList *l;
    double p, ratio;  // probability, stock ratio S_ab / S
  } succ[4] = {{&next[g.at(xm.up, rm.up)], xm.p * rm.p, 0},
               {&next[g.at(xm.up, rm.down)], xm.p * (1 - rm.p), 0},
               {&next[g.at(xm.down, rm.up)], (1 - xm.p) * rm.p, 0},
               {&next[g.at(xm.down, rm.down)], (1 - xm.p) * (1 - rm.p), 0}};
  succ[0].ratio = g.stock(i + 1, xm.up, rm.up) / S;
  succ[1].ratio = g.stock(i + 1, xm.up, rm.down) / S;
  succ[2].ratio = g.stock(i + 1, xm.down, rm.up) / S;
  succ[3].ratio = g.stock(i + 1, xm.down, rm.down) / S;

  // Fund values at which a successor's list has a point.
  cand.clear();
  if (i == 0) {
    cand.push(c.DC, 0.0);
  } else {
    const double Fmin = st.nmin[i - 1] * S, Fmax = st.nmax[i - 1] * S;
    cand.push(Fmin, 0.0);
    for (const Succ &sc : succ)
      for (double Fn : sc.l->x) {
        const double F = Fn / sc.ratio - shift;
        if (Fmin < F && F < Fmax) {
          if (cand.last() + 2 >= st.capacity) {
            Fprintf(0, "Endowment tree: a list would exceed %d points\n", st.capacity);
            return MEMORY_ALLOCATION_FAILURE;
          }
          cand.push(F, 0.0);
        }
      }
    cand.push(Fmax, 0.0);
  }
  pl_sort_merge(cand, 1e-7, 1e-8);

  // Survival carries the contract to the next level; death pays the
  // larger of the fund and the guarantee at the end of the step.
  const double G = st.GM[i + 1];
  const std::vector<double> &q = st.q;
  for (std::size_t n = 0; n < cand.x.size(); n++) {
    const double Fs = cand.x[n] + shift;
    double C = 0.0, D = 0.0;
    for (const Succ &sc : succ) {
      const double Fn = Fs * sc.ratio;
      C += sc.p * linear_interpolation(*sc.l, Fn);
      D += sc.p * std::max(Fn, G);
    }
    cand.v[n] = disc * ((1.0 - q[i]) * C + q[i] * D);
    if (i == 0 || premium) cand.v[n] -= c.P;
  }
  pl_chord_thin(cand, st.tol);
  if (c.surrender == 1 && premium) surrender(cand, st.GM[i]);
  out.x.assign(cand.x.begin(), cand.x.end());
  out.v.assign(cand.v.begin(), cand.v.end());
  return 0;
}

}  // namespace

int bscir2d_cgmz_tree(const Bscir2dInputs &mod, const CgmzContract &c, int N, int m, double tol,
                      int capacity, double *price) {
  if (N < 1 || m < 1 || !(c.T > 0)) {
    Fprintf(0, "The endowment tree needs a term of at least one year\n");
    return COMPUTATION_FAILED;
  }
  if (!(std::fabs(mod.rho) < 1.0)) {
    Fprintf(0, "The endowment tree needs |Correlation| below 1\n");
    return COMPUTATION_FAILED;
  }
  const double dt = c.T / N, h = std::sqrt(dt);
  std::vector<double> q;
  if (const int err = level_mortality(c, N, m, dt, &q)) return err;
  const long long side = static_cast<long long>(N) + 1;
  // Rate lattice (value, rate, drift, probability, two indices) and the two
  // levels of lists.
  if (const int status = quorvel_check_budget(quorvel_size_product(
          {side, side, static_cast<long long>(6 * sizeof(double) + 2 * sizeof(PlList))})))
    return status;

  return quorvel_guard([&]() -> int {
    const CgmzLattice g = cgmz_lattice(mod, h, side);
    const std::size_t cells = static_cast<std::size_t>(side * side);
    const RateLattice rl = rate_lattice(g, N, dt);
    // Fund units held after each step, and the guarantee.
    std::vector<double> nmin, nmax;
    fund_units(g, c, N, m, nmin, nmax);
    const std::vector<double> GM = bscir2d_cgmz_guarantee(N, m, dt, c.DC, c.g);
    std::vector<PlList> next(cells), cur(cells);
    maturity_lists(g, N, nmin[N - 1], nmax[N - 1], GM[N], next);

    const CgmzStep st{g, c, rl, q, nmin, nmax, GM, m, capacity, dt, tol};
    PlList cand;
    for (int i = N - 1; i >= 0; i--) {
      for (int j = 0; j <= i; j++)
        for (int k = 0; k <= i; k++)
          if (const int err = node_list(st, i, j, k, next, cand, cur[g.at(j, k)])) return err;
      std::swap(next, cur);
    }
    *price = next[0].v[0];
    return quorvel_finite({*price});
  });
}

int CALC_BSCIR2D_STDa_TR_cgmz(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bscir2dInputs m = bscir2d_model_inputs(Mod);
  if (const int status = bscir2d_admissible(m)) return status;
  CgmzContract c;
  c.surrender = kStdaExercise(opt);
  c.T = kStdaMaturity(opt) - m.t0;
  c.DC = kStdaDeemedContribution(opt);
  c.P = kStdaPremium(opt);
  c.g = kStdaMinimumGuaranteed(opt);
  const double age = std::trunc(kStdaInitialAge(opt));
  if (!(c.T >= 1.0)) {
    Fprintf(0, "The endowment tree needs a term of at least one year\n");
    return COMPUTATION_FAILED;
  }
  if (!(age >= 0 && age < CGMZ_MORTALITY_AGES)) {
    Fprintf(0, "The mortality table does not cover the ages of the contract\n");
    return COMPUTATION_FAILED;
  }
  c.age = static_cast<int>(age);
  if (const int status = bscir2d_cgmz_read_survivors(kStdaMortalityData(opt), &c.l)) return status;
  int steps = kStepsBetween(met->Par);
  // Fewer than 5 steps a year leave the contract over 5% off (3 steps 13%
  // low at the defaults; 5 steps 3.8% low there and 4.9% at a current rate
  // of 0.03).
  if (const int st =
          quorvel_count_range_check("TR_CGMZ", "Step Numbers between Monitoring Dates", steps, 5,
                                    1000000, "(fewer steps a year leave the price over 5% off)");
      st != 0)
    return st;
  if (c.T * steps > 1e6) return quorvel_check_budget(static_cast<std::size_t>(-1));
  const int N = bscir2d_cgmz_steps(m, c.T, &steps);
  return bscir2d_cgmz_tree(m, c, N, steps, kTolerance(met->Par), CGMZ_LIST_CAPACITY,
                           &kResultCgmzPrice(met->Res));
}

static constexpr QuorvelAccepts BSCIR2D_STDa_TR_cgmz_accepts =
    quorvel_accepts({"EquityLinkedSurrenderEndowment"});

PricingMethod BSCIR2D_STDa_TR_cgmz = quorvel_method(
    "TR_CGMZ", kParams, CALC_BSCIR2D_STDa_TR_cgmz, kResults,
    quorvel_chk_accepts<BSCIR2D_STDa_TR_cgmz_accepts>, CHK_tree, quorvel_method_init<kParams>);
