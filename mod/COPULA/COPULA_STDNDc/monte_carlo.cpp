// Monte Carlo method: each path draws the copula factor, the default times
// of the names before the last payment date and a recovery at each default;
// the legs of every tranche are averaged over the paths. With the control
// variate the paths estimate only the difference between the portfolio and
// its homogenised copy (mean nominal, mean recovery), whose legs come from
// the Laurent-Gregory recursion.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "kova/kova_rand.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"

namespace {

// Loss of tranche j for the portfolio loss L.
double tranche_loss(const CDO *cdo, int j, double L) {
  return std::fmax(L - cdo->tranches[j], 0.0) - std::fmax(L - cdo->tranches[j + 1], 0.0);
}

// Draws the factor and the default times: the defaulted names sorted by
// time (equal times keep index order). The count, or -1 after a message
// when the copula's distribution function fails.
int draw_defaults(const CDO *cdo, copula *cop, int *names, double *times) {
  cop->generate(cop);
  int count = 0;
  for (int i = 0; i < cdo->n_companies; i++) {
    double tau = 0.0;
    const int d = cop->compute_dt(cop, cdo->companies[i]->int_intensity, &tau);
    if (d < 0) {
      Fprintf(0, "Monte_Carlo: the copula's distribution function failed\n");
      return -1;
    }
    if (d == 0) continue;
    int k = count;
    while (k > 0 && times[k - 1] > tau) {
      times[k] = times[k - 1];
      names[k] = names[k - 1];
      k--;
    }
    times[k] = tau;
    names[k] = i;
    count++;
  }
  return count;
}

double draw_loss(const company *c) {
  return c->nominal * (1.0 - c->generate_delta(c->delta_params));
}

// Loss at default of every name of the homogenised portfolio.
double homogenised_loss(const CDO *cdo) {
  double N = 0.0, R = 0.0;
  for (int i = 0; i < cdo->n_companies; i++) {
    N += cdo->companies[i]->nominal;
    R += cdo->companies[i]->mean_delta;
  }
  N /= cdo->n_companies;
  R /= cdo->n_companies;
  return (1.0 - R) * N;
}

// Last payment date strictly before t, 0 when there is none.
double last_payment(const CDO *cdo, double t) {
  double s = 0.0;
  for (int k = 0; k < cdo->dates->size && cdo->dates->data[k] < t; k++) s = cdo->dates->data[k];
  return s;
}

// Protection increments at the defaults, each weighted by weight(t) (the
// discount, times the accrual for the premium at defaults); with control
// the homogenised increments are taken off.
template <class Weight>
void default_increments(const CDO *cdo, const step_fun *R, const int *names, const double *times,
                        int count, bool control, Weight weight, double *legs) {
  const int m = cdo->n_tranches - 1;
  const double lH = control ? homogenised_loss(cdo) : 0.0;
  std::vector<double> prev(m, 0.0), prevH(m, 0.0);
  double L = 0.0, LH = 0.0;
  for (int k = 0; k < count; k++) {
    L += draw_loss(cdo->companies[names[k]]);
    LH += lH;
    const double w = weight(times[k]) * std::exp(-compute_sf(R, times[k]));
    for (int j = 0; j < m; j++) {
      const double tl = tranche_loss(cdo, j, L);
      double inc = tl - prev[j];
      prev[j] = tl;
      if (control) {
        const double th = tranche_loss(cdo, j, LH);
        inc -= th - prevH[j];
        prevH[j] = th;
      }
      legs[j] += inc * w;
    }
  }
}

int default_path(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                 double *legs, bool control) {
  const int count = draw_defaults(cdo, cop, names, times);
  if (count < 0) return -1;
  for (int j = 0; j < cdo->n_tranches - 1; j++) legs[j] = 0.0;
  default_increments(
      cdo, R, names, times, count, control, [](double) { return 1.0; }, legs);
  return 0;
}

int payment_path(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                 double *legs, bool control) {
  const int count = draw_defaults(cdo, cop, names, times);
  if (count < 0) return -1;
  const int m = cdo->n_tranches - 1;
  for (int j = 0; j < m; j++) legs[j] = 0.0;
  const double lH = control ? homogenised_loss(cdo) : 0.0;
  // Premium at the payment dates on the outstanding tranche notional.
  double L = 0.0, LH = 0.0, before = 0.0;
  int cursor = 0;
  for (int k = 0; k < cdo->dates->size; k++) {
    const double Tk = cdo->dates->data[k];
    while (cursor < count && times[cursor] < Tk) {
      L += draw_loss(cdo->companies[names[cursor]]);
      LH += lH;
      cursor++;
    }
    const double w = std::exp(-compute_sf(R, Tk)) * (Tk - before);
    for (int j = 0; j < m; j++) {
      const double width = cdo->tranches[j + 1] - cdo->tranches[j];
      legs[j] += control ? (tranche_loss(cdo, j, LH) - tranche_loss(cdo, j, L)) * w
                         : (width - tranche_loss(cdo, j, L)) * w;
    }
    before = Tk;
  }
  // Premium accrued since the last payment date at each default.
  default_increments(
      cdo, R, names, times, count, control, [cdo](double t) { return t - last_payment(cdo, t); },
      legs);
  return 0;
}

}  // namespace

int mc_default_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                       double *legs) {
  return default_path(cdo, cop, R, names, times, legs, false);
}

int mc_payment_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                       double *legs) {
  return payment_path(cdo, cop, R, names, times, legs, false);
}

int mc_default_vc_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                          double *legs) {
  return default_path(cdo, cop, R, names, times, legs, true);
}

int mc_payment_vc_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                          double *legs) {
  return payment_path(cdo, cop, R, names, times, legs, true);
}

int mc_generic_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, CdoOnePath one,
                   double *legs) {
  const int m = cdo->n_tranches - 1;
  std::vector<int> names(cdo->n_companies);
  std::vector<double> times(cdo->n_companies), path(m);
  for (int j = 0; j < m; j++) legs[j] = 0.0;
  for (long k = 0; k < n_paths; k++) {
    if (one(cdo, cop, R, names.data(), times.data(), path.data()) != 0) return -1;
    for (int j = 0; j < m; j++) legs[j] += path[j];
  }
  for (int j = 0; j < m; j++) legs[j] /= static_cast<double>(n_paths);
  return 0;
}

int mc_default_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs) {
  return mc_generic_leg(cdo, cop, R, n_paths, mc_default_one_leg, legs);
}

int mc_payment_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs) {
  return mc_generic_leg(cdo, cop, R, n_paths, mc_payment_one_leg, legs);
}

int mc_default_vc_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs) {
  return mc_generic_leg(cdo, cop, R, n_paths, mc_default_vc_one_leg, legs);
}

int mc_payment_vc_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs) {
  return mc_generic_leg(cdo, cop, R, n_paths, mc_payment_vc_one_leg, legs);
}

int CALC_COPULA_STDNDc_MonteCarlo(void *Opt, void *Mod, PricingMethod *met) {
  CdoPricingInputs in;
  if (int err = cdo_prepare_inputs(Opt, Mod, met, &in)) return err;
  const bool control = kCopulaMcControl(met->Par) == 1;
  return cdo_price_inputs(in, control ? CDO_MONTE_CARLO_CV : CDO_MONTE_CARLO, met);
}

static constexpr QuorvelAccepts COPULA_STDNDc_MonteCarlo_accepts = quorvel_accepts({"CDO"});

PricingMethod COPULA_STDNDc_MonteCarlo =
    quorvel_method("Monte_Carlo", COPULA_MC_PARAMS, CALC_COPULA_STDNDc_MonteCarlo,
                   COPULA_STDNDC_RESULTS, quorvel_chk_accepts<COPULA_STDNDc_MonteCarlo_accepts>,
                   COPULA_STDNDc_check_counts, COPULA_STDNDc_Init);
