// Equity option quotes, payoff and boundary conditions, implied volatility.
#include "common/math/fourier/option_eqd.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kova/kova_bs_impli.h"
#include "kova/kova_object.h"

namespace {

// Creates equity option quotes, inverts their prices to implied volatilities, and evaluates
// payoffs and boundary values on a log-spot grid. The quote-based condition functions unpack a
// quote into the plain-argument ones, which share payoff_value; unknown codes come through here as
// a message and NaN. Rates are set separately after creation and must be in place before the
// forward price, implied volatility or boundary value is computed.
double invalid(const char *msg, const char *where) {
  std::fprintf(stderr, "%s in function %s \n", msg, where);
  return NAN;
}

// Calls and puts are floored at zero, while the forward, code 3, can be negative.
double payoff_value(int payoff, double s, double K) {
  switch (payoff) {
    case 1:
      return std::fmax(s - K, 0.0);
    case 2:
      return std::fmax(K - s, 0.0);
    case 3:
      return s - K;
    default:
      return invalid("Invalid product number", "finance_tool_box/init_cond");
  }
}

}  // namespace

option_eqd *option_eqd_create_forwardstart(int exercise, int payoff, int product, double spot,
                                           double strike, double maturity, double start_date,
                                           double rebate, double barrier) {
  option_eqd *o = static_cast<option_eqd *>(std::calloc(1, sizeof(option_eqd)));
  if (o == nullptr) kova_error_fatal("out of memory", "option_eqd_create");
  o->exercise = exercise;
  o->payoff = payoff;
  o->product = product;
  o->spot = spot;
  o->strike = strike;
  o->maturity = maturity;
  o->start_date = start_date;
  o->rebate = rebate;
  o->barrier = barrier;
  return o;
}

option_eqd *option_eqd_create(int exercise, int payoff, int product, double spot, double strike,
                              double maturity, double rebate, double barrier) {
  return option_eqd_create_forwardstart(exercise, payoff, product, spot, strike, maturity, 0.0,
                                        rebate, barrier);
}

void option_eqd_set_rate(option_eqd *option, double r, double q) {
  option->rate = r;
  option->dividend = q;
}

double option_eqd_forward_price(const option_eqd *o) {
  return kova_forward_price(o->spot, o->rate, o->dividend, o->maturity);
}

int option_eqd_compute_implied_vol(option_eqd *o) {
  const double D = std::exp(-o->rate * o->maturity);
  // Maps call 1 to 1 and put 2 to 0; the forward code 3 also gives 1 and is inverted as a call.
  const int iscall = std::abs(o->payoff - 2);
  double vol;
  if (o->product == 1) {
    const double F = kova_forward_price(o->spot, o->rate, o->dividend, o->maturity);
    vol = kova_bs_impli_implicit_vol(iscall, o->price, D, F, o->strike, o->maturity);
  } else if (o->product == 7) {
    // Valued at the start date: the price grown by g, discounted over the
    // remaining life tau (D g = exp(-rate tau)).
    const double g = std::exp(o->rate * o->start_date);
    // With rate 0.05, start 1 and maturity 3, tau is 2, g is e^0.05 and D g is e^-0.10, the
    // discount over tau alone.
    const double tau = o->maturity - o->start_date;
    // Unit spot, because the strike is relative to the spot at the start date.
    const double F = kova_forward_price(1.0, o->rate, o->dividend, tau);
    vol = kova_bs_impli_implicit_vol(iscall, g * o->price, D * g, F, o->strike, tau);
  } else {
    return 100;
  }
  o->implied_vol = vol;
  // Tested before the cast, since converting NaN to int is undefined. A volatility of 0.2 returns
  // 0, so read the result from implied_vol.
  if (!std::isfinite(vol)) return -1;
  return static_cast<int>(vol);
}

double init_cond(int payoff, double x, double S_0, double K) {
  return payoff_value(payoff, S_0 * std::exp(x), K);
}

// Without dupire, x scales a, the spot side of the payoff; with it, x scales b, the strike side,
// so a call's value falls as x grows.
double init_cond_with_dupire(int dupire, int payoff, double x, double a, double b) {
  const double e = std::exp(x);
  const double u = dupire ? a : a * e;
  const double v = dupire ? b * e : b;
  switch (payoff) {
    case 1:
      return std::fmax(u - v, 0.0);
    case 2:
      return std::fmax(v - u, 0.0);
    case 3:
      return u - v;
    default:
      return invalid("Invalid product number", "finance_tool_box/init_cond");
  }
}

double bound_cond(int payoff, int product, double x, double S_0, double K, double rebate,
                  double barrier, double t, double r, double q) {
  // Checked ahead of everything else, so a forward start quote, product 7, gets NaN here.
  if (product < 1 || product > 4)
    return invalid("Invalid option_eqd type", "finance_tool_box/bound_cond");
  const double s = S_0 * std::exp(x);
  if (product == 4) return rebate;
  if (product == 2 && s > barrier) return rebate;
  // Exactly on the barrier this kind pays the rebate, whereas product 2 is still alive there. The
  // rebate is not discounted in either case.
  if (product == 3 && !(s > barrier)) return rebate;
  // Rolling the spot forward and discounting the payoff gives a call max(s e^(-q t) - K e^(-r t),
  // 0): s = 100, K = 90, r = 0.05, q = 0, t = 1 yields about 14.39.
  const double U = S_0 * std::exp(x + (r - q) * t);
  return std::exp(-r * t) * payoff_value(payoff, U, K);
}

double option_eqd_init_cond(const option_eqd *o, double x) {
  return init_cond(o->payoff, x, o->spot, o->strike);
}

double option_eqd_bound_cond(const option_eqd *o, double x, double t) {
  return bound_cond(o->payoff, o->product, x, o->spot, o->strike, o->rebate, o->barrier, t, o->rate,
                    o->dividend);
}

// The second derivative is 1 - e^y below zero, a unit-strike put payoff in log price. Value and
// slope both vanish at 0, so the two branches join smoothly.
double Double_Primitive_Call_Put(double, double, double y) {
  return y < 0.0 ? 0.5 * y * y - std::exp(y) + y + 1.0 : 0.0;
}

// The second difference over h equals the integral of that put payoff against a hat of height 1 on
// [x - h, x + h], times c. It is 0 once x >= h.
double Compute_Projection_U0(double c, double, double x, double h) {
  return (c / h) *
         (Double_Primitive_Call_Put(0, 0, x - h) + Double_Primitive_Call_Put(0, 0, x + h) -
          2.0 * Double_Primitive_Call_Put(0, 0, x));
}

void implied_volatility_iterate(double *x, double *a, double *b, double k, double, double c) {
  const double inv_sqrt_2pi = 0.3989422804014327;
  // Taken from the incoming a and b, before either is overwritten. The floor of -0.75 set on b at
  // the end keeps this divisor at least 0.25 on the next call.
  const double t = *a / (*b + 1.0);
  // Limits a downward step to half of x, so a positive x stays positive: 0.4 cannot drop below
  // 0.2.
  const double m = -*x / 2.0;
  const double kx = k / *x;
  const double g = c * std::exp(-(kx * kx + *x * *x / 4.0) / 2.0) * inv_sqrt_2pi;
  *x = std::fmax(t, m) + *x;
  // Recomputed because x has just moved, while g still belongs to the old x; reordering these
  // updates changes the iteration.
  const double kx2 = k / *x;
  *b = kx2 * kx2 / *x - *x / 4.0 - g;
  *a = std::fmax(g, m);
  *b = std::fmax(*a * *b / 2.0, -0.75);
}
