// Every standard option by Crank-Nicolson in the diffusion with the jump
// integral taken explicitly (Simpson panels over the jump range).
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/jump_grid_scheme.h"

namespace {

enum Param { NODES = JUMP_GRID_NODES, TIME_STEPS = 1, BOUNDARY = 2 };

// Exercise is checked at the time steps only, which for a payoff capped at a
// level (the American call spread, exercised when the spot first reaches its
// upper strike) acts as a discretely monitored barrier, low by O(sigma
// sqrt(dt)): -2.8% at 100 steps, -0.9% at 1500 (1.5 s).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 2000),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 1500),
                  quorvel_enum_var("Boundary Condition", &QuorvelEnumBoundaryCond, 0)});
constexpr auto kNodes = quorvel_param<int>(kParams, NODES, "SpaceStepNumber");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");
constexpr auto kBoundary = quorvel_param<int>(kParams, BOUNDARY, "Boundary Condition");

constexpr char kHelp[] = "FD_ImpExp_mer";

int price(const Mer1dInputs &in, bool american, const PricingMethod *met, double *p, double *d) {
  JumpGridScheme s;
  const int M = kTimeSteps(met->Par);
  if (M < 1) return UNTREATED_CASE;
  int err = jump_grid_setup(met, in, american, kNodes(met->Par), kBoundary(met->Par), 0.0, &s);
  if (err != 0) return err;
  const int J = s.J;
  // Each step sums the jump integral over the kernel at every node.
  if ((err = jump_grid_steps_check(met, in, TIME_STEPS, M,
                                   static_cast<double>(J) * (s.nj + 1.0))) != 0)
    return err;
  quorvel_reserve(quorvel_bytes(6LL * J + s.nj, sizeof(double)));
  std::vector<double> g;
  if ((err = jump_grid_density(&s, s.nj, &g)) != 0) return err;
  std::vector<double> wj(s.nj, 0.0);
  d1_intcomp(s.nj, wj.data(), g.data(), 2, s.grid.dx);
  PideWeights w;
  set_weights_impl(M, &s.grid, &w, in.T, s.pb.coeffs);
  const double dt = s.grid.dt, lam = in.lambda;
  std::vector<double> sub(J, 0.0), diag(J, 1.0), sup(J, 0.0), rhs(J), next(J);
  for (int i = s.lo; i < s.hi; i++) {
    sub[i] = -dt / 2.0 * w.w0;
    diag[i] = 1.0 + dt / 2.0 * w.w1;
    sup[i] = -dt / 2.0 * w.w2;
  }
  for (int n = 0; n < M; n++) {
    const std::vector<double> &V = s.V;
    for (int i = 0; i < J; i++) rhs[i] = s.B[i];
    for (int i = s.lo; i < s.hi; i++) {
      const double Ij = calc_int(s.nj, wj.data(), V.data() + (i - s.lo));
      rhs[i] = dt * lam * Ij + dt / 2.0 * w.w0 * V[i - 1] + (1.0 - dt / 2.0 * w.w1) * V[i] +
               dt / 2.0 * w.w2 * V[i + 1];
    }
    if (tridiagsystem(sub.data(), diag.data(), sup.data(), rhs.data(), next.data(), J) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    s.V.swap(next);
    jump_grid_after_step(&s);
  }
  return jump_grid_results(s, in.S, p, d);
}

}  // namespace

int CALC_MER1D_STD_FD_ImpExp(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  const bool american = kStdExercise(Opt) != 0;
  return quorvel_guard(
      [&] { return price(in, american, met, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod MER1D_STD_FD_ImpExp =
    quorvel_method("FD_ImpExp", kParams, CALC_MER1D_STD_FD_ImpExp, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_accepts_family>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
