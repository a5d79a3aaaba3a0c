// The run parameters that the single- and double-barrier Monte Carlo methods
// read alike: paths, generator, time steps, delta increment and confidence
// at the positions of bs1d_barrier_mc.h in every method's list, and their
// read and refusal in one place.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_BARRIER_MC_RUN_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_BARRIER_MC_RUN_H

#include "common/error_msg.h"
#include "common/param_binder.h"
#include "mod/BS1D/bs1d_barrier_mc.h"

// Their slots. The labels differ between the methods' lists ("N iterations"
// or "Iterations", "TimeStepNumber M" or "TimeStepNumber", the generator's
// note): each list checks its storage with bs1d_barrier_mc_list_fits.
inline constexpr QuorvelParam<long> kBmcIterations{BMC_ITERATIONS, nullptr};
inline constexpr QuorvelParam<int> kBmcGenerator{BMC_GENERATOR, nullptr};
inline constexpr QuorvelParam<int> kBmcSteps{BMC_STEPS, nullptr};
inline constexpr QuorvelParam<double> kBmcIncrement{BMC_INCREMENT, nullptr};
inline constexpr QuorvelParam<double> kBmcConfidence{BMC_CONFIDENCE, nullptr};

// Whether a method's list stores these five entries where the slots read them.
consteval bool bs1d_barrier_mc_list_fits(const QuorvelVarList &list) {
  return list.n > BMC_CONFIDENCE && QuorvelValueField<long>::holds(list.v[BMC_ITERATIONS].Vtype) &&
         QuorvelValueField<int>::holds(list.v[BMC_GENERATOR].Vtype) &&
         QuorvelValueField<int>::holds(list.v[BMC_STEPS].Vtype) &&
         QuorvelValueField<double>::holds(list.v[BMC_INCREMENT].Vtype) &&
         QuorvelValueField<double>::holds(list.v[BMC_CONFIDENCE].Vtype);
}

struct Bs1dBarrierMcRun {
  long N;
  int M, gen;
  double inc, confidence;
};

// Reads the run parameters of met and refuses those the methods cannot use.
// Returns 0, or COMPUTATION_FAILED after a message.
inline int bs1d_barrier_mc_read_run(const PricingMethod *met, Bs1dBarrierMcRun *run) {
  run->N = kBmcIterations(met->Par);
  run->gen = kBmcGenerator(met->Par);
  run->M = kBmcSteps(met->Par);
  run->inc = kBmcIncrement(met->Par);
  run->confidence = kBmcConfidence(met->Par);
  const int status = bs1d_barrier_mc_refuse(run->N, run->gen, run->inc, run->confidence);
  if (status != 0) return status;  // reason printed by the callee
  if (run->M < 1) {
    Fprintf(0, "TimeStepNumber must be positive, untreated case\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

#endif
