// Krylov solvers for A x = b with the operator given by a callback: the
// preconditioned conjugate gradient (symmetric positive definite A), the
// preconditioned BiCGStab and the left-preconditioned restarted GMRES.
//
// A solver record is created once for a size n, an iteration limit and a
// tolerance on the relative residual; it holds every work vector, so a solve
// allocates nothing. x is both the starting guess and the result; b is not
// modified. A solve returns 0 when the relative residual reached the
// tolerance, 1 when the iteration limit was passed, 2 or 3 on a breakdown;
// the same code is left in the iteration record's info. A zero right-hand
// side gives x = 0 at once. No outcome ends the process.
#ifndef KOVA_ITERATIVE_H
#define KOVA_ITERATIVE_H

#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

// Operator callback: computes y := a * Op(x) + b * y, Op being the matrix or
// the preconditioner (an approximate inverse) that data describes. The
// solvers call it with (a, b) = (-1, 1) and (1, 0); with b = 0 the old
// contents of y must not matter.
typedef void (*KovaOperatorFunc)(void *data, const KovaVect *x, double a, double b, KovaVect *y);

typedef struct _KovaIterationBase {
  KovaObject object;
  int iteration;  // iterations done in the current solve
  int max_iter;   // iteration limit
  double normb;   // norm of b in the current solve (1 at creation)
  double tol;     // tolerance on the relative residual
  double resid;   // last relative residual computed
  int info;       // 0 converged, 1 limit passed, 2 breakdown, 3 BiCGStab's zero omega
} KovaIterationBase;

typedef struct _KovaCgSolver {
  KovaObject object;
  KovaVect *r;
  KovaVect *z;
  KovaVect *p;
  KovaVect *q;
  double rho;
  double old_rho;
  double beta;
  double alpha;
  KovaIterationBase *iter;
} KovaCgSolver;

typedef struct _KovaBicgSolver {
  KovaObject object;
  double rho_1;
  double rho_2;
  double alpha;
  double beta;
  double omega;
  KovaVect *p;
  KovaVect *phat;
  KovaVect *s;
  KovaVect *shat;
  KovaVect *t;
  KovaVect *v;
  KovaVect *r;
  KovaVect *rtilde;
  KovaIterationBase *iter;
} KovaBicgSolver;

#define KOVA_GMRES_MAX_BASIS 50

typedef struct _KovaGmresSolver {
  KovaObject object;
  int m;        // restart length, 1 .. 49
  double beta;  // norm of the current preconditioned residual
  KovaVect *s;
  KovaVect *cs;
  KovaVect *sn;
  KovaVect *w;
  KovaVect *r;
  KovaMat *H;  // (m + 1) x m Hessenberg matrix
  KovaVect *V[KOVA_GMRES_MAX_BASIS];
  KovaIterationBase *iter;
  KovaIterationBase *inner_iter;
} KovaGmresSolver;

// Creating operations return null when any allocation fails.
KovaCgSolver *kova_cg_solver_new(void);
KovaCgSolver *kova_cg_solver_create(int n, int max_iter, double tol);
void kova_cg_solver_initialisation(KovaCgSolver *solver, const KovaVect *b);
int kova_cg_solver_solve(KovaOperatorFunc matvec, void *matvec_data, KovaOperatorFunc precond,
                         void *precond_data, KovaVect *x, const KovaVect *b, KovaCgSolver *solver);
void kova_cg_solver_free(KovaCgSolver **solver);

KovaBicgSolver *kova_bicg_solver_new(void);
KovaBicgSolver *kova_bicg_solver_create(int n, int max_iter, double tol);
void kova_bicg_solver_initialisation(KovaBicgSolver *solver, const KovaVect *b);
int kova_bicg_solver_solve(KovaOperatorFunc matvec, void *matvec_data, KovaOperatorFunc precond,
                           void *precond_data, KovaVect *x, const KovaVect *b,
                           KovaBicgSolver *solver);
void kova_bicg_solver_free(KovaBicgSolver **solver);

KovaGmresSolver *kova_gmres_solver_new(void);
// restart is capped at 49; a restart below 1 is refused (null).
KovaGmresSolver *kova_gmres_solver_create(int n, int max_iter, int restart, double tol);
void kova_gmres_solver_initialisation(KovaGmresSolver *solver, const KovaVect *b);
int kova_gmres_solver_solve(KovaOperatorFunc matvec, void *matvec_data, KovaOperatorFunc precond,
                            void *precond_data, KovaVect *x, const KovaVect *b,
                            KovaGmresSolver *solver);
void kova_gmres_solver_free(KovaGmresSolver **solver);

// Solves with a dense operator A and a dense approximate inverse P.
int kova_mat_cg_solver_solve(const KovaMat *A, const KovaMat *P, KovaVect *x, const KovaVect *b,
                             KovaCgSolver *solver);
int kova_mat_bicg_solver_solve(const KovaMat *A, const KovaMat *P, KovaVect *x, const KovaVect *b,
                               KovaBicgSolver *solver);
int kova_mat_gmres_solver_solve(const KovaMat *A, const KovaMat *P, KovaVect *x, const KovaVect *b,
                                KovaGmresSolver *solver);
// Operator callback over a KovaMat (data): y := a A x + b y, y resized to A's rows.
void kova_mat_mult_vect_applied(void *A, const KovaVect *x, double a, double b, KovaVect *y);

#endif
