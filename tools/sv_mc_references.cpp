// Monte Carlo reference prices for stochastic-volatility models at their
// defaults, written from the models' equations and independent of the
// library (the accuracy table's references, docs/accuracy-references.txt).
// Each case prints its prices with their standard errors; run a case at two
// step counts to see the discretisation's bias.
//
//   bates_barrier PATHS STEPS SEED
//       MERHES1D: the four continuously monitored knock-out options (limits
//       90 and 110, strike 100, rebate 10 paid at the hit). Variance by
//       full-truncation Euler steps, log-spot by Euler steps with the
//       jumps (compound Poisson, normal log-sizes of variance 0.16) at the
//       end of the steps; between the dates the barrier crossing of the
//       diffusive part is accounted by the Brownian-bridge probability
//       exp(-2 (b - x0)(b - x1)/(V dt)), as a conditional expectation
//       (the path's survival probability carried along, the rebate paid
//       with the probability of a first crossing in the step, at its middle).
//   heston_timer PATHS DT SEED
//       HES1D Timer: the call (S - 100)^+ paid when int V dt first reaches
//       the budget 0.0265. The variance by its exact transition (Poisson
//       mixture of gamma laws) on a calendar grid of step DT, the integral
//       by the trapezoid rule, the hitting time and the variance there by
//       linear interpolation in the step; given (tau, V_tau) the log-spot is
//       Gaussian: its correlated part rho int sqrt(V) dW_V = rho (V_tau - V0
//       - kappa theta tau + kappa B)/sigma exactly, the rest has variance
//       (1 - rho^2) B, so the value is Black-Scholes' conditional call.
//   hw_timer PATHS DT SEED
//       HW1D Timer: as heston_timer for the lognormal variance dV = V (mu dt
//       + xi dW): V exact on the grid, int sqrt(V) dW = (2/xi)(sqrt(V_tau) -
//       sqrt(V0)) - (mu/xi - xi/4) int sqrt(V) dt.
//   heshw2d PATHS STEPS SEED
//       HESHW2D European call and put: d ln S = (r_d - r_f - V/2) dt +
//       sqrt(V) dW_S, Heston variance, r_d and r_f Hull-White fitted to the
//       flat curves 0.04 and 0.03 (r = sigma Y + phi(t), phi(t) = y +
//       sigma^2 (1 - e^(-k t))^2/(2 k^2)), the four Brownian motions
//       correlated as the defaults state; Euler steps (full truncation for
//       the variance), the discount by the trapezoid rule.
// Build: g++ -O2 -std=c++20 tools/sv_mc_references.cpp -o /tmp/sv_mc
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

struct Stat {
  double s = 0, s2 = 0;
  long n = 0;
  void add(double x) {
    s += x;
    s2 += x * x;
    n++;
  }
  double mean() const { return s / n; }
  double se() const { return std::sqrt((s2 / n - mean() * mean()) / (n - 1)); }
};

// Exact CIR transition over dt: V' = c * chi'^2_d(lambda), c = sigma^2 (1 -
// e^(-k dt))/(4 k), d = 4 k theta/sigma^2, lambda = V e^(-k dt)/c; the
// noncentral chi-square as a Poisson(lambda/2) mixture of chi-square laws
// of d + 2 N degrees of freedom (gamma of shape d/2 + N, scale 2).
struct Cir {
  double c, d, e;
  Cir(double k, double th, double s, double dt) {
    e = std::exp(-k * dt);
    c = s * s * (1 - e) / (4 * k);
    d = 4 * k * th / (s * s);
  }
  template <class G>
  double step(double v, G &g) const {
    const double lam = v * e / c;
    const long N = lam > 0 ? std::poisson_distribution<long>(lam / 2)(g) : 0;
    return c * std::gamma_distribution<double>(d / 2 + N, 2.0)(g);
  }
};

int bates_barrier(long paths, int steps, unsigned long seed) {
  // MERHES1D defaults.
  const double S0 = 100, T = 1, r = std::log(1.1), q = 0, V0 = 0.01, k = 2, th = 0.01, sg = 0.2;
  const double lam = 0.1, m = 0, d2 = 0.16, rho = 0.5;
  const double kbar = std::exp(m + d2 / 2) - 1, dt = T / steps, sq = std::sqrt(dt);
  const double lo = std::log(90.0), hi = std::log(110.0), K = 100, R = 10;
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  std::poisson_distribution<int> P(lam * dt);
  Stat cdo, pdo, cuo, puo;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), v = V0;
    double sd = 1, su = 1, rd = 0, ru = 0;  // survival and rebate of the down and up options
    for (int i = 0; i < steps && (sd > 0 || su > 0); i++) {
      const double vp = std::max(v, 0.0), z1 = N01(g), z2 = rho * z1 + std::sqrt(1 - rho * rho) * N01(g);
      const double xd = x + (r - q - lam * kbar - 0.5 * vp) * dt + std::sqrt(vp) * sq * z1;
      double J = 0;
      for (int j = P(g); j > 0; j--) J += m + std::sqrt(d2) * N01(g);
      const double x1 = xd + J;
      const double disc = std::exp(-r * (i + 0.5) * dt), var = vp * dt;
      // Down barrier: the bridge from x to xd, then the jump.
      if (sd > 0) {
        const double pc = (xd <= lo || var <= 0) ? (xd <= lo ? 1.0 : 0.0)
                                                 : std::exp(-2 * (x - lo) * (xd - lo) / var);
        double hit = pc + (1 - pc) * (x1 <= lo ? 1.0 : 0.0);
        rd += sd * hit * R * disc;
        sd *= 1 - hit;
      }
      if (su > 0) {
        const double pc = (xd >= hi || var <= 0) ? (xd >= hi ? 1.0 : 0.0)
                                                 : std::exp(-2 * (hi - x) * (hi - xd) / var);
        double hit = pc + (1 - pc) * (x1 >= hi ? 1.0 : 0.0);
        ru += su * hit * R * disc;
        su *= 1 - hit;
      }
      x = x1;
      v = v + k * (th - vp) * dt + sg * std::sqrt(vp) * sq * z2;
    }
    const double D = std::exp(-r * T), S = std::exp(x);
    cdo.add(rd + sd * D * std::max(S - K, 0.0));
    pdo.add(rd + sd * D * std::max(K - S, 0.0));
    cuo.add(ru + su * D * std::max(S - K, 0.0));
    puo.add(ru + su * D * std::max(K - S, 0.0));
  }
  std::printf("MERHES1D %ld paths %d steps: CallDownOutEuro %.5f +- %.5f PutDownOutEuro %.5f +- %.5f "
              "CallUpOutEuro %.5f +- %.5f PutUpOutEuro %.5f +- %.5f\n",
              paths, steps, cdo.mean(), cdo.se(), pdo.mean(), pdo.se(), cuo.mean(), cuo.se(),
              puo.mean(), puo.se());
  return 0;
}

// Conditional timer call given the hitting time and the correlated part X
// of the log-spot (ln S_tau = ln S0 + (r - q) tau - B/2 + X + sqrt((1 -
// rho^2) B) Z, where X = rho int sqrt(V) dW_V).
double timer_value(double S0, double K, double r, double q, double B, double rho, double tau,
                   double X) {
  const double s = std::sqrt((1 - rho * rho) * B);
  const double F = S0 * std::exp((r - q) * tau - 0.5 * rho * rho * B + X);  // E[S_tau | tau, X]
  const double d1 = (std::log(F / K) + 0.5 * s * s) / s;
  return std::exp(-r * tau) * (F * ncdf(d1) - K * ncdf(d1 - s));
}

int heston_timer(long paths, double dt, unsigned long seed) {
  // HES1D defaults, Timer: budget 0.0265, strike 100.
  const double S0 = 100, K = 100, r = std::log(1.1), q = 0, V0 = 0.01, k = 2, th = 0.01, sg = 0.2;
  const double rho = 0.5, B = 0.0265;
  const Cir cir(k, th, sg, dt);
  std::mt19937_64 g(seed);
  Stat st;
  for (long p = 0; p < paths; p++) {
    double v = V0, I = 0, t = 0;
    for (;;) {
      const double v1 = cir.step(v, g), inc = 0.5 * (v + v1) * dt;
      if (I + inc >= B) {
        const double a = (B - I) / inc;  // fraction of the step
        t += a * dt;
        v = v + a * (v1 - v);
        break;
      }
      I += inc;
      t += dt;
      v = v1;
    }
    const double X = rho * (v - V0 - k * th * t + k * B) / sg;
    st.add(timer_value(S0, K, r, q, B, rho, t, X));
  }
  std::printf("HES1D Timer %ld paths step %g: %.5f +- %.5f\n", paths, dt, st.mean(), st.se());
  return 0;
}

int hw_timer(long paths, double dt, unsigned long seed) {
  // HW1D defaults, Timer: V0 0.01, mu 0, xi 0.2, rho 0.5, budget 0.0265.
  const double S0 = 100, K = 100, r = std::log(1.1), q = 0, V0 = 0.01, mu = 0, xi = 0.2;
  const double rho = 0.5, B = 0.0265;
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  const double drift = (mu - 0.5 * xi * xi) * dt, vol = xi * std::sqrt(dt);
  Stat st;
  for (long p = 0; p < paths; p++) {
    double v = V0, I = 0, Js = 0, t = 0;  // int V, int sqrt(V)
    for (;;) {
      const double v1 = v * std::exp(drift + vol * N01(g)), inc = 0.5 * (v + v1) * dt;
      const double incs = 0.5 * (std::sqrt(v) + std::sqrt(v1)) * dt;
      if (I + inc >= B) {
        const double a = (B - I) / inc;
        t += a * dt;
        Js += a * incs;
        v = v + a * (v1 - v);
        break;
      }
      I += inc;
      Js += incs;
      t += dt;
      v = v1;
    }
    const double W = (2 / xi) * (std::sqrt(v) - std::sqrt(V0)) - (mu / xi - xi / 4) * Js;
    st.add(timer_value(S0, K, r, q, B, rho, t, rho * W));
  }
  std::printf("HW1D Timer %ld paths step %g: %.5f +- %.5f\n", paths, dt, st.mean(), st.se());
  return 0;
}

int heshw2d(long paths, int steps, unsigned long seed) {
  // HESHW2D defaults.
  const double S0 = 100, K = 100, T = 1, V0 = 0.1, th = 0.1, kv = 2, kd = 1, kf = 1;
  const double sv = 0.3, sd = 0.2, sf = 0.2, yd = 0.04, yf = 0.03;
  // Correlations of (W_S, W_V, W_d, W_f): S-V, S-d, S-f -0.5; the others 0.
  const double Cm[4][4] = {{1, -0.5, -0.5, -0.5}, {-0.5, 1, 0, 0}, {-0.5, 0, 1, 0}, {-0.5, 0, 0, 1}};
  double L[4][4] = {{0}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j <= i; j++) {
      double s = Cm[i][j];
      for (int l = 0; l < j; l++) s -= L[i][l] * L[j][l];
      L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
    }
  const auto phi = [](double y, double s, double k, double t) {
    const double e = 1 - std::exp(-k * t);
    return y + s * s * e * e / (2 * k * k);
  };
  const double dt = T / steps, sq = std::sqrt(dt);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Stat call, put;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), v = V0, Yd = 0, Yf = 0, Rd = 0;
    double rd = phi(yd, sd, kd, 0), rf = phi(yf, sf, kf, 0);
    for (int i = 0; i < steps; i++) {
      double z[4], w[4];
      for (int j = 0; j < 4; j++) z[j] = N01(g);
      for (int a = 0; a < 4; a++) {
        w[a] = 0;
        for (int b = 0; b <= a; b++) w[a] += L[a][b] * z[b];
      }
      const double vp = std::max(v, 0.0);
      x += (rd - rf - 0.5 * vp) * dt + std::sqrt(vp) * sq * w[0];
      v += kv * (th - vp) * dt + sv * std::sqrt(vp) * sq * w[1];
      Yd += -kd * Yd * dt + sq * w[2];
      Yf += -kf * Yf * dt + sq * w[3];
      const double t1 = (i + 1) * dt;
      const double rd1 = sd * Yd + phi(yd, sd, kd, t1), rf1 = sf * Yf + phi(yf, sf, kf, t1);
      Rd += 0.5 * (rd + rd1) * dt;
      rd = rd1;
      rf = rf1;
    }
    const double D = std::exp(-Rd), S = std::exp(x);
    call.add(D * std::max(S - K, 0.0));
    put.add(D * std::max(K - S, 0.0));
  }
  std::printf("HESHW2D %ld paths %d steps: CallEuro %.5f +- %.5f PutEuro %.5f +- %.5f\n", paths,
              steps, call.mean(), call.se(), put.mean(), put.se());
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s bates_barrier|heshw2d PATHS STEPS SEED | heston_timer|hw_timer PATHS DT SEED\n",
                 argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const long paths = std::atol(argv[2]);
  const unsigned long seed = std::strtoul(argv[4], nullptr, 10);
  if (paths < 2) return 2;
  if (which == "bates_barrier") return bates_barrier(paths, std::atoi(argv[3]), seed);
  if (which == "heshw2d") return heshw2d(paths, std::atoi(argv[3]), seed);
  if (which == "heston_timer") return heston_timer(paths, std::atof(argv[3]), seed);
  if (which == "hw_timer") return hw_timer(paths, std::atof(argv[3]), seed);
  std::fprintf(stderr, "unknown case %s\n", which.c_str());
  return 2;
}
