// The sparse iterative solver library in one include: error state and
// termination control, vectors, sparse matrices, their operations,
// preconditioners, eigenvalue estimates and the iterative solvers.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SPARSE_SOLVERS_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SPARSE_SOLVERS_H

#include "common/math/highdim_solver/eigenvalues.h"
#include "common/math/highdim_solver/error_state.h"
#include "common/math/highdim_solver/iterative_solvers.h"
#include "common/math/highdim_solver/preconditioners.h"
#include "common/math/highdim_solver/solver_operations.h"
#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/highdim_solver/sparse_matrix.h"

#endif
