// Adaptive-mesh trinomial lattice: a coarse lattice in log-spot with three
// nested finer meshes around the strike over the last coarse step and two
// finer steps around the spot at the start.
//
// Positions are kept in maturity coordinates: a node whose log-spot at
// maturity is y stands at time T - tau at log-spot y - tau z, z being the
// risk-neutral log drift. The lattice lives in file-level state, so the
// method is not re-entrant.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "common/error_msg.h"
#include "common/math/lattice/payoff_nodes.h"
#include "common/method_accepts.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Trinomial and four-branch (node midway between two parent nodes) weights.
constexpr double PU = 1.0 / 6.0, PM = 2.0 / 3.0, PD = 1.0 / 6.0;
constexpr double QUU = 1.0 / 48.0, QU = 23.0 / 48.0, QD = 23.0 / 48.0, QDD = 1.0 / 48.0;
// Tolerance of the test that a node lies in a finer level's region.
constexpr double REGION_EPS = 1e-10;

struct FgLattice {
  double T;
  double k, k1, k2, k3;
  double h, h1, h2, h3;
  double pu, pm, pd, quu, qu, qd, qdd;
  double z, x, x_min, x1_min, x2_min;
  double node1_min, node1_max, node2_min, node2_max, node3_min, node3_max;
  int npoints, npoints1, npoints2, npoints3;
  int n_emb;
  std::vector<double> P, Q, P1, P2, P3, log_stock, iv;
};

FgLattice lat;

double payoff_at(NumFunc_1 *f, double logspot) { return f->Compute(f->Par, std::exp(logspot)); }

// Maturity value of a node of a grid of spacing sp: the payoff, averaged
// over the node's cell where the payoff jumps inside it.
double maturity_value(NumFunc_1 *f, double logspot, double sp) {
  return payoff_cell_value(f, std::exp(logspot), std::exp(logspot - 0.5 * sp),
                           std::exp(logspot + 0.5 * sp));
}

// Node of a grid of spacing sp starting at lo that lies just below logK:
// lo + a sp where a + 1 is the smallest i >= 0 with lo + i sp >= logK.
double node_below(double lo, double sp, double logK) {
  double i = 0.0;
  if (logK > lo && sp > 0.0) i = std::ceil((logK - lo) / sp);
  if (!std::isfinite(i)) i = 0.0;
  return lo + (i - 1.0) * sp;
}

// One refined level: a 15-point grid of spacing hs starting at y0 over four
// steps of length ks; the first step takes over the 4 values `fine` of the
// next finer level at the nodes inside [fine_lo, fine_hi] (when fine is not
// null). Writes 4 values at the nodes y0 + (2 + 2 i) hs, i = 0..3, in out.
// The grid's step number s ends at time T - s ks.
// A level's first log-spot y0, space step hs and time step ks.
struct RefinedLevel {
  double y0, hs, ks;
};
// The finer level's 4 values, the nodes [lo, hi] they sit at and their step.
struct FinerValues {
  const double *values;
  double lo, hi, step;
};

void refine_level(int am, NumFunc_1 *f, double r, const RefinedLevel &level,
                  const FinerValues &finer, std::vector<double> &vals, double *out) {
  const double y0 = level.y0, hs = level.hs, ks = level.ks;
  const double *fine = finer.values;
  const double fine_lo = finer.lo, fine_hi = finer.hi, fine_sp = finer.step;
  const double disc = std::exp(-r * ks);
  for (int i = 0; i < 15; i++) {
    lat.log_stock[i] = y0 + i * hs;
    vals[i] = maturity_value(f, lat.log_stock[i], hs);
  }
  int live = 15;
  for (int s = 1; s <= 3; s++) {
    const double tau = s * ks;
    for (int j = 0; j < live - 2; j++) {
      const double y = lat.log_stock[j + s];
      if (s == 1 && fine != nullptr && y >= fine_lo - REGION_EPS && y <= fine_hi + REGION_EPS) {
        // Value taken over from the finer level, at its own position.
        if (lat.n_emb < 0)
          lat.n_emb = fine_sp > 0.0 ? static_cast<int>(std::lround((y - fine_lo) / fine_sp)) : 0;
        if (lat.n_emb >= 0 && lat.n_emb < 4) {
          vals[j] = fine[lat.n_emb++];
          continue;
        }
      }
      double v = disc * (PD * vals[j] + PM * vals[j + 1] + PU * vals[j + 2]);
      if (am) v = std::max(v, payoff_at(f, y - tau * lat.z));
      vals[j] = v;
    }
    live -= 2;
  }
  // Fourth step at every second node only: 9 values at y3..y11 give the
  // values at y4, y6, y8, y10.
  const double tau = 4 * ks;
  for (int i = 0; i < 4; i++) {
    const int j = 2 * i + 1;
    double v = disc * (PD * vals[j - 1] + PM * vals[j] + PU * vals[j + 1]);
    if (am) v = std::max(v, payoff_at(f, lat.log_stock[j + 3] - tau * lat.z));
    out[i] = v;
  }
}

}  // namespace

// Maturity phase: the three refined levels around the strike, finest first,
// leaving in P1 the 4 values at the coarse nodes node1_min .. node1_max at
// time T - k.
void last_step(int am, NumFunc_1 *f, double r, double K, double z) {
  lat.z = z;
  const double logK = K > 0.0 ? std::log(K) : -HUGE_VAL;
  const double c3 = node_below(lat.x_min, lat.h2, logK);
  const double c2 = node_below(lat.x_min, lat.h1, logK);
  const double c1 = node_below(lat.x_min, lat.h, logK);
  lat.node3_min = c3 - lat.h2;
  lat.node3_max = c3 + 2.0 * lat.h2;
  lat.node2_min = c2 - lat.h1;
  lat.node2_max = c2 + 2.0 * lat.h1;
  lat.node1_min = c1 - lat.h;
  lat.node1_max = c1 + 2.0 * lat.h;
  lat.x2_min = c2 - 3.0 * lat.h1;
  lat.x1_min = c1 - 3.0 * lat.h;

  lat.npoints3 = 15;
  lat.n_emb = -1;
  refine_level(am, f, r, {c3 - 3.0 * lat.h2, lat.h3, lat.k3}, {nullptr, 0, 0, 0}, lat.P3,
               lat.P3.data() + 15);
  lat.npoints2 = 15;
  lat.n_emb = -1;
  refine_level(am, f, r, {lat.x2_min, lat.h2, lat.k2},
               {lat.P3.data() + 15, lat.node3_min, lat.node3_max, lat.h2}, lat.P2,
               lat.P2.data() + 15);
  lat.npoints1 = 15;
  lat.n_emb = -1;
  refine_level(am, f, r, {lat.x1_min, lat.h1, lat.k1},
               {lat.P2.data() + 15, lat.node2_min, lat.node2_max, lat.h1}, lat.P1,
               lat.P1.data() + 15);
}

namespace {

void release() {
  for (std::vector<double> *a :
       {&lat.P, &lat.Q, &lat.P1, &lat.P2, &lat.P3, &lat.log_stock, &lat.iv})
    std::vector<double>().swap(*a);
}

// Five values at spacing sp -> five values at spacing sp/2 (centred on the
// middle one), one step of length ks ending at time t_end; positions of the
// new values in actual log-spot: lo + i sp/2.
void half_step(int am, NumFunc_1 *f, double disc, const double *in, double *out, double lo,
               double sp) {
  for (int i = 0; i < 5; i++) {
    double v;
    if (i % 2 == 0) {
      const int c = i / 2 + 1;
      v = disc * (PD * in[c - 1] + PM * in[c] + PU * in[c + 1]);
    } else {
      const int c = (i - 1) / 2;
      v = disc * (QDD * in[c] + QD * in[c + 1] + QU * in[c + 2] + QUU * in[c + 3]);
    }
    if (am) v = std::max(v, payoff_at(f, lo + i * sp / 2.0));
    out[i] = v;
  }
}

}  // namespace

int CALC_BS1D_STD_TR_FiglewskiGao(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = kBs1dTreeStepNumber(met->Par);
  const int am = in.american;
  NumFunc_1 *f = in.payoff;
  const std::size_t size = static_cast<std::size_t>(std::max(2 * N + 3, 15));
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_bytes(std::max<std::size_t>(size, 19), 7 * sizeof(double)));
    for (std::vector<double> *a :
         {&lat.P, &lat.Q, &lat.P1, &lat.P2, &lat.P3, &lat.log_stock, &lat.iv})
      a->assign(std::max<std::size_t>(size, 19), 0.0);
    return 0;
  });
  if (alloc != 0) {
    release();
    return alloc;
  }
  lat.T = in.T;
  lat.pu = PU, lat.pm = PM, lat.pd = PD;
  lat.quu = QUU, lat.qu = QU, lat.qd = QD, lat.qdd = QDD;
  lat.k = in.T / (N + 0.25 + 0.0625);
  lat.k1 = lat.k / 4.0, lat.k2 = lat.k / 16.0, lat.k3 = lat.k / 64.0;
  lat.h = in.sigma * std::sqrt(3.0 * lat.k);
  lat.h1 = lat.h / 2.0, lat.h2 = lat.h / 4.0, lat.h3 = lat.h / 8.0;
  lat.z = in.r - in.q - in.sigma * in.sigma / 2.0;
  lat.x = std::log(in.S);
  lat.x_min = in.T * lat.z + lat.x - (N + 1) * lat.h;

  // The exercise cap of an American call spread or digital, applied to the
  // time levels of the coarse phase and of the start steps.
  PayoffCap cap{};
  const bool capped = am && payoff_exercise_cap(f, in.r, &cap);
  auto cap_level = [&](double *v, int n, double y0, double sp, double reach) {
    if (capped) payoff_cap_row(v, n, std::exp(y0), std::exp(sp), std::exp(reach), cap);
  };
  // The short rows of the start steps may hold no node that stays below
  // the cap's reach (a spot next to the cap): their line then starts from
  // the highest such node of the latest row that had one (the anchor).
  double anchor_s = 0.0, anchor_v = 0.0;
  auto cap_start = [&](double *v, int n, double y0, double sp, double reach) {
    if (!capped) return;
    int d = -1;
    for (int i = 0; i <= n && std::exp(y0 + i * sp + reach) < cap.level; i++) d = i;
    if (d >= 0) {
      cap_level(v, n, y0, sp, reach);
      anchor_s = std::exp(y0 + d * sp);
      anchor_v = v[d];
      return;
    }
    if (!(anchor_s > 0.0)) return;
    for (int j = 0; j <= n; j++) {
      const double sj = std::exp(y0 + j * sp);
      if (sj < cap.level && sj > anchor_s) v[j] = payoff_cap_line(anchor_s, anchor_v, sj, cap);
    }
  };

  last_step(am, f, in.r, in.K(), lat.z);
  const double *fine = lat.P1.data() + 15;

  // Coarse maturity grid and its first step, taking over the level-1 values.
  const double disc = std::exp(-in.r * lat.k);
  lat.npoints = 2 * N + 3;
  for (int i = 0; i < lat.npoints; i++) {
    lat.log_stock[i] = lat.x_min + i * lat.h;
    lat.P[i] = maturity_value(f, lat.log_stock[i], lat.h);
  }
  lat.n_emb = -1;
  for (int j = 0; j < lat.npoints - 2; j++) {
    const double y = lat.log_stock[j + 1];
    if (y >= lat.node1_min - REGION_EPS && y <= lat.node1_max + REGION_EPS) {
      if (lat.n_emb < 0)
        lat.n_emb = lat.h > 0.0 ? static_cast<int>(std::lround((y - lat.node1_min) / lat.h)) : 0;
      if (lat.n_emb >= 0 && lat.n_emb < 4) {
        lat.P[j] = fine[lat.n_emb++];
        continue;
      }
    }
    double v = disc * (PD * lat.P[j] + PM * lat.P[j + 1] + PU * lat.P[j + 2]);
    if (am) v = std::max(v, payoff_at(f, y - lat.k * lat.z));
    lat.P[j] = v;
  }
  lat.npoints -= 2;
  cap_level(lat.P.data(), lat.npoints - 1, lat.log_stock[1] - lat.k * lat.z, lat.h,
            lat.h + lat.k * lat.z);
  // Coarse phase: steps 2 .. N - 1 of length k.
  for (int s = 2; s <= N - 1; s++) {
    const double tau = s * lat.k;
    for (int j = 0; j < lat.npoints - 2; j++) {
      double v = disc * (PD * lat.P[j] + PM * lat.P[j + 1] + PU * lat.P[j + 2]);
      if (am) v = std::max(v, payoff_at(f, lat.log_stock[j + s] - tau * lat.z));
      lat.P[j] = v;
    }
    lat.npoints -= 2;
    cap_level(lat.P.data(), lat.npoints - 1, lat.log_stock[s] - tau * lat.z, lat.h,
              lat.h + lat.k * lat.z);
  }
  // Five values at x + (k + k1 + k2) z + (j - 2) h; then the start steps.
  double R[5];
  // A value midway reads the level after it up to 3/2 of its spacing away.
  const double yp = lat.x + (lat.k + lat.k1 + lat.k2) * lat.z - 2.0 * lat.h,
               rp = lat.h + lat.k * lat.z;
  cap_start(lat.P.data(), 4, yp, lat.h, rp);
  const double yq = lat.x + (lat.k1 + lat.k2) * lat.z - lat.h;
  half_step(am, f, disc, lat.P.data(), lat.Q.data(), yq, lat.h);
  cap_start(lat.Q.data(), 4, yq, lat.h / 2.0, 1.5 * lat.h + lat.k * lat.z);
  const double yr = lat.x + lat.k2 * lat.z - lat.h / 2.0;
  half_step(am, f, std::exp(-in.r * lat.k1), lat.Q.data(), R, yr, lat.h / 2.0);
  cap_start(R, 4, yr, lat.h / 4.0, 0.75 * lat.h + lat.k1 * lat.z);
  const double d2 = std::exp(-in.r * lat.k2);
  double V0[3] = {d2 * (QDD * R[0] + QD * R[1] + QU * R[2] + QUU * R[3]),
                  d2 * (PD * R[1] + PM * R[2] + PU * R[3]),
                  d2 * (QDD * R[1] + QD * R[2] + QU * R[3] + QUU * R[4])};
  cap_start(V0, 2, lat.x - lat.h / 8.0, lat.h / 8.0, 0.375 * lat.h + lat.k2 * lat.z);
  release();
  // An American option is worth at least its exercise value now.
  kResPrice(met->Res) = am ? std::max(V0[1], in.f(in.S)) : V0[1];
  kResDelta(met->Res) = (V0[2] - V0[0]) / (in.S * lat.h2);
  return 0;
}

PricingMethod BS1D_STD_TR_FiglewskiGao = bs1d_tree_steps_method(
    "TR_FiglewskiGao", CALC_BS1D_STD_TR_FiglewskiGao, quorvel_chk_accepts<quorvel_accepts_family>);
