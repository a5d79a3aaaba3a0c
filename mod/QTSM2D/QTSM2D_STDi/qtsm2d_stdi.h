// The pricing QTSM2D_STDi: European options on a zero-coupon bond under the
// two-factor quadratic model, by an eigenfunction expansion of the pricing
// semigroup, with the bond prices from the Riccati equations.
#ifndef QUORVEL_MOD_QTSM2D_QTSM2D_STDI_QTSM2D_STDI_H
#define QUORVEL_MOD_QTSM2D_QTSM2D_STDI_QTSM2D_STDI_H

#include "common/catalogue.h"
#include "mod/QTSM2D/qtsm2d.h"

extern Pricing QTSM2D_STDi_pricing;
extern PricingMethod *QTSM2D_STDi_methods[];
extern DynamicTest *QTSM2D_STDi_tests[];
int QTSM2D_STDi_ChkMix(Option *opt, Model *mod);

extern PricingMethod QTSM2D_STDi_AP_QTSM2D;

namespace qtsm2d {

struct Mat2 {
  double m[2][2];
};
struct Vec2 {
  double v[2];
};

// Fixed step of the bond-price integration.
constexpr double kRiccatiStep = 0.0005;
// The longest horizon of a pricing, in years (2 million steps).
constexpr double kMaxHorizon = 1000.0;

// Integrates the bond-price equations of the model in its unit-volatility
// coordinates (mean reversion K, quadratic term G, drift theta, linear term
// d, constant d0) from 0 to the horizon tau, with steps of at most
// kRiccatiStep (the last span is the whole remainder of tau), from the
// exponents e holds. e->A and e->beta are overwritten with A(tau) and
// beta(tau); c(tau) is added to e->c. The bond over tau at state x is
// exp(x' A x / 2 + beta . x + c): the equations carry the quadratic
// coefficient doubled, as the short rate d0 + d.x + x' G x / 2 has it. A
// negative horizon counts as 0.
struct BondExponents {
  Mat2 A{};
  Vec2 beta{};
  double c = 0.0;
};
void Riccati(BondExponents *e, const Mat2 &K, const Mat2 &G, const Vec2 &theta, double d0,
             double tau, const Vec2 &d);

// The bond over tau at state x from the Riccati exponents.
double bond(const Mat2 &A, const Vec2 &beta, double c, const Vec2 &x);

// Call and put on the bond of maturity T1 struck at k, exercised at T0, by
// the expansion of order N (at least 1). Returns 0, or COMPUTATION_FAILED
// with a message when the model's matrices admit no expansion (Sigma not
// positive definite, complex eigenvalues of the block operator, an
// exercise region that is not bounded, a singular block) or a result is not
// finite; MEMORY_ALLOCATION_FAILURE when the tables exceed the budget.
// The model in the expansion's terms: the state's mean theta, its
// volatility Sigma and mean reversion K, the short rate d0 + d.x +
// x' Gamma x / 2, and the state y today.
struct ExpansionModel {
  Vec2 theta;
  Mat2 Sigma, K;
  Vec2 d;
  Mat2 Gamma;
  double d0;
  Vec2 y;
};
int Price(int N, const ExpansionModel &m, double T0, double T1, double k, double *call,
          double *put);

}  // namespace qtsm2d

#endif
