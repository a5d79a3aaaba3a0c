// Fixed-strike Asian option on the average of M equally spaced dates, with
// European or American exercise at the dates: dynamic programming on a
// spot x running-average grid (Ben Hameur, Breton and L'Ecuyer). The value
// at each date is bilinear in (spot, average) on every grid cell, and the
// expectation over the next spot of such a function has a closed form from
// the lognormal probabilities and first moments of the spot cells.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum BhblParam { BHBL_DATES = 0, BHBL_SPOT_STEPS = 1, BHBL_AVERAGE_STEPS = 2 };

// The bilinear pieces lie above a convex value: 50 x 50 cells overprice the
// out-of-the-money call by 4%, 100 spot and 200 average cells by 0.3%.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 10),
                  quorvel_int_var("SpaceStepNumber1", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("SpaceStepNumber2", QUORVEL_ATLEASTTWOTYPE, 200)});
constexpr auto kBhblDates = quorvel_param<int>(kParams, BHBL_DATES, "TimeStepNumber");
constexpr auto kBhblSpotSteps = quorvel_param<int>(kParams, BHBL_SPOT_STEPS, "SpaceStepNumber1");
constexpr auto kBhblAverageSteps =
    quorvel_param<int>(kParams, BHBL_AVERAGE_STEPS, "SpaceStepNumber2");

// Smallest grids the construction needs: three dates (the average grid
// divides by M - 2) and four spot and average cells (the quantile points
// and the anchors of the average grid).
constexpr int kMinDates = 3;
constexpr int kMinCells = 4;

// The spot grid spreads over the quantiles of the spot's law at the last
// date, 6 deviations sigma sqrt((M - 1) dt) wide; its central cells, some
// sqrt(2 pi) / (ns - 2) of that deviation each, resolve one period's move
// sigma sqrt(dt) with kSpotCellsPerPeriod of them: ns >= 2 +
// kSpotCellsPerPeriod sqrt(2 pi (M - 1)) (14 at 10 dates, the price 3% above
// the converged one there; 10 cells leave it 5.6% above).
constexpr double kSpotCellsPerPeriod = 1.5;

// The central average cells, as a fraction of the spread of the average at
// maturity (see the check of SpaceStepNumber2).
constexpr double kAverageCellsPerDeviation = 0.75;

// The contract at one monitoring date.
struct Bhbl {
  int type;  // BHBL_AMERICAN_CALL .. BHBL_EUROPEAN_PUT
  int M;     // number of dates
  double k;  // effective strike
  double r, q, sigma, dt, D;
  bool american() const { return type == BHBL_AMERICAN_CALL || type == BHBL_AMERICAN_PUT; }
  bool call() const { return type == BHBL_AMERICAN_CALL || type == BHBL_EUROPEAN_CALL; }
  // Value of exercising now with the average b.
  double exercise(double b) const { return call() ? b - k : k - b; }
};

// The probabilities P[c] and scaled first moments Q[c] (E[S'; cell c] / s)
// of the cells [x_c, x_(c+1)) (x_0 = 0, the last cell unbounded) for one
// period from the spot s.
void cell_moments(const std::vector<double> &x, double s, const Bhbl &c, double *P, double *Q) {
  const int n = static_cast<int>(x.size()) - 1;
  const double v = c.sigma * std::sqrt(c.dt), drift = (c.r - c.q - 0.5 * c.sigma * c.sigma) * c.dt;
  const double growth = std::exp((c.r - c.q) * c.dt);
  double Nlo = 0, Nlo_v = 0;  // N(z) and N(z - v) at the lower end (z = -inf at x_0 = 0)
  for (int cell = 0; cell <= n; cell++) {
    double Nhi = 1, Nhi_v = 1;
    if (cell < n) {
      const double z = (std::log(x[cell + 1] / s) - drift) / v;
      Nhi = cdf_nor(z);
      Nhi_v = cdf_nor(z - v);
    }
    P[cell] = Nhi - Nlo;
    Q[cell] = growth * (Nhi_v - Nlo_v);
    Nlo = Nhi;
    Nlo_v = Nhi_v;
  }
}

// Index of the grid cell [g_j, g_(j+1)] that holds x: the last node not
// above x, kept within the cells of the grid (0 .. size - 2), so that the
// outer cells extend their bilinear pieces beyond the grid.
int cell_of(const std::vector<double> &g, double x) {
  const auto it = std::upper_bound(g.begin(), g.end(), x);
  const int j = static_cast<int>(it - g.begin()) - 1;
  return std::clamp(j, 0, static_cast<int>(g.size()) - 2);
}

// Continuation value D E[V(S', b)] from the spot node with moments P, Q
// (spot s): the cells of the spot grid with the bilinear pieces of the
// average column of b; the unbounded last spot cell extends the last piece.
// The bilinear pieces of one date: their coefficients over na average
// columns and ns spot cells, and the discount factor of a period.
struct Pieces {
  const std::vector<double> &coef;
  int na, ns;
  double D;
};

double continuation(const Pieces &pc, const double *P, const double *Q, double s, int col,
                    double b) {
  const std::vector<double> &coef = pc.coef;
  const int na = pc.na, ns = pc.ns;
  const double D = pc.D;
  double sum = 0;
  for (int cell = 0; cell <= ns; cell++) {
    const int i = std::min(cell, ns - 1);
    const double *c = &coef[4 * (static_cast<size_t>(i) * na + col)];
    sum += (c[3] * b + c[1]) * s * Q[cell] + (c[2] * b + c[0]) * P[cell];
  }
  return D * sum;
}

}  // namespace

double vnMoinsUn(int l, int type, double s, double a, double sigma, double r, double q,
                 double strike, double dt) {
  const Bhbl c{type, l, strike, r, q, sigma, dt, std::exp(-r * dt)};
  const double b = ((l - 2) * a + s) / (l - 1);
  const double x = l * strike - (l - 1) * b;
  const double dq = std::exp(-q * dt);
  double value;
  if (x <= 0) {
    value = c.call() ? ((l - 1) * c.D * b + dq * s) / l - strike * c.D : 0.0;
  } else {
    const double v = sigma * std::sqrt(dt);
    const double d1 = (std::log(s / x) + (r - q + 0.5 * sigma * sigma) * dt) / v;
    value = c.call() ? (dq * s * cdf_nor(d1) - c.D * x * cdf_nor(d1 - v)) / l
                     : (c.D * x * cdf_nor(v - d1) - dq * s * cdf_nor(-d1)) / l;
  }
  if (c.american()) value = std::max(value, c.exercise(b));
  return value;
}

void solve(int ns, int na, const double *s, const double *a, double *coef, const double *V) {
  // V[i * (na + 1) + j] at (s_i, a_j); coef[4 (i na + j) + m], m = 0..3 the
  // coefficients of 1, s, a and s a on the cell [s_i, s_(i+1)] x [a_j, a_(j+1)].
  for (int i = 0; i < ns; i++) {
    const double s0 = s[i], s1 = s[i + 1], ds = s1 - s0;
    for (int j = 0; j < na; j++) {
      const double a0 = a[j], a1 = a[j + 1], da = a1 - a0;
      const double v00 = V[i * (na + 1) + j], v01 = V[i * (na + 1) + j + 1];
      const double v10 = V[(i + 1) * (na + 1) + j], v11 = V[(i + 1) * (na + 1) + j + 1];
      // Bilinear form in the local variables, expanded in s and a.
      const double e = (v11 - v10 - v01 + v00) / (ds * da);
      const double fs = (v10 - v00) / ds, fa = (v01 - v00) / da;
      double *c = coef + 4 * (static_cast<size_t>(i) * na + j);
      c[3] = e;
      c[1] = fs - e * a0;
      c[2] = fa - e * s0;
      c[0] = v00 - fs * s0 - fa * a0 + e * s0 * a0;
    }
  }
}

namespace {

// Price and delta (with respect to the effective spot s) for the contract c
// with ns spot and na average cells.
int bhbl(const Bhbl &c, double s, int ns, int na, double *price, double *delta) {
  const int M = c.M;
  const double sigma = c.sigma;
  // Spot grid: the law of the spot at the last date before maturity.
  const double m = (c.r - 0.5 * sigma * sigma - c.q) * (M - 1) * c.dt;
  const double w = sigma * std::sqrt((M - 1) * c.dt);
  std::vector<double> x(ns + 1);
  x[0] = 0;
  x[1] = std::exp(m - 3 * w);
  x[ns - 1] = std::exp(m + 3 * w);
  x[ns] = std::exp(m + 4 * w);
  for (int i = 2; i <= ns - 2; i++)
    x[i] = std::exp(m + w * kova_inv_cdfnor(static_cast<double>(i - 1) / (ns - 2)));
  for (int i = 1; i <= ns; i++) x[i] *= s;
  // Average grid: anchors around the strike, linear in between. The
  // anchors are kept in increasing order when the strike lies far from
  // the spot's range.
  std::vector<double> a(na + 1);
  const int q1 = na / 4, q3 = 3 * na / 4;
  double a1 = s * std::exp(m - 2 * w), aq1 = ((M - 1) * c.D - 1) * c.k / (M - 2),
         aq3 = M * c.k / (M - 2.0), an = s * std::exp(m + 3.9 * w);
  aq1 = std::max(aq1, 0.0);
  aq3 = std::max(aq3, aq1 * 1.01 + 1e-12);
  an = std::max(an, 1.25 * aq3);
  a1 = std::min(a1, 0.5 * aq1);
  a[0] = 0;
  const int anchor[] = {1, q1, q3, na};
  const double value[] = {a1, aq1, aq3, an};
  for (int p = 0; p < 4; p++) a[anchor[p]] = value[p];
  for (int p = 0; p < 3; p++)
    for (int j = anchor[p] + 1; j < anchor[p + 1]; j++)
      a[j] = value[p] + (value[p + 1] - value[p]) * (j - anchor[p]) / (anchor[p + 1] - anchor[p]);
  // One-period cell moments from every spot node.
  const size_t rows = static_cast<size_t>(ns) + 1, cols = static_cast<size_t>(na) + 1;
  std::vector<double> P(rows * rows), Q(rows * rows);
  for (int i = 0; i <= ns; i++) {
    if (x[i] > 0) {
      cell_moments(x, x[i], c, &P[i * rows], &Q[i * rows]);
    } else {
      // From a zero spot the spot stays at zero.
      P[i * rows] = 1;
      for (size_t cell = 1; cell < rows; cell++) P[i * rows + cell] = 0;
      for (size_t cell = 0; cell < rows; cell++) Q[i * rows + cell] = 0;
    }
  }
  // Values at the last date before maturity.
  std::vector<double> V(rows * cols), Vn(rows * cols), coef(4 * static_cast<size_t>(ns) * na);
  for (int i = 0; i <= ns; i++)
    for (int j = 0; j <= na; j++)
      V[i * cols + j] = vnMoinsUn(M, c.type, x[i], a[j], sigma, c.r, c.q, c.k, c.dt);
  // The value at spot node i with the new average b: the continuation,
  // or the exercise when larger for an American option.
  const Pieces pieces{coef, na, ns, c.D};
  auto value_at = [&](int i, double b) {
    double v = continuation(pieces, &P[i * rows], &Q[i * rows], x[i], cell_of(a, b), b);
    if (c.american()) v = std::max(v, c.exercise(b));
    return v;
  };
  // Back over the dates with L = M - 2 .. 2 observations.
  for (int L = M - 2; L >= 2; L--) {
    solve(ns, na, x.data(), a.data(), coef.data(), V.data());
    for (int i = 0; i <= ns; i++)
      for (int j = 0; j <= na; j++) Vn[i * cols + j] = value_at(i, (a[j] * (L - 1) + x[i]) / L);
    V.swap(Vn);
  }
  // The first date: the average is the spot.
  solve(ns, na, x.data(), a.data(), coef.data(), V.data());
  std::vector<double> V1(rows);
  for (int i = 0; i <= ns; i++) V1[i] = value_at(i, x[i]);
  // Now: D E[V1(S1)] from the spot, V1 linear on each spot cell (the last
  // cell extends the last piece). Value and slope in the spot.
  std::vector<double> p0(rows), q0(rows);
  auto now = [&](double spot) {
    cell_moments(x, spot, c, p0.data(), q0.data());
    double sum = 0;
    for (int cell = 0; cell <= ns; cell++) {
      const int i = std::min(cell, ns - 1);
      const double slope = (V1[i + 1] - V1[i]) / (x[i + 1] - x[i]);
      const double level = V1[i] - slope * x[i];
      sum += slope * spot * q0[cell] + level * p0[cell];
    }
    return c.D * sum;
  };
  const double h = 1e-4;
  *price = now(s);
  *delta = (now(s * (1 + h)) - now(s * (1 - h))) / (2 * s * h);
  return quorvel_finite({*price, *delta});
}

}  // namespace

int CALC_BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer(void *Opt, void *Mod, PricingMethod *met) {
  const int M = kBhblDates(met->Par), ns = kBhblSpotSteps(met->Par),
            na = kBhblAverageSteps(met->Par);
  const auto scheme = [&](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p,
                          double *d) -> int {
    if (M < kMinDates) {
      Fprintf(0, "TimeStepNumber must be at least %d monitoring dates, untreated case\n",
              kMinDates);
      return UNTREATED_CASE;
    }
    if (ns < kMinCells || na < kMinCells) {
      Fprintf(0, "SpaceStepNumber1 and SpaceStepNumber2 must be at least %d, untreated case\n",
              kMinCells);
      return UNTREATED_CASE;
    }
    if (!(in.sigma > 0)) {
      Fprintf(0, "Volatility should be strictly positive, untreated case\n");
      return UNTREATED_CASE;
    }
    const double periods = std::sqrt(2.0 * M_PI * (M - 1.0));
    const long long lo_ns = 2 + quorvel_grid_min_intervals(periods, 1.0, kSpotCellsPerPeriod, 2);
    if (const int st = quorvel_grid_count_check(
            "FD_FixedAsian_BenHameurBretonLecuyer", "SpaceStepNumber1", ns, lo_ns,
            std::numeric_limits<int>::max(), kSpotCellsPerPeriod,
            "the spot's move over one of the periods between dates, sigma sqrt(T / M)",
            in.sigma * std::sqrt(in.tau / M));
        st != 0)
      return st;
    const double dt = in.tau / M;
    // The average grid's central cells, half of them between the anchors
    // ((M - 1) D - 1) k / (M - 2) and M k / (M - 2) around the strike, must
    // resolve the law of the average at maturity, of scale s sigma sqrt(T/3):
    // each within kAverageCellsPerDeviation of it (at sigma 0.1 and T 0.25,
    // 7 such cells price 5.5% above the converged value, 12 within 5%).
    {
      const double D = std::exp(-in.r * dt), k = eff.k_eff;
      const double aq1 = std::max(((M - 1) * D - 1) * k / (M - 2), 0.0);
      const double aq3 = std::max(M * k / (M - 2.0), aq1 * 1.01 + 1e-12);
      const double cell = kAverageCellsPerDeviation * eff.s_eff * in.sigma * std::sqrt(in.tau / 3);
      const double need = std::ceil((aq3 - aq1) / cell - 1e-9);
      if (std::isfinite(need) && need > 0) {
        // The central cells of na: 3 na / 4 - na / 4 (whole divisions).
        long long lo = std::max<long long>(kMinCells, 2 * static_cast<long long>(need) - 2);
        while (lo < std::numeric_limits<int>::max() && (3 * lo) / 4 - lo / 4 < need) lo++;
        char why[200];
        std::snprintf(why, sizeof why,
                      "(the average's cells at the strike must stay within %g of its spread %g "
                      "at maturity)",
                      kAverageCellsPerDeviation, eff.s_eff * in.sigma * std::sqrt(in.tau / 3));
        if (const int st = quorvel_count_range_check("FD_FixedAsian_BenHameurBretonLecuyer",
                                                     "SpaceStepNumber2", na, lo,
                                                     std::numeric_limits<int>::max(), why))
          return st;
      }
    }
    const bool call = in.fixed_call(), american = in.american != 0;
    const int type = american ? (call ? BHBL_AMERICAN_CALL : BHBL_AMERICAN_PUT)
                              : (call ? BHBL_EUROPEAN_CALL : BHBL_EUROPEAN_PUT);
    const Bhbl c{type, M, eff.k_eff, in.r, in.q, in.sigma, dt, std::exp(-in.r * dt)};
    // Two (ns + 1)^2 moment tables, two (ns + 1)(na + 1) value tables and
    // the 4 ns na coefficients.
    const long long rows = ns + 1LL, cols = na + 1LL;
    if (const int st = quorvel_check_budget(quorvel_bytes(
            2 * rows * rows + 2 * rows * cols + 4LL * ns * na + 4 * rows, sizeof(double)));
        st != 0)
      return st;
    return quorvel_guard([&] { return bhbl(c, eff.s_eff, ns, na, p, d); });
  };
  // The average is over the dates, not continuous: the put is priced by the
  // scheme itself.
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, scheme, false);
}

static constexpr QuorvelAccepts BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer_accepts =
    quorvel_accepts(
        {"AsianCallFixedEuro", "AsianPutFixedEuro", "AsianPutFixedAmer", "AsianCallFixedAmer"});

PricingMethod BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer =
    quorvel_method("FD_FixedAsian_BenHameurBretonLecuyer", kParams,
                   CALC_BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer, quorvel_price_delta,
                   quorvel_chk_accepts<BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer_accepts>,
                   CHK_ok, quorvel_method_init<kParams>);
