// Quasi-random generators SQRT, HALTON, FAURE and NIEDERREITER: their
// tables, built when the dimension is set, and their step functions.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Binomial coefficients C(i, j), 0 <= j <= i <= 32, read by every FAURE
// generator. The table is constant, so generators of several dimensions can
// share it without rebuilding.
constexpr int COMB_N = 33;
using CombTable = std::array<std::array<int64_t, COMB_N>, COMB_N>;
// Pascal's rule, run at compile time: C(4, 2) = C(3, 1) + C(3, 2) = 6. Entries with j > i stay 0,
// and the largest, C(32, 16) = 601080390, fits easily.
constexpr CombTable make_comb() {
  CombTable c{};
  c[0][0] = 1;
  for (int i = 1; i < COMB_N; ++i) {
    c[i][0] = 1;
    c[i][i] = 1;
    for (int j = 1; j < i; ++j) c[i][j] = c[i - 1][j - 1] + c[i - 1][j];
  }
  return c;
}
constexpr CombTable Comb = make_comb();

// Generator integers of the base-2 Niederreiter sequence with 31 bits:
// row r = bit level, column d = coordinate (column 0 unused).
constexpr int NIED_ROWS = 31;
// Array column 0 holds coordinate 3, hence the d - 3 in make_nied.
constexpr int64_t NiedC3to12[NIED_ROWS][10] = {
    {1610612736, 1879048192, 1879048192, 2013265920, 2013265920, 2013265920, 2080374784, 2080374784,
     2080374784, 2080374784},
    {1207959552, 1644167168, 1644167168, 1887436800, 1887436800, 1887436800, 2015363072, 2015363072,
     2015363072, 2015363072},
    {939524096, 1174405120, 1442840576, 1635778560, 1769996288, 1769996288, 1885339648, 1885339648,
     1885339648, 1952448512},
    {2046820352, 503316480, 771751936, 1132462080, 1400897536, 1535115264, 1625292800, 1692401664,
     1692401664, 1759510528},
    {1577058304, 742391808, 1312817152, 260046848, 796917760, 1065353216, 1172307968, 1306525696,
     1239416832, 1373634560},
    {914358272, 1522532352, 515899392, 386400256, 1602748416, 2131230720, 266338304, 467664896,
     333447168, 601882624},
    {1702887424, 935329792, 1069547520, 639107072, 932708352, 1981284352, 465633280, 937492480,
     669057024, 1205927936},
    {1260388352, 2106064896, 2106064896, 1287127040, 1740111872, 1815609344, 933429248, 1810038784,
     1338179584, 197328896},
    {1046478848, 1800929280, 1767374848, 435683328, 1341652992, 1484259328, 1869021184, 1407647744,
     461832192, 327614464},
    {2127036416, 1152909312, 1387790336, 863010816, 393248768, 946896896, 1592721408, 669974528,
     858718208, 655294464},
    {1572339712, 456196096, 661716992, 1851883520, 644448256, 2020179968, 973012992, 1275002880,
     1652490240, 1243545600},
    {827981824, 639827968, 1286275072, 1422622720, 1154711552, 1893433344, 2011039744, 333383680,
     1090455552, 339675136},
    {1614675968, 1548156928, 425656320, 697794560, 162496512, 1774157824, 1807554560, 597563392,
     100603904, 679417856},
    {1216249856, 952508416, 817766400, 1537673216, 458721280, 1543473152, 1465595904, 1125922816,
     201209856, 1426012160},
    {945651712, 1908695040, 1903452160, 1069946880, 1043306496, 1073190912, 714504192, 102332416,
     402487296, 771651584},
    {2050039808, 1669980160, 1655300096, 2139371520, 2094512128, 2137503744, 1359804416, 137558016,
     804976640, 1541273600},
    {1583374336, 1192936448, 1461445632, 2004908032, 1907357696, 1984428032, 574156864, 342224960,
     1542844480, 865859648},
    {919095296, 511552512, 780127232, 1736994944, 1809315968, 1812428928, 1081139392, 686547136,
     938205376, 1664612544},
    {1706571776, 754088960, 1320655872, 1201168768, 1471148416, 1476817280, 79806912, 1442300352,
     1811333568, 1114634688},
    {1264220672, 1538054272, 522598528, 255345536, 794291072, 939811712, 161711040, 802130880,
     1473022912, 83819456},
    {1044274688, 924431744, 1044738432, 376967040, 1580193664, 2013284224, 325519296, 1604198336,
     731389888, 234684352},
    {2130622080, 2088397696, 2093148032, 611882760, 878683912, 1887440776, 651102082, 993804162,
     1393639298, 536412034},
    {1574823296, 1794429712, 1774512912, 1215931928, 1614267928, 1770004376, 1235158790, 1987673862,
     570654470, 1005715270},
    {823225120, 1168671280, 1401549360, 410242232, 1223658552, 1535129528, 389942798, 1825766990,
     1143404110, 1944254158},
    {1610636896, 458752112, 656139376, 812620280, 299341944, 1065379832, 777854046, 1501951134,
     208530654, 1743054302},
    {1207973576, 649592930, 1283443810, 1758968688, 590295160, 2131249016, 1488664830, 856416638,
     484104702, 1340654590},
    {939550136, 1563492422, 414686294, 1369962081, 1180590193, 1981288049, 827816380, 1645658814,
     966114238, 468813820},
    {2046839642, 941817886, 824588462, 726658251, 205277419, 1815616739, 1722809210, 1143770494,
     1997176636, 935528440},
    {1577074238, 1879506988, 1879405006, 1578619287, 410522071, 1484272071, 1298134710, 209263358,
     1846933048, 1871120370},
    {914390782, 1644568666, 1644357534, 1009722151, 947430191, 946922383, 513795374, 483606012,
     1546380400, 1596917668},
    {1702911453, 1174691895, 1443162927, 2019444294, 2020722270, 2020198302, 1027523167, 1032223673,
     1014481121, 1048512329},
};
using NiedTable = std::array<std::array<int64_t, KOVA_NIED_MAXDIM + 1>, NIED_ROWS>;
// Joins two computed columns with the listed ones into a table indexed directly by coordinate, all
// at compile time. Column 0 stays 0.
constexpr NiedTable make_nied() {
  NiedTable c{};
  for (int r = 0; r < NIED_ROWS; ++r) {
    c[r][1] = int64_t{1} << (30 - r);  // van der Corput
    // C(r, k) is odd exactly when the bits of k are a subset of those of r, which is the test
    // below. Row 2 takes k = 0 and 2, giving 2^30 + 2^28 = 1342177280.
    int64_t v = 0;                     // binomial triangle modulo 2
    for (int k = 0; k <= r; ++k)
      if ((k & r) == k) v += int64_t{1} << (30 - k);
    c[r][2] = v;
    for (int d = 3; d <= KOVA_NIED_MAXDIM; ++d) c[r][d] = NiedC3to12[r][d - 3];
  }
  return c;
}
constexpr NiedTable NiedC = make_nied();

// The first n primes by trial division.
void first_primes(int n, int32_t *p) {
  if (n <= 0) return;
  p[0] = 2;
  int found = 1;
  // 2 is already stored, so only odd candidates are tried.
  for (int32_t cand = 3; found < n; cand += 2) {
    bool prime = true;
    // Divisors stop at the square root, and the primes found so far are enough. For 25, the primes
    // 2 and 3 fail to divide and 5 still qualifies because 5 * 5 <= 25.
    for (int i = 0; i < found && p[i] * p[i] <= cand; ++i)
      if (cand % p[i] == 0) {
        prime = false;
        break;
      }
    if (prime) p[found++] = cand;
  }
}

// Radical inverse of n in base p, digit by digit.
double radical_inverse(int64_t n, int64_t p) {
  if (n <= 0) return 0.0;
  int64_t e = 1, t = 0;
  double r = 0.0;
  // t is the part of n already consumed, and the loop ends when it equals n. For n = 6 and p = 3
  // the digits are 0 and 2, giving 0/3 + 2/9. p must be at least 2, since with p = 1 the digits
  // would stay 0 and t would not move.
  while (t < n) {
    const int64_t a = ((n - t) / e) % p;
    t += a * e;
    e *= p;
    r += static_cast<double>(a) / static_cast<double>(e);
  }
  return r;
}

}  // namespace

// Fills p and q from the front, so SQRT can test the last prime it needs to see whether the table
// is long enough. dim must fit both arrays.
void kova_qmc_build_sqrt(KovaRng *rng, int dim) {
  SqrtState *s = static_cast<SqrtState *>(rng->state);
  first_primes(dim, s->p);
  for (int i = 0; i < dim; ++i) s->q[i] = std::sqrt(static_cast<double>(s->p[i]));
}

// HALTON needs just the primes, one base per coordinate; dim must fit the array p.
void kova_qmc_build_halton(KovaRng *rng, int dim) {
  first_primes(dim, static_cast<HaltonState *>(rng->state)->p);
}

// Chooses the smallest prime that is at least dim, but no less than 3. dim = 4 searches 2, 3, 5, 7
// and takes 5.
void kova_qmc_build_faure(KovaRng *rng, int dim) {
  FaureState *s = static_cast<FaureState *>(rng->state);
  if (dim <= 2) {
    s->base = 3;
    return;
  }
  std::vector<int32_t> p(static_cast<size_t>(dim));
  first_primes(dim, p.data());
  s->base = *std::lower_bound(p.begin(), p.end(), dim);  // the dim-th prime is >= dim
}

// Prepares all coordinates up to KOVA_NIED_MAXDIM whatever the dimension, and starts the sequence
// at point 4096 instead of the origin.
void kova_qmc_build_niederreiter(KovaRng *rng, int /*dim*/) {
  NiederState *s = static_cast<NiederState *>(rng->state);
  s->skip = 4096;
  s->count = 4096;
  // Turns a 31-bit integer into a fraction below 1. A scale of 0 also serves NIEDERREITER as the
  // sign that this function has not run.
  s->scale = std::ldexp(1.0, -31);
  // Gray code of the start index, n ^ (n >> 1) = 6144. NIEDERREITER does not update it; its
  // position is kept in count.
  s->gray = 4096 ^ 2048;
  for (int d = 1; d <= KOVA_NIED_MAXDIM; ++d) {
    // The start point is the XOR of the rows whose Gray code bit is set, here 11 and 12.
    // Coordinate 1 becomes 2^19 + 2^18 = 786432, which scales to 0.0003662109375.
    int64_t v = 0;
    for (int r = 0; r < NIED_ROWS; ++r)
      if ((s->gray >> r) & 1) v ^= NiedC[r][d];
    s->next[d - 1] = v;
  }
}

void SQRT(KovaRng *rng, double *out) {
  SqrtState *s = static_cast<SqrtState *>(rng->state);
  const int D = rng->dimension;
  // The D >= 1 test keeps the index D - 1 from going below 0. A zero prime means the table was not
  // built far enough for this dimension.
  if (D > KOVA_QMC_MAX_PRIMES || (D >= 1 && s->p[D - 1] == 0)) {
    kova_qmc_refuse(rng, out, "SQRT");
    return;
  }
  const double n = rng->counter;
  for (int i = 0; i < D; ++i) {
    const double x = n * s->q[i];
    out[i] = x - std::floor(x);
  }
  ++rng->counter;
}

void HALTON(KovaRng *rng, double *out) {
  HaltonState *s = static_cast<HaltonState *>(rng->state);
  const int D = rng->dimension;
  if (D > KOVA_QMC_MAX_PRIMES || (D >= 1 && s->p[D - 1] == 0)) {
    kova_qmc_refuse(rng, out, "HALTON");
    return;
  }
  for (int i = 0; i < D; ++i) out[i] = radical_inverse(rng->counter, s->p[i]);
  ++rng->counter;
}

// Writes n in base b and gives the first coordinate as the radical inverse of the digits. Each
// further coordinate transforms the previous digits with binomial coefficients modulo b and
// inverts again.
void FAURE(KovaRng *rng, double *out) {
  const int64_t b = static_cast<FaureState *>(rng->state)->base;
  const int D = rng->dimension;
  // A base below 3 means it was not built; D > b means it was built for a smaller dimension, as
  // the sequence needs a base of at least D.
  if (D > KOVA_QMC_MAX_PRIMES || b < 3 || D > b) {
    kova_qmc_refuse(rng, out, "FAURE");
    return;
  }
  const int64_t n = rng->counter;
  // The origin has no digits to expand, so it is written directly.
  if (n <= 0) {
    for (int i = 0; i < D; ++i) out[i] = 0.0;
    ++rng->counter;
    return;
  }
  // Base-b digits of n, least significant first (at most 20 for b >= 3).
  int64_t digits[COMB_N], next[COMB_N];
  int K = 0;
  for (int64_t m = n; m > 0 && K < COMB_N; m /= b) digits[K++] = m % b;
  // Mirrors the digits about the radix point: the least significant one gets weight 1/b, the next
  // 1/b^2. It reads K when called, so it must be used after the digits are counted.
  auto inverse = [&](const int64_t *a) {
    double r = 0.0, e = 1.0 / static_cast<double>(b), f = e;
    for (int k = 0; k < K; ++k, e *= f) r += static_cast<double>(a[k]) * e;
    return r;
  };
  if (D >= 1) out[0] = inverse(digits);
  for (int c = 1; c < D; ++c) {
    for (int k = 0; k < K; ++k) {
      int64_t sum = 0;
      // With b = 3 and n = 5 the digits are 2, 1 and the first coordinate is 2/3 + 1/9 = 7/9. The
      // transform gives (2 + 1) mod 3 = 0 and 1, so the second coordinate is 1/9.
      for (int j = k; j < K; ++j) sum += Comb[j][k] * digits[j];
      next[k] = sum % b;
    }
    // The result is the input for the next coordinate, so coordinate c has had the transform
    // applied c times.
    std::copy(next, next + K, digits);
    out[c] = inverse(digits);
  }
  ++rng->counter;
}

void NIEDERREITER(KovaRng *rng, double *out) {
  NiederState *s = static_cast<NiederState *>(rng->state);
  const int D = rng->dimension;
  // Finds the lowest zero bit of count, which is the Gray code bit that changes between count and
  // count + 1: 4096 gives 0, 4097 gives 1, 4099 gives 2. It has to be found before count is
  // advanced.
  int r = 0;
  while (r < NIED_ROWS && ((s->count >> r) & 1)) ++r;
  if (D > KOVA_NIED_MAXDIM || s->scale == 0.0 || r >= NIED_ROWS || s->count < 0) {
    // Not dimensioned, or the 31-bit sequence is exhausted.
    kova_qmc_refuse(rng, out, "NIEDERREITER");
    return;
  }
  ++s->count;
  for (int d = 1; d <= D; ++d) {
    // The stored point is delivered first and then advanced, so the first draw returns the point
    // prepared by the build function.
    out[d - 1] = static_cast<double>(static_cast<uint64_t>(s->next[d - 1])) * s->scale;
    // One XOR per coordinate moves to the next point; coordinate 1 goes from 786432 to 1074528256,
    // or 0.5003662109375. Coordinates above D are not advanced, so raising the dimension needs a
    // rebuild to keep them in step.
    s->next[d - 1] ^= NiedC[r][d];
  }
  // Counts draws only; unlike the other three generators, this one takes its position from count.
  ++rng->counter;
}
