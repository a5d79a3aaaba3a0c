// Builds the quantization data files of the N-dimensional Black-Scholes
// methods (see data/README.md):
//  - data/tes/d<d>n<N>.tes: an optimal quadratic quantizer of N points of the
//    d-dimensional standard Gaussian law with the radius of each point's
//    cell;
//  - data/mb_tes/grille0_<d>d_10_MC100000 and graphe0_<d>d_10_MC100000: a
//    quantization tree of the d-dimensional Brownian motion on [0, 1] in 10
//    steps, its transition counts taken from 100,000 simulated paths.
//
// Build and run from the repository root:
//   g++ -O2 -std=c++20 -o /tmp/gen_quantizers tools/gen_quantizers.cpp
//   /tmp/gen_quantizers data
// Every draw comes from a 64-bit Mersenne Twister with a fixed seed, turned
// into normals by Box-Muller, so the files are the same on every run on a
// machine of the same byte order (the graph files hold binary integers and
// doubles in the machine's order).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Standard normal draws from a fixed-seed generator.
class Normals {
 public:
  explicit Normals(std::uint64_t seed) : gen(seed) {}
  double next() {
    if (has_spare) {
      has_spare = false;
      return spare;
    }
    const double u1 = uniform(), u2 = uniform();
    const double r = std::sqrt(-2.0 * std::log(u1)), a = 2.0 * M_PI * u2;
    spare = r * std::sin(a);
    has_spare = true;
    return r * std::cos(a);
  }

 private:
  // In (0, 1).
  double uniform() { return ((gen() >> 11) + 0.5) * 0x1.0p-53; }
  std::mt19937_64 gen;
  bool has_spare = false;
  double spare = 0.0;
};

double pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }
double cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Optimal quantizer of N points of the one-dimensional standard Gaussian law
// by exact Lloyd iterations (each point moves to the mean of its cell).
Vec lloyd_1d(int N, double *distortion) {
  Vec x(N);
  for (int i = 0; i < N; i++) x[i] = -3.0 + 6.0 * (i + 0.5) / N;
  const double inf = std::numeric_limits<double>::infinity();
  for (int it = 0; it < 20000; it++) {
    double moved = 0.0;
    for (int i = 0; i < N; i++) {
      const double a = i == 0 ? -inf : 0.5 * (x[i - 1] + x[i]);
      const double b = i == N - 1 ? inf : 0.5 * (x[i] + x[i + 1]);
      const double p = cdf(b) - cdf(a);
      const double m = p > 0.0 ? (pdf(a) - pdf(b)) / p : x[i];
      moved = std::max(moved, std::fabs(m - x[i]));
      x[i] = m;
    }
    if (moved < 1e-13) break;
  }
  // E|Z - x(Z)|^2 = 1 - sum p_i x_i^2 for a stationary quantizer.
  double s = 0.0;
  for (int i = 0; i < N; i++) {
    const double a = i == 0 ? -inf : 0.5 * (x[i - 1] + x[i]);
    const double b = i == N - 1 ? inf : 0.5 * (x[i] + x[i + 1]);
    s += (cdf(b) - cdf(a)) * x[i] * x[i];
  }
  *distortion = 1.0 - s;
  return x;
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

// Optimal quantizer of N points of the d-dimensional standard Gaussian law by
// Lloyd iterations on a fixed sample of S points, started from the first N
// sample points; the cell radii are the largest distance from a point to the
// sample points of its cell.
Vec lloyd_nd(int N, int d, long S, int iterations, std::uint64_t seed, Vec *radius,
             double *distortion) {
  Normals z(seed);
  Vec sample(static_cast<size_t>(S) * d);
  for (double &v : sample) v = z.next();
  Vec x(sample.begin(), sample.begin() + static_cast<long>(N) * d);
  std::vector<int> cell(S);
  for (int it = 0; it <= iterations; it++) {
    Vec sum(static_cast<size_t>(N) * d, 0.0);
    std::vector<long> count(N, 0);
    for (long s = 0; s < S; s++) {
      const double *y = &sample[static_cast<size_t>(s) * d];
      const int c = nearest(x, N, d, y);
      cell[s] = c;
      count[c]++;
      for (int j = 0; j < d; j++) sum[static_cast<size_t>(c) * d + j] += y[j];
    }
    if (it == iterations) break;
    for (int i = 0; i < N; i++)
      if (count[i] > 0)
        for (int j = 0; j < d; j++)
          x[static_cast<size_t>(i) * d + j] = sum[static_cast<size_t>(i) * d + j] / count[i];
  }
  radius->assign(N, 0.0);
  double total = 0.0;
  for (long s = 0; s < S; s++) {
    const int c = cell[s];
    double e2 = 0.0;
    for (int j = 0; j < d; j++) {
      const double e = sample[static_cast<size_t>(s) * d + j] - x[static_cast<size_t>(c) * d + j];
      e2 += e * e;
    }
    total += e2;
    (*radius)[c] = std::max((*radius)[c], std::sqrt(e2));
  }
  *distortion = total / S;
  return x;
}

bool write_tes(const std::string &dir, int d, int N) {
  double distortion = 0.0;
  Vec radius;
  const Vec x = d == 1 ? lloyd_1d(N, &distortion)
                       : lloyd_nd(N, d, 50000, 30, 1000 + 97 * d + N, &radius, &distortion);
  const std::string path = dir + "/tes/d" + std::to_string(d) + "n" + std::to_string(N) + ".tes";
  FILE *f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  // Header: N, d, the distortion E|Z - x(Z)|^2 and, when d > 1, the sample
  // size of the Lloyd iterations.
  if (d == 1)
    std::fprintf(f, "%d %d %.6e\n", N, d, distortion);
  else
    std::fprintf(f, "%d %d %.6e %d\n", N, d, distortion, 50000);
  for (int i = 0; i < N; i++) {
    for (int j = 0; j < d; j++)
      std::fprintf(f, j == 0 ? "%.8f" : " %.8f", x[static_cast<size_t>(i) * d + j]);
    if (d > 1) std::fprintf(f, " %.8f", radius[i] * (1.0 + 1e-9));
    std::fprintf(f, "\n");
  }
  return std::fclose(f) == 0;
}

// A quantization tree of the d-dimensional Brownian motion on [0, T] with
// n_steps steps: layer 0 is the origin, layer k the optimal quantizer of
// size TSize[k] scaled by sqrt(k T / n_steps); the weights and move counts
// are those of `paths` simulated Brownian paths, each placed at every date
// in the cell of its nearest node.
bool write_tree(const std::string &dir, int d) {
  constexpr int n_steps = 10;
  constexpr long paths = 100000;
  constexpr double T = 1.0;
  std::vector<int> tsize(n_steps + 1, 1);
  for (int k = 1; k <= n_steps; k++) tsize[k] = 5 * k;
  std::vector<int> first(n_steps + 2, 0);
  for (int k = 0; k <= n_steps; k++) first[k + 1] = first[k] + tsize[k];
  const int n_nodes = first[n_steps + 1];

  std::map<int, Vec> quantizers;
  Vec coords(static_cast<size_t>(n_nodes) * d, 0.0);
  for (int k = 1; k <= n_steps; k++) {
    const int n = tsize[k];
    if (quantizers.count(n) == 0) {
      Vec radius;
      double distortion = 0.0;
      quantizers[n] = d == 1 ? lloyd_1d(n, &distortion)
                             : lloyd_nd(n, d, 20000, 30, 5000 + 31 * d + n, &radius, &distortion);
    }
    const double s = std::sqrt(k * T / n_steps);
    for (int i = 0; i < n * d; i++)
      coords[static_cast<size_t>(first[k]) * d + i] = s * quantizers[n][i];
  }

  Vec weight(n_nodes, 0.0);
  std::vector<std::map<int, double>> moves(n_nodes);
  Normals z(77 + d);
  Vec w(d);
  const double sqh = std::sqrt(T / n_steps);
  for (long p = 0; p < paths; p++) {
    std::fill(w.begin(), w.end(), 0.0);
    int node = 0;
    weight[0] += 1.0;
    for (int k = 1; k <= n_steps; k++) {
      for (int j = 0; j < d; j++) w[j] += sqh * z.next();
      Vec layer(coords.begin() + static_cast<long>(first[k]) * d,
                coords.begin() + static_cast<long>(first[k + 1]) * d);
      const int next = first[k] + nearest(layer, tsize[k], d, w.data());
      weight[next] += 1.0;
      moves[node][next] += 1.0;
      node = next;
    }
  }

  const std::string tag = std::to_string(d) + "d_10_MC100000";
  FILE *g = std::fopen((dir + "/mb_tes/grille0_" + tag).c_str(), "w");
  if (g == nullptr) return false;
  std::fprintf(g, "%.1f\n%d\n%d\n", T, n_steps, d);
  for (int k = 0; k <= n_steps; k++) std::fprintf(g, k == n_steps ? "%d\n" : "%d ", tsize[k]);
  std::fprintf(g, "%d\n", n_nodes);
  for (int k = 0; k <= n_steps; k++)
    for (int i = 0; i < tsize[k]; i++) {
      const int n = first[k] + i;
      std::fprintf(g, "%d %.0f", i, weight[n]);
      for (int j = 0; j < d; j++) std::fprintf(g, " %.8f", coords[static_cast<size_t>(n) * d + j]);
      std::fprintf(g, "\n");
    }
  if (std::fclose(g) != 0) return false;

  FILE *b = std::fopen((dir + "/mb_tes/graphe0_" + tag).c_str(), "wb");
  if (b == nullptr) return false;
  std::int32_t max_succ = 0;
  for (const auto &m : moves) max_succ = std::max<std::int32_t>(max_succ, m.size());
  const std::int32_t head[2] = {n_nodes, max_succ};
  std::fwrite(head, sizeof head, 1, b);
  for (const auto &m : moves) {
    const std::int32_t c = static_cast<std::int32_t>(m.size());
    std::fwrite(&c, sizeof c, 1, b);
    for (const auto &e : m) {
      const std::int32_t s = e.first;
      std::fwrite(&s, sizeof s, 1, b);
    }
    for (const auto &e : m) std::fwrite(&e.second, sizeof e.second, 1, b);
  }
  return std::fclose(b) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "data";
  for (int d = 1; d <= 10; d++)
    for (int N : {100, 200}) {
      if (!write_tes(dir, d, N)) {
        std::fprintf(stderr, "cannot write the grid of d = %d, N = %d\n", d, N);
        return 1;
      }
      std::printf("tes d=%d N=%d\n", d, N);
      std::fflush(stdout);
    }
  for (int d = 1; d <= 10; d++) {
    if (!write_tree(dir, d)) {
      std::fprintf(stderr, "cannot write the tree of d = %d\n", d);
      return 1;
    }
    std::printf("tree d=%d\n", d);
    std::fflush(stdout);
  }
  return 0;
}
