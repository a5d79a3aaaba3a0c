// Starting a method's random generator with a reason on failure.
#ifndef QUORVEL_COMMON_MATH_MC_PATHS_RAND_START_H
#define QUORVEL_COMMON_MATH_MC_PATHS_RAND_START_H

#include "common/error_msg.h"
#include "kova/kova_rand.h"

// Starts generator gen for dim coordinates a draw: 0, or after a line that
// names the method, the generator and the dimension, COMPUTATION_FAILED (no
// such generator, or a quasi-random sequence that holds fewer coordinates).
inline int quorvel_rand_start(const char *method, int gen, int dim, long samples) {
  if (kova_rand_init(gen, dim, samples) == 0) return QUORVEL_OK;
  Fprintf(0, "%s: the random generator %d cannot be started for %d coordinates a draw\n", method,
          gen, dim);
  return COMPUTATION_FAILED;
}

#endif
