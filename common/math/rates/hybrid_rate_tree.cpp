/*
 * Turns an initial zero-coupon curve, flat or read from a text file, into a recombining rate
 * lattice that reprices it. Building runs in a fixed order: node values, branching, the sampled
 * curve, then one forward sweep in which each level's state prices need the discounts fitted on
 * the level before. The node arrays share one triangular index, and refused inputs come back as
 * status codes after a message. A separate helper proposes a step count from the horizon and the
 * rate parameters.
 */
#include "common/math/rates/hybrid_rate_tree.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"

namespace {

// Reads one line of any length; false at end of file with nothing read.
bool read_line(std::FILE *f, std::string *line) {
  line->clear();
  char buf[256];
  // fgets delivers at most 255 characters here, so pieces are joined until a newline arrives; a
  // last line without one is still returned.
  while (std::fgets(buf, sizeof buf, f) != nullptr) {
    line->append(buf);
    if (!line->empty() && line->back() == '\n') return true;
  }
  return !line->empty();
}

bool blank(const std::string &s, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); i++) {
    const char c = s[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

int refuse_file(const char *path, int line, const char *why) {
  Fprintf(2, "Curve file %s, line %d: %s\n", path, line, why);
  return BAD_TESSELATION_FORMAT;
}

// The points of a curve file, checked field by field.
int read_points(const char *path, std::vector<double> *tm, std::vector<double> *Pm) {
  std::FILE *f = path != nullptr ? std::fopen(path, "r") : nullptr;
  if (f == nullptr) {
    Fprintf(2, "Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE CHEMIN\n");
    return UNABLE_TO_OPEN_FILE;
  }
  std::string line;
  int lineno = 0, status = QUORVEL_OK;
  while (status == QUORVEL_OK && read_line(f, &line)) {
    lineno++;
    if (blank(line)) continue;
    double p = 0.0, t = 0.0;
    int used = 0;
    // %n does not count in sscanf's result, so 2 means both numbers were read. Anything but white
    // space after them, as in "0.95 t=1 x", is refused.
    if (std::sscanf(line.c_str(), "%lf t=%lf%n", &p, &t, &used) != 2 || !blank(line, used)) {
      status = refuse_file(path, lineno, "expected a price and a maturity as \"0.951229 t=1\"");
    } else if (!std::isfinite(p) || !std::isfinite(t) || t < 0.0) {
      status =
          refuse_file(path, lineno, "price and maturity must be finite, maturity not negative");
    } else if (!tm->empty() && !(t > tm->back())) {
      // Strict increase from a non-negative first maturity keeps tm[1] and the later gaps above
      // zero; curve_file_price divides by them.
      status = refuse_file(path, lineno, "maturities must be strictly increasing");
    } else {
      Pm->push_back(p);
      tm->push_back(t);
    }
  }
  // The error flag must be read before fclose, after which the stream can no longer be used.
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (status != QUORVEL_OK) return status;
  if (read_error) return refuse_file(path, lineno, "read error");
  if (tm->size() < 2) return refuse_file(path, lineno, "a curve needs at least two points");
  return QUORVEL_OK;
}

int refuse(const char *why) {
  Fprintf(2, "Hybrid tree: %s\n", why);
  return COMPUTATION_FAILED;
}

}  // namespace

int read_initial_yield(int curve_key, double r0, const char *path, double T, double dt, int N,
                       std::vector<double> *Pc) {
  // Level N is fitted to the price one step past T, hence N + 2 entries.
  Pc->assign(static_cast<std::size_t>(N) + 2, 0.0);
  if (curve_key == 0) {
    for (int k = 0; k <= N + 1; k++) (*Pc)[k] = std::exp(-r0 * k * dt);
    return QUORVEL_OK;
  }
  std::vector<double> tm, Pm;
  const int status = read_points(path, &tm, &Pm);
  if (status != QUORVEL_OK) return status;
  if (T > tm.back())
    Fprintf(2, "\nError : time bigger than the last time value entered in %s\n", path);
  for (int k = 0; k <= N + 1; k++) (*Pc)[k] = curve_file_price(tm, Pm, k * dt);
  return QUORVEL_OK;
}

// Needs at least two points. With (0.5, 0.98), (1, 0.95), (2, 0.90): t = 0.5 gives 0.5 + 0.5 *
// 0.95 = 0.975, t = 1.5 gives 0.925 and t = 3 gives 0.90 - 0.05 = 0.85. Extrapolating a falling
// curve far enough gives negative prices, which build_hybrid_tree refuses.
double curve_file_price(const std::vector<double> &tm, const std::vector<double> &Pm, double t) {
  const std::size_t n = tm.size();
  if (t <= tm[1]) return (tm[1] - t) / tm[1] + t * Pm[1] / tm[1];
  for (std::size_t j = 1; j + 1 < n; j++)
    if (tm[j] <= t && t < tm[j + 1])
      return ((t - tm[j]) * Pm[j + 1] + (tm[j + 1] - t) * Pm[j]) / (tm[j + 1] - tm[j]);
  return Pm[n - 1] + (Pm[n - 1] - Pm[n - 2]) * (t - tm[n - 1]) / (tm[n - 1] - tm[n - 2]);
}

int read_curve_points(const char *path, std::vector<double> *tm, std::vector<double> *Pm) {
  // read_points appends and compares with the last maturity held, so old content must go first.
  tm->clear();
  Pm->clear();
  return read_points(path, tm, Pm);
}

std::size_t hybrid_tree_bytes(int N) {
  // Widened before multiplying: the product exceeds a 32-bit int from N = 46340.
  const long long nodes = (static_cast<long long>(N) + 1) * (static_cast<long long>(N) + 2) / 2;
  const std::size_t per_node = 7 * sizeof(double) + 2 * sizeof(int);
  return quorvel_size_sum(quorvel_bytes(nodes, per_node),
                          quorvel_bytes(2 * (static_cast<long long>(N) + 2), sizeof(double)));
}

int build_hybrid_tree(HybridTree *tree, int N, double T, double a, double sigma_r, int curve_key,
                      double r0, const char *path) {
  if (N < 1) return refuse("\"N steps time\" must be at least 1");
  if (!(T > 0.0) || !std::isfinite(T)) return refuse("the time to maturity must be positive");
  if (!(a >= 0.0) || !std::isfinite(a) || !(sigma_r >= 0.0) || !std::isfinite(sigma_r))
    return refuse("the rate parameters must be finite and not negative");
  return quorvel_guard([&]() -> int {
    quorvel_reserve(hybrid_tree_bytes(N));
    // Results go straight into *tree, so a later error return leaves it partly filled.
    HybridTree &t = *tree;
    t.N = N;
    t.dt = T / N;
    const double dt = t.dt, sdt = std::sqrt(dt);
    // The first index of level N + 1 is the node count of levels 0 to N: 6 for N = 2.
    const std::size_t nodes = HybridTree::at(N + 1, 0);
    t.y.assign(nodes, 0.0);
    t.y_down.assign(nodes, 0);
    t.y_up.assign(nodes, 0);
    t.pu_y.assign(nodes, 0.0);
    t.pd_y.assign(nodes, 0.0);
    t.r.assign(nodes, 0.0);
    t.discount.assign(nodes, 0.0);
    // The forward sweep accumulates into Q with +=, so it must start at zero.
    t.Q.assign(nodes, 0.0);
    t.shift.assign(static_cast<std::size_t>(N) + 1, 0.0);

    for (int n = 0; n <= N; n++)
      for (int j = 0; j <= n; j++) t.y[HybridTree::at(n, j)] = (2 * j - n) * sdt;

    // Branching: the two nodes of the next level around the mean m.
    for (int n = 0; n < N; n++) {
      auto next = [&](int k) { return (2 * k - (n + 1)) * sdt; };
      for (int j = 0; j <= n; j++) {
        const std::size_t id = HybridTree::at(n, j);
        const double yv = t.y[id];
        const double m = yv - a * yv * dt;
        int d, u;
        double pu;
        // Without these two clamps pu would leave [0, 1]. They need a dt above 2: with n = 1 and a
        // dt = 3.5, the node at -sdt has mean 2.5 sdt, above the top node at 2 sdt.
        if (m > next(n + 1)) {
          d = n;
          u = n + 1;
          pu = 1.0;
        } else if (m < next(0)) {
          d = 0;
          u = 1;
          pu = 0.0;
        } else {
          // For n = 2, j = 2 and a dt = 0.1, m = 1.8 sdt lies between nodes 2 (sdt) and 3 (3 sdt),
          // so pu = 0.8 / 2 = 0.4.
          d = j;
          while (d >= 0 && next(d) > m) d--;
          u = d == j ? j + 1 : j;
          while (u <= n && next(u) < m) u++;
          pu = (m - next(d)) / (next(u) - next(d));
        }
        t.y_down[id] = d - j;
        t.y_up[id] = u - j;
        t.pu_y[id] = pu;
        t.pd_y[id] = 1.0 - pu;
      }
    }

    int status = read_initial_yield(curve_key, r0, path, T, dt, N, &t.Pc);
    if (status != QUORVEL_OK) return status;
    // The fit takes logarithms of these prices; the negated test also catches NaN.
    for (int k = 1; k <= N + 1; k++)
      if (!(t.Pc[k] > 0.0) || !std::isfinite(t.Pc[k]))
        return refuse("the initial curve gives a zero-coupon price that is not positive");

    // Forward induction of the Arrow-Debreu prices, level by level.
    t.Q[0] = 1.0;
    for (int n = 0; n <= N; n++) {
      if (n >= 1) {
        for (int i = 0; i <= n - 1; i++) {
          const std::size_t id = HybridTree::at(n - 1, i);
          const double v = t.Q[id] * t.discount[id];
          t.Q[HybridTree::at(n, i + t.y_up[id])] += v * t.pu_y[id];
          t.Q[HybridTree::at(n, i + t.y_down[id])] += v * t.pd_y[id];
        }
      }
      double phi;
      if (n == 0) {
        phi = -std::log(t.Pc[1]) / dt;
      } else {
        double s = 0.0;
        for (int k = 0; k <= n; k++) {
          const std::size_t id = HybridTree::at(n, k);
          s += t.Q[id] * std::exp(-sigma_r * t.y[id] * dt);
        }
        // phi is the same across the level, so exp(-phi dt) factors out of the sum that must equal
        // Pc[n + 1]. With sigma_r = 0, s is Pc[n] and phi is the forward rate over the step.
        phi = (std::log(s) - std::log(t.Pc[n + 1])) / dt;
      }
      if (!std::isfinite(phi)) return refuse("the calibration to the initial curve failed");
      t.shift[n] = phi;
      for (int k = 0; k <= n; k++) {
        const std::size_t id = HybridTree::at(n, k);
        t.r[id] = sigma_r * t.y[id] + phi;
        t.discount[id] = std::exp(-t.r[id] * dt);
      }
    }
    return QUORVEL_OK;
  });
}

// For T = 2, a = 3, sigma_r = 0.1 the bounds are 4, 6 and 1, giving 6. The 1e-9 stops rounding
// noise from adding a step.
long long hybrid_rate_tree_least_steps(double T, double a, double sigma_r) {
  double n = 4.0;
  if (T > 0.0 && std::isfinite(T)) {
    if (a > 0.0 && std::isfinite(a)) n = std::fmax(n, std::ceil(a * T - 1e-9));
    if (std::isfinite(sigma_r)) n = std::fmax(n, std::ceil(sigma_r * sigma_r * T / 0.02 - 1e-9));
  }
  // Capped before the cast, since converting an infinite or too large double to an integer is
  // undefined.
  return static_cast<long long>(std::fmin(n, 1e9));
}
