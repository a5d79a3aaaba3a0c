// Object factory: dispatch from a type identifier to the type's
// argument-free constructor.
#include "kova/kova_factory.h"

#include "kova/kova_band.h"
#include "kova/kova_basis.h"
#include "kova/kova_hmatrix.h"
#include "kova/kova_iterative.h"
#include "kova/kova_list.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "kova/kova_sparse.h"
#include "kova/kova_tridiag.h"
#include "kova/kova_vector.h"

namespace {

// Header of a new record, or null when the constructor could not allocate.
template <typename T>
KovaObject *header(T *obj) {
  // The null test has to come first, since the address of a member may not be formed through a
  // null pointer. Taking that address, rather than casting obj, keeps the result right wherever
  // the record type places its object member.
  return obj != nullptr ? &obj->object : nullptr;
}

}  // namespace

// The result is a pointer to the header inside the new record, not to the record's own type. Null
// has two causes that the caller cannot tell apart: an identifier without a case here, or a
// constructor that returned null.
KovaObject *kova_object_create(int id) {
  // The identifier is a plain int and the switch has a default, so the compiler does not report a
  // type that was left out. A new type needs its own case here and the header that declares its
  // constructor; until then a request for it yields null.
  switch (id) {
    // The compact vector has no constructor of its own here: identifier 3
    // gives the bare vector object, which reads type identifier 2.
    case KOVA_VECT_OBJECT_TYPE:
    case KOVA_VECT_COMPACT_TYPE:
      return header(kova_vect_object_new());
    case KOVA_VECT_TYPE:
      return header(kova_vect_new());
    case KOVA_VECT_INT_TYPE:
      return header(kova_vect_int_new());
    case KOVA_VECT_COMPLEX_TYPE:
      return header(kova_vect_complex_new());
    case KOVA_MAT_OBJECT_TYPE:
      return header(kova_mat_object_new());
    case KOVA_MAT_TYPE:
      return header(kova_mat_new());
    case KOVA_MAT_INT_TYPE:
      return header(kova_mat_int_new());
    case KOVA_MAT_COMPLEX_TYPE:
      return header(kova_mat_complex_new());
    case KOVA_TRIDIAG_MAT_OBJECT_TYPE:
      return header(kova_tridiag_mat_object_new());
    case KOVA_TRIDIAG_MAT_TYPE:
      return header(kova_tridiag_mat_new());
    case KOVA_TRIDIAG_MAT_LU_OBJECT_TYPE:
      return header(kova_tridiag_mat_lu_object_new());
    case KOVA_TRIDIAG_MAT_LU_TYPE:
      return header(kova_tridiag_mat_lu_new());
    case KOVA_BAND_MAT_OBJECT_TYPE:
      return header(kova_band_mat_object_new());
    case KOVA_BAND_MAT_TYPE:
      return header(kova_band_mat_new());
    case KOVA_HMAT_OBJECT_TYPE:
      return header(kova_hmat_object_new());
    case KOVA_HMAT_TYPE:
      return header(kova_hmat_new());
    case KOVA_HMAT_INT_TYPE:
      return header(kova_hmat_int_new());
    case KOVA_HMAT_COMPLEX_TYPE:
      return header(kova_hmat_complex_new());
    case KOVA_SP_MAT_OBJECT_TYPE:
      return header(kova_sp_mat_object_new());
    case KOVA_SP_MAT_TYPE:
      return header(kova_sp_mat_new());
    case KOVA_SP_MAT_INT_TYPE:
      return header(kova_sp_mat_int_new());
    case KOVA_SP_MAT_COMPLEX_TYPE:
      return header(kova_sp_mat_complex_new());
    // From here on the records are containers, a basis, a generator and solvers rather than
    // vectors or matrices, yet they go through the same header step, so each of them also needs an
    // object member.
    case KOVA_LIST_TYPE:
      return header(kova_list_new());
    case KOVA_ARRAY_TYPE:
      return header(kova_array_new());
    case KOVA_BASIS_TYPE:
      return header(kova_basis_new());
    case KOVA_RNG_TYPE:
      return header(kova_rng_new());
    case KOVA_CG_SOLVER_TYPE:
      return header(kova_cg_solver_new());
    case KOVA_BICG_SOLVER_TYPE:
      return header(kova_bicg_solver_new());
    case KOVA_GMRES_SOLVER_TYPE:
      return header(kova_gmres_solver_new());
    default:
      return nullptr;  // 29 (no constructor) and unknown identifiers
  }
}
