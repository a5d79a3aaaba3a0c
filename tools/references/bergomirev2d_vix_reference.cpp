// Reference values of the VIX options of the revisited two-factor Bergomi
// model (BERGOMIREV2D) at its defaults, from the model's forward variances
// themselves, independent of the library's pricer (the accuracy table's
// references, docs/accuracy-references.txt).
//
// The model (as its European pricer states it): for every maturity u,
// dxi_t^u / xi_t^u = omega(t) sum_j w_j exp(-k_j (u - t)) dB^j_t with
// independent factors B^1, B^2, weights w = (1 - theta, theta), speeds k1
// and k2, and the vol of vol omega(t) and the initial curve xi_0^u
// piecewise constant on the intervals of the data file (line i in force
// from its time; before the first time no vol of vol, and the first line's
// forward variance). Hence xi_T^u = xi_0^u exp(sum_j w_j e^(-k_j (u - T))
// Y_j - 1/2 sum_j w_j^2 e^(-2 k_j (u - T)) v_j) with independent Gaussian
// Y_j = int_0^T omega(t) e^(-k_j (T - t)) dB^j_t of variances
// v_j = int_0^T omega(t)^2 e^(-2 k_j (T - t)) dt (exact on each interval).
// The VIX at T is the square root of the mean of xi_T^u over the next 30
// days (Simpson's rule in u on each piece of the curve); a call or a put on
// it is integrated against the law of (Y_1, Y_2) on a tensor trapezoidal
// rule over 12 standard deviations (exact to rounding for this smooth
// integrand) and discounted at r. When v_1 = v_2 = 0 the VIX is
// deterministic.
// Build: g++ -O2 -std=c++20 tools/references/bergomirev2d_vix_reference.cpp -o /tmp/bergomi_vix
//   /tmp/bergomi_vix data/ForwardVarianceData.dat [T [K]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

struct Line {
  double t, omega, xi;
};

// The curve and the vol of vol on the intervals [s_i, s_(i+1)): s_0 = 0,
// then the file's times.
struct Curve {
  std::vector<double> s, xi, omega;
  double xi_at(double u) const {
    size_t i = 0;
    while (i + 1 < s.size() && s[i + 1] <= u) i++;
    return xi[i];
  }
};

Curve curve_of(const std::vector<Line> &lines) {
  Curve c;
  c.s.push_back(0);
  c.xi.push_back(lines[0].xi);
  c.omega.push_back(0);
  for (const Line &l : lines) {
    c.s.push_back(l.t);
    c.xi.push_back(l.xi);
    c.omega.push_back(l.omega);
  }
  return c;
}

// v_j = int_0^T omega(t)^2 e^(-2 k (T - t)) dt.
double factor_variance(const Curve &c, double k, double T) {
  double v = 0;
  for (size_t i = 0; i < c.s.size(); i++) {
    const double a = c.s[i], b = i + 1 < c.s.size() ? std::min(c.s[i + 1], T) : T;
    if (a >= T || b <= a) continue;
    const double w2 = c.omega[i] * c.omega[i];
    v += k == 0 ? w2 * (b - a)
                : w2 * (std::exp(-2 * k * (T - b)) - std::exp(-2 * k * (T - a))) / (2 * k);
  }
  return v;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FORWARD_VARIANCE_FILE [T [K]]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  int n = 0;
  in >> n;
  std::vector<Line> lines(n);
  for (Line &l : lines) in >> l.t >> l.omega >> l.xi;
  if (!in || n < 1) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  // BERGOMIREV2D defaults: theta 0.3, speeds 0.3 and 8, rate 4% a year;
  // the VIX options' maturity 0.22177 and strike 0.25.
  const double theta = 0.3, k[2] = {0.3, 8.0}, w[2] = {1 - theta, theta}, r = std::log(1.04);
  const double T = argc > 2 ? std::atof(argv[2]) : 0.22177,
               K = argc > 3 ? std::atof(argv[3]) : 0.25;
  const double window = 30.0 / 365.0;
  const Curve c = curve_of(lines);
  const double v[2] = {factor_variance(c, k[0], T), factor_variance(c, k[1], T)};
  // Simpson nodes in u on [T, T + window], split where the curve jumps.
  std::vector<double> u_nodes, u_weights, u_xi;
  std::vector<double> cuts = {T};
  for (double s : c.s)
    if (s > T && s < T + window) cuts.push_back(s);
  cuts.push_back(T + window);
  const int cells = 64;
  for (size_t p = 0; p + 1 < cuts.size(); p++) {
    const double h = (cuts[p + 1] - cuts[p]) / cells;
    const double xi = c.xi_at(0.5 * (cuts[p] + cuts[p + 1]));  // the piece's forward variance
    for (int m = 0; m <= cells; m++) {
      u_nodes.push_back(cuts[p] + m * h);
      u_xi.push_back(xi);
      u_weights.push_back((m == 0 || m == cells ? 1.0 : (m % 2 ? 4.0 : 2.0)) * h / 3 / window);
    }
  }
  auto vix = [&](double y1, double y2) {
    double mean = 0;
    for (size_t m = 0; m < u_nodes.size(); m++) {
      const double d = u_nodes[m] - T, e1 = w[0] * std::exp(-k[0] * d),
                   e2 = w[1] * std::exp(-k[1] * d);
      mean += u_weights[m] * u_xi[m] *
              std::exp(e1 * y1 + e2 * y2 - 0.5 * (e1 * e1 * v[0] + e2 * e2 * v[1]));
    }
    return std::sqrt(mean);
  };
  double call = 0, put = 0, level = 0;
  if (v[0] == 0 && v[1] == 0) {
    level = vix(0, 0);
    call = std::max(level - K, 0.0);
    put = std::max(K - level, 0.0);
  } else {
    const int points = 401;
    const double width = 12;
    for (int a = 0; a < points; a++) {
      const double z1 = -width / 2 + width * a / (points - 1);
      for (int b = 0; b < points; b++) {
        const double z2 = -width / 2 + width * b / (points - 1);
        const double wgt =
            std::exp(-(z1 * z1 + z2 * z2) / 2) / (2 * M_PI) * std::pow(width / (points - 1), 2);
        const double x = vix(z1 * std::sqrt(v[0]), z2 * std::sqrt(v[1]));
        level += wgt * x;
        call += wgt * std::max(x - K, 0.0);
        put += wgt * std::max(K - x, 0.0);
      }
    }
  }
  const double D = std::exp(-r * T);
  std::printf(
      "BERGOMIREV2D T %.6g K %.6g: factor variances %.6g %.6g, E[VIX] %.9g, CallVixEuro %.9g "
      "PutVixEuro %.9g\n",
      T, K, v[0], v[1], level, D * call, D * put);
  return 0;
}
