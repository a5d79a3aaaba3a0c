// Admissible parameter regions of the Levy processes and Levy diffusions for
// calibration: each operation resizes the caller's vector to the number of
// constraints of the kind and fills it with the distances of parameter
// expressions to their bounds, positive inside the region. p0, p1, ... are
// the leading doubles of the parameter record in record order (for Bates,
// position 2 holds theta and position 3 rho; for DPS, positions 6 and 10
// hold the half squares). Nothing else is changed.
//
// Every operation returns 0, or MEMORY_ALLOCATION_FAILURE when the vector
// cannot be resized. The Black-Scholes and Merton processes have no
// constraints yet: their operations print "to do " and leave the vector as
// it was. The dispatchers refuse a kind code they do not know (a record made
// by Levy_process_create or Levy_diffusion_create has code 0): they print
// " constaints do no exists for thhis kind of process " and return
// UNTREATED_CASE.
#ifndef QUORVEL_COMMON_MATH_LEVY_LEVY_CONSTRAINTS_H
#define QUORVEL_COMMON_MATH_LEVY_LEVY_CONSTRAINTS_H

#include "common/math/levy/levy_process.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "kova/kova_vector.h"

int BS_process_constraints(KovaVect *c, const BS_process *p);
int Merton_process_constraints(KovaVect *c, const Merton_process *p);
int CGMY_process_constraints(KovaVect *c, const CGMY_process *p);
int Temperedstable_process_constraints(KovaVect *c, const Temperedstable_process *p);
int VG_process_constraints(KovaVect *c, const VG_process *p);
int NIG_process_constraints(KovaVect *c, const NIG_process *p);
int Meixner_process_constraints(KovaVect *c, const Meixner_process *p);
int z_distribution_process_constraints(KovaVect *c, const z_distribution_process *p);
// Dispatches on L->type (1..8).
int Levy_process_constraints(KovaVect *c, const Levy_process *L);

int Heston_diffusion_constraints(KovaVect *c, const Heston_diffusion *p);
int Bates_diffusion_constraints(KovaVect *c, const Bates_diffusion *p);
int BNS_diffusion_constraints(KovaVect *c, const BNS_diffusion *p);
int DPS_diffusion_constraints(KovaVect *c, const DPS_diffusion *p);
// The time-changed kinds end with three entries on the Variance Gamma record
// of their clock (nu, theta, sigma); a record without one is refused with
// UNTREATED_CASE.
int CIR_diffusion_constraints(KovaVect *c, const CIR_diffusion *p);
int GammaOU_diffusion_constraints(KovaVect *c, const GammaOU_diffusion *p);
// Dispatches on L->type (1..6).
int Levy_diffusion_constraints(KovaVect *c, const Levy_diffusion *L);

#endif
