// Every standard option by a fully explicit scheme at the stability bound's
// time step; the remainder of the maturity is marched as one shorter step.
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/jump_grid_scheme.h"

namespace {

// Marches option values from the payoff over the whole maturity, computing each level from the
// previous one alone, so no linear system is solved. Setup must come first, since the jump weights
// and the stable time step depend on its grid. The price and delta are read at the spot after the
// last step.
enum Param { NODES = JUMP_GRID_NODES, BOUNDARY = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000),
                  quorvel_enum_var("Boundary Condition", &QuorvelEnumBoundaryCond, 0)});
constexpr auto kNodes = quorvel_param<int>(kParams, NODES, "SpaceStepNumber");
constexpr auto kBoundary = quorvel_param<int>(kParams, BOUNDARY, "Boundary Condition");

// Steps beyond which the explicit march is refused: the stability bound
// then asks for a step far below any useful size.
constexpr double kMaxSteps = 1e8;

constexpr char kHelp[] = "FD_Explicit_mer";

int price(const Mer1dInputs &in, bool american, const PricingMethod *met, double *p, double *d) {
  JumpGridScheme s;
  int err = jump_grid_setup(met, in, american, kNodes(met->Par), kBoundary(met->Par), 0.0, &s);
  if (err != 0) return err;
  // Setup rounds an odd node count up, so 1001 becomes 1002; buffers must use its count, not the
  // parameter.
  const int J = s.J;
  quorvel_reserve(quorvel_bytes(2LL * J + 2LL * s.nj, sizeof(double)));
  std::vector<double> g;
  if ((err = jump_grid_density(&s, s.nj, &g)) != 0) return err;
  std::vector<double> wj(s.nj, 0.0);
  d1_intcomp(s.nj, wj.data(), g.data(), 2, s.grid.dx);
  PideWeights w;
  // The negated comparison also rejects a NaN step, and it runs before the division. At T = 1 the
  // step must be at least 1e-8.
  if (set_weights_espl(&s.grid, &w, in.T, s.pb.coeffs) != 0 || !(s.grid.dt > 0.0) ||
      in.T / s.grid.dt > kMaxSteps) {
    Fprintf(2, "The explicit scheme's stable time step is too small for this grid\n");
    return UNTREATED_CASE;
  }
  const double lam = in.lambda;
  const long M = s.grid.M;
  const double rest = in.T - M * s.grid.dt;
  std::vector<double> next(J);
  auto step = [&](double dt) {
    const std::vector<double> &V = s.V;
    next = s.B;
    for (int i = s.lo; i < s.hi; i++) {
      // The window starts lo nodes below i, so kernel entry lo is the zero jump: with lo = 3, node
      // 5 reads from V[2].
      const double Ij = calc_int(s.nj, wj.data(), V.data() + (i - s.lo));
      next[i] =
          dt * lam * Ij + dt * w.w0 * V[i - 1] + (1.0 - dt * w.w1) * V[i] + dt * w.w2 * V[i + 1];
    }
    // Swapped only once all nodes are done, as the stencil reads old neighbours; the far field and
    // exercise then act on the new level.
    s.V.swap(next);
    jump_grid_after_step(&s);
  };
  for (long n = 0; n < M; n++) step(s.grid.dt);
  // With T = 1, dt = 0.3 and M = 3, the last 0.1 is marched here; the threshold skips a mere
  // rounding residue.
  if (rest > 1e-12 * in.T) step(rest);
  return jump_grid_results(s, in.S, p, d);
}

}  // namespace

int CALC_MER1D_STD_FD_Explicit(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  const bool american = kStdExercise(Opt) != 0;
  return quorvel_guard(
      [&] { return price(in, american, met, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod MER1D_STD_FD_Explicit =
    quorvel_method("FD_Explicit", kParams, CALC_MER1D_STD_FD_Explicit, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_accepts_family>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
