// Reiner-Rubinstein closed forms of the eight European single-barrier
// options with rebate: shared building blocks, each with its exact spot
// derivative, combined by the table of each option.
#include <cmath>

#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_blocks.h"

namespace {

using Term = Bs1dLimTerm;
using Blocks = Bs1dLimBlocks;

// Differentiation is linear, so the same sums and differences serve the value and its spot
// derivative.
Term operator+(Term a, Term b) { return {a.v + b.v, a.d + b.d}; }
Term operator-(Term a, Term b) { return {a.v - b.v, a.d - b.d}; }

// With R = 0 the blocks E and F vanish, and each knock-in entry plus its knock-out counterpart in
// the same column sums to A, the vanilla value: for a down call with K >= L, C + (A - C). An edit
// must keep that sum. At K = L both columns agree, since then A = B and C = D.
Term combination(Bs1dLimBarrierKind kind, const Blocks &b) {
  const bool at_or_above = b.K >= b.L;
  switch (kind) {
    case BS1D_LIM_CALL_DOWN_IN:
      return at_or_above ? b.C(1, 1) + b.E(1) : b.A(1) - b.B(1) + b.D(1, 1) + b.E(1);
    case BS1D_LIM_CALL_UP_IN:
      return at_or_above ? b.A(1) + b.E(-1) : b.B(1) - b.C(1, -1) + b.D(1, -1) + b.E(-1);
    case BS1D_LIM_PUT_DOWN_IN:
      return at_or_above ? b.B(-1) - b.C(-1, 1) + b.D(-1, 1) + b.E(1) : b.A(-1) + b.E(1);
    case BS1D_LIM_PUT_UP_IN:
      return at_or_above ? b.A(-1) - b.B(-1) + b.D(-1, -1) + b.E(-1) : b.C(-1, -1) + b.E(-1);
    case BS1D_LIM_CALL_DOWN_OUT:
      return at_or_above ? b.A(1) - b.C(1, 1) + b.F(1) : b.B(1) - b.D(1, 1) + b.F(1);
    case BS1D_LIM_CALL_UP_OUT:
      // With K = 110 and L = 100, a path that ends in the money has already crossed the limit, so
      // only the rebate block is left.
      return at_or_above ? b.F(-1) : b.A(1) - b.B(1) + b.C(1, -1) - b.D(1, -1) + b.F(-1);
    case BS1D_LIM_PUT_DOWN_OUT:
      return at_or_above ? b.A(-1) - b.B(-1) + b.C(-1, 1) - b.D(-1, 1) + b.F(1) : b.F(1);
    case BS1D_LIM_PUT_UP_OUT:
      return at_or_above ? b.B(-1) - b.D(-1, -1) + b.F(-1) : b.A(-1) - b.C(-1, -1) + b.F(-1);
  }
  return {NAN, NAN};
}

}  // namespace

void bs1d_lim_reiner_rubinstein(Bs1dLimBarrierKind kind, double S, double K, double L, double R,
                                double tau, double r, double q, double sigma, double *price,
                                double *delta) {
  const Term t = combination(kind, Blocks(S, K, L, R, tau, r, q, sigma));
  *price = t.v;
  *delta = t.d;
}
