// Read-off of a finite-difference solution on a uniform grid in log-spot:
// nodes S[k] = exp(x0 + k h), k = 0..J, with values V[k]. The single- and
// double-barrier schemes read their price and spot delta through it.
#ifndef QUORVEL_MOD_BS1D_BS1D_LOG_GRID_H
#define QUORVEL_MOD_BS1D_BS1D_LOG_GRID_H

struct Bs1dLogGrid {
  const double *S, *V;
  int J;
  double x0, xJ, h;
};

// Value at z, linear in S between the two nodes around z (the end cells
// for a z outside the grid).
double bs1d_log_grid_value(const Bs1dLogGrid &g, double z);

// Difference forms of the spot delta at s: centred on s e^(-h), s e^(h);
// forward on s, s e^(h), s e^(2h); backward on s e^(-2h), s e^(-h), s.
enum Bs1dDeltaForm { BS1D_DELTA_CENTRED, BS1D_DELTA_FORWARD, BS1D_DELTA_BACKWARD };

// Spot delta at s, where the price is p, by the first of the count forms
// whose points all lie on the grid; when none does, the slope of the cell
// around s.
double bs1d_log_grid_delta(const Bs1dLogGrid &g, double s, double p, const Bs1dDeltaForm *forms,
                           int count);

#endif
