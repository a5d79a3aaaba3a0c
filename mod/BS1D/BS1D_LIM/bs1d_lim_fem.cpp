// Linear finite elements for barrier knock-out options: a lumped-mass
// Galerkin theta scheme for the discounted value W = e^(-r t) V in
// y = ln(S/s) - (r - q) t, where dW/dt + (sigma^2/2)(W_yy - W_y) = 0; a
// fixed limit moves in y by (r - q) dt per step and the mesh moves with it.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

namespace {

// Odd quintic that maps [0, 1/2] onto itself with slope rho at 0 and
// 1/rho at 1/2.
double quintic(double v, double rho) {
  const double c5 = 8 * (2 * rho + 1 / rho - 3), c3 = 2 * (5 - 4 * rho - 1 / rho);
  const double v2 = v * v;
  return ((c5 * v2 + c3) * v2 + rho) * v;
}

}  // namespace

void bs1d_fem_mesh(Bs1dFemBarrier kind, int N, double refinement, double *unit) {
  const double rho = 1 / refinement;
  const bool remap = rho >= 0.2;
  if (kind == BS1D_FEM_DOUBLE) {
    // One half of the domain each, refined toward both limits.
    const int half = N / 2;
    for (int i = 0; i <= N; i++) {
      double z;
      if (!remap)
        z = static_cast<double>(i) / N;
      else if (i < half)
        z = (2 * quintic(static_cast<double>(i) / N, rho) - 0.5 + 0.5) / 2;
      else
        z = 0.5 + (2 * quintic(static_cast<double>(i) / N - 1, rho) + 0.5 + 0.5) / 2;
      unit[i] = z;
    }
    return;
  }
  for (int i = 0; i <= N; i++) {
    double z = static_cast<double>(i) / N - 0.5;
    if (remap)
      z = kind == BS1D_FEM_DOWN ? 2 * quintic(z / 2 + 0.25, rho) - 0.5
                                : 2 * quintic(z / 2 - 0.25, rho) + 0.5;
    unit[i] = z + 0.5;
  }
}

int bs1d_fem(const Bs1dFemProblem &pb, int N, int M, double theta, double refinement, double *price,
             double *delta) {
  if (N < 2 || M < 1) return STEP_NUMBER_TOO_SMALL;
  if (!(pb.sigma > 0 && pb.tau > 0 && pb.s > 0) || !std::isfinite(pb.y_lo + pb.y_hi) ||
      !(pb.y_hi > pb.y_lo) || !(refinement > 0)) {
    Fprintf(0,
            "The element mesh needs a positive spot (%g), volatility (%g), time to maturity (%g) "
            "and refinement (%g), and a finite span (%g, %g)\n",
            pb.s, pb.sigma, pb.tau, refinement, pb.y_lo, pb.y_hi);
    return COMPUTATION_FAILED;
  }
  const bool single = pb.kind != BS1D_FEM_DOUBLE;
  const double alpha = pb.dirichlet, beta = pb.neumann;
  if (single && !(alpha > 0 || beta > 0)) {
    Fprintf(0, "Dirichlet Weights and Neumann Weights both 0: no condition at the far node\n");
    return COMPUTATION_FAILED;
  }
  if (pb.method) {
    const bool two = pb.kind == BS1D_FEM_DOUBLE;
    const Bs1dBarrierGridLaw law{pb.sigma,           pb.tau, pb.r, pb.q, pb.y_hi - pb.y_lo, two,
                                 two && !pb.american};
    if (const int e = bs1d_barrier_fd_sizes_check(pb.method, law, N, 0, M, theta)) return e;
  }
  if (const int e = bs1d_fd_budget(N + 1LL, 13)) return e;
  return quorvel_guard([&]() -> int {
    const double b = pb.r - pb.q, kappa = pb.sigma * pb.sigma / 2, dt = pb.tau / M;
    std::vector<double> y(N + 1), W(N + 1), lo(N + 1), di(N + 1), up(N + 1), elo(N + 1), edi(N + 1),
        eup(N + 1), rhs(N + 1), dd(N + 1), yy(N + 1);
    bs1d_fem_mesh(pb.kind, N, refinement, y.data());
    for (int i = 0; i <= N; i++) y[i] = pb.y_lo + y[i] * (pb.y_hi - pb.y_lo);
    for (int i = 1; i <= N; i++)
      if (!(y[i] > y[i - 1])) {
        Fprintf(0, "The element mesh's nodes %d and %d do not increase (%g, %g)\n", i - 1, i,
                y[i - 1], y[i]);
        return COMPUTATION_FAILED;
      }
    auto payoff = [&](double yi, double elapsed) {
      return pb.payoff->Compute(pb.payoff->Par, pb.s * std::exp(yi + b * elapsed));
    };
    // Limit nodes: 0 for a down limit, N for an up limit, both for two.
    const bool limit0 = pb.kind != BS1D_FEM_UP, limitN = pb.kind != BS1D_FEM_DOWN;
    // Undiscounted value on a limit: the rebate, or for an American option
    // the larger of the rebate and the payoff there, since it is exercised
    // just before the limit is reached. The limits stay at the same spots.
    auto limit_level_value = [&](int node) {
      if (!pb.american) return pb.rebate;
      return std::max(pb.rebate, payoff(y[node], pb.tau));
    };
    const double value0 = limit0 ? limit_level_value(0) : 0;
    const double valueN = limitN ? limit_level_value(N) : 0;
    const double df0 = std::exp(-pb.r * pb.tau);
    for (int i = 0; i <= N; i++) W[i] = df0 * payoff(y[i], pb.tau);
    if (limit0) W[0] = df0 * value0;
    if (limitN) W[N] = df0 * valueN;
    // Element rows; every node moves by the same b dt, so the lengths and
    // the rows stay as they are.
    const double mv = -b * dt;  // old position minus new one
    for (int i = 1; i <= N - 1; i++) {
      const double hl = y[i] - y[i - 1], hr = y[i + 1] - y[i];
      lo[i] = -(2 / hl + 1) * kappa * theta * dt - mv * theta;
      di[i] = (hl + hr) + (1 / hl + 1 / hr) * pb.sigma * pb.sigma * theta * dt;
      up[i] = (1 - 2 / hr) * kappa * theta * dt + mv * theta;
      elo[i] = (2 / hl + 1) * kappa * (1 - theta) * dt + mv * (1 - theta);
      edi[i] = (hl + hr) - (1 / hl + 1 / hr) * pb.sigma * pb.sigma * (1 - theta) * dt;
      eup[i] = -(1 - 2 / hr) * kappa * (1 - theta) * dt - mv * (1 - theta);
    }
    // Far-node condition alpha W + beta W_y = alpha g + beta g', W_y the
    // difference across the last element: W_far = (c + w W_next) / den.
    const double hfar = pb.kind == BS1D_FEM_DOWN ? y[N] - y[N - 1] : y[1] - y[0];
    const double den = pb.kind == BS1D_FEM_DOWN ? alpha * hfar + beta : alpha * hfar - beta;
    const double wnext = pb.kind == BS1D_FEM_DOWN ? beta : -beta;
    if (single && !(std::fabs(den) > 1e-12 * (alpha * hfar + beta))) {
      Fprintf(0,
              "Far-node condition undefined: Dirichlet Weights times the last element "
              "equals Neumann Weights\n");
      return COMPUTATION_FAILED;
    }
    // The matrix is the same at every step: fold the far-node condition
    // into the adjacent row and factor once, from the last row upwards.
    if (pb.kind == BS1D_FEM_DOWN) di[N - 1] += up[N - 1] * wnext / den;
    if (pb.kind == BS1D_FEM_UP) di[1] += lo[1] * wnext / den;
    dd[N - 1] = di[N - 1];
    for (int i = N - 2; i >= 1; i--) dd[i] = di[i] - up[i] * lo[i + 1] / dd[i + 1];
    for (int j = 1; j <= M; j++) {
      const double elapsed = pb.tau - j * dt, df = std::exp(-pb.r * elapsed);
      for (int i = 1; i <= N - 1; i++)
        rhs[i] = elo[i] * W[i - 1] + edi[i] * W[i] + eup[i] * W[i + 1];
      for (int i = 0; i <= N; i++) y[i] -= mv;
      double c = 0;  // constant part of the far-node expression
      if (single) {
        const int f = pb.kind == BS1D_FEM_DOWN ? N : 0;
        const double eps = 0.001;
        const double g = df * payoff(y[f], elapsed);
        const double gp =
            df * (payoff(y[f] + eps, elapsed) - payoff(y[f] - eps, elapsed)) / (2 * eps);
        c = hfar * (alpha * g + beta * gp);
      }
      const double limit_value0 = value0 * df, limit_valueN = valueN * df;
      if (limit0) rhs[1] -= lo[1] * limit_value0;
      if (limitN) rhs[N - 1] -= up[N - 1] * limit_valueN;
      if (pb.kind == BS1D_FEM_DOWN) rhs[N - 1] -= up[N - 1] * c / den;
      if (pb.kind == BS1D_FEM_UP) rhs[1] -= lo[1] * c / den;
      yy[N - 1] = rhs[N - 1];
      for (int i = N - 2; i >= 1; i--) yy[i] = rhs[i] - up[i] * yy[i + 1] / dd[i + 1];
      W[1] = yy[1] / dd[1];
      for (int i = 2; i <= N - 1; i++) W[i] = (yy[i] - lo[i] * W[i - 1]) / dd[i];
      if (pb.american)
        for (int i = 1; i <= N - 1; i++) W[i] = std::max(W[i], df * payoff(y[i], elapsed));
      if (limit0) W[0] = limit_value0;
      if (limitN) W[N] = limit_valueN;
      if (pb.kind == BS1D_FEM_DOWN) W[N] = (c + wnext * W[N - 1]) / den;
      if (pb.kind == BS1D_FEM_UP) W[0] = (c + wnext * W[1]) / den;
    }
    // Read-off at y = 0 (the spot), inside the mesh.
    int j = 0;
    while (j < N && y[j] < 0) j++;
    std::vector<double> S(N + 1);
    for (int i = 0; i <= N; i++) S[i] = pb.s * std::exp(y[i]);
    const int jp = std::clamp(j, 1, N);
    // A spot on a limit is knocked out at once: the rebate.
    const bool on_limit = (limit0 && y[0] >= -1e-12) || (limitN && y[N] <= 1e-12);
    const double p =
        on_limit ? pb.rebate
                 : ((S[jp] - pb.s) * W[jp - 1] + (pb.s - S[jp - 1]) * W[jp]) / (S[jp] - S[jp - 1]);
    const int jd = std::clamp(j, 1, N - 1);
    const double ml = (W[jd] - W[jd - 1]) / (y[jd] - y[jd - 1]);
    const double mr = (W[jd + 1] - W[jd]) / (y[jd + 1] - y[jd]);
    const double d =
        (ml * (S[jd + 1] - S[jd]) + mr * (S[jd] - S[jd - 1])) / ((S[jd + 1] - S[jd - 1]) * pb.s);
    if (const int e = quorvel_finite({p, d})) return e;
    *price = p;
    *delta = d;
    return 0;
  });
}
