// Piecewise-linear finite elements in the log-price and a discontinuous
// Galerkin method of degree one in time: on each slab a node carries its
// start value U and its increment W; the coupled slab system is solved by
// block over-relaxation (U rows, then W rows), projected for American options.
#include <cmath>
#include <new>
#include <vector>

#include "common/math/lattice/payoff_nodes.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"
#include "mod/BS1D/bs1d_log_grid.h"

namespace {

// Parameter positions.
enum Param { SPACE_STEP_NUMBER = 0, TIME_STEP_NUMBER, THETA, OMEGA, EPSILON, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
                  quorvel_real_var("Omega", QUORVEL_ONETOTWOTYPE, 1.5),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-6)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kOmega = quorvel_param<double>(kParams, OMEGA, "Omega");
constexpr auto kEpsilon = quorvel_param<double>(kParams, EPSILON, "Epsilon");

struct Row {
  double lower, main, upper;
};

// The row pattern of the four blocks on a uniform grid of spacing h.
Row block(double alpha, double e, double c, double hm, double hp) {
  return {alpha * hm - e / hm + c, e * (1.0 / hp + 1.0 / hm) + 2.0 * alpha * (hm + hp),
          alpha * hp - e / hp - c};
}

int galerkin(const Bs1dInputs &in, int N, int M, double omega, double eps, double *price,
             double *delta, int *capped) {
  const double K = in.K();
  // N intervals raised to an even number, so that a node falls on the spot,
  // and a node on the exercise cap when there is one.
  Bs1dFdLayout grid;
  grid.build(in, N, true, BS1D_FD_CAP_NODE);
  N = grid.N;
  quorvel_reserve(quorvel_size_product({N + 1LL, 6, static_cast<long long>(sizeof(double))}));
  std::vector<double> x(N + 1), S(N + 1), psi(N + 1);
  for (int i = 0; i <= N; i++) {
    S[i] = grid.spot(in, i);
    x[i] = grid.y0 + i * grid.h;
    psi[i] = in.f(S[i]);
  }
  // Start values: the payoff, averaged over the node's cell where it jumps.
  std::vector<double> U(N + 1), W(N + 1, 0.0), F(N + 1, 0.0);
  const double half = std::exp(0.5 * grid.h);
  for (int i = 0; i <= N; i++) U[i] = payoff_cell_value(in.payoff, S[i], S[i] / half, S[i] * half);
  const bool call = in.payoff->Compute == Call, put = in.payoff->Compute == Put;
  const double sig2 = in.sigma * in.sigma;
  *capped = 0;
  for (int m = 1; m <= M; m++) {
    const double ta = in.T * (m - 1) / M, tb = in.T * m / M, dt = tb - ta;
    const double E = 0.5 * sig2 * dt, C = (in.r - in.q - 0.5 * sig2) * dt;
    const double a1 = (in.r * dt + 1.0) / 6.0, a2 = (in.r * dt / 2.0 + 1.0) / 6.0,
                 a3 = (in.r * dt / 2.0) / 6.0, a4 = (in.r * dt / 3.0 + 0.5) / 6.0;
    // Right-hand side from the end values of the previous slab.
    for (int j = 1; j < N; j++) {
      const double hm = x[j] - x[j - 1], hp = x[j + 1] - x[j];
      F[j] = hm / 6.0 * (U[j - 1] + W[j - 1]) + (hm + hp) / 3.0 * (U[j] + W[j]) +
             hm / 6.0 * (U[j + 1] + W[j + 1]);
    }
    if (call) {
      U[0] = W[0] = 0.0;
      U[N] = S[N] * std::exp(-in.q * ta) - K * std::exp(-in.r * ta);
      W[N] = S[N] * std::exp(-in.q * tb) - K * std::exp(-in.r * tb) - U[N];
    } else if (put) {
      U[0] = K * std::exp(-in.r * ta) - S[0] * std::exp(-in.q * ta);
      W[0] = K * std::exp(-in.r * tb) - S[0] * std::exp(-in.q * tb) - U[0];
      U[N] = W[N] = 0.0;
    }
    int sweep = 0;
    for (; sweep < BS1D_FD_MAX_SWEEPS; sweep++) {
      double s = 0.0, e = 0.0;
      for (int j = 1; j < N; j++) {
        const double hm = x[j] - x[j - 1], hp = x[j + 1] - x[j];
        const Row uu = block(a1, E, C / 2.0, hm, hp), uw = block(a2, E / 2.0, C / 4.0, hm, hp);
        const double y = (F[j] - uu.lower * U[j - 1] - uu.upper * U[j + 1] - uw.lower * W[j - 1] -
                          uw.main * W[j] - uw.upper * W[j + 1]) /
                         uu.main;
        double u = U[j] + omega * (y - U[j]);
        if (in.american) u = std::fmax(psi[j], u);
        s += std::fabs(u);
        e += (j + 1) * std::fabs(u - U[j]);
        U[j] = u;
      }
      for (int j = 1; j < N; j++) {
        const double hm = x[j] - x[j - 1], hp = x[j + 1] - x[j];
        const Row ww = block(a4, E / 3.0, C / 6.0, hm, hp),
                  wu = block(a3, E / 2.0, C / 4.0, hm, hp);
        const double y = (0.0 - ww.lower * W[j - 1] - ww.upper * W[j + 1] - wu.lower * U[j - 1] -
                          wu.main * U[j] - wu.upper * U[j + 1]) /
                         ww.main;
        double v = W[j] + omega * (y - W[j]);
        if (in.american && v < 0.0) v = 0.0;
        s += std::fabs(v);
        e += (N + j) * std::fabs(v - W[j]);
        W[j] = v;
      }
      if (e / std::fmax(1.0, s) <= eps) break;
    }
    if (sweep == BS1D_FD_MAX_SWEEPS) ++*capped;
  }
  if (grid.spot_node < 0) {
    // The spot between two nodes, near the cap: values linear in S.
    std::vector<double> V(N + 1);
    for (int j = 0; j <= N; j++) V[j] = U[j] + W[j];
    const Bs1dLogGrid lg{S.data(), V.data(), N, grid.y0, grid.y0 + N * grid.h, grid.h};
    *price = bs1d_log_grid_value(lg, in.S);
    const Bs1dDeltaForm forms[3] = {in.S < grid.cap ? BS1D_DELTA_BACKWARD : BS1D_DELTA_FORWARD,
                                    BS1D_DELTA_CENTRED,
                                    in.S < grid.cap ? BS1D_DELTA_FORWARD : BS1D_DELTA_BACKWARD};
    *delta = bs1d_log_grid_delta(lg, in.S, *price, forms, 3);
    return 0;
  }
  const int i = grid.spot_node;
  *price = U[i] + W[i];
  *delta = ((U[i + 1] + W[i + 1]) - (U[i - 1] + W[i - 1])) / (in.S * (x[i + 1] - x[i - 1]));
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Galerkin_Discontinous(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (const int e = bs1d_fd_check_inputs(met->Name, in)) return e;
  const int N = kSpaceStepNumber(met->Par),
            M = kTimeStepNumber(met->Par);
  const double omega = kOmega(met->Par), eps = kEpsilon(met->Par);
  if (const int e = bs1d_fd_sizes_check("FD_Galerkin_DiscFem", in, N, M)) return e;
  if (!(omega > 0.0 && omega < 2.0 + 1e-12))
    return quorvel_refuse_param("FD_Galerkin_DiscFem", "Omega", omega,
                                "the relaxation takes a value above 0 and at most 2");
  if (!(eps >= 0.0))
    return quorvel_refuse_param("FD_Galerkin_DiscFem", "Epsilon", eps,
                                "it takes a value of 0 or more");
  // Nodes, spots, payoff, start values, increments and right-hand side.
  if (const int e = bs1d_fd_budget(N + 1LL, 6)) return e;
  int capped = 0;
  return quorvel_guard([&] {
    const int rc =
        galerkin(in, N, M, omega, eps, &kResPrice(met->Res), &kResDelta(met->Res), &capped);
    bs1d_fd_report_cap("FD_Galerkin_DiscFem", BS1D_FD_MAX_SWEEPS, capped);
    return rc;
  });
}

PricingMethod BS1D_STD_FD_Galerkin_Discontinous = quorvel_method(
    "FD_Galerkin_DiscFem", kParams, CALC_BS1D_STD_FD_Galerkin_Discontinous, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_accepts_family>, CHK_psor, quorvel_method_init<kParams>);
