// Every standard option by Crank-Nicolson in the diffusion with the jump
// integral as a circular convolution by real fast Fourier transforms; the
// node count must be a power of two, as its label says.
#include <cmath>

#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/jump_grid_scheme.h"

#include "common/compute_guard.h"
#include "common/method_accepts.h"

namespace {

enum Param { NODES = JUMP_GRID_NODES, TIME_STEPS = 1, BOUNDARY = 2 };

// Exercise is checked at the time steps only, which for a payoff capped at a
// level (the American call spread, exercised when the spot first reaches its
// upper strike) acts as a discretely monitored barrier, low by O(sigma
// sqrt(dt)): -1.2% at 500 steps, -0.6% at 2000 (1.1 s).
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("SpaceStepNumber MUST be an integer power of 2 (this is not checked for!)",
                     QUORVEL_ATLEASTTWOTYPE, 8192),
     quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 2000),
     quorvel_enum_var("Boundary Condition", &QuorvelEnumBoundaryCond, 0)});
constexpr auto kNodes = quorvel_param<int>(
    kParams, NODES, "SpaceStepNumber MUST be an integer power of 2 (this is not checked for!)");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");
constexpr auto kBoundary = quorvel_param<int>(kParams, BOUNDARY, "Boundary Condition");

// Largest node count: the transforms index an int.
constexpr int kMaxNodes = 1 << 28;

// The product of two spectra packed as drealft leaves them (1-based: the
// real values of frequencies 0 and n/2 in a[1], a[2], then pairs).
void multiply_packed(double *a, const double *b, int n) {
  a[1] *= b[1];
  a[2] *= b[2];
  for (int k = 3; k < n; k += 2) {
    const double re = a[k] * b[k] - a[k + 1] * b[k + 1];
    const double im = a[k] * b[k + 1] + a[k + 1] * b[k];
    a[k] = re;
    a[k + 1] = im;
  }
}

int price(const Mer1dInputs &in, bool american, const PricingMethod *met, double *p, double *d) {
  JumpGridScheme s;
  const int M = kTimeSteps(met->Par);
  const int asked = kNodes(met->Par);
  if (M < 1 || asked < 4 || asked > kMaxNodes) {
    Fprintf(2, "The node count must lie in [4, %d], the time steps at least 1\n", kMaxNodes);
    return UNTREATED_CASE;
  }
  if (const int err = quorvel_power_of_two_check(met->Name, met->Par[NODES].Vname, asked))
    return err;
  const int J = asked;
  int err = jump_grid_setup(met, in, american, J, kBoundary(met->Par), 0.0, &s);
  if (err != 0) return err;
  // Each step convolves by two real transforms of length J.
  if ((err = jump_grid_steps_check(met, in, TIME_STEPS, M, 2.0 * J * std::log2(J) + 4.0 * J)) != 0)
    return err;
  quorvel_reserve(quorvel_bytes(8LL * J, sizeof(double)));
  // The kernel: node offset k' = k - lo at index -k' mod J, so that the
  // circular convolution gives C(i) = sum over k' of g(k' dx) V(i + k').
  std::vector<double> g;
  if ((err = jump_grid_density(&s, J, &g)) != 0) return err;
  std::vector<double> ker(J + 1, 0.0), conv(J + 1);
  for (int k = 0; k < J; k++) {
    const int j = ((s.lo - k) % J + J) % J;
    ker[1 + j] = g[k];
  }
  drealft(ker.data(), J, 1);
  PideWeights w;
  set_weights_impl(M, &s.grid, &w, in.T, s.pb.coeffs);
  const double dt = s.grid.dt, lam = in.lambda, dx = s.grid.dx;
  // 1-based tridiagonal system.
  std::vector<double> sub(J + 1, 0.0), diag(J + 1, 1.0), sup(J + 1, 0.0), rhs(J + 1), next(J + 1);
  for (int i = s.lo; i < s.hi; i++) {
    sub[i + 1] = -dt / 2.0 * w.w0;
    diag[i + 1] = 1.0 + dt / 2.0 * w.w1;
    sup[i + 1] = -dt / 2.0 * w.w2;
  }
  const double scale = 2.0 / J;
  for (int n = 0; n < M; n++) {
    const std::vector<double> &V = s.V;
    for (int i = 0; i < J; i++) conv[1 + i] = V[i];
    drealft(conv.data(), J, 1);
    multiply_packed(conv.data(), ker.data(), J);
    drealft(conv.data(), J, -1);
    for (int i = 0; i < J; i++) rhs[1 + i] = s.B[i];
    for (int i = s.lo; i < s.hi; i++)
      rhs[1 + i] = dt * lam * dx * scale * conv[1 + i] + dt / 2.0 * w.w0 * V[i - 1] +
                   (1.0 - dt / 2.0 * w.w1) * V[i] + dt / 2.0 * w.w2 * V[i + 1];
    if (tridiag_bis(sub.data(), diag.data(), sup.data(), rhs.data(), next.data(), J) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    for (int i = 0; i < J; i++) s.V[i] = next[1 + i];
    jump_grid_after_step(&s);
  }
  return jump_grid_results(s, in.S, p, d);
}

}  // namespace

int CALC_MER1D_STD_FD_AndersenAndreasen(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  const bool american = kStdExercise(Opt) != 0;
  return quorvel_guard(
      [&] { return price(in, american, met, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod MER1D_STD_FD_AndersenAndreasen = quorvel_method(
    "FD_AndersenAndreasen", kParams, CALC_MER1D_STD_FD_AndersenAndreasen, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_accepts_family>, CHK_split, quorvel_method_init<kParams>);
