// The space discretisation of the Heston-Hull-White equation in spot S,
// variance V and short rate r, written in the time to maturity tau,
//   u_tau = 1/2 S^2 V u_SS + 1/2 sigma_V^2 V u_VV + 1/2 sigma_r^2 u_rr
//           + rho_SV sigma_V S V u_SV + rho_Sr sigma_r S sqrt(V) u_Sr
//           + rho_rV sigma_V sigma_r sqrt(V) u_Vr + (r - q) S u_S
//           + kappa_V (theta_V - V) u_V + (theta(t) - kappa_r r) u_r - r u,
// on non-uniform grids, split for the alternating-direction scheme into the
// mixed part A0 and one part per direction A1 (S), A2 (V), A3 (r), each with
// a third of the discount term, plus the source terms g0 .. g3 of the known
// boundary values.
#ifndef QUORVEL_MOD_HESHW1D_HESHW1D_STD_HESHW1D_HOUT_H
#define QUORVEL_MOD_HESHW1D_HESHW1D_STD_HESHW1D_HOUT_H

#include <cstddef>
#include <vector>

// Every operator holds, per node, the weights of 29 neighbours.
constexpr int kHoutPoints = 29;

// The neighbour of (i, j, k) (indices along S, V, r) at stencil position p:
// 0 the node itself; 1, 2 along S; 3 .. 6 the points -2, -1, +1, +2 along V;
// 7 .. 10 the S-V corners; 11 and 20 along r; 12 .. 15 and 21 .. 24 the
// S-r and V-r corners below and above in r; 16 .. 19 and 25 .. 28 the
// three-direction corners (never weighted). Nothing is written for p
// outside 0 .. 28.
void point_of_stencil(int i, int j, int k, int p, int *i2, int *j2, int *k2);

// The grids: S_0 = 0 .. S_NS = S_max, V_0 = 0 .. V_NV = V_max, r_0 .. r_Nr.
// The computed nodes are i = 1 .. NS, j = 0 .. NV - 1, k = 0 .. Nr: the
// planes S = 0 and V = V_max carry known values.
struct HoutGrids {
  int NS = 0, NV = 0, Nr = 0;
  std::vector<double> S, V, r;
  std::size_t nodes() const {
    return static_cast<std::size_t>(NS + 1) * static_cast<std::size_t>(NV + 1) *
           static_cast<std::size_t>(Nr + 1);
  }
  std::size_t node(int i, int j, int k) const {
    return (static_cast<std::size_t>(i) * static_cast<std::size_t>(NV + 1) +
            static_cast<std::size_t>(j)) *
               static_cast<std::size_t>(Nr + 1) +
           static_cast<std::size_t>(k);
  }
};

// The grids for the strike K, maturity T, initial variance V0 and flat
// yield y: S sinh-stretched around [exp(-T/4) K, K] (uniform there) up to
// S_max = 5 K; V sinh-stretched from 0 up to V_max = 10 V0, with V0 made a
// node (the node nearest to it, or the one below when that lies above V0);
// r sinh-stretched over [-0.5, 0.5] around y. V_level, when above V0, takes
// its place in V_max = 10 V_level: the variance reverts towards the long-run
// level, which the grid must hold as well as V0.
void make_hout_grids(int NS, int NV, int Nr, double K, double T, double V0, double y, HoutGrids *g,
                     double V_level = 0.0);

// Index of the point of x nearest to v (the later one on a tie), and the
// left end of the cell holding v: that point, or the one before it when v
// lies below it.
int hout_nearest(const std::vector<double> &x, double v);
int hout_cell(const std::vector<double> &x, double v);

// The model values the operators need; omega is +1 for a call, -1 for a put.
struct HoutModel {
  double K, q, sigma_V, kappa_V, theta_V, sigma_r, kappa_r, rho_SV, rho_Sr, rho_rV;
  int omega;
};

// The operators of one time level: A[d][node * kHoutPoints + p] and g[d][node]
// for d = 0 (mixed) .. 3 (r), over every node of the grids (only the
// computed ones are written).
struct HoutOperators {
  std::vector<double> A[4], g[4];
  void resize(std::size_t nodes);
};

// Fills the operators at the time to maturity tau, whose calendar date is
// t, for the rate drift Theta(t) (kappa_r y for a flat curve, kappa_r f(0, t)
// + df/dt(0, t) for a curve). with_mixed false leaves A0 and g0 untouched.
// Needs NS >= 2, NV >= 4 and Nr >= 2.
void build_all_matrix(const HoutGrids &g, const HoutModel &m, double tau, double t, double Theta,
                      bool with_mixed, HoutOperators *op);

#endif
