// Sorted doubly linked lists. The list algorithms are written once over a
// payload description (PayloadOps) and exposed under each family's names.
#include "common/math/pde/sort_list.h"

#include <cstdlib>

namespace {

// ------------------------------------------------------------ payloads

struct ContainsOps {
  using T = Contains;
  // Order and equality look at the key alone, so two records with different values still count as
  // the same list entry.
  static bool less(const T *a, const T *b) { return quorvel_contains_less(a, b) != 0; }
  static bool equal(const T *a, const T *b) { return quorvel_contains_equal(a, b) != 0; }
  static T *copy(const T *a) { return quorvel_contains_copy(a); }
  // The parameter is a by-value copy of the pointer, so only this local is nulled. The caller's
  // pointer dangles afterwards and must not be used again.
  static void release(T *a) { quorvel_contains_free(&a); }
  static void merge(T *a, const T *b) { quorvel_contains_add(a, b); }
  static void fprint(FILE *f, const T *a) { quorvel_contains_fprint(f, a); }
};

// Supplies the same six operations as ContainsOps, which is all the list templates require of a
// payload family. Its less and equal must agree: when neither key is less than the other, equal
// has to hold, or the searches would report an existing key as absent.
struct SparsePointOps {
  using T = SparsePoint;
  static bool less(const T *a, const T *b) { return quorvel_sparse_point_less(a, b) != 0; }
  static bool equal(const T *a, const T *b) { return quorvel_sparse_point_equal(a, b) != 0; }
  static T *copy(const T *a) { return quorvel_sparse_point_copy(a); }
  static void release(T *a) { quorvel_sparse_point_free(&a); }
  static void merge(T *a, const T *b) { quorvel_sparse_point_add(a, b); }
  static void fprint(FILE *f, const T *a) { quorvel_sparse_point_fprint(f, a); }
};

// The cast is unchecked. Ops must be the family whose payloads were put in the node, since the
// node carries no tag to tell them apart.
template <class Ops>
typename Ops::T *payload(const SortListNode *n) {
  return static_cast<typename Ops::T *>(n->payload);
}

// ------------------------------------------------------------ nodes

// Unlinked node taking ownership of p (null p or failure: null, p released).
template <class Ops>
SortListNode *node_adopt(typename Ops::T *p) {
  if (p == nullptr) return nullptr;
  // Zeroed memory leaves both links null, which link_node relies on when the node becomes the only
  // one in a list.
  SortListNode *n = static_cast<SortListNode *>(std::calloc(1, sizeof(SortListNode)));
  if (n == nullptr) {
    // Ownership passed to this function with the call, so the payload is released here rather than
    // leaked or left to the caller.
    Ops::release(p);
    return nullptr;
  }
  n->payload = p;
  return n;
}

// Releases the payload and then the node, without touching its neighbours. A node still linked in
// a list must be unlinked first, or the nodes beside it keep pointers to freed memory.
template <class Ops>
void node_free(SortListNode **node) {
  if (node == nullptr || *node == nullptr) return;
  Ops::release(payload<Ops>(*node));
  std::free(*node);
  *node = nullptr;
}

// Stepping stops as soon as the reference is null, so an n larger than the remaining length is
// harmless. At most one of the two loops runs, and n = 0 leaves the reference where it is.
void node_shift(SortListNode **node, int n) {
  if (node == nullptr) return;
  for (; n > 0 && *node != nullptr; n--) *node = (*node)->next;
  for (; n < 0 && *node != nullptr; n++) *node = (*node)->previous;
}

// Linear search from *node towards the tail.
template <class Ops>
int node_search(SortListNode **node, const typename Ops::T *key) {
  // A null start yields -1 with the reference still null, which is how a search of an empty list
  // gets its documented result.
  if (node == nullptr || *node == nullptr) return -1;
  SortListNode *n = *node;
  while (n->next != nullptr) {
    // The first node that is not less than the key decides: it is either the match or the
    // successor of the key. With keys 2, 5, 9 and key 4, node 2 is passed and the search stops on
    // 5 with -1, so 4 belongs just before 5.
    if (!Ops::less(payload<Ops>(n), key)) {
      *node = n;
      return Ops::equal(payload<Ops>(n), key) ? 0 : -1;
    }
    n = n->next;
  }
  *node = n;
  // The last node is handled outside the loop because it is the one place where the key can belong
  // after a node. With keys 2, 5, 9, key 12 ends here on 9 with result 1, while key 7 ends here
  // with -1.
  if (Ops::equal(payload<Ops>(n), key)) return 0;
  return Ops::less(payload<Ops>(n), key) ? 1 : -1;
}

// ------------------------------------------------------------ lists

SortList *list_create() { return static_cast<SortList *>(std::calloc(1, sizeof(SortList))); }

// Copies the record only, so both lists point at the same nodes. A later insertion through one
// record does not update the count, head or tail held by the other.
SortList *list_clone(const SortList *l) {
  if (l == nullptr) return nullptr;
  SortList *c = list_create();
  if (c != nullptr) *c = *l;
  return c;
}

// Frees every node with its payload, then the record, and nulls the caller's pointer. Ops must
// match the family stored in the list, because it decides how payloads are released.
template <class Ops>
void list_free(SortList **l) {
  if (l == nullptr || *l == nullptr) return;
  SortListNode *n = (*l)->head;
  while (n != nullptr) {
    // The successor is read before the node is freed, since the link lives inside the node.
    SortListNode *next = n->next;
    node_free<Ops>(&n);
    n = next;
  }
  std::free(*l);
  *l = nullptr;
}

// Starts at the head whatever the reference held on entry. Both l and node must be non-null.
template <class Ops>
int list_search(const SortList *l, SortListNode **node, const typename Ops::T *key) {
  *node = l->head;
  return node_search<Ops>(node, key);
}

// Bisection over a linked list: a window given by its first node, last node and length is cut at
// its middle node. Reaching the middle still means walking links, so the gain is in key
// comparisons, not in steps along the list. The list's count must be exact, since the midpoints
// are computed from it.
template <class Ops>
int list_search_dicho(const SortList *l, SortListNode **node, const typename Ops::T *key) {
  *node = l->head;
  if (l->head == nullptr) return -1;
  // Keys outside the range of the list are settled here and just below, so the bisection starts
  // with head <= key <= tail.
  if (Ops::less(key, payload<Ops>(l->head))) return -1;
  if (Ops::less(payload<Ops>(l->tail), key)) {
    *node = l->tail;
    return 1;
  }
  int count = l->count;
  SortListNode *first = l->head, *last = l->tail;
  // Each pass at least halves the window, so count bounds the passes.
  for (int guard = 0; guard <= l->count; guard++) {
    // A window of two is resolved directly, comparing with both ends. With keys 1, 3, 5, 7, 9 and
    // key 4, the middle node 5 is greater, the window becomes 1, 3, and the result is 1 on node 3:
    // insert just after it.
    if (count == 2) {
      *node = first;
      if (Ops::equal(payload<Ops>(first), key)) return 0;
      if (Ops::less(key, payload<Ops>(first))) return -1;
      *node = last;
      if (Ops::equal(payload<Ops>(last), key)) return 0;
      return Ops::less(key, payload<Ops>(last)) ? -1 : 1;
    }
    // Covers a list with a single node as well as a window narrowed to one. From three nodes
    // upwards, a split leaves at least one node on either side.
    if (count <= 1) {
      *node = first;
      if (Ops::equal(payload<Ops>(first), key)) return 0;
      return Ops::less(payload<Ops>(first), key) ? 1 : -1;
    }
    SortListNode *mid = first;
    // The middle node has count / 2 nodes of the window before it and (count - 1) / 2 after it,
    // which are the two lengths assigned below. For count = 5 this is 2 and 2; for count = 4 it is
    // 2 and 1.
    node_shift(&mid, count / 2);
    if (Ops::equal(payload<Ops>(mid), key)) {
      *node = mid;
      return 0;
    }
    if (Ops::less(key, payload<Ops>(mid))) {
      last = mid->previous;
      count = count / 2;
    } else {
      first = mid->next;
      count = (count - 1) / 2;
    }
  }
  // Not reached on a well-formed list; fall back to the linear search.
  return list_search<Ops>(l, node, key);
}

template <class Ops>
using SearchFn = int (*)(const SortList *, SortListNode **, const typename Ops::T *);

// Links the unlinked node n before (side -1) or after (side 1) at, or as the
// only node of an empty list.
void link_node(SortList *l, SortListNode *at, int side, SortListNode *n) {
  // In an empty list the node becomes both head and tail, and at and side are ignored.
  if (l->head == nullptr) {
    l->head = l->tail = n;
  } else if (side < 0) {
    n->next = at;
    // The old neighbour is copied from at before at->previous is overwritten; otherwise the link
    // to the preceding part of the list would be lost. Inserting 4 before 5 in 3, 5 gives 3, 4, 5,
    // with both directions updated.
    n->previous = at->previous;
    if (at->previous != nullptr) at->previous->next = n;
    at->previous = n;
    // A node placed before the old head takes over as head; the tail cannot change on this side.
    if (at == l->head) l->head = n;
  } else {
    n->previous = at;
    n->next = at->next;
    if (at->next != nullptr) at->next->previous = n;
    at->next = n;
    if (at == l->tail) l->tail = n;
  }
  // The dichotomic search takes its window length from this count, so every insertion has to be
  // reflected here.
  l->count++;
}

// Find or insert: probe is the key to look for; make() builds the payload
// of a new node. search == nullptr: linear search from *node when its key
// does not exceed the probe's, else from the head.
template <class Ops, class Make>
int list_find(SortList *l, SortListNode **node, const typename Ops::T *probe, SearchFn<Ops> search,
              Make make) {
  if (l == nullptr || node == nullptr || probe == nullptr) return -1;
  // These defaults stand when the list is empty and no search runs; side is then non-zero, so
  // control goes on to the insertion.
  int side = -1;
  SortListNode *at = nullptr;
  if (l->head != nullptr) {
    if (search != nullptr) {
      side = search(l, &at, probe);
    } else {
      // Starting from a node whose key exceeds the probe's would miss everything before it and
      // could insert out of order, hence the comparison. With *node on 5, probe 8 starts there,
      // while probe 3 restarts at the head.
      at = (*node != nullptr && !Ops::less(probe, payload<Ops>(*node))) ? *node : l->head;
      side = node_search<Ops>(&at, probe);
    }
    // An existing key returns its node without building a payload, which keeps keys unique. The
    // stored payload is left as it was; merging is up to list_add.
    if (side == 0) {
      *node = at;
      return 0;
    }
  }
  // The payload and node are built before any link changes, so a failed allocation leaves both the
  // list and the caller's reference untouched.
  SortListNode *n = node_adopt<Ops>(make());
  if (n == nullptr) return -1;
  link_node(l, at, side, n);
  *node = n;
  return 1;
}

// Finds or inserts a copy of p, and on a key already present merges p into the stored payload. The
// caller keeps ownership of p in either case.
template <class Ops>
int list_add(SortList *l, const typename Ops::T *p, SearchFn<Ops> search) {
  SortListNode *node = nullptr;
  const int r = list_find<Ops>(l, &node, p, search, [p] { return Ops::copy(p); });
  // Merging must not alter the key, because the node stays at its position.
  if (r == 0) Ops::merge(payload<Ops>(node), p);
  return r;
}

template <class Ops>
void list_fprint(FILE *f, const SortList *l) {
  if (l == nullptr) return;
  // Walks from head to tail, so output is in ascending key order. The closing newline is written
  // even for an empty list, whereas list_print writes nothing for one.
  for (const SortListNode *n = l->head; n != nullptr; n = n->next) Ops::fprint(f, payload<Ops>(n));
  std::fprintf(f, "\n");
}

template <class Ops>
void list_print(const SortList *l) {
  if (l != nullptr && l->count > 0) list_fprint<Ops>(stdout, l);
}

// Copies the entries into a vector of its own, so the result does not depend on the lifetime of v.
// The argument must be non-null.
KovaVectInt *int_vect_copy(const KovaVectInt *v) {
  KovaVectInt *c = kova_vect_int_create(v->size);
  if (c == nullptr) return nullptr;
  for (int i = 0; i < v->size; i++) c->array[i] = v->array[i];
  return c;
}

}  // namespace

// ================================================================ Contains

Contains *quorvel_contains_create(int key, double value) {
  Contains *c = static_cast<Contains *>(std::malloc(sizeof(Contains)));
  if (c == nullptr) return nullptr;
  c->key = key;
  c->value = value;
  return c;
}

// A Contains holds no pointers, so there is nothing to share and this is the same as creating one,
// unlike the SparsePoint counterpart.
Contains *quorvel_contains_clone(int key, double value) {
  return quorvel_contains_create(key, value);
}

Contains *quorvel_contains_copy(const Contains *c) {
  return c == nullptr ? nullptr : quorvel_contains_create(c->key, c->value);
}

void quorvel_contains_free(Contains **c) {
  if (c == nullptr || *c == nullptr) return;
  std::free(*c);
  *c = nullptr;
}

int quorvel_contains_less(const Contains *a, const Contains *b) { return a->key < b->key ? 1 : 0; }
int quorvel_contains_equal(const Contains *a, const Contains *b) {
  return a->key == b->key ? 1 : 0;
}

// Only the value changes, so a payload already in a list keeps its place in the order.
double quorvel_contains_add(Contains *a, const Contains *b) {
  a->value += b->value;
  return a->value;
}

void quorvel_contains_fprint(FILE *f, const Contains *c) {
  std::fprintf(f, " ( %d,  %7.4f) ;", c->key, c->value);
}

// ================================================================ SparsePoint

SparsePoint *quorvel_sparse_point_create(const KovaVectInt *index, int number) {
  if (index == nullptr) return nullptr;
  SparsePoint *p = static_cast<SparsePoint *>(std::malloc(sizeof(SparsePoint)));
  if (p == nullptr) return nullptr;
  p->index = int_vect_copy(index);
  if (p->index == nullptr) {
    std::free(p);
    return nullptr;
  }
  p->number = number;
  return p;
}

// Allocates a record and a vector header of its own but borrows the entries, so the caller's array
// must outlive the result.
SparsePoint *quorvel_sparse_point_clone(const KovaVectInt *index, int number) {
  if (index == nullptr) return nullptr;
  SparsePoint *p = static_cast<SparsePoint *>(std::malloc(sizeof(SparsePoint)));
  if (p == nullptr) return nullptr;
  p->index = kova_vect_int_new();
  if (p->index == nullptr) {
    std::free(p);
    return nullptr;
  }
  // A view: the record does not own the entries, so freeing it leaves them.
  p->index->array = index->array;
  p->index->size = index->size;
  p->index->mem_size = 0;
  p->index->owner = 0;
  p->number = number;
  return p;
}

SparsePoint *quorvel_sparse_point_copy(const SparsePoint *p) {
  return p == nullptr ? nullptr : quorvel_sparse_point_create(p->index, p->number);
}

void quorvel_sparse_point_free(SparsePoint **p) {
  if (p == nullptr || *p == nullptr) return;
  // The vector is freed first, because it can only be reached through the record.
  kova_vect_int_free(&(*p)->index);
  std::free(*p);
  *p = nullptr;
}

// The first differing entry decides; if there is none, the lengths do. So (1, 2) is less than (1,
// 3), and also less than (1, 2, 0).
int quorvel_sparse_point_less(const SparsePoint *a, const SparsePoint *b) {
  const int n = a->index->size < b->index->size ? a->index->size : b->index->size;
  for (int i = 0; i < n; i++) {
    if (a->index->array[i] != b->index->array[i])
      return a->index->array[i] < b->index->array[i] ? 1 : 0;
  }
  return a->index->size < b->index->size ? 1 : 0;
}

int quorvel_sparse_point_equal(const SparsePoint *a, const SparsePoint *b) {
  // Comparing the sizes first keeps the loop within both arrays and makes a mere prefix unequal.
  if (a->index->size != b->index->size) return 0;
  for (int i = 0; i < a->index->size; i++)
    if (a->index->array[i] != b->index->array[i]) return 0;
  return 1;
}

// With nothing to merge, adding a point whose multi-index is already listed keeps the stored
// number: adding number 7 where 3 is stored leaves 3.
void quorvel_sparse_point_add(SparsePoint *, const SparsePoint *) {}

void quorvel_sparse_point_fprint(FILE *f, const SparsePoint *p) {
  for (int i = 0; i < p->index->size; i++) std::printf("%d\n", p->index->array[i]);
  std::fprintf(f, " Index  %d \n", p->number);
}

// ================================================================ nodes

SortListNode *quorvel_node_create(const Contains *c) {
  // A null c gives a null copy, which node_adopt turns into a null node.
  return node_adopt<ContainsOps>(quorvel_contains_copy(c));
}
SortListNode *quorvel_node_create_from_key_val(int key, double value) {
  return node_adopt<ContainsOps>(quorvel_contains_create(key, value));
}
void quorvel_node_free(SortListNode **node) { node_free<ContainsOps>(node); }
void quorvel_node_shift(SortListNode **node, int n) { node_shift(node, n); }
int quorvel_node_search(SortListNode **node, const Contains *key) {
  return node_search<ContainsOps>(node, key);
}

SortListNode *quorvel_node_sparse_point_create(const SparsePoint *p) {
  return node_adopt<SparsePointOps>(quorvel_sparse_point_copy(p));
}
SortListNode *quorvel_node_sparse_point_create_from_key_val(const KovaVectInt *index, int number) {
  return node_adopt<SparsePointOps>(quorvel_sparse_point_create(index, number));
}
void quorvel_node_sparse_point_free(SortListNode **node) { node_free<SparsePointOps>(node); }
void quorvel_node_sparse_point_shift(SortListNode **node, int n) { node_shift(node, n); }
int quorvel_node_sparse_point_search(SortListNode **node, const SparsePoint *key) {
  return node_search<SparsePointOps>(node, key);
}

// ================================================================ lists of Contains

SortList *quorvel_sort_list_create(void) { return list_create(); }
SortList *quorvel_sort_list_clone(const SortList *l) { return list_clone(l); }
void quorvel_sort_list_free(SortList **l) { list_free<ContainsOps>(l); }
int quorvel_sort_list_search(const SortList *l, SortListNode **node, const Contains *key) {
  return list_search<ContainsOps>(l, node, key);
}
int quorvel_sort_list_search_dicho(const SortList *l, SortListNode **node, const Contains *key) {
  return list_search_dicho<ContainsOps>(l, node, key);
}

namespace {
int contains_find(SortList *l, SortListNode **node, int key, double value,
                  SearchFn<ContainsOps> search) {
  // The probe is a key-value pair of its own, released after the search.
  Contains probe{key, value};
  // The payload is built by the lambda only when the key is absent, so a hit allocates nothing and
  // ignores value.
  return list_find<ContainsOps>(l, node, &probe, search,
                                [key, value] { return quorvel_contains_create(key, value); });
}
int point_find(SortList *l, SortListNode **node, const KovaVectInt *index, int number,
               SearchFn<SparsePointOps> search) {
  // Checked here because the wrapping below reads index before list_find can test its own
  // arguments.
  if (index == nullptr) return -1;
  // The probe shares the caller's entries; a new node copies them.
  KovaVectInt view = kova_vect_int_wrap_array(index->array, index->size);
  // The probe points at a local vector, which is enough because list_find uses it only during the
  // call and stores a payload made from index instead.
  SparsePoint probe{&view, number};
  return list_find<SparsePointOps>(l, node, &probe, search, [index, number] {
    return quorvel_sparse_point_create(index, number);
  });
}
}  // namespace

int quorvel_sort_list_find(SortList *l, SortListNode **node, int key, double value) {
  return contains_find(l, node, key, value, &list_search<ContainsOps>);
}
int quorvel_sort_list_find_dicho(SortList *l, SortListNode **node, int key, double value) {
  return contains_find(l, node, key, value, &list_search_dicho<ContainsOps>);
}
int quorvel_sort_list_add(SortList *l, const Contains *c) {
  return list_add<ContainsOps>(l, c, &list_search<ContainsOps>);
}
int quorvel_sort_list_add_dicho(SortList *l, const Contains *c) {
  return list_add<ContainsOps>(l, c, &list_search_dicho<ContainsOps>);
}
void quorvel_sort_list_fprint(FILE *f, const SortList *l) { list_fprint<ContainsOps>(f, l); }
void quorvel_sort_list_print(const SortList *l) { list_print<ContainsOps>(l); }

// ================================================================ lists of SparsePoint

SortList *quorvel_sort_list_sparse_point_create(void) { return list_create(); }
SortList *quorvel_sort_list_sparse_point_clone(const SortList *l) { return list_clone(l); }
void quorvel_sort_list_sparse_point_free(SortList **l) { list_free<SparsePointOps>(l); }
int quorvel_sort_list_sparse_point_search(const SortList *l, SortListNode **node,
                                          const SparsePoint *key) {
  return list_search<SparsePointOps>(l, node, key);
}
int quorvel_sort_list_sparse_point_search_dicho(const SortList *l, SortListNode **node,
                                                const SparsePoint *key) {
  return list_search_dicho<SparsePointOps>(l, node, key);
}
int quorvel_sort_list_sparse_point_find(SortList *l, SortListNode **node, const KovaVectInt *index,
                                        int number) {
  return point_find(l, node, index, number, &list_search<SparsePointOps>);
}
int quorvel_sort_list_sparse_point_find_dicho(SortList *l, SortListNode **node,
                                              const KovaVectInt *index, int number) {
  return point_find(l, node, index, number, &list_search_dicho<SparsePointOps>);
}
int quorvel_sort_list_sparse_point_find_from(SortList *l, SortListNode **node,
                                             const KovaVectInt *index, int number) {
  // The null search selects the start-from-*node mode of list_find. After a hit or an insertion
  // *node is on that key, ready to be the starting point for the next larger one.
  return point_find(l, node, index, number, nullptr);
}
int quorvel_sort_list_sparse_point_add(SortList *l, const SparsePoint *p) {
  return list_add<SparsePointOps>(l, p, &list_search<SparsePointOps>);
}
int quorvel_sort_list_sparse_point_add_dicho(SortList *l, const SparsePoint *p) {
  return list_add<SparsePointOps>(l, p, &list_search_dicho<SparsePointOps>);
}
void quorvel_sort_list_sparse_point_fprint(FILE *f, const SortList *l) {
  list_fprint<SparsePointOps>(f, l);
}
void quorvel_sort_list_sparse_point_print(const SortList *l) { list_print<SparsePointOps>(l); }
