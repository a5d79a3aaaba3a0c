// Readers of the regime files of the regime-switching Kou and tempered
// stable models: parameter rows per regime and the one-year transition
// matrix, turned into the regime generator by its matrix logarithm.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/math/wiener_hopf/regime_switching.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"

namespace {

// Largest regime count a file may announce.
constexpr int kMaxRegimes = 100;
// Longest token accepted as a number.
constexpr std::size_t kMaxToken = 256;

// Next whitespace-separated token; false at the end of the file or for a
// token longer than kMaxToken.
bool next_token(std::FILE *f, std::string *token) {
  token->clear();
  int c = std::fgetc(f);
  while (c != EOF && std::isspace(static_cast<unsigned char>(c))) c = std::fgetc(f);
  while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
    if (token->size() >= kMaxToken) return false;
    token->push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  return !token->empty();
}

bool read_double(std::FILE *f, double *x) {
  std::string t;
  if (!next_token(f, &t)) return false;
  char *end = nullptr;
  *x = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size();
}

bool read_count(std::FILE *f, int *n) {
  std::string t;
  if (!next_token(f, &t)) return false;
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (errno != 0 || end != t.c_str() + t.size() || v < 1 || v > kMaxRegimes) return false;
  *n = static_cast<int>(v);
  return true;
}

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

// Reads a regime file with `columns` parameters per row, the column
// `negated` (0-based) returned negated, the generator created with
// `extra` more rows and columns than n before the logarithm resizes it.
int read_regime_file(int *n_out, KovaVect **out[], int columns, int negated, int extra,
                     KovaMat **generator, const char *path) {
  std::FILE *raw = path ? std::fopen(path, "r") : nullptr;
  if (raw == nullptr) {
    std::printf("Cannot open file %s\n", path ? path : "");
    std::fflush(stdout);
    return 0;
  }
  std::unique_ptr<std::FILE, FileCloser> file(raw);
  for (int c = 0; c < columns; ++c) *out[c] = nullptr;
  *generator = nullptr;

  auto release = [&]() {
    for (int c = 0; c < columns; ++c) kova_vect_free(out[c]);
    kova_mat_free(generator);
  };
  auto bad_data = [&]() {
    release();
    std::printf("Incorrect data in file %s\n", path);
    std::fflush(stdout);
    return 0;
  };

  int n = 0;
  if (!read_count(file.get(), &n)) return bad_data();
  for (int c = 0; c < columns; ++c) *out[c] = kova_vect_create_from_zero(n + 1);
  *generator = kova_mat_create_from_zero(n + extra, n + extra);
  KovaMat *work = kova_mat_create_from_zero(n, n);
  std::unique_ptr<KovaMat, void (*)(KovaMat *)> work_owner(work,
                                                           [](KovaMat *m) { kova_mat_free(&m); });
  for (int c = 0; c < columns; ++c)
    if (*out[c] == nullptr) work = nullptr;
  if (work == nullptr || *generator == nullptr) {
    release();
    std::printf("Out of memory reading file %s\n", path);
    std::fflush(stdout);
    return 0;
  }

  for (int i = 0; i < n; ++i)
    for (int c = 0; c < columns; ++c) {
      double v;
      if (!read_double(file.get(), &v)) return bad_data();
      (*out[c])->array[i] = c == negated ? -v : v;
    }
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k)
      if (!read_double(file.get(), &work->array[i * n + k])) return bad_data();
    work->array[i * n + i] = 0.0;
  }
  file.reset();

  // Every entry off the diagonal at least 0 and every row's sum below 1;
  // the diagonal completes the row.
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
      const double v = work->array[i * n + k];
      if (!(v >= 0)) ok = false;
      sum += v;
    }
    if (!(sum < 1)) ok = false;
    work->array[i * n + i] = 1.0 - sum;
  }
  *n_out = n;
  if (!ok) {
    release();
    std::printf("Incorrect transition probabilities!\n");
    std::fflush(stdout);
    return 0;
  }
  bool finite = kova_mat_log(*generator, work) == 0;
  if (finite)
    for (int j = 0; j < n * n; ++j)
      if (!std::isfinite((*generator)->array[j])) finite = false;
  if (!finite) {
    release();
    std::printf("Transition probabilities have no generator!\n");
    std::fflush(stdout);
    return 0;
  }
  return 1;
}

}  // namespace

int readparamskou_rs(RegimeColumns *read, const char *path) {
  KovaVect **out[] = {&read->col[0], &read->col[1], &read->col[2], &read->col[3],
                      &read->col[4], &read->col[5], &read->col[6]};
  return read_regime_file(&read->n, out, 7, 3, 0, &read->generator, path);
}

int readparamstsl_rs(RegimeColumns *read, const char *path) {
  KovaVect **out[] = {&read->col[0], &read->col[1], &read->col[2], &read->col[3],
                      &read->col[4], &read->col[5], &read->col[6], &read->col[7]};
  return read_regime_file(&read->n, out, 8, 4, 1, &read->generator, path);
}
