// Sorted key lists: searches, find-or-insert, merging adds and printing.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/math/pde/sort_list.h"

namespace {

// Drives the sorted doubly linked list through find-or-insert, search, add, print and node-level
// calls, then compares what the list holds with hand-written or brute-force answers. Payloads are
// untyped: the tests up to the clone test store Contains, which the cast in key_of and keys_of
// relies on, while the multi-index tests store SparsePoint and cast on their own. Node pointers
// handed back by a find or search belong to the list, so tests use them only until the list is
// released. Each kind of list has its own free function, which must match the one that created it.
int key_of(const SortListNode *n) { return static_cast<const Contains *>(n->payload)->key; }

// Keys may come in any order and duplicates collapse, because each one goes through
// find-or-insert; an empty vector gives an empty list. Values are all 0.0, and the caller frees
// the result.
SortList *list_of(const std::vector<int> &keys) {
  SortList *l = quorvel_sort_list_create();
  SortListNode *node = nullptr;
  for (int k : keys) quorvel_sort_list_find(l, &node, k, 0.0);
  return l;
}

// Head-to-tail keys, checking the links both ways.
std::vector<int> keys_of(const SortList *l) {
  std::vector<int> keys;
  const SortListNode *prev = nullptr;
  for (const SortListNode *n = l->head; n != nullptr; n = n->next) {
    EXPECT_EQ(n->previous, prev);
    keys.push_back(key_of(n));
    prev = n;
  }
  // After the walk prev is the last node visited, or null for an empty list, so an empty list must
  // have a null tail as well as a null head.
  EXPECT_EQ(l->tail, prev);
  EXPECT_EQ(static_cast<int>(keys.size()), l->count);
  return keys;
}

TEST(SortList, FindInsertsOnceThenFinds) {
  // Both variants share one signature, so the same body runs on each; the list is rebuilt per pass
  // because the body inserts into it.
  for (auto find : {&quorvel_sort_list_find, &quorvel_sort_list_find_dicho}) {
    SortList *l = list_of({1, 3, 7});
    SortListNode *node = nullptr;
    EXPECT_EQ(find(l, &node, 5, 2.5), 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(key_of(node), 5);
    EXPECT_EQ(key_of(node->previous), 3);
    EXPECT_EQ(key_of(node->next), 7);
    SortListNode *first = node;
    // The key is already present, so the result is 0, the same node comes back and the 9.0 is
    // dropped.
    EXPECT_EQ(find(l, &node, 5, 9.0), 0);
    EXPECT_EQ(node, first);
    EXPECT_EQ(static_cast<Contains *>(node->payload)->value, 2.5);  // found, not changed
    EXPECT_EQ(keys_of(l), (std::vector<int>{1, 3, 5, 7}));
    // New head and new tail.
    EXPECT_EQ(find(l, &node, 0, 0.0), 1);
    EXPECT_EQ(l->head, node);
    EXPECT_EQ(find(l, &node, 9, 0.0), 1);
    EXPECT_EQ(l->tail, node);
    EXPECT_EQ(keys_of(l), (std::vector<int>{0, 1, 3, 5, 7, 9}));
    quorvel_sort_list_free(&l);
    EXPECT_EQ(l, nullptr);
  }
}

// Both searches against the definition on every list of odd keys 1, 3, ..
// of 0 to 9 entries and every probe from 0 to the last key + 1.
TEST(SortList, SearchesAgreeWithTheDefinition) {
  for (int n = 0; n <= 9; n++) {
    std::vector<int> keys;
    for (int i = 0; i < n; i++) keys.push_back(2 * i + 1);
    SortList *l = list_of(keys);
    // With n = 3 the keys are 1, 3, 5 and the probes run from 0 to 7, which covers a value below
    // the head, each key, each gap and values past the tail.
    for (int probe = 0; probe <= 2 * n + 1; probe++) {
      Contains key{probe, 0.0};
      for (auto search : {&quorvel_sort_list_search, &quorvel_sort_list_search_dicho}) {
        SortListNode *node = nullptr;
        const int r = search(l, &node, &key);
        // An empty list has no node to report, so this case must leave the loop before the
        // non-null assertion below.
        if (n == 0) {
          EXPECT_EQ(r, -1);
          EXPECT_EQ(node, nullptr);
          continue;
        }
        ASSERT_NE(node, nullptr);
        const int at = key_of(node);
        // Odd probes below 2n are exactly the keys: for n = 3, 5 is found but 7 lies past the
        // tail. Every other probe falls in a gap or outside, where two answers can be right: 4 may
        // come back as -1 at key 5 or as 1 at key 3. The branches below accept either side, so the
        // two searches need not stop on the same node.
        if (probe % 2 == 1 && probe < 2 * n) {
          EXPECT_EQ(r, 0);
          EXPECT_EQ(at, probe);
        } else if (r == -1) {
          // Just before the node: the first key above probe.
          EXPECT_GT(at, probe);
          // No previous node means the probe lies below the head, and there is no lower key to
          // compare.
          if (node->previous != nullptr) {
            EXPECT_LT(key_of(node->previous), probe);
          }
        } else {
          // Just after the node: the last key below probe.
          ASSERT_EQ(r, 1) << n << " " << probe;
          EXPECT_LT(at, probe);
          if (node->next != nullptr) {
            EXPECT_GT(key_of(node->next), probe);
          }
        }
      }
    }
    quorvel_sort_list_free(&l);
  }
}

TEST(SortList, OneNodeAndOutsideKeys) {
  SortList *l = list_of({4});
  SortListNode *node = nullptr;
  Contains lo{1, 0}, hi{8, 0}, eq{4, 0};
  EXPECT_EQ(quorvel_sort_list_search_dicho(l, &node, &lo), -1);
  EXPECT_EQ(quorvel_sort_list_search_dicho(l, &node, &hi), 1);
  EXPECT_EQ(quorvel_sort_list_search_dicho(l, &node, &eq), 0);
  EXPECT_EQ(node, l->head);
  quorvel_sort_list_free(&l);
  SortList *empty = quorvel_sort_list_create();
  quorvel_sort_list_free(&empty);
  EXPECT_EQ(empty, nullptr);
}

// 400 draws from 101 possible keys force at least 299 repeats, so both the insert and the found
// path are exercised heavily.
TEST(SortList, RandomInsertionsStaySortedAndUnique) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> key(-50, 50);
  SortList *l = quorvel_sort_list_create();
  std::set<int> ref;
  for (int i = 0; i < 400; i++) {
    SortListNode *node = nullptr;
    const int k = key(gen);
    // Alternating the two variants on one list checks that each leaves links the other can
    // continue from.
    const int r = (i % 2 ? quorvel_sort_list_find : quorvel_sort_list_find_dicho)(l, &node, k, 1.0);
    EXPECT_EQ(r, ref.insert(k).second ? 1 : 0);
    EXPECT_EQ(key_of(node), k);
  }
  // std::set iterates in ascending order without duplicates, which is exactly the sequence the
  // list must hold.
  EXPECT_EQ(keys_of(l), std::vector<int>(ref.begin(), ref.end()));
  quorvel_sort_list_free(&l);
}

TEST(SortList, AddMergesValues) {
  SortList *l = quorvel_sort_list_create();
  Contains a{2, 1.5}, b{2, 0.25}, c{1, 3.0};
  EXPECT_EQ(quorvel_sort_list_add(l, &a), 1);
  // Key 2 exists already, so 0 is returned and the values are summed: 1.5 + 0.25 = 1.75, read from
  // the tail below since key 1 then goes in front.
  EXPECT_EQ(quorvel_sort_list_add_dicho(l, &b), 0);
  EXPECT_EQ(quorvel_sort_list_add(l, &c), 1);
  EXPECT_EQ(keys_of(l), (std::vector<int>{1, 2}));
  EXPECT_EQ(static_cast<Contains *>(l->tail->payload)->value, 1.75);
  EXPECT_EQ(a.value, 1.5);  // the list holds copies
  quorvel_sort_list_free(&l);
}

TEST(SortList, PrintFormats) {
  SortList *l = quorvel_sort_list_create();
  SortListNode *node = nullptr;
  quorvel_sort_list_find(l, &node, 1, 0.5);
  quorvel_sort_list_find(l, &node, 2, 2.0);
  char buf[256] = {};
  FILE *f = fmemopen(buf, sizeof buf, "w");
  quorvel_sort_list_fprint(f, l);
  // Closing flushes the stream into buf, so the comparison has to come after it.
  std::fclose(f);
  EXPECT_STREQ(buf, " ( 1,   0.5000) ; ( 2,   2.0000) ;\n");
  testing::internal::CaptureStdout();
  quorvel_sort_list_print(l);
  SortList *empty = quorvel_sort_list_create();
  quorvel_sort_list_print(empty);  // nothing for an empty list
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " ( 1,   0.5000) ; ( 2,   2.0000) ;\n");
  quorvel_sort_list_free(&l);
  quorvel_sort_list_free(&empty);
}

TEST(SortListNode, ShiftAndLinearSearchFromANode) {
  SortList *l = list_of({1, 3, 5, 7, 9});
  SortListNode *n = l->head;
  quorvel_node_shift(&n, 3);
  EXPECT_EQ(key_of(n), 7);
  quorvel_node_shift(&n, -2);
  EXPECT_EQ(key_of(n), 3);
  Contains k6{6, 0};
  // The search starts at key 3 and moves n along: 6 lies just before 7, hence -1 with n left on 7.
  EXPECT_EQ(quorvel_node_search(&n, &k6), -1);
  EXPECT_EQ(key_of(n), 7);
  // From 7 the list ends after two steps; the remaining steps must stop at null rather than follow
  // it.
  quorvel_node_shift(&n, 5);  // past the tail
  EXPECT_EQ(n, nullptr);
  quorvel_sort_list_free(&l);

  SortListNode *lone = quorvel_node_create_from_key_val(4, 1.0);
  Contains c{4, 2.0};
  SortListNode *copy = quorvel_node_create(&c);
  // Only the keys decide: the values 1.0 and 2.0 differ, yet the result is 0.
  EXPECT_EQ(quorvel_node_search(&lone, &c), 0);
  EXPECT_EQ(static_cast<Contains *>(copy->payload)->value, 2.0);
  quorvel_node_free(&lone);
  quorvel_node_free(&copy);
  EXPECT_EQ(lone, nullptr);
}

TEST(SortList, CloneSharesTheNodes) {
  SortList *l = list_of({1, 2});
  SortList *c = quorvel_sort_list_clone(l);
  EXPECT_EQ(c->head, l->head);
  EXPECT_EQ(c->count, 2);
  // The clone is a second header over the same nodes, so only the header is released here; the
  // nodes go once, through l.
  std::free(c);
  quorvel_sort_list_free(&l);
}

// ---- multi-index points

KovaVectInt *mi(std::vector<int> v) {
  return kova_vect_int_create_from_ptr(static_cast<int>(v.size()), v.data());
}

TEST(SparsePointList, LexicographicOrderAndNumbers) {
  SortList *l = quorvel_sort_list_sparse_point_create();
  const std::vector<std::vector<int>> pts = {{2, 1}, {1, 3}, {1, 2}, {3, 1}, {1, 2}, {2, 2}};
  const std::vector<int> expect_new = {1, 1, 1, 1, 0, 1};
  SortListNode *node = nullptr;
  for (std::size_t i = 0; i < pts.size(); i++) {
    KovaVectInt *v = mi(pts[i]);
    EXPECT_EQ(quorvel_sort_list_sparse_point_find_dicho(l, &node, v, static_cast<int>(i)),
              expect_new[i]);
    // The entries are read back from the list after this release, so a node cannot depend on the
    // vector it was found with.
    kova_vect_int_free(&v);
  }
  std::vector<std::vector<int>> order;
  std::vector<int> numbers;
  for (const SortListNode *n = l->head; n != nullptr; n = n->next) {
    const SparsePoint *p = static_cast<const SparsePoint *>(n->payload);
    order.emplace_back(p->index->array, p->index->array + p->index->size);
    numbers.push_back(p->number);
  }
  EXPECT_EQ(order, (std::vector<std::vector<int>>{{1, 2}, {1, 3}, {2, 1}, {2, 2}, {3, 1}}));
  // Numbers are positions in pts: {1, 2} was first seen at 2, and its repeat at 4 leaves no trace.
  EXPECT_EQ(numbers, (std::vector<int>{2, 1, 0, 5, 3}));  // the first registration keeps its number

  testing::internal::CaptureStdout();
  quorvel_sparse_point_fprint(stdout, static_cast<SparsePoint *>(l->head->payload));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n2\n Index  2 \n");
  quorvel_sort_list_sparse_point_free(&l);
}

TEST(SparsePointList, ProbeSharesEntriesAndSearchesAgree) {
  KovaVectInt *v = mi({4, 5});
  SparsePoint *probe = quorvel_sparse_point_clone(v, 3);
  EXPECT_EQ(probe->index->array, v->array);
  SparsePoint *copy = quorvel_sparse_point_create(v, 3);
  EXPECT_NE(copy->index->array, v->array);
  EXPECT_TRUE(quorvel_sparse_point_equal(probe, copy));
  // The probe borrows v's array, so v must outlive it; the copy has its own array and can be
  // released in any order.
  quorvel_sparse_point_free(&probe);  // leaves v's entries alone
  EXPECT_EQ(v->array[1], 5);
  quorvel_sparse_point_free(&copy);
  kova_vect_int_free(&v);

  // A run of increasing keys inserted from a moving start node gives the
  // same list as the dichotomic find.
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> e(1, 6);
  SortList *a = quorvel_sort_list_sparse_point_create(),
           *b = quorvel_sort_list_sparse_point_create();
  SortListNode *na = nullptr, *nb = nullptr;
  for (int i = 0; i < 300; i++) {
    // Resetting to null every 20 draws also covers a search with no start node. In between, the
    // node left by the preceding call may lie on either side of the new random point.
    if (i % 20 == 0) na = nullptr;
    KovaVectInt *p = mi({e(gen), e(gen), e(gen)});
    EXPECT_EQ(quorvel_sort_list_sparse_point_find_from(a, &na, p, i),
              quorvel_sort_list_sparse_point_find_dicho(b, &nb, p, i));
    kova_vect_int_free(&p);
  }
  // Equal lengths are asserted first because the loop below tests only x for the end while
  // advancing y with it.
  ASSERT_EQ(a->count, b->count);
  for (const SortListNode *x = a->head, *y = b->head; x != nullptr; x = x->next, y = y->next) {
    const SparsePoint *px = static_cast<const SparsePoint *>(x->payload);
    const SparsePoint *py = static_cast<const SparsePoint *>(y->payload);
    EXPECT_TRUE(quorvel_sparse_point_equal(px, py));
    EXPECT_EQ(px->number, py->number);
    // Strict order between neighbours rules out duplicates as well as misordering.
    if (x->next != nullptr) {
      EXPECT_TRUE(quorvel_sparse_point_less(px, static_cast<SparsePoint *>(x->next->payload)));
    }
  }
  quorvel_sort_list_sparse_point_free(&a);
  quorvel_sort_list_sparse_point_free(&b);
}

}  // namespace
