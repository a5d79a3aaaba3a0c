// Figures of the particle methods of GUYON1D and GUYON2D:
//  - GUYON1D with equal volatilities: the forward implied volatilities of
//    the twelve periods against sigma_LV = 0.2 as the particles grow;
//  - GUYON1D at the defaults: the first period against the Black-Scholes
//    closed forms, and the last period's spread price and volatility split
//    at 10,001 and 40,001 particles;
//  - GUYON2D at the defaults and larger sizes, against the closed form of
//    the put on the minimum with the volatilities and correlation the
//    calibration implies near the spots.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/references/guyon_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/guyon_fig
//   /tmp/guyon_fig
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/GUYON1D/GUYON1D_STD/guyon1d_std.h"
#include "mod/GUYON2D/GUYON2D_STD2D/guyon2d_std2d.h"

int main() {
  InitErrorMsg();
  GUYON1D_Init(&GUYON1D_model);
  STD_CallSpreadEuro.Init(&STD_CallSpreadEuro, &GUYON1D_model);
  NumFunc_1 *spread = STD_CallSpreadEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const double tau = 1.0 / 12;

  std::printf("GUYON1D, sigma_lo = sigma_up = 0.2, T = 1, f = 12\n");
  std::printf("%8s %10s %10s %10s %10s\n", "particles", "mean v", "max|v-0.2|", "mean d", "max|d|");
  for (int mult : {25, 100, 400}) {
    double price, ds;
    Guyon1dPeriods per;
    MCGuyon(spread, 12, 100, mult, &price, 100, 1, 0.2, 0.2, 0.2, &ds, &per);
    double mv = 0, dv = 0, md = 0, dd = 0;
    for (size_t i = 0; i < per.vol.size(); i++) {
      mv += per.vol[i] / per.vol.size();
      md += per.split[i] / per.vol.size();
      dv = std::fmax(dv, std::fabs(per.vol[i] - 0.2));
      dd = std::fmax(dd, std::fabs(per.split[i]));
    }
    std::printf("%8d %10.5f %10.5f %10.5f %10.5f\n", 100 * mult + 1, mv, dv, md, dd);
  }

  const double s_bs = kova_bs_call(1, 0.95, tau, 0, 0, 0.2) - kova_bs_call(1, 1.05, tau, 0, 0, 0.2);
  std::printf("\nGUYON1D defaults (0.08 / 0.32 / 0.2), T = 1, f = 12; flat spread %.6f\n", s_bs);
  std::printf("%8s %10s %10s %10s %10s %10s %10s\n", "particles", "s_0", "v_0", "d_0", "Price",
              "v_11", "Deltasigma");
  for (int mult : {100, 400}) {
    double price, ds;
    Guyon1dPeriods per;
    const int status = MCGuyon(spread, 12, 100, mult, &price, 100, 1, 0.08, 0.32, 0.2, &ds, &per);
    std::printf("%8d %10.6f %10.6f %10.6f %10.6f %10.6f %10.6f (status %d)\n", 100 * mult + 1,
                per.spread[0], per.vol[0], per.split[0], price, per.vol[11], ds, status);
  }

  const double s1 = guyon2d_sigma1(100), s2 = guyon2d_sigma2(100), sx = guyon2d_sigma_ratio(1);
  const double rho = (s1 * s1 + s2 * s2 - sx * sx) / (2 * s1 * s2);
  double ref, d1, d2;
  PutMinAn({100, 100, 100, 1, 0, s1 * s2 * rho, 0, s1, s2, rho}, &ref, &d1, &d2);
  std::printf("\nGUYON2D defaults, K = 100, T = 1, f = 12; flat closed form %.5f (rho %.4f)\n", ref,
              rho);
  for (int mult : {100, 400}) {
    double price;
    const int status = MCGuyon2D(12, 100, mult, &price, 100, 100, 100, 1);
    std::printf("%8d particles: %.5f (status %d)\n", 100 * mult + 1, price, status);
  }
  return 0;
}
