// The Monte Carlo frame of the Heston standard-option methods and the
// discretisation schemes of its six plain methods.
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

int hes1d_mc_guard(const Hes1dInputs &in, long paths, int generator, bool need_kappa) {
  if (!(in.sigma > 0.0)) {
    Fprintf(0,
            "\"Volatility of Variance\" must not be 0 or negative for the Monte Carlo methods\n");
    return COMPUTATION_FAILED;
  }
  if (need_kappa && !(in.kappa > 0.0)) {
    Fprintf(0, "This Monte Carlo method needs a positive \"Mean Reversion\"\n");
    return COMPUTATION_FAILED;
  }
  if (paths < 2) {
    Fprintf(0, "\"N iterations\" must be at least 2 for a standard error\n");
    return COMPUTATION_FAILED;
  }
  if (generator < 0 || generator > 13) {
    Fprintf(0, "Unknown random generator %d\n", generator);
    return COMPUTATION_FAILED;
  }
  return 0;
}

int hes1d_mc_common(const PricingMethod *met, const Hes1dInputs &in, bool need_kappa,
                    Hes1dMcCommon *c) {
  c->M = kHes1dMcIterations(met->Par);
  const long N = kHes1dMcSteps(met->Par);
  c->generator = kHes1dMcGenerator(met->Par);
  if (N < 1 || N > HES1D_MC_MAX_STEPS) {
    Fprintf(0, "\"TimeStepNumber\" must be between 1 and %ld\n", HES1D_MC_MAX_STEPS);
    return COMPUTATION_FAILED;
  }
  c->N = static_cast<int>(N);
  if (int err = quorvel_confidence_check(met)) return err;
  return hes1d_mc_guard(in, c->M, c->generator, need_kappa);
}

int hes1d_mc_finish(PricingMethod *met, const Hes1dMcOut &o, int status) {
  hes1d_mc_write(met, o);
  if (status != 0) return status;
  if (quorvel_finite({o.price, o.delta, o.err_price, o.err_delta}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

double hes1d_mc_z(double alpha) { return kova_inv_cdfnor((1.0 + alpha) / 2.0); }

Hes1dMcOut Hes1dMcSums::results(long M, double discount, double z, bool put) const {
  Hes1dMcOut o;
  const double n = static_cast<double>(M);
  const double mp = p / n, md = d / n;
  o.price = discount * mp;
  o.err_price = discount * std::sqrt(std::fmax(p2 / n - mp * mp, 0.0)) / std::sqrt(n - 1.0);
  o.delta = put ? -discount * md : discount * md;
  o.err_delta = discount * std::sqrt(std::fmax(d2 / n - md * md, 0.0)) / std::sqrt(n - 1.0);
  o.inf_price = o.price - z * o.err_price;
  o.sup_price = o.price + z * o.err_price;
  o.inf_delta = o.delta - z * o.err_delta;
  o.sup_delta = o.delta + z * o.err_delta;
  return o;
}

void hes1d_mc_write(PricingMethod *met, const Hes1dMcOut &o) {
  kResPrice(met->Res) = o.price;
  kResDelta(met->Res) = o.delta;
  kResErrorPrice(met->Res) = o.err_price;
  kResErrorDelta(met->Res) = o.err_delta;
  kResInfPrice(met->Res) = o.inf_price;
  kResSupPrice(met->Res) = o.sup_price;
  kResInfDelta(met->Res) = o.inf_delta;
  kResSupDelta(met->Res) = o.sup_delta;
}

double hes1d_exact_variance(double c, double d, double lambda, int generator) {
  if (d > 1.0) {
    const double N = kova_rand_normal(generator);
    const double X = kova_rand_chi2(d - 1.0, generator);
    const double y = N + std::sqrt(lambda);
    return c * (X + y * y);
  }
  const long P = kova_rand_poisson(lambda / 2.0, generator);
  return c * kova_rand_chi2(2.0 * static_cast<double>(P) + d, generator);
}

void hes1d_step_lord(double &X, double &V, double h, double kappa, double theta, double sigma,
                     double rho, int generator) {
  const double Z1 = kova_rand_normal(generator);
  const double Z2 = kova_rand_normal(generator);
  const double Vp = std::fmax(V, 0.0), sq = std::sqrt(Vp * h);
  X += sq * (rho * Z1 + std::sqrt(1.0 - rho * rho) * Z2) - Vp * h / 2.0;
  V += kappa * (theta - Vp) * h + sigma * sq * Z1;
}

void hes1d_step_kahljackel(double &X, double &V, double h, double kappa, double theta, double sigma,
                           double rho, int generator) {
  const double Z1 = kova_rand_normal(generator);
  const double Z2 = kova_rand_normal(generator);
  const double Vp = std::fmax(V, 0.0), sh = std::sqrt(h);
  const double Vn = (V + kappa * theta * h + sigma * std::sqrt(Vp) * sh * Z1 +
                     sigma * sigma / 4.0 * h * (Z1 * Z1 - 1.0)) /
                    (1.0 + kappa * h);
  const double Vnp = std::fmax(Vn, 0.0);
  X += -h / 4.0 * (Vp + Vnp) + rho * std::sqrt(Vp) * sh * Z1 +
       0.5 * (std::sqrt(Vp) + std::sqrt(Vnp)) * std::sqrt(1.0 - rho * rho) * sh * Z2 +
       rho * sigma * h / 4.0 * (Z1 * Z1 - 1.0);
  V = Vn;
}

Hes1dZhuStep::Hes1dZhuStep(double h_, double kappa, double theta, double sigma_, double rho_)
    : h(h_),
      c(kappa * h_ / 2.0),
      theta_star(theta - sigma_ * sigma_ / (4.0 * kappa)),
      sigma(sigma_),
      rho(rho_),
      sqrt_h(std::sqrt(h_)),
      rho_bar(std::sqrt(1.0 - rho_ * rho_)) {}

void Hes1dZhuStep::operator()(double &X, double &nu, int generator) const {
  const double Z1 = kova_rand_normal(generator);
  const double Z2 = kova_rand_normal(generator);
  const double mid = nu + c / 2.0 * (theta_star / nu - nu);
  const double next = nu + c * (theta_star / mid - nu) + sigma / 2.0 * sqrt_h * Z1;
  X += nu * sqrt_h * (rho * Z1 + rho_bar * Z2) - nu * nu * h / 2.0;
  nu = next;
}

Hes1dDraws::Hes1dDraws(int generator)
    : generator_(generator), quasi_(kova_rand_or_quasi(generator) == KOVA_QMC) {}

void Hes1dDraws::refill() {
  kova_rand_uni_fill(block_, kBlock, generator_);
  pos_ = 0;
}

Hes1dAndersenStep::Hes1dAndersenStep(double h_, double kappa_, double theta_, double sigma_,
                                     double rho, double mu, double psi_c_)
    : h(h_), kappa(kappa_), theta(theta_), sigma(sigma_), psi_c(psi_c_) {
  E = std::exp(-kappa * h);
  K2 = h / 2.0 * (kappa * rho / sigma - 0.5) + rho / sigma;
  K3 = h / 2.0 * (1.0 - rho * rho);
  A = K2 + K3 / 2.0;
  drift = mu * h;
  m_0 = theta * (1.0 - E);
  const double s2c = sigma * sigma;
  s2_v = s2c * E * (1.0 - E) / kappa;
  s2_0 = theta * s2c * (1.0 - E) * (1.0 - E) / (2.0 * kappa);
}

void Hes1dAndersenStep::operator()(double &L, double &V, Hes1dDraws &draws) const {
  const double m = m_0 + V * E;
  const double s2 = s2_v * V + s2_0;
  const double psi = s2 / (m * m);
  double Vn, C;
  if (psi <= psi_c) {
    const double Zv = draws.normal();
    const double two_psi = 2.0 / psi;
    const double b2 = two_psi - 1.0 + std::sqrt(two_psi * (two_psi - 1.0));
    const double a2 = m / (1.0 + b2);
    const double y = Zv + std::sqrt(b2);
    Vn = a2 * y * y;
    const double w = 1.0 - 2.0 * A * a2;
    C = std::log(w) / 2.0 - A * b2 * a2 / w;
  } else {
    const double U = draws.uni();
    const double p = (psi - 1.0) / (psi + 1.0);
    const double beta = (1.0 - p) / m;
    Vn = U <= p ? 0.0 : std::log((1.0 - p) / (1.0 - U)) / beta;
    C = -std::log(p + (1.0 - p) * beta / (beta - A));
  }
  const double Zs = draws.normal();
  L += drift + C - K3 / 2.0 * V + K2 * Vn + std::sqrt(K3 * (V + Vn)) * Zs;
  V = Vn;
}

double hes1d_squared_ou_step(int n, int generator, double x, double t, double sigma, double kappa) {
  if (n <= 0) return 0.0;
  const double m = std::exp(-kappa * t / 2.0);
  const double s = std::sqrt(psik(t, kappa)) * sigma / 2.0;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    const double y = (i == 0 ? std::sqrt(x) * m : 0.0) + s * kova_rand_normal(generator);
    sum += y * y;
  }
  return sum;
}

Hes1dBaldiPisaniStep::Hes1dBaldiPisaniStep(double h_, double kappa_, double theta, double sigma_,
                                           double rho_, double mu)
    : h(h_), kappa(kappa_), sigma(sigma_), rho(rho_) {
  const double a = kappa * theta;
  n = static_cast<int>(std::floor(4.0 * a / (sigma * sigma)));
  b = (a - n * sigma * sigma / 4.0) * h;
  rho_bar = std::sqrt(1.0 - rho * rho);
  drift = (mu - a * rho / sigma) * h;
  corr = kappa * rho / sigma - 0.5;
}

void Hes1dBaldiPisaniStep::operator()(double &S, double &V, int generator) const {
  const auto variance_part = [&]() {
    const double Vn = hes1d_squared_ou_step(
        n, generator, hes1d_squared_ou_step(n, generator, V, h / 2.0, sigma, kappa) + b, h / 2.0,
        sigma, kappa);
    const double dV = Vn - V;
    S *= std::exp((V + dV / 2.0) * corr * h + dV * rho / sigma + drift);
    V = Vn;
  };
  const auto independent_part = [&]() {
    const double G = kova_rand_normal(generator);
    S *= std::exp(G * std::sqrt(rho_bar * rho_bar * V * h));
  };
  if (kova_rand_uni(generator) < 0.5) {
    variance_part();
    independent_part();
  } else {
    independent_part();
    variance_part();
  }
}

int MCAlfonsi(NumFunc_1 *payoff, long M, int N, int generator, int order, const Hes1dMcModel &m,
              double alpha, Hes1dMcOut *out) {
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, N, M);
  const double h = m.T / N, sh = std::sqrt(h), a = m.kappa * m.theta;
  // "Cir Order" 1 is the second-order scheme, any other key the third.
  const AlfonsiOrder type = order == 1 ? AlfonsiOrder::Second : AlfonsiOrder::Third;
  const AlfonsiStep step{.gen = generator,
                         .order = type,
                         .a = a,
                         .kappa = m.kappa,
                         .sigma = m.sigma,
                         .mu = m.r - m.q,
                         .rho = m.rho,
                         .thr = alfonsi_threshold(m.kappa, a, m.sigma, h, type)};
  *out = hes1d_mc_run(payoff, M, m.S0, m.T, m.r, z, [&]() {
    double V = m.V0, IV = 0.0, S = m.S0, IS = 0.0;
    for (int j = 0; j < N; j++) {
      const double Y =
          type == AlfonsiOrder::Second ? DiscLawMatch5(generator) : DiscLawMatch7(generator);
      const double G = kova_rand_normal(generator);
      fct_Heston(&V, &IV, &S, &IS, step, h, Y * sh, G * sh);
    }
    return S;
  });
  return status;
}

int MCBaldiPisani(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m,
                  double alpha, Hes1dMcOut *out) {
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, N, M);
  const Hes1dBaldiPisaniStep step(m.T / N, m.kappa, m.theta, m.sigma, m.rho, m.r - m.q);
  *out = hes1d_mc_run(payoff, M, m.S0, m.T, m.r, z, [&]() {
    double S = m.S0, V = m.V0;
    for (int j = 0; j < N; j++) step(S, V, generator);
    return S;
  });
  return status;
}

int MCAndersen(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double psi_c,
               double alpha, Hes1dMcOut *out) {
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, 1, M);
  const Hes1dAndersenStep step(m.T / N, m.kappa, m.theta, m.sigma, m.rho, m.r - m.q, psi_c);
  const double L0 = std::log(m.S0);
  Hes1dDraws draws(generator);
  *out = hes1d_mc_run(payoff, M, m.S0, m.T, m.r, z, [&]() {
    double L = L0, V = m.V0;
    for (int j = 0; j < N; j++) step(L, V, draws);
    return std::exp(L);
  });
  return status;
}

namespace {

// The driftless log-price schemes: S_T = exp(X_N) exp((r - q) T).
template <class Step>
Hes1dMcOut run_driftless(NumFunc_1 *payoff, long M, int N, const Hes1dMcModel &m, double z,
                         double start, Step &&step) {
  const double X0 = std::log(m.S0), growth = std::exp((m.r - m.q) * m.T);
  return hes1d_mc_run(payoff, M, m.S0, m.T, m.r, z, [&]() {
    double X = X0, V = start;
    for (int j = 0; j < N; j++) step(X, V);
    return std::exp(X) * growth;
  });
}

}  // namespace

int MCLord(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
           Hes1dMcOut *out) {
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, 1, M);
  const double h = m.T / N;
  *out = run_driftless(payoff, M, N, m, z, m.V0, [&](double &X, double &V) {
    hes1d_step_lord(X, V, h, m.kappa, m.theta, m.sigma, m.rho, generator);
  });
  return status;
}

int MCKahlJackel(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m,
                 double alpha, Hes1dMcOut *out) {
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, 1, M);
  const double h = m.T / N;
  *out = run_driftless(payoff, M, N, m, z, m.V0, [&](double &X, double &V) {
    hes1d_step_kahljackel(X, V, h, m.kappa, m.theta, m.sigma, m.rho, generator);
  });
  return status;
}

int MCZhu(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
          Hes1dMcOut *out) {
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, 1, M);
  const Hes1dZhuStep step(m.T / N, m.kappa, m.theta, m.sigma, m.rho);
  *out = run_driftless(payoff, M, N, m, z, std::sqrt(m.V0),
                       [&](double &X, double &nu) { step(X, nu, generator); });
  return status;
}
