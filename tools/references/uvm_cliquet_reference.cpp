// Reference price of the cliquet of the uncertain volatility model (UVM1D,
// "Cliquet" at its defaults), independent of the library's solver.
//
// The cliquet pays at maturity the sum Z of the yearly returns, each clipped
// to [Fl, Cl], the sum clipped to [Fg, Cg]; the price is the lowest value over
// all volatility paths inside [smin, smax]. With constant bounds the problem
// is invariant under scaling of the spot, so at a reset date the value is a
// function of the running sum alone, V_k(Z). Each period solves the
// Black-Scholes-Barenblatt equation in y = ln(S / S_reset),
//   u_tau = (r - s^2/2) u_y + s^2/2 u_yy - r u,  s = smin where u_yy > u_y
//   (the value convex in the spot), smax elsewhere,
// from u(0, y) = V_{k+1}(Z + clip(e^y - 1, Fl, Cl)) over one year, on a uniform
// grid of y in [-2.5, 2.5] (Crank-Nicolson after four implicit half steps,
// policy iteration on the volatility at each step, discounted constant values
// at both ends), for every Z of a uniform grid (linear interpolation between
// its nodes); V_k(Z) = u(1, 0). With smin = smax it checks itself against a
// Monte Carlo of the same payoff (independent lognormal yearly returns).
// Build and run from the repository root:
//   g++ -O2 -std=c++20 tools/references/uvm_cliquet_reference.cpp -o /tmp/uvm_cliquet
//   /tmp/uvm_cliquet [y intervals] [steps a year] [Z intervals] [smin smax]
// (defaults 800 100 400 0.2 0.3; the model's rate 10% a year compounded,
// r = ln 1.1; the option's 5 years, Fl 0, Cl 0.08, Fg 0.16, Cg 1000).
// At the defaults: 400, 800 and 1600 y intervals give 0.1265348, 0.1265610
// and 0.1265719 (the differences fall by 0.42 per halving: limit 0.126580);
// 200 steps a year move the value by -3e-6, 800 Z intervals by less than
// 1e-7. With smin = smax = 0.2 the solve gives 0.1479175 and the Monte Carlo
// 0.1479382 +- 0.0000215; the highest value over the band (the opposite
// choice of volatility) is 0.16072.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv) {
  const double r = std::log(1.1), Fg = 0.16, Cg = 1000, Fl = 0, Cl = 0.08;
  const int n = 5;
  double smin = 0.2, smax = 0.3;
  int NY = argc > 1 ? std::atoi(argv[1]) : 800;  // y intervals
  int NT = argc > 2 ? std::atoi(argv[2]) : 100;  // steps a year
  int NZ = argc > 3 ? std::atoi(argv[3]) : 400;  // Z intervals
  if (argc > 5) {
    smin = std::atof(argv[4]);
    smax = std::atof(argv[5]);
  }
  const double ymax = 2.5, dy = 2 * ymax / NY, dt = 1.0 / NT;
  const double z0 = std::min(Fl, 0.0), z1 = n * Cl, dz = (z1 - z0) / NZ;
  std::vector<double> V(NZ + 1), Vn(NZ + 1);
  for (int m = 0; m <= NZ; m++) V[m] = std::min(std::max(z0 + m * dz, Fg), Cg);
  auto interp = [&](double z) {
    if (z <= z0) return V[0];
    if (z >= z1) return V[NZ];
    double q = (z - z0) / dz;
    int i = std::min((int)q, NZ - 1);
    q -= i;
    return V[i] * (1 - q) + V[i + 1] * q;
  };
  const int J = NY + 1;
  std::vector<double> u(J), un(J), rhs(J), a(J), b(J), c(J), cp(J), dp(J);
  std::vector<double> s2(J);
  for (int k = n - 1; k >= 0; k--) {
    for (int m = 0; m <= NZ; m++) {
      const double Z = z0 + m * dz;
      for (int j = 0; j < J; j++) {
        const double x = std::exp(-ymax + j * dy);
        u[j] = interp(Z + std::min(std::max(x - 1, Fl), Cl));
      }
      const double gl = u[0], gr = u[J - 1];
      for (int step = 0; step < NT; step++) {
        const double th = step < 4 ? 1.0 : 0.5;  // implicit start, then CN
        const double ddt = step < 4 ? dt / 2 : dt;
        const int reps = step < 4 ? 2 : 1;
        for (int rep = 0; rep < reps; rep++) {
          const double tau = (step < 4 ? (step * 2 + rep + 1) * ddt : (step + 1) * dt);
          auto op = [&](const std::vector<double> &w, int j, double sg2) {
            const double uy = (w[j + 1] - w[j - 1]) / (2 * dy),
                         uyy = (w[j + 1] - 2 * w[j] + w[j - 1]) / (dy * dy);
            return (r - sg2 / 2) * uy + sg2 / 2 * uyy - r * w[j];
          };
          auto sig = [&](const std::vector<double> &w, int j) {
            const double uy = (w[j + 1] - w[j - 1]) / (2 * dy),
                         uyy = (w[j + 1] - 2 * w[j] + w[j - 1]) / (dy * dy);
            return (uyy - uy) > 0 ? smin * smin : smax * smax;
          };
          for (int j = 1; j < J - 1; j++) {
            // the explicit half takes the control of its own level's convexity
            rhs[j] = u[j] + (1 - th) * ddt * op(u, j, sig(u, j));
          }
          un = u;
          for (int it = 0; it < 50; it++) {
            for (int j = 1; j < J - 1; j++) s2[j] = sig(un, j);
            for (int j = 1; j < J - 1; j++) {
              const double al = s2[j] / (2 * dy * dy), be = (r - s2[j] / 2) / (2 * dy);
              a[j] = -th * ddt * (al - be);
              b[j] = 1 + th * ddt * (2 * al + r);
              c[j] = -th * ddt * (al + be);
            }
            const double disc = std::exp(-r * tau);
            std::vector<double> w(J);
            w[0] = gl * disc;
            w[J - 1] = gr * disc;
            // Thomas
            cp[1] = c[1] / b[1];
            dp[1] = (rhs[1] - a[1] * w[0]) / b[1];
            for (int j = 2; j < J - 1; j++) {
              const double den = b[j] - a[j] * cp[j - 1];
              cp[j] = c[j] / den;
              double rr = rhs[j];
              if (j == J - 2) rr -= c[j] * w[J - 1];
              dp[j] = (rr - a[j] * dp[j - 1]) / den;
            }
            w[J - 2] = dp[J - 2];
            for (int j = J - 3; j >= 1; j--) w[j] = dp[j] - cp[j] * w[j + 1];
            bool same = true;
            for (int j = 1; j < J - 1; j++)
              if (sig(w, j) != s2[j]) {
                same = false;
                break;
              }
            un = w;
            if (same) break;
          }
          u = un;
        }
      }
      const int jc = NY / 2;  // y = 0
      Vn[m] = u[jc];
    }
    V = Vn;
    std::fprintf(stderr, "period %d: V(0) %.7f\n", k, V[0]);
  }
  std::printf("NY %d NT %d NZ %d smin %g smax %g: price %.7f\n", NY, NT, NZ, smin, smax, V[0]);
  if (smin == smax) {  // constant volatility: Monte Carlo of the same payoff
    std::mt19937_64 g(1);
    std::normal_distribution<double> N01;
    double s = 0, s2m = 0;
    const int P = 4000000;
    for (int p = 0; p < P; p++) {
      double Z = 0;
      for (int k = 0; k < n; k++) {
        const double R = std::exp((r - smin * smin / 2) + smin * N01(g)) - 1;
        Z += std::min(std::max(R, Fl), Cl);
      }
      const double v = std::exp(-r * n) * std::min(std::max(Z, Fg), Cg);
      s += v;
      s2m += v * v;
    }
    const double mean = s / P;
    std::printf("Monte Carlo %.7f +- %.7f\n", mean, std::sqrt((s2m / P - mean * mean) / P));
  }
  return 0;
}
