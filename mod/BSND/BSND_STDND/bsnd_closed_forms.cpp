// European closed forms of multi-asset options used as control variates.
#include "mod/BSND/BSND_STDND/bsnd_closed_forms.h"

#include <algorithm>
#include <cmath>

#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "opt/STDND/STDND.h"

namespace {

double strike(NumFunc_nd *payoff) { return kStdndPayoffStrike(payoff->Par); }

double payoff_at(NumFunc_nd *payoff, const KovaVect *x) { return payoff->Compute(payoff->Par, x); }

// Stands in for payoffs without a closed form here: zero at every tau, which matches the zero that
// at_maturity gives when none is set.
double CFdefault(const BsndCfConstants &, NumFunc_nd *, const KovaVect *, const KovaVect *,
                 const KovaVect *, const double *, double, double) {
  return 0.0;
}

// Forward of the geometric mean, discounted at the dividend-like rate of its
// drift: the geometric mean's logarithm has volatility beta/n and drift
// r - D/n - s^2/(2n) per year.
double geom_forward(const BsndCfConstants &k, const KovaVect *x, double tau) {
  const int n = x->size;
  double logp = 0.0;
  for (int i = 0; i < n; i++) logp += std::log(x->array[i]);
  const double G = std::exp(logp / n);
  const double beta = k.beta_BS_Correlation, D = k.delta_BS_Dividend_Rate,
               s = k.sigma_BS_Volatility;
  // The rate r cancels between the drift and the discounting, so it is not an argument. The half
  // variance of log G, beta^2/(2n^2), turns the mean of the logarithm into the mean of the price.
  return G * std::exp(beta * beta * tau / (2.0 * n * n) - D * tau / n - s * s * tau / (2.0 * n));
}

// Black-Scholes on the geometric mean, with volatility beta/n. Only the strike is read from the
// payoff record when tau is not zero, so the put can pass its own record through here.
double CFCallGeom(const BsndCfConstants &k, NumFunc_nd *payoff, const KovaVect *x, const KovaVect *,
                  const KovaVect *, const double *, double tau, double r) {
  // Has to come before d2, which divides by sqrt(tau).
  if (tau == 0.0) return payoff_at(payoff, x);
  const int n = x->size;
  const double K = strike(payoff);
  double logp = 0.0;
  for (int i = 0; i < n; i++) logp += std::log(x->array[i]);
  const double G = std::exp(logp / n);
  const double beta = k.beta_BS_Correlation, D = k.delta_BS_Dividend_Rate,
               s = k.sigma_BS_Volatility;
  const double F = geom_forward(k, x, tau);
  const double d2 =
      n / (std::sqrt(tau) * beta) * (tau / n * (-s * s / 2.0 + n * r - D) + std::log(G / K));
  return F * cdf_nor(d2 + beta * std::sqrt(tau) / n) - K * std::exp(-r * tau) * cdf_nor(d2);
}

double CFPutGeom(const BsndCfConstants &k, NumFunc_nd *payoff, const KovaVect *x,
                 const KovaVect *divid, const KovaVect *sigma, const double *C, double tau,
                 double r) {
  // The call function would already return this record's put payoff at tau = 0, and the parity
  // terms would then be added on top of it.
  if (tau == 0.0) return payoff_at(payoff, x);
  return CFCallGeom(k, payoff, x, divid, sigma, C, tau, r) - geom_forward(k, x, tau) +
         strike(payoff) * std::exp(-r * tau);
}

// The geometric mean computed as the product of the exp(log(x_i)/d), with
// the basket constants.
double basket_geom_forward(const BsndCfConstants &k, const KovaVect *x, double tau, double *G) {
  const int d = x->size;
  double g = 1.0;
  for (int i = 0; i < d; i++) g *= std::exp(std::log(x->array[i]) / d);
  *G = g;
  const double b = k.beta_Basket_BS_Correlation, D = k.delta_Basket_BS_Dividend_Rate,
               s = k.sigma_Basket_BS_Volatility;
  return g * std::exp(b * b * tau / 2.0 - D * tau - s * s * tau / 2.0);
}

// Prices the call on the geometric mean, not on the basket itself. The basket constants are
// already scaled by the number of assets, so b is the volatility of log G directly, where
// CFCallGeom uses beta/n.
double CFControlVariateCallBasket(const BsndCfConstants &k, NumFunc_nd *payoff, const KovaVect *x,
                                  const KovaVect *, const KovaVect *, const double *, double tau,
                                  double r) {
  if (tau == 0.0) return payoff_at(payoff, x);
  const double K = strike(payoff);
  double G = 0.0;
  const double F = basket_geom_forward(k, x, tau, &G);
  const double b = k.beta_Basket_BS_Correlation, D = k.delta_Basket_BS_Dividend_Rate,
               s = k.sigma_Basket_BS_Volatility;
  const double d2 = ((r - D - s * s / 2.0) * tau + std::log(G / K)) / (b * std::sqrt(tau));
  return F * cdf_nor(d2 + b * std::sqrt(tau)) - K * std::exp(-r * tau) * cdf_nor(d2);
}

double CFControlVariatePutBasket(const BsndCfConstants &k, NumFunc_nd *payoff, const KovaVect *x,
                                 const KovaVect *divid, const KovaVect *sigma, const double *C,
                                 double tau, double r) {
  if (tau == 0.0) return payoff_at(payoff, x);
  double G = 0.0;
  const double F = basket_geom_forward(k, x, tau, &G);
  return CFControlVariateCallBasket(k, payoff, x, divid, sigma, C, tau, r) - F +
         strike(payoff) * std::exp(-r * tau);
}

}  // namespace

// Put on the minimum of exactly two assets, by parity: discounted strike, less the discounted mean
// of the minimum, plus the call on the minimum.
double CFPutMin(const BsndCfConstants &, NumFunc_nd *payoff, const KovaVect *x,
                const KovaVect *divid, const KovaVect *sigma, const double *C, double tau,
                double r) {
  if (tau == 0.0) return payoff_at(payoff, x);
  const double K = strike(payoff);
  const double S1 = x->array[0], S2 = x->array[1];
  const double q1 = divid->array[0], q2 = divid->array[1];
  const double s1 = sigma->array[0], s2 = sigma->array[1];
  const double rho = C[1];
  // Variance per year of log(S1/S2). Rounding can push it slightly below zero when the assets move
  // together, hence the clamp before the root.
  const double var = s1 * s1 + s2 * s2 - 2.0 * rho * s1 * s2;
  const double sig = std::sqrt(var > 0.0 ? var : 0.0);
  // The general formula divides by sig. Full correlation alone does not lead here: with rho = 1
  // and volatilities 0.2 and 0.3, sig is 0.1 and the general formula applies.
  if (rho + 1e-7 >= 1.0 && sig - 1e-7 <= 0.0) {
    // The two assets move together: the minimum is the one with the smaller
    // discounted forward.
    double price = 0.0, delta = 0.0;
    // Both forwards carry the same discount factor, so r is not needed to compare them. On a tie
    // the first asset is used.
    if (S2 * std::exp(-q2 * tau) >= S1 * std::exp(-q1 * tau))
      kova_cf_put_bs(S1, K, tau, r, q1, s1, &price, &delta);
    else
      kova_cf_put_bs(S2, K, tau, r, q2, s2, &price, &delta);
    return price;
  }
  const double sq = std::sqrt(tau);
  const double b1 = r - q1, b2 = r - q2;
  // Correlations of each asset's logarithm with its log ratio to the other asset. With s1 = 0.3,
  // s2 = 0.4 and rho = 0, sig is 0.5 and these are 0.6 and 0.8.
  const double rho1 = (s1 - rho * s2) / sig, rho2 = (s2 - rho * s1) / sig;
  const double e = (std::log(S1 / S2) + (b1 - b2 + sig * sig / 2.0) * tau) / (sig * sq);
  const double y1 = (std::log(S1 / K) + (b1 + s1 * s1 / 2.0) * tau) / (s1 * sq);
  const double y2 = (std::log(S2 / K) + (b2 + s2 * s2 / 2.0) * tau) / (s2 * sq);
  const double f1 = S1 * std::exp((b1 - r) * tau), f2 = S2 * std::exp((b2 - r) * tau);
  // Discounted mean of the minimum: each discounted forward weighted by the probability, under
  // that asset's own measure, that it ends as the smaller one.
  const double A = f1 * (1.0 - cdf_nor(e)) + f2 * cdf_nor(e - sig * sq);
  // The same split restricted to both assets ending above K. B - Cm is then the call on the
  // minimum.
  const double B = f1 * kova_cdf2nor(y1, -e, -rho1) + f2 * kova_cdf2nor(y2, e - sig * sq, -rho2);
  const double disc = K * std::exp(-r * tau);
  const double Cm = disc * kova_cdf2nor(y1 - s1 * sq, y2 - s2 * sq, rho);
  return disc - A + B - Cm;
}

double BsndControlVariate::at_maturity(NumFunc_nd *payoff, const KovaVect *x) const {
  if (none) return 0.0;
  if (basket_sign == 0) return payoff_at(payoff, x);
  // With prices 90 and 160 and K = 100, G is 120, so the call gives 20 and the put 0. At tau = 0
  // the forward equals G, so its return value is not needed.
  double G = 0.0;
  basket_geom_forward(k, x, 0.0, &G);
  return std::max(basket_sign * (G - strike(payoff)), 0.0);
}

// Condenses the model into the constants of the closed forms and picks the function for the
// payoff. C is read row by row, above the diagonal only.
void CheckParameterOP(NumFunc_nd *payoff, const KovaVect *divid, const KovaVect *sigma,
                      const double *C, BsndControlVariate *out) {
  BsndCfConstants k;
  const int d = sigma->size;
  double var = 0.0, s2 = 0.0, dsum = 0.0;
  for (int i = 0; i < d; i++) {
    const double si = sigma->array[i];
    var += si * si;
    s2 += si * si;
    dsum += divid->array[i];
    // Each pair counts twice, so var becomes the variance of the sum of the log returns. Two
    // volatilities of 0.2 with correlation 0.5 give 0.04 + 0.04 + 0.04 = 0.12, hence a basket
    // volatility of sqrt(0.12/4), about 0.173.
    for (int j = i + 1; j < d; j++) var += 2.0 * si * sigma->array[j] * C[i * d + j];
  }
  // Without assets the divisions by d are skipped and k keeps its initial values.
  if (d > 0) {
    k.beta_BS_Correlation = std::sqrt(var);
    k.beta_Basket_BS_Correlation = std::sqrt(var / (static_cast<double>(d) * d));
    k.sigma_BS_Volatility = std::sqrt(s2);
    k.sigma_Basket_BS_Volatility = std::sqrt(s2 / d);
    k.delta_BS_Dividend_Rate = dsum;
    k.delta_Basket_BS_Dividend_Rate = dsum / d;
  }
  out->k = k;
  // Both flags are reset first, so an object used before for another payoff keeps nothing of it.
  out->none = false;
  out->basket_sign = 0;
  const auto f = payoff->Compute;
  if (f == CallGeom_nd)
    out->fn = CFCallGeom;
  else if (f == PutGeom_nd)
    out->fn = CFPutGeom;
  else if (f == CallBasket_nd) {
    out->fn = CFControlVariateCallBasket;
    out->basket_sign = 1;
  } else if (f == PutBasket_nd) {
    out->fn = CFControlVariatePutBasket;
    out->basket_sign = -1;
  } else if (f == PutMin_nd && d == 2)
    out->fn = CFPutMin;
  else {
    // A put on the minimum of other than two assets also ends here, since CFPutMin reads just two
    // prices and one correlation.
    out->fn = CFdefault;
    out->none = true;
  }
}
