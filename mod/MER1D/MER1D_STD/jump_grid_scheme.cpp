// Set-up, far field, exercise and results of the MER1D_STD schemes on the
// jump grid.
#include "mod/MER1D/MER1D_STD/jump_grid_scheme.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/lattice/payoff_nodes.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"

namespace {

// Work of a pricing on the grid (node updates) done in about a minute.
constexpr double kMaxGridWork = 2e10;

}  // namespace

double jump_grid_resolving_step(const Mer1dInputs &in) {
  const double second = in.m * in.m + in.v;
  const double law = std::sqrt((in.sigma * in.sigma + in.lambda * second) * in.T) / 5.0;
  const double sd = std::sqrt(std::fmax(in.v, 0.0));
  // E|Y| of a Gaussian jump of mean m and standard deviation sd.
  const double mean_abs =
      sd > 0.0 ? sd * std::sqrt(2.0 / M_PI) * std::exp(-in.m * in.m / (2.0 * in.v)) +
                     in.m * std::erf(in.m / (sd * std::sqrt(2.0)))
               : std::fabs(in.m);
  if (!(in.lambda > 0.0) || !(mean_abs > 0.0)) return law;
  return std::fmin(law, 0.2 * second / mean_abs);
}

long long jump_grid_least_steps(const Mer1dInputs &in) {
  constexpr double kLeastSteps = 8.0;
  constexpr double kJumpsPerStep = 0.125;
  const double jumps = in.lambda * in.T / kJumpsPerStep;
  const double least = std::isfinite(jumps) ? std::fmax(kLeastSteps, std::ceil(jumps)) : 1e15;
  return least < 1e15 ? static_cast<long long>(least) : 1000000000000000LL;
}

int jump_grid_steps_check(const PricingMethod *met, const Mer1dInputs &in, int param,
                          long long steps, double work_per_step) {
  return quorvel_count_range_check(
      met->Name, met->Par[param].Vname, steps, jump_grid_least_steps(in),
      quorvel_count_within(kMaxGridWork, work_per_step),
      "(at least 8, and Lambda times the maturity over 1/8, so that a step sees at most an "
      "eighth of a jump; at most the steps this grid takes within about a minute)");
}

int jump_grid_setup(const PricingMethod *met, const Mer1dInputs &in, bool american, int nodes,
                    int boundary, double extra_doubles, JumpGridScheme *s) {
  if (!(in.S > 0.0) || !(in.T > 0.0) || nodes < 4) {
    Fprintf(2, "The spot and the time to maturity must be positive, the node count at least 4\n");
    return UNTREATED_CASE;
  }
  const int J = nodes % 2 == 0 ? nodes : nodes + 1;
  if (quorvel_check_budget(
          quorvel_bytes(static_cast<long long>(6.0 * J + extra_doubles), sizeof(double))) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  JumpDiffusionProblem &pb = s->pb;
  if (Gaussian_data(&pb.density, in.m, in.v) != 0) {
    if (in.lambda != 0.0) {
      Fprintf(2, "The jump variance must be positive for this method\n");
      return UNTREATED_CASE;
    }
    // No jumps: an empty jump range.
    pb.density = JumpDensity{};
  }
  set_parameter(&pb.params, in.S, in.K(), in.T, in.r, in.sigma, in.d, in.lambda, pb.density.k);
  equation(&pb.coeffs, pb.params);
  if (initgrid_1Dbis(J, &s->grid, &s->reach, pb) != 0) {
    Fprintf(2, "No grid can be built for these parameters\n");
    return UNTREATED_CASE;
  }
  // The step must resolve the law: the grid's range over the largest
  // resolving step gives the fewest nodes.
  const double most = jump_grid_resolving_step(in);
  if (!(s->grid.dx <= most)) {
    const double range = s->grid.xmax - s->grid.xmin;
    const double need = std::ceil(range / most) + 2.0;
    const double budget_nodes =
        std::floor((static_cast<double>(quorvel_memory_budget()) / sizeof(double) - extra_doubles) /
                   6.0);
    return quorvel_count_range_check(
        met->Name, met->Par[JUMP_GRID_NODES].Vname, nodes,
        need < 2147483647.0 ? static_cast<long long>(need) : 2147483647LL,
        static_cast<long long>(std::fmin(budget_nodes, 2147483646.0)),
        "(a coarser grid's step exceeds a fifth of the log-return's standard deviation over the "
        "maturity or of the size of a typical jump, and does not resolve the law)");
  }
  // An American call spread or digital is exercised where the spot reaches
  // its cap: the grid is shifted down by less than a step so that a node
  // falls on it (exercising at the next node above would price it low by a
  // first-order amount). The spot's node is found again.
  PayoffCap cap{};
  int cap_node = -1;
  if (american && payoff_exercise_cap(in.payoff, in.r, &cap)) {
    LogPriceGrid &g = s->grid;
    const double xc = std::log(cap.level);
    if (xc > g.xmin && xc < g.xmax) {
      const double k = std::ceil((xc - g.xmin) / g.dx - 1e-9);
      g.xmin = xc - k * g.dx;
      g.xmax = g.xmin + (J - 1) * g.dx;
      cap_node = static_cast<int>(k);
      const double x0 = std::log(in.S);
      int i = static_cast<int>(std::ceil((x0 - g.xmin) / g.dx)) - 1;
      i = std::max(0, std::min(J - 1, i));
      while (i > 0 && !(g.xmin + i * g.dx < x0)) --i;
      while (i < J - 1 && g.xmin + (i + 1) * g.dx < x0) ++i;
      g.iS = i;
    }
    s->cap = cap.level;
  }
  s->J = J;
  s->lo = s->reach.below;
  s->hi = s->reach.above;
  s->nj = s->reach.width;
  s->american = american;
  s->payoff = in.payoff;
  // The stencil and the spot's neighbours must lie inside the grid.
  const int spot = s->grid.iS;
  if (s->lo < 1) s->lo = 1;
  if (s->hi > J - 1) s->hi = J - 1;
  if (s->hi - s->lo < 3 || spot < 1 || spot > J - 3) {
    Fprintf(2, "Too few nodes for the jump range: raise the node count\n");
    return UNTREATED_CASE;
  }
  s->V.assign(J, 0.0);
  s->E.assign(J, 0.0);
  s->B.assign(J, 0.0);
  NumFunc_1 *payoff = in.payoff;
  const double half = std::exp(0.5 * s->grid.dx);
  for (int i = 0; i < J; i++) {
    const double S = i == cap_node ? cap.level : std::exp(s->grid.xmin + i * s->grid.dx);
    s->E[i] = payoff->Compute(payoff->Par, S);
    // A payoff that jumps is averaged over the node's cell.
    s->V[i] = payoff_cell_value(payoff, S, S / half, S * half);
  }
  GridAndParams gp{s->grid, pb.params};
  if (set_boundaryAA(boundary, s->reach, s->E.data(), s->B.data(), gp) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

int jump_grid_density(JumpGridScheme *s, int count, std::vector<double> *g) {
  g->assign(count, 0.0);
  if (s->pb.density.v <= 0.0) return 0;
  JumpDensity aligned = s->pb.density;
  aligned.table = nullptr;
  // Sampled at the offsets the quadrature reads, so that the kernel's mean
  // is the jump law's and not shifted by a fraction of a step.
  aligned.lo = -s->lo * s->grid.dx;
  if (Gaussian_vect(0, count, &aligned, s->grid.dx) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int k = 0; k < count; k++) (*g)[k] = aligned.table[k];
  freeDensity(&aligned);
  return 0;
}

void jump_grid_after_step(JumpGridScheme *s) {
  for (int i = 0; i < s->J; i++)
    if (i < s->lo || i >= s->hi) s->V[i] = s->B[i];
  if (s->american)
    for (int i = 0; i < s->J; i++)
      if (!(s->V[i] >= s->E[i])) s->V[i] = s->E[i];
}

int jump_grid_results(const JumpGridScheme &s, double S0, double *price, double *delta) {
  const int i = s.grid.iS;
  const double xa = s.grid.xmin + (i - 1) * s.grid.dx;
  const double Sa = std::exp(xa), Sb = std::exp(xa + s.grid.dx),
               Sc = std::exp(xa + 2.0 * s.grid.dx);
  const double fa = s.V[i - 1], fb = s.V[i], fc = s.V[i + 1];
  const double d1 = (fb - fa) / (Sb - Sa);
  const double d2 = (fc - fa - (Sc - Sa) * d1) / ((Sc - Sa) * (Sc - Sb));
  double p = fa + (S0 - Sa) * d1 + (S0 - Sa) * (S0 - Sb) * d2;
  double d = d1 + (2.0 * S0 - Sa - Sb) * d2;
  if (s.american && s.cap > 0.0 && S0 >= s.cap) {
    // Exercised at once: the payoff is at its maximum from the cap on.
    p = s.payoff->Compute(s.payoff->Par, S0);
    d = 0.0;
  } else if (s.american && s.payoff != nullptr) {
    // A payoff with a jump or a kink between the nodes around the spot (a
    // digital at its strike) bends the quadratic below the exercise value.
    const double exercise = s.payoff->Compute(s.payoff->Par, S0);
    if (p < exercise) {
      const double h = 1e-6 * S0;
      p = exercise;
      d = (s.payoff->Compute(s.payoff->Par, S0 + h) - exercise) / h;
    }
  }
  if (!std::isfinite(p) || !std::isfinite(d)) {
    Fprintf(0,
            "The finite-difference price is not finite: the jump term (Lambda times the jumps' "
            "law) overflows the scheme at these inputs; lower Lambda, the Mean or Variance of "
            "Jumps, or the maturity\n");
    return COMPUTATION_FAILED;
  }
  *price = p;
  *delta = d;
  return 0;
}
