// Heterogeneous containers of library objects: KovaList, a doubly linked
// list with a cursor for sequential access, and KovaArray, a growable array
// of object pointers. Members are any records that start with a KovaObject
// header; containers share them through the header's reference count.
//
// Taking a member raises its nref. Releasing a member lowers nref when it is
// 2 or more and otherwise destroys the member through its header's destroy
// operation. A container holds one reference on each member it holds, and
// releases it exactly once: when the member is removed, replaced or dropped
// with the container.
#ifndef KOVA_LIST_H
#define KOVA_LIST_H

#include "kova/kova_object.h"

typedef struct _KovaCell {
  struct _KovaCell *prev;  // previous cell, null for the first
  struct _KovaCell *next;  // next cell, null for the last
  KovaObject *self;        // the member; may be null
} KovaCell;

typedef struct _KovaList {
  KovaObject object;
  KovaCell *first;
  KovaCell *last;
  KovaCell *curcell;  // cursor: the cell last reached by kova_list_get
  int icurrent;       // index of the cursor cell
  int len;
} KovaList;

typedef struct _KovaArray {
  KovaObject object;
  int size;            // slots in use
  KovaObject **array;  // the slots; a slot may be null
  int mem_size;        // slots allocated
} KovaArray;

// Lists. Members are passed as any object pointer.
KovaList *kova_list_new(void);
// Header destroy operation: L is the address of a KovaList pointer; the
// members are released, the list freed and the pointer set to null.
void kova_list_free(void *L);
KovaCell *kova_cell_new(void);
// Releases the cell's member, links its neighbours and frees the cell; the
// list holding it must fix its own first, last and len.
void kova_cell_free(KovaCell **c);
KovaObject *kova_list_get(KovaList *L, int i);
void kova_list_insert_first(KovaList *L, void *o);
void kova_list_insert_last(KovaList *L, void *o);
void kova_list_remove_first(KovaList *L);
void kova_list_remove_last(KovaList *L);
void kova_list_remove_i(KovaList *L, int i);
// Appends L2's cells to L1 and frees L2's record: L2 is no longer valid.
void kova_list_concat(KovaList *L1, KovaList *L2);
void kova_list_resize(KovaList *L, int n);
void kova_list_clone(KovaList *dst, const KovaList *src);
KovaList *kova_list_copy(const KovaList *src);
void kova_list_print(const KovaList *L);

// Arrays.
KovaArray *kova_array_new(void);
KovaArray *kova_array_create(int n);
// Header destroy operation: A is the address of a KovaArray pointer.
void kova_array_free(void *A);
KovaObject *kova_array_get(const KovaArray *A, int i);
// Puts o in slot i (taking it) and releases the member it replaces.
void kova_array_set(KovaArray *A, int i, void *o);
int kova_array_resize(KovaArray *A, int n);
KovaArray *kova_array_copy(const KovaArray *A);
void kova_array_clone(KovaArray *dst, const KovaArray *src);
void kova_array_print(const KovaArray *A);

#endif
