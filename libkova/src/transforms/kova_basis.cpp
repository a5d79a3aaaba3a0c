// Regression bases: the record, its life cycle, the family registry and the
// built-in one-dimensional families.
#include "kova/kova_basis.h"

#include <cstdlib>
#include <cstring>

// The process-wide registry of families. It is created on first use, grows
// by doubling and is never released.
KovaBasisType *KovaBasisTypeTab = nullptr;
// Capacity of the table in entries, which also sets the size of the first allocation.
int kova_basis_type_tab_length = 10;
// Number of families registered and also the next identifier, since an identifier is the index in
// the table.
int kova_basis_type_next = 0;

// ---- Built-in families -----------------------------------------------------

double CanonicalD1(double x, int n) { return kova_pow_i(x, n); }

double DCanonicalD1(double x, int n) {
  // Keeps degree 0 from asking for x^-1, which has no value at x = 0.
  if (n == 0) return 0.0;
  return n * kova_pow_i(x, n - 1);
}

double D2CanonicalD1(double x, int n) {
  if (n < 2) return 0.0;
  return n * (n - 1.0) * kova_pow_i(x, n - 2);
}

// Monic Hermite polynomials He_n, orthogonal for the weight exp(-x^2/2). Degrees up to 7 use
// closed forms, and a negative n falls through the switch to NaN.
double HermiteD1(double x, int n) {
  const double x2 = x * x;
  switch (n) {
    case 0:
      return 1.0;
    case 1:
      return x;
    case 2:
      return x2 - 1.0;
    case 3:
      return x * (x2 - 3.0);
    case 4:
      return x2 * (x2 - 6.0) + 3.0;
    case 5:
      return x * (x2 * (x2 - 10.0) + 15.0);
    case 6:
      return x2 * (x2 * (x2 - 15.0) + 45.0) - 15.0;
    case 7:
      return x * (x2 * (x2 * (x2 - 21.0) + 105.0) - 105.0);
    default:
      break;
  }
  if (n < 0) return kova_nan();
  // He_{k+1} = x He_k - k He_{k-1}, upward from He_6 and He_7.
  double hm = HermiteD1(x, 6), h = HermiteD1(x, 7);
  // The pass with index k produces degree k + 1, so h ends at He_n. At x = 0 the first pass gives
  // 0 - 7 * (-15) = 105, which is He_8(0).
  for (int k = 7; k < n; k++) {
    const double hp = x * h - k * hm;
    hm = h;
    h = hp;
  }
  return h;
}

double DHermiteD1(double x, int n) {
  // Uses He'_n = n He_{n-1}. Without this test degree 0 would ask for degree -1 and return NaN
  // instead of 0.
  if (n == 0) return 0.0;
  return n * HermiteD1(x, n - 1);
}

double D2HermiteD1(double x, int n) {
  if (n < 2) return 0.0;
  // Applies the derivative rule twice; the 1.0 makes the product of degrees a double, so it cannot
  // overflow an int.
  return n * (n - 1.0) * HermiteD1(x, n - 2);
}

double TchebychevD1(double x, int n) {
  const double x2 = x * x;
  switch (n) {
    case 0:
      return 1.0;
    case 1:
      return x;
    case 2:
      return 2.0 * x2 - 1.0;
    case 3:
      return x * (4.0 * x2 - 3.0);
    case 4:
      return x2 * (8.0 * x2 - 8.0) + 1.0;
    case 5:
      return x * (x2 * (16.0 * x2 - 20.0) + 5.0);
    case 6:
      return x2 * (x2 * (32.0 * x2 - 48.0) + 18.0) - 1.0;
    case 7:
      return x * (x2 * (x2 * (64.0 * x2 - 112.0) + 56.0) - 7.0);
    default:
      break;
  }
  if (n < 0) return kova_nan();
  // T_{k+1} = 2x T_k - T_{k-1}, upward from T_6 and T_7.
  double tm = TchebychevD1(x, 6), t = TchebychevD1(x, 7);
  // Each pass moves the pair (tm, t) up one degree. At x = 1 both seeds are 1 and 2 * 1 - 1 keeps
  // the value at 1, as T_n(1) = 1 requires.
  for (int k = 7; k < n; k++) {
    const double tp = 2.0 * x * t - tm;
    tm = t;
    t = tp;
  }
  return t;
}

double DTchebychevD1(double x, int n) {
  const double x2 = x * x;
  switch (n) {
    case 0:
      return 0.0;
    case 1:
      return 1.0;
    case 2:
      return 4.0 * x;
    case 3:
      return 12.0 * x2 - 3.0;
    case 4:
      return x * (32.0 * x2 - 16.0);
    case 5:
      return x2 * (80.0 * x2 - 60.0) + 5.0;
    case 6:
      return x * (x2 * (192.0 * x2 - 192.0) + 36.0);
    case 7:
      return x2 * (x2 * (448.0 * x2 - 560.0) + 168.0) - 7.0;
    default:
      break;
  }
  if (n < 0) return kova_nan();
  // T'_n = n U_{n-1}: T'_{k+1} = 2x (k+1)/k T'_k - (k+1)/(k-1) T'_{k-1}.
  double dm = DTchebychevD1(x, 6), d = DTchebychevD1(x, 7);
  // Starting at k = 7 keeps the divisors k and k - 1 away from zero. At x = 1 the seeds are 36 and
  // 49, and the first pass gives 112 - 48 = 64, matching T'_n(1) = n^2.
  for (int k = 7; k < n; k++) {
    const double dp = 2.0 * x * ((k + 1.0) / k) * d - ((k + 1.0) / (k - 1.0)) * dm;
    dm = d;
    d = dp;
  }
  return d;
}

double D2TchebychevD1(double x, int n) {
  const double x2 = x * x;
  switch (n) {
    case 0:
      return 0.0;
    case 1:
      return 0.0;
    case 2:
      return 4.0;
    case 3:
      return 24.0 * x;
    case 4:
      return 96.0 * x2 - 16.0;
    case 5:
      return x * (320.0 * x2 - 120.0);
    case 6:
      return x2 * (960.0 * x2 - 576.0) + 36.0;
    case 7:
      return x * (x2 * (2688.0 * x2 - 2240.0) + 336.0);
    default:
      break;
  }
  if (n < 0) return kova_nan();
  // T''_{k+1} = 2x T''_k - T''_{k-1} + 4 T'_k. The first derivatives are run
  // alongside by the recurrence of DTchebychevD1, which gives the same values.
  double sm = D2TchebychevD1(x, 6), s = D2TchebychevD1(x, 7);
  double dm = DTchebychevD1(x, 6), d = DTchebychevD1(x, 7);
  for (int k = 7; k < n; k++) {
    // Needs T'_k, so it must be computed before d moves on to the next degree. At x = 1 the first
    // pass gives 2 * 784 - 420 + 4 * 49 = 1344, the value of T''_8(1).
    const double sp = 2.0 * x * s - sm + 4.0 * d;
    const double dp = 2.0 * x * ((k + 1.0) / k) * d - ((k + 1.0) / (k - 1.0)) * dm;
    sm = s;
    s = sp;
    dm = d;
    d = dp;
  }
  return s;
}

// ---- Registry ----------------------------------------------------------------

namespace {

// Writes an entry at the next identifier, doubling the capacity first when
// the array is full. -1 when memory runs out (the registry is then unchanged).
int registry_append(const char *label, KovaBasisFamilyFunc f, KovaBasisFamilyFunc Df,
                    KovaBasisFamilyFunc D2f) {
  if (kova_basis_type_next >= kova_basis_type_tab_length) {
    const int length = 2 * kova_basis_type_tab_length;
    // The result goes to a separate pointer so that the old table is still reachable if realloc
    // fails. On success the table may have moved, so pointers to entries do not survive a
    // registration, while identifiers do.
    void *p =
        std::realloc(KovaBasisTypeTab, sizeof(KovaBasisType) * static_cast<std::size_t>(length));
    if (p == nullptr) return -1;
    KovaBasisTypeTab = static_cast<KovaBasisType *>(p);
    kova_basis_type_tab_length = length;
  }
  const int id = kova_basis_type_next;
  KovaBasisTypeTab[id] = KovaBasisType{id, label, f, Df, D2f};
  kova_basis_type_next++;
  return id;
}

// Creates the registry with the built-in families when it does not exist.
// 0 on success, 1 when memory runs out.
int registry_ensure() {
  // A non-null table means the built-in families are already in place. If the allocation fails the
  // pointer stays null, so a later call tries again.
  if (KovaBasisTypeTab != nullptr) return 0;
  void *p =
      std::malloc(sizeof(KovaBasisType) * static_cast<std::size_t>(kova_basis_type_tab_length));
  if (p == nullptr) return 1;
  KovaBasisTypeTab = static_cast<KovaBasisType *>(p);
  kova_basis_type_next = 0;
  // The order fixes the identifiers: Canonical 0, Hermite 1, Tchebychev 2. The initial capacity of
  // 10 holds all three, so these calls do not reallocate and their results need no check.
  registry_append("Canonical", &CanonicalD1, &DCanonicalD1, &D2CanonicalD1);
  registry_append("Hermite", &HermiteD1, &DHermiteD1, &D2HermiteD1);
  registry_append("Tchebychev", &TchebychevD1, &DTchebychevD1, &D2TchebychevD1);
  return 0;
}

}  // namespace

int kova_basis_type_register(const char *label, KovaBasisFamilyFunc f, KovaBasisFamilyFunc Df,
                             KovaBasisFamilyFunc D2f) {
  // Creating the built-ins first keeps their identifiers fixed even when a caller registers before
  // making any basis; the first added family then gets 3. Returns -1 when memory runs out.
  if (registry_ensure() != 0) return -1;
  return registry_append(label, f, Df, D2f);
}

// ---- Record ------------------------------------------------------------------

namespace {

// Releases what the basis owns and leaves it empty, the header kept.
void release_contents(KovaBasis *B) {
  kova_mat_int_free(&B->T);
  kova_sp_mat_int_free(&B->SpT);
  // center and scale belong to the basis only while isreduced is 1. Otherwise the pointers are
  // dropped without being freed.
  if (B->isreduced == 1) {
    std::free(B->center);
    std::free(B->scale);
  }
  B->center = nullptr;
  B->scale = nullptr;
  B->isreduced = 0;
  std::free(B->func_list);
  B->func_list = nullptr;
  B->len_func_list = 0;
  B->len_T = 0;
  B->nb_func = 0;
}

// Asks for at least one double, because malloc of zero bytes may return null and would look like
// an allocation failure.
double *copy_doubles(const double *src, int n) {
  double *p =
      static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(n > 0 ? n : 1)));
  if (p == nullptr) kova_error_fatal("allocation failure", "kova_basis_clone");
  if (n > 0) std::memcpy(p, src, sizeof(double) * static_cast<std::size_t>(n));
  return p;
}

}  // namespace

// Returns an empty basis, or null when the registry or the record cannot be allocated. malloc
// leaves the memory unset, so the fields are all filled here; release_contents depends on the null
// pointers and zero flags.
KovaBasis *kova_basis_new(void) {
  if (registry_ensure() != 0) return nullptr;
  KovaBasis *B = static_cast<KovaBasis *>(std::malloc(sizeof(KovaBasis)));
  if (B == nullptr) return nullptr;
  // Stores the life cycle functions in the object header under generic function types, so that
  // code holding only the object can free, create, copy or clone a basis.
  kova_object_set_header(&B->object, KOVA_BASIS_TYPE, KOVA_BASIS_LABEL, KOVA_BASIS_TYPE,
                         reinterpret_cast<KovaDestroyFunc>(&kova_basis_free),
                         reinterpret_cast<KovaNewFunc>(&kova_basis_new),
                         reinterpret_cast<KovaCopyFunc>(&kova_basis_copy),
                         reinterpret_cast<KovaCloneFunc>(&kova_basis_clone));
  B->object.nref = 0;
  B->id = 0;
  B->label = "";
  B->nb_variates = 0;
  B->nb_func = 0;
  B->T = nullptr;
  B->SpT = nullptr;
  B->len_T = 0;
  B->f = nullptr;
  B->Df = nullptr;
  B->D2f = nullptr;
  B->isreduced = 0;
  B->center = nullptr;
  B->scale = nullptr;
  B->func_list = nullptr;
  B->len_func_list = 0;
  return B;
}

// Takes the address of the caller's pointer and sets it to null after freeing, so a repeated call
// does nothing.
void kova_basis_free(KovaBasis **B) {
  if (B == nullptr || *B == nullptr) return;
  release_contents(*B);
  std::free(*B);
  *B = nullptr;
}

// Makes dst an independent copy of src. dst must already be an initialised basis, since its old
// contents are released before anything is copied.
void kova_basis_clone(KovaBasis *dst, const KovaBasis *src) {
  // Cloning a basis onto itself would otherwise release the very contents to be copied.
  if (dst == src) return;
  release_contents(dst);
  dst->id = src->id;
  dst->label = src->label;
  dst->f = src->f;
  dst->Df = src->Df;
  dst->D2f = src->D2f;
  dst->nb_variates = src->nb_variates;
  dst->len_T = src->len_T;
  if (src->T != nullptr) {
    dst->T = kova_mat_int_copy(src->T);
    if (dst->T == nullptr) kova_error_fatal("allocation failure", "kova_basis_clone");
    // The sparse form is rebuilt from the new matrix instead of being copied from src.
    dst->SpT = kova_sp_mat_int_create_from_mat(dst->T);
    if (dst->SpT == nullptr) kova_error_fatal("allocation failure", "kova_basis_clone");
  }
  // When src is not reduced, center and scale stay null as release_contents left them. When it is,
  // both hold one value per variate.
  if (src->isreduced == 1) {
    dst->isreduced = 1;
    dst->center = copy_doubles(src->center, src->nb_variates);
    dst->scale = copy_doubles(src->scale, src->nb_variates);
  }
  if (src->len_func_list > 0) {
    const std::size_t bytes = sizeof(KovaFuncRnR) * static_cast<std::size_t>(src->len_func_list);
    dst->func_list = static_cast<KovaFuncRnR *>(std::malloc(bytes));
    if (dst->func_list == nullptr) kova_error_fatal("allocation failure", "kova_basis_clone");
    // Copies the list entries bytewise, so each basis owns its own array.
    std::memcpy(dst->func_list, src->func_list, bytes);
    dst->len_func_list = src->len_func_list;
  }
  dst->nb_func = src->nb_func;
}

// The caller owns the result and releases it with kova_basis_free; null means the new record could
// not be created.
KovaBasis *kova_basis_copy(const KovaBasis *src) {
  KovaBasis *B = kova_basis_new();
  if (B == nullptr) return nullptr;
  kova_basis_clone(B, src);
  return B;
}
