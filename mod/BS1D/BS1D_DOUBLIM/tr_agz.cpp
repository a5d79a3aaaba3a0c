// Two-step double knock-out put (limits that change once, at
// "DateBetween0andMaturity"), European or American, on a binomial lattice
// rebuilt for each period so that both of its limits lie on rows of nodes;
// the periods are joined by polynomial interpolation in the price.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

enum Param { STEP_NUMBER, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 1600)});
static_assert(kParams.n == NPAR);
constexpr auto kStepNumber = quorvel_param<int>(kParams, STEP_NUMBER, "StepNumber");

// Most nodes per row and rows per period the lattice may use.
constexpr double AGZ_MAX_NODES = 1e7;

// Interpolates in price on `count` nodes of a row starting at `first`,
// clamped into the row's nodes 0..size-1.
int interpolate(const std::vector<double> &price, const std::vector<double> &value, int size,
                int first, int count, double x, double *y) {
  count = std::min(count, size);
  first = std::clamp(first, 0, size - count);
  double dy = 0;
  if (neville_interpolation(price.data() + first, value.data() + first, count, x, y, &dy) == 0)
    return 0;
  Fprintf(0, "Error in routine polint\n");
  return 1;
}

struct Period {
  double D, lo, up;  // length, limits
};

// Row 0 of a period: log prices relative to ln S and values.
struct Row {
  std::vector<double> g, v, price;
  int n = 0;  // the period's n (an even row has n + 1 nodes, an odd one n)
  int size() const { return static_cast<int>(v.size()); }
};

struct Lattice {
  int n = 0;
  long m = 0;
  double dt = 0, dx = 0;
};

int lattice(const Period &P, double sigma, int N, Lattice *lat) {
  const double width = std::log(P.up / P.lo);
  const double n = std::ceil(width / (2 * sigma * std::sqrt(P.D / N)));
  const double dt = std::pow(width / (2 * n * sigma), 2);
  const double m = std::floor(P.D / dt);
  if (!(n >= 1) || n > AGZ_MAX_NODES || !(m >= 0) || m > AGZ_MAX_NODES) {
    Fprintf(0,
            "TR_AGZ: StepNumber %d gives a period a lattice of %g nodes a row and %g rows, more "
            "than the %g the method takes; a smaller StepNumber\n",
            N, n, m, AGZ_MAX_NODES);
    return COMPUTATION_FAILED;
  }
  lat->n = static_cast<int>(n);
  lat->dt = dt;
  lat->m = static_cast<long>(m);
  lat->dx = sigma * std::sqrt(lat->dt);
  return 0;
}

// The two periods: up to the change date with the first limits, after it
// with the second. A change date outside (t, T) leaves one period with the
// limits in force over the whole remaining life. 0, or COMPUTATION_FAILED
// after a message when a period's limits are not ordered and positive.
int agz_periods(const Bs1dDoublimInputs &in, const VAR *opt, Period *first_out,
                Period *second_out) {
  const VAR *lo = in.lower->Par, *up = in.upper->Par;
  const double T1 = kDoublimStepDate(opt) - in.t, T = in.T;
  Period first{T1, kDoublimLowerLimitLevel(lo), kDoublimUpperLimitLevel(up)};
  Period second{T - T1, kDoublimLowerLimitLevel2(lo), kDoublimUpperLimitLevel2(up)};
  if (T1 <= 0) {
    second.D = T;
    first.D = 0;
  } else if (T1 >= T) {
    second = {T, first.lo, first.up};
    first.D = 0;
  }
  for (const Period &p : {first, second})
    if (!(p.lo > 0 && p.up > p.lo) || !std::isfinite(p.up)) {
      Fprintf(0, "TR_AGZ: each lower limit must be positive and below its upper limit (%g, %g)\n",
              p.lo, p.up);
      return COMPUTATION_FAILED;
    }
  *first_out = first;
  *second_out = second;
  return 0;
}

// What the backward inductions share: the option, the spot and rates, the
// rebate R paid on a knock-out of a European option.
struct AgzOption {
  const Bs1dDoublimInputs &in;
  double S, r, q, R;
  bool american;

  double payoff(double s) const { return in.payoff->Compute(in.payoff->Par, s); }
  // The value on a limit: the exercise value (American) or the rebate.
  double limit_value(double g) const { return american ? payoff(S * std::exp(g)) : R; }
};

// Backward induction over one period whose last row is given by `last(g)`
// for its limit-free nodes; fills row 0. 0 or NEGATIVE_PROBABILITY after a
// message.
template <class Last>
int solve_period(const AgzOption &o, const Period &P, const Lattice &L, Last &&last, Row *row0) {
  const double S = o.S, r = o.r, q = o.q;
  const bool american = o.american;
  const double p_up =
      (std::exp((r - q) * L.dt) - std::exp(-L.dx)) / (std::exp(L.dx) - std::exp(-L.dx));
  if (!(p_up >= 0 && p_up <= 1)) {
    Fprintf(0,
            "TR_AGZ: the lattice's up probability %g lies outside [0, 1] (rates large "
            "against the volatility over a step); a larger StepNumber\n",
            p_up);
    return NEGATIVE_PROBABILITY;
  }
  const double disc = std::exp(-r * L.dt), wu = p_up * disc, wd = (1 - p_up) * disc;
  const double base = std::log(P.lo / S);
  const int n = L.n;
  auto logp = [&](bool even, int j) { return base + (even ? 2 * j : 2 * j + 1) * L.dx; };
  std::vector<double> V(n + 1), W(n + 1);
  // Row m (even).
  for (int j = 0; j <= n; j++) {
    const double g = logp(true, j);
    V[j] = (j == 0 || j == n) ? o.limit_value(g) : last(g);
  }
  bool even = true;
  for (long i = L.m - 1; i >= 0; i--) {
    even = !even;
    if (!even) {
      for (int j = 0; j <= n - 1; j++) {
        double v = wd * V[j] + wu * V[j + 1];
        if (american) v = std::max(v, o.payoff(S * std::exp(logp(false, j))));
        W[j] = v;
      }
    } else {
      W[0] = o.limit_value(logp(true, 0));
      W[n] = o.limit_value(logp(true, n));
      for (int j = 1; j <= n - 1; j++) {
        double v = wd * V[j - 1] + wu * V[j];
        if (american) v = std::max(v, o.payoff(S * std::exp(logp(true, j))));
        W[j] = v;
      }
    }
    std::swap(V, W);
  }
  const int size = even ? n + 1 : n;
  row0->n = n;
  row0->g.resize(size);
  row0->v.assign(V.begin(), V.begin() + size);
  row0->price.resize(size);
  for (int j = 0; j < size; j++) {
    row0->g[j] = logp(even, j);
    row0->price[j] = S * std::exp(row0->g[j]);
  }
  return 0;
}

// The first period's last row from the second period's row 0: a node
// outside the second period's limits is knocked out at the change date; the
// others take the value of that row interpolated on its first n nodes.
// failed is set when an interpolation fails.
struct Seam {
  const AgzOption &o;
  const Row &next;
  double glo, gup;
  int &failed;

  double operator()(double g) const {
    if (g <= glo || g >= gup) return o.american ? o.payoff(o.S * std::exp(g)) : o.R;
    const int avail = std::min(next.n, next.size());
    int k = avail - 1;
    for (int j = 0; j < avail; j++)
      if (next.g[j] > g) {
        k = j;
        break;
      }
    int start = k - 1, count = 4;
    if (k >= avail - 2) {
      start = avail - 3;
      count = 3;
    }
    double y = 0;
    if (interpolate(next.price, next.v, avail, start, count, o.S * std::exp(g), &y) != 0)
      failed = 1;
    return y;
  }
};

// The value at the spot from row 0: interpolated on four nodes around the
// first node at or above it. 0 or COMPUTATION_FAILED.
int value_at_spot(const Row &row, double S, double *value) {
  int H = row.n - 1;
  for (int j = 0; j <= std::min(row.n - 2, row.size() - 1); j++)
    if (row.g[j] >= 0) {
      H = j;
      break;
    }
  if (interpolate(row.price, row.v, row.size(), H - 1, 4, S, value) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_TR_AGZ(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const int N = kStepNumber(met->Par);
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  const double S = in.S, sigma = in.sigma;
  if (!(sigma > 0 && in.T > 0 && S > 0) || !std::isfinite(S * sigma * in.T)) {
    Fprintf(0,
            "TR_AGZ: the spot, the volatility and the time to maturity must be positive and "
            "finite\n");
    return COMPUTATION_FAILED;
  }
  const AgzOption o{in, S, in.r, in.q, in.rebate->Compute(in.rebate->Par, 0), in.american != 0};
  Period first, second;
  if (const int e = agz_periods(in, opt, &first, &second)) return e;

  // A spot outside the limits in force now has been knocked out.
  const Period &now = first.D > 0 ? first : second;
  if (S <= now.lo || S >= now.up) {
    kResPrice(met->Res) = o.american ? o.payoff(S) : o.R;
    return 0;
  }
  Lattice l2, l1;
  if (const int e = lattice(second, sigma, N, &l2)) return e;
  if (first.D > 0)
    if (const int e = lattice(first, sigma, N, &l1)) return e;
  const int width = std::max(l1.n, l2.n) + 1;
  if (const int e = bs1d_tree_budget(width, 8)) return e;

  return quorvel_guard([&]() -> int {
    Row second_row0;
    auto terminal = [&](double g) { return o.payoff(S * std::exp(g)); };
    if (const int e = solve_period(o, second, l2, terminal, &second_row0)) return e;
    const Row *priced = &second_row0;
    Row first_row0;
    if (first.D > 0) {
      int failed = 0;
      const Seam seam{o, second_row0, std::log(second.lo / S) + 1e-4,
                      std::log(second.up / S) - 1e-4, failed};
      if (const int e = solve_period(o, first, l1, seam, &first_row0)) return e;
      if (failed) return COMPUTATION_FAILED;  // reason printed by the callee (interpolate)
      priced = &first_row0;
    }
    double value = 0;
    if (const int e = value_at_spot(*priced, S, &value)) return e;
    if (const int e = quorvel_finite({value})) return e;
    kResPrice(met->Res) = value;
    return 0;
  });
}

static constexpr QuorvelAccepts BS1D_DOUBLIM_TR_AGZ_accepts =
    quorvel_accepts({"TwoDoubleStepPutOutEuro", "TwoDoubleStepPutOutAmer"});

PricingMethod BS1D_DOUBLIM_TR_AGZ = quorvel_method(
    "TR_AGZ", kParams, CALC_BS1D_DOUBLIM_TR_AGZ, quorvel_list({quorvel_result("Price")}),
    quorvel_chk_accepts<BS1D_DOUBLIM_TR_AGZ_accepts>, CHK_tree, quorvel_method_init<kParams>);
