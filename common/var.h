// Typed parameters (VAR): the record, its type codes, the per-code tables,
// value checks, enumeration tables, printing of one parameter, and the
// release and deep copy of parameter storage.
#ifndef QUORVEL_COMMON_VAR_H
#define QUORVEL_COMMON_VAR_H

#include <cstdint>

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

struct Planning;
struct Model;
struct Option;
struct PricingMethod;
struct DynamicTest;
struct NumFunc_1;
struct NumFunc_2;
struct NumFunc_nd;
struct QuorvelEnum;
struct VAR;

// Type codes of VAR. 16, 17 and 23 are not assigned.
enum QuorvelVarType {
  QUORVEL_NULLTYPE = 0,
  QUORVEL_INTEGERTYPE = 1,
  QUORVEL_REALTYPE = 2,
  QUORVEL_COUNTTYPE = 3,
  QUORVEL_NONNEGTYPE = 4,
  QUORVEL_DATETYPE = 5,
  QUORVEL_UNITRANGETYPE = 6,
  QUORVEL_BOOLTYPE = 7,
  QUORVEL_PADETYPE = 8,
  QUORVEL_ONETOTWOTYPE = 9,
  QUORVEL_ATLEASTTWOTYPE = 10,
  QUORVEL_ONETOTHREETYPE = 11,
  QUORVEL_ONEORTWOTYPE = 12,
  QUORVEL_POSITIVETYPE = 13,
  QUORVEL_HALFTOONETYPE = 14,
  QUORVEL_UPTOHALFTYPE = 15,
  QUORVEL_ONETOFOURTYPE = 18,
  QUORVEL_PLUSMINUSONETYPE = 19,
  QUORVEL_POSINTTYPE = 20,
  QUORVEL_ABOVEONETYPE = 21,
  QUORVEL_ZEROTOTWOTYPE = 22,
  QUORVEL_FILETYPE = 24,
  QUORVEL_ENUMTYPE = 25,
  QUORVEL_ONETOTHIRTYTYPE = 26,
  QUORVEL_NEGATIVETYPE = 27,
  QUORVEL_ABOVETWOTYPE = 28,
  QUORVEL_PAYOFF1TYPE = 29,
  QUORVEL_PAYOFF2TYPE = 30,
  QUORVEL_PAYOFFNDTYPE = 31,
  QUORVEL_VARLISTTYPE = 32,
  QUORVEL_VECTORTYPE = 33,
  QUORVEL_INTVECTORTYPE = 34,
  QUORVEL_MATRIXTYPE = 35
};

// Storage kinds (entries of true_typeV). Compound codes 29..32 have none (0).
enum QuorvelStorageKind {
  QUORVEL_STORE_NONE = 0,
  QUORVEL_STORE_INT = 1,
  QUORVEL_STORE_DOUBLE = 2,
  QUORVEL_STORE_LONG = 3,
  QUORVEL_STORE_PATH = 24,
  QUORVEL_STORE_ENUM = 25,
  QUORVEL_STORE_VECT = 33,
  QUORVEL_STORE_INTVECT = 34,
  QUORVEL_STORE_MAT = 35
};

// Iteration states of Viterable (0..255: iterated over that Planning slot;
// 256 + k: a later method's parameter that inherits slot k).
enum QuorvelIterState {
  QUORVEL_HIDDEN = -3,
  QUORVEL_FIXED = -2,
  QUORVEL_ITERABLE = -1,
  QUORVEL_INHERITED = 256
};

// Size of the path buffer of a code-24 parameter.
constexpr int QUORVEL_PATH_SIZE = 1024;

// The 8-byte value of a VAR, read according to the storage kind of its code.
union VarValue {
  int V_INT;                 // kinds 1 (int) and 25 (enumeration key)
  double V_DOUBLE;           // kind 2
  long V_LONG;               // kind 3
  char *V_FILENAME;          // kind 24: path buffer owned by the parameter
  NumFunc_1 *V_NUMFUNC_1;    // code 29
  NumFunc_2 *V_NUMFUNC_2;    // code 30
  NumFunc_nd *V_NUMFUNC_ND;  // code 31
  VAR *V_VARLIST;            // code 32: nested list ending at code 0
  KovaVect *V_VECT;          // code 33
  KovaVectInt *V_INTVECT;    // code 34
  KovaMat *V_MAT;            // code 35
};
static_assert(sizeof(VarValue) == 8, "a VAR value is 8 bytes");

// Called with the owner's parameter array after a parameter was entered.
typedef void (*VarSetter)(VAR *params);

struct VAR {
  const char *Vname;
  int Vtype;
  VarValue Vvalue;
  QuorvelEnum *Venum;
  int Viterable;
  int Vreadonly;
  VarSetter Vsetter;
};

struct QuorvelEnumMember {
  const char *label;  // null ends a member array
  int key;
  int nvar;  // 0..2 extra parameters
  VAR Par[2];
};

struct QuorvelEnum {
  std::int64_t size;  // sizeof(QuorvelEnumMember)
  QuorvelEnumMember *members;
  const char *label;
};

// Per-code tables, built by InitVar (900, 40 and 900 entries), freed by ExitVar.
extern const char **formatV;
extern int *true_typeV;
extern const char **error_msgV;

int InitVar(void);
void ExitVar(void);

// Storage kind of a code, independent of InitVar (0 for compound, unset or
// out-of-range codes).
int quorvel_storage_kind(int code);
// The same at compile time, for the record builders that check the field
// they write against the code they are given.
constexpr int quorvel_code_storage(int code) {
  switch (code) {
    case QUORVEL_NULLTYPE:
    case QUORVEL_INTEGERTYPE:
    case QUORVEL_BOOLTYPE:
    case QUORVEL_PADETYPE:
    case QUORVEL_ATLEASTTWOTYPE:
    case QUORVEL_ONETOTHREETYPE:
    case QUORVEL_ONEORTWOTYPE:
    case QUORVEL_POSINTTYPE:
    case QUORVEL_ONETOTHIRTYTYPE:
      return QUORVEL_STORE_INT;
    case QUORVEL_REALTYPE:
    case QUORVEL_NONNEGTYPE:
    case QUORVEL_DATETYPE:
    case QUORVEL_UNITRANGETYPE:
    case QUORVEL_ONETOTWOTYPE:
    case QUORVEL_POSITIVETYPE:
    case QUORVEL_HALFTOONETYPE:
    case QUORVEL_UPTOHALFTYPE:
    case QUORVEL_ONETOFOURTYPE:
    case QUORVEL_PLUSMINUSONETYPE:
    case QUORVEL_ABOVEONETYPE:
    case QUORVEL_ZEROTOTWOTYPE:
    case QUORVEL_NEGATIVETYPE:
    case QUORVEL_ABOVETWOTYPE:
      return QUORVEL_STORE_DOUBLE;
    case QUORVEL_COUNTTYPE:
      return QUORVEL_STORE_LONG;
    case QUORVEL_FILETYPE:
      return QUORVEL_STORE_PATH;
    case QUORVEL_ENUMTYPE:
      return QUORVEL_STORE_ENUM;
    case QUORVEL_VECTORTYPE:
      return QUORVEL_STORE_VECT;
    case QUORVEL_INTVECTORTYPE:
      return QUORVEL_STORE_INTVECT;
    case QUORVEL_MATRIXTYPE:
      return QUORVEL_STORE_MAT;
    default:
      return QUORVEL_STORE_NONE;
  }
}
void quorvel_Vtype_info(const VAR *v, const char **format, const char **message, int *storage);

// Lookup by label. The entry of a list of n entries (a record's parameters
// or results) labelled name, or null; the list ends at its first entry
// without a label.
VAR *quorvel_find_var(VAR *list, int n, const char *name);

// The field of v's value when its storage is T's, else null: double for
// real parameters, long for counts, int for integers and enumeration keys,
// KovaVect *, KovaVectInt * and KovaMat * for vectors and matrices, char *
// for a path. A caller that names the field's type cannot read an int
// parameter as a double, nor write one.
template <class T>
T *quorvel_value_field(VAR &v);
template <>
double *quorvel_value_field<double>(VAR &v);
template <>
long *quorvel_value_field<long>(VAR &v);
template <>
int *quorvel_value_field<int>(VAR &v);
template <>
KovaVect **quorvel_value_field<KovaVect *>(VAR &v);
template <>
KovaVectInt **quorvel_value_field<KovaVectInt *>(VAR &v);
template <>
KovaMat **quorvel_value_field<KovaMat *>(VAR &v);
template <>
char **quorvel_value_field<char *>(VAR &v);

// The field of the entry labelled name when it exists and its storage is
// T's, else null.
template <class T>
T *quorvel_named_value(VAR *list, int n, const char *name) {
  VAR *v = quorvel_find_var(list, n, name);
  return v != nullptr ? quorvel_value_field<T>(*v) : nullptr;
}

// Checks: 0 passes, 1 (or for codes 29..32 the count of bad parts) when bad.
int ChkVar1(Planning *plan, VAR *v, int silent);
int ChkVar(Planning *plan, VAR *v);
int ChkParVar(Planning *plan, VAR *list);
int ChkVarLevel(const void *any, const VAR *v);

// The "All Right" confirmation. user 0 asks on the keyboard; any other user
// returns errors unchanged. At the end of the standard input the answer is
// 1 and stdin's end-of-file flag is set: a caller that repeats its dialogue
// while the answer is not 0 must test feof(stdin) to end it.
int Valid(int user, int errors, const char *helpfile);

// The parameter list inside a compound parameter: the Par list of a payoff
// record (codes 29, 30, 31) or the nested list of a code-32 parameter; null
// for every other code and for a compound parameter without its record.
VAR *quorvel_sub_list(const VAR *v);

// Enumerations.
QuorvelEnumMember *lookup_quorvel_enum(const VAR *v, int key);
QuorvelEnumMember *lookup_quorvel_enum_with_index(const VAR *v, int key, int *index);
VAR *lookup_quorvel_enum_par(const VAR *v, int key);
void display_QuorvelEnum(const VAR *v);

void CopyVar(const VAR *src, VAR *dst);
int LowerVar(int dest, const VAR *min, const VAR *max);

// The shared enumeration tables.
extern QuorvelEnum QuorvelEnumNull;
extern QuorvelEnum QuorvelEnumBool;
extern QuorvelEnum QuorvelEnumCirOrder;
extern QuorvelEnum QuorvelEnumAfd;
extern QuorvelEnum QuorvelEnumAveraging;
extern QuorvelEnum QuorvelEnumBoundaryCond;
extern QuorvelEnum QuorvelEnumDiscretizationScheme;
extern QuorvelEnum QuorvelEnumPrecond;
extern QuorvelEnum QuorvelEnumSchemeTreeMSS;
extern QuorvelEnum QuorvelEnumExpPart;
extern QuorvelEnum QuorvelEnumDeltaMC;
extern QuorvelEnum QuorvelEnumIntegralScheme;
extern QuorvelEnum QuorvelEnumVolatility;
extern QuorvelEnum QuorvelEnumISType;
extern QuorvelEnum QuorvelEnumRegressionType;
extern QuorvelEnum QuorvelEnumclusteringMethod;
extern QuorvelEnum QuorvelEnumclusteringMethod1;
extern QuorvelEnum QuorvelEnumBasis;
extern QuorvelEnum QuorvelEnumRNGs;
extern QuorvelEnum QuorvelEnumMCRNGs;
extern QuorvelEnum QuorvelEnumFlat;
extern QuorvelEnum QuorvelEnumFlatCopy;
extern QuorvelEnum QuorvelEnumFlat2;

// Printing of one parameter. Print modes: 0 screen, 1 results file, 2 both,
// 3 name only, 4 value only, 5 collect into g_printvararray (bounded: once it
// holds QUORVEL_PRINTVAR_MAX entries further mode-5 calls collect nothing and
// return -1).
constexpr int QUORVEL_PRINTVAR_MAX = 255;
extern VAR g_printvararray[QUORVEL_PRINTVAR_MAX];
extern int g_printvararray_size;

int PrintVarRec(Planning *p, int mode, const VAR *v, int members);
int PrintVar(Planning *p, int mode, const VAR *v);
// A method's result: as PrintVar, but a real below 1e-3 in magnitude keeps
// four significant digits ("0.00002913" where "%lf" gives "0.000029").
int PrintResultVar(Planning *p, int mode, const VAR *v);
// The range a value of the code must lie in, as text ("at least 0",
// "between 0 and 1", ...), for the messages that refuse a value.
const char *quorvel_range_text(int code);
int FprintfVar(int dest, const char *text, const VAR *v);

// Parameter storage: release and deep copy.
void free_quorvel_var(VAR *v);
void free_quorvel_par_var(VAR *list);
void free_quorvel_model(Model *m);
void free_quorvel_option(Option *o);
void free_quorvel_method(PricingMethod *met);
// Releases the result vectors of a dynamic test (up to the first result of
// code 0) and nulls them.
int FreeTest(DynamicTest *t);
int quorvel_clone_vars(VAR **dst, int alloc, const VAR *src, int n);
// Releases a deep copy made by quorvel_clone_vars with alloc 1: what its
// parameters own and the containers the copy created (enumeration tables and
// member arrays, payoff records, nested lists), then the array itself.
void quorvel_free_cloned_vars(VAR **vars, int n);
// The same release for a copy that lies inside a record (a method's
// parameters or results): the n entries' storage, not the array.
void quorvel_release_cloned_vars(VAR *vars, int n);

#endif
