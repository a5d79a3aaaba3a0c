/*
 * Solves A x = b by conjugate gradients, BiCGStab or restarted GMRES, with A and the
 * preconditioner given as callbacks that compute y = a * Op(x) + b * y. A solver record owns the
 * work vectors and the iteration counters. A solve checks sizes, resets the counters, turns a copy
 * of b into the residual b - A x, and improves x in place from the caller's starting guess. It
 * returns 0 on convergence, 1 at the iteration limit, and 2 or 3 on a breakdown. A record can be
 * reused for later systems of the same size, but not by two solves at once.
 */
#include "kova/kova_iterative.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kova/kova_matrix_ops.h"
#include "kova/kova_vector_ops.h"

namespace {

const char *const kSolverName = "iterative solver";

// The length comes from src, so dst must have room for that many entries.
void copy_into(KovaVect *dst, const KovaVect *src) {
  if (src->size > 0)
    std::memmove(dst->array, src->array, sizeof(double) * static_cast<std::size_t>(src->size));
}

// ------------------------------------------------------------ records

KovaIterationBase *iteration_base_create(int max_iter, double tol) {
  KovaIterationBase *it = static_cast<KovaIterationBase *>(std::malloc(sizeof(KovaIterationBase)));
  if (it == nullptr) return nullptr;
  kova_object_set_header(&it->object, KOVA_ITERATION_BASE_TYPE, "KovaIterationBase", KOVA_ROOT_TYPE,
                         nullptr, nullptr, nullptr, nullptr);
  it->object.nref = 0;
  it->iteration = 0;
  it->max_iter = max_iter;
  // A norm of 1 makes the residual absolute until iteration_start stores the norm of b.
  it->normb = 1.0;
  it->tol = tol;
  it->resid = 0.0;
  it->info = 0;
  return it;
}

// Start of a solve: the outcome of an earlier solve does not carry over.
void iteration_start(KovaIterationBase *it, double normb) {
  it->iteration = 0;
  it->normb = normb;
  it->resid = 0.0;
  it->info = 0;
}

// Tests the residual relative to b: norm 0.5 with normb 2 gives 0.25, which passes for tol = 0.25.
// normb must not be zero. A NaN residual compares false, so it does not count as converged.
bool converged(KovaIterationBase *it, double norm) {
  it->resid = norm / it->normb;
  return it->resid <= it->tol;
}

// The iteration limit: reported, never fatal.
bool limit_passed(KovaIterationBase *it) {
  // The limit itself still passes: with max_iter = 2, counts 0, 1 and 2 go on and 3 stops. The
  // solvers test convergence first, so a solution reached on the last step is reported as a
  // success.
  if (it->iteration <= it->max_iter) return false;
  it->info = 1;
  std::printf("iterative Solver not converged in last iterations with residu = %f iter = %d \n",
              it->resid, it->iteration);
  return true;
}

// Records the code and hands it back so that a solver can return it directly. x keeps the updates
// made before the breakdown.
int breakdown(KovaIterationBase *it, int code, const char *msg) {
  it->info = code;
  std::fprintf(stderr, "%s in function %s \n", msg, kSolverName);
  return code;
}

void check_sizes(const KovaVect *work, const KovaIterationBase *it, const KovaVect *x,
                 const KovaVect *b) {
  if (work == nullptr || it == nullptr) kova_error_fatal("solver record not created", kSolverName);
  // One work vector stands for all those of length n, since the create functions give them the
  // same size.
  if (x->size != work->size || b->size != work->size)
    kova_error_fatal("vector size differs from the solver size", kSolverName);
}

// Zero right-hand side: x = 0 solves the system exactly.
int zero_rhs(KovaVect *x, KovaIterationBase *it) {
  // The solvers leave through here before their first call to converged, which would otherwise
  // divide by a zero normb.
  kova_vect_set_zero(x);
  it->resid = 0.0;
  return 0;
}

template <class S>
S *solver_record(int type, const char *label, KovaNewFunc ctor) {
  // Zeroed memory makes the vector pointers null, so the free functions can also take apart a
  // record whose creation stopped halfway. The header gets a constructor but no free, copy or
  // clone callback.
  S *s = static_cast<S *>(std::calloc(1, sizeof(S)));
  if (s == nullptr) return nullptr;
  kova_object_set_header(&s->object, type, label, KOVA_ROOT_TYPE, nullptr, ctor, nullptr, nullptr);
  s->object.nref = 0;
  return s;
}

}  // namespace

// Adapts a dense matrix to the callback form; A must point to a KovaMat, as the cast cannot check
// it.
void kova_mat_mult_vect_applied(void *A, const KovaVect *x, double a, double b, KovaVect *y) {
  kova_mat_lAxpby(a, static_cast<const KovaMat *>(A), x, b, y);
}

// ================================================================ CG

KovaCgSolver *kova_cg_solver_new(void) {
  return solver_record<KovaCgSolver>(KOVA_CG_SOLVER_TYPE, "KovaCgSolver",
                                     reinterpret_cast<KovaNewFunc>(&kova_cg_solver_new));
}

KovaCgSolver *kova_cg_solver_create(int n, int max_iter, double tol) {
  KovaCgSolver *s = kova_cg_solver_new();
  if (s == nullptr) return nullptr;
  s->r = kova_vect_create_from_zero(n);
  s->z = kova_vect_create_from_zero(n);
  s->p = kova_vect_create_from_zero(n);
  s->q = kova_vect_create_from_zero(n);
  s->iter = iteration_base_create(max_iter, tol);
  // The free function also sets s to null, so the caller gets either a complete record or nullptr.
  if (!s->r || !s->z || !s->p || !s->q || !s->iter) kova_cg_solver_free(&s);
  return s;
}

void kova_cg_solver_initialisation(KovaCgSolver *solver, const KovaVect *b) {
  // r starts as b because the solve then adds -A x to it, giving the initial residual without a
  // further vector.
  kova_vect_clone(solver->r, b);
  solver->rho = solver->old_rho = solver->beta = solver->alpha = 0.0;
  iteration_start(solver->iter, kova_vect_norm_two(b));
}

// Preconditioned conjugate gradients. The method assumes that the operator and the preconditioner
// are symmetric positive definite; that is not checked, and only a zero or non-finite scalar
// product stops it.
int kova_cg_solver_solve(KovaOperatorFunc matvec, void *matvec_data, KovaOperatorFunc precond,
                         void *precond_data, KovaVect *x, const KovaVect *b, KovaCgSolver *solver) {
  KovaIterationBase *it = solver->iter;
  check_sizes(solver->r, it, x, b);
  kova_cg_solver_initialisation(solver, b);
  if (it->normb == 0.0) return zero_rhs(x, it);
  KovaVect *r = solver->r, *z = solver->z, *p = solver->p, *q = solver->q;
  matvec(matvec_data, x, -1.0, 1.0, r);
  for (;;) {
    // r is updated by recurrence rather than recomputed from x, so this tests the running
    // residual, without the preconditioner.
    if (converged(it, kova_vect_norm_two(r))) return it->info;
    if (limit_passed(it)) return it->info;
    precond(precond_data, r, 1.0, 0.0, z);
    solver->rho = kova_vect_scalar_prod(r, z);
    // rho = <r, M r> vanishing for a non-zero residual: the preconditioner
    // is not positive definite and no search direction can be formed.
    if (solver->rho == 0.0) {
      it->info = 2;
      std::printf(">> Error code %d \n", 2);
      return 2;
    }
    // The first direction is the preconditioned residual itself, as there is no earlier rho to
    // divide by.
    if (it->iteration == 0) {
      solver->beta = 0.0;
      copy_into(p, z);
    } else {
      solver->beta = solver->rho / solver->old_rho;
      // Forms p = z + beta * p, which keeps the new direction conjugate to the previous one with
      // respect to the operator.
      kova_vect_axpby(1.0, z, solver->beta, p);
    }
    matvec(matvec_data, p, 1.0, 0.0, q);
    const double pq = kova_vect_scalar_prod(p, q);
    // pq is the divisor of the step length. A non-finite value is caught here too, before it can
    // spread into x.
    if (pq == 0.0 || !std::isfinite(pq)) {
      it->info = 2;
      std::printf(">> Error code %d \n", 2);
      return 2;
    }
    solver->alpha = solver->rho / pq;
    // x moves by alpha * p and r by -alpha * A p, so r stays equal to b - A x up to rounding
    // without another product.
    kova_vect_axpby(solver->alpha, p, 1.0, x);
    kova_vect_axpby(-solver->alpha, q, 1.0, r);
    solver->old_rho = solver->rho;
    it->iteration++;
  }
}

void kova_cg_solver_free(KovaCgSolver **solver) {
  if (solver == nullptr || *solver == nullptr) return;
  KovaCgSolver *s = *solver;
  kova_vect_free(&s->r);
  kova_vect_free(&s->z);
  kova_vect_free(&s->p);
  kova_vect_free(&s->q);
  std::free(s->iter);
  std::free(s);
  *solver = nullptr;
}

// ================================================================ BiCGStab

KovaBicgSolver *kova_bicg_solver_new(void) {
  return solver_record<KovaBicgSolver>(KOVA_BICG_SOLVER_TYPE, "KovaBicgSolver",
                                       reinterpret_cast<KovaNewFunc>(&kova_bicg_solver_new));
}

KovaBicgSolver *kova_bicg_solver_create(int n, int max_iter, double tol) {
  KovaBicgSolver *s = kova_bicg_solver_new();
  if (s == nullptr) return nullptr;
  KovaVect **vs[] = {&s->p, &s->phat, &s->s, &s->shat, &s->t, &s->v, &s->r, &s->rtilde};
  bool ok = true;
  // The creation stands before && ok, so it runs for every vector even after one has failed.
  for (KovaVect **v : vs) ok = ((*v = kova_vect_create_from_zero(n)) != nullptr) && ok;
  s->iter = iteration_base_create(max_iter, tol);
  if (!ok || s->iter == nullptr) kova_bicg_solver_free(&s);
  return s;
}

void kova_bicg_solver_initialisation(KovaBicgSolver *solver, const KovaVect *b) {
  kova_vect_clone(solver->r, b);
  solver->rho_1 = solver->rho_2 = solver->alpha = solver->beta = solver->omega = 0.0;
  iteration_start(solver->iter, kova_vect_norm_two(b));
}

// Preconditioned BiCGStab, for operators that need not be symmetric. Each pass applies the
// operator and the preconditioner twice, once for the alpha step and once for the omega step that
// smooths the residual.
int kova_bicg_solver_solve(KovaOperatorFunc matvec, void *matvec_data, KovaOperatorFunc precond,
                           void *precond_data, KovaVect *x, const KovaVect *b,
                           KovaBicgSolver *solver) {
  KovaIterationBase *it = solver->iter;
  check_sizes(solver->r, it, x, b);
  kova_bicg_solver_initialisation(solver, b);
  if (it->normb == 0.0) return zero_rhs(x, it);
  KovaBicgSolver *S = solver;
  matvec(matvec_data, x, -1.0, 1.0, S->r);
  // The shadow residual stays fixed at the initial residual for the whole solve; the rho values
  // and alpha are measured against it.
  copy_into(S->rtilde, S->r);
  if (converged(it, kova_vect_norm_two(S->r))) return it->info;
  for (;;) {
    if (limit_passed(it)) return it->info;
    S->rho_1 = kova_vect_scalar_prod(S->rtilde, S->r);
    if (S->rho_1 == 0.0) return breakdown(it, 2, "bicg breakdown #1");
    if (it->iteration != 0) {
      // omega and alpha still hold the values of the previous pass, and beta divides by omega.
      if (S->omega == 0.0) return breakdown(it, 3, "bicg breakdown #2");
      S->beta = (S->rho_1 / S->rho_2) * (S->alpha / S->omega);
      // The two calls together give p = r + beta * (p - omega * v), so v must still be the product
      // from the previous pass.
      kova_vect_axpby(-S->omega, S->v, 1.0, S->p);
      kova_vect_axpby(1.0, S->r, S->beta, S->p);
    } else {
      copy_into(S->p, S->r);
    }
    precond(precond_data, S->p, 1.0, 0.0, S->phat);
    matvec(matvec_data, S->phat, 1.0, 0.0, S->v);
    const double vr = kova_vect_scalar_prod(S->v, S->rtilde);
    if (vr == 0.0) return breakdown(it, 2, "bicg breakdown #1");
    S->alpha = S->rho_1 / vr;
    // The zero factor discards the old s, and the next call adds r, giving s = r - alpha * v.
    kova_vect_axpby(-S->alpha, S->v, 0.0, S->s);
    kova_vect_axpby(1.0, S->r, 1.0, S->s);
    // If the half step is already good enough, x takes only the alpha part. This exit does not
    // count the pass in iteration.
    if (converged(it, kova_vect_norm_two(S->s))) {
      kova_vect_axpby(S->alpha, S->phat, 1.0, x);
      return it->info;
    }
    precond(precond_data, S->s, 1.0, 0.0, S->shat);
    matvec(matvec_data, S->shat, 1.0, 0.0, S->t);
    const double tt = kova_vect_scalar_prod(S->t, S->t);
    if (tt == 0.0) return breakdown(it, 3, "bicg breakdown #2");
    // This omega makes the norm of s - omega * t smallest. For s = (3, 1) and t = (1, 1) it is 4 /
    // 2 = 2, which leaves (1, -1).
    S->omega = kova_vect_scalar_prod(S->t, S->s) / tt;
    kova_vect_axpby(S->omega, S->shat, 1.0, x);
    kova_vect_axpby(S->alpha, S->phat, 1.0, x);
    copy_into(S->r, S->s);
    kova_vect_axpby(-S->omega, S->t, 1.0, S->r);
    // Kept for the next beta; it is nonzero because a zero rho_1 has already ended the solve.
    S->rho_2 = S->rho_1;
    it->iteration++;
    if (converged(it, kova_vect_norm_two(S->r))) return it->info;
  }
}

void kova_bicg_solver_free(KovaBicgSolver **solver) {
  if (solver == nullptr || *solver == nullptr) return;
  KovaBicgSolver *s = *solver;
  KovaVect **vs[] = {&s->p, &s->phat, &s->s, &s->shat, &s->t, &s->v, &s->r, &s->rtilde};
  for (KovaVect **v : vs) kova_vect_free(v);
  std::free(s->iter);
  std::free(s);
  *solver = nullptr;
}

// ================================================================ GMRES

KovaGmresSolver *kova_gmres_solver_new(void) {
  return solver_record<KovaGmresSolver>(KOVA_GMRES_SOLVER_TYPE, "KovaGmresSolver",
                                        reinterpret_cast<KovaNewFunc>(&kova_gmres_solver_new));
}

KovaGmresSolver *kova_gmres_solver_create(int n, int max_iter, int restart, double tol) {
  if (restart < 1) return nullptr;
  KovaGmresSolver *s = kova_gmres_solver_new();
  if (s == nullptr) return nullptr;
  // A cycle of m steps needs m + 1 basis vectors, and V has KOVA_GMRES_MAX_BASIS slots, so a
  // larger restart is silently reduced to fit.
  const int m = restart < KOVA_GMRES_MAX_BASIS - 1 ? restart : KOVA_GMRES_MAX_BASIS - 1;
  s->m = m;
  s->s = kova_vect_create_from_zero(m + 1);
  s->cs = kova_vect_create_from_zero(m + 1);
  s->sn = kova_vect_create_from_zero(m + 1);
  s->w = kova_vect_create_from_zero(n);
  s->r = kova_vect_create_from_zero(n);
  s->H = kova_mat_create_from_zero(m + 1, m);
  bool ok = s->s && s->cs && s->sn && s->w && s->r && s->H;
  for (int k = 0; k <= m; k++) ok = ((s->V[k] = kova_vect_create_from_zero(n)) != nullptr) && ok;
  s->iter = iteration_base_create(max_iter, tol);
  s->inner_iter = iteration_base_create(m, tol);
  if (!ok || s->iter == nullptr || s->inner_iter == nullptr) kova_gmres_solver_free(&s);
  return s;
}

void kova_gmres_solver_initialisation(KovaGmresSolver *solver, const KovaVect *b) {
  kova_vect_clone(solver->r, b);
  kova_mat_set_zero(solver->H);
  solver->beta = 0.0;
  // Both iteration records are scaled by the norm of b, so the estimate within a cycle and the
  // residual between cycles are compared on the same scale.
  const double normb = std::fabs(kova_vect_norm_two(b));
  iteration_start(solver->iter, normb);
  iteration_start(solver->inner_iter, normb);
}

// GMRES with the preconditioner applied from the left. Each cycle builds up to m orthonormal
// vectors, reduces a small least-squares problem as it goes, then corrects x and restarts from the
// new residual.
int kova_gmres_solver_solve(KovaOperatorFunc matvec, void *matvec_data, KovaOperatorFunc precond,
                            void *precond_data, KovaVect *x, const KovaVect *b,
                            KovaGmresSolver *solver) {
  KovaGmresSolver *G = solver;
  KovaIterationBase *it = G->iter, *inner = G->inner_iter;
  check_sizes(G->r, it, x, b);
  if (inner == nullptr) kova_error_fatal("solver record not created", kSolverName);
  kova_gmres_solver_initialisation(G, b);
  if (it->normb == 0.0) return zero_rhs(x, it);
  const int m = G->m;
  KovaMat *H = G->H;
  double *s = G->s->array, *cs = G->cs->array, *sn = G->sn->array;
  // H is row-major with m columns; column i holds the coefficients of step i.
  auto h = [H](int i, int j) -> double & { return H->array[i * H->n + j]; };

  matvec(matvec_data, x, -1.0, 1.0, G->r);
  precond(precond_data, G->r, 1.0, 0.0, G->w);
  // beta is the norm of the preconditioned residual, and this is what the outer tests compare with
  // tol.
  G->beta = kova_vect_norm_two(G->w);
  if (converged(it, G->beta)) return it->info;
  if (limit_passed(it)) return it->info;
  for (;;) {
    // The residual was not small enough to stop, so for a tol of zero or more beta is nonzero and
    // the division is defined.
    kova_vect_axpby(1.0 / G->beta, G->w, 0.0, G->V[0]);
    for (int k = 0; k <= m; k++) s[k] = 0.0;
    // In the new basis the starting residual is beta times the first vector, so the small
    // right-hand side is (beta, 0, ..., 0).
    s[0] = G->beta;
    inner->iteration = 0;
    int i = 0;
    for (;; i++) {
      matvec(matvec_data, G->V[i], 1.0, 0.0, G->r);
      precond(precond_data, G->r, 1.0, 0.0, G->w);
      // Modified Gram-Schmidt: each component is removed from w before the next product is taken,
      // which loses less orthogonality to rounding than projecting the original w.
      for (int j = 0; j <= i; j++) {
        h(j, i) = kova_vect_scalar_prod(G->w, G->V[j]);
        kova_vect_axpby(-h(j, i), G->V[j], 1.0, G->w);
      }
      const double hnext = kova_vect_norm_two(G->w);
      h(i + 1, i) = hnext;
      // A zero norm means the Krylov space is invariant: the cycle's
      // solution is exact and no further basis vector exists.
      if (hnext != 0.0)
        kova_vect_axpby(1.0 / hnext, G->w, 0.0, G->V[i + 1]);
      else
        kova_vect_set_zero(G->V[i + 1]);
      // The new column must go through the earlier rotations in their order before its own is
      // chosen. t keeps the new upper value aside because the second line still needs the old one.
      for (int k = 0; k < i; k++) {
        const double t = cs[k] * h(k, i) + sn[k] * h(k + 1, i);
        h(k + 1, i) = -sn[k] * h(k, i) + cs[k] * h(k + 1, i);
        h(k, i) = t;
      }
      const double h1 = h(i, i), h2 = h(i + 1, i);
      if (h2 == 0.0) {
        cs[i] = 1.0;
        sn[i] = 0.0;
      } else if (std::fabs(h2) > std::fabs(h1)) {
        // Dividing by the larger entry keeps tau at most 1 in size, so its square cannot overflow.
        // For h1 = 3 and h2 = 4, tau is 0.75, sn 0.8 and cs 0.6; the diagonal becomes 5 and the
        // entry below it 0.
        const double tau = h1 / h2;
        sn[i] = 1.0 / std::sqrt(1.0 + tau * tau);
        cs[i] = tau * sn[i];
      } else {
        const double tau = h2 / h1;
        cs[i] = 1.0 / std::sqrt(1.0 + tau * tau);
        sn[i] = tau * cs[i];
      }
      h(i, i) = cs[i] * h1 + sn[i] * h2;
      h(i + 1, i) = cs[i] * h2 - sn[i] * h1;
      const double si = s[i], si1 = s[i + 1];
      s[i] = cs[i] * si + sn[i] * si1;
      // The size of s[i + 1] is now the least-squares residual norm, known without forming x. With
      // beta = 10 and the rotation (0.6, 0.8), s becomes (6, -8).
      s[i + 1] = cs[i] * si1 - sn[i] * si;
      it->iteration++;
      inner->iteration++;
      // A zero diagonal after the rotation: the preconditioned operator is
      // singular on the Krylov space and the small system has no solution.
      if (h(i, i) == 0.0) return breakdown(it, 2, "gmres breakdown");
      // The break leaves i at the last finished column, which the back substitution starts from.
      // Convergence stands first so that the inner residual is refreshed on each step.
      if (converged(inner, std::fabs(s[i + 1])) || i + 1 >= m || hnext == 0.0) break;
    }
    // Solves the triangular system in place, last unknown first. With rows (2, 1) and (0, 4) and s
    // = (4, 8), s[1] becomes 2, s[0] drops to 2, and the division gives 1.
    for (int l = i; l >= 0; l--) {
      s[l] /= h(l, l);
      for (int j = 0; j < l; j++) s[j] -= h(j, l) * s[l];
    }
    for (int j = 0; j <= i; j++) kova_vect_axpby(s[j], G->V[j], 1.0, x);
    // The residual is rebuilt from x instead of trusting the estimate in s, so rounding within a
    // cycle cannot produce a false success.
    matvec(matvec_data, x, 1.0, 0.0, G->r);
    kova_vect_axpby(1.0, b, -1.0, G->r);
    precond(precond_data, G->r, 1.0, 0.0, G->w);
    G->beta = kova_vect_norm_two(G->w);
    if (converged(it, G->beta)) return it->info;
    // The limit is tested only between cycles, so the count can exceed max_iter by up to a cycle:
    // with max_iter = 40 and full cycles of 30, the solve stops at 60.
    if (limit_passed(it)) return it->info;
  }
}

void kova_gmres_solver_free(KovaGmresSolver **solver) {
  if (solver == nullptr || *solver == nullptr) return;
  KovaGmresSolver *s = *solver;
  kova_vect_free(&s->s);
  kova_vect_free(&s->cs);
  kova_vect_free(&s->sn);
  kova_vect_free(&s->w);
  kova_vect_free(&s->r);
  kova_mat_free(&s->H);
  // Slots beyond m were never filled and are still null from the zeroed allocation.
  for (int k = 0; k < KOVA_GMRES_MAX_BASIS; k++) kova_vect_free(&s->V[k]);
  std::free(s->iter);
  std::free(s->inner_iter);
  std::free(s);
  *solver = nullptr;
}

// ================================================================ dense adapters

int kova_mat_cg_solver_solve(const KovaMat *A, const KovaMat *P, KovaVect *x, const KovaVect *b,
                             KovaCgSolver *solver) {
  // P is applied by multiplication, so it must already approximate the inverse of A; no system
  // with P is solved. The const_cast only fits the void pointer of the callback, which restores
  // const before use.
  return kova_cg_solver_solve(&kova_mat_mult_vect_applied, const_cast<KovaMat *>(A),
                              &kova_mat_mult_vect_applied, const_cast<KovaMat *>(P), x, b, solver);
}

int kova_mat_bicg_solver_solve(const KovaMat *A, const KovaMat *P, KovaVect *x, const KovaVect *b,
                               KovaBicgSolver *solver) {
  return kova_bicg_solver_solve(&kova_mat_mult_vect_applied, const_cast<KovaMat *>(A),
                                &kova_mat_mult_vect_applied, const_cast<KovaMat *>(P), x, b,
                                solver);
}

int kova_mat_gmres_solver_solve(const KovaMat *A, const KovaMat *P, KovaVect *x, const KovaVect *b,
                                KovaGmresSolver *solver) {
  return kova_gmres_solver_solve(&kova_mat_mult_vect_applied, const_cast<KovaMat *>(A),
                                 &kova_mat_mult_vect_applied, const_cast<KovaMat *>(P), x, b,
                                 solver);
}
