// The pricing record BharChiarella1D_STDi: its method table in menu order,
// the date check, and the model quantities and grid pieces its methods share.
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/rate_checks/rate_chkmix.h"
#include "mod/rate_checks/stdi_inputs.h"

int BharChiarella1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

PricingMethod *BharChiarella1D_STDi_methods[] = {&BharChiarella1D_STDi_CF_ZCBond,
                                                 &BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER,
                                                 &BharChiarella1D_STDi_FD_ADI_ZCBond,
                                                 &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond,
                                                 &BharChiarella1D_STDi_FD_ADI_ZBO,
                                                 &BharChiarella1D_STDi_FD_IMPLICIT_ZBO,
                                                 nullptr};

DynamicTest *BharChiarella1D_STDi_tests[] = {nullptr};

Pricing BharChiarella1D_STDi_pricing = {"BharChiarella1D_STDi", BharChiarella1D_STDi_methods,
                                        BharChiarella1D_STDi_tests, BharChiarella1D_STDi_ChkMix};

double Bc1dInputs::f0(double s) const { return beta0 - beta1 * std::expm1(-eta * s); }

double Bc1dInputs::df0(double s) const { return beta1 * eta * std::exp(-eta * s); }

double Bc1dInputs::curve_ratio(double t, double T) const {
  // beta1 / eta (e^(-eta t) - e^(-eta T)), written so that eta = 0 gives its
  // limit beta1 (T - t).
  const double span = eta > 0.0 ? -std::expm1(-eta * (T - t)) / eta : T - t;
  return std::exp(beta1 * std::exp(-eta * t) * span - (beta0 + beta1) * (T - t));
}

double Bc1dInputs::level(double r, double f) const {
  const double b = alpha0 + alphar * r + alphaf * f;
  return b > 0.0 ? std::exp(gamma * std::log(b)) : 0.0;
}

double Bc1dInputs::decay(double x) const {
  return lambda > 0.0 ? -std::expm1(-lambda * x) / lambda : x;
}

Bc1dInputs bc1d_model_inputs(const void *Mod) {
  const VAR *p = static_cast<const VAR *>(Mod);
  auto v = [p](int i) { return p[i].Vvalue.V_DOUBLE; };
  return {v(BC1D_CURRENT_DATE), v(BC1D_ALPHA0), v(BC1D_ALPHAR), v(BC1D_ALPHAF), v(BC1D_GAMMA),
          v(BC1D_TAU),          v(BC1D_LAMBDA), v(BC1D_BETA0),  v(BC1D_BETA1),  v(BC1D_ETA)};
}

double bc1d_cf_zcbond(const Bc1dInputs &m, double T) {
  const double t = m.t0;
  const double Q = m.curve_ratio(t, T);
  const double B = m.decay(T - t);
  // Gaps of the current short rate and of the current forward rate at tau,
  // both taken as beta0, to the initial curve.
  const double U = m.beta0 - m.f0(t);
  double phi = 0.0;
  if (t > 0.0 && m.tau > t) {
    const double lq =
        -1.0 / m.decay(m.tau - t);  // lambda e^(-lambda t) / (e^(-lambda tau) - e^(-lambda t))
    phi = lq * U - std::exp(m.lambda * (m.tau - t)) * lq * (m.beta0 - m.f0(m.tau));
  }
  return Q * std::exp(-B * U - 0.5 * B * B * phi);
}

Bc1dDrift bc1d_short_rate_drift(const Bc1dInputs &m, double s) {
  const double f0s = m.f0(s);
  Bc1dDrift d{m.lambda * f0s + m.df0(s), -m.lambda, 0.0};
  // Phi = lambda g(s) ((r - f0(s)) - (f - f0(tau)) exp(lambda (tau - s))),
  // 0 unless 0 < s < tau.
  if (s > 0.0 && s < m.tau) {
    const double lg = -1.0 / m.decay(m.tau - s);  // lambda g(s)
    const double e = std::exp(m.lambda * (m.tau - s));
    d.c0 += lg * (-f0s + m.f0(m.tau) * e);
    d.cr += lg;
    d.cf = -lg * e;
  }
  return d;
}

int bc1d_fd_init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kBc1dFdParams);
  return 0;
}

Bc1dFdInputs bc1d_fd_inputs(const void *Opt, const PricingMethod *met) {
  const StdiInputs in = stdi_inputs(Opt);
  Bc1dFdInputs f{};
  f.M = met->Par[BC1D_FD_TIME_STEPS].Vvalue.V_LONG;
  f.N1 = met->Par[BC1D_FD_SPOT_POINTS].Vvalue.V_LONG;
  f.N2 = met->Par[BC1D_FD_FORWARD_POINTS].Vvalue.V_LONG;
  f.T = in.S;
  f.Tm = in.T;
  f.payoff = nullptr;
  return f;
}

double bc1d_grid_low(long N) { return -static_cast<double>(N / 2) / N; }

double bc1d_current_forward(const Bc1dInputs &m) { return m.t0 > 0.0 ? m.beta0 : m.f0(m.tau); }

int bc1d_fd_check(const Bc1dInputs &m, const Bc1dFdInputs &in) {
  if (in.N1 < 3 || in.N2 < 3 || in.M < 0) {
    Fprintf(2,
            "Bhar-Chiarella finite differences: at least 3 points on each space grid and no "
            "negative step count\n");
    return COMPUTATION_FAILED;
  }
  // The price is read between grid points m - 1 and m of both grids.
  const double f = bc1d_current_forward(m);
  const double r = m.beta0 - bc1d_grid_low(in.N1), fl = f - bc1d_grid_low(in.N2);
  if (!(r > 0.0) || !(r * in.N1 <= in.N1 - 1.0) || !(fl > 0.0) || !(fl * in.N2 <= in.N2 - 1.0)) {
    Fprintf(2,
            "Bhar-Chiarella finite differences: the current short rate and forward rate (from "
            "\"Forward Rate Parameter Beta0\" and the curve) must lie inside the spot-rate and "
            "forward-rate grids, [-trunc(N/2)/N, 1 - trunc(N/2)/N - 1/N]\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

std::vector<double> bc1d_level_table(const Bc1dInputs &m, long N1, long N2) {
  std::vector<double> S(static_cast<std::size_t>(N1) * N2);
  const double dr = 1.0 / N1, df = 1.0 / N2;
  const double lo1 = bc1d_grid_low(N1), lo2 = bc1d_grid_low(N2);
  for (long i = 0; i < N1; i++)
    for (long l = 0; l < N2; l++) S[i * N2 + l] = m.level(lo1 + i * dr, lo2 + l * df);
  return S;
}

namespace {

// The smallest k >= 0 with k h >= x, for 0 < x <= (n - 1) h.
long first_at_or_above(double x, long n) {
  const double h = 1.0 / n;
  long k = 0;
  while (k < n - 1 && k * h < x) k++;
  return k;
}

}  // namespace

double bc1d_read_state(const Bc1dInputs &m, const std::vector<double> &P, long N1, long N2) {
  const double dr = 1.0 / N1, df = 1.0 / N2;
  // Positions measured from the grids' lower ends.
  const double r = m.beta0 - bc1d_grid_low(N1), f = bc1d_current_forward(m) - bc1d_grid_low(N2);
  const long i = first_at_or_above(r, N1), l = first_at_or_above(f, N2);
  const double wr = (r - (i - 1) * dr) / dr, wf = (f - (l - 1) * df) / df;
  auto at = [&](long a, long b) { return P[a * N2 + b]; };
  return (1 - wr) * (1 - wf) * at(i - 1, l - 1) + wr * (1 - wf) * at(i, l - 1) +
         (1 - wr) * wf * at(i - 1, l) + wr * wf * at(i, l);
}

int resolution05(long n, double *lower, double *diag, double *upper, double *rhs, double *x) {
  for (long k = 0; k < n - 1; k++) {
    upper[k] /= diag[k];
    rhs[k] /= diag[k];
    diag[k] = 1.0;
    diag[k + 1] -= lower[k + 1] * upper[k];
    rhs[k + 1] -= lower[k + 1] * rhs[k];
  }
  rhs[n - 1] /= diag[n - 1];
  diag[n - 1] = 1.0;
  x[n - 1] = rhs[n - 1];
  for (long k = n - 1; k >= 1; k--) x[k - 1] = rhs[k - 1] - upper[k - 1] * x[k];
  return 0;
}

int bc1d_fd_compute(void *Opt, void *Mod, PricingMethod *met, bool bond_option,
                    Bc1dFdSolver solver) {
  const Bc1dInputs m = bc1d_model_inputs(Mod);
  Bc1dFdInputs in = bc1d_fd_inputs(Opt, met);
  if (m.tau > in.T) return TAU_GREATER_THAN_BOND_MATURITY;
  double price = 0.0;
  if (int err = quorvel_guard([&] {
        if (!bond_option) return solver(m, in, &price);
        StdiPayoff payoff(Opt, stdi_inputs(Opt).K);
        const std::function<double(double)> f = [&](double P) { return payoff(P); };
        in.payoff = &f;
        return solver(m, in, &price);
      }))
    return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int bc1d_accepts_bond_option(const Option *opt) {
  return std::strcmp(opt->Name, "ZeroCouponCallBondEuro") == 0 ||
                 std::strcmp(opt->Name, "ZeroCouponPutBondEuro") == 0
             ? 0
             : 1;
}
