// Laplace transforms of the scaled Parisian call prices and their inversion.
//
// Notation: theta = sqrt(2 lambda) (principal root), s = sqrt(D), b = ln(L/x)
// / sigma the barrier and k = ln(K/x) / sigma the strike in units of W, and
// N the normal distribution function of a complex argument.
#include "mod/BS1D/bs1d_parisian_laplace.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/math/levy/levy_simulators.h"
#include "kova/kova_specfun.h"

namespace {

using cplx = std::complex<double>;

constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double kInvSqrt2 = 0.70710678118654752440;
constexpr double kPi = 3.14159265358979323846;

// Euler summation parameters of the single- and double-barrier inversions.
constexpr double kSingleA = 13.8;
constexpr double kDoubleA = 14.0;

// A window at least this fraction of the time to maturity counts as the
// whole of it.
constexpr double kWindowTolerance = 1e-9;

cplx ncdf(cplx z) {
  const dcomplex v = normal_cerf(dcomplex{z.real(), z.imag()});
  return {v.r, v.i};
}

// e^w N(z). In the left half-plane N(z) = e^(-z^2/2) erfcx(-z/sqrt 2) / 2:
// the exponentials are combined and 1 + erf is never formed, so neither the
// cancellation of N nor an overflow of e^w spoils the product.
cplx exp_ncdf(cplx w, cplx z) {
  if (z.real() >= 0) return std::exp(w) * ncdf(z);
  const dcomplex e = kova_sf_complex_erfcx(dcomplex{-z.real() * kInvSqrt2, -z.imag() * kInvSqrt2});
  return 0.5 * std::exp(w - 0.5 * z * z) * cplx(e.r, e.i);
}

// Everything the single-barrier transforms need at one lambda.
struct Single {
  const parisian_t *p;
  cplx lambda, theta;
  double m, sigma, x, K, L, D, T, b, k, s;
  cplx coefA, coefB, C1, C2;

  Single(cplx lam, const parisian_t *rec) : p(rec), lambda(lam) {
    sigma = p->sigma;
    x = p->x;
    K = p->K;
    L = p->L;
    D = p->D;
    T = p->T;
    m = (p->r - p->q - 0.5 * sigma * sigma) / sigma;
    theta = std::sqrt(2.0 * lambda);
    b = std::log(L / x) / sigma;
    k = std::log(K / x) / sigma;
    s = std::sqrt(D);
    // The resolvent of the scaled payoff: A e^(theta z) below k with A =
    // coefA e^((m - theta) k), and C1 e^((sigma + m) z) + C2 e^(m z) +
    // B e^(-theta z) above it with B = coefB e^((m + theta) k).
    coefA = (K / theta) * (1.0 / (m - theta) - 1.0 / (m + sigma - theta));
    coefB = (K / theta) * (1.0 / (m + theta) - 1.0 / (m + sigma + theta));
    C1 = 2.0 * x / (2.0 * lambda - (sigma + m) * (sigma + m));
    C2 = -2.0 * K / (2.0 * lambda - m * m);
  }

  // A e^(theta z), B e^(-theta z) and the two real exponential terms.
  cplx lowA(double z) const { return coefA * std::exp(m * k + theta * (z - k)); }
  cplx highB(double z) const { return coefB * std::exp(m * k + theta * (k - z)); }
  cplx highC1(double z) const { return C1 * std::exp((sigma + m) * z); }
  cplx highC2(double z) const { return C2 * std::exp(m * z); }

  // The resolvent G(z) of the scaled call payoff.
  cplx G(double z) const { return z < k ? lowA(z) : highC1(z) + highC2(z) + highB(z); }

  // The truncated Rayleigh integrals I(c; d, inf) and I(c; 0, d) without the
  // term e^(c d - d^2/2) of the split point d: those terms cancel in the sums
  // J- and J+ because G is continuous at k.
  static cplx tail(cplx c, double d) { return c * kSqrt2Pi * exp_ncdf(0.5 * c * c, c - d); }
  static cplx head(cplx c, double d) {
    return c * kSqrt2Pi * (exp_ncdf(0.5 * c * c, d - c) - exp_ncdf(0.5 * c * c, -c)) + 1.0;
  }

  // Mean of G at the position b - s R (down) or b + s R (up), R Rayleigh:
  // where the spot is when a stretch beyond the barrier first lasts D.
  cplx Jminus() const {
    const cplx ts = theta * s;
    if (K > L) return lowA(b) * psi(-ts);
    const double d = (b - k) / s;
    return lowA(b) * tail(-ts, d) + highC1(b) * head(-(sigma + m) * s, d) +
           highC2(b) * head(cplx(-m * s), d) + highB(b) * head(ts, d);
  }
  cplx Jplus() const {
    const cplx ts = theta * s;
    if (K < L)
      return highC1(b) * psi((sigma + m) * s) + highC2(b) * psi(m * s) + highB(b) * psi(-ts);
    const double d = (k - b) / s;
    return lowA(b) * head(ts, d) + highC1(b) * tail((sigma + m) * s, d) +
           highC2(b) * tail(cplx(m * s), d) + highB(b) * tail(-ts, d);
  }

  // Transform of the first time W reaches b, counted only when it is at most
  // D.
  cplx Phi() const {
    const double a = std::fabs(b);
    return exp_ncdf(-a * theta, theta * s - a / s) + exp_ncdf(a * theta, -theta * s - a / s);
  }

  cplx bs() const { return G(0); }

  // Down-and-in call for a spot at or above the barrier (used whatever the
  // spot, without the window test).
  cplx pdic_L_x() const { return std::exp(b * theta) * Jminus() / psi(theta * s); }
  // Up-and-in call for a spot at or below the barrier.
  cplx puic_x_L() const {
    if (D > T) return 0;
    return std::exp(-b * theta) * Jplus() / psi(theta * s);
  }

  cplx pdic() const {
    if (D > T) return 0;
    if (L <= x) return pdic_L_x();
    return bs() - Phi() * (G(b) - Jminus() / psi(theta * s));
  }
  cplx puic() const {
    if (D > T) return 0;
    if (L >= x) return puic_x_L();
    return bs() - puoc();
  }
  cplx puoc() const {
    if (L >= x) return bs() - puic();
    // Spot above the barrier: first reach the barrier within the window,
    // then the up-and-out call from the barrier (strike K/L, spot and
    // barrier 1, scaled by L).
    parisian_t at = *p;
    at.K = K / L;
    at.x = 1;
    at.L = 1;
    const Single from(lambda, &at);
    const cplx factor =
        exp_ncdf((m + theta) * b, theta * s + b / s) + exp_ncdf((m - theta) * b, b / s - theta * s);
    return L * factor * from.puoc();
  }
};

using Transform = cplx (*)(cplx lambda, const void *record);

// Euler summation of the Bromwich integral at t with the parameter A: the
// partial sums s_n of Re F(a) / 2 + sum (-1)^k Re F(a + i k pi / t), a =
// A / (2 t), averaged with binomial weights over s_N .. s_(N+M), times
// e^(A/2) / t.
double euler_sum(Transform F, const void *record, double t, double A, int N, int M) {
  const double a = A / (2 * t), h = kPi / t;
  double partial = F(cplx(a, 0), record).real() / 2;
  for (int k = 1; k <= N; k++) {
    const double term = F(cplx(a, k * h), record).real();
    partial += (k % 2 == 0) ? term : -term;
  }
  double total = partial, weight = 1;
  for (int j = 1; j <= M; j++) {
    const double term = F(cplx(a, (N + j) * h), record).real();
    partial += ((N + j) % 2 == 0) ? term : -term;
    weight = weight * (M - j + 1) / j;
    total += weight * partial;
  }
  return std::exp(A / 2) * std::ldexp(total, -M) / t;
}

// The discount-like factor e^(-(r + m^2/2) t).
double scale(double r, double q, double sigma, double t) {
  const double m = (r - q - 0.5 * sigma * sigma) / sigma;
  return std::exp(-(r + 0.5 * m * m) * t);
}

cplx single_transform_of(int code, cplx lambda, const void *record) {
  return Ltransform(lambda, code, static_cast<const parisian_t *>(record));
}

template <int Code>
cplx single_transform(cplx lambda, const void *record) {
  return single_transform_of(Code, lambda, record);
}

Transform single_transform_for(int code) {
  switch (code) {
    case 1:
      return single_transform<1>;
    case 2:
      return single_transform<2>;
    case 3:
      return single_transform<3>;
    case 4:
      return single_transform<4>;
    default:
      return single_transform<9>;
  }
}

// The inverted price of a call-type code (1 to 4, 9) on the record.
double euler(int code, const parisian_t *p, int N, int M) {
  return scale(p->r, p->q, p->sigma, p->T) *
         euler_sum(single_transform_for(code), p, p->T, kSingleA, N, M);
}

bool is_knock_in(int code) { return code == 1 || code == 3; }

bool terms_in_range(int N, int M) {
  if (N >= 1 && M >= 1 && N <= PARISIAN_MAX_TERMS && M <= PARISIAN_MAX_TERMS) return true;
  Fprintf(2, "Too many terms of the inversion sum (at most %d)!\n", PARISIAN_MAX_TERMS);
  return false;
}

// A knock-in (knock-out) price held between 0 and the plain price: outside,
// what is left is the inversion's error.
double within(double price, double plain) { return std::fmin(std::fmax(price, 0.0), plain); }

// ---- Double barrier -------------------------------------------------------

struct Double {
  parisian_t low, up;  // the L-record and the U-record
  cplx lambda, theta;
  double bL, bU, D, T, S, s;

  Double(cplx lam, const parisian_double_t *p) : lambda(lam) {
    low = parisian_t{p->K, p->T, 0, p->D, 0, p->L, p->sigma, p->r, p->q, p->S};
    up = low;
    up.L = p->U;
    theta = std::sqrt(2.0 * lambda);
    bL = std::log(p->L / p->S) / p->sigma;
    bU = std::log(p->U / p->S) / p->sigma;
    D = p->D;
    T = p->T;
    S = p->S;
    s = std::sqrt(D);
  }

  // factor_A1 + factor_A2: the paths on which both Parisian times come
  // before maturity, counted twice by the two single-barrier parts.
  cplx corrections(const Single &sl, const Single &su) const {
    const cplx ps = psi(theta * s);
    const cplx zplus = Laplace_Z_T_b_plus(theta, bU, D);
    const cplx zminus = Laplace_Z_T_b_minus(-theta, bL, D);
    const cplx tminus = Laplace_T_b_minus(lambda, bL, D);
    const cplx tplus = Laplace_T_b_plus(lambda, bU, D);
    const cplx P = std::exp(theta * bL) / ps * zplus;
    const cplx Q = std::exp(-theta * bU) / ps * zminus;
    const cplx alpha = (tminus - P * tplus) / (1.0 - P * Q);
    const cplx gamma = (tplus - Q * tminus) / (1.0 - P * Q);
    return su.puic_x_L() * alpha * zminus + sl.pdic_L_x() * gamma * zplus;
  }

  cplx knock_in() const {
    const Single sl(lambda, &low), su(lambda, &up);
    cplx upper = 0;
    if (D <= T) upper = S <= up.L ? su.puic_x_L() : su.bs() - su.puoc();
    return sl.pdic() + upper - corrections(sl, su);
  }

  cplx knock_out() const {
    const Single sl(lambda, &low), su(lambda, &up);
    const cplx down_out = D > T ? sl.bs() : sl.bs() - sl.pdic();
    return down_out + su.puoc() - sl.bs() + corrections(sl, su);
  }

  cplx plain() const { return Single(lambda, &low).bs(); }
};

template <int Kind>
cplx double_transform(cplx lambda, const void *record) {
  const Double d(lambda, static_cast<const parisian_double_t *>(record));
  if (Kind == 1) return d.knock_in();
  if (Kind == 2) return d.knock_out();
  return d.plain();
}

double double_euler(Transform F, const parisian_double_t *p, int N, int M) {
  return scale(p->r, p->q, p->sigma, p->T) * euler_sum(F, p, p->T, kDoubleA, N, M);
}

}  // namespace

cplx psi(cplx z) {
  // z sqrt(2 pi) e^(z^2/2) N(z), with the exponential folded into N.
  return 1.0 + z * kSqrt2Pi * exp_ncdf(0.5 * z * z, z);
}

cplx Ltransform(cplx lambda, int code, const parisian_t *p) {
  const Single t(lambda, p);
  switch (code) {
    case 1:
      return t.pdic();
    case 2:
      return t.bs() - t.pdic();
    case 3:
      return t.puic();
    case 4:
      return p->D > p->T ? t.bs() : t.puoc();
    default:
      return t.bs();
  }
}

int SingleParisian(int code, const parisian_t *p, int N, int M, double *price) {
  *price = 0;
  if (code < 1 || code > 10) {
    Fprintf(0, "wrong choice in SingleParisian\n");
    return COMPUTATION_FAILED;
  }
  if (!terms_in_range(N, M)) return COMPUTATION_FAILED;
  parisian_t c = *p;
  c.T -= c.elapsed;
  double factor = 1;
  int call = code;
  if (code >= 5 && code != 9) {
    // Put-call symmetry: a put on x is x K times a call on 1/x with the
    // strike 1/K, the barrier 1/L and the two rates exchanged; down and up
    // change places.
    factor = c.x * c.K;
    call = code == 10 ? 9 : (code == 5 ? 3 : code == 6 ? 4 : code == 7 ? 1 : 2);
    c.K = 1 / c.K;
    c.L = 1 / c.L;
    c.x = 1 / c.x;
    const double r = c.r;
    c.r = c.q;
    c.q = r;
  }
  if (call == 9) {
    *price = factor * euler(9, &c, N, M);
    return 0;
  }
  const double plain = factor * euler(9, &c, N, M);
  if (c.D >= c.T * (1 - kWindowTolerance)) {
    // A stretch of the whole time to maturity has probability 0.
    *price = is_knock_in(call) ? 0 : plain;
    return 0;
  }
  *price = within(factor * euler(call, &c, N, M), plain);
  return 0;
}

int DoubleParisian(int type, const parisian_double_t *p, int N, int M, double *price) {
  *price = 0;
  if (type < 1 || type > 4) {
    Fprintf(0, "wrong choice in DoubleParisian\n");
    return COMPUTATION_FAILED;
  }
  if (!terms_in_range(N, M)) return COMPUTATION_FAILED;
  parisian_double_t c = *p;
  double factor = 1;
  if (type >= 3) {
    factor = c.S * c.K;
    c = parisian_double_t{1 / p->K, p->T, p->D, 1 / p->U, 1 / p->L, p->sigma, p->q, p->r, 1 / p->S};
  }
  const bool in = type == 1 || type == 3;
  const double plain = factor * double_euler(double_transform<3>, &c, N, M);
  if (c.D >= c.T * (1 - kWindowTolerance)) {
    *price = in ? 0 : plain;
    return 0;
  }
  const double value =
      factor * double_euler(in ? double_transform<1> : double_transform<2>, &c, N, M);
  *price = within(value, plain);
  return 0;
}

cplx Laplace_T_b_minus(cplx lambda, double b, double D) {
  const cplx theta = std::sqrt(2.0 * lambda);
  const double s = std::sqrt(D);
  const cplx a = theta * s;
  if (b < 0) return std::exp(theta * b) / psi(a);
  return std::exp(-lambda * D) * (1.0 - 2.0 * ncdf(-b / s)) +
         (exp_ncdf(theta * b, -a - b / s) + exp_ncdf(-theta * b, a - b / s)) / psi(a);
}

cplx Laplace_T_b_plus(cplx lambda, double b, double D) {
  const cplx theta = std::sqrt(2.0 * lambda);
  const double s = std::sqrt(D);
  const cplx a = theta * s;
  if (b > 0) return std::exp(-theta * b) / psi(a);
  return std::exp(-lambda * D) * (1.0 - 2.0 * ncdf(b / s)) +
         (exp_ncdf(theta * b, b / s + a) + exp_ncdf(-theta * b, b / s - a)) / psi(a);
}

cplx Laplace_Z_T_b_minus(cplx z, double b, double D) {
  const double s = std::sqrt(D);
  if (b < 0) return std::exp(-z * b) * psi(z * s);
  return 2.0 * ncdf(-b / s) * std::exp(-z * b) * psi(z * s) +
         exp_ncdf(0.5 * z * z * D, z * s + b / s) -
         exp_ncdf(0.5 * z * z * D - 2.0 * z * b, z * s - b / s);
}

cplx Laplace_Z_T_b_plus(cplx z, double b, double D) {
  const double s = std::sqrt(D);
  if (b > 0) return std::exp(-z * b) * psi(-z * s);
  return 2.0 * ncdf(b / s) * std::exp(-z * b) * psi(-z * s) +
         exp_ncdf(0.5 * z * z * D, -z * s - b / s) -
         exp_ncdf(0.5 * z * z * D - 2.0 * z * b, b / s - z * s);
}
