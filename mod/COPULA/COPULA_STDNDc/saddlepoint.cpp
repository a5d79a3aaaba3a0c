// Saddle-point method: for each attachment point K the expected shortfall
// E[(K - L(t))^+] of the equity tranche [0, K] is the inverse Laplace
// transform of e^(uK) E[e^(-uL)] / u^2; conditionally on the copula factor
// the loss transform is a product over the names, and the integral is
// approximated at its saddle point with a correction of fourth and sixth
// order. The equity legs follow, and each tranche's legs are differences of
// consecutive equity legs. Attachment points at or above the first name's
// largest loss fraction use the exact law of the number of defaults.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"

namespace {

constexpr int kNewtonSteps = 20;
constexpr double kNewtonTolerance = 1e-5;
constexpr double kTwoPi = 6.2831853;

double mean_loss(const company *c) { return (1.0 - c->mean_delta) * c->nominal; }

// The names' losses at default (mean recovery).
std::vector<double> name_losses(const CDO *cdo) {
  std::vector<double> l(cdo->n_companies);
  for (int i = 0; i < cdo->n_companies; i++) l[i] = mean_loss(cdo->companies[i]);
  return l;
}

bool equal_losses(const std::vector<double> &l) {
  for (double x : l)
    if (x != l[0]) return false;
  return true;
}

// Attachment point K is priced exactly when it reaches the first name's
// largest loss fraction and the exact law applies: all names lose the same
// (the number of defaults gives the loss), or K is at least the largest
// portfolio loss (the tranche [0, K] takes every loss).
bool exact_point(const CDO *cdo, const std::vector<double> &l, double K) {
  if (K < 1.0 - cdo->companies[0]->mean_delta) return false;
  if (equal_losses(l)) return true;
  double total = 0.0;
  for (double x : l) total += x;
  return K >= total;
}

// Equity legs of [0, K] from the expected tranche losses Q_g = E[min(L,
// K)] at the time points: protection discounted at the middle of each step;
// premium at the payment dates on K - Q, plus the premium accrued from the
// last payment date to the middle of each step on the losses of the step
// (also in the step that ends at a payment date, which would otherwise
// accrue nothing).
void exact_legs(const CDO *cdo, const step_fun *R, const loss_grid *t, double K,
                const std::vector<double> &Q, double *def, double *pay) {
  *def = 0.0;
  *pay = 0.0;
  double J = 0.0, prev = 0.0;
  int next = 0;
  const loss_grid *dates = cdo->dates;
  for (int g = 0; g < t->size; g++) {
    const double tg = t->data[g], mid = tg - 0.5 * t->delta[g];
    const double dmid = std::exp(-compute_sf(R, mid));
    *def += dmid * (Q[g] - prev);
    *pay += (mid - J) * (Q[g] - prev) * dmid;
    if (next < dates->size && std::fabs(tg - dates->data[next]) <= 1e-12 * std::fmax(1.0, tg)) {
      *pay += (tg - J) * (K - Q[g]) * std::exp(-compute_sf(R, tg));
      J = tg;
      next++;
    }
    prev = Q[g];
  }
}

// Equity legs of every attachment point; X[0] belongs to a_0 (0 when a_0 is
// 0). Empty when the exact law cannot be built.
struct EquityLegs {
  std::vector<double> def, pay;
};

EquityLegs equity_legs(const CDO *cdo, const step_fun *R, const loss_grid *t,
                       const std::vector<std::vector<double>> &V, const copula *cop) {
  const int points = cdo->n_tranches, G = t->size, n = cdo->n_companies;
  const std::vector<double> l = name_losses(cdo);
  EquityLegs X{std::vector<double>(points, 0.0), std::vector<double>(points, 0.0)};
  CdoDistribution numdef;
  for (int j = 0; j < points; j++) {
    const double K = cdo->tranches[j];
    if (K <= 0.0) continue;
    std::vector<double> Q(G, 0.0);
    if (!exact_point(cdo, l, K)) {
      // The expected equity loss E[min(L, K)] = K - V; the legs by the same
      // rule as those of the exact points, so that the difference of two
      // equity legs does not mix two time quadratures.
      for (int g = 0; g < G; g++) Q[g] = K - V[j][g];
      exact_legs(cdo, R, t, K, Q, &X.def[j], &X.pay[j]);
      continue;
    }
    if (equal_losses(l)) {
      if (numdef.empty()) {
        std::unique_ptr<cond_prob, void (*)(cond_prob *)> cp(init_cond_prob(cdo, cop, t),
                                                             free_cond_prob);
        if (!cp) return {};
        numdef = lg_numdef(cdo, cop, t, cp.get());
      }
      for (int g = 0; g < G; g++)
        for (int k = 0; k <= n; k++) {
          const double x = k * l[0];
          Q[g] += (std::fmax(x, 0.0) - std::fmax(x - K, 0.0)) * numdef[g][k];
        }
    } else {
      // K takes every loss: the expected loss of the portfolio.
      for (int g = 0; g < G; g++)
        for (int i = 0; i < n; i++)
          Q[g] +=
              l[i] * (1.0 - std::exp(-compute_sf(cdo->companies[i]->int_intensity, t->data[g])));
    }
    exact_legs(cdo, R, t, K, Q, &X.def[j], &X.pay[j]);
  }
  return X;
}

}  // namespace

SaddlePoints Uoptimal(const CDO *cdo, const copula *cop, const loss_grid *t, const cond_prob *cp) {
  const int points = cdo->n_tranches, G = t->size, n = cdo->n_companies, c = cop->size;
  const std::vector<double> l = name_losses(cdo);
  SaddlePoints u(points, std::vector<std::vector<double>>(G, std::vector<double>(c, 0.0)));
  long searches = 0, capped = 0;
  for (int j = 0; j < points; j++) {
    const double K = cdo->tranches[j];
    if (K <= 0.0 || exact_point(cdo, l, K)) continue;
    for (int g = 0; g < G; g++)
      for (int v = 0; v < c; v++) {
        const double p1 = cp->p[0][g][v];
        double x = std::log(std::fabs((n * l[0] - K) * p1) / ((1.0 - p1) * K)) / l[0];
        // No start from the first name (it cannot default, or surely
        // does): the saddle point of a portfolio without losses.
        if (!std::isfinite(x)) x = 2.0 / K;
        double cand = x;
        bool met = false;
        searches++;
        for (int step = 0; step < kNewtonSteps; step++) {
          double f = K - 2.0 / x, df = 2.0 / (x * x);
          for (int i = 0; i < n; i++) {
            const double p = cp->p[i][g][v], q = 1.0 - p, z = std::exp(-x * l[i]);
            const double h = p * z + q;
            f -= l[i] * p * z / h;
            df += l[i] * l[i] * p * q * z / (h * h);
          }
          cand = x - f / df;
          if (std::fabs(cand - x) < kNewtonTolerance) {
            met = true;
            break;
          }
          const double prod = x * cand;
          if (std::isnan(prod)) continue;
          x = prod > 0.0 ? cand : 0.1 * cand;
        }
        if (!met) capped++;
        u[j][g][v] = cand;
      }
  }
  // A search that reaches its cap keeps its last step; the count says how
  // many did, so that a price built on them is not taken as converged.
  if (capped > 0)
    Fprintf(0,
            "Saddlepoint: the Newton search for the saddle point reached its cap of %d steps "
            "without a step below %g at %ld of %ld points; their last steps are used\n",
            kNewtonSteps, kNewtonTolerance, capped, searches);
  return u;
}

std::vector<std::vector<double>> saddlepoint(const CDO *cdo, const copula *cop, const loss_grid *t,
                                             const cond_prob *cp, const SaddlePoints &u) {
  const int points = cdo->n_tranches, G = t->size, n = cdo->n_companies;
  const std::vector<double> l = name_losses(cdo);
  const std::vector<FactorPoint> grid = cdo_factor_grid(cop, false);
  std::vector<std::vector<double>> V(points, std::vector<double>(G, 0.0));
  for (int j = 0; j < points; j++) {
    const double K = cdo->tranches[j];
    if (K <= 0.0 || exact_point(cdo, l, K)) continue;
    for (int g = 0; g < G; g++) {
      double sum = 0.0;
      for (const FactorPoint &fp : grid) {
        const double x = u[j][g][fp.index];
        double Lambda = 0.0, E = 0.0, c2 = 0.0, c4 = 0.0, c6 = 0.0;
        bool loss = false;
        for (int i = 0; i < n; i++) {
          const double p = cp->p[i][g][fp.index], q = 1.0 - p, z = std::exp(-x * l[i]);
          loss = loss || p > 0.0;
          const double h = p * z + q, r = p * z / h;  // r = p z / h
          const double l2 = l[i] * l[i], pq = p * q, zh2 = z / (h * h);
          Lambda += std::log(h);
          E += l[i] * p;
          c2 += l2 * pq * zh2;
          c4 += l2 * l2 * pq * zh2 * (1.0 - 6.0 * r + 6.0 * r * r);
          c6 += l2 * l2 * l2 * pq * zh2 *
                (1.0 - 30.0 * r + 150.0 * r * r - 240.0 * r * r * r + 120.0 * r * r * r * r);
        }
        // No name can have defaulted (the start of the grid): no loss, the
        // shortfall is K itself.
        if (!loss) {
          sum += fp.weight * K;
          continue;
        }
        const double x2 = x * x;
        const double k2 = 2.0 / x2 + c2, k4 = 12.0 / (x2 * x2) + c4,
                     k6 = 240.0 / (x2 * x2 * x2) + c6;
        const double A = std::exp(x * K + Lambda - 2.0 * std::log(std::fabs(x))) /
                         std::sqrt(kTwoPi * k2) *
                         (1.0 + k4 / (8.0 * k2 * k2) - k6 / (48.0 * k2 * k2 * k2));
        sum += fp.weight * (x < 0.0 ? A - E + K : A);
      }
      V[j][g] = sum;
    }
  }
  return V;
}

std::vector<double> default_leg_sadd(const CDO *cdo, const step_fun *R, const loss_grid *t,
                                     const std::vector<std::vector<double>> &V, const copula *cop) {
  const EquityLegs X = equity_legs(cdo, R, t, V, cop);
  if (X.def.empty()) return {};
  std::vector<double> legs(cdo->n_tranches - 1);
  for (size_t j = 0; j < legs.size(); j++) legs[j] = std::fabs(X.def[j + 1] - X.def[j]);
  return legs;
}

std::vector<double> payment_leg_sadd(const CDO *cdo, const step_fun *R, const loss_grid *t,
                                     const std::vector<std::vector<double>> &V, const copula *cop) {
  const EquityLegs X = equity_legs(cdo, R, t, V, cop);
  if (X.pay.empty()) return {};
  std::vector<double> legs(cdo->n_tranches - 1);
  for (size_t j = 0; j < legs.size(); j++) legs[j] = X.pay[j + 1] - X.pay[j];
  return legs;
}

int CALC_COPULA_STDNDc_Saddlepoint(void *Opt, void *Mod, PricingMethod *met) {
  CdoPricingInputs in;
  if (int err = cdo_prepare_inputs(Opt, Mod, met, &in)) return err;
  if (in.copula_key == COPULA_CLAYTON || in.copula_key == COPULA_STUDENT) return COPULA_NOT_HANDLED;
  return cdo_price_inputs(in, CDO_SADDLEPOINT, met);
}

static constexpr QuorvelAccepts COPULA_STDNDc_Saddlepoint_accepts = quorvel_accepts({"CDO"});

PricingMethod COPULA_STDNDc_Saddlepoint =
    quorvel_method("Saddlepoint", COPULA_SADDLE_PARAMS, CALC_COPULA_STDNDc_Saddlepoint,
                   COPULA_STDNDC_RESULTS, quorvel_chk_accepts<COPULA_STDNDc_Saddlepoint_accepts>,
                   COPULA_STDNDc_check_counts, COPULA_STDNDc_Init);
