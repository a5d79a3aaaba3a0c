/*
 * Implements a doubly linked list and a growable slot array that hold shared objects by reference
 * count. Inserting a member adds a reference, and removing it goes through release, which destroys
 * the object once no other holder remains. Copies are deep, made through copy_of or the member's
 * own clone function. The list keeps a cursor for sequential reads, which list functions rewind
 * when they change cells. The array can hold hidden members between size and mem_size.
 */
#include "kova/kova_list.h"

#include <cstdio>
#include <cstdlib>

namespace {

void take(KovaObject *o) {
  if (o != nullptr) o->nref++;
}

// Lowers the count of a shared member, destroys a member held only here.
void release(KovaObject *o) {
  if (o == nullptr) return;
  // A count of 0, an object no holder has taken yet, leads to destruction just like 1. destroy
  // expects the address of a pointer, hence the local.
  if (o->nref >= 2) {
    o->nref--;
    return;
  }
  o->nref = 0;
  if (o->destroy != nullptr) {
    KovaObject *local = o;
    o->destroy(&local);
  }
}

// The copy starts at count 1 for the slot that receives it, whatever count the copy function left.
// An object without a copy function gives null.
KovaObject *copy_of(const KovaObject *s) {
  if (s == nullptr || s->copy == nullptr) return nullptr;
  KovaObject *c = s->copy(s);
  if (c != nullptr) c->nref = 0;
  take(c);
  return c;
}

// Needed after a change of cells, or kova_list_get could step from a freed cell or a stale index.
void rewind(KovaList *L) {
  L->curcell = L->first;
  L->icurrent = 0;
}

// Unlinks and frees a cell of L, releasing its member.
void remove_cell(KovaList *L, KovaCell *c) {
  if (c->prev != nullptr)
    c->prev->next = c->next;
  else
    L->first = c->next;
  if (c->next != nullptr)
    c->next->prev = c->prev;
  else
    L->last = c->prev;
  L->len--;
  // The member is read before its cell is freed, and released once the links and len are
  // consistent again.
  KovaObject *o = c->self;
  std::free(c);
  release(o);
  rewind(L);
}

KovaCell *cell_at(const KovaList *L, int i) {
  KovaCell *c = L->first;
  for (int k = 0; k < i && c != nullptr; k++) c = c->next;
  return c;
}

// Takes no reference and leaves the cursor alone; the callers see to both.
void append_cell(KovaList *L, KovaObject *o) {
  KovaCell *c = kova_cell_new();
  if (c == nullptr) kova_error_fatal("Allocation error", "kova_list_insert_last");
  c->self = o;
  c->prev = L->last;
  if (L->last != nullptr)
    L->last->next = c;
  else
    L->first = c;
  L->last = c;
  L->len++;
}

// Grows the slot storage of A to n > mem_size slots, all new slots null.
int array_grow(KovaArray *A, int n) {
  KovaObject **slots = static_cast<KovaObject **>(
      std::realloc(A->array, sizeof(KovaObject *) * static_cast<std::size_t>(n)));
  if (slots == nullptr) return 1;
  // The nulls matter because array_release_from walks to mem_size, not to size.
  for (int k = A->mem_size; k < n; k++) slots[k] = nullptr;
  A->array = slots;
  A->mem_size = n;
  return 0;
}

// Releases every member of the slots from index `from` to the capacity.
void array_release_from(KovaArray *A, int from) {
  for (int k = from; k < A->mem_size; k++) {
    release(A->array[k]);
    A->array[k] = nullptr;
  }
}

void array_empty(KovaArray *A) {
  array_release_from(A, 0);
  std::free(A->array);
  A->array = nullptr;
  A->size = A->mem_size = 0;
}

// Sets the size to n; slots beyond the old size become null (members hidden
// there by an earlier shrink are released). 1 when the storage cannot grow.
int array_set_size(KovaArray *A, int n) {
  // The release comes first, so if growing then fails, the hidden members are gone while size and
  // the visible members are unchanged.
  if (n > A->size) array_release_from(A, A->size);
  if (n > A->mem_size && array_grow(A, n) != 0) return 1;
  A->size = n;
  return 0;
}

}  // namespace

// ================================================================ lists

KovaList *kova_list_new(void) {
  KovaList *L = static_cast<KovaList *>(std::malloc(sizeof(KovaList)));
  if (L == nullptr) return nullptr;
  kova_object_set_header(&L->object, KOVA_LIST_TYPE, "KovaList", KOVA_LIST_TYPE, &kova_list_free,
                         reinterpret_cast<KovaNewFunc>(&kova_list_new),
                         reinterpret_cast<KovaCopyFunc>(&kova_list_copy),
                         reinterpret_cast<KovaCloneFunc>(&kova_list_clone));
  L->object.nref = 0;
  L->first = L->last = L->curcell = nullptr;
  L->icurrent = 0;
  L->len = 0;
  return L;
}

void kova_list_free(void *Lv) {
  KovaList **pl = static_cast<KovaList **>(Lv);
  if (pl == nullptr || *pl == nullptr) return;
  KovaList *L = *pl;
  KovaCell *c = L->first;
  while (c != nullptr) {
    KovaCell *next = c->next;
    KovaObject *o = c->self;
    std::free(c);
    release(o);
    c = next;
  }
  std::free(L);
  *pl = nullptr;
}

KovaCell *kova_cell_new(void) {
  KovaCell *c = static_cast<KovaCell *>(std::malloc(sizeof(KovaCell)));
  if (c == nullptr) return nullptr;
  c->prev = c->next = nullptr;
  c->self = nullptr;
  return c;
}

// Joins the neighbours but knows no list, so first, last and len of a containing list stay as they
// were; remove_cell updates them.
void kova_cell_free(KovaCell **pc) {
  if (pc == nullptr || *pc == nullptr) return;
  KovaCell *c = *pc;
  if (c->prev != nullptr) c->prev->next = c->next;
  if (c->next != nullptr) c->next->prev = c->prev;
  KovaObject *o = c->self;
  std::free(c);
  release(o);
  *pc = nullptr;
}

// Returns the member without adding a reference. Past the end it returns null and leaves the
// cursor in place.
KovaObject *kova_list_get(KovaList *L, int i) {
  if (i >= L->len || L->first == nullptr) return nullptr;
  KovaCell *c;
  // Reading in order costs one step per call: after index 4, index 5 follows the cursor, while
  // other indices are walked from the head. The range test above ensures that the next cell
  // exists. A negative index cannot match here and reads as 0.
  if (i == L->icurrent + 1 && L->curcell != nullptr) {
    c = L->curcell->next;
  } else {
    c = cell_at(L, i < 0 ? 0 : i);
    if (i < 0) i = 0;
  }
  L->curcell = c;
  L->icurrent = i;
  return c->self;
}

void kova_list_insert_first(KovaList *L, void *o) {
  KovaCell *c = kova_cell_new();
  if (c == nullptr) kova_error_fatal("Allocation error", "kova_list_insert_first");
  c->self = static_cast<KovaObject *>(o);
  c->next = L->first;
  if (L->first != nullptr)
    L->first->prev = c;
  else
    L->last = c;
  L->first = c;
  L->len++;
  // An object fresh from a constructor such as kova_list_new has count 0, so the list becomes its
  // one holder.
  take(c->self);
  rewind(L);
}

void kova_list_insert_last(KovaList *L, void *o) {
  KovaObject *obj = static_cast<KovaObject *>(o);
  append_cell(L, obj);
  take(obj);
  rewind(L);
}

void kova_list_remove_first(KovaList *L) {
  if (L->first != nullptr) remove_cell(L, L->first);
}

void kova_list_remove_last(KovaList *L) {
  if (L->last != nullptr) remove_cell(L, L->last);
}

void kova_list_remove_i(KovaList *L, int i) {
  if (i < 0 || i >= L->len) return;
  remove_cell(L, cell_at(L, i));
}

// Moves the cells of L2 behind those of L1 with reference counts untouched, then frees the L2
// record, so the caller must not use L2 afterwards. Joining a list to itself is skipped; it would
// close the chain into a ring.
void kova_list_concat(KovaList *L1, KovaList *L2) {
  if (L1 == L2 || L2 == nullptr) return;
  if (L2->first != nullptr) {
    if (L1->last != nullptr) {
      L1->last->next = L2->first;
      L2->first->prev = L1->last;
    } else {
      L1->first = L2->first;
    }
    L1->last = L2->last;
    L1->len += L2->len;
  }
  std::free(L2);
  rewind(L1);
}

void kova_list_resize(KovaList *L, int n) {
  if (n < 0) n = 0;
  while (L->len > n) remove_cell(L, L->last);
  while (L->len < n) append_cell(L, nullptr);
  rewind(L);
}

void kova_list_clone(KovaList *dst, const KovaList *src) {
  if (dst == src) return;
  // Equal lengths let the loop below walk both lists in step.
  kova_list_resize(dst, src->len);
  KovaCell *cd = dst->first;
  for (const KovaCell *cs = src->first; cs != nullptr; cs = cs->next, cd = cd->next) {
    KovaObject *d = cd->self, *s = cs->self;
    if (s == nullptr) {
      cd->self = nullptr;
      release(d);
    } else if (d == s) {
      d->nref--;  // dst gives up its reference to the shared member
      cd->self = copy_of(s);
    } else if (d == nullptr || d->type != s->type || s->clone == nullptr) {
      cd->self = copy_of(s);
      release(d);
    } else {
      // Both sides have the same type, so d is overwritten in place and other holders of d see the
      // new contents.
      s->clone(d, s);
    }
  }
  rewind(dst);
}

KovaList *kova_list_copy(const KovaList *src) {
  KovaList *L = kova_list_new();
  if (L != nullptr) kova_list_clone(L, src);
  return L;
}

void kova_list_print(const KovaList *L) {
  int k = 0;
  for (const KovaCell *c = L->first; c != nullptr; c = c->next, k++)
    std::printf("L[%d] : %s\n", k, c->self != nullptr ? c->self->label : "null");
}

// ================================================================ arrays

KovaArray *kova_array_new(void) {
  KovaArray *A = static_cast<KovaArray *>(std::malloc(sizeof(KovaArray)));
  if (A == nullptr) return nullptr;
  kova_object_set_header(&A->object, KOVA_ARRAY_TYPE, "KovaArray", KOVA_ARRAY_TYPE,
                         &kova_array_free, reinterpret_cast<KovaNewFunc>(&kova_array_new), nullptr,
                         nullptr);
  A->object.nref = 0;
  A->size = A->mem_size = 0;
  A->array = nullptr;
  return A;
}

KovaArray *kova_array_create(int n) {
  KovaArray *A = kova_array_new();
  if (A == nullptr || n <= 0) return A;
  if (array_grow(A, n) != 0) {
    std::free(A);
    return nullptr;
  }
  A->size = n;
  return A;
}

void kova_array_free(void *Av) {
  KovaArray **pa = static_cast<KovaArray **>(Av);
  if (pa == nullptr || *pa == nullptr) return;
  array_empty(*pa);
  std::free(*pa);
  *pa = nullptr;
}

KovaObject *kova_array_get(const KovaArray *A, int i) {
  if (i < 0 || i >= A->size) return nullptr;
  return A->array[i];
}

// An index out of range is ignored and o gains no reference, so it stays with the caller.
void kova_array_set(KovaArray *A, int i, void *o) {
  if (i < 0 || i >= A->size) return;
  KovaObject *old = A->array[i];
  KovaObject *obj = static_cast<KovaObject *>(o);
  take(obj);  // before the release, so that putting back the same member keeps it
  A->array[i] = obj;
  release(old);
}

// Shrinking from 5 to 3 hides members 3 and 4, and going back to 5 shows them again. Going from 3
// to 8 exceeds the capacity of 5, so both are released and their slots become null. Size 0
// releases all members and the storage.
int kova_array_resize(KovaArray *A, int n) {
  if (n < 0) return 1;
  if (n == 0) {
    array_empty(A);
    return 0;
  }
  if (n > A->mem_size) return array_set_size(A, n);
  // Within the capacity: members beyond the new size stay held in their
  // slots and come back when the array grows again.
  A->size = n;
  return 0;
}

KovaArray *kova_array_copy(const KovaArray *A) {
  KovaArray *C = kova_array_create(A->size);
  if (C == nullptr) return nullptr;
  for (int k = 0; k < A->size; k++) C->array[k] = copy_of(A->array[k]);
  return C;
}

void kova_array_clone(KovaArray *dst, const KovaArray *src) {
  if (dst == src) return;
  const int n = src->size;
  if (n == 0) {
    array_empty(dst);
    return;
  }
  if (n > dst->mem_size) {
    if (array_set_size(dst, n) != 0) kova_error_fatal("Allocation error", "kova_array_clone");
  } else {
    // Slots between the old size and n may hold hidden members; the loop treats them like visible
    // ones and clones into or releases them.
    dst->size = n;
  }
  for (int k = 0; k < n; k++) {
    KovaObject *d = dst->array[k], *s = src->array[k];
    if (s == nullptr) {
      dst->array[k] = nullptr;
      release(d);
    } else if (d == s) {
      // dst and src both hold this member, so its count is at least 2 and the decrement cannot
      // leave it without a holder.
      d->nref--;
      dst->array[k] = copy_of(s);
    } else if (d == nullptr || d->type != s->type || s->clone == nullptr) {
      dst->array[k] = copy_of(s);
      release(d);
    } else {
      s->clone(d, s);
    }
  }
}

void kova_array_print(const KovaArray *A) {
  for (int k = 0; k < A->size; k++)
    std::printf("T[%d] : %s\n", k, A->array[k] != nullptr ? A->array[k]->label : "null");
}
