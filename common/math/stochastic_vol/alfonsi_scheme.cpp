// Alfonsi's discretisations of the Heston and Bates models.
#include "common/math/stochastic_vol/alfonsi_scheme.h"

#include <climits>
#include <cmath>
#include <limits>

#include "common/error_msg.h"
#include "kova/kova_rand.h"

namespace {

constexpr double kY7Large = 2.3344142183389773;  // sqrt(3 + sqrt(6))
constexpr double kY7Small = 0.741963784302726;   // sqrt(3 - sqrt(6))
constexpr double kY7Cut = 0.09175170953613694;   // 2 P(Y7 = +large)
constexpr double kSqrt3 = 1.7320508075688772;

// Two-point law of type 1, matching the first two moments of the variance
// after h. The moments are written with psi = (1 - e)/kappa so that they hold,
// as their limits, for kappa = 0 (no division by kappa).
double two_point_second_order(double V, double h, double a, double kappa, double s2, double u) {
  const double e = std::exp(-kappa * h);
  const double P = psik(h, kappa);
  const double m1 = P * a + e * V;
  const double m2 = (a * P * P / 2.0 + V * e * P) * (2.0 * a + s2) + (e * V) * (e * V);
  if (!(m2 > 0.0)) return m1;  // no randomness left (a = 0 and V = 0)
  const double p = (1.0 - std::sqrt(1.0 - m1 * m1 / m2)) / 2.0;
  return u < p ? m1 / (2.0 * p) : m1 / (2.0 * (1.0 - p));
}

// Two-point law of type 2, matching the first three moments.
double two_point_third_order(double V, double h, double a, double kappa, double s2, double u) {
  const double e = std::exp(-kappa * h);
  const double P = psik(h, kappa);
  const double m1 = e * V + a * P;
  const double m2 = s2 * P * (e * V + a * P / 2.0) + m1 * m1;
  const double m3 =
      ((3.0 * V * e + a * P) * (s2 / 2.0 + a) * P + 2.0 * V * V * e * e) * s2 * P + m2 * m1;
  const double v = m2 - m1 * m1;
  if (!(v > 0.0)) return m1;
  const double pp = (m3 - m2 * m1) / v;
  const double qq = (m1 * m3 - m2 * m2) / v;
  const double D = std::sqrt(pp * pp - 4.0 * qq);
  const double xm = (pp - D) / 2.0;
  const double xp = (pp + D) / 2.0;
  const double prob = (m1 - xm) / (xp - xm);
  return u < prob ? xp : xm;
}

// Type 2 away from zero: drift, noise and correction maps composed in a
// random order in the time-changed scale, then discounted by exp(-kappa h).
double three_maps(double V, double h, double w, double a, double kappa, double sigma, double u) {
  const double s2 = sigma * sigma;
  const double T = psik(h, -kappa);  // (exp(kappa h) - 1)/kappa
  const double b = a - s2 / 4.0;
  // A step of length 0 leaves the variance as it is (sqrt(T/h) would be 0/0).
  const double W = h > 0.0 ? std::sqrt(T / h) * w : 0.0;
  const double c = b * s2 / 2.0;
  const double U3 = 3.0 * u;
  const int branch = U3 < 1.0 ? 0 : (U3 < 2.0 ? 1 : 2);
  const double z = (U3 - branch < 0.5) ? -1.0 : 1.0;
  double x = V;
  auto map_A = [&] { x += b * T; };
  auto map_B = [&] {
    const double y = std::sqrt(x) + sigma / 2.0 * W;
    x = y > 0.0 ? y * y : 0.0;
  };
  auto map_C = [&] {
    if (c != 0.0) x += std::sqrt(std::fabs(c)) * z * T;
  };
  auto first = [&] { b <= 0.0 ? map_A() : map_B(); };
  auto second = [&] { b <= 0.0 ? map_B() : map_A(); };
  if (branch == 0) {
    map_C();
    first();
    second();
  } else if (branch == 1) {
    first();
    map_C();
    second();
  } else {
    first();
    second();
    map_C();
  }
  return std::exp(-kappa * h) * x;
}

}  // namespace

double psik(double t, double k) { return k == 0.0 ? t : (1.0 - std::exp(-k * t)) / k; }

double disc_law_match5_value(double u) {
  if (u < 1.0 / 6.0) return -kSqrt3;
  if (u < 1.0 / 3.0) return kSqrt3;
  return 0.0;
}

double disc_law_match7_value(double u) {
  const double o = 2.0 * u - 1.0;
  const double magnitude = std::fabs(o) < kY7Cut ? kY7Large : kY7Small;
  return o < 0.0 ? -magnitude : magnitude;
}

double DiscLawMatch5(int gen) { return disc_law_match5_value(kova_rand_uni(gen)); }
double DiscLawMatch7(int gen) { return disc_law_match7_value(kova_rand_uni(gen)); }

double alfonsi_threshold(double kappa, double a, double sigma, double dt, AlfonsiOrder order) {
  const double s2 = sigma * sigma;
  if (order == AlfonsiOrder::Second) {
    const double t = (s2 / 4.0 - a) * psik(dt / 2.0, kappa);
    return t > 0.0 ? t : 0.0;
  }
  if (order != AlfonsiOrder::Third) return 0.0;
  const double g = kappa == 0.0 ? 1.0 : (std::exp(kappa * dt) - 1.0) / (kappa * dt);
  if (s2 == 4.0 * a) return 0.0;
  if (s2 <= 4.0 * a / 3.0) return g * sigma * std::sqrt(a - s2 / 4.0) / std::sqrt(2.0);
  if (s2 <= 4.0 * a) {
    const double r = std::sqrt(sigma * std::sqrt(a - s2 / 4.0) / std::sqrt(2.0) + s2 / 4.0 - a) +
                     sigma / 2.0 * kY7Large;
    return g * r * r;
  }
  const double r =
      std::sqrt(sigma * std::sqrt(s2 / 4.0 - a) / std::sqrt(2.0)) + sigma / 2.0 * kY7Large;
  return g * ((s2 / 4.0 - a) + r * r);
}

double Heston01(double *V, double *IV, double *S, double *IS, const AlfonsiStep &c, double h,
                double w) {
  const int gen = c.gen;
  const double a = c.a, kappa = c.kappa, sigma = c.sigma, mu = c.mu, rho = c.rho, thr = c.thr;
  const double v = *V;
  const double s2 = sigma * sigma;
  double dV = 0.0;
  if (c.order == AlfonsiOrder::Second) {
    const double e = std::exp(-kappa * h / 2.0);
    const double cc = (a - s2 / 4.0) * psik(h / 2.0, kappa);
    // When sigma^2 > 4a the explicit scheme stays real and non-negative for
    // every value of Y only from K2 = e^(kappa h/2) (-c + (sqrt(-c/e) +
    // sigma/2 sqrt(3h))^2) on; below it the two-point law is used, as below
    // the threshold (otherwise its square root fails or its clamp at 0 biases
    // the variance upwards).
    double K2 = 0.0;
    if (cc < 0.0) {
      const double r = std::sqrt(-cc / e) + sigma / 2.0 * std::sqrt(3.0 * h);
      K2 = (-cc + r * r) / e;
    }
    if (thr * h < v && v >= K2) {
      const double y = sigma / 2.0 * w + std::sqrt(e * v + cc);
      const double X = e * y * y + cc;
      dV = X - v;
      if (dV < -v) dV = -v;
    } else {
      dV = two_point_second_order(v, h, a, kappa, s2, kova_rand_uni(gen)) - v;
    }
  } else if (c.order == AlfonsiOrder::Third) {
    if (v < thr * h)
      dV = two_point_third_order(v, h, a, kappa, s2, kova_rand_uni(gen)) - v;
    else
      dV = three_maps(v, h, w, a, kappa, sigma, kova_rand_uni(gen)) - v;
  }
  const double Vm = v + dV / 2.0;
  *IV += Vm * h;
  *IS += *S * h / 2.0;
  *S *= std::exp(Vm * (kappa * rho / sigma - 0.5) * h + rho / sigma * dV +
                 (mu - a * rho / sigma) * h);
  *IS += *S * h / 2.0;
  *V = v + dV;
  return *V;
}

double Heston02(double *V, double *S, double z, double rho) {
  *S *= std::exp(z * std::sqrt((1.0 - rho * rho) * *V));
  return *S;
}

double fct_Heston(double *V, double *IV, double *S, double *IS, const AlfonsiStep &c, double h,
                  double w, double z) {
  const double u = kova_rand_uni(c.gen);
  if (u > 0.5) {
    Heston02(V, S, z, c.rho);
    Heston01(V, IV, S, IS, c, h, w);
  } else {
    Heston01(V, IV, S, IS, c, h, w);
    Heston02(V, S, z, c.rho);
  }
  return *V;
}

namespace {

struct PathState {
  double V, IV, S, IS;
};

// One step of length h with its own draws: Y, then G, then fct_Heston's.
void scheme_step(PathState &st, const AlfonsiStep &c, double h) {
  const double u = kova_rand_uni(c.gen);
  const double Y =
      c.order == AlfonsiOrder::Second ? disc_law_match5_value(u) : disc_law_match7_value(u);
  const double sh = std::sqrt(h);
  const double w = Y * sh;
  const double z = kova_rand_normal(c.gen) * sh;
  fct_Heston(&st.V, &st.IV, &st.S, &st.IS, c, h, w, z);
}

bool holds(const KovaMat *M, int rows, long cols) {
  return M != nullptr && M->m >= rows && M->n >= cols;
}

// The common driver: sizes checked and matrices resized before any draw.
// Jumps only when with_jumps is set.
// out.IV is null unless the integrated variance is wanted.
int simulate(const AlfonsiMatrices &out, bool resize_SV, const AlfonsiPaths &p, bool with_jumps) {
  const double S0 = p.S0, T = p.T, V0 = p.V0, kappa = p.kappa, sigma = p.sigma;
  const double jm = p.m, delta2 = p.delta2, lambda = p.lambda;
  const long N = p.N;
  const int M = p.M, L = p.L, gen = p.gen;
  if (M < 1 || N < 0 || N > INT_MAX || (M > 1 && L < 1)) return COMPUTATION_FAILED;
  const int n = static_cast<int>(N);
  KovaMat *mats[3] = {out.S, out.V, out.A};
  for (int k = 0; k < 3; k++) {
    if (mats[k] == nullptr) continue;
    if (k == 2 || resize_SV) {
      if (kova_mat_resize(mats[k], M, n) != 0) return MEMORY_ALLOCATION_FAILURE;
    } else if (!holds(mats[k], M, n)) {
      return COMPUTATION_FAILED;
    }
  }
  if (out.IV != nullptr && !holds(out.IV, M, n)) return COMPUTATION_FAILED;

  const double a = kappa * p.theta;
  const double dt = M > 1 ? T / (static_cast<double>(M - 1) * L) : T;
  double mu = p.r - p.q;
  if (with_jumps) mu -= (std::exp(jm + delta2 / 2.0) - 1.0) * lambda;
  const AlfonsiStep step{.gen = gen,
                         .order = p.order,
                         .a = a,
                         .kappa = kappa,
                         .sigma = sigma,
                         .mu = mu,
                         .rho = p.rho,
                         .thr = alfonsi_threshold(kappa, a, sigma, dt, p.order)};
  const double jump_sd = std::sqrt(delta2);

  for (int path = 0; path < n; path++) {
    PathState st{V0, 0.0, S0, 0.0};
    if (out.S != nullptr) kova_mat_set(out.S, 0, path, S0);
    if (out.V != nullptr) kova_mat_set(out.V, 0, path, V0);
    if (out.A != nullptr) kova_mat_set(out.A, 0, path, S0);
    if (out.IV != nullptr) kova_mat_set(out.IV, 0, path, 0.0);
    double t = 0.0;
    double J = std::numeric_limits<double>::infinity();
    if (with_jumps) {
      const double u = kova_rand_uni(gen);
      if (lambda > 0.0) J = -std::log(u) / lambda;
    }
    for (int i = 1; i < M; i++) {
      for (int l = 0; l < L; l++) {
        t += dt;
        if (!(J <= t)) {
          scheme_step(st, step, dt);
          continue;
        }
        // Steps from jump to jump inside (t - dt, t], then the remainder.
        double h = J - (t - dt);
        double last_jump = J;
        do {
          scheme_step(st, step, h);
          const double next = J - std::log(kova_rand_uni(gen)) / lambda;
          h = next - J;
          st.S *= std::exp(kova_rand_normal(gen) * jump_sd + jm);
          last_jump = J;
          J = next;
        } while (J <= t);
        scheme_step(st, step, t - last_jump);
      }
      if (out.S != nullptr) kova_mat_set(out.S, i, path, st.S);
      if (out.V != nullptr) kova_mat_set(out.V, i, path, st.V);
      if (out.A != nullptr) kova_mat_set(out.A, i, path, st.IS / t);
      if (out.IV != nullptr) kova_mat_set(out.IV, i, path, st.IV);
    }
  }
  return QUORVEL_OK;
}

}  // namespace

int HestonSimulation_Alfonsi(const AlfonsiPaths &p, const AlfonsiMatrices &out) {
  return simulate({out.S, out.V, out.A, nullptr}, true, p, false);
}

int BatesSimulation_Alfonsi(const AlfonsiPaths &p, const AlfonsiMatrices &out) {
  return simulate({out.S, out.V, out.A, nullptr}, true, p, true);
}

int HestonSimulation_Alfonsi_Modified(const AlfonsiPaths &p, const AlfonsiMatrices &out) {
  if (out.IV == nullptr) return COMPUTATION_FAILED;
  return simulate(out, false, p, false);
}
