// Hull-White method: conditionally on the copula factor the names default
// independently. For a homogeneous portfolio the law of the number of
// defaults at a factor point is P0 e_l, P0 the probability of no default and
// e_l the l-th elementary symmetric sum of the odds p_i / (1 - p_i), which
// Newton's identities build from the power sums of the odds. Otherwise the
// loss law on the loss grid is built by adding one name at a time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"

namespace {

// Newton's identities add terms of alternating sign; when the largest term
// (scaled by P0) exceeds this, rounding could reach 1e-13 of a probability
// and the factor point is built by the product recursion instead.
constexpr double kCancellationLimit = 1e3;

// Law of the number of defaults among independent names of default
// probabilities p: the names added one at a time.
void product_recursion(const std::vector<double> &p, std::vector<double> &q) {
  const int n = static_cast<int>(p.size());
  q.assign(n + 1, 0.0);
  q[0] = 1.0;
  for (int i = 0; i < n; i++) {
    const double s = 1.0 - p[i];
    for (int l = i + 1; l >= 1; l--) q[l] = s * q[l] + p[i] * q[l - 1];
    q[0] *= s;
  }
}

// Law of the number of defaults at one factor point from the odds: q[l] =
// P0 e_l. False when P0 is 0 or the identities lose precision.
bool odds_recursion(const std::vector<double> &p, std::vector<double> &q, std::vector<double> &s,
                    std::vector<double> &e) {
  const int n = static_cast<int>(p.size());
  double P0 = 1.0;
  for (double x : p) P0 *= 1.0 - x;
  if (!(P0 > 0.0)) return false;
  // Power sums of the odds, each power from the one before.
  s.assign(n + 1, 0.0);
  for (double x : p) {
    const double odds = x / (1.0 - x);
    double power = 1.0;
    for (int l = 1; l <= n; l++) {
      power *= odds;
      s[l] += power;
    }
  }
  e.assign(n + 1, 0.0);
  e[0] = 1.0;
  double largest = 0.0;
  for (int l = 1; l <= n; l++) {
    double sum = 0.0;
    for (int k = 1; k <= l; k++) {
      const double term = e[l - k] * s[k];
      largest = std::fmax(largest, std::fabs(term) / l);
      sum += (k % 2 == 1) ? term : -term;
    }
    e[l] = sum / l;
  }
  if (!(largest * P0 <= kCancellationLimit)) return false;
  q.assign(n + 1, 0.0);
  q[0] = P0;
  for (int l = 1; l <= n; l++) q[l] = e[l] * P0;
  return true;
}

CdoDistribution numdef(const CDO *cdo, const loss_grid *t, const cond_prob *cp,
                       const std::vector<FactorPoint> &grid) {
  const int n = cdo->n_companies;
  CdoDistribution out(t->size, std::vector<double>(n + 1, 0.0));
  std::vector<double> p(n), q, s, e;
  for (int d = 0; d < t->size; d++) {
    for (const FactorPoint &fp : grid) {
      for (int i = 0; i < n; i++) p[i] = cp->p[i][d][fp.index];
      if (!odds_recursion(p, q, s, e)) product_recursion(p, q);
      for (int l = 0; l <= n; l++) out[d][l] += fp.weight * q[l];
    }
  }
  return out;
}

// Loss law on the grid L, adding one name at a time: each name's loss given
// default placed on the grid (cdo_grid_loss_law), so that every name moves
// the probability by its own loss; losses beyond the grid stay on its last
// point.
CdoDistribution losses(const CDO *cdo, const loss_grid *t, const loss_grid *L, const cond_prob *cp,
                       const std::vector<FactorPoint> &grid) {
  const int n = cdo->n_companies, G = L->size;
  std::vector<std::vector<GridMass>> law(n);
  for (int i = 0; i < n; i++) {
    law[i] = cdo_grid_loss_law(cdo->companies[i], L);
    if (law[i].empty()) law[i].push_back({std::min(1, G - 1), 1.0});
  }
  CdoDistribution out(t->size, std::vector<double>(G, 0.0));
  std::vector<double> f(G), next(G);
  for (int d = 0; d < t->size; d++) {
    for (const FactorPoint &fp : grid) {
      std::fill(f.begin(), f.end(), 0.0);
      f[0] = 1.0;
      int reach = 0;  // highest grid point with probability
      for (int i = 0; i < n; i++) {
        const double p = cp->p[i][d][fp.index];
        if (p == 0.0) continue;
        int new_reach = reach;
        for (const GridMass &m : law[i])
          new_reach = std::max(new_reach, std::min(G - 1, reach + m.point));
        std::fill(next.begin(), next.begin() + new_reach + 1, 0.0);
        for (int g = 0; g <= reach; g++) {
          if (f[g] == 0.0) continue;
          next[g] += (1.0 - p) * f[g];
          for (const GridMass &m : law[i]) next[std::min(G - 1, g + m.point)] += p * m.mass * f[g];
        }
        reach = new_reach;
        std::copy(next.begin(), next.begin() + reach + 1, f.begin());
      }
      for (int g = 0; g <= reach; g++) out[d][g] += fp.weight * f[g];
    }
  }
  return out;
}

// Bucketing builder: per date and factor point, buckets of the loss grid
// with a probability and a mean loss; each name shifts every bucket's mean
// by its loss and moves the defaulting probability to the bucket of the new
// mean. move_self: a bucket whose target is itself also moves P_g p there
// (the variant), otherwise its mean grows by l p.
CdoDistribution bucketing(const CDO *cdo, int n_dates, const loss_grid *L, const cond_prob *cp,
                          const std::vector<FactorPoint> &grid, bool move_self) {
  const int n = cdo->n_companies, G = L->size;
  CdoDistribution out(n_dates, std::vector<double>(G, 0.0));
  std::vector<double> P(G), M(G), dP(G), dM(G), loss(n);
  for (int i = 0; i < n; i++) {
    const company *c = cdo->companies[i];
    loss[i] = c->nominal * (1.0 - c->generate_delta(c->delta_params));
  }
  for (int d = 0; d < n_dates; d++) {
    for (const FactorPoint &fp : grid) {
      std::fill(P.begin(), P.end(), 0.0);
      std::fill(M.begin(), M.end(), 0.0);
      P[0] = 1.0;
      for (int i = 0; i < n; i++) {
        const double p = cp->p[i][d][fp.index];
        std::fill(dP.begin(), dP.end(), 0.0);
        std::fill(dM.begin(), dM.end(), 0.0);
        for (int g = 0; g < G; g++) {
          if (P[g] == 0.0) continue;
          const double O = M[g] + loss[i];
          int target = g;
          while (target + 1 < G && L->data[target + 1] <= O) target++;
          const double moved = P[g] * p;
          if (target > g || move_self) {
            dP[g] -= moved;
            dP[target] += moved;
            const double den = P[target] + moved;
            dM[target] += den != 0.0 ? moved * (O - M[target]) / den : 0.0;
          } else {
            dM[g] += loss[i] * p;
          }
        }
        for (int g = 0; g < G; g++) {
          P[g] += dP[g];
          M[g] += dM[g];
        }
      }
      for (int g = 0; g < G; g++) out[d][g] += fp.weight * P[g];
    }
  }
  return out;
}

}  // namespace

CdoDistribution hw_numdef(const CDO *cdo, const copula *cop, const loss_grid *t,
                          const cond_prob *cp) {
  return numdef(cdo, t, cp, cdo_factor_grid(cop, false));
}

CdoDistribution hw_numdef1(const CDO *cdo, const copula *cop, const loss_grid *t,
                           const cond_prob *cp) {
  return numdef(cdo, t, cp, cdo_factor_grid(cop, true));
}

CdoDistribution hw_losses_h(const CDO *cdo, const copula *cop, const loss_grid *t,
                            const loss_grid *L, const cond_prob *cp) {
  return losses(cdo, t, L, cp, cdo_factor_grid(cop, false));
}

CdoDistribution hw_losses_h1(const CDO *cdo, const copula *cop, const loss_grid *t,
                             const loss_grid *L, const cond_prob *cp) {
  return losses(cdo, t, L, cp, cdo_factor_grid(cop, true));
}

CdoDistribution hw_losses_nh(const CDO *cdo, const copula *cop, int n_dates, const loss_grid *L,
                             const cond_prob *cp) {
  return bucketing(cdo, n_dates, L, cp, cdo_factor_grid(cop, false), false);
}

CdoDistribution hw_losses_nh1(const CDO *cdo, const copula *cop, int n_dates, const loss_grid *L,
                              const cond_prob *cp) {
  return bucketing(cdo, n_dates, L, cp, cdo_factor_grid(cop, true), false);
}

CdoDistribution hw_losses_nh2(const CDO *cdo, const copula *cop, int n_dates, const loss_grid *L,
                              const cond_prob *cp) {
  return bucketing(cdo, n_dates, L, cp, cdo_factor_grid(cop, false), true);
}

int CALC_COPULA_STDNDc_HullWhite(void *Opt, void *Mod, PricingMethod *met) {
  CdoPricingInputs in;
  if (int err = cdo_prepare_inputs(Opt, Mod, met, &in)) return err;
  if (in.copula_key == COPULA_CLAYTON) return COPULA_NOT_HANDLED;
  return cdo_price_inputs(in, in.homogeneous ? CDO_HW_HOMOGENEOUS : CDO_HW_NONHOMOGENEOUS, met);
}

static constexpr QuorvelAccepts COPULA_STDNDc_HullWhite_accepts = quorvel_accepts({"CDO"});

PricingMethod COPULA_STDNDc_HullWhite =
    quorvel_method("Hull_White", COPULA_HW_PARAMS, CALC_COPULA_STDNDc_HullWhite,
                   COPULA_STDNDC_RESULTS, quorvel_chk_accepts<COPULA_STDNDc_HullWhite_accepts>,
                   COPULA_STDNDc_check_counts, COPULA_STDNDc_Init);
