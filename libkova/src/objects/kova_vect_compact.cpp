/*
 * Implements a vector of doubles that stores either one value standing for its whole length or an
 * array of its own, plus helpers that build, split and scale complex vectors. The field convert
 * selects the form: with 'd' val counts and array is null, with 'a' array holds the entries and
 * belongs to the record. The flag and the pointer have to change together, because release_entries
 * decides by the flag whether to free.
 */
#include "kova/kova_vect_compact.h"

#include <cstdlib>
#include <cstring>

namespace {

KovaVectCompact *compact_alloc(int n, double x) {
  KovaVectCompact *v = static_cast<KovaVectCompact *>(std::malloc(sizeof(KovaVectCompact)));
  if (v == nullptr) return nullptr;
  kova_object_set_header(&v->object, KOVA_VECT_COMPACT_TYPE, "KovaVectCompact", KOVA_ROOT_TYPE,
                         nullptr, nullptr, nullptr, nullptr);
  v->object.nref = 0;
  v->size = n > 0 ? n : 0;
  v->val = x;
  v->array = nullptr;
  v->convert = 'd';
  return v;
}

// n doubles copied from x (n > 0), or null.
double *copy_entries(int n, const double *x) {
  double *a = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));
  if (a != nullptr) std::memcpy(a, x, sizeof(double) * static_cast<std::size_t>(n));
  return a;
}

void release_entries(KovaVectCompact *v) {
  if (v->convert == 'a') std::free(v->array);
  v->array = nullptr;
  v->convert = 'd';
}

// Makes sure a result vector holds n entries.
void resize_result(KovaVect *v, int n, const char *func) {
  if (kova_vect_resize(v, n) != 0) kova_error_fatal("Allocation error", func);
  // kova_vect_resize returns 0 for a view (owner 0) without touching it, so a view of 4 entries
  // asked for 6 is caught by this second test.
  if (v->size != n) kova_error_fatal("owner == 0 and size mismatch", func);
}

}  // namespace

KovaVectCompact *kova_vect_compact_new(void) { return compact_alloc(0, 0.0); }

KovaVectCompact *kova_vect_compact_create(int n, double x) { return compact_alloc(n, x); }

KovaVectCompact *kova_vect_compact_create_from_ptr(int n, const double *x) {
  KovaVectCompact *v = compact_alloc(n, 0.0);
  if (v == nullptr) return nullptr;
  if (v->size > 0) {
    v->array = copy_entries(v->size, x);
    if (v->array == nullptr) {
      std::free(v);
      return nullptr;
    }
  }
  // An empty vector gets 'a' too, with a null array, so code that reads array must look at size
  // first.
  v->convert = 'a';
  return v;
}

int kova_vect_compact_resize(KovaVectCompact *v, int n, double x) {
  release_entries(v);
  v->size = n > 0 ? n : 0;
  v->val = x;
  return 0;
}

KovaVectCompact *kova_vect_compact_copy(const KovaVectCompact *v) {
  KovaVectCompact *c = static_cast<KovaVectCompact *>(std::malloc(sizeof(KovaVectCompact)));
  if (c == nullptr) return nullptr;
  *c = *v;
  // The struct assignment above has copied the array pointer; it is replaced or cleared here, or
  // both records would free the same block.
  if (v->convert == 'a') {
    c->array = nullptr;
    if (v->size > 0) {
      c->array = copy_entries(v->size, v->array);
      if (c->array == nullptr) {
        std::free(c);
        return nullptr;
      }
    }
  } else {
    c->array = nullptr;
  }
  return c;
}

void kova_vect_compact_free(KovaVectCompact **v) {
  if (v == nullptr || *v == nullptr) return;
  release_entries(*v);
  std::free(*v);
  *v = nullptr;
}

KovaVect *kova_vect_compact_to_kova_vect(const KovaVectCompact *C) {
  if (C->convert == 'd') return kova_vect_create_from_scalar(C->size, C->val);
  return kova_vect_create_from_ptr(C->size, C->array);
}

double kova_vect_compact_get(const KovaVectCompact *C, int i) {
  // In the 'd' form i is ignored; in the 'a' form it must lie in 0 to size - 1, which is not
  // checked.
  return C->convert == 'd' ? C->val : C->array[i];
}

void kova_vect_compact_set_all(KovaVectCompact *C, double x) {
  release_entries(C);
  C->val = x;
}

void kova_vect_compact_set_ptr(KovaVectCompact *C, const double *x) {
  if (C->size <= 0) {
    release_entries(C);
    C->convert = 'a';
    return;
  }
  if (C->convert != 'a' || C->array == nullptr) {
    double *a = copy_entries(C->size, x);
    // The new form is stored after the allocation has succeeded, so a failure leaves C with its
    // old form and value.
    if (a == nullptr) return;
    C->array = a;
    C->convert = 'a';
    return;
  }
  // memmove permits x to overlap C's own array.
  std::memmove(C->array, x, sizeof(double) * static_cast<std::size_t>(C->size));
}

KovaVectComplex *kova_vect_complex_create_from_array(int n, const double *re, const double *im) {
  KovaVectComplex *v = kova_vect_complex_create(n > 0 ? n : 0);
  if (v == nullptr) return nullptr;
  for (int k = 0; k < v->size; k++) v->array[k] = dcomplex{re[k], im[k]};
  return v;
}

void kova_vect_complex_split_in_array(const KovaVectComplex *V, double *re, double *im) {
  for (int k = 0; k < V->size; k++) {
    re[k] = V->array[k].r;
    im[k] = V->array[k].i;
  }
}

void kova_vect_complex_split_in_vect(const KovaVectComplex *V, KovaVect *re, KovaVect *im) {
  // re and im need to be different vectors, or the imaginary parts would overwrite the real ones.
  resize_result(re, V->size, "kova_vect_complex_split_in_vect");
  resize_result(im, V->size, "kova_vect_complex_split_in_vect");
  kova_vect_complex_split_in_array(V, re->array, im->array);
}

void kova_vect_complex_mult_double(KovaVectComplex *V, double x) {
  for (int k = 0; k < V->size; k++) {
    V->array[k].r *= x;
    V->array[k].i *= x;
  }
}
