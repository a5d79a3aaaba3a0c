// The pricing record LRSHJM1D_STDi: its method table in menu order, the date
// check, and the tree roll-back and price reading its methods share.
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "common/error_msg.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

// Dates closer than this (per year of date) to a grid date are on it.
constexpr double kDateRounding = 1e-9;

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

double time_at(const Lrs1dTree *t, int i) { return t->tree.t->array[i]; }

double root_y(const Lrs1dTree *t) {
  const double dt0 = time_at(t, 1) - time_at(t, 0);
  return r_to_y(t->params, -std::log(BondPrice(t->zc, time_at(t, 1))) / dt0);
}

// The value at node (J, j) for the path variable x: piecewise linear
// between the node's phi slots (sorted), held at the end values outside
// them. A convex combination of the slot values, so that rolling back
// through many levels cannot amplify them; the three-point polynomial
// through slots whose phi values nearly coincide does (at 800 steps a bond
// came out near -1e67). The weights: at most two slots (their indices in
// the level's vector) and their shares.
struct SlotWeights {
  int n = 0;
  int index[2] = {0, 0};
  double weight[2] = {0.0, 0.0};
};

SlotWeights phi_weights(const Lrs1dTree *t, int J, int j, double x) {
  const int slots = number_phi_in_box(J, j);
  double phi[3] = {0.0, 0.0, 0.0};
  int idx[3] = {0, 0, 0};
  for (int k = 0; k < slots; k++) {
    phi[k] = phi_value(&t->tree, J, j, k);
    idx[k] = index_tree(J, j, k);
  }
  // Insertion sort of at most three slots by phi.
  for (int k = 1; k < slots; k++)
    for (int l = k; l > 0 && phi[l] < phi[l - 1]; l--) {
      std::swap(phi[l], phi[l - 1]);
      std::swap(idx[l], idx[l - 1]);
    }
  SlotWeights s;
  s.n = 1;
  s.weight[0] = 1.0;
  if (!(x > phi[0])) {
    s.index[0] = idx[0];
    return s;
  }
  for (int k = 1; k < slots; k++)
    if (x <= phi[k]) {
      const double w = (x - phi[k - 1]) / (phi[k] - phi[k - 1]);
      s.n = 2;
      s.index[0] = idx[k - 1];
      s.index[1] = idx[k];
      s.weight[0] = 1.0 - w;
      s.weight[1] = w;
      return s;
    }
  s.index[0] = idx[slots - 1];
  return s;
}

// A strong upward drift (far from the centre of the tree) leaves the down
// branch a negative weight; the roll-back would then no longer be an
// average and the values of those nodes grow level after level, reaching
// the centre at fine grids (a 4-year bond off by 1e-3 at 800 steps). The
// weight goes to the up branch instead.
void keep_convex(double p[3]) {
  if (p[2] < 0.0) {
    p[0] += p[2];
    p[2] = 0.0;
  }
}

// The branches of every slot of level I >= 1 to level I + 1: f(slot index,
// r, phi, pr, w) with the slot's short rate r and path variable phi, its
// three branch probabilities pr and, per branch b, the weights w[b] of the
// slots of node (I + 1, j + b) that the successor's path variable falls
// between.
template <class F>
void for_each_slot(const Lrs1dTree *t, int I, F &&f) {
  const double sigma = t->params[0], gamma = t->params[1], kappa = t->params[2],
               lambda = t->params[3];
  const double tI = time_at(t, I), dt = time_at(t, I + 1) - tI, sqrtdt = std::sqrt(dt);
  const double shift = lrs1d_shift(t, I);
  double pr[3];
  KovaVect p = kova_vect_wrap_array(pr, 3);
  SlotWeights w[3];
  for (int j = 0; j <= 2 * I; j++) {
    const double y = lrs1d_node_y(t, I, j), r = y_to_r(t->params, y);
    const double var = sigma * sigma * std::pow(r, 2.0 * gamma) * dt;
    for (int k = 0; k < number_phi_in_box(I, j); k++) {
      const double phi = phi_value(&t->tree, I, j, k);
      const double next = (1.0 - 2.0 * kappa * dt) * phi + var;
      probabilities_shifted(t->params, t->zc, &p, tI, y, phi, lambda, sqrtdt, shift);
      keep_convex(pr);
      for (int b = 0; b < 3; b++) w[b] = phi_weights(t, I + 1, j + b, next);
      f(index_tree(I, j, k), r, phi, pr, w);
    }
  }
}

// One level back: in holds level J, out receives level J - 1 >= 1.
int roll_level(Lrs1dTree *t, KovaVect *out, const KovaVect *in, int J, double T,
               const NumFunc_1 *payoff, int american) {
  const int I = J - 1;
  const double kappa = t->params[2];
  const double tI = time_at(t, I), dt = time_at(t, J) - tI;
  const double shift = lrs1d_shift(t, I);
  if (kova_vect_resize(out, 6 * I - 3) != 0) return MEMORY_ALLOCATION_FAILURE;
  for_each_slot(t, I, [&](int slot, double r, double phi, const double *pr, const SlotWeights *w) {
    double v = 0.0;
    for (int b = 0; b < 3; b++)
      for (int l = 0; l < w[b].n; l++) v += pr[b] * w[b].weight[l] * in->array[w[b].index[l]];
    v *= std::exp(-(r + shift) * dt);
    if (american != 0)
      v = std::fmax(v, evaluate(*payoff, cf_lrs1d_zcb(t->zc, tI, r + shift, phi, kappa, T)));
    out->array[slot] = v;
  });
  return 0;
}

// The root's short rate -ln P(t_1) / t_1 (which reprices P(t_1)) and its
// three branch probabilities to level 1.
double root_branches(const Lrs1dTree *t, double pr[3]) {
  const double dt0 = time_at(t, 1) - time_at(t, 0);
  KovaVect p = kova_vect_wrap_array(pr, 3);
  probabilities(t->params, t->zc, &p, time_at(t, 0), root_y(t), 0.0, t->params[3], std::sqrt(dt0));
  return -std::log(BondPrice(t->zc, time_at(t, 1))) / dt0;
}

// Forward induction of the state prices of the slots, through the exact
// transpose of the roll-back: the shift of each level makes the state
// prices of the next level reprice the curve at its date.
int fit_shifts(Lrs1dTree *t) {
  const int N = t->tree.N;
  t->shift.assign(N, 0.0);
  if (N < 2) return 0;
  double pr[3];
  const double r_root = root_branches(t, pr);
  const double dt0 = time_at(t, 1) - time_at(t, 0);
  std::vector<double> Q(3), Qn;
  for (int b = 0; b < 3; b++) Q[index_tree(1, b, 0)] = std::exp(-r_root * dt0) * pr[b];
  for (int I = 1; I < N; I++) {
    const double dt = time_at(t, I + 1) - time_at(t, I);
    double sum = 0.0;
    for (int j = 0; j <= 2 * I; j++) {
      const double r = y_to_r(t->params, lrs1d_node_y(t, I, j));
      const double d = std::exp(-r * dt);
      for (int k = 0; k < number_phi_in_box(I, j); k++) sum += Q[index_tree(I, j, k)] * d;
    }
    const double P = BondPrice(t->zc, time_at(t, I + 1));
    if (!(sum > 0.0) || !std::isfinite(sum) || !(P > 0.0)) {
      Fprintf(2, "The LRS tree could not be fitted to the zero-coupon curve!\n");
      return COMPUTATION_FAILED;
    }
    t->shift[I] = std::log(sum / P) / dt;
    const double adjust = std::exp(-t->shift[I] * dt);
    Qn.assign(6 * (I + 1) - 3, 0.0);
    for_each_slot(t, I, [&](int slot, double r, double, const double *p, const SlotWeights *w) {
      const double q = Q[slot] * std::exp(-r * dt) * adjust;
      for (int b = 0; b < 3; b++)
        for (int l = 0; l < w[b].n; l++) Qn[w[b].index[l]] += q * p[b] * w[b].weight[l];
    });
    Q.swap(Qn);
  }
  return 0;
}

int roll(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, int m, double T, const NumFunc_1 *payoff,
         int american) {
  if (m >= n) return 0;
  if (m < 1 || n > t->tree.N) {
    Fprintf(0, "The tree of %d levels cannot be rolled back from level %d to level %d\n", t->tree.N,
            n, m);
    return COMPUTATION_FAILED;
  }
  for (int J = n; J > m; J--) {
    if (int err = roll_level(t, out, in, J, T, payoff, american)) return err;
    if (kova_vect_resize(in, out->size) != 0) return MEMORY_ALLOCATION_FAILURE;
    kova_vect_clone(in, out);
  }
  return 0;
}

}  // namespace

int LRSHJM1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

Lrs1dInputs lrs1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return {kLrs1dCurrentDate(mod),
          LRSHJM1D_GetYield(mod),
          {kLrs1dSigma(mod), kLrs1dGamma(mod), kLrs1dKappa(mod), kLrs1dLambda(mod)}};
}

int lrs1d_curve(const void *Mod, double horizon, RateCurve *curve) {
  VAR *mod = static_cast<VAR *>(const_cast<void *>(Mod));
  const int key = kLrs1dInitialYieldsCurve(mod);
  return rate_curve(key, LRSHJM1D_GetYield(mod), LRSHJM1D_GetCurve(mod), horizon, true, curve);
}

double cf_lrs1d_zcb(const ZCMarketData *zc, double t, double r, double phi, double kappa,
                    double T) {
  if (t == 0.0) return BondPrice(zc, T);
  const double h = 1e-5 * t;
  const double f = -(std::log(BondPrice(zc, t + h)) - std::log(BondPrice(zc, t - h))) / (2.0 * h);
  const double beta = kappa == 0.0 ? T - t : -std::expm1(-kappa * (T - t)) / kappa;
  return BondPrice(zc, T) / BondPrice(zc, t) * std::exp(beta * (f - r) - beta * beta * phi / 2.0);
}

int lrs1d_grid_refused() {
  Fprintf(2, "No time grid holds these dates!\n");
  return COMPUTATION_FAILED;
}

int lrs1d_tree_build(Lrs1dTree *t) {
  if (int err = SetTreeLRS1D(&t->tree, t->params, t->zc)) return err;
  if (int err = fit_shifts(t)) return err;
  t->V = kova_vect_create(1);
  t->W = kova_vect_create(1);
  if (t->V == nullptr || t->W == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double lrs1d_node_y(const Lrs1dTree *t, int i, int j) {
  const double dy = t->params[3] * std::sqrt(time_at(t, i + 1) - time_at(t, i));
  return root_y(t) + (i - j) * dy;
}

int lrs1d_level(const Lrs1dTree *t, double date) {
  return indiceTimeLRS1D(&t->tree, date - kDateRounding * std::fmax(1.0, std::fabs(date)));
}

int ZCBond_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, int m) {
  return roll(t, out, in, n, m, 0.0, nullptr, 0);
}
int CapFloor_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, int m) {
  return ZCBond_BackwardIterationLRS1D(t, out, in, n, m);
}
int Swaption_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, int m) {
  return ZCBond_BackwardIterationLRS1D(t, out, in, n, m);
}

int ZBO_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, double T, int m,
                               const NumFunc_1 *payoff, int american) {
  return roll(t, out, in, n, m, T, payoff, american);
}

int lrs1d_price_at_t0(Lrs1dTree *t, int n, double t0, double r0, const NumFunc_1 *payoff,
                      int american, double T, double *price) {
  *price = 0.0;
  const int M = lrs1d_level(t, t0);
  if (M > n) {
    Fprintf(0, "The current date %g lies after level %d of the tree\n", t0, n);
    return COMPUTATION_FAILED;
  }
  if (M == 0) {
    // To level 1, then the root by hand; an American option may also be
    // exercised at the origin, where the bond is worth the curve's price.
    if (int err = roll(t, t->W, t->V, n, 1, T, payoff, american)) return err;
    const double dt0 = time_at(t, 1) - time_at(t, 0);
    double pr[3];
    const double r_root = root_branches(t, pr);
    double v = 0.0;
    for (int b = 0; b < 3; b++) v += pr[b] * t->V->array[index_tree(1, b, 0)];
    *price = std::exp(-r_root * dt0) * v;
    if (american != 0) *price = std::fmax(*price, evaluate(*payoff, BondPrice(t->zc, T)));
    return 0;
  }
  if (int err = roll(t, t->W, t->V, n, M, T, payoff, american)) return err;
  const double dy = t->params[3] * std::sqrt(time_at(t, M + 1) - time_at(t, M));
  const double y0 = r_to_y(t->params, r0), yr = root_y(t);
  const double a = std::floor(M - (y0 - yr) / dy);
  const double w = (yr + (M - a) * dy - y0) / dy;
  // Node a lies at or above y0, node a + 1 below it; y0 on the lowest node
  // needs no node below.
  if (!(a >= 0.0) || !(a < 2.0 * M || (a == 2.0 * M && w == 0.0))) {
    std::printf("WARNING : Instantaneous futur spot rate is out of tree\n");
    std::fflush(stdout);
    Fprintf(0, "The short rate %g at the current date lies outside the tree\n", r0);
    return COMPUTATION_FAILED;
  }
  const int ia = static_cast<int>(a);
  const double upper = MeanPrice(&t->tree, M, ia, t->V);
  const double lower = w == 0.0 ? 0.0 : MeanPrice(&t->tree, M, ia + 1, t->V);
  *price = w * lower + (1.0 - w) * upper;
  return 0;
}

int CapFloor_InitialPayoffLRS1D(Lrs1dTree *t, KovaVect *V, StdiPayoff &unit, double s, double u,
                                double K) {
  const int J = lrs1d_level(t, s);
  if (J < 1 || J > t->tree.N) {
    Fprintf(0, "The reset date %g lies outside the tree's levels 1 to %d\n", s, t->tree.N);
    return COMPUTATION_FAILED;
  }
  const double kappa = t->params[2];
  return lrs1d_fill(t, V, J, [&](double r, double phi) {
    return unit((1.0 + (u - s) * K) * cf_lrs1d_zcb(t->zc, s, r, phi, kappa, u));
  });
}

int Swaption_InitialPayoffLRS1D(Lrs1dTree *t, KovaVect *V, StdiPayoff &unit, double delta,
                                double T0, double T, double K) {
  const double periods = std::floor((T - T0) / delta + 0.2);
  if (!(periods <= 1e5)) {
    Fprintf(2, "Too many reset periods (at most 100000)!\n");
    return COMPUTATION_FAILED;
  }
  const int n = periods > 0 ? static_cast<int>(periods) : 0;
  const double kappa = t->params[2];
  return lrs1d_fill(t, V, t->tree.N, [&](double r, double phi) {
    if (n == 0) return 0.0;  // no swap
    double cb = 0.0;
    for (int l = 1; l <= n; l++)
      cb += K * delta * cf_lrs1d_zcb(t->zc, T0, r, phi, kappa, T0 + l * delta);
    cb += cf_lrs1d_zcb(t->zc, T0, r, phi, kappa, T0 + n * delta);
    return unit(cb);
  });
}

int tr_lrs1d_swaption(Lrs1dTree *t, StdiPayoff &unit, double t0, double r0, double delta, double T0,
                      double T, double K, double *price) {
  if (int err = Swaption_InitialPayoffLRS1D(t, t->V, unit, delta, T0, T, K)) return err;
  return lrs1d_price_at_t0(t, t->tree.N, t0, r0, nullptr, 0, 0.0, price);
}

PricingMethod *LRSHJM1D_STDi_methods[] = {&LRSHJM1D_STDi_TR_ZCBondLRS1D, &LRSHJM1D_STDi_TR_ZBOLRS1D,
                                          &LRSHJM1D_STDi_TR_CapFloorLRS1D,
                                          &LRSHJM1D_STDi_TR_SwaptionLRS1D, nullptr};

DynamicTest *LRSHJM1D_STDi_tests[] = {nullptr};

Pricing LRSHJM1D_STDi_pricing = {"LRSHJM1D_STDi", LRSHJM1D_STDi_methods, LRSHJM1D_STDi_tests,
                                 LRSHJM1D_STDi_ChkMix};
