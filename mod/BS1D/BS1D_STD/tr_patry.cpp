// Discrete hedging on a Cox-Ross-Rubinstein lattice with HedgeNumber
// rebalancings left: the delta to hold now (searched over a grid of
// HedgeSampling + 1 candidates in [-1, 1]), the variance of the terminal
// hedging error that remains, the lattice price and whether to rebalance
// now from CurrentDelta.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Parameter positions: the shared three, then the sampling of the deltas.
enum Param { HEDGE_SAMPLING = BS1D_PATRY_NPAR, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_join(bs1d_patry_params,
                 quorvel_list({quorvel_int_var("HedgeSampling", QUORVEL_ATLEASTTWOTYPE, 100)}));
// Ties the enum to the joined list: a parameter added to one but not the other stops the build.
static_assert(kParams.n == NPAR);
constexpr auto kHedgeSampling = quorvel_param<int>(kParams, HEDGE_SAMPLING, "HedgeSampling");

int BS1D_STD_Init(PricingMethod *met, Option *) { return bs1d_patry_init(met, kParams); }

}  // namespace

int CALC_BS1D_STD_TR_Patry(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = kBs1dPatryStepNumber(met->Par);
  const int M = kBs1dPatryHedgeNumber(met->Par);
  const double dc = kBs1dPatryCurrentDelta(met->Par);
  const int Ns = kHedgeSampling(met->Par);
  // A hedge count outside 0..N would start the programme off the lattice.
  if (N < 1 || M > N) {
    Fprintf(0, "TR_Patry: \"HedgeNumber\" %d must lie from 0 to \"StepNumber\" %d\n", M, N);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (M < 0) {
    Fprintf(0, "TR_Patry: \"HedgeNumber\" %d must lie from 0 to \"StepNumber\" %d\n", M, N);
    return UNTREATED_CASE;
  }
  // Ns divides the width of the delta grid below, so zero must be turned away here.
  if (Ns < 1) {
    quorvel_refuse_param("TR_Patry", "HedgeSampling", Ns, "it must be at least 1");
    return UNTREATED_CASE;
  }

  Bs1dHedgeLattice L;
  if (bs1d_hedge_first_pass(in, N, false, L) != 0) return MEMORY_ALLOCATION_FAILURE;
  auto A = [&](int n, int i) { return L.at(L.A, n, i); };
  auto B = [&](int n, int i) { return L.at(L.B, n, i); };
  auto C = [&](int n, int i) -> double & { return L.at(L.C, n, i); };
  auto D = [&](int n, int i) -> double & { return L.at(L.D, n, i); };
  std::vector<double> &G = L.G;
  const double pu = L.pu, pd = L.pd;

  double variance, best;
  int hedge_now;
  if (M == 0) {
    variance = D(0, 0);
    hedge_now = 1;
    best = L.delta_star;
  } else if (M == N) {
    variance = 0.0;
    hedge_now = 0;
    // Rebalancing at every step replicates the payoff on a two-branch lattice, so no variance is
    // left and the delta is the one-step difference quotient.
    best = (B(1, 1) - B(1, 0)) * std::exp(in.r * L.h) / (in.S * (L.u - L.d));
  } else if (D(0, 0) == 0.0) {
    variance = 0.0;
    hedge_now = 0;
    best = L.delta_star;
  } else {
    hedge_now = 1;
    best = L.delta_star;
    const double step = 2.0 / Ns;
    for (int m = 1; m <= M; m++) {
      // The first candidate fills C without touching best, so best must start at that candidate's
      // value, -1. The last pass leaves best as pass M - 1 set it; with M = 1 it stays
      // L.delta_star.
      if (m < M) best = -1.0;
      double delta = -1.0;
      // With Ns = 100 the step is 0.02 and the 101 candidates run from -1 to 1, up to rounding.
      for (int c = 0; c <= Ns; c++, delta += step) {
        // From level N - m on, m rebalancings cover every remaining step, so only the squared
        // error of the delta held until then counts. With N = 10 and M = 3 the passes start at
        // levels 9, 8 and 7.
        const int top = N - m;
        for (int k = 0; k <= top; k++) {
          const double e = B(top, k) - delta * A(top, k);
          G[k] = e * e;
        }
        for (int l = top - 1; l >= 0; l--) {
          for (int k = 0; k <= l; k++) {
            // G is rolled back in place: k must rise, so that G[k + 1] still belongs to level l +
            // 1.
            G[k] = pd * G[k] + pu * G[k + 1];
            double e = B(l, k) - delta * A(l, k);
            e *= e;
            // Either delta is kept for another step, or a rebalancing is used here, which leaves
            // D(l, k) from the stage with one fewer; the smaller expected squared error stays.
            if (D(l, k) + e < G[k]) {
              G[k] = D(l, k) + e;
              if (m == M && l == 0 && delta == dc) hedge_now = 0;
            }
            // Taking off the squared error already present at the node leaves the variance still
            // to come, which can be compared between candidates; C keeps the smallest.
            const double v = G[k] - e;
            if (c == 0) {
              C(l, k) = v;
            } else if (v < C(l, k)) {
              C(l, k) = v;
              if (l == 0 && m == M - 1) best = delta;
            }
          }
        }
      }
      // D may change only after the last candidate, since each sweep reads the previous stage from
      // it.
      for (int n = N - 1 - m; n >= 0; n--)
        for (int i = 0; i <= n; i++) D(n, i) = C(n, i);
    }
    variance = C(0, 0);
  }
  // After the passes D(0, 0) holds the final variance copied from C. Below 1e-7 L.delta_star is
  // reported instead of the grid's choice.
  kBs1dPatryOptimalDelta(met->Res) = D(0, 0) < 1e-7 ? L.delta_star : best;
  kBs1dPatryVariance(met->Res) = variance;
  kBs1dPatryOptimalPrice(met->Res) = B(0, 0);
  kBs1dPatryHedgeNow(met->Res) = hedge_now;
  return 0;
}

PricingMethod BS1D_STD_TR_Patry =
    quorvel_method("TR_Patry", kParams, CALC_BS1D_STD_TR_Patry, bs1d_patry_results,
                   quorvel_chk_accepts<bs1d_std_european_only>, CHK_tree, BS1D_STD_Init);
