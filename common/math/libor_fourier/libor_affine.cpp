#include "common/math/libor_fourier/libor_affine.h"

#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_roots.h"
#include "kova/kova_specfun.h"

// Working values of the swaption pricer, read by its integrand and its root
// function. One price at a time.
static double Ti = 0.0, Tm = 0.0, TN = 0.0;
static KovaVect *c_k = nullptr, *Phi_i_k = nullptr, *Psi_i_k = nullptr;
static double R = 0.0, Y = 0.0, ScalingFactor = 1.0;
static double AtomMass = 0.0, AtomLocation = 0.0;

namespace {

constexpr double kTenorTol = 1e-6;
constexpr int kMaxHalvings = 400;

// log(1 + w) / w, accurate for small |w| (1 at w = 0). The logarithm is the
// principal one: arg(1 + w) in (-pi, pi].
dcomplex log1p_over(dcomplex w) {
  const double aw = std::hypot(w.r, w.i);
  if (aw < 1e-5) {
    // 1 - w/2 + w^2/3 - w^3/4: the next term is below 1e-20.
    const dcomplex w2 = Cmul(w, w);
    dcomplex s = RCsub(1.0, CRmul(w, 0.5));
    s = Cadd(s, CRmul(w2, 1.0 / 3.0));
    return Csub(s, CRmul(Cmul(w2, w), 0.25));
  }
  const dcomplex l =
      Complex(0.5 * std::log1p(w.r * (2.0 + w.r) + w.i * w.i), std::atan2(w.i, 1.0 + w.r));
  return Cdiv(l, w);
}

double cir_B(double lambda, double t) {
  return lambda == 0.0 ? t : -std::expm1(-lambda * t) / lambda;
}

// The payer swap's value at Ti as a function of the factor level y, over
// the file-level coefficients (d = size - 1 cash flows after Ti).
double func_payoff(double y, void *) {
  const int d = c_k->size - 1;
  if (d < 1) return 1.0;
  const double *c = c_k->array, *Phi = Phi_i_k->array, *Psi = Psi_i_k->array;
  double f = 1.0;
  for (int k = 1; k <= d; k++) f -= c[k] * std::exp((Psi[k] - Psi[0]) * y + Phi[k] - Phi[0]);
  return f;
}

// The Fourier integrand in the scaled variable u (v = u / ScalingFactor).
// The transform of the factor's law at R - i v, times exp(i v Y), less the
// transform of its atom (which does not decay in v and is valued apart).
double func_fourier(double u, void *p) {
  const StructLiborAffine *S = static_cast<const StructLiborAffine *>(p);
  const double v = u / ScalingFactor;
  dcomplex phi, psi;
  S->phi_psi(S->params, &phi, &psi, Ti, Complex(R, -v));
  const double x0 = S->params->array[0];
  const dcomplex E = Complex(phi.r + psi.r * x0, phi.i + psi.i * x0 + Y * v);
  dcomplex W = CRmul(CIexp(E.i), std::exp(E.r));
  if (AtomMass > 0.0)
    W = Csub(W, CRmul(CIexp(v * (Y - AtomLocation)), AtomMass * std::exp(R * AtomLocation)));
  const int d = c_k->size - 1;
  dcomplex sum = Complex(0.0, 0.0);
  for (int k = 0; k <= d; k++) {
    const double a = Psi_i_k->array[k] - R;
    const double mag = c_k->array[k] * std::exp(Phi_i_k->array[k] + a * Y);
    sum = Cadd(sum, RCdiv(mag, Complex(a, v)));
  }
  return Cmul(W, sum).r / ScalingFactor;
}

void free_state() {
  kova_vect_free(&c_k);
  kova_vect_free(&Phi_i_k);
  kova_vect_free(&Psi_i_k);
}

double refuse(int *status, const char *why) {
  if (why != nullptr) Fprintf(0, "%s\n", why);
  if (status != nullptr) *status = COMPUTATION_FAILED;
  return NAN;
}

}  // namespace

void phi_psi_cir1d(const KovaVect *params, dcomplex *phi, dcomplex *psi, double t, dcomplex z) {
  const double lambda = params->array[1], theta = params->array[2], eta = params->array[3];
  const double B = cir_B(lambda, t);
  // w = -2 eta^2 B z; phi = -(lambda theta / (2 eta^2)) log(1 + w), written as
  // lambda theta B z log(1 + w) / w so that a small eta loses no digits.
  const dcomplex w = RCmul(-2.0 * eta * eta * B, z);
  *phi = Cmul(RCmul(lambda * theta * B, z), log1p_over(w));
  *psi = Cdiv(RCmul(std::exp(-lambda * t), z), RCadd(1.0, w));
}

double MaxMgfArg_cir1d(const KovaVect *params, double t) {
  const double lambda = params->array[1], eta = params->array[3];
  const double den = 2.0 * eta * eta * cir_B(lambda, t);
  return den > 0.0 ? 1.0 / den : INFINITY;
}

void phi_psi_gou1d(const KovaVect *params, dcomplex *phi, dcomplex *psi, double t, dcomplex z) {
  const double lambda = params->array[1], alpha = params->array[2], beta = params->array[3];
  const double e = std::exp(-lambda * t);
  *phi = RCmul(beta, Clog(Cdiv(RCsub(alpha, RCmul(e, z)), RCsub(alpha, z))));
  *psi = RCmul(e, z);
}

double MaxMgfArg_gou1d(const KovaVect *params, double) { return params->array[2]; }

void Atom_gou1d(const KovaVect *params, double t, double *mass, double *location) {
  const double x0 = params->array[0], lambda = params->array[1], beta = params->array[3];
  *mass = std::exp(-lambda * beta * t);
  *location = x0 * std::exp(-lambda * t);
}

int CreateStructLiborAffine(StructLiborAffine *S, ZCMarketData *zc, KovaVect *params,
                            LiborAffinePhiPsi phi_psi, LiborAffineMaxMgfArg max_mgf_arg, double T0,
                            double TN_, double delta) {
  S->dates = nullptr;
  S->u = nullptr;
  S->params = params;
  S->zc = zc;
  S->phi_psi = phi_psi;
  S->max_mgf_arg = max_mgf_arg;
  S->atom = nullptr;
  if (params == nullptr || params->size < 4 || phi_psi == nullptr || max_mgf_arg == nullptr) {
    refuse(nullptr, "Affine LIBOR model: the factor needs x0 and three parameters");
    return COMPUTATION_FAILED;
  }
  if (!(delta > 0.0) || !std::isfinite(T0) || !std::isfinite(TN_) || TN_ < T0) {
    refuse(nullptr, "Affine LIBOR model: the tenor needs a positive period and T0 <= TN");
    return COMPUTATION_FAILED;
  }
  // The integer part, with room for the rounding of the division: (0.3 -
  // 0.1) / 0.1 gives 1.9999999999999998 and holds 2 periods.
  const double steps = std::floor((TN_ - T0) / delta + 1e-9);
  if (steps > 1e8) {
    refuse(nullptr, "Affine LIBOR model: too many tenor dates");
    return COMPUTATION_FAILED;
  }
  const int N = static_cast<int>(steps);
  if (const int e = quorvel_check_budget(quorvel_size_bytes(2 * (std::size_t(N) + 1), 8))) return e;
  S->dates = kova_vect_create(N + 1);
  S->u = kova_vect_create_from_zero(N + 1);
  for (int k = 0; k <= N; k++) S->dates->array[k] = T0 + k * delta;

  // The model's terminal date is the last tenor date (u_N = 0 there), which
  // the pricer also uses; it is TN itself whenever TN is a tenor date.
  const double TNd = S->dates->array[N];
  const double x0 = params->array[0];
  const double umax = max_mgf_arg(params, TNd);
  if (!(umax > 0.0) || !std::isfinite(umax)) {
    refuse(nullptr,
           "Affine LIBOR model: the factor's moment generating function has no finite bound "
           "(check its volatility)");
    return COMPUTATION_FAILED;
  }
  const double PN = BondPrice(zc, TNd);
  for (int k = 0; k < N; k++) {
    const double target = BondPrice(zc, S->dates->array[k]) / PN;
    double lo = 0.0, hi = umax, mid = 0.5 * (lo + hi), val = NAN;
    for (int it = 0; it < kMaxHalvings; it++) {
      mid = 0.5 * (lo + hi);
      dcomplex phi, psi;
      phi_psi(params, &phi, &psi, TNd, Complex(mid, 0.0));
      val = Cexp(Cadd(phi, RCmul(x0, psi))).r;
      if (std::fabs(val - target) <= 1e-10 || hi - lo <= 1e-14) break;
      if (val < target)
        lo = mid;
      else
        hi = mid;
      if (!(lo < hi) || mid == 0.5 * (lo + hi)) break;  // no representable midpoint left
    }
    S->u->array[k] = mid;
    if (!(std::fabs(val / target - 1.0) <= 1e-6)) {
      Fprintf(0,
              "Affine LIBOR model: the curve ratio P(0,%g)/P(0,%g) = %.10g cannot be reproduced "
              "(the factor reaches %.10g)\n",
              S->dates->array[k], TNd, target, val);
      return COMPUTATION_FAILED;
    }
  }
  S->u->array[N] = 0.0;
  return 0;
}

int FreeStructLiborAffine(StructLiborAffine *S) {
  kova_vect_free(&S->dates);
  kova_vect_free(&S->u);
  kova_vect_free(&S->params);
  if (S->zc != nullptr) DeleteZCMarketData(S->zc);
  return 1;
}

int indiceTimeLiborAffine(const StructLiborAffine *S, double t) {
  const int n = S->dates->size;
  for (int k = 0; k < n; k++)
    if (std::fabs(S->dates->array[k] - t) <= kTenorTol) return k;
  return n;
}

double cf_swaption_fourier_libaff(StructLiborAffine *S, int flag, double Ti_, double Tm_,
                                  double delta, double K, double notional, int *status) {
  if (status != nullptr) *status = 0;
  const int Nd = S->dates->size;
  const int i = indiceTimeLiborAffine(S, Ti_), m = indiceTimeLiborAffine(S, Tm_);
  if (i >= Nd || m >= Nd || m < i)
    return refuse(status,
                  "Affine LIBOR swaption: the swaption and swap dates must be tenor "
                  "dates of the model, the swap end after its start");
  const int d = m - i;
  if (d == 0) return 0.0;  // an empty swap
  Ti = Ti_;
  Tm = Tm_;
  TN = S->dates->array[Nd - 1];
  free_state();
  c_k = kova_vect_create_from_scalar(d + 1, delta * K);
  Phi_i_k = kova_vect_create(d + 1);
  Psi_i_k = kova_vect_create(d + 1);
  c_k->array[0] = -1.0;
  c_k->array[d] = 1.0 + delta * K;

  // Coefficients of the zero-coupon prices seen at Ti, and the payer swap's
  // value today.
  double A = 0.0, t = Ti;
  for (int k = 0; k <= d; k++) {
    dcomplex phi, psi;
    S->phi_psi(S->params, &phi, &psi, TN - Ti, Complex(S->u->array[i + k], 0.0));
    Phi_i_k->array[k] = phi.r;
    Psi_i_k->array[k] = psi.r;
    A -= c_k->array[k] * BondPrice(S->zc, t);
    t += delta;
  }

  double price;
  if (Ti <= 0.0) {
    // Exercised now: the factor is known and the model prices are the curve's.
    price = notional * std::fmax(A, 0.0);
  } else {
    const double *Phi = Phi_i_k->array, *Psi = Psi_i_k->array, *c = c_k->array;
    const double umax = S->max_mgf_arg(S->params, Ti);
    if (!std::isfinite(umax) || !(Psi[0] < umax)) {
      free_state();
      return refuse(status, " Warning: Fourier method can't be used in this case!");
    }
    const double w = std::clamp(Psi[0] / umax, 1e-7, 0.5);
    R = w * umax + (1.0 - w) * Psi[0];

    // Exercise boundary: the factor level at which the swap is worth 0.
    if (d == 1) {
      Y = -(std::log(c[1]) + Phi[1] - Phi[0]) / (Psi[1] - Psi[0]);
    } else {
      const double ylo = -(Phi[d] - Phi[0]) / (Psi[d] - Psi[0]);
      double yhi = -INFINITY;
      for (int k = 1; k <= d; k++)
        if (c[k] > 0.0)
          yhi = std::fmax(yhi, (-std::log(d * c[k]) - (Phi[k] - Phi[0])) / (Psi[k] - Psi[0]));
      KovaFunc f = {func_payoff, nullptr};
      double tol = 1e-9;
      Y = (std::isfinite(ylo) && std::isfinite(yhi)) ? kova_root_brent(&f, ylo, yhi, &tol) : NAN;
      if (std::isfinite(Y) && !(std::fabs(func_payoff(Y, nullptr)) <= 1e-7)) Y = NAN;
    }
    if (!std::isfinite(Y)) {
      free_state();
      return refuse(status, "Affine LIBOR swaption: no exercise boundary of the swap was found");
    }
    ScalingFactor = std::fmax(100.0, std::fabs(Y));
    AtomMass = 0.0;
    AtomLocation = 0.0;
    if (S->atom != nullptr) S->atom(S->params, Ti, &AtomMass, &AtomLocation);

    KovaFunc g = {func_fourier, S};
    double I = 0.0, abserr = 0.0;
    int neval = 0;
    kova_integration_qag(&g, 0.0, INFINITY, 1e-8, 1e-8, 1500, &I, &abserr, &neval);
    // The atom pays the payer swap's value there when it lies beyond the
    // exercise boundary.
    double atom = 0.0;
    if (AtomMass > 0.0 && AtomLocation > Y)
      for (int k = 0; k <= d; k++)
        atom -= c[k] * AtomMass * std::exp(Phi[k] + Psi[k] * AtomLocation);
    price = BondPrice(S->zc, TN) * notional * (I / M_PI + atom);
  }
  if (flag == 1) price -= notional * A;
  free_state();
  if (!std::isfinite(price))
    return refuse(status, "Affine LIBOR swaption: the price is not a number");
  return price;
}

dcomplex MomentGF_XTi_PTN(const StructLiborAffine *S, dcomplex z, double t) {
  dcomplex phi, psi;
  S->phi_psi(S->params, &phi, &psi, t, z);
  return Cexp(Cadd(phi, RCmul(S->params->array[0], psi)));
}

dcomplex MomentGF_XTi_PTk(const StructLiborAffine *S, dcomplex z, double t, double Tk) {
  const int k = indiceTimeLiborAffine(S, Tk);
  if (k >= S->dates->size) return Complex(NAN, NAN);
  const double TN_ = S->dates->array[S->dates->size - 1];
  dcomplex phi1, psi1, phi2, psi2, phi3, psi3;
  S->phi_psi(S->params, &phi1, &psi1, TN_ - t, Complex(S->u->array[k], 0.0));
  S->phi_psi(S->params, &phi2, &psi2, t, psi1);
  S->phi_psi(S->params, &phi3, &psi3, t, Cadd(psi1, z));
  const double x0 = S->params->array[0];
  return Cexp(Cadd(Csub(phi3, phi2), RCmul(x0, Csub(psi3, psi2))));
}

double SwapValue(const ZCMarketData *zc, double T0, double TN_, double delta, double K,
                 double notional) {
  const int n = kova_iround((TN_ - T0) / delta);
  double sum = 0.0, t = T0;
  for (int j = 1; j < n; j++) {
    t += delta;
    sum += BondPrice(zc, t);
  }
  return (BondPrice(zc, T0) - delta * K * sum - (delta * K + 1.0) * BondPrice(zc, TN_)) * notional;
}
