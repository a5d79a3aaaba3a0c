// The Laplace-inversion lookback values shared by the fixed- and
// floating-strike methods: the block of the Laplace kit for an option on the
// maximum (the log-price itself) or on the minimum (the mirrored log-price).
#ifndef QUORVEL_MOD_KOU1D_KOU1D_PAD_KOU1D_PAD_LAPLACE_H
#define QUORVEL_MOD_KOU1D_KOU1D_PAD_KOU1D_PAD_LAPLACE_H

#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

// Floating-strike lookback value and its delta in extended precision:
// on the maximum (minimum false) the put max(M_T, extreme) - S_T, on the
// minimum the call S_T - min(m_T, extreme). Returns 0 or COMPUTATION_FAILED
// when the kit's inversion fails.
int kou1d_pad_floating_lookback(const Kou1dModelInputs &m, double tau, double extreme, bool minimum,
                                long double *price, long double *delta);

#endif
