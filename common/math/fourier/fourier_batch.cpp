#include "common/math/fourier/fourier_batch.h"

#include <cmath>

#include "common/math/functions/simd_kernels.h"

namespace sk = simd_kernels;

namespace {

// Principal square root of x + i y (not both 0).
inline void csqrt(double x, double y, double *sr, double *si) {
  const double r = std::sqrt(x * x + y * y);
  const double t = std::sqrt(0.5 * (r + std::fabs(x)));
  const double o = 0.5 * std::fabs(y) / t;
  *sr = x >= 0.0 ? t : o;
  *si = x >= 0.0 ? 0.5 * y / t : std::copysign(t, y);
}

// (a + i b)/(c + i d) without the infinity recovery of the library.
inline void cdiv(double a, double b, double c, double d, double *qr, double *qi) {
  const double n = 1.0 / (c * c + d * d);
  *qr = (a * c + b * d) * n;
  *qi = (b * c - a * d) * n;
}

// The Heston core shared by the integrands below: for B and w, with
// d = sqrt(B^2 + s2 w), E = e^(-d t) and N = (B + d) - (B - d) E, the
// pieces Bm = B - d, D = -w (1 - E)/N and L = ln(N/(2d)) (principal), and
// the domain flag (0, or NaN where a kernel's domain is left).
struct HestonCore {
  double Bmr, Bmi, Dr, Di, Lr, Li, outside;
};
__attribute__((always_inline)) inline HestonCore heston_core(double Br, double Bi, double wr,
                                                             double wi, double s2, double t) {
  HestonCore h;
  const double zr = Br * Br - Bi * Bi + s2 * wr, zi = 2.0 * Br * Bi + s2 * wi;
  double dr, di;
  csqrt(zr, zi, &dr, &di);
  const double m = sk::exp(-dr * t);
  double s, c;
  sk::sincos(-di * t, &s, &c);
  const double Er = m * c, Ei = m * s;
  h.Bmr = Br - dr;
  h.Bmi = Bi - di;
  const double Nr = (Br + dr) - (h.Bmr * Er - h.Bmi * Ei);
  const double Ni = (Bi + di) - (h.Bmr * Ei + h.Bmi * Er);
  const double Fr = -(wr * (1.0 - Er) + wi * Ei), Fi = -(wi * (1.0 - Er) - wr * Ei);
  cdiv(Fr, Fi, Nr, Ni, &h.Dr, &h.Di);
  double qr, qi;
  cdiv(Nr, Ni, 2.0 * dr, 2.0 * di, &qr, &qi);
  const double q2 = qr * qr + qi * qi;
  h.Lr = 0.5 * sk::log(q2);
  h.Li = sk::atan2(qi, qr);
  h.outside = sk::outside_angle(di * t) + sk::outside_log(q2) + sk::outside_log(zr * zr + zi * zi) +
              sk::outside_log(Nr * Nr + Ni * Ni);
  return h;
}

}  // namespace

namespace {

// The loop of heston_ln_phi_line and heston_ln_phi_points, over the
// frequencies u_j = node(j) + i c, with or without the jump terms (a Heston
// model skips their exponential and sine-cosine), inlined into each clone.
template <bool Jumps, class Node>
__attribute__((always_inline)) inline void heston_ln_phi_loop(const HestonLineModel &model,
                                                              double t, double c, int n, Node node,
                                                              double *__restrict re,
                                                              double *__restrict im) {
  // Everything the loop reads besides the arrays, in locals: the compiler
  // cannot otherwise rule out that the stores change it.
  const double kappa = model.kappa, rho_theta = model.rho * model.theta, theta2 = model.theta2;
  const double V = model.V, ck = model.ck;
  const double lambda_t = model.lambda * t, mu = model.mu, hj = model.h, m_t = model.m * t;
  for (int j = 0; j < n; j++) {
    const double v = node(j);
    // A = u (u + i), B = kappa - i rho theta u; theta^2 A in d^2.
    const double Ar = v * v - c * c - c, Ai = 2.0 * v * c + v;
    const HestonCore h = heston_core(kappa + rho_theta * c, -rho_theta * v, Ar, Ai, theta2, t);
    // ck ((B - d) t - 2 L) - V A (1 - E)/N.
    double lr = ck * (h.Bmr * t - 2.0 * h.Lr) + V * h.Dr;
    double li = ck * (h.Bmi * t - 2.0 * h.Li) + V * h.Di;
    double outside = h.outside;
    if constexpr (Jumps) {
      // The jumps, lambda t (e^(i mu u - h u^2) - 1) - i t m u.
      const double wr = -mu * c - hj * (v * v - c * c), wi = mu * v - 2.0 * hj * v * c;
      const double ew = sk::exp(wr);
      double ws, wc;
      sk::sincos(wi, &ws, &wc);
      lr += lambda_t * (ew * wc - 1.0) + m_t * c;
      li += lambda_t * ew * ws - m_t * v;
      outside += sk::outside_angle(wi);
    }
    re[j] = lr + outside;
    im[j] = li + outside;
  }
}

bool without_jumps(const HestonLineModel &model) { return model.lambda == 0.0 && model.m == 0.0; }

}  // namespace

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void
heston_ln_phi_line(const HestonLineModel &model, double t, const FourierLine &line,
                   double *__restrict re, double *__restrict im) {
  const double v0 = line.v0, dv = line.dv;
  const auto node = [=](int j) { return v0 + j * dv; };
  if (without_jumps(model))
    heston_ln_phi_loop<false>(model, t, line.c, line.n, node, re, im);
  else
    heston_ln_phi_loop<true>(model, t, line.c, line.n, node, re, im);
}

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void
heston_ln_phi_points(const HestonLineModel &model, double t, const double *__restrict v, int n,
                     double *__restrict re, double *__restrict im) {
  const auto node = [=](int j) { return v[j]; };
  if (without_jumps(model))
    heston_ln_phi_loop<false>(model, t, 0.0, n, node, re, im);
  else
    heston_ln_phi_loop<true>(model, t, 0.0, n, node, re, im);
}

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void
attari_node_terms(const double *__restrict re, const double *__restrict im,
                  const double *__restrict w, double k, int n, double *__restrict a,
                  double *__restrict b, double *__restrict cs, double *__restrict sn) {
  for (int j = 0; j < n; j++) {
    const double m = sk::exp(re[j]);
    double s, c, sk_, ck_;
    sk::sincos(im[j], &s, &c);
    sk::sincos(w[j] * k, &sk_, &ck_);
    const double outside =
        sk::outside_below(re[j], 700.0) + sk::outside_angle(im[j]) + sk::outside_angle(w[j] * k);
    a[j] = m * c + outside;
    b[j] = m * s + outside;
    cs[j] = ck_ + outside;
    sn[j] = sk_ + outside;
  }
}

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void carr_line_terms(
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
    const double m1 = sk::exp(lre[j]), m2 = sk::exp(br);
    double s1, c1, s2, c2;
    sk::sincos(lim[j] + shift, &s1, &c1);
    sk::sincos(bi + shift, &s2, &c2);
    const double Dr = m1 * c1 - m2 * c2, Di = m1 * s1 - m2 * s2;
    const double outside = sk::outside_angle(lim[j] + shift) + sk::outside_angle(bi + shift) +
                           sk::outside_below(lre[j], 700.0);
    Q[j] = Dr * qf[2 * j] - Di * qf[2 * j + 1] + outside;
    P[j] = Dr * pf[2 * j] - Di * pf[2 * j + 1] + outside;
  }
}

namespace {

// The control's term subtracted from the model's w and the two terms.
inline void control_node(double wr, double wi, double v, double x, double a, double weight,
                         double inv_u, double inv_1u2, double outside, double *Z, double *Y) {
  const double g = sk::exp(-a * v * v);
  double s, c;
  sk::sincos(v * (x + a), &s, &c);
  const double dr = wr - g * c, di = wi - g * s;
  const double zr = di * inv_u;
  *Z = weight * zr + outside;
  *Y = weight * (zr - dr) * inv_1u2 + outside;
}

}  // namespace

namespace {

// The loop of control_terms for one form of phi, inlined into each clone.
template <bool LogForm>
__attribute__((always_inline)) inline void control_loop(
    const double *__restrict re, const double *__restrict im, const FourierLine &line, double x,
    double a, const double *__restrict weight, const double *__restrict inv_u,
    const double *__restrict inv_1u2, double *__restrict Z, double *__restrict Y) {
  const double v0 = line.v0, dv = line.dv;
  const int n = line.n;
  for (int j = 0; j < n; j++) {
    const double v = v0 + j * dv;
    // phi = e^(re + i im) or re + i im; w = phi e^(i v x).
    double angle = v * x, pr = re[j], pi = im[j], outside = 0.0;
    if constexpr (LogForm) {
      angle += pi;
      outside = sk::outside_below(pr, 700.0);
      pr = sk::exp(pr);
      pi = 0.0;
    }
    double s, c;
    sk::sincos(angle, &s, &c);
    outside += sk::outside_angle(angle) + sk::outside_angle(v * (x + a));
    control_node(pr * c - pi * s, pr * s + pi * c, v, x, a, weight[j], inv_u[j], inv_1u2[j],
                 outside, &Z[j], &Y[j]);
  }
}

}  // namespace

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void control_terms(
    const double *__restrict re, const double *__restrict im, bool log_form,
    const FourierLine &line, double x, double a, const double *__restrict weight,
    const double *__restrict inv_u, const double *__restrict inv_1u2, double *__restrict Z,
    double *__restrict Y) {
  if (log_form)
    control_loop<true>(re, im, line, x, a, weight, inv_u, inv_1u2, Z, Y);
  else
    control_loop<false>(re, im, line, x, a, weight, inv_u, inv_1u2, Z, Y);
}

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void vg_ln_cf_line(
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

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void
heston_probability_integrand(const HestonProbabilityModel &model, const double *__restrict phi,
                             double *__restrict y, int n) {
  const double b = model.j == 1 ? model.kappa - model.rho * model.sigma : model.kappa;
  const double sgn = model.j == 1 ? 1.0 : -1.0;
  const double s2 = model.sigma * model.sigma, rs = model.rho * model.sigma;
  const double a_s2 = model.kappa * model.theta / s2, T = model.T, V0 = model.V0, x = model.x;
  const double at_zero = model.at_zero;
  for (int i = 0; i < n; i++) {
    const double f = phi[i] == 0.0 ? 1.0 : phi[i];
    // e = b - i rho sigma phi; d^2 = e^2 + sigma^2 (phi^2 - s i phi).
    const HestonCore h = heston_core(b, -rs * f, f * f, -sgn * f, s2, T);
    // X = (a/sigma^2)((e - d) T - 2 L) + D V0 + i phi x; Re(e^X/(i phi)).
    const double Xr = a_s2 * (h.Bmr * T - 2.0 * h.Lr) + h.Dr * V0;
    const double Xi = a_s2 * (h.Bmi * T - 2.0 * h.Li) + h.Di * V0 + f * x;
    double sx, cx;
    sk::sincos(Xi, &sx, &cx);
    const double outside = h.outside + sk::outside_angle(Xi);
    const double value = sk::exp(Xr) * sx / f + outside;
    y[i] = phi[i] == 0.0 ? at_zero : value;
  }
}

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void
bates_probability_parts(const BatesProbabilityModel &model, const double *__restrict u, int n,
                        double *__restrict base_re, double *__restrict base_im,
                        double *__restrict L_re, double *__restrict L_im) {
  const double b = model.b, sgn = model.s, rs = model.rho_sigma, s2 = model.sigma2;
  const double ck = model.ck, T = model.T, V0 = model.V0, x = model.x;
  const double lT = model.lambda_T, J = model.J, m0 = model.m0, d2 = model.d2, kbar = model.kbar;
  for (int i = 0; i < n; i++) {
    const double f = u[i];
    // beta = b - i rho sigma u, w = u^2 - i s u, d^2 = beta^2 + sigma^2 w.
    const HestonCore h = heston_core(b, -rs * f, f * f, -sgn * f, s2, T);
    // The jumps.
    const double er = J * (m0 + 0.5 * d2) - 0.5 * d2 * f * f, ei = f * (m0 + J * d2);
    const double ej = sk::exp(er);
    double js, jc;
    sk::sincos(ei, &js, &jc);
    const double jr = lT * (ej * jc - 1.0 - kbar * J), ji = lT * (ej * js - kbar * f);
    const double outside = h.outside + sk::outside_angle(ei);
    // -ck (d - beta) T + V0 D and the jumps, without the -2 ck L term.
    base_re[i] = ck * h.Bmr * T + V0 * h.Dr + jr + outside;
    base_im[i] = ck * h.Bmi * T + V0 * h.Di + ji + f * x + outside;
    L_re[i] = h.Lr + outside;
    L_im[i] = h.Li + outside;
  }
}

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void
bates_probability_values(const double *__restrict X_re, const double *__restrict X_im,
                         const double *__restrict u, int n, double *__restrict y) {
  for (int i = 0; i < n; i++) {
    double s, c;
    sk::sincos(X_im[i], &s, &c);
    y[i] = sk::exp(X_re[i]) * s / u[i] + sk::outside_angle(X_im[i]) +
           sk::outside_below(X_re[i], 700.0);
  }
}
