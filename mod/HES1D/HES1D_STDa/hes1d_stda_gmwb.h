// The minimum withdrawal benefit under Heston: the variance grid and the
// whole fee computation.
#ifndef QUORVEL_MOD_HES1D_HES1D_STDA_HES1D_STDA_GMWB_H
#define QUORVEL_MOD_HES1D_HES1D_STDA_HES1D_STDA_GMWB_H

#include <vector>

#include "kova/kova_vector.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STDa/STDa.h"

// The variance grid of NV + 1 points: 0, then 0.01 sinh(i asinh(500)/NV) up
// to 5; v0 replaces the node below the nearest one when that node lies above
// v0 (the nearest one itself otherwise), so v0 is always a node.
std::vector<double> hes_gmwb_variance_grid(int NV, double v0);

// Fair fee of the minimum withdrawal benefit of the terms given under the
// model m over T years: n_y time steps a year, NW and NV grid intervals in
// the account and the variance, terms.dates withdrawal dates, yearly
// charge-free withdrawal terms.max_rate, the surrender charges (7 entries)
// by the bands ending at the surrender times (6 entries). Writes the fee into
// *fair_fee and returns 0, or COMPUTATION_FAILED (after a message) for
// unusable inputs or a fee search that does not converge.
int Fd_GMWB_Hes(const Hes1dModelInputs &m, double T, const StdaGmwbTerms &terms, int n_y, int NW,
                int NV, double *fair_fee);

#endif
