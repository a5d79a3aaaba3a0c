// Reference values of the spread options of the two-asset Variance Gamma
// model (VARIANCEGAMMA2D) at its defaults, by exact simulation, independent
// of the library's Fourier pricer (the accuracy table's references,
// docs/accuracy-references.txt).
//
// ln S_i(T) = ln S_i + mu T + G+_c - G-_c + G+_i - G-_i: gamma variables of
// rates a+ and a- (the positive and the negative part), of shape
// alpha lambda T for the part common to both assets and (1 - alpha) lambda T
// for each asset's own part; this is the law whose characteristic function
// the model's pricer uses (f(u)^(-alpha lambda T) (f(u1) f(u2))^(-(1 -
// alpha) lambda T), f(z) = 1 + i (1/a- - 1/a+) z + z^2/(a+ a-)), with the
// martingale drift mu = r + lambda ln((1 - 1/a+)(1 + 1/a-)) that makes
// E[S_i(T)] the forward S_i e^(rT) (E[e^(G+ - G-)] = ((1 - 1/a+)(1 +
// 1/a-))^(-shape)). The call pays (S1 - S2 - K)^+, the put (K - S1 + S2)^+,
// both discounted at r; each is simulated directly with the spread of the
// spots S1(T) - S2(T), whose mean is known (0: equal spots and forwards), as
// control variate, and the simulated forwards are printed as a check of
// the drift.
// Build: g++ -O2 -std=c++20 tools/references/vg2d_spread_reference.cpp -o /tmp/vg2d_spread
//   /tmp/vg2d_spread PATHS SEED
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PATHS SEED\n", argv[0]);
    return 2;
  }
  const long paths = std::atol(argv[1]);
  // VARIANCEGAMMA2D defaults: spots 100, R 10% annual, a+ 20.4499, a-
  // 24.4499, lambda 10, alpha 0.4; spread strike 2, maturity 1.
  const double S1 = 100, S2 = 100, K = 2, T = 1, r = std::log(1.1), ap = 20.4499, am = 24.4499;
  const double lam = 10, al = 0.4;
  std::mt19937_64 g(std::strtoull(argv[2], nullptr, 10));
  std::gamma_distribution<double> Cp(al * lam * T, 1 / ap), Cm(al * lam * T, 1 / am);
  std::gamma_distribution<double> Op((1 - al) * lam * T, 1 / ap), Om((1 - al) * lam * T, 1 / am);
  const double mu = r + lam * std::log((1 - 1 / ap) * (1 + 1 / am));
  double sc = 0, sc2 = 0, sp = 0, sp2 = 0, f1 = 0, f2 = 0, sd = 0, sd2 = 0, scd = 0, spd = 0;
  for (long p = 0; p < paths; p++) {
    const double c = Cp(g) - Cm(g);
    const double x1 = mu * T + c + Op(g) - Om(g), x2 = mu * T + c + Op(g) - Om(g);
    const double s1 = S1 * std::exp(x1), s2 = S2 * std::exp(x2);
    f1 += s1;
    f2 += s2;
    const double d = s1 - s2;
    const double call = std::max(d - K, 0.0), put = std::max(K - d, 0.0);
    sc += call;
    sc2 += call * call;
    sp += put;
    sp2 += put * put;
    sd += d;
    sd2 += d * d;
    scd += call * d;
    spd += put * d;
  }
  const double D = std::exp(-r * T), n = paths;
  const double mc = sc / n, mp = sp / n, md = sd / n, vd = sd2 / n - md * md;
  // The control variate's coefficient and the estimate with its error:
  // var(X - b d) = var(X) - cov(X, d)^2 / var(d).
  auto controlled = [&](double m, double m2, double cross, double *err) {
    const double cov = cross / n - m * md, b = cov / vd;
    *err = D * std::sqrt((m2 / n - m * m - cov * cov / vd) / (n - 1));
    return D * (m - b * (md - (S1 - S2) * std::exp(r * T)));
  };
  double ec = 0, ep = 0;
  const double call = controlled(mc, sc2, scd, &ec), put = controlled(mp, sp2, spd, &ep);
  std::printf(
      "VARIANCEGAMMA2D %ld paths: CallSpread2dEuro %.5f +- %.5f PutSpread2dEuro %.5f +- %.5f\n",
      paths, call, ec, put, ep);
  std::printf("without the control variate: %.5f +- %.5f and %.5f +- %.5f\n", D * mc,
              D * std::sqrt((sc2 / n - mc * mc) / (n - 1)), D * mp,
              D * std::sqrt((sp2 / n - mp * mp) / (n - 1)));
  std::printf("simulated forwards %.4f %.4f against %.4f\n", f1 / n, f2 / n, S1 * std::exp(r * T));
  return 0;
}
