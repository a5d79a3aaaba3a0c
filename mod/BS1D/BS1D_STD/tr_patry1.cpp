// Discrete hedging on a Cox-Ross-Rubinstein lattice with HedgeNumber
// rebalancings left, each node holding its one-step delta: the variance of
// the terminal hedging error that remains, the lattice price and whether
// to rebalance now from CurrentDelta.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

constexpr const QuorvelVarList &kParams = bs1d_patry_params;

int BS1D_STD_Init(PricingMethod *met, Option *) { return bs1d_patry_init(met, kParams); }

}  // namespace

int CALC_BS1D_STD_TR_Patry1(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = kBs1dPatryStepNumber(met->Par);
  const int M = kBs1dPatryHedgeNumber(met->Par);
  const double dc = kBs1dPatryCurrentDelta(met->Par);
  // A hedge count outside 0..N would start the programme off the lattice.
  if (N < 1 || M > N || M < 0)
    Fprintf(0, "TR_Patry1: \"HedgeNumber\" %d must lie from 0 to \"StepNumber\" %d\n", M, N);
  if (N < 1 || M > N) return STEP_NUMBER_TOO_SMALL;
  if (M < 0) return UNTREATED_CASE;

  Bs1dHedgeLattice L;
  // Any failure of the first pass is reported as a memory failure.
  if (bs1d_hedge_first_pass(in, N, true, L) != 0) return MEMORY_ALLOCATION_FAILURE;
  auto A = [&](int n, int i) { return L.at(L.A, n, i); };
  auto B = [&](int n, int i) { return L.at(L.B, n, i); };
  auto C = [&](int n, int i) -> double & { return L.at(L.C, n, i); };
  auto D = [&](int n, int i) -> double & { return L.at(L.D, n, i); };
  auto E = [&](int n, int i) { return L.at(L.E, n, i); };
  auto sq = [](double v) { return v * v; };
  std::vector<double> &G = L.G;
  const double pu = L.pu, pd = L.pd;

  double variance;
  int hedge_now;
  if (M == 0) {
    variance = D(0, 0);
    hedge_now = 1;
  } else if (M == N) {
    variance = 0.0;
    hedge_now = 0;
  } else {
    // These passes build the stages with 1 to M - 1 rebalancings left. With M = 1 none runs, and
    // the final stage uses D as the first pass left it.
    for (int m = 1; m <= M - 1 && m < N; m++) {
      const int top = N - m;
      for (int n = N - 1 - m; n >= 0; n--) {
        for (int i = 0; i <= n; i++) {
          // The delta belongs to the node where the hedge is set, so each node needs its own
          // backward sweep; the work of a stage grows like the fourth power of N.
          const double e = E(n, i);
          for (int k = 0; k <= top; k++) G[k] = sq(B(top, k) - e * A(top, k));
          for (int l = top - 1; l >= n; l--) {
            // Only nodes reachable from (n, i) are updated: from n = 2, i = 1, level l = 4 spans k
            // = 1 to 3. Rising k keeps G[k + 1] at level l + 1 until it is read.
            for (int k = i; k <= i + (l - n); k++) {
              G[k] = pd * G[k] + pu * G[k + 1];
              const double alt = sq(B(l, k) - e * A(l, k)) + D(l, k);
              // The smaller of holding e for another step and rebalancing at this node, after
              // which D holds the variance left with one fewer rebalancing.
              if (alt < G[k]) G[k] = alt;
            }
          }
          // The squared error already present at the node is removed, leaving the variance from
          // here on.
          C(n, i) = G[i] - sq(B(n, i) - e * A(n, i));
        }
      }
      // Copied only once the whole stage is done, because sweeps from lower levels still read the
      // previous D at higher ones.
      for (int n = N - 1 - m; n >= 0; n--)
        for (int i = 0; i <= n; i++) D(n, i) = C(n, i);
    }
    // Final stage from the delta held now.
    hedge_now = 1;
    // M is below N here, so top is at least 1 and the sweep reaches the root.
    const int top = N - M;
    for (int k = 0; k <= top; k++) G[k] = sq(B(top, k) - dc * A(top, k));
    for (int l = top - 1; l >= 0; l--) {
      for (int k = 0; k <= l; k++) {
        G[k] = pd * G[k] + pu * G[k + 1];
        const double alt = sq(B(l, k) - dc * A(l, k)) + D(l, k);
        if (alt < G[k]) {
          G[k] = alt;
          if (l == 0) hedge_now = 0;
        }
      }
    }
    // If rebalancing won at the root, the squared terms cancel and the variance is D(0, 0),
    // whatever the value of dc.
    variance = G[0] - sq(B(0, 0) - dc * A(0, 0));
  }
  // The reported delta is the root's one-step delta in every branch; it depends on neither M nor
  // dc.
  kBs1dPatryOptimalDelta(met->Res) = E(0, 0);
  kBs1dPatryVariance(met->Res) = variance;
  kBs1dPatryOptimalPrice(met->Res) = B(0, 0);
  kBs1dPatryHedgeNow(met->Res) = hedge_now;
  return 0;
}

PricingMethod BS1D_STD_TR_Patry1 =
    quorvel_method("TR_Patry1", kParams, CALC_BS1D_STD_TR_Patry1, bs1d_patry_results,
                   quorvel_chk_accepts<bs1d_std_european_only>, CHK_tree, BS1D_STD_Init);
