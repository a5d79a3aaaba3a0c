// Builds the functional quantizers of the Brownian motion on [0, 1] read by
// "MC_AsianFC_Hes" (see data/README.md): data/<N>.txt holds N records of
// d + 1 numbers, the weight of a point and its d coordinates in the cosine
// basis, where the Brownian motion is
//   B(s) = sum over l >= 1 of y_l sqrt(2) sin((l - 1/2) pi s),
// y_l independent centred Gaussians of variance 1/((l - 1/2) pi)^2.
//  - 96.txt (d = 3, 12 x 4 x 2 points) and 966.txt (d = 4, 23 x 7 x 3 x 2):
//    product quantizers, each factor the optimal quantizer of its coordinate
//    (exact Lloyd iterations on the Gaussian law), the weights the products of
//    the cell probabilities;
//  - 100.txt (d = 4) and 400.txt (d = 6): optimal quadratic quantizers of
//    (y_1, ..., y_d) by Lloyd iterations on a fixed sample, the weights the
//    cell frequencies of that sample.
//
// Build and run from the repository root:
//   g++ -O2 -std=c++20 -o /tmp/gen_functional_quantizers tools/gen_functional_quantizers.cpp
//   /tmp/gen_functional_quantizers data
// The sample comes from a fixed-seed 64-bit Mersenne Twister, so a rerun
// gives the same files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

double pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }
double cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Standard deviation of coordinate l (1-based).
double coordinate_sd(int l) { return 1.0 / ((l - 0.5) * M_PI); }

// Optimal quantizer of N points of the standard Gaussian law (exact Lloyd
// iterations) and the probabilities of its cells.
void lloyd_1d(int N, Vec *x, Vec *p) {
  x->assign(N, 0.0);
  p->assign(N, 1.0);
  if (N == 1) return;
  for (int i = 0; i < N; i++) (*x)[i] = -3.0 + 6.0 * (i + 0.5) / N;
  const double inf = std::numeric_limits<double>::infinity();
  const auto bounds = [&](int i, double *a, double *b) {
    *a = i == 0 ? -inf : 0.5 * ((*x)[i - 1] + (*x)[i]);
    *b = i == N - 1 ? inf : 0.5 * ((*x)[i] + (*x)[i + 1]);
  };
  for (int it = 0; it < 20000; it++) {
    double moved = 0.0;
    for (int i = 0; i < N; i++) {
      double a, b;
      bounds(i, &a, &b);
      const double q = cdf(b) - cdf(a);
      const double m = q > 0.0 ? (pdf(a) - pdf(b)) / q : (*x)[i];
      moved = std::max(moved, std::fabs(m - (*x)[i]));
      (*x)[i] = m;
    }
    if (moved < 1e-13) break;
  }
  for (int i = 0; i < N; i++) {
    double a, b;
    bounds(i, &a, &b);
    (*p)[i] = cdf(b) - cdf(a);
  }
}

bool write(const std::string &path, int N, int d, const Vec &w, const Vec &x) {
  FILE *f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (int i = 0; i < N; i++) {
    std::fprintf(f, "%.17g", w[i]);
    for (int l = 0; l < d; l++) std::fprintf(f, " %.17g", x[static_cast<size_t>(i) * d + l]);
    std::fprintf(f, "\n");
  }
  return std::fclose(f) == 0;
}

bool product_quantizer(const std::string &dir, const std::vector<int> &sizes) {
  const int d = static_cast<int>(sizes.size());
  int N = 1;
  for (int n : sizes) N *= n;
  std::vector<Vec> xs(d), ps(d);
  for (int l = 0; l < d; l++) lloyd_1d(sizes[l], &xs[l], &ps[l]);
  Vec w(N), x(static_cast<size_t>(N) * d);
  for (int i = 0; i < N; i++) {
    int rest = i;
    w[i] = 1.0;
    for (int l = d - 1; l >= 0; l--) {
      const int k = rest % sizes[l];
      rest /= sizes[l];
      w[i] *= ps[l][k];
      x[static_cast<size_t>(i) * d + l] = xs[l][k] * coordinate_sd(l + 1);
    }
  }
  return write(dir + "/" + std::to_string(N) + ".txt", N, d, w, x);
}

int nearest(const Vec &x, int N, int d, const double *y) {
  double best = std::numeric_limits<double>::max();
  int index = 0;
  for (int i = 0; i < N; i++) {
    double s = 0.0;
    for (int j = 0; j < d && s < best; j++) {
      const double e = y[j] - x[static_cast<size_t>(i) * d + j];
      s += e * e;
    }
    if (s < best) {
      best = s;
      index = i;
    }
  }
  return index;
}

bool optimal_quantizer(const std::string &dir, int N, int d, long S, int iterations,
                       std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal;
  Vec sample(static_cast<size_t>(S) * d);
  for (long s = 0; s < S; s++)
    for (int l = 0; l < d; l++)
      sample[static_cast<size_t>(s) * d + l] = normal(gen) * coordinate_sd(l + 1);
  Vec x(sample.begin(), sample.begin() + static_cast<long>(N) * d);
  std::vector<long> count(N, 0);
  for (int it = 0; it <= iterations; it++) {
    Vec sum(static_cast<size_t>(N) * d, 0.0);
    count.assign(N, 0);
    for (long s = 0; s < S; s++) {
      const double *y = &sample[static_cast<size_t>(s) * d];
      const int c = nearest(x, N, d, y);
      count[c]++;
      for (int j = 0; j < d; j++) sum[static_cast<size_t>(c) * d + j] += y[j];
    }
    if (it == iterations) break;
    for (int i = 0; i < N; i++)
      if (count[i] > 0)
        for (int j = 0; j < d; j++)
          x[static_cast<size_t>(i) * d + j] = sum[static_cast<size_t>(i) * d + j] / count[i];
  }
  Vec w(N);
  for (int i = 0; i < N; i++) w[i] = static_cast<double>(count[i]) / S;
  return write(dir + "/" + std::to_string(N) + ".txt", N, d, w, x);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data directory>\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1];
  bool ok = product_quantizer(dir, {12, 4, 2}) && product_quantizer(dir, {23, 7, 3, 2});
  ok = ok && optimal_quantizer(dir, 100, 4, 200000, 60, 20261216);
  ok = ok && optimal_quantizer(dir, 400, 6, 200000, 60, 20261217);
  if (!ok) {
    std::fprintf(stderr, "cannot write the quantizer files\n");
    return 1;
  }
  return 0;
}
