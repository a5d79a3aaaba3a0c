// Index units that hedge each CDO tranche against the next default, at a
// given date and number of defaults, when the number of defaults is a
// pure-birth chain whose per-name intensity grows with the excess of
// defaults over those expected from a fixed spread. Transition laws come
// from the exponential of the integrated generator on a quarterly grid
// divided into sixteenths of a year; the index is valued as a credit
// default swap on one representative name (default density, quarterly
// premiums with the premium accrued at default) and the tranche from its
// expected loss. The hedge ratio is the jump of the tranche value at the
// next default over the jump of the index value. The index quantities do not
// depend on the tranche and are computed once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/math/credit/contagion_chain.h"
#include "common/memory_budget.h"
#include "common/payoff.h"
#include "kova/kova_quadrature.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "mod/COPULA/stdndc_option_slots.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

// The intensity: base 0.005 x 0.8591, contagion scale and steepness, and the
// spread that anchors the expected number of defaults.
constexpr double kBaseRate = 0.005;
constexpr double kBaseFactor = 0.8591;
constexpr double kAnchorSpread = 0.0026;
constexpr double kContagionScale = 0.18803;
constexpr double kContagionSteepness = 22.125;
// Tolerances of the integrated intensities.
constexpr double kIntegralAbs = 1e-9;
constexpr double kIntegralRel = 1e-10;
// Premiums are paid quarterly; the fine grid divides each quarter in four.
constexpr double kQuarter = 0.25;
constexpr double kFineStep = 0.0625;
// The equity tranche: upfront running spread, the bound that marks it in
// the premium leg and the upper point of its current-state value.
constexpr double kEquitySpread = 0.05;
constexpr double kEquityMark = 0.001;
constexpr double kEquityUpper = 0.03;
// Quarterly dates beyond which the fine-grid laws would take hours (a
// hundred years: about half a minute at 125 names).
constexpr double kMaxQuarters = 401;

// The intensity record.
struct Intensity {
  double r, base;
  int n;
  double anchor, R, factor, scale, steepness;
};

// The record of the intensity function: the model and the current number
// of defaults k.
struct IntensityAt {
  const Intensity *c;
  int k;
};

double h_exp(double u, void *p) {
  const IntensityAt &a = *static_cast<const IntensityAt *>(p);
  const Intensity &c = *a.c;
  const double expected = c.n * (1.0 - std::exp(-c.anchor * u / (1.0 - c.R)));
  return c.base * c.factor +
         (c.scale / c.steepness) *
             (std::exp(c.steepness * std::max(a.k - expected, 0.0) / c.n) - 1.0);
}

// The quarterly dates q_0 .. q_{Q-1} and the index of the last one not after
// s (0 when q_1 is after s).
struct Quarters {
  std::vector<double> q;
  int last_before(double s) const {
    int K = 0;
    for (int j = 1; j < static_cast<int>(q.size()); j++)
      if (q[j] <= s) K = j;
    return K;
  }
};

// The dates of v after s with the midpoints between them, from s; the last
// one replaced by T.
std::vector<double> refine(const std::vector<double> &v, double s, double T) {
  int K = 0;
  for (int j = 1; j < static_cast<int>(v.size()); j++)
    if (v[j] <= s) K = j;
  std::vector<double> out{s};
  for (int j = K + 1; j < static_cast<int>(v.size()); j++) {
    out.push_back(0.5 * (out.back() + v[j]));
    out.push_back(v[j]);
  }
  out.back() = T;
  return out;
}

// The fine grid from s: two refinements of the quarterly dates.
std::vector<double> fine_grid(const Quarters &Q, double s, double T) {
  return refine(refine(Q.q, s, T), s, T);
}

// The transition laws from l defaults at t_s to every time of a fine grid
// and the default density of one name on it.
struct Transition {
  std::vector<double> grid;
  int l = 0;
  double ts = 0.0;
  std::vector<std::vector<double>> P;  // P[i][a]: l + a defaults at grid[i]
  std::vector<double> density;
};

// The laws are carried from one grid time to the next, each step by the
// exponential of the generator integrated over the step (at most a
// sixteenth of a year). The intensity with k defaults moves in time
// differently for each k, so the generators at two times do not commute:
// the exponential of the generator integrated from t_s over a long span is
// not the chain's law (tranche expected losses off by tens of per cent at
// a few years). The transitions step together over the union of their
// grids: the chains started higher up are sub-chains of the others, so one
// exponential of the integrated generator serves them all.
int build_proba_M(const std::vector<Transition *> &trs, const Intensity &c) {
  const int n = c.n;
  std::vector<double> times;
  for (Transition *tr : trs) times.insert(times.end(), tr->grid.begin(), tr->grid.end());
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  std::vector<std::vector<double>> law(trs.size());
  std::vector<size_t> next(trs.size(), 1);
  for (size_t p = 0; p < trs.size(); p++) {
    Transition *tr = trs[p];
    law[p].assign(n - tr->l + 1, 0.0);
    law[p][0] = 1.0;
    tr->P.assign(tr->grid.size(), {});
    tr->P[0] = law[p];
  }
  std::vector<double> rates(n);
  for (size_t u = 1; u < times.size(); u++) {
    const double u0 = times[u - 1], u1 = times[u];
    std::vector<std::vector<double> *> active;
    std::vector<size_t> which;
    int lowest = n;
    for (size_t p = 0; p < trs.size(); p++)
      if (trs[p]->ts <= u0 && next[p] < trs[p]->grid.size()) {
        active.push_back(&law[p]);
        which.push_back(p);
        lowest = std::min(lowest, trs[p]->l);
      }
    if (active.empty()) continue;
    std::fill(rates.begin(), rates.end(), 0.0);
    for (int k = lowest; k < n; k++) {
      IntensityAt at{&c, k};
      const KovaFunc F{h_exp, &at};
      double I = 0.0, err = 0.0;
      int neval = 0;
      kova_integration_GK(&F, u0, u1, kIntegralAbs, kIntegralRel, &I, &err, &neval);
      rates[k] = (n - k) * I;
    }
    if (int err = birth_chain_steps(rates, active)) return err;
    for (size_t p : which)
      if (trs[p]->grid[next[p]] == u1) trs[p]->P[next[p]++] = law[p];
  }
  for (size_t p = 0; p < trs.size(); p++)
    if (next[p] != trs[p]->grid.size()) {
      Fprintf(0, "Hedging_FreyBackhaus: the transition law %zu reached %zu of its %zu grid times\n",
              p, next[p], trs[p]->grid.size());
      return COMPUTATION_FAILED;
    }
  return QUORVEL_OK;
}

void densite_tau(Transition *tr, const Intensity &c) {
  const int n = c.n;
  tr->density.assign(tr->grid.size(), 0.0);
  for (size_t i = 0; i < tr->grid.size(); i++) {
    double f = 0.0;
    for (int k = tr->l; k < n; k++) {
      IntensityAt at{&c, k};
      f += (n - k) * h_exp(tr->grid[i], &at) * tr->P[i][k - tr->l];
    }
    tr->density[i] = f / n;
  }
}

int build_transitions(const std::vector<Transition *> &trs, const Intensity &c) {
  if (int err = build_proba_M(trs, c)) return err;
  for (Transition *tr : trs) densite_tau(tr, c);
  return QUORVEL_OK;
}

// Simpson's rule over the fine grid: the first quarter with its own step,
// the others with the step of a sixteenth.
double fine_simpson(const std::vector<double> &g, const std::vector<double> &v) {
  const int N = static_cast<int>(g.size());
  double s = (g[4] - g[0]) / 12.0 * (v[0] + 4.0 * v[1] + 2.0 * v[2] + 4.0 * v[3] + v[4]);
  if (N == 5) return s;
  double rest = v[4] + v[N - 1];
  for (int b = 5; b < N - 1; b++) rest += ((b - 4) % 2 == 1 ? 4.0 : 2.0) * v[b];
  return s + rest / 48.0;
}

double accrual_fraction(int b) { return (b % 4) * kFineStep; }

// The index legs per name from the transition tr.
double default_leg_CDS(const Transition &tr, const Intensity &c) {
  std::vector<double> v(tr.grid.size());
  for (size_t b = 0; b < v.size(); b++)
    v[b] = std::exp(-c.r * (tr.grid[b] - tr.ts)) * tr.density[b];
  return (1.0 - c.R) * fine_simpson(tr.grid, v);
}

double premium_leg_CDS(const Transition &tr, const Intensity &c, const Quarters &Q) {
  const std::vector<double> &g = tr.grid, &f = tr.density;
  std::vector<double> v(g.size());
  for (size_t b = 0; b < v.size(); b++)
    v[b] = std::exp(-c.r * (g[b] - tr.ts)) * f[b] * accrual_fraction(static_cast<int>(b));
  const double accrual = fine_simpson(g, v);
  const int K = Q.last_before(tr.ts);
  const int nq = static_cast<int>(Q.q.size());
  // Default probabilities by the quarterly dates after t_s.
  std::vector<double> F(nq - K - 1);
  F[0] = (f[0] + f[3]) * (Q.q[K + 1] - tr.ts) / 2.0;
  for (int j = 0; j + 1 < static_cast<int>(F.size()); j++)
    F[j + 1] = F[j] + (Q.q[K + 2 + j] - Q.q[K + 1 + j]) * f[4 * j + 6];
  double coupons = 0.0;
  for (int j = K + 1; j < nq; j++)
    coupons += kQuarter * std::exp(-c.r * (Q.q[j] - tr.ts)) * (1.0 - F[j - K - 1]);
  return accrual + coupons;
}

// The tranche loss of [A, B] with k defaults, in units of one name.
double TL(int k, const Intensity &c, double A, double B) {
  const double loss = k * (1.0 - c.R);
  return std::max(loss - c.n * A, 0.0) - std::max(loss - c.n * B, 0.0);
}

// w_b: the expected tranche loss at each fine-grid time.
std::vector<double> expected_tranche_loss(const Transition &tr, const Intensity &c, double A,
                                          double B) {
  std::vector<double> w(tr.grid.size(), 0.0);
  for (size_t b = 0; b < w.size(); b++)
    for (int k = tr.l; k <= c.n; k++) w[b] += TL(k, c, A, B) * tr.P[b][k - tr.l];
  return w;
}

double default_leg(const Transition &tr, const Intensity &c, double A, double B) {
  const std::vector<double> &g = tr.grid;
  const std::vector<double> w = expected_tranche_loss(tr, c, A, B);
  const int N = static_cast<int>(g.size());
  double s = (g[1] - tr.ts) * std::exp(-c.r * (g[1] - tr.ts)) * w[1];
  for (int m = 2; m <= N - 3; m += 2)
    s += (g[m + 1] - g[m - 1]) * std::exp(-c.r * (g[m] - tr.ts)) * w[m];
  return std::exp(-c.r * (g[N - 1] - tr.ts)) * w[N - 1] + c.r * s - TL(tr.l, c, A, B);
}

double premium_leg(const Transition &tr, const Intensity &c, const Quarters &Q, double A,
                   double B) {
  const std::vector<double> &g = tr.grid;
  const std::vector<double> w = expected_tranche_loss(tr, c, A, B);
  const int K = Q.last_before(tr.ts);
  const int nq = static_cast<int>(Q.q.size());
  const int N = static_cast<int>(g.size());
  const int n = c.n, l = tr.l;
  double leg = A <= kEquityMark ? kEquitySpread * n * (B - A) : 0.0;
  std::vector<double> coupon_discount(nq, 0.0);
  for (int j = K + 1; j < nq; j++) {
    coupon_discount[j] = kQuarter * std::exp(-c.r * (Q.q[j] - tr.ts));
    leg += coupon_discount[j] * (n * (B - A) - w[4 * (j - K)]);
  }
  // The premium accrued at defaults, by parts: Z[b] is the probability of
  // at least i defaults at g_b, summed down from n.
  std::vector<double> Z(N, 0.0), u(N);
  for (int i = n; i >= 1; i--) {
    for (int b = 0; b < N; b++) Z[b] = i <= l ? 1.0 : Z[b] + tr.P[b][i - l];
    const double jump = TL(i, c, A, B) - TL(i - 1, c, A, B);
    if (jump == 0.0) continue;
    double C = 0.0;
    for (int j = K + 1; j < nq; j++) C += coupon_discount[j] * Z[4 * (j - K)];
    for (int b = 0; b < N; b++)
      u[b] = (1.0 - c.r * accrual_fraction(b)) * std::exp(-c.r * (g[b] - tr.ts)) * Z[b];
    leg += jump * (C - fine_simpson(g, u));
  }
  return leg;
}

}  // namespace

std::vector<double> frey_backhaus_fine_grid(double T, double s) {
  Quarters Q;
  for (int j = 0; j < static_cast<int>(std::trunc(4.0 * T + 1.0)); j++) Q.q.push_back(kQuarter * j);
  return fine_grid(Q, s, T);
}

int CALC_DYNAMIC_STDNDc_Hedging_FreyBackhaus(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdndcMaturity(opt);
  const KovaVect *points = kStdndcTranches(opt);
  const double t0 = kStdndcDate(opt);
  const int k0 = kStdndcDefaults(opt);
  const int n = kDynamicCompanies(mod);
  const double r = kDynamicInterest(mod);
  const double R = kDynamicRecovery(mod);
  const char *name = "Hedging_FreyBackhaus";
  if (int err = cdo_tranches_check(name, points)) return err;
  // The premiums are quarterly: another coupon frequency would be left out
  // without a word.
  const int per_year = kStdndcCoupons(opt);
  if (per_year != 4) {
    Fprintf(0,
            "%s: the premiums are paid quarterly; the option's Number of coupon payments per year "
            "must be 4, not %d\n",
            name, per_year);
    return COMPUTATION_FAILED;
  }
  const double quarters = std::trunc(4.0 * T + 1.0);
  if (!(quarters >= 2.0 && quarters <= kMaxQuarters)) {
    Fprintf(0, "%s: the maturity must hold 1 to %g quarterly dates; %g years do not\n", name,
            kMaxQuarters - 1, T);
    return COMPUTATION_FAILED;
  }
  Quarters Q;
  for (int j = 0; j < static_cast<int>(quarters); j++) Q.q.push_back(kQuarter * j);
  // The fine grid from the current date needs a quarterly date after it.
  if (!(t0 >= 0.0 && t0 < Q.q.back())) {
    Fprintf(0, "%s: the current date must lie in [0, %g), before the last quarterly date\n", name,
            Q.q.back());
    return COMPUTATION_FAILED;
  }
  if (k0 < 0 || k0 + 1 > n) {
    Fprintf(0, "%s: the defaults at the current date must lie in 0 .. %d\n", name, n - 1);
    return COMPUTATION_FAILED;
  }
  if (int err = contagion_check_budget(n)) return err;
  // The three transition laws on fine grids of at most 4 (Q - 1) + 1 times.
  if (int err = quorvel_check_budget(
          quorvel_size_product({3, 4 * static_cast<long long>(quarters), n + 1LL,
                                static_cast<long long>(sizeof(double))})))
    return err;
  const int m = points->size - 1;
  if (int err = cdo_tranche_prices_resize(&kDynamicHedgeDelta(met->Res), m)) return err;
  KovaVect *delta = kDynamicHedgeDelta(met->Res);
  return quorvel_guard([&]() -> int {
    const Intensity c{
        r, kBaseRate, n, kAnchorSpread, R, kBaseFactor, kContagionScale, kContagionSteepness};
    Transition P1, P0, P00;
    P1.grid = P0.grid = fine_grid(Q, t0, T);
    P00.grid = fine_grid(Q, 0.0, T);
    P1.l = k0 + 1;
    P0.l = k0;
    P00.l = 0;
    P1.ts = P0.ts = t0;
    if (int err = build_transitions({&P1, &P0, &P00}, c)) return err;
    // The index: par spread at 0, values per name at t0 and the jump at the
    // next default.
    const double s0 = default_leg_CDS(P00, c) / premium_leg_CDS(P00, c, Q);
    const double V0 = default_leg_CDS(P0, c) - s0 * premium_leg_CDS(P0, c, Q);
    const double V1 = default_leg_CDS(P1, c) - s0 * premium_leg_CDS(P1, c, Q);
    const double index_jump = (n - k0 - 1) * (V1 - V0) - V0 + (1.0 - R);
    const double accrued = (t0 - Q.q[Q.last_before(t0)]) * s0;
    for (int j = 0; j < m; j++) {
      const double A = points->array[j], B = points->array[j + 1];
      double s = default_leg(P00, c, A, B) / premium_leg(P00, c, Q, A, B);
      if (A == 0.0) s += kEquitySpread;
      const double Bc = A == 0.0 ? kEquityUpper : B;
      const double W0 = s * premium_leg(P0, c, Q, A, Bc) - default_leg(P0, c, A, Bc);
      const double W1 = s * premium_leg(P1, c, Q, A, Bc) - default_leg(P1, c, A, Bc);
      delta->array[j] =
          -10000.0 * (W1 - W0 - (TL(k0 + 1, c, A, B) - TL(k0, c, A, B))) / (index_jump - accrued);
      if (int err = quorvel_finite({delta->array[j]})) return err;
    }
    return QUORVEL_OK;
  });
}

int CHK_OPT_DYNAMIC_STDNDc_Hedging_FreyBackhaus(Option *opt, Model *) {
  return DYNAMIC_STDNDc_cdo_hedging(opt);
}

PricingMethod DYNAMIC_STDNDc_Hedging_FreyBackhaus =
    quorvel_method("Hedging_FreyBackhaus", quorvel_no_params,
                   CALC_DYNAMIC_STDNDc_Hedging_FreyBackhaus, DYNAMIC_HEDGE_RESULTS,
                   CHK_OPT_DYNAMIC_STDNDc_Hedging_FreyBackhaus, CHK_ok, DYNAMIC_STDNDc_Init);
