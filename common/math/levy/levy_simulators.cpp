// CGMY and stable simulators, complex normal distribution function.
#include "common/math/levy/levy_simulators.h"

#include <cmath>

#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The expected number of candidates in one call is about lambda dt, and lambda grows like
// epsilon^(-Y/2), so a tiny epsilon could keep the loops below running for an impractical time;
// the cap ends them.
constexpr long kCandidateCap = 100000000L;

// Thrown when a series of the acceptance function overflows; the candidate
// jump is then rejected.
struct InfExcept {};

// 1F1(a; b; x) summed from its first term until a term is at most 1e-8 in
// absolute value or 300 terms were added.
double hypergeometric_series(double a, double b, double x) {
  double term = 1.0, sum = 1.0;
  for (int i = 0; i < 300; ++i) {
    // Each term comes from the one before it, so no power or factorial is formed: a = b = 0.5, x =
    // 2 gives 1, 2, 2, 4/3, the series of e^2.
    term *= (a + i) / (b + i) * x / (i + 1.0);
    if (std::fabs(term) > 1e20) throw InfExcept();
    sum += term;
    if (std::fabs(term) <= 1e-8) break;
  }
  return sum;
}

// Parabolic cylinder function D_(-Y)(z), z >= 0.
double parabolic_cylinder(double Y, double z) {
  // The power series in z^2/2 is a difference of two growing terms that nearly cancel as z rises,
  // so larger z goes to the asymptotic series instead.
  if (z < 5.0) {
    const double F1 = hypergeometric_series(0.5 * Y, 0.5, 0.5 * z * z);
    const double F2 = hypergeometric_series(0.5 * Y + 0.5, 1.5, 0.5 * z * z);
    return std::pow(2.0, -0.5 * Y) * std::exp(-0.25 * z * z) *
           (std::sqrt(kPi) * F1 / std::tgamma(0.5 * (Y + 1.0)) -
            std::sqrt(2.0 * kPi) * z * F2 / std::tgamma(0.5 * Y));
  }
  // Asymptotic series z^(-Y) exp(-z^2/4) sum t_a, t_a / t_(a-1) =
  // -(Y + 2a - 2)(Y + 2a - 1) / (2a z^2), at most 19 terms past the first and
  // stopped before the terms start to grow (the series diverges).
  double term = 1.0, sum = 1.0;
  // For Y = 1 and z = 5 the first two ratios are -2/50 = -0.04 and -12/100 = -0.12: the ratios
  // grow with a, which is why the loop must watch for the turning point.
  for (int a = 1; a <= 19; ++a) {
    const double next = -term * (Y + 2.0 * a - 2.0) * (Y + 2.0 * a - 1.0) / (2.0 * a * z * z);
    if (std::fabs(next) >= std::fabs(term)) break;
    term = next;
    sum += term;
  }
  return std::pow(z, -Y) * std::exp(-0.25 * z * z) * sum;
}

// Acceptance probability of a subordinator jump y.
double h(double y, double Y, double A, double B) {
  const double b2y = B * B * y;
  // Equal to B sqrt(y), the argument of the parabolic cylinder function.
  const double z = b2y / std::sqrt(b2y);
  // The two powers of b2y combine to 2^(-Y/2), and exp(b2y/4) cancels the exp(-z^2/4) inside
  // parabolic_cylinder. As y goes to 0 the whole product tends to 1, so the smallest jumps are
  // nearly all kept.
  return std::exp(0.5 * (A * A - B * B) * y) * std::tgamma(0.5 * (Y + 1.0)) * std::pow(2.0, Y) *
         std::pow(0.5 * b2y, 0.5 * Y) * std::pow(b2y, -0.5 * Y) * std::exp(0.25 * b2y) *
         parabolic_cylinder(Y, z) / std::tgamma(0.5);
}

}  // namespace

CGMYSimulator::CGMYSimulator(double C_, double G_, double M_, double Y_, double epsilon_,
                             int generator_)
    : C(C_), G(G_), M(M_), Y(Y_), epsilon(epsilon_), generator(generator_) {
  A = 0.5 * (G - M);
  B = 0.5 * (G + M);
  // K_Y must be set before d and lambda, which both use it.
  K_Y = std::tgamma(0.5) / (std::tgamma(0.5 * (Y + 1.0)) * std::pow(2.0, 0.5 * Y));
  d = C * K_Y * std::pow(epsilon, 1.0 - 0.5 * Y) / (1.0 - 0.5 * Y);
  lambda = 2.0 * C * K_Y / (Y * std::pow(epsilon, 0.5 * Y));
}

// Builds the subordinator's time T from the small-jump drift plus the accepted jumps, then draws
// the Brownian motion once over T, which gives a normal with mean A T and variance T.
double CGMYSimulator::sim(double dt) {
  double T = d * dt;
  double s = 0.0;
  long candidates = 0;
  const bool usable = std::isfinite(d) && std::isfinite(lambda) && lambda > 0.0;
  while (usable && s < dt) {
    if (++candidates > kCandidateCap) return std::nan("");
    // All three uniforms are drawn before the time test, so the last candidate, which falls beyond
    // dt, uses up as many draws as the others.
    const double U1 = kova_rand_uni(generator);
    const double U2 = kova_rand_uni(generator);
    const double U3 = kova_rand_uni(generator);
    // Waiting times are exponential with rate lambda: lambda = 10 and U2 = 0.5 move s by 0.0693.
    s -= std::log(U2) / lambda;
    if (s > dt) break;
    // Inverts the tail (y/epsilon)^(-Y/2) of the jump law, so y is at least epsilon: Y = 1 and U1
    // = 0.5 give y = 4 epsilon.
    const double y = epsilon * std::pow(U1, -2.0 / Y);
    try {
      if (U3 < h(y, Y, A, B)) T += y;
    } catch (const InfExcept &) {
    }
  }
  const double N = kova_rand_normal(generator);
  if (!usable && dt > 0.0) return std::nan("");
  return A * T + std::sqrt(T) * N;
}

// Follows the candidate loop of sim but stops at the first accepted jump. t is both the horizon on
// entry and the jump time on a false return, so a caller must keep its own copy of the horizon.
bool CGMYSimulator::simtojump(double &t, double &x_before, double &x_after) {
  double s = 0.0;
  long candidates = 0;
  const bool usable = std::isfinite(d) && std::isfinite(lambda) && lambda > 0.0;
  while (usable && s < t) {
    if (++candidates > kCandidateCap) break;
    const double U1 = kova_rand_uni(generator);
    const double U2 = kova_rand_uni(generator);
    const double U3 = kova_rand_uni(generator);
    s -= std::log(U2) / lambda;
    if (s > t) break;
    const double y = epsilon * std::pow(U1, -2.0 / Y);
    bool accepted = false;
    try {
      accepted = U3 < h(y, Y, A, B);
    } catch (const InfExcept &) {
    }
    if (accepted) {
      t = s;
      const double N1 = kova_rand_normal(generator);
      const double N2 = kova_rand_normal(generator);
      // Without an accepted jump before t, the subordinator has only drifted to d t; the jump then
      // adds y more units of Brownian time, with an independent normal.
      x_before = A * d * t + std::sqrt(d * t) * N1;
      x_after = x_before + A * y + std::sqrt(y) * N2;
      return false;
    }
  }
  const double N = kova_rand_normal(generator);
  // Reaching the cap also leaves the loop without a jump, so the count is tested again here to
  // keep a truncated search from passing as a jump-free path.
  if ((!usable || candidates > kCandidateCap) && t > 0.0) {
    x_before = x_after = std::nan("");
    return true;
  }
  x_before = x_after = A * d * t + std::sqrt(d * t) * N;
  return true;
}

double CGMYSimulator::cumulant(int k) {
  const double bracket = std::pow(M, Y - k) + ((k % 2 == 0) ? 1.0 : -1.0) * std::pow(G, Y - k);
  // Gamma(1 - Y + k)/(k - Y) is Gamma(k - Y) by the recurrence: k = 2, Y = 0.5 gives
  // Gamma(2.5)/1.5 = Gamma(1.5).
  return std::tgamma(1.0 - Y + k) * C / (k - Y) * bracket;
}

double CGMYSimulator::gamma_mart() {
  // Gamma(2 - Y)/((Y - 1) Y) is Gamma(-Y). At Y = 1 the bracket and the divisor both vanish, so
  // the limit with logarithms is used. M below 1 gives NaN for a fractional Y, as exp(X) then has
  // no finite mean.
  if (Y != 1.0)
    return C * std::tgamma(2.0 - Y) *
           (std::pow(G, Y) + std::pow(M, Y) - std::pow(M - 1.0, Y) - std::pow(G + 1.0, Y)) /
           ((Y - 1.0) * Y);
  return C * (M * std::log(M) - (M - 1.0) * std::log(M - 1.0) + G * std::log(G) -
              (G + 1.0) * std::log(G + 1.0));
}

StableRnd::StableRnd(float alpha_, float sigma_, float beta_, float mu_, int generator_)
    : B(0.0f), S(0.0f), alpha(alpha_), sigma(sigma_), beta(beta_), mu(mu_), generator(generator_) {
  if (alpha != 1.0f) {
    const float pi = static_cast<float>(kPi);
    const float tan_a = std::tan(pi * alpha / 2.0f);
    B = std::atan(beta * tan_a) / alpha;
    S = static_cast<float>(std::pow(1.0 + static_cast<double>(beta * beta * tan_a * tan_a),
                                    1.0 / (2.0 * static_cast<double>(alpha))));
  }
}

float StableRnd::next() {
  const float pi = static_cast<float>(kPi);
  const float U1 = static_cast<float>(kova_rand_uni(generator));
  const float U2 = static_cast<float>(kova_rand_uni(generator));
  const float V = pi * (U1 - 0.5f);
  const float W = static_cast<float>(-std::log(static_cast<double>(U2)));
  // With alpha = 2 and beta = 0, B is 0 and S is 1 up to rounding, and X reduces to 2 sin(V)
  // sqrt(W), a normal of variance 2. With alpha = 1 and beta = 0 the other branch gives tan(V), a
  // Cauchy variate.
  if (alpha != 1.0f) {
    const float a = alpha * (V + B);
    const double inv_alpha = 1.0 / static_cast<double>(alpha);
    const double X = S * std::sin(a) / std::pow(static_cast<double>(std::cos(V)), inv_alpha) *
                     std::pow(static_cast<double>(std::cos(V - a)) / W, inv_alpha - 1.0);
    return static_cast<float>(sigma * X + mu);
  }
  const float half_pi = pi / 2.0f;
  const float bv = half_pi + beta * V;
  const double X =
      (2.0 / kPi) *
      (bv * std::tan(V) - beta * std::log(static_cast<double>(half_pi * W * std::cos(V) / bv)));
  return static_cast<float>(sigma * X + mu +
                            (2.0 / kPi) * beta * sigma * std::log(static_cast<double>(sigma)));
}

float stablernd(int generator, float alpha, float sigma, float beta, float mu) {
  // The constants B and S are recomputed on each call; for many draws with the same parameters,
  // keep one StableRnd and call next.
  StableRnd s(alpha, sigma, beta, mu, generator);
  return s.next();
}

dcomplex normal_cerf(dcomplex z) {
  const double inv_sqrt2 = 0.70710678118654752440;
  const dcomplex e = kova_sf_complex_erf(dcomplex{z.r * inv_sqrt2, z.i * inv_sqrt2});
  return dcomplex{0.5 * (1.0 + e.r), 0.5 * e.i};
}
