// Doubly linked lists kept in ascending key order with unique keys, with a
// linear and a dichotomic search and a find-or-insert operation.
//
// Two payload families share the node and list records: Contains (an integer
// key with a double value) and SparsePoint (a multi-index with a point
// number, ordered lexicographically on the multi-index). A node owns its
// payload and a list owns its nodes; a list holds payloads of one family.
//
// Search results: 0 = a node with an equal key was found (the node reference
// is set to it); -1 = the key belongs just before the node referenced; 1 =
// just after it. On an empty list the reference is set to null and the
// result is -1.
#ifndef QUORVEL_COMMON_MATH_PDE_SORT_LIST_H
#define QUORVEL_COMMON_MATH_PDE_SORT_LIST_H

#include <cstdio>

#include "kova/kova_vector.h"

typedef struct Contains {
  int key;
  double value;
} Contains;

// index is an owned copy, except in the probe made by
// quorvel_sparse_point_clone, which shares the caller's entries.
typedef struct SparsePoint {
  KovaVectInt *index;
  int number;
} SparsePoint;

typedef struct SortListNode {
  struct SortListNode *previous;
  struct SortListNode *next;
  void *payload;  // Contains * or SparsePoint *, owned
} SortListNode;

typedef struct SortList {
  int count;
  SortListNode *head;
  SortListNode *tail;
  int spare;  // zero; copied by the clone, read by nothing
} SortList;

// ---- Contains payloads
Contains *quorvel_contains_create(int key, double value);
Contains *quorvel_contains_clone(int key, double value);
Contains *quorvel_contains_copy(const Contains *c);
void quorvel_contains_free(Contains **c);
int quorvel_contains_less(const Contains *a, const Contains *b);
int quorvel_contains_equal(const Contains *a, const Contains *b);
// a.value += b.value; returns the new value.
double quorvel_contains_add(Contains *a, const Contains *b);
// " ( %d,  %7.4f) ;"
void quorvel_contains_fprint(FILE *f, const Contains *c);

// ---- SparsePoint payloads
SparsePoint *quorvel_sparse_point_create(const KovaVectInt *index, int number);
// A probe sharing index's entries (freeing it leaves them alone).
SparsePoint *quorvel_sparse_point_clone(const KovaVectInt *index, int number);
SparsePoint *quorvel_sparse_point_copy(const SparsePoint *p);
void quorvel_sparse_point_free(SparsePoint **p);
// Lexicographic on the multi-index; on a common prefix the shorter is less.
int quorvel_sparse_point_less(const SparsePoint *a, const SparsePoint *b);
// Same length and entries.
int quorvel_sparse_point_equal(const SparsePoint *a, const SparsePoint *b);
// Merging two points changes nothing.
void quorvel_sparse_point_add(SparsePoint *a, const SparsePoint *b);
// The multi-index on standard output (one entry per line), then
// " Index  %d \n" with the number on f.
void quorvel_sparse_point_fprint(FILE *f, const SparsePoint *p);

// ---- Nodes of Contains lists
SortListNode *quorvel_node_create(const Contains *c);
SortListNode *quorvel_node_create_from_key_val(int key, double value);
void quorvel_node_free(SortListNode **node);
// Moves the reference n nodes towards the tail (n > 0) or -n towards the
// head (n < 0); past either end the reference becomes null.
void quorvel_node_shift(SortListNode **node, int n);
// Linear search from *node towards the tail.
int quorvel_node_search(SortListNode **node, const Contains *key);

// ---- Nodes of SparsePoint lists
SortListNode *quorvel_node_sparse_point_create(const SparsePoint *p);
SortListNode *quorvel_node_sparse_point_create_from_key_val(const KovaVectInt *index, int number);
void quorvel_node_sparse_point_free(SortListNode **node);
void quorvel_node_sparse_point_shift(SortListNode **node, int n);
int quorvel_node_sparse_point_search(SortListNode **node, const SparsePoint *key);

// ---- Lists of Contains
SortList *quorvel_sort_list_create(void);
// A second record over the same nodes: free only one of the two with
// quorvel_sort_list_free (the other with std::free).
SortList *quorvel_sort_list_clone(const SortList *l);
void quorvel_sort_list_free(SortList **l);
int quorvel_sort_list_search(const SortList *l, SortListNode **node, const Contains *key);
int quorvel_sort_list_search_dicho(const SortList *l, SortListNode **node, const Contains *key);
// 1 when a node was inserted (the reference on it), 0 when the key was
// there (the reference on that node); -1 when memory ran out (list intact).
int quorvel_sort_list_find(SortList *l, SortListNode **node, int key, double value);
int quorvel_sort_list_find_dicho(SortList *l, SortListNode **node, int key, double value);
// Inserts a copy of c, or adds its value to the node with the same key.
// 1 inserted, 0 merged, -1 out of memory.
int quorvel_sort_list_add(SortList *l, const Contains *c);
int quorvel_sort_list_add_dicho(SortList *l, const Contains *c);
void quorvel_sort_list_fprint(FILE *f, const SortList *l);
void quorvel_sort_list_print(const SortList *l);

// ---- Lists of SparsePoint
SortList *quorvel_sort_list_sparse_point_create(void);
SortList *quorvel_sort_list_sparse_point_clone(const SortList *l);
void quorvel_sort_list_sparse_point_free(SortList **l);
int quorvel_sort_list_sparse_point_search(const SortList *l, SortListNode **node,
                                          const SparsePoint *key);
int quorvel_sort_list_sparse_point_search_dicho(const SortList *l, SortListNode **node,
                                                const SparsePoint *key);
int quorvel_sort_list_sparse_point_find(SortList *l, SortListNode **node, const KovaVectInt *index,
                                        int number);
int quorvel_sort_list_sparse_point_find_dicho(SortList *l, SortListNode **node,
                                              const KovaVectInt *index, int number);
// As quorvel_sort_list_sparse_point_find, but the linear search starts at
// *node (null or a node of l) when its key does not exceed the one sought
// (else at the head):
// a run of increasing keys is then found or inserted in one pass.
int quorvel_sort_list_sparse_point_find_from(SortList *l, SortListNode **node,
                                             const KovaVectInt *index, int number);
int quorvel_sort_list_sparse_point_add(SortList *l, const SparsePoint *p);
int quorvel_sort_list_sparse_point_add_dicho(SortList *l, const SparsePoint *p);
void quorvel_sort_list_sparse_point_fprint(FILE *f, const SortList *l);
void quorvel_sort_list_sparse_point_print(const SortList *l);

#endif
