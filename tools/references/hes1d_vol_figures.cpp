// Figures of the Heston volatility products at the model's and options'
// defaults (V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5, 10% annual
// interest, one year): each method's results against independent
// references -- the closed-form fair variance, the fair variance of the
// sampled swap to first order in the sampling step, and simulations of the
// integrated variance (volatility swap, realised-variance put and call) and
// of the timer call in calendar time; also the sampled swap's convergence in
// the number of samplings and the option strip at a 30% volatility.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/references/hes1d_vol_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/hes1d_vol_fig
//   /tmp/hes1d_vol_fig
#include <cmath>
#include <cstdio>
#include <random>

#include "common/error_msg.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

double &model(int i) { return HES1D_model.ModelParams[i].Vvalue.V_DOUBLE; }

struct Res {
  int status;
  double r0, r1, r2;
};

Res run(PricingMethod &met, Option &opt) {
  const int status = met.Compute(opt.OptionParams, HES1D_model.ModelParams, &met);
  return {status, met.Res[0].Vvalue.V_DOUBLE, met.Res[1].Vvalue.V_DOUBLE,
          met.Res[2].Vvalue.V_DOUBLE};
}

struct Mc {
  double mean, se;
};

// Accumulates the mean and standard error of a sample.
struct Acc {
  double s = 0, s2 = 0;
  long n = 0;
  void add(double x) {
    s += x;
    s2 += x * x;
    n++;
  }
  Mc get() const {
    const double m = s / n;
    return {m, std::sqrt((s2 / n - m * m) / n)};
  }
};

}  // namespace

int main() {
  InitErrorMsg();
  HES1D_model.init = 0;
  HES1D_Init(&HES1D_model);
  for (Option **o = VOL_family; *o != nullptr; o++) {
    (*o)->init = 0;
    (*o)->Init(*o, &HES1D_model);
  }
  for (PricingMethod **m = HES1D_VOL_methods; *m != nullptr; m++) {
    (*m)->init = 0;
    (*m)->Init(*m, &VOL_VarianceSwap);
  }
  const double r = std::log(1.1), V0 = 0.01, kappa = 2, theta = 0.01, sigma = 0.2, rho = 0.5;
  const double T = 1, D = std::exp(-r * T);

  // Variance swaps.
  const Res cf = run(HES1D_VOL_CF_HES_VARIANCESWAP, VOL_VarianceSwap);
  std::printf("CF_HES_VARIANCESWAP            fair %.6f price %.6f (reference 100, 0)\n", cf.r0,
              cf.r1);
  const Res zhou = run(HES1D_VOL_AP_HES_VS_ZHOU, VOL_VarianceSwap);
  std::printf("AP_HES_VS_ZHOU                 fair %.6f price %.6f (to first order %.6f)\n",
              zhou.r0, zhou.r1, 100 + (r * r + 2 * r * theta) / 252 * 1e4);
  // Fair variance of N log returns to first order in T/N: the average
  // variance plus (mu^2 - mu theta + C1) T/N, C1 = E[avg V^2]/4 - rho sigma
  // theta/2 + ... at V0 = theta (the method's own closed form b/100).
  for (int N : {10, 40, 160, 640, 2560}) {
    HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP.Par[0].Vvalue.V_INT = N;
    const Res ch = run(HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP, VOL_VarianceSwap);
    std::printf("AP_HES_CHIARELLAVARIANCESWAP N %5d price %.6f (continuous %.6f)\n", N, ch.r0,
                cf.r1);
  }
  const Res strip = run(HES1D_VOL_AP_HES_VARIANCESWAP, VOL_VarianceSwap);
  std::printf("AP_HES_VARIANCESWAP            fair %.6f price %.6f (closed form %.6f)\n", strip.r0,
              strip.r1, cf.r0);
  const Res mcvs = run(HES1D_VOL_MC_HES_VARIANCESWAP, VOL_VarianceSwap);
  std::printf("MC_HES_VARIANCESWAP            price %.6f\n", mcvs.r0);

  // Integrated variance by Euler steps with full truncation (trapezoidal
  // integral), 10^6 paths of 400 steps.
  {
    std::mt19937_64 gen(2024);
    std::normal_distribution<double> z;
    const int steps = 400;
    const long paths = 1000000;
    const double dt = T / steps, sdt = std::sqrt(dt), K0 = 10.0 * 10.0 * T / 1e4;
    Acc vol, put, call;
    for (long p = 0; p < paths; p++) {
      double V = V0, I = 0;
      for (int s = 0; s < steps; s++) {
        const double Vp = std::fmax(V, 0.0);
        const double next = V + kappa * (theta - Vp) * dt + sigma * std::sqrt(Vp) * sdt * z(gen);
        I += (Vp + std::fmax(next, 0.0)) / 2 * dt;
        V = next;
      }
      vol.add(100 * std::sqrt(I / T));
      put.add(D * std::fmax(K0 - I, 0.0));
      call.add(D * std::fmax(I - K0, 0.0));
    }
    const Res lap = run(HES1D_VOL_AP_HES_VOLATILITYSWAP, VOL_VolatilitySwap);
    const Res exp2 = run(HES1D_VOL_AP_HES_VOLATILITYSWAP2, VOL_VolatilitySwap);
    std::printf("AP_HES_VOLATILITYSWAP          fair %.6f (simulation %.6f +- %.6f)\n", lap.r0,
                vol.get().mean, vol.get().se);
    std::printf("AP_HES_VOLATILITYSWAP2         fair %.6f\n", exp2.r0);
    for (Option *o : {&VOL_PutRealVarEuro, &VOL_CallRealVarEuro}) {
      const Res rv = run(HES1D_VOL_AP_HES_REALVAR, *o);
      const Mc ref = o == &VOL_PutRealVarEuro ? put.get() : call.get();
      std::printf("AP_HES_REALVAR %-15s %.6f vol points = value %.8f (simulation %.8f +- %.8f)\n",
                  o->Name, rv.r0, rv.r0 * rv.r0 / 1e4 * T, ref.mean, ref.se);
    }
  }

  // Timer call simulated in calendar time: Euler steps of 1/2000 year
  // (full truncation, log-Euler spot) until the integrated variance reaches
  // the budget, 2 10^5 paths.
  {
    std::mt19937_64 gen(7);
    std::normal_distribution<double> z;
    const double B = 0.0265, K = 100, S0 = 100, dt = 1.0 / 2000;
    Acc timer;
    for (long p = 0; p < 200000; p++) {
      double V = V0, X = std::log(S0), I = 0, t = 0;
      while (true) {
        const double Vp = std::fmax(V, 0.0);
        double step = dt;
        // The last step stops on the budget.
        if (I + Vp * dt >= B) step = Vp > 0 ? (B - I) / Vp : dt;
        const double z1 = z(gen), z2 = rho * z1 + std::sqrt(1 - rho * rho) * z(gen);
        const double ss = std::sqrt(step);
        X += (r - Vp / 2) * step + std::sqrt(Vp) * ss * z1;
        V += kappa * (theta - Vp) * step + sigma * std::sqrt(Vp) * ss * z2;
        I += Vp * step;
        t += step;
        if (I >= B - 1e-15) break;
      }
      timer.add(std::exp(-r * t) * std::fmax(std::exp(X) - K, 0.0));
    }
    const Res mt = run(HES1D_VOL_MC_Timer, VOL_Timer);
    std::printf(
        "MC_Timer                       price %.6f [%.6f, %.6f] (simulation %.6f +- %.6f)\n", mt.r0,
        mt.r1, mt.r2, timer.get().mean, timer.get().se);
  }

  // The option strip at a 30% volatility.
  model(HES1D_CURRENT_VARIANCE) = 0.09;
  model(HES1D_LONG_RUN_VARIANCE) = 0.09;
  const Res cf30 = run(HES1D_VOL_CF_HES_VARIANCESWAP, VOL_VarianceSwap);
  const Res strip30 = run(HES1D_VOL_AP_HES_VARIANCESWAP, VOL_VarianceSwap);
  std::printf("AP_HES_VARIANCESWAP at 30%%     fair %.6f (closed form %.6f)\n", strip30.r0,
              cf30.r0);
  return 0;
}
