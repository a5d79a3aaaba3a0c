// Figures of the Heston finite-difference methods: European errors against
// Heston's formula at each method's default grid and on refined grids, and
// the American put of the two methods that price it.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/hes1d_fd_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/hes1d_fd_fig
//   /tmp/hes1d_fd_fig
#include <cmath>
#include <cstdio>

#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

struct Case {
  const char *label;
  double S, K, T, r, q, V0, kappa, theta, sigma, rho;
};

double cf(bool call, const Case &c) {
  double p = NAN, d = NAN;
  if (call)
    CFCallHeston(&p, &d, c.S, c.K, c.T, c.r, c.q, c.V0, c.kappa, c.theta, c.sigma, c.rho);
  else
    CFPutHeston(&p, &d, c.S, c.K, c.T, c.r, c.q, c.V0, c.kappa, c.theta, c.sigma, c.rho);
  return p;
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const Case cases[] = {
      {"model defaults", 100, 100, 1, std::log(1.1), 0, 0.01, 2, 0.01, 0.2, 0.5},
      {"moderate", 100, 100, 1, 0.03, 0, 0.04, 1.5, 0.04, 0.3, 0.5},
  };
  for (const Case &c : cases) {
    std::printf("== %s\n", c.label);
    for (bool call : {true, false}) {
      const double ref = cf(call, c);
      std::printf("%s: Heston's formula %.6f\n", call ? "call" : "put", ref);
      for (int f : {1, 2}) {
        double p = NAN, d = NAN;
        FDHoutHeston(0, call, c.K, 100 * f, 80 * f, 40 * f, c.S, c.V0, c.T, c.r, c.q, c.kappa,
                     c.theta, c.sigma, c.rho, &p, &d);
        std::printf("  Hout x%d              %.6f  %+.3f %%\n", f, p, 100 * (p / ref - 1));
      }
      for (int f : {1, 2}) {
        double p = NAN, d = NAN;
        FDIkonenToivanen_Heston(0, call, c.K, 1000 * f, 800 * f + 1, 50 * f, &p, c.S, c.V0, c.T,
                                c.r, c.q, c.sigma, c.rho, c.kappa, c.theta, &d);
        std::printf("  Ikonen-Toivanen x%d   %.6f  %+.3f %%\n", f, p, 100 * (p / ref - 1));
      }
      for (int f : {1, 2}) {
        double p = NAN, d = NAN;
        const int err = FDNataliniBrianiHeston(call, c.K, 400 * f + 1, 50 * f + 1, c.S, c.V0, c.T,
                                               c.r, c.q, c.kappa, c.theta, c.sigma, c.rho, &p, &d);
        std::printf("  Natalini-Briani x%d   %.6f  %+.3f %% (status %d)\n", f, p,
                    100 * (p / ref - 1), err);
      }
    }
    std::printf("American put (European %.6f):\n", cf(false, c));
    for (int f : {1, 2}) {
      double h = NAN, it = NAN, d = NAN;
      FDHoutHeston(1, 0, c.K, 100 * f, 80 * f, 40 * f, c.S, c.V0, c.T, c.r, c.q, c.kappa, c.theta,
                   c.sigma, c.rho, &h, &d);
      FDIkonenToivanen_Heston(1, 0, c.K, 1000 * f, 800 * f + 1, 50 * f, &it, c.S, c.V0, c.T, c.r,
                              c.q, c.sigma, c.rho, c.kappa, c.theta, &d);
      std::printf("  x%d  Hout %.6f  Ikonen-Toivanen %.6f  (%+.3f %%)\n", f, h, it,
                  100 * (it / h - 1));
    }
  }
  return 0;
}
