// Monte Carlo reference of a European put under Heston with a CIR short
// rate (the simulation of tests/mod/HESCIR1D/hescir1d_mc.h at large sizes).
// Prints price and standard error.
//   g++ -O2 -std=c++20 -I. -o /tmp/hescir_mc tools/references/hescir_mc_reference.cpp
//   /tmp/hescir_mc S K T r0 kappa_r theta_r sigma_r V0 kappa_v theta_v sigma_v
//                  rho_Sr rho_SV rho_rV paths steps
#include <cstdio>
#include <cstdlib>

#include "tests/mod/HESCIR1D/hescir1d_mc.h"

int main(int argc, char **argv) {
  if (argc != 17) {
    std::fprintf(stderr, "16 arguments expected\n");
    return 1;
  }
  double a[14];
  for (int i = 0; i < 14; i++) a[i] = std::atof(argv[i + 1]);
  Hescir1dMcParams p;
  p.S = a[0];
  p.r0 = a[3], p.kappa_r = a[4], p.theta_r = a[5], p.sigma_r = a[6];
  p.V0 = a[7], p.kappa_v = a[8], p.theta_v = a[9], p.sigma_v = a[10];
  p.rho_Sr = a[11], p.rho_SV = a[12], p.rho_rV = a[13];
  const McResult r = mc_put(p, a[1], a[2], std::atoi(argv[15]), std::atoi(argv[16]), 20261217);
  std::printf("%.6f %.6f\n", r.price, r.error);
  return 0;
}
