// Common header of every numerical object, type identifiers, the message
// switch, the soft and fatal error forms and the shared scalar tools.
#ifndef KOVA_OBJECT_H
#define KOVA_OBJECT_H

// Type identifiers of the numerical objects. A family's own id denotes its
// generic object; id 1 is the root and is carried by no object.
enum KovaObjectType {
  KOVA_ROOT_TYPE = 1,
  KOVA_VECT_OBJECT_TYPE = 2,
  KOVA_VECT_COMPACT_TYPE = 3,
  KOVA_VECT_TYPE = 4,
  KOVA_VECT_INT_TYPE = 5,
  KOVA_VECT_COMPLEX_TYPE = 6,
  KOVA_MAT_OBJECT_TYPE = 7,
  KOVA_MAT_TYPE = 8,
  KOVA_MAT_INT_TYPE = 9,
  KOVA_MAT_COMPLEX_TYPE = 10,
  KOVA_TRIDIAG_MAT_OBJECT_TYPE = 11,
  KOVA_TRIDIAG_MAT_TYPE = 12,
  KOVA_TRIDIAG_MAT_LU_OBJECT_TYPE = 13,
  KOVA_TRIDIAG_MAT_LU_TYPE = 14,
  KOVA_BAND_MAT_OBJECT_TYPE = 15,
  KOVA_BAND_MAT_TYPE = 16,
  KOVA_HMAT_OBJECT_TYPE = 17,
  KOVA_HMAT_TYPE = 18,
  KOVA_HMAT_INT_TYPE = 19,
  KOVA_HMAT_COMPLEX_TYPE = 20,
  KOVA_SP_MAT_OBJECT_TYPE = 21,
  KOVA_SP_MAT_TYPE = 22,
  KOVA_SP_MAT_INT_TYPE = 23,
  KOVA_SP_MAT_COMPLEX_TYPE = 24,
  KOVA_LIST_TYPE = 25,
  KOVA_ARRAY_TYPE = 26,
  KOVA_BASIS_TYPE = 27,
  KOVA_RNG_TYPE = 28,
  KOVA_ITERATION_BASE_TYPE = 29,
  KOVA_CG_SOLVER_TYPE = 30,
  KOVA_BICG_SOLVER_TYPE = 31,
  KOVA_GMRES_SOLVER_TYPE = 32
};

// Labels of the types whose records live outside the container modules
// (the random generator and the regression basis).
#define KOVA_BASIS_LABEL "KovaBasis"
#define KOVA_RNG_LABEL "KovaRng"

struct _KovaObject;
typedef struct _KovaObject KovaObject;

// The header's operation slots. Each concrete type stores its own functions
// here, cast to these generic shapes: destroy receives the address of an
// object pointer (a KovaVect ** passed as void *, say), clone a destination
// then a source.
typedef void (*KovaDestroyFunc)(void *address_of_obj);
typedef KovaObject *(*KovaNewFunc)(void);
typedef KovaObject *(*KovaCopyFunc)(const void *obj);
typedef void (*KovaCloneFunc)(void *dst, const void *src);

struct _KovaObject {
  int type;
  const char *label;
  int parent_type;
  int nref;
  KovaDestroyFunc destroy;
  KovaNewFunc constructor;
  KovaCopyFunc copy;
  KovaCloneFunc clone;
};

// Fills every header field; nref is left to the caller.
void kova_object_set_header(KovaObject *obj, int type, const char *label, int parent_type,
                            KovaDestroyFunc destroy, KovaNewFunc constructor, KovaCopyFunc copy,
                            KovaCloneFunc clone);

// Message switch: off at start, only outside callers turn it on.
void kova_message_on(void);
void kova_message_off(void);
int kova_message_is_on(void);

// Soft error: "%s in function %s \n" on stderr when the switch is on; returns 1.
int kova_error_soft(const char *msg, const char *func);
// Fatal error: the same line on stderr whatever the switch says, then abort.
[[noreturn]] void kova_error_fatal(const char *msg, const char *func);
// Generic resize of an unknown element type: "Unknown type in <func>." and a
// newline on stdout when the switch is on; returns 1.
int kova_error_unknown_type(const char *func);

// Scalar tools.
int kova_itrunc(double x);
long kova_ltrunc(double x);
double kova_trunc(double x);
double kova_pow_i(double x, int n);
int kova_isequal(double x, double y, double err);
int kova_isequal_abs(double x, double y, double abserr);
int kova_isequal_rel(double x, double y, double relerr);
double kova_nan(void);
double kova_posinf(void);
double kova_neginf(void);
int kova_isfinite(double x);
int kova_isnan(double x);
int kova_isinf(double x);

#endif
