// The jump LIBOR market model object: its scheme, compensators and caplet
// prices.
#include "mod/LMM_JUMP1D/glassmer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"

namespace {

const double kSqrt2Pi = std::sqrt(2.0 * std::numbers::pi);

}  // namespace

GlassMer::GlassMer(double delta, double L0, double sigma, double dt, int M)
    : delta_(delta),
      sigma_(sigma),
      dt_(dt),
      sqrt_dt_(std::sqrt(dt)),
      sigma2_delta_(sigma * sigma * delta),
      M_(M),
      T_(M + 1),
      L_init_(M + 1, L0),
      L_(M + 1, 0.0),
      lambda_(M),
      gamma_(static_cast<size_t>(M + 1) * M),
      jump_(M + 1, 0.0),
      drift_(M + 1, 0.0),
      H_(M + 1, 0.0),
      returns_(M) {
  for (int i = 0; i <= M; i++) T_[i] = i * delta;
  for (int i = 0; i < M; i++) lambda_[i] = 5.0 * std::pow(0.99, i);
  for (int k = 0; k <= M; k++)
    for (int c = 0; c < M; c++) gamma_[static_cast<size_t>(k) * M + c] = 0.1 * std::pow(1.01, c);
  for (double y = y_first_; y < y_end_; y += y_step_) {
    y_.push_back(y);
    const double ly = std::log(y);
    p_.push_back(std::exp(-ly * ly / 2.0) / y);
  }
}

double GlassMer::storage_bytes(int M) {
  // Per-LIBOR vectors, the exponent matrix, the cached jump returns (one
  // column of M + 1 returns at each of the 2000 quadrature points per
  // period), the points, their weights and their running products.
  const double m = M;
  return 8.0 * (8.0 * (m + 1) + (m + 1) * m + m * (m + 1) * 2000.0 + 6000.0);
}

double GlassMer::InitialCond(int gen) {
  L_ = L_init_;
  t_ = 0.0;
  eta_ = previous_eta_ = 1;
  since_refresh_ = refresh_period_;
  next_jump_ = -std::log(kova_rand_uni(gen));
  return next_jump_;
}

int GlassMer::eta(double t) const {
  // Dates reached by adding time steps carry rounding: a date within 1e-9
  // periods above a tenor date still belongs to the period that ends there.
  return t > 0.0 ? static_cast<int>(std::ceil(t / delta_ - 1e-9)) : 1;
}

int GlassMer::period_column(double t) const { return std::min(eta(t), M_) - 1; }

int GlassMer::Set_t(double t) {
  t_ = t;
  previous_eta_ = eta_;
  eta_ = eta(t);
  if (eta_ == previous_eta_ + 1)
    since_refresh_ = refresh_period_;
  else
    since_refresh_++;
  if (std::fabs(kova_iround(t / dt_) * dt_ - t) > 0.01) {
    Fprintf(0, "_t-alert !\n");
    return 1;
  }
  return 0;
}

double GlassMer::H(int k, double y, double t) const {
  return std::pow(y, gamma_[static_cast<size_t>(k) * M_ + period_column(t)]) - 1.0;
}

void GlassMer::Set_H(double y) {
  for (int k = eta(t_); k <= M_; k++) H_[k] = H(k, y, t_);
}

double GlassMer::phi(int k) const {
  double r = 1.0;
  for (int j = eta(t_); j <= k; j++)
    r *= (1.0 + delta_ * L_[j]) / (1.0 + delta_ * L_[j] * (1.0 + H_[j]));
  return r;
}

double GlassMer::psi(int k) const {
  double s = 0.0;
  for (int j = eta(t_); j <= k; j++) s += L_[j] / (1.0 + delta_ * L_[j]);
  return sigma2_delta_ * s;
}

const double *GlassMer::returns_column(int c) {
  std::vector<double> &col = returns_[c];
  if (col.empty()) {
    const size_t Q = y_.size();
    col.resize(Q * (M_ + 1));
    for (int k = 0; k <= M_; k++)
      for (size_t q = 0; q < Q; q++)
        col[k * Q + q] = std::pow(y_[q], gamma_[static_cast<size_t>(k) * M_ + c]) - 1.0;
  }
  return col.data();
}

double GlassMer::a(int k) {
  const int e = period_column(t_) + 1;
  double sum = 0.0;
  for (size_t q = 0; q < y_.size(); q++) {
    Set_H(y_[q]);
    sum += p_[q] * H_[k] * phi(k);
  }
  return -lambda_[e - 1] * y_step_ / kSqrt2Pi * sum;
}

void GlassMer::refresh_drifts(int from) {
  const int e = eta(t_);
  if (from < e) from = e;
  if (from > M_) return;
  const double *R = returns_column(e - 1);
  const size_t Q = y_.size();
  // The running products of every quadrature point, LIBOR by LIBOR: the
  // points are independent of each other, so the divisions of one LIBOR
  // overlap instead of waiting on the product before them; each product
  // and each sum takes its terms in the same order as point by point.
  std::vector<double> &r = products_;
  r.assign(Q, 1.0);
  const double scale = -lambda_[e - 1] * y_step_ / kSqrt2Pi;
  for (int j = e; j <= M_; j++) {
    const double dL = delta_ * L_[j], up = 1.0 + dL;
    const double *h = R + static_cast<size_t>(j) * Q;
    for (size_t q = 0; q < Q; q++) r[q] *= up / (1.0 + dL * (1.0 + h[q]));
    if (j < from) continue;
    double acc = 0.0;
    for (size_t q = 0; q < Q; q++) acc += p_[q] * h[q] * r[q];
    drift_[j] = scale * acc;
  }
}

void GlassMer::Set_a(int k) {
  if (since_refresh_ < refresh_period_) return;
  refresh_drifts(k);
  since_refresh_ = 0;
}

double GlassMer::Lambda(double t) const {
  // Past T_M (a last step that overshoots a tenor date off the time grid)
  // no LIBOR moves any more: the last intensity stands.
  const int e = std::min(eta(t), M_);
  double s = 0.0;
  for (int i = 0; i <= e - 2; i++) s += lambda_[i];
  return delta_ * s + (t - T_[e - 1]) * lambda_[e - 1];
}

int GlassMer::Scheme(int gen) {
  const double t1 = t_ + dt_;
  const int e0 = period_column(t_) + 1, e1 = eta(t1);
  const double Z = kova_rand_normal(gen);
  std::fill(jump_.begin(), jump_.end(), 0.0);
  bool jumped = false;
  const double *gam = gamma_.data();
  while (next_jump_ <= Lambda(t1)) {
    const double Y = std::exp(kova_rand_normal(gen));
    // Two jumps in one step add their returns.
    for (int k = e1; k <= M_; k++)
      jump_[k] += std::pow(Y, gam[static_cast<size_t>(k) * M_ + e0 - 1]) - 1.0;
    next_jump_ += -std::log(kova_rand_uni(gen));
    jumped = true;
  }
  if (since_refresh_ >= refresh_period_) {
    refresh_drifts(e1);
    since_refresh_ = 0;
  }
  // Downward, so that the drift sum of LIBOR k reads the values before
  // this step; the sum over j = eta(t) .. k is kept running from below.
  std::vector<double> S(M_ + 1, 0.0);
  double run = 0.0;
  for (int j = e0; j <= M_; j++) {
    run += L_[j] / (1.0 + delta_ * L_[j]);
    S[j] = run;
  }
  for (int k = M_; k >= e1; k--)
    L_[k] *= 1.0 + dt_ * (sigma2_delta_ * S[k] + drift_[k]) + sqrt_dt_ * sigma_ * Z + jump_[k];
  if (jumped) since_refresh_ = refresh_period_;
  return Set_t(t1);
}

int GlassMer::CapletMC(double K, long N, int gen, double *price, double *error) {
  const int steps = kova_iround(T_[M_] / dt_);
  double sum = 0.0, sum2 = 0.0;
  for (long p = 0; p < N; p++) {
    InitialCond(gen);
    for (int s = 0; s < steps; s++)
      if (int err = Scheme(gen)) return err;
    double numeraire = 1.0;
    for (int k = 0; k <= M_; k++) numeraire *= 1.0 + delta_ * L_[k];
    const double pay = std::fmax(L_[M_] - K, 0.0) / numeraire;
    sum += pay;
    sum2 += pay * pay;
  }
  *price = delta_ * sum / static_cast<double>(N);
  if (error != nullptr) *error = delta_ * sample_mean_error(sum, sum2, static_cast<double>(N));
  return 0;
}

double GlassMer::CapletCF(double K) {
  L_ = L_init_;
  const size_t Q = y_.size();
  std::vector<double> J(M_), mu(M_), v(M_), h(M_), e(M_);
  const double w = y_step_ / kSqrt2Pi;
  for (int i = 0; i < M_; i++) {
    const double *R = returns_column(i);
    double s0 = 0.0, s1 = 0.0, s2 = 0.0;
    for (size_t q = 0; q < Q; q++) {
      double Pi = 1.0;
      for (int k = i + 1; k <= M_; k++)
        Pi *= (1.0 + delta_ * L_[k]) / (1.0 + delta_ * L_[k] * (1.0 + R[k * Q + q]));
      const double hM = R[M_ * Q + q], pp = p_[q] * Pi;
      s0 += pp;
      s1 += pp * hM;
      s2 += pp * hM * hM;
    }
    J[i] = lambda_[i] * w * s0;
    const double m1 = s1 / s0, m2 = s2 / s0;
    v[i] = std::log((1.0 + 2.0 * m1 + m2) / ((1.0 + m1) * (1.0 + m1)));
    mu[i] = std::log(1.0 + m1) - v[i] / 2.0;
    const double si = std::sqrt(v[i]);
    double sh = 0.0;
    for (size_t q = 0; q < Q; q++) {
      const double y = y_[q];
      const double dm = mu[i] - std::log(y);
      sh += (y - 1.0) * std::exp(-dm * dm / (2.0 * v[i])) / y;
    }
    h[i] = -J[i] * y_step_ / (si * kSqrt2Pi) * sh;
    e[i] = std::exp(mu[i] + v[i] / 2.0) - 1.0;
  }
  const double LM0 = L_[M_];
  const double x = std::log(K / LM0);
  const double s2h = sigma_ * sigma_ / 2.0;
  // The inversion integrals over (0, 20) by the midpoint rule of step
  // 0.001: the integrand tends to a finite limit at 0, and a rule that
  // leaves out the first step (the points 0.001 k) loses 0.001 times that
  // limit, about ln(K / L) 0.001 / pi in each probability, which made
  // caplets far out of the money negative (-0.0002 at a strike of 100%).
  double I1 = 0.0, I2 = 0.0;
  for (int q = 1; q <= 20000; q++) {
    const double u = (q - 0.5) * 0.001;
    double r1 = 0.0, i1 = 0.0, r2 = 0.0, i2 = 0.0;
    for (int i = 0; i < M_; i++) {
      const double Ei = std::exp(mu[i] + v[i] * (1.0 - u * u) / 2.0);
      r1 += J[i] * (Ei * std::cos((mu[i] + v[i]) * u) - 1.0) - J[i] * e[i] - s2h * u * u;
      i1 += J[i] * Ei * std::sin((mu[i] + v[i]) * u) + (h[i] + s2h) * u;
      const double G = std::exp(-v[i] * u * u / 2.0);
      r2 += J[i] * (G * std::cos(mu[i] * u) - 1.0) - s2h * u * u;
      i2 += J[i] * G * std::sin(mu[i] * u) + (h[i] - s2h) * u;
    }
    const std::complex<double> phase(std::cos(u * x), -std::sin(u * x));
    const std::complex<double> phi1 = std::exp(delta_ * std::complex<double>(r1, i1));
    const std::complex<double> phi2 = std::exp(delta_ * std::complex<double>(r2, i2));
    I1 += (phase * phi1).imag() / u;
    I2 += (phase * phi2).imag() / u;
  }
  const double P1 = 0.5 + 0.001 * I1 / std::numbers::pi;
  const double P2 = 0.5 + 0.001 * I2 / std::numbers::pi;
  double P = 1.0;
  for (int k = 0; k <= M_; k++) P /= 1.0 + delta_ * L_[k];
  // A caplet is worth at least nothing: what remains below 0 far out of
  // the money is the inversion's rounding.
  const double price = delta_ * P * (LM0 * P1 - K * P2);
  return price < 0.0 ? 0.0 : price;
}

void lmm_jump_caplet_GlassMer_pricer(double delta, double T, double K, double L0, double sigma,
                                     double *out) {
  const int M = kova_iround(T / delta);
  GlassMer gm(delta, L0, sigma, 0.01, M);
  *out = gm.CapletCF(K);
}

int lmm_jump_caplet_MC_pricer(double delta, double T, double K, double L0, double sigma, long N,
                              int gen, double *out, double *error) {
  const int M = kova_iround(T / delta);
  GlassMer gm(delta, L0, sigma, 0.05, M);
  return gm.CapletMC(K, N, gen, out, error);
}

double LN_density(double x, double m, double v) {
  const double d = m - std::log(x);
  return std::exp(-d * d / (2.0 * v)) / x;
}
