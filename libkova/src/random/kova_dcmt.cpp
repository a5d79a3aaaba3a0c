// Dynamic creation of Mersenne twisters (word size 32, exponent 521): a
// parameter search drawing twist vectors from an MT19937 origin generator,
// prescreened against the small irreducible polynomials, checked for full
// period, and tempering masks chosen by lattice reduction; then seeding and
// drawing from the created generators.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Creates 521-bit Mersenne twisters with individual parameters and draws numbers from them. A
// search takes candidate twist words from a seeded origin generator, drops those whose
// characteristic polynomial has a small factor, tests a survivor for full period and then picks
// its tempering masks. The result is copied into the caller's record or returned as a heap record,
// which the caller frees or an rng takes over. Heap records start with zero state words, and a
// zero state reproduces itself, so seeding must come before the first draw.
constexpr int WORD = 32;
constexpr int MAX_TRIES = 10000;
constexpr int DCMT_EXPONENT = 521;  // the only exponent whose state fits the record
constexpr uint64_t MASK32 = 0xFFFFFFFFu;

// ---- Small polynomials over GF(2), as bit words (bit k = x^k) -------------

constexpr int bit_degree(unsigned p) {
  // The zero polynomial has degree -1, which ends the division loop in poly_mod once nothing is
  // left.
  int d = -1;
  while (p) {
    p >>= 1;
    ++d;
  }
  return d;
}

// Long division where subtraction is XOR: each pass cancels the leading bit of a. For a = 11 and q
// = 7, 11 ^ 14 = 5 and 5 ^ 7 = 2, so the remainder is x. q must not be 0.
constexpr unsigned poly_mod(unsigned a, unsigned q) {
  const int dq = bit_degree(q);
  for (int d = bit_degree(a); d >= dq; d = bit_degree(a)) a ^= q << (d - dq);
  return a;
}

// A reducible polynomial has a factor of at most half its degree, so trial division can stop
// there. The constant 1 would pass as irreducible; callers start at 2.
constexpr bool irreducible(unsigned p) {
  const int d = bit_degree(p);
  for (unsigned q = 2; bit_degree(q) <= d / 2; ++q)
    if (poly_mod(p, q) == 0) return false;
  return true;
}

// Every irreducible polynomial of degree 1 to 9, in increasing order.
constexpr int NIRRED = 127;
constexpr std::array<unsigned, NIRRED> make_irred() {
  std::array<unsigned, NIRRED> list{};
  int n = 0;
  for (unsigned p = 2; p < 1024 && n < NIRRED; ++p)
    if (irreducible(p)) list[n++] = p;
  return list;
}
constexpr std::array<unsigned, NIRRED> irredpolylist = make_irred();
static_assert(irredpolylist[0] == 2 && irredpolylist[1] == 3 && irredpolylist[2] == 7 &&
              irredpolylist[3] == 11 && irredpolylist[4] == 13 && irredpolylist[5] == 19);
// Unfilled slots stay 0, so a last entry of degree 9 proves that the list is full.
static_assert(irredpolylist[NIRRED - 1] < 1024 && irredpolylist[NIRRED - 1] >= 512);

// Entry x: 8 minus the index of the lowest set bit of x; entry 0 is 0.
constexpr std::array<int, 256> make_pivot_tbl() {
  std::array<int, 256> t{};
  for (int x = 1; x < 256; ++x) {
    int i = 0;
    while (!((x >> i) & 1)) ++i;
    t[x] = 8 - i;
  }
  return t;
}
constexpr std::array<int, 256> pivot_calc_tbl = make_pivot_tbl();

// Shift-and-add product: a is multiplied by x on each pass and reduced at once, so it stays below
// the degree of q. For 2 * 2 modulo 7, a becomes 4 ^ 7 = 3, meaning x^2 = x + 1.
unsigned mulmod(unsigned a, unsigned b, unsigned q) {
  unsigned r = 0;
  const int dq = bit_degree(q);
  a = poly_mod(a, q);
  while (b) {
    if (b & 1u) r ^= a;
    b >>= 1;
    a <<= 1;
    if ((a >> dq) & 1u) a ^= q;
  }
  return r;
}

// x^k modulo q.
unsigned xpow_mod(int k, unsigned q) {
  unsigned r = poly_mod(1u, q), b = poly_mod(2u, q);
  while (k) {
    if (k & 1) r = mulmod(r, b, q);
    b = mulmod(b, b, q);
    k >>= 1;
  }
  return r;
}

// ---- Search set-up --------------------------------------------------------

struct Search {
  // p is the exponent, w the word size, n the number of state words, m the middle offset and r the
  // count of low bits of the oldest word that lie outside the state.
  int p = 0, w = WORD, n = 0, m = 0, r = 0;
  uint64_t word_mask = MASK32, lower = 0, upper = 0;
  // table[j][i] = P_i mod q_j, the reference polynomials reduced by each
  // small irreducible polynomial.
  std::vector<std::array<unsigned, WORD + 1>> table;
  // Both the candidate draws and the start states in check_period advance this generator, so the
  // outcome depends on everything drawn since seeding.
  KovaMtState origin;
};

// Validates the exponent and builds the prescreening table; false (with the
// exponent message) when p is refused.
bool init_mt_search(Search &S, int p, unsigned long seed) {
  // Listed exponents above 521 pass this check and are refused by the next one: 600 is reported as
  // no Mersenne exponent, 607 as too large.
  static const int exponents[] = {521,  607,  1279,  2203,  2281,  3217,  4253, 4423,
                                  9689, 9941, 11213, 19937, 21701, 23209, 44497};
  bool ok = false;
  for (int e : exponents) ok = ok || e == p;
  if (!ok) {
    if (p <= 520)
      std::printf("\"p\" is too small.\n");
    else if (p >= 44498)
      std::printf("\"p\" is too large.\n");
    else
      std::printf("\"p\" is not a Mersenne exponent.\n");
    return false;
  }
  if (p != DCMT_EXPONENT) {
    // The record holds 17 state words, enough for exponent 521 only.
    std::printf("\"p\" is too large.\n");
    return false;
  }
  S.p = p;
  // For p = 521 this gives n = 16 + 1 = 17, m = 8, r = 544 - 521 = 23, lower = 0x7FFFFF and upper
  // = 0xFF800000.
  S.n = p / S.w + 1;
  S.m = S.n / 2;
  S.r = S.w * S.n - p;
  S.lower = (uint64_t{1} << S.r) - 1;
  S.upper = S.word_mask ^ S.lower;
  S.table.assign(NIRRED, {});
  for (int j = 0; j < NIRRED; ++j) {
    const unsigned q = irredpolylist[j];
    // T = x^n + x^m, S = x^(n-1) + x^(m-1); P_0 = 1, P_i = T^i (i <= w - r),
    // P_(w-r+k) = T^(w-r) S^k (k <= r), each reduced modulo q.
    const unsigned t = xpow_mod(S.n, q) ^ xpow_mod(S.m, q);
    const unsigned s = xpow_mod(S.n - 1, q) ^ xpow_mod(S.m - 1, q);
    unsigned cur = poly_mod(1u, q);
    S.table[j][0] = cur;
    int i = 1;
    for (; i <= S.w - S.r; ++i) S.table[j][i] = cur = mulmod(cur, t, q);
    for (int k = 1; k <= S.r; ++k, ++i) S.table[j][i] = cur = mulmod(cur, s, q);
  }
  kova_mt_sseed(&S.origin, seed);
  return true;
}

// Builds the characteristic polynomial of twist word a modulo each small q, starting from P_32 and
// adding P_i for each set bit 31 - i. A zero remainder means q is a factor, so the period cannot
// be full. This costs far less than check_period, which is why it runs first.
bool prescreen(const Search &S, uint64_t a) {
  for (int j = 0; j < NIRRED; ++j) {
    unsigned x = S.table[j][WORD];
    for (int i = WORD - 1; i >= 0; --i)
      if ((a >> (WORD - 1 - i)) & 1u) x ^= S.table[j][i];
    if (x == 0) return false;
  }
  return true;
}

// Keeping every second word of the sequence squares the state transition; after p rounds it has
// been raised to the power 2^p. If that returns the start state, the period divides 2^p - 1, which
// is prime for p = 521, so it is either 1 or full.
bool check_period(Search &S, uint64_t a) {
  const int p = S.p, n = S.n, m = S.m;
  const uint64_t upper = S.upper, lower = S.lower;
  std::vector<uint64_t> x(static_cast<size_t>(2 * p)), init(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[i] = init[i] = S.word_mask & kova_mt_genrand(&S.origin);
  // Two different words rule out a constant sequence, and so period 1. The start copy must change
  // along with x or the final comparison would fail.
  if ((x[2] & 1u) == (x[3] & 1u)) {
    x[3] ^= 1u;
    init[3] ^= 1u;
  }
  const uint64_t mat[2] = {0, a};
  for (int rep = 0; rep < p; ++rep) {
    for (int i = 0; i < 2 * p - n; ++i) {
      const uint64_t y = (x[i] & upper) | (x[i + 1] & lower);
      x[i + n] = x[i + m] ^ (y >> 1) ^ mat[y & 1u];
    }
    // Ascending order lets this run in place, because each source index 2i - 1 has not been
    // overwritten yet.
    for (int i = 2; i <= p; ++i) x[i] = x[2 * i - 1];
    // Runs the recurrence backwards from the last n kept words to rebuild the first n. The XOR
    // undoes the twist and the left shift undoes y >> 1, with the lost low bit taken from x[i +
    // 1]. y then supplies the upper bits of x[i] and the lower bits of x[i + 1].
    for (int i = p - n; i >= 0; --i) {
      uint64_t y = x[i + n] ^ x[i + m] ^ mat[x[i + 1] & 1u];
      y = (y << 1) | (x[i + 1] & 1u);
      x[i + 1] = (x[i + 1] & upper) | (y & lower);
      x[i] = (y & upper) | (x[i] & lower);
    }
  }
  // The low r bits of word 0 are not part of the state, so only its upper bits are compared.
  if ((x[0] & upper) != (init[0] & upper)) return false;
  for (int i = 1; i < n; ++i)
    if (x[i] != init[i]) return false;
  return true;
}

// ---- Tempering masks by lattice reduction ----------------------------------

struct Tempering {
  int n, m, w, r;
  int u = 12, l = 18, s = 7, t = 15;
  uint64_t mat[2];
  uint64_t lower, upper, real;
  uint64_t bitmask[WORD];
  // The candidate pair under test; get_tempering_parameter sets it before each pivot_reduction.
  uint64_t mask_b = 0, mask_c = 0;
  int limit;  // n (w - 1) - r
};

constexpr int MAX_WORDS = 17;  // n for exponent 521

// A generator state used as a lattice vector. words is a ring whose oldest entry is at start,
// count is the number of steps taken, and next holds the leading bits of the latest tempered
// output.
struct LatticeVector {
  std::array<uint64_t, MAX_WORDS> words{};
  int start = 0;
  int count = 0;
  uint64_t next = 0;
};

// Steps v at least once and goes on until its masked output is nonzero or the counter reaches the
// limit, 17 * 31 - 23 = 504 for this exponent. The counter belongs to the caller and must be reset
// for a fresh run.
void next_state(const Tempering &T, LatticeVector &v, uint64_t upper_v, int &counter) {
  const int n = T.n;
  int before;
  do {
    const int i = v.start;
    const int i1 = i + 1 == n ? 0 : i + 1;
    const int im = i + T.m >= n ? i + T.m - n : i + T.m;
    const uint64_t y = (v.words[i] & T.upper) | (v.words[i1] & T.lower);
    v.words[i] = (v.words[im] ^ (y >> 1) ^ T.mat[y & 1u]) & T.real;
    v.start = i1;
    v.count += 1;
    uint64_t z = v.words[i];
    // The final shift by l, applied when drawing, is left out: it maps the leading bits of a word
    // invertibly onto themselves and cannot change how evenly they are spread.
    z ^= (z >> T.u) & T.real;
    z ^= (z << T.s) & T.mask_b;
    z ^= (z << T.t) & T.mask_c;
    v.next = z & upper_v;
    before = counter++;
  } while (v.next == 0 && before < T.limit);
}

// Gives the position, counted from the top, of the lowest set bit, matching the index into
// bitmask. For 0x00300000 the byte at k = 2 is 0x30, its table entry is 4, and 4 + 8 - 1 = 11,
// which is bit 20. Zero gives -1.
int calc_pivot(uint64_t v) {
  for (int k = 0; k < 4; ++k) {
    const unsigned byte = static_cast<unsigned>((v >> (8 * k)) & 0xFFu);
    if (byte) return pivot_calc_tbl[byte] + 8 * (3 - k) - 1;
  }
  return -1;
}

// Scores the current masks for the leading v bits; larger is better. Slot i below v always holds a
// vector whose lowest output bit is bitmask[i], while slot v holds the one being reduced. Adding
// the slot with the same pivot clears that bit, and once the output is zero the vector is stepped
// on.
int pivot_reduction(const Tempering &T, int v) {
  const int n = T.n;
  uint64_t upper_v = 0;
  for (int i = 0; i < v; ++i) upper_v |= T.bitmask[i];
  std::vector<LatticeVector> lat(static_cast<size_t>(v + 1));
  for (int i = 0; i < v; ++i) lat[i].next = T.bitmask[i];
  lat[v].words[n - 1] = 0xc0000000u & T.real;
  int counter = 0;
  next_state(T, lat[v], upper_v, counter);
  // The reduction ends within a bounded number of passes; the cap guards
  // against a damaged parameter set.
  for (long pass = 0; pass < 1000000L && lat[v].next != 0; ++pass) {
    const int pivot = calc_pivot(lat[v].next);
    if (pivot < 0 || pivot >= v) break;
    // The vector with the larger count goes into the basis slot and the other is reduced further,
    // so a slot's count can only grow.
    if (lat[pivot].count < lat[v].count) std::swap(lat[pivot], lat[v]);
    LatticeVector &a = lat[v];
    const LatticeVector &b = lat[pivot];
    // The two rings may start at different positions, so words are paired by age rather than by
    // index.
    for (int i = 0, ia = a.start, ib = b.start; i < n; ++i) {
      a.words[ia] ^= b.words[ib];
      if (++ia == n) ia = 0;
      if (++ib == n) ib = 0;
    }
    a.next ^= b.next;
    if (a.next == 0) {
      counter = 0;
      next_state(T, a, upper_v, counter);
      if (a.next == 0) {
        bool zero = true;
        // The recurrence is linear, so an all-zero state can never produce output again and the
        // reduction is finished.
        for (int i = 0; i < n; ++i) zero = zero && a.words[i] == 0;
        if (zero) break;
        while (a.next == 0 && ++counter <= T.limit) next_state(T, a, upper_v, counter);
        if (a.next == 0) break;
      }
    }
  }
  int min = lat[0].count;
  for (int i = 1; i < v; ++i)
    if (lat[i].count < min) min = lat[i].count;
  return min;
}

using MaskPair = std::pair<uint64_t, uint64_t>;

// Lists the ways to extend masks b and c at bit v, counted from the top. At v = 0 there are six: c
// with the bit allows two choices for b's bit 0 and two for its bit 15, and c without it allows
// two.
std::vector<MaskPair> push_stack(const Tempering &T, uint64_t b, uint64_t c, int v) {
  std::vector<MaskPair> out;
  const int w = T.w, s = T.s, t = T.t;
  std::vector<uint64_t> cs;
  // From v = 17 on, the shift by t brings in only zeros at this position, so a mask bit in c would
  // have no effect.
  if (v + t < w)
    cs = {c | T.bitmask[v], c};
  else
    cs = {c};
  for (uint64_t cc : cs) {
    std::vector<uint64_t> bchoice, btchoice;
    // The same holds for b from v = 25 on. In between, if c has bit v - t set, b's bit v already
    // influences an output bit settled earlier and was chosen there, so it is kept as it is.
    if (s + v >= w)
      bchoice = {0};
    else if (v >= t && (cc & T.bitmask[v - t]) != 0)
      bchoice = {b & T.bitmask[v]};
    else
      bchoice = {T.bitmask[v], 0};
    // With this bit set in c, output bit v also depends on b's bit v + t, which therefore has to
    // be decided now.
    if (v + t + s < w && (cc & T.bitmask[v]) != 0)
      btchoice = {T.bitmask[v + t], 0};
    else
      btchoice = {0};
    const uint64_t keep = MASK32 & ~(T.bitmask[v] | (v + t < w ? T.bitmask[v + t] : uint64_t{0}));
    for (uint64_t bt : btchoice)
      for (uint64_t ch : bchoice) out.emplace_back((b & keep) | ch | bt, cc);
  }
  return out;
}

// Chooses the masks from the top bit down. The first 15 positions carry forward every pair that
// ties for the best score; the remaining positions follow a single pair, which keeps the cost
// down.
void get_tempering_parameter(const Search &S, uint64_t a, uint64_t &mask_b, uint64_t &mask_c) {
  Tempering T;
  T.n = S.n;
  T.m = S.m;
  T.w = S.w;
  T.r = S.r;
  T.mat[0] = 0;
  T.mat[1] = a;
  T.lower = (uint64_t{1} << S.r) - 1;
  T.upper = MASK32 & ~T.lower;
  T.real = T.upper | T.lower;
  for (int i = 0; i < WORD; ++i) T.bitmask[i] = uint64_t{1} << (WORD - 1 - i);
  T.limit = T.n * (T.w - 1) - T.r;
  std::vector<int> best(WORD, -1);
  struct Node {
    uint64_t b, c;
    int length;
  };
  std::vector<Node> list{{0, 0, 0}};
  MaskPair best_masks{0, 0};
  for (int v = 0; v < 15; ++v) {
    std::vector<Node> fresh;  // new nodes go to the head
    for (const Node &node : list) {
      for (const MaskPair &cand : push_stack(T, node.b, node.c, v)) {
        T.mask_b = cand.first;
        T.mask_c = cand.second;
        const int length = pivot_reduction(T, v + 1);
        if (length >= best[v]) {
          best[v] = length;
          best_masks = cand;
          fresh.insert(fresh.begin(), Node{cand.first, cand.second, length});
        }
      }
    }
    // best[v] can rise during the pass, so nodes accepted early are checked again against its
    // final value.
    list.clear();
    for (const Node &node : fresh)
      if (node.length >= best[v]) list.push_back(node);
  }
  // Remaining bits one at a time.
  MaskPair kept = best_masks;
  for (int v = 15; v < T.w; ++v) {
    const std::vector<MaskPair> cands = push_stack(T, kept.first, kept.second, v);
    if (cands.empty()) break;
    MaskPair choice = cands[0];
    // A lone candidate needs no scoring. Among ties the first one wins, because the comparison is
    // strict.
    if (cands.size() >= 2) {
      int best_len = -1;
      for (const MaskPair &cand : cands) {
        T.mask_b = cand.first;
        T.mask_c = cand.second;
        const int length = pivot_reduction(T, v + 1);
        if (length > best_len) {
          best_len = length;
          choice = cand;
        }
      }
    }
    kept = choice;
  }
  mask_b = kept.first;
  mask_c = kept.second;
}

// One parameter search on a prepared set-up; id < 0 means no id.
bool search_parameters(Search &S, int id, KovaDcmt *out) {
  uint64_t a = 0;
  bool found = false;
  for (int tries = 0; tries < MAX_TRIES && !found; ++tries) {
    const uint64_t g = kova_mt_genrand(&S.origin);
    // Bit 31 is forced because y >> 1 leaves it clear: without it the twist step could not be
    // inverted. An id fills the low 16 bits, so different ids give different twists; id 5 with
    // draw 0x12345678 gives 0x92340005.
    if (id < 0)
      a = (g & MASK32) | 0x80000000u;
    else
      a = (g & 0xffff0000u) | 0x80000000u | static_cast<uint64_t>(id);
    if (!prescreen(S, a)) continue;
    found = check_period(S, a);
  }
  if (!found) return false;
  // Reached only on success, so a failed search leaves *out untouched.
  std::memset(out, 0, sizeof(*out));
  out->twist = a;
  out->mid = S.m;
  out->words = S.n;
  out->sep_bits = S.r;
  out->word_bits = S.w;
  out->word_mask = S.word_mask;
  out->lower_mask = S.lower;
  out->upper_mask = S.word_mask ^ S.lower;
  out->shift_u = 12;
  out->shift_l = 18;
  out->shift_s = 7;
  out->shift_t = 15;
  get_tempering_parameter(S, a, out->mask_b, out->mask_c);
  return true;
}

// A fresh malloc'ed record for exponent p and the id (or none when id < 0).
KovaDcmt *get_parameter(int p, int id, unsigned long seed) {
  // The search tables are vectors and can throw; running out of memory becomes a null result like
  // any other failure.
  try {
    Search S;
    if (!init_mt_search(S, p, seed)) return nullptr;
    KovaDcmt rec;
    if (!search_parameters(S, id, &rec)) return nullptr;
    KovaDcmt *out = static_cast<KovaDcmt *>(std::malloc(sizeof(KovaDcmt)));
    if (out != nullptr) *out = rec;
    return out;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// These limits keep every index used by seeding and drawing inside the 17 state words. pos is not
// checked, as the draw handles a position out of range itself.
bool valid_record(const KovaDcmt *d) {
  return d != nullptr && d->words >= 2 && d->words <= 17 && d->mid >= 1 && d->mid < d->words;
}

// Creations so far by kova_dcmt_create; the next one gets this id.
int DcmtCreatedCount = 0;
constexpr int DCMT_MAX_ID = 65536;

}  // namespace

// The seed is fixed and the id is the creation count, so the n-th success in a process always has
// the same parameters. The count rises only on success, and being a plain global it needs calls to
// be serialised.
int kova_dcmt_create(KovaDcmt *dcmt) {
  if (dcmt == nullptr) return 1;
  if (DcmtCreatedCount >= DCMT_MAX_ID) {
    // Ids are 16-bit: a further creation could repeat a generator.
    std::printf("\"id\" must be less than 65536\n");
    return 1;
  }
  KovaDcmt *rec = get_parameter(DCMT_EXPONENT, DcmtCreatedCount, 4172);
  if (rec == nullptr) return 1;
  // Only the parameters are replaced; the caller's position and state words survive the copy.
  const int pos = dcmt->pos;
  uint64_t words[17];
  std::memcpy(words, dcmt->state_words, sizeof(words));
  *dcmt = *rec;
  dcmt->pos = pos;
  std::memcpy(dcmt->state_words, words, sizeof(words));
  std::free(rec);
  ++DcmtCreatedCount;
  return 0;
}

KovaDcmt *kova_dcmt_get_parameter(unsigned long seed) {
  return get_parameter(DCMT_EXPONENT, -1, seed);
}

KovaDcmt *kova_dcmt_get_parameter_id(int id, unsigned long seed) {
  if (id >= DCMT_MAX_ID) {
    std::printf("\"id\" must be less than 65536\n");
    return nullptr;
  }
  if (id < 0) {
    std::printf("\"id\" must be positive\n");
    return nullptr;
  }
  return get_parameter(DCMT_EXPONENT, id, seed);
}

KovaDcmt *get_mt_parameter_st(int p, unsigned long seed) { return get_parameter(p, -1, seed); }

// May return fewer records than asked for: *created holds the number, filled from the front, and
// the result is null when there are none. Release it with kova_dcmt_free_array.
KovaDcmt **get_mt_parameters_st(int first_id, int last_id, unsigned long seed, int *created) {
  if (created != nullptr) *created = 0;
  if (first_id < 0 || last_id < first_id || last_id >= DCMT_MAX_ID) {
    std::printf("\"id\" error\n");
    return nullptr;
  }
  const int total = last_id - first_id + 1;
  KovaDcmt **array =
      static_cast<KovaDcmt **>(std::calloc(static_cast<size_t>(total), sizeof(KovaDcmt *)));
  if (array == nullptr) return nullptr;
  int count = 0;
  try {
    Search S;
    if (init_mt_search(S, DCMT_EXPONENT, seed)) {
      // All ids share one origin generator, so the record for an id depends on first_id as well as
      // on the seed.
      for (int id = first_id; id <= last_id; ++id) {
        KovaDcmt rec;
        if (!search_parameters(S, id, &rec)) break;
        array[count] = static_cast<KovaDcmt *>(std::malloc(sizeof(KovaDcmt)));
        if (array[count] == nullptr) break;
        *array[count] = rec;
        ++count;
      }
    }
  } catch (const std::bad_alloc &) {
  }
  if (created != nullptr) *created = count;
  if (count == 0) {
    std::free(array);
    return nullptr;
  }
  return array;
}

// A count below 1 gives a negative last id and is refused as an id error.
KovaDcmt **kova_dcmt_create_array(int count, unsigned long seed, int *created) {
  return get_mt_parameters_st(0, count - 1, seed, created);
}

// Seed 0 is replaced by 4357. Each further word is derived from the one before it, so the loop
// must run upwards.
void kova_dcmt_sseed(KovaDcmt *d, unsigned long seed) {
  if (!valid_record(d)) {
    kova_error_soft("twister record without parameters", "kova_dcmt_sseed");
    return;
  }
  const uint64_t s0 = seed == 0 ? 4357u : (seed & MASK32);
  d->state_words[0] = s0 & d->word_mask;
  for (int i = 1; i < d->words; ++i) {
    const uint64_t x = d->state_words[i - 1];
    d->state_words[i] =
        d->word_mask & ((1812433253u * (x ^ (x >> 30)) + static_cast<uint64_t>(i)) & MASK32);
  }
  // A position past the end makes the first draw regenerate the whole block.
  d->pos = d->words;
}

// Regenerates all the state words once they are used up, then tempers and returns one of them. An
// invalid record yields 0 after a soft error, which cannot be told from a drawn 0.
unsigned long kova_dcmt_genrand(KovaDcmt *d) {
  if (!valid_record(d)) {
    kova_error_soft("twister record without parameters", "kova_dcmt_genrand");
    return 0;
  }
  uint64_t *st = d->state_words;
  const int n = d->words, m = d->mid;
  const uint64_t um = d->upper_mask, lm = d->lower_mask, a = d->twist;
  if (d->pos >= n || d->pos < 0) {
    int k = 0;
    for (; k < n - m; ++k) {
      const uint64_t x = (st[k] & um) | (st[k + 1] & lm);
      st[k] = st[k + m] ^ (x >> 1) ^ ((x & 1u) ? a : 0u);
    }
    // Here k + m would pass the end, so the index wraps to words already renewed by the first
    // loop. With n = 17 and m = 8, k = 9 reads word 0; the order of the loops is part of the
    // recurrence.
    for (; k < n - 1; ++k) {
      const uint64_t x = (st[k] & um) | (st[k + 1] & lm);
      st[k] = st[k + m - n] ^ (x >> 1) ^ ((x & 1u) ? a : 0u);
    }
    const uint64_t x = (st[n - 1] & um) | (st[0] & lm);
    st[n - 1] = st[m - 1] ^ (x >> 1) ^ ((x & 1u) ? a : 0u);
    d->pos = 0;
  }
  uint64_t y = st[d->pos++];
  y ^= y >> d->shift_u;
  y ^= (y << d->shift_s) & d->mask_b;
  y ^= (y << d->shift_t) & d->mask_c;
  y ^= y >> d->shift_l;
  return static_cast<unsigned long>(y & MASK32);
}

// The factor is 2^-32, so results lie in [0, 1): 0x80000000 gives 0.5.
double kova_dcmt_genrand_double(KovaDcmt *d) {
  return static_cast<double>(kova_dcmt_genrand(d)) * 2.3283064365386963e-10;
}

void kova_dcmt_free(KovaDcmt **d) {
  if (d == nullptr || *d == nullptr) return;
  std::free(*d);
  *d = nullptr;
}

void kova_dcmt_free_array(KovaDcmt **array, int count) {
  if (array == nullptr) return;
  for (int i = 0; i < count; ++i) kova_dcmt_free(&array[i]);
  std::free(array);
}

// The parameter search comes first so that its failure leaves no rng to undo. The rng then owns
// the record, whose state words are still zero, so it must be seeded before use.
KovaRng *kova_rng_dcmt_create_id(int id, unsigned long seed) {
  KovaDcmt *rec = kova_dcmt_get_parameter_id(id, seed);
  if (rec == nullptr) return nullptr;  // no generator without parameters
  KovaRng *rng = kova_rng_create(KOVA_RNG_DCMT);
  if (rng == nullptr) {
    std::free(rec);
    return nullptr;
  }
  // The state made by kova_rng_create is released before the record takes its place, or it would
  // leak.
  std::free(rng->state);
  rng->state = rec;
  return rng;
}

// Returns as many generators as could be made, with the number in *created, or null for none. The
// generators own their records and need seeding.
KovaRng **kova_rng_dcmt_create_array_id(int first_id, int last_id, unsigned long seed,
                                        int *created) {
  int count = 0;
  KovaDcmt **recs = get_mt_parameters_st(first_id, last_id, seed, &count);
  if (count != last_id - first_id + 1 && kova_message_is_on())
    std::printf("Not all generators could be created");
  KovaRng **rngs = nullptr;
  int made = 0;
  if (count > 0) {
    rngs = static_cast<KovaRng **>(std::calloc(static_cast<size_t>(count), sizeof(KovaRng *)));
    for (int i = 0; rngs != nullptr && i < count; ++i) {
      KovaRng *rng = kova_rng_create(KOVA_RNG_DCMT);
      if (rng == nullptr) break;
      std::free(rng->state);
      rng->state = recs[i];
      // Clearing the slot marks the record as handed over, so the cleanup at the end frees only
      // records that no rng took.
      recs[i] = nullptr;
      rngs[made++] = rng;
    }
    if (made == 0) {
      std::free(rngs);
      rngs = nullptr;
    }
  }
  kova_dcmt_free_array(recs, count);
  if (created != nullptr) *created = made;
  return rngs;
}

KovaRng **kova_rng_dcmt_create_array(int count, unsigned long seed, int *created) {
  return kova_rng_dcmt_create_array_id(0, count - 1, seed, created);
}
