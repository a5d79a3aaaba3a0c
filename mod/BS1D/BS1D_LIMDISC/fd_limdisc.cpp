// Discretely monitored down-and-out call, European or American, by linear
// finite elements in the strike-scaled price x = S/K with Crank-Nicolson
// steps in the time to maturity; the nodes at or below the barrier are
// knocked out at each monitoring date.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

enum Param { SPACE_STEP_NUMBER, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000)});
static_assert(kParams.n == NPAR);

// Time steps per monitoring period.
constexpr int STEPS_PER_PERIOD = 20;
// Most time steps a run may use.
constexpr long FE_MAX_STEPS = 10000000;

}  // namespace

int CALC_BS1D_LIMDISC_FD_LimDisc(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(Opt, Mod);
  if (in.starting_date != in.t) {
    Fprintf(0, " StartingDate=!t0, untreated case\n\n\n");
    return 1;
  }
  const int Ns = met->Par[SPACE_STEP_NUMBER].Vvalue.V_INT;
  const int n = in.intervals;
  const double Tp = in.maturity - in.starting_date, sigma = in.sigma, r = in.r, q = in.q;
  if (Ns < 2) return STEP_NUMBER_TOO_SMALL;
  if (!(sigma > 0 && Tp > 0 && in.S > 0 && in.K > 0 && n >= 1)) return COMPUTATION_FAILED;
  if (static_cast<long>(n) * STEPS_PER_PERIOD > FE_MAX_STEPS) return COMPUTATION_FAILED;
  const int steps = n * STEPS_PER_PERIOD;
  const double x0 = in.S / in.K, dtau = Tp / steps, s2 = sigma * sigma;
  const bool american = in.american != 0;
  if (const int e = bs1d_fd_budget(Ns + 1, 13)) return e;
  return quorvel_guard([&]() -> int {
    std::vector<double> x(Ns + 1), exer(Ns + 1), V(Ns + 1), lo(Ns + 1), di(Ns + 1), up(Ns + 1),
        rhs(Ns + 1), c(Ns + 1), elo(Ns + 1), edi(Ns + 1), eup(Ns + 1), mult(Ns + 1);
    for (int i = 0; i <= Ns; i++) x[i] = i * 2 * x0 / Ns;
    // The barrier node: the first node at or above H/K.
    int b = 0;
    while (b < Ns && x[b] < in.H / in.K) b++;
    for (int i = 0; i <= Ns; i++) exer[i] = std::max(x[i] - 1, 0.0);
    for (int i = 0; i <= Ns; i++) V[i] = i <= b ? 0.0 : exer[i];
    auto top = [&](double tau) { return 2 * x0 * std::exp(-q * tau) - std::exp(-r * tau); };
    V[Ns] = top(0);
    // Knock-out at a monitoring date: the nodes up to the barrier node.
    auto knock_out = [&] {
      for (int i = 0; i <= std::min(b, Ns - 1); i++) V[i] = american ? exer[i] : 0.0;
    };
    // The rows do not change with time: implicit (lo, di, up) and explicit
    // (elo, edi, eup) coefficients of each inner node.
    for (int l = 1; l <= Ns - 1; l++) {
      const double hm = x[l] - x[l - 1], hp = x[l + 1] - x[l];
      const double am = x[l - 1] * x[l - 1] + x[l] * x[l];
      const double ap = x[l + 1] * x[l + 1] + x[l] * x[l];
      const double F = x[l] * (s2 - (r - q)) * dtau / 4;
      const double diff = s2 * dtau * (ap / hp + am / hm) / 8;
      lo[l] = -s2 * dtau * am / (8 * hm) - F;
      di[l] = (1 + r * dtau / 2) * (hm + hp) / 2 + diff;
      up[l] = -s2 * dtau * ap / (8 * hp) + F;
      elo[l] = s2 * dtau * am / (8 * hm) + F;
      edi[l] = (1 - r * dtau / 2) * (hm + hp) / 2 - diff;
      eup[l] = s2 * dtau * ap / (8 * hp) - F;
    }
    // Elimination factors, computed once.
    c[1] = di[1];
    for (int l = 2; l <= Ns - 1; l++) {
      mult[l] = lo[l] / c[l - 1];
      c[l] = di[l] - mult[l] * up[l - 1];
    }
    for (int s = 1; s <= steps; s++) {
      const double tau_new = s * dtau;
      // The step that reaches a monitoring date knocks out before solving
      // (maturity is in the values at tau = 0).
      if (s < steps && s % STEPS_PER_PERIOD == 0) knock_out();
      for (int l = 1; l <= Ns - 1; l++)
        rhs[l] = elo[l] * V[l - 1] + edi[l] * V[l] + eup[l] * V[l + 1];
      // The old boundary values, top(tau_old), are those of V already.
      V[0] = 0;
      V[Ns] = top(tau_new);
      rhs[1] -= lo[1] * V[0];
      rhs[Ns - 1] -= up[Ns - 1] * V[Ns];
      // Forward elimination and back substitution.
      for (int l = 2; l <= Ns - 1; l++) rhs[l] -= mult[l] * rhs[l - 1];
      V[Ns - 1] = rhs[Ns - 1] / c[Ns - 1];
      for (int l = Ns - 2; l >= 1; l--) V[l] = (rhs[l] - up[l] * V[l + 1]) / c[l];
      if (american)
        for (int l = 1; l <= Ns - 1; l++) V[l] = std::max(V[l], exer[l]);
    }
    // Linear interpolation on the segment that ends at the first node at
    // or above p (extrapolated from it).
    auto segment = [&](double p) {
      int m = 1;
      while (m < Ns && x[m] < p) m++;
      return m;
    };
    auto value_on = [&](int m, double p) {
      return V[m - 1] + (p - x[m - 1]) * (V[m] - V[m - 1]) / (x[m] - x[m - 1]);
    };
    const double lo_p = 0.9999 * x0, hi_p = 1.0001 * x0;
    const double price = in.K * value_on(segment(lo_p), x0);
    const double delta =
        (value_on(segment(hi_p), hi_p) - value_on(segment(lo_p), lo_p)) / (2 * x0 * 1e-4);
    if (const int e = quorvel_finite({price, delta})) return e;
    met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
    met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
    return 0;
  });
}

int CHK_OPT_BS1D_LIMDISC_FD_LimDisc(Option *opt, Model *) {
  return std::strcmp(opt->Name, "CallDownOutDiscEuro");
}

PricingMethod BS1D_LIMDISC_FD_LimDisc =
    quorvel_method("FD_LimDisc", kParams, CALC_BS1D_LIMDISC_FD_LimDisc, quorvel_price_delta,
                   CHK_OPT_BS1D_LIMDISC_FD_LimDisc, CHK_ok, quorvel_method_init<kParams>);
