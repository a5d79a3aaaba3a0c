/*
 * Evaluates Fourier integrands and their building blocks over arrays of frequencies, one
 * independent node per loop pass. Two functions fill arrays with the real and imaginary parts of a
 * log characteristic function; the Carr and control functions take arrays of that shape (one takes
 * the characteristic function itself) and turn them into weighted real terms. The probability
 * integrands stand apart: the Heston one goes from frequency to value in one pass, while the Bates
 * one is split in two so that the exponent can be assembled between the passes. Nothing is kept
 * between calls. The loops have no early exit: a node outside a kernel's domain is marked through
 * the sum named outside, which is added to its results.
 */
#include "common/math/levy/fourier_batch.h"

#include <cmath>

#include "common/math/simd_kernels.h"

namespace sk = simd_kernels;

namespace {

// Principal square root of x + i y (not both 0).
inline void csqrt(double x, double y, double *sr, double *si) {
  const double r = std::sqrt(x * x + y * y);
  // Adding |x| to r avoids the cancellation that r - |x| would suffer near the real axis; the
  // other part then follows from |y|/(2t), so t must not be 0. For -3 + 4i, r = 5, t = 2 and o =
  // 1, and as x is negative the root is 1 + 2i. Both parts are computed first and then selected,
  // which keeps the loops free of branches.
  const double t = std::sqrt(0.5 * (r + std::fabs(x)));
  const double o = 0.5 * std::fabs(y) / t;
  *sr = x >= 0.0 ? t : o;
  *si = x >= 0.0 ? 0.5 * y / t : std::copysign(t, y);
}

// (a + i b)/(c + i d) without the infinity recovery of the library.
inline void cdiv(double a, double b, double c, double d, double *qr, double *qi) {
  // A zero divisor is not tested here; the callers pass the squared modulus of the divisor, or of
  // its square, to outside_log.
  const double n = 1.0 / (c * c + d * d);
  *qr = (a * c + b * d) * n;
  *qi = (b * c - a * d) * n;
}

}  // namespace

// The exponent is built from e^(-d t) and ln(N/(2d)) and relies on the principal logarithm, with
// no tracking of the branch from node to node. As a check, take v = c = 0 and kappa > 0: A = 0, d
// = B = kappa, N = 2 kappa, so L, G and the jump term vanish and the result is 0, a characteristic
// function of 1.
__attribute__((target_clones("avx2", "default"))) void heston_ln_phi_line(
    const HestonLineModel &model, double t, const FourierLine &line, double *__restrict re,
    double *__restrict im) {
  // Everything the loop reads besides the arrays, in locals: the compiler
  // cannot otherwise rule out that the stores change it.
  const double c = line.c, v0 = line.v0, dv = line.dv;
  const int n = line.n;
  const double kappa = model.kappa, rho_theta = model.rho * model.theta, theta2 = model.theta2;
  const double V = model.V, ck = model.ck;
  const double lambda_t = model.lambda * t, mu = model.mu, h = model.h, m_t = model.m * t;
  for (int j = 0; j < n; j++) {
    // Computed from j rather than by adding dv repeatedly, so that passes do not depend on each
    // other and rounding does not build up along the line.
    const double v = v0 + j * dv;
    // A = u (u + i), B = kappa - i rho theta u.
    const double Ar = v * v - c * c - c, Ai = 2.0 * v * c + v;
    const double Br = kappa + rho_theta * c, Bi = -rho_theta * v;
    const double zr = Br * Br - Bi * Bi + theta2 * Ar, zi = 2.0 * Br * Bi + theta2 * Ai;
    double dr, di;
    // The root has a real part that is not negative, so for t >= 0 the modulus of E is at most 1
    // and long maturities do not overflow. The opposite root would make E grow.
    csqrt(zr, zi, &dr, &di);
    // E = e^(-d t).
    const double em = sk::exp(-dr * t);
    double s, co;
    sk::sincos(-di * t, &s, &co);
    const double Er = em * co, Ei = em * s;
    // N = (B + d) - (B - d) E; L = ln(N/(2d)).
    const double Bmr = Br - dr, Bmi = Bi - di;
    const double Nr = (Br + dr) - (Bmr * Er - Bmi * Ei);
    const double Ni = (Bi + di) - (Bmr * Ei + Bmi * Er);
    double qr, qi;
    cdiv(Nr, Ni, 2.0 * dr, 2.0 * di, &qr, &qi);
    const double q2 = qr * qr + qi * qi;
    // Half the logarithm of the squared modulus is ln|N/(2d)|, which saves a square root.
    const double Lr = 0.5 * sk::log(q2), Li = sk::atan2(qi, qr);
    // -V A (1 - E)/N.
    const double Fr = Ar * (1.0 - Er) + Ai * Ei, Fi = Ai * (1.0 - Er) - Ar * Ei;
    double Gr, Gi;
    cdiv(Fr, Fi, Nr, Ni, &Gr, &Gi);
    // The jumps, lambda t (e^(i mu u - h u^2) - 1) - i t m u (0 for Heston).
    const double wr = -mu * c - h * (v * v - c * c), wi = mu * v - 2.0 * h * v * c;
    const double ew = sk::exp(wr);
    double ws, wc;
    sk::sincos(wi, &ws, &wc);
    const double lr = ck * (Bmr * t - 2.0 * Lr) - V * Gr + lambda_t * (ew * wc - 1.0) + m_t * c;
    const double li = ck * (Bmi * t - 2.0 * Li) - V * Gi + lambda_t * ew * ws - m_t * v;
    const double outside = sk::outside_angle(di * t) + sk::outside_angle(wi) + sk::outside_log(q2) +
                           sk::outside_log(zr * zr + zi * zi) + sk::outside_log(Nr * Nr + Ni * Ni);
    // The mark goes into both parts, so a node that failed in only one of them cannot be used by
    // halves.
    re[j] = lr + outside;
    im[j] = li + outside;
  }
}

// The line must be the one on which lre and lim were computed: c enters here only through the
// Black-Scholes exponent, and a different c would subtract terms taken at other frequencies.
__attribute__((target_clones("avx2", "default"))) void carr_line_terms(
    const double *__restrict lre, const double *__restrict lim, const FourierLine &line, double t,
    double sigma, double k, const double *__restrict qf, const double *__restrict pf,
    double *__restrict Q, double *__restrict P) {
  const double c = line.c, v0 = line.v0, dv = line.dv, half_var = 0.5 * sigma * sigma * t;
  const int n = line.n;
  for (int j = 0; j < n; j++) {
    const double v = v0 + j * dv;
    const double shift = -k * v;
    // The Black-Scholes exponent -sigma^2 t/2 (u^2 + i u).
    const double br = -half_var * (v * v - c * c - c), bi = -half_var * (2.0 * v * c + v);
    // On a line with c = -(alpha + 1), br at v = 0 is half_var alpha (alpha + 1). With alpha = 1,
    // sigma = 0.2 and t = 1 this is 0.02 * 2 = 0.04.
    const double m1 = sk::exp(lre[j]), m2 = sk::exp(br);
    double s1, c1, s2, c2;
    sk::sincos(lim[j] + shift, &s1, &c1);
    sk::sincos(bi + shift, &s2, &c2);
    const double Dr = m1 * c1 - m2 * c2, Di = m1 * s1 - m2 * s2;
    // The log modulus is tested against 700 because e^x overflows a double a little above x = 709.
    const double outside = sk::outside_angle(lim[j] + shift) + sk::outside_angle(bi + shift) +
                           sk::outside_below(lre[j], 700.0);
    // Only the real part of each product is formed. The factors are interleaved, so qf and pf must
    // hold 2n doubles.
    Q[j] = Dr * qf[2 * j] - Di * qf[2 * j + 1] + outside;
    P[j] = Dr * pf[2 * j] - Di * pf[2 * j + 1] + outside;
  }
}

namespace {

// The control's term subtracted from the model's w and the two terms.
inline void control_terms(double wr, double wi, double v, double x, double a, double weight,
                          double inv_u, double inv_1u2, double outside, double *Z, double *Y) {
  // The control is e^(-a v^2 + i v (x + a)), the characteristic function at v of a normal law with
  // mean x + a and variance 2a.
  const double g = sk::exp(-a * v * v);
  double s, c;
  sk::sincos(v * (x + a), &s, &c);
  const double dr = wr - g * c, di = wi - g * s;
  // With inv_u = 1/v and inv_1u2 = 1/(1 + v^2), Z is the weighted real part of d/(i v) and Y that
  // of d/(i v (1 + i v)). For v = 1 and d = 1 + 3i, zr = 3 and the second real part is (3 - 1)/2 =
  // 1. There is no division by v here, so a node at 0 takes whatever the caller's arrays hold.
  const double zr = di * inv_u;
  *Z = weight * zr + outside;
  *Y = weight * (zr - dr) * inv_1u2 + outside;
}

}  // namespace

// Forms w = e^(l + i v x) from the log characteristic function. The frequencies are the real v_j:
// line.c is not read, so lre and lim have to belong to the real axis.
__attribute__((target_clones("avx2", "default"))) void control_terms_from_log(
    const double *__restrict lre, const double *__restrict lim, const FourierLine &line, double x,
    double a, const double *__restrict weight, const double *__restrict inv_u,
    const double *__restrict inv_1u2, double *__restrict Z, double *__restrict Y) {
  const double v0 = line.v0, dv = line.dv;
  const int n = line.n;
  for (int j = 0; j < n; j++) {
    const double v = v0 + j * dv;
    const double m = sk::exp(lre[j]);
    double s, c;
    sk::sincos(lim[j] + v * x, &s, &c);
    const double outside = sk::outside_angle(lim[j] + v * x) + sk::outside_angle(v * (x + a)) +
                           sk::outside_below(lre[j], 700.0);
    control_terms(m * c, m * s, v, x, a, weight[j], inv_u[j], inv_1u2[j], outside, &Z[j], &Y[j]);
  }
}

// Takes the characteristic function itself, not its logarithm, and multiplies it by e^(i v x) as a
// plane rotation. No modulus is exponentiated, hence no test against 700. Again line.c is ignored.
__attribute__((target_clones("avx2", "default"))) void control_terms_from_cf(
    const double *__restrict cre, const double *__restrict cim, const FourierLine &line, double x,
    double a, const double *__restrict weight, const double *__restrict inv_u,
    const double *__restrict inv_1u2, double *__restrict Z, double *__restrict Y) {
  const double v0 = line.v0, dv = line.dv;
  const int n = line.n;
  for (int j = 0; j < n; j++) {
    const double v = v0 + j * dv;
    double s, c;
    sk::sincos(v * x, &s, &c);
    const double outside = sk::outside_angle(v * x) + sk::outside_angle(v * (x + a));
    control_terms(cre[j] * c - cim[j] * s, cre[j] * s + cim[j] * c, v, x, a, weight[j], inv_u[j],
                  inv_1u2[j], outside, &Z[j], &Y[j]);
  }
}

// Computes i omega t u - (t/kappa) ln z with z = 1 - i theta kappa u + sigma2 kappa u^2/2; kappa
// must not be 0. For c = 0 and kappa > 0 the real part of z is at least 1, so its angle stays
// within a quarter turn and the principal value is the right one.
__attribute__((target_clones("avx2", "default"))) void vg_ln_cf_line(
    double theta, double kappa, double sigma2, double omega, double t, const FourierLine &line,
    double *__restrict re, double *__restrict im) {
  const double v0 = line.v0, dv = line.dv, c = line.c;
  const int n = line.n;
  const double tk = theta * kappa, sk2 = 0.5 * sigma2 * kappa, t_over_kappa = t / kappa;
  const double omega_t = omega * t;
  for (int j = 0; j < n; j++) {
    const double v = v0 + j * dv;
    // i u = -c + i v; u^2 = v^2 - c^2 + 2 i v c.
    const double zr = 1.0 + tk * c + sk2 * (v * v - c * c);
    const double zi = -tk * v + sk2 * 2.0 * v * c;
    const double m2 = zr * zr + zi * zi;
    const double outside = sk::outside_log(m2);
    re[j] = -omega_t * c - t_over_kappa * 0.5 * sk::log(m2) + outside;
    im[j] = omega_t * v - t_over_kappa * sk::atan2(zi, zr) + outside;
  }
}

__attribute__((target_clones("avx2", "default"))) void heston_probability_integrand(
    const HestonProbabilityModel &model, const double *__restrict phi, double *__restrict y,
    int n) {
  // The value 1 for j selects one probability, with b = kappa - rho sigma and s = +1; any other
  // value selects the second, with b = kappa and s = -1.
  const double b = model.j == 1 ? model.kappa - model.rho * model.sigma : model.kappa;
  const double sgn = model.j == 1 ? 1.0 : -1.0;
  const double s2 = model.sigma * model.sigma, rs = model.rho * model.sigma;
  const double a_s2 = model.kappa * model.theta / s2, T = model.T, V0 = model.V0, x = model.x;
  const double at_zero = model.at_zero;
  for (int i = 0; i < n; i++) {
    const double f = phi[i] == 0.0 ? 1.0 : phi[i];
    // e = b - i rho sigma phi; d^2 = e^2 + sigma^2 (phi^2 - s i phi).
    const double er = b, ei = -rs * f;
    const double zr = er * er - ei * ei + s2 * f * f, zi = 2.0 * er * ei - s2 * sgn * f;
    double dr, di;
    csqrt(zr, zi, &dr, &di);
    const double emr = er - dr, emi = ei - di, epr = er + dr, epi = ei + di;
    const double m = sk::exp(-dr * T);
    double s, c;
    sk::sincos(-di * T, &s, &c);
    const double Er = m * c, Ei = m * s;
    // N = e+ - e- E; D = (s i phi - phi^2)(1 - E)/N; L = ln(N/(2d)).
    const double Nr = epr - (emr * Er - emi * Ei), Ni = epi - (emr * Ei + emi * Er);
    // Since (e - d)(e + d) = sigma^2 (s i phi - phi^2), this numerator replaces (e - d)(1 -
    // E)/sigma^2 once the fraction is multiplied through by e + d. That avoids the difference e -
    // d, which loses digits when d is close to e.
    const double Fr = -f * f * (1.0 - Er) + sgn * f * Ei, Fi = sgn * f * (1.0 - Er) + f * f * Ei;
    double Dr, Di, qr, qi;
    cdiv(Fr, Fi, Nr, Ni, &Dr, &Di);
    cdiv(Nr, Ni, 2.0 * dr, 2.0 * di, &qr, &qi);
    const double q2 = qr * qr + qi * qi;
    const double Lr = 0.5 * sk::log(q2), Li = sk::atan2(qi, qr);
    // X = (a/sigma^2)(e- T - 2 L) + D V0 + i phi x; Re(e^X/(i phi)).
    const double Xr = a_s2 * (emr * T - 2.0 * Lr) + Dr * V0;
    const double Xi = a_s2 * (emi * T - 2.0 * Li) + Di * V0 + f * x;
    double sx, cx;
    sk::sincos(Xi, &sx, &cx);
    const double outside = sk::outside_angle(di * T) + sk::outside_angle(Xi) + sk::outside_log(q2) +
                           sk::outside_log(zr * zr + zi * zi) + sk::outside_log(Nr * Nr + Ni * Ni);
    // Dividing e^X by i phi turns its imaginary part into the real part: Xr = 0, Xi = pi/2 and phi
    // = 2 give 1/2.
    const double value = sk::exp(Xr) * sx / f + outside;
    y[i] = phi[i] == 0.0 ? at_zero : value;
  }
}

// Leaves the logarithm L out of the base and returns it separately on its principal branch. The
// full exponent also needs -2 ck L, to be added before bates_probability_values is called.
__attribute__((target_clones("avx2", "default"))) void bates_probability_parts(
    const BatesProbabilityModel &model, const double *__restrict u, int n,
    double *__restrict base_re, double *__restrict base_im, double *__restrict L_re,
    double *__restrict L_im) {
  const double b = model.b, sgn = model.s, rs = model.rho_sigma, s2 = model.sigma2;
  const double ck = model.ck, T = model.T, V0 = model.V0, x = model.x;
  const double lT = model.lambda_T, J = model.J, m0 = model.m0, d2 = model.d2, kbar = model.kbar;
  for (int i = 0; i < n; i++) {
    const double f = u[i];
    // beta = b - i rho sigma u, w = u^2 - i s u, d^2 = beta^2 + sigma^2 w.
    const double br = b, bi = -rs * f, wr = f * f, wi = -sgn * f;
    const double zr = br * br - bi * bi + s2 * wr, zi = 2.0 * br * bi + s2 * wi;
    double dr, di;
    csqrt(zr, zi, &dr, &di);
    const double m = sk::exp(-dr * T);
    double s, c;
    sk::sincos(-di * T, &s, &c);
    const double Er = m * c, Ei = m * s;
    // G = (beta + d) + (d - beta) E; D = -w (1 - E)/G; L = ln(G/(2d)).
    const double dmr = dr - br, dmi = di - bi;
    const double Gr = (br + dr) + (dmr * Er - dmi * Ei), Gi = (bi + di) + (dmr * Ei + dmi * Er);
    const double Fr = -(wr * (1.0 - Er) + wi * Ei), Fi = -(wi * (1.0 - Er) - wr * Ei);
    double Dr, Di, qr, qi;
    cdiv(Fr, Fi, Gr, Gi, &Dr, &Di);
    cdiv(Gr, Gi, 2.0 * dr, 2.0 * di, &qr, &qi);
    const double q2 = qr * qr + qi * qi;
    // The jumps.
    const double er = J * (m0 + 0.5 * d2) - 0.5 * d2 * f * f, ei = f * (m0 + J * d2);
    // The exponent is m0 z + d2 z^2/2 at z = J + i u, written with J in place of J^2, so J must be
    // 0 or 1.
    const double ej = sk::exp(er);
    double js, jc;
    sk::sincos(ei, &js, &jc);
    // The compensator is kbar z. At u = 0 and J = 1 the bracket is e^(m0 + d2/2) - 1 - kbar, which
    // vanishes when kbar is the mean relative jump.
    const double jr = lT * (ej * jc - 1.0 - kbar * J), ji = lT * (ej * js - kbar * f);
    const double outside = sk::outside_angle(di * T) + sk::outside_angle(ei) + sk::outside_log(q2) +
                           sk::outside_log(zr * zr + zi * zi) + sk::outside_log(Gr * Gr + Gi * Gi);
    base_re[i] = -ck * dmr * T + V0 * Dr + jr + outside;
    base_im[i] = -ck * dmi * T + V0 * Di + ji + f * x + outside;
    L_re[i] = 0.5 * sk::log(q2) + outside;
    L_im[i] = sk::atan2(qi, qr) + outside;
  }
}

// Takes the finished exponent X and returns the real part of e^X/(i u). There is no substitute for
// a zero frequency as in the Heston integrand, so u must not contain 0.
__attribute__((target_clones("avx2", "default"))) void bates_probability_values(
    const double *__restrict X_re, const double *__restrict X_im, const double *__restrict u, int n,
    double *__restrict y) {
  for (int i = 0; i < n; i++) {
    double s, c;
    sk::sincos(X_im[i], &s, &c);
    y[i] = sk::exp(X_re[i]) * s / u[i] + sk::outside_angle(X_im[i]) +
           sk::outside_below(X_re[i], 700.0);
  }
}
