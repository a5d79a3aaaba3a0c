// Regression bases: finite ordered families of real functions of several
// variables, used by the regression Monte Carlo methods.
//
// A basis holds tensor functions, each the product over the variates of a
// one-dimensional family member whose degree is read from an integer
// exponent tensor, followed by extra functions of the whole point. Functions
// are numbered 0 .. len_T - 1 for the tensor rows, then len_T + k for extra
// function k; coefficient vectors follow that numbering.
//
// The one-dimensional families live in a process-wide registry created on
// first use with the built-in families Canonical (0), Hermite (1) and
// Tchebychev (2). The registry is not locked: registration and the first
// kova_basis_new must not run concurrently with other basis operations.
#ifndef KOVA_BASIS_H
#define KOVA_BASIS_H

#include "kova/kova_func.h"
#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_sparse.h"
#include "kova/kova_vector.h"

// Value (or first or second derivative) at x of the family member of degree n.
typedef double (*KovaBasisFamilyFunc)(double x, int n);

typedef struct _KovaBasis {
  KovaObject object;
  int id;                   // family identifier, an index into KovaBasisTypeTab
  const char *label;        // family label, borrowed from the registry; "" when empty
  int nb_variates;          // number of variates (columns of T)
  int nb_func;              // len_T + len_func_list
  KovaMatInt *T;            // exponent tensor, len_T x nb_variates; owned
  KovaSpMatInt *SpT;        // T in compressed-row form (non-zero degrees only); owned
  int len_T;                // number of tensor functions
  KovaBasisFamilyFunc f;    // family value
  KovaBasisFamilyFunc Df;   // first derivative (may be null)
  KovaBasisFamilyFunc D2f;  // second derivative (may be null)
  int isreduced;            // 1 when arguments are centred and scaled
  double *center;           // nb_variates centres, allocated exactly when isreduced
  double *scale;            // nb_variates scale factors, allocated exactly when isreduced
  KovaFuncRnR *func_list;   // extra functions, held by value; owned
  int len_func_list;        // number of extra functions
} KovaBasis;

// An entry of the family registry.
typedef struct _KovaBasisType {
  int id;
  const char *label;  // not copied: must live as long as the process
  KovaBasisFamilyFunc f;
  KovaBasisFamilyFunc Df;
  KovaBasisFamilyFunc D2f;
} KovaBasisType;

// The registry: an array of kova_basis_type_tab_length entries (10 at start,
// doubled when full), of which the first kova_basis_type_next are in use.
// Null until first used.
extern KovaBasisType *KovaBasisTypeTab;
extern int kova_basis_type_tab_length;
extern int kova_basis_type_next;

// Built-in families. Degrees are non-negative; no argument is checked.
double CanonicalD1(double x, int n);
double DCanonicalD1(double x, int n);
double D2CanonicalD1(double x, int n);
double HermiteD1(double x, int n);
double DHermiteD1(double x, int n);
double D2HermiteD1(double x, int n);
double TchebychevD1(double x, int n);
double DTchebychevD1(double x, int n);
double D2TchebychevD1(double x, int n);

// ---- Record and registry -----------------------------------------------------

// New empty basis (no tensor, label ""); creates the registry when needed.
// Null when memory runs out.
KovaBasis *kova_basis_new(void);
// Releases everything the basis owns, then the record; *B becomes null.
void kova_basis_free(KovaBasis **B);
// dst becomes an independent copy of src.
void kova_basis_clone(KovaBasis *dst, const KovaBasis *src);
KovaBasis *kova_basis_copy(const KovaBasis *src);
// Appends a family and returns its identifier (3 for the first one a program
// registers); -1 when the registry cannot be created or grown.
int kova_basis_type_register(const char *label, KovaBasisFamilyFunc f, KovaBasisFamilyFunc Df,
                             KovaBasisFamilyFunc D2f);

// ---- Tensor construction -----------------------------------------------------
//
// index is a registered family identifier. The constructors return null when
// memory runs out, when index is not a registered family or when the sizes
// describe no function (nb_variates < 1 for kova_basis_create, nb_func < 1,
// a negative or non-finite degree). The total- and product-degree builders
// abort with a message on the standard output when nb_variates < 1.

// Installs T (ownership passes to B) with the family index; drops the
// reduction and the extra functions.
void kova_basis_set_from_tensor(KovaBasis *B, int index, KovaMatInt *T);
KovaBasis *kova_basis_create_from_tensor(int index, KovaMatInt *T);
// The first nb_func multi-indices in graded reverse lexicographic order.
KovaBasis *kova_basis_create(int index, int nb_func, int nb_variates);
// Every multi-index of total degree at most degree.
KovaBasis *kova_basis_create_from_degree(int index, int degree, int nb_variates);
// Every multi-index of product degree (product of max(t_j, 1)) at most degree.
KovaBasis *kova_basis_create_from_prod_degree(int index, int degree, int nb_variates);
// Every multi-index with sum of t_j^q at most degree^q (hyperbolic cross).
KovaBasis *kova_basis_create_from_hyperbolic_degree(int index, double degree, double q,
                                                    int nb_variates);
// Appends d (nb_variates degrees) as the last tensor function; a vector of
// another size leaves B unchanged.
void kova_basis_add_elt(KovaBasis *B, const KovaVectInt *d);
// Removes tensor function i (0 <= i < len_T).
void kova_basis_del_elt_i(KovaBasis *B, int i);
// Removes the first tensor function whose degrees equal d; nothing when none.
void kova_basis_del_elt(KovaBasis *B, const KovaVectInt *d);

// ---- Reduction and extra functions ------------------------------------------

// Maps [xmin_j, xmax_j] onto [-1, 1]: center (xmin + xmax)/2, scale 2/(xmax - xmin).
void kova_basis_set_domain(KovaBasis *B, const KovaVect *xmin, const KovaVect *xmax);
// center_j = center[j], scale_j = 1/width[j].
void kova_basis_set_reduced(KovaBasis *B, const KovaVect *center, const KovaVect *width);
// Appends a copy of *func as function nb_func (its params must stay valid).
void kova_basis_add_function(KovaBasis *B, const KovaFuncRnR *func);

// ---- Evaluation --------------------------------------------------------------
//
// x holds nb_variates doubles. Derivatives exist for tensor functions only.
// An index outside the basis, or a coefficient vector longer than the
// functions it may address (nb_func for values, len_T for derivatives),
// gives NaN.

double kova_basis_i(const KovaBasis *B, const double *x, int i);
double kova_basis_ik(const KovaBasis *B, const double *x, int i, int k);
double kova_basis_i_D(const KovaBasis *B, const double *x, int i, int j);
double kova_basis_i_D2(const KovaBasis *B, const double *x, int i, int j1, int j2);
double kova_basis_eval(const KovaBasis *B, const KovaVect *coef, const double *x);
double kova_basis_eval_D(const KovaBasis *B, const KovaVect *coef, const double *x, int j);
double kova_basis_eval_D2(const KovaBasis *B, const KovaVect *coef, const double *x, int j1,
                          int j2);
// Value, gradient (resized to nb_variates) and Hessian (nb_variates square).
void kova_basis_eval_derivs(const KovaBasis *B, const KovaVect *coef, const double *x, double *val,
                            KovaVect *grad, KovaMat *hes);

double kova_basis_i_vect(const KovaBasis *B, const KovaVect *x, int i);
double kova_basis_ik_vect(const KovaBasis *B, const KovaVect *x, int i, int k);
double kova_basis_i_D_vect(const KovaBasis *B, const KovaVect *x, int i, int j);
double kova_basis_i_D2_vect(const KovaBasis *B, const KovaVect *x, int i, int j1, int j2);
double kova_basis_eval_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x);
double kova_basis_eval_D_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x, int j);
double kova_basis_eval_D2_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x, int j1,
                               int j2);
void kova_basis_eval_derivs_vect(const KovaBasis *B, const KovaVect *coef, const KovaVect *x,
                                 double *val, KovaVect *grad, KovaMat *hes);

// ---- Fitting and printing ----------------------------------------------------

// Least-squares coefficients (nb_func of them, into coef) of the expansion of
// y in the functions of B at the points of the rows of x, through the normal
// equations; the minimum-norm solution when they are singular. 0 on success;
// 1 when the shapes do not match (x with fewer rows than y has entries or
// fewer columns than nb_variates, coef a view of another size), when the
// least-squares solve fails or when its solution is not finite (non-finite
// data); after a failed solve every coefficient is NaN.
int kova_basis_fit_ls(const KovaBasis *B, KovaVect *coef, const KovaMat *x, const KovaVect *y);
void kova_basis_print(const KovaBasis *B);

#endif
