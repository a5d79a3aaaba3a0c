// The implicit finite-difference put pricer shared by FD_KLZ (American) and
// FD_KLZ_EPUT (European): a uniform grid in x = ln(S/K) in a frame that moves
// with the drift and the mean of the jumps within one step; the jumps beyond
// one step on hat functions of the truncated Levy measure, those within one
// step by their second moment, the hat functions' interpolation variance
// taken back; Crank-Nicolson in time, and at each time step a fixed-point
// iteration whose jump sums are convolutions by fast Fourier transform.
// Second order in the grid step, and monotone.
#ifndef QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_STD_KLZ_PUT_H
#define QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_STD_KLZ_PUT_H

#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

// Put price at the spot written to *price, with early exercise when
// american is true; h the grid step, eps the accuracy that sets the
// truncation of the measure and the quadrature and iteration tolerances.
// 0, MEMORY_ALLOCATION_FAILURE when the grid is over the memory budget, or
// COMPUTATION_FAILED after a message on inputs the scheme cannot use
// (indices of 1 or more, h or eps outside (0, 1), a spot off the grid, an
// iteration that does not settle, or a step so fine that the march would
// take over a minute: refused, under the method's name, with the finest
// step that does not).
int ts1d_klz_put(const Ts1dInputs &in, double h, double eps, bool american, double *price,
                 const char *method = "FD_KLZ");

#endif
