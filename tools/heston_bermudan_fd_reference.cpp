// Build: g++ -O2 -o heston_bermudan_fd_reference heston_bermudan_fd_reference.cpp
// Run: ./heston_bermudan_fd_reference MODE [Nx] [Nv] (MODE 0 European, n > 0
// n exercise dates, -1 American), at the Heston model's defaults.
// Heston put by explicit finite differences in (x = ln S, v): European,
// Bermudan with exercise at k T/n (k = 1..n; not at 0), or American.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
int main(int argc, char **argv) {
  const int mode = atoi(argv[1]);  // 0 European, n > 0 Bermudan with n dates, -1 American
  const int Nx = argc > 2 ? atoi(argv[2]) : 200, Nv = argc > 3 ? atoi(argv[3]) : 100;
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1), q = 0, V0 = 0.01, ka = 2, th = 0.01,
               s = 0.2, rho = 0.5;
  const double xl = std::log(S0) - 1.0, xh = std::log(S0) + 1.0, vmax = 0.16;
  const double dx = (xh - xl) / Nx, dv = vmax / Nv;
  double dt = 0.4 / (vmax / (dx * dx) + s * s * vmax / (dv * dv) + r);
  int steps = (int)std::ceil(T / dt);
  if (mode > 0) steps = ((steps + mode - 1) / mode) * mode;
  dt = T / steps;
  auto id = [&](int i, int j) { return i * (Nv + 1) + j; };
  std::vector<double> u((Nx + 1) * (Nv + 1)), un(u.size()), pay(u.size());
  for (int i = 0; i <= Nx; i++)
    for (int j = 0; j <= Nv; j++) pay[id(i, j)] = std::max(K - std::exp(xl + i * dx), 0.0);
  u = pay;
  for (int n = 1; n <= steps; n++) {
    for (int i = 1; i < Nx; i++) {
      for (int j = 0; j < Nv; j++) {
        const double v = j * dv;
        const double ux = (u[id(i + 1, j)] - u[id(i - 1, j)]) / (2 * dx);
        const double uxx = (u[id(i + 1, j)] - 2 * u[id(i, j)] + u[id(i - 1, j)]) / (dx * dx);
        const double drift_v = ka * (th - v);
        double uv;
        if (j == 0)
          uv = (u[id(i, 1)] - u[id(i, 0)]) / dv;
        else
          uv = drift_v > 0 ? (u[id(i, j + 1)] - u[id(i, j)]) / dv
                           : (u[id(i, j)] - u[id(i, j - 1)]) / dv;
        double L = (r - q - v / 2) * ux + 0.5 * v * uxx + drift_v * uv - r * u[id(i, j)];
        if (j > 0) {
          const double uvv = (u[id(i, j + 1)] - 2 * u[id(i, j)] + u[id(i, j - 1)]) / (dv * dv);
          const double uxv = (u[id(i + 1, j + 1)] - u[id(i + 1, j - 1)] - u[id(i - 1, j + 1)] +
                              u[id(i - 1, j - 1)]) /
                             (4 * dx * dv);
          L += 0.5 * s * s * v * uvv + rho * s * v * uxv;
        }
        un[id(i, j)] = u[id(i, j)] + dt * L;
      }
      un[id(i, Nv)] = un[id(i, Nv - 1)];
    }
    for (int j = 0; j <= Nv; j++) {
      un[id(0, j)] = 2 * un[id(1, j)] - un[id(2, j)];
      un[id(Nx, j)] = 2 * un[id(Nx - 1, j)] - un[id(Nx - 2, j)];
    }
    const bool ex = mode < 0 || (mode > 0 && n < steps && (n % (steps / mode)) == 0);
    if (ex)
      for (size_t k = 0; k < u.size(); k++) un[k] = std::max(un[k], pay[k]);
    std::swap(u, un);
  }
  // bilinear at (ln S0, V0)
  const double fi = (std::log(S0) - xl) / dx, fj = V0 / dv;
  const int i = (int)fi, j = (int)fj;
  const double a = fi - i, b = fj - j;
  const double val = (1 - a) * (1 - b) * u[id(i, j)] + a * (1 - b) * u[id(i + 1, j)] +
                     (1 - a) * b * u[id(i, j + 1)] + a * b * u[id(i + 1, j + 1)];
  std::printf("mode %d Nx %d Nv %d steps %d put %.5f\n", mode, Nx, Nv, steps, val);
}
