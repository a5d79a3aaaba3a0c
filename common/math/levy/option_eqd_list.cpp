// Lists of equity option quotes: construction, market-data files, printing
// and implied volatilities.
#include "common/math/levy/option_eqd_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs_impli.h"
#include "kova/kova_func.h"
#include "kova/kova_roots.h"
#include "kova/kova_text_io.h"

namespace {

void report(const char *msg, const char *where) {
  std::fprintf(stderr, "%s in function %s \n", msg, where);
}

// Heap records that view an array they do not own.
KovaVect *view(const KovaVect *v) {
  KovaVect *w = kova_vect_new();
  if (w != nullptr) *w = kova_vect_wrap_array(v->array, v->size);
  return w;
}
KovaVectInt *view(const KovaVectInt *v) {
  KovaVectInt *w = kova_vect_int_new();
  if (w != nullptr) *w = kova_vect_int_wrap_array(v->array, v->size);
  return w;
}

// Zeroed memory leaves the vector pointers null, so complete can tell which parts of a half-built
// list are missing.
list_option_eqd *alloc_list() {
  return static_cast<list_option_eqd *>(std::calloc(1, sizeof(list_option_eqd)));
}

// start_dates must be present even in a list without forward starts, which is why such lists are
// given an empty vector rather than a null pointer.
bool complete(const list_option_eqd *l) {
  return l->payoffs != nullptr && l->group_starts != nullptr && l->strikes != nullptr &&
         l->maturities != nullptr && l->start_dates != nullptr && l->prices != nullptr &&
         l->implied_vols != nullptr;
}

// Releases a list whose construction failed part-way.
list_option_eqd *discard(list_option_eqd *l) {
  list_option_eqd_free(&l);
  return nullptr;
}

// Shared by both constructors that take data. The contract vectors are views, so the caller's
// arrays must outlive the list and later changes to them show through it; prices and implied
// volatilities are the list's own, starting at zero. Inconsistent sizes give a message and null, a
// failed allocation just null.
list_option_eqd *with_data(int exercise, int product, const KovaVectInt *payoffs,
                           const KovaVectInt *group_starts, const KovaVect *maturities,
                           const KovaVect *start_dates, const KovaVect *strikes, double spot) {
  const int n = strikes->size, m = maturities->size;
  if (m != n || payoffs->size != n || group_starts->size < m ||
      (start_dates != nullptr && start_dates->size < m)) {
    report("size of list option_eqds are not consistent ", "list_option_eqd_create");
    return nullptr;
  }
  list_option_eqd *l = alloc_list();
  if (l == nullptr) return nullptr;
  l->exercise = exercise;
  l->product = product;
  l->spot = spot;
  l->nb_maturities = m;
  l->nb_options = n;
  l->payoffs = view(payoffs);
  l->group_starts = view(group_starts);
  l->strikes = view(strikes);
  l->maturities = view(maturities);
  l->start_dates = start_dates != nullptr ? view(start_dates) : kova_vect_create(0);
  l->prices = kova_vect_create_from_zero(n);
  l->implied_vols = kova_vect_create_from_zero(n);
  return complete(l) ? l : discard(l);
}

// First and one-past-last option of group g, kept inside [0, nb_options].
void group_range(const list_option_eqd *l, int g, int *first, int *end) {
  const int n = l->nb_options;
  *first = std::clamp(l->group_starts->array[g], 0, n);
  *end = g + 1 < l->nb_maturities ? std::clamp(l->group_starts->array[g + 1], *first, n) : n;
}

// Checks the counts against the real vector sizes before anything indexes them. start_dates is
// left out because only the forward-start computation reads it, and that code tests it separately.
bool sized(const list_option_eqd *l) {
  return l->nb_maturities >= 0 && l->nb_options >= 0 && l->group_starts->size >= l->nb_maturities &&
         l->maturities->size >= l->nb_maturities && l->strikes->size >= l->nb_options &&
         l->payoffs->size >= l->nb_options && l->prices->size >= l->nb_options &&
         l->implied_vols->size >= l->nb_options;
}

// The implied volatilities of the list's quotes, with tau = maturity minus
// the start shift of the group, the forward F0 of the spot at the start
// (1 for a forward start) and the price growth to the start date.
int implied_vols(list_option_eqd *l, bool forward_start) {
  // The return value is -1 for inconsistent sizes, before any volatility is written; otherwise it
  // is the sum of the solver's return codes over the quotes.
  if (!sized(l) || (forward_start && l->start_dates->size < l->nb_maturities)) return -1;
  const double r = l->rate, q = l->dividend;
  int failed = 0;
  for (int g = 0; g < l->nb_maturities; ++g) {
    const double start = forward_start ? l->start_dates->array[g] : 0.0;
    // A maturity of 1.5 with a start of 0.5 leaves tau = 1: the option's life counts from its
    // start date.
    const double tau = l->maturities->array[g] - start;
    const double D = std::exp(-tau * r);
    // Using 1 in place of the spot for a forward start means the strikes are read as fractions of
    // the spot at the start date, not as price levels.
    const double F = (forward_start ? 1.0 : l->spot) * std::exp((r - q) * tau);
    // The quote is a value today; multiplying by exp(r start) carries it to the start date, where
    // D and F apply.
    const double growth = forward_start ? std::exp(r * start) : 1.0;
    int first, end;
    group_range(l, g, &first, &end);
    for (int j = first; j < end; ++j) {
      KovaBsImpliSearch ctx;
      // Maps payoff code 1 to 1 (call) and code 2 to 0 (put).
      ctx.iscall = std::abs(l->payoffs->array[j] - 2);
      ctx.price = l->prices->array[j] * growth;
      ctx.D = D;
      ctx.F = F;
      ctx.K = l->strikes->array[j];
      ctx.T = tau;
      // Arbitrage bounds of a European price. With zero rates, F = 100 and K = 90, a call must lie
      // strictly between 10 and 100 and a put between 0 and 90 for a volatility to exist.
      const double lower = D * std::fmax(ctx.iscall ? F - ctx.K : ctx.K - F, 0.0);
      const double upper = ctx.iscall ? D * F : D * ctx.K;
      if (ctx.price <= lower || ctx.price >= upper) l->implied_vols->array[j] = -1.0;
      const KovaFuncDeriv f = {kova_bs_impli_increment_call_put, &ctx};
      failed += kova_root_newton_bisection(&f, 0.001, 10.0, 0.0001, 20, &l->implied_vols->array[j]);
    }
  }
  return failed;
}

// One line of a market-data file, at most max_len characters (longer lines
// are refused); false at the end of the file with nothing read.
constexpr std::size_t max_len = 4096;
// Most quotes in one file (the counts are ints).
constexpr std::size_t max_lines = 10000000;
// An overlong line is still consumed up to its newline, so the next call starts on a fresh line;
// the caller learns of it through too_long. An empty line that ends in a newline returns true,
// which separates it from the end of the file.
bool read_line(FILE *f, std::string *line, bool *too_long) {
  line->clear();
  *too_long = false;
  int c;
  while ((c = std::getc(f)) != EOF && c != '\n') {
    if (line->size() >= max_len)
      *too_long = true;
    else
      line->push_back(static_cast<char>(c));
  }
  return c != EOF || !line->empty();
}

bool has_digit(const std::string &s) {
  return std::any_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// cols finite numbers at the start of s, nothing but white space after them.
bool read_numbers(const std::string &s, int cols, double *out) {
  const char *p = s.c_str();
  for (int k = 0; k < cols; ++k) {
    char *end = nullptr;
    errno = 0;
    out[k] = std::strtod(p, &end);
    // strtod accepts words such as inf and nan and turns an overflowing number into infinity; the
    // finiteness test refuses them all.
    if (end == p || !std::isfinite(out[k])) return false;
    p = end;
  }
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // Anything left over, such as a fourth number on a line read with cols = 3, makes the line
  // invalid.
  return *p == '\0';
}

// Closes the stream on every return path. close() can also be called early to obtain the result of
// fclose; it clears f so that the destructor does not close the stream twice.
struct FileCloser {
  FILE *f;
  int close() {
    const int s = f != nullptr ? std::fclose(f) : 0;
    f = nullptr;
    return s;
  }
  ~FileCloser() { close(); }
};

}  // namespace

// An empty list with product 1, whose vectors are created here instead of viewing a caller's
// arrays.
list_option_eqd *list_option_eqd_create(int exercise, double spot) {
  list_option_eqd *l = alloc_list();
  if (l == nullptr) return nullptr;
  l->exercise = exercise;
  l->product = 1;
  l->spot = spot;
  l->payoffs = kova_vect_int_create_from_scalar(0, 0);
  l->group_starts = kova_vect_int_create(0);
  l->strikes = kova_vect_create(0);
  l->maturities = kova_vect_create(0);
  l->start_dates = kova_vect_create(0);
  l->prices = kova_vect_create_from_zero(0);
  l->implied_vols = kova_vect_create_from_zero(0);
  return complete(l) ? l : discard(l);
}

list_option_eqd *list_option_eqd_create_with_data(int exercise, const KovaVectInt *payoffs,
                                                  const KovaVectInt *group_starts,
                                                  const KovaVect *maturities,
                                                  const KovaVect *strikes, double spot) {
  return with_data(exercise, 1, payoffs, group_starts, maturities, nullptr, strikes, spot);
}

list_option_eqd *list_option_eqd_create_forwardstart_with_data(
    int exercise, const KovaVectInt *payoffs, const KovaVectInt *group_starts,
    const KovaVect *maturities, const KovaVect *start_dates, const KovaVect *strikes, double spot) {
  return with_data(exercise, 7, payoffs, group_starts, maturities, start_dates, strikes, spot);
}

// The rates start at zero from the zeroed allocation, so call this before computing implied
// volatilities whenever they matter.
void list_option_eqd_set_rate(list_option_eqd *l, double r, double q) {
  l->rate = r;
  l->dividend = q;
}

// The new list views the source's contract arrays, so the source must outlive it and must not have
// its vectors resized meanwhile. Prices and implied volatilities are not carried over: they start
// at zero in vectors of the copy's own.
list_option_eqd *list_option_eqd_copy(const list_option_eqd *l) {
  list_option_eqd *c = alloc_list();
  if (c == nullptr) return nullptr;
  c->exercise = l->exercise;
  c->product = l->product;
  c->spot = l->spot;
  c->unused = l->unused;
  c->nb_maturities = l->nb_maturities;
  c->nb_options = l->nb_options;
  c->rate = l->rate;
  c->dividend = l->dividend;
  c->payoffs = view(l->payoffs);
  c->group_starts = view(l->group_starts);
  c->strikes = view(l->strikes);
  c->maturities = view(l->maturities);
  // The source's start dates matter just for product 7; other lists get an empty vector so that
  // complete still succeeds.
  c->start_dates = l->product == 7 ? view(l->start_dates) : kova_vect_create(0);
  c->prices = kova_vect_create_from_zero(l->nb_options);
  c->implied_vols = kova_vect_create_from_zero(l->nb_options);
  return complete(c) ? c : discard(c);
}

// Takes the address of the caller's pointer and nulls it, so a second call through the same
// pointer does nothing.
void list_option_eqd_free(list_option_eqd **l) {
  if (*l == nullptr) return;
  list_option_eqd *p = *l;
  kova_vect_int_free(&p->payoffs);
  kova_vect_int_free(&p->group_starts);
  kova_vect_free(&p->strikes);
  kova_vect_free(&p->maturities);
  kova_vect_free(&p->start_dates);
  kova_vect_free(&p->prices);
  kova_vect_free(&p->implied_vols);
  std::free(p);
  *l = nullptr;
}

// option is an index into the whole list, not a position within the group, and the two are checked
// independently: the caller must pair an option with its own group to get the right maturity.
// Returns null and leaves out untouched when an index or the list's sizes do not fit.
option_eqd *list_option_eqd_get_value(option_eqd *out, const list_option_eqd *l, int group,
                                      int option) {
  if (group < 0 || group >= l->nb_maturities || group >= l->maturities->size || option < 0 ||
      option >= l->nb_options || !sized(l))
    return nullptr;
  out->exercise = l->exercise;
  out->payoff = l->payoffs->array[option];
  out->product = 1;
  out->spot = l->spot;
  out->strike = l->strikes->array[option];
  out->maturity = l->maturities->array[group];
  out->start_date = 0.0;
  out->rebate = 0.0;
  out->barrier = 0.0;
  out->price = l->prices->array[option];
  out->delta = 0.0;
  out->implied_vol = l->implied_vols->array[option];
  out->rate = l->rate;
  out->dividend = l->dividend;
  return out;
}

// Reads and checks the entire file before touching the list, so a missing file, bad data or a list
// of views leaves the old contents in place.
int list_option_eqd_readmarketdata(list_option_eqd *l, const char *path) {
  static const char where[] = "list_option_eqd_readmarketdata";
  FileCloser in{std::fopen(path, "r")};
  if (in.f == nullptr) {
    report("Cannot open file", where);
    return UNABLE_TO_OPEN_FILE;
  }
  // Columns: 1 plus the digits, points and minus signs that follow a blank
  // or a tab on the first line. Data lines: the first line when it holds a
  // digit, then each line ended by a newline that holds one, up to the first
  // line without a digit.
  std::vector<std::string> lines;
  std::string line;
  bool too_long = false, bad = false;
  int cols = 0;
  if (read_line(in.f, &line, &too_long)) {
    cols = 1;
    // The line "0.5 100 8.2" has two digits that follow a blank, so cols = 3: maturity, strike and
    // price. A fourth column is the implied volatility.
    for (std::size_t k = 1; k < line.size(); ++k) {
      const char ch = line[k], prev = line[k - 1];
      if ((prev == ' ' || prev == '\t') &&
          (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-'))
        ++cols;
    }
    bad = too_long;
    if (has_digit(line)) {
      lines.push_back(line);
      for (;;) {
        // The feof test drops a final line that has no newline, even though read_line returned it.
        if (!read_line(in.f, &line, &too_long) || std::feof(in.f) || !has_digit(line)) break;
        if (lines.size() >= max_lines) {
          bad = true;
          break;
        }
        bad = bad || too_long;
        lines.push_back(line);
      }
    }
  }
  if ((cols != 3 && cols != 4) || lines.empty()) {
    report("No data found in input file", where);
    return COMPUTATION_FAILED;
  }
  const int n = static_cast<int>(lines.size());
  // Rows are 4 values apart whatever cols is; in a three-column file the last slot stays 0.
  std::vector<double> values(4 * static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n && !bad; ++i) bad = !read_numbers(lines[i], cols, &values[4 * i]);
  if (bad) {
    report("Bad data in input file", where);
    return COMPUTATION_FAILED;
  }
  // A list whose vectors view a caller's arrays cannot take the file's
  // quotes: a view is not resized, and writing into it would overwrite (or
  // overrun) the caller's data.
  if (l->strikes->owner == 0 || l->maturities->owner == 0 || l->prices->owner == 0 ||
      l->implied_vols->owner == 0 || l->group_starts->owner == 0 || l->payoffs->owner == 0) {
    report("Cannot read quotes into a list viewing a caller's data", where);
    return COMPUTATION_FAILED;
  }
  // Each vector gets n entries because there can be as many groups as quotes; the two group
  // vectors are shortened once the count is known.
  if (kova_vect_resize(l->strikes, n) != 0 || kova_vect_resize(l->maturities, n) != 0 ||
      kova_vect_resize(l->prices, n) != 0 || kova_vect_resize(l->implied_vols, n) != 0 ||
      kova_vect_int_resize(l->group_starts, n) != 0 || kova_vect_int_resize(l->payoffs, n) != 0) {
    report("Cannot allocate the quotes", where);
    return MEMORY_ALLOCATION_FAILURE;
  }
  l->nb_options = n;
  int groups = 0;
  double previous = 0.0;
  for (int i = 0; i < n; ++i) {
    const double T = values[4 * i];
    // The file has no payoff column, so each quote is taken as a call, code 1.
    l->payoffs->array[i] = 1;
    l->strikes->array[i] = values[4 * i + 1];
    l->prices->array[i] = values[4 * i + 2];
    l->implied_vols->array[i] = cols == 4 ? values[4 * i + 3] : 0.0;
    // A change of maturity from one row to the next opens a group: maturities 0.5, 0.5, 1.0 give
    // starts {0, 2} and maturities {0.5, 1.0}. The rows are not sorted, so a maturity that comes
    // back later opens another group.
    if (T != previous) {
      l->group_starts->array[groups] = i;
      l->maturities->array[groups] = T;
      ++groups;
    }
    previous = T;
  }
  l->nb_maturities = groups;
  kova_vect_resize(l->maturities, groups);
  kova_vect_int_resize(l->group_starts, groups);
  // A failed close is reported although the list already holds the new quotes.
  return in.close() == 0 ? 0 : COMPUTATION_FAILED;
}

// Writes nothing if the vectors are shorter than the counts claim. Options are visited through
// their groups, so each row can show its group's maturity.
void list_option_eqd_fprint(FILE *f, const list_option_eqd *l) {
  if (!sized(l)) return;
  for (int g = 0; g < l->nb_maturities; ++g) {
    int first, end;
    group_range(l, g, &first, &end);
    for (int j = first; j < end; ++j)
      std::fprintf(f, "%lf   %lf   %lf   %lf \n", l->maturities->array[g],
                   100.0 * std::log(l->strikes->array[j] / l->spot), l->prices->array[j],
                   l->implied_vols->array[j]);
  }
}

void list_option_eqd_print(const list_option_eqd *l) { list_option_eqd_fprint(stdout, l); }

int list_option_eqd_savemarketdata(const list_option_eqd *l, const char *path) {
  static const char where[] = "list_option_eqd_savemarketdata";
  FileCloser out{std::fopen(path, "w")};
  if (out.f == nullptr) {
    report("Cannot open file", where);
    return UNABLE_TO_OPEN_FILE;
  }
  list_option_eqd_fprint(out.f, l);
  // The error flag has to be read while the stream is still open.
  const bool written = std::ferror(out.f) == 0;
  // fclose flushes the remaining buffer, so a full disk may show up only here; closing comes first
  // in the test so that it happens even after an earlier write error.
  if (out.close() != 0 || !written) {
    report("Cannot write file", where);
    return COMPUTATION_FAILED;
  }
  return 0;
}

void list_option_eqd_print_ivra(const list_option_eqd *l) {
  if (!sized(l)) return;
  for (int g = 0; g < l->nb_maturities; ++g) {
    int first, end;
    group_range(l, g, &first, &end);
    std::printf(" S = %f \n", l->spot);
    std::printf(" maturity = %f \n", l->maturities->array[g]);
    std::printf(" log strike / S0 = ");
    std::printf("[ ");
    // A strike of 110 with a spot of 100 prints as 100 ln(1.1) = 9.5310.
    for (int j = first; j < end; ++j)
      std::printf("%7.4f; ", 100.0 * std::log(l->strikes->array[j] / l->spot));
    std::printf(" ]; \n");
    // Wraps the group's slice of the list's own array, so nothing is copied and the wrapper is
    // valid only while the list keeps that array.
    const KovaVect prices = kova_vect_wrap_array(l->prices->array + first, end - first);
    const KovaVect vols = kova_vect_wrap_array(l->implied_vols->array + first, end - first);
    std::printf(" price = ");
    kova_vect_print_ivra(&prices);
    std::printf(" vol = ");
    kova_vect_print_ivra(&vols);
  }
}

int list_option_eqd_compute_implied_vol_todaystart(list_option_eqd *l) {
  return implied_vols(l, false);
}

int list_option_eqd_compute_implied_vol_forwardstart(list_option_eqd *l) {
  return implied_vols(l, true);
}

// Handles exercise 0 with product 1 or 7, the two codes the constructors set. Another combination
// returns 100 and leaves the volatilities unchanged.
int list_option_eqd_compute_implied_vol(list_option_eqd *l) {
  if (l->exercise == 0 && l->product == 7)
    return list_option_eqd_compute_implied_vol_forwardstart(l);
  if (l->exercise == 0 && l->product == 1) return list_option_eqd_compute_implied_vol_todaystart(l);
  return 100;
}
