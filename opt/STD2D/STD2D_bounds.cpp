// Bounds of the STD2D options on two assets: best-of, call on the maximum,
// put on the minimum, exchange and basket options. Their payoffs are never
// negative; a put on the minimum or on the basket is at most its strike; an
// American is worth at least its payoff at the two spots.
#include "common/payoff.h"
#include "common/price_bounds.h"
#include "opt/STD2D/STD2D.h"
#include "opt/family_bounds.h"

void STD2D_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  const ModelFacts f = quorvel_model_facts(m, b);
  const VAR *par = o->OptionParams;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", par[STD2D_MATURITY].Vvalue.V_DOUBLE, false);
  const NumFunc_2 *payoff = par[STD2D_PAYOFF].Vvalue.V_NUMFUNC_2;
  const bool american = par[STD2D_EXERCISE].Vvalue.V_INT != 0;
  const auto kind = payoff->Compute;
  if (kind != BestOf && kind != CallMax && kind != PutMin && kind != Exchange &&
      kind != CallBasket_2d && kind != PutBasket_2d)
    return;
  b->at_least(0, "the least a non-negative payoff can be worth");
  double s1 = 0, s2 = 0;
  const bool spots =
      quorvel_model_real(m, "Spot 1", &s1, b) && quorvel_model_real(m, "Spot 2", &s2, b);
  double factor = 0;
  if ((kind == PutMin || kind == PutBasket_2d) && spots &&
      quorvel_unit_discount(f, t, american, &factor)) {
    const double k = payoff->Par[STD2D_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
    b->input("Strike", k, true);
    b->at_most(k * factor, "the most a put can be worth (the strike, discounted)");
  }
  if (american && spots) {
    VAR copy[QUORVEL_PAYOFF_NPAR];
    for (int i = 0; i < QUORVEL_PAYOFF_NPAR; i++) copy[i] = payoff->Par[i];
    b->at_least(kind(copy, s1, s2),
                "the exercise value at the spots, the least an American option can be worth");
  }
}
