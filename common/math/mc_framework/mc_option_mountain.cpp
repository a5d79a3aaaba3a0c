// Mountain options: Atlas, Altiplano and Everest, on the assets'
// performances S_T / S_0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_option.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_vector_ops.h"

// perf = last row / first row, entry by entry (all columns of the path).
static void performances(KovaVect *perf, const KovaMat *path) {
  kova_mat_get_row(perf, path, path->m - 1);
  KovaVect first = kova_vect_wrap_mat_row(path, 0);
  kova_vect_div_vect_term(perf, &first);
}

// ---- Atlas ------------------------------------------------------------------------

// The trimmed mean must keep at least one performance: 0 <= number worst,
// 0 <= number best and number worst + number best < option size, checked
// here rather than dividing by zero or reading outside the performances.
AtlasOption::AtlasOption(const Param &P) : BaseOption(P) {
  typeName = "atlas";
  if (P.error() != 0) return;
  if (!P.extract("number best", nbBest)) return;
  if (!P.extract("number worst", nbWorst)) return;
  if (nbWorst < 0 || nbBest < 0 || static_cast<long>(nbWorst) + nbBest >= size) {
    std::cout << "number worst and number best must be non-negative and leave at least one of "
              << size << " assets" << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  perf = kova_vect_create(size);
  if (perf == nullptr) P.fail(MEMORY_ALLOCATION_FAILURE);
}

AtlasOption::~AtlasOption() { kova_vect_free(&perf); }

double AtlasOption::payoff(const KovaMat *path) {
  performances(perf, path);
  kova_vect_qsort(perf, 'i');
  const int d = size;
  double sum = 0.0;
  for (int j = nbWorst; j < d - nbBest; ++j) sum += perf->array[j];
  return 1.05 * sum / (d - nbBest - nbWorst);
}

void AtlasOption::print() const {
  std::cout << "**** Atlas Option Characteristics *****" << std::endl;
  std::cout << " nb worst to remove : " << nbWorst << std::endl;
  std::cout << " nb best to remove : " << nbBest << std::endl;
  BaseOption::print();
}

// ---- Altiplano --------------------------------------------------------------------

// "barrier" is required whatever the option size: without it the option has
// no barrier to test.
AltiplanoOption::AltiplanoOption(const Param &P) : BaseOption(P) {
  typeName = "altiplano";
  if (P.error() != 0) return;
  if (!P.extract("start window", startWindow)) return;
  if (!P.extract("end window", endWindow)) return;
  if (!P.extract("nominal", nominal)) return;
  if (!P.extract("barrier", barrier)) return;
  if (!(startWindow >= 0.0) || !(endWindow <= maturity)) {
    perror("inconsistency between window and maturity");
    P.fail(COMPUTATION_FAILED);
  }
}

double AltiplanoOption::payoff(const KovaMat *path) {
  const int M = path->m - 1, d = size, n = path->n;
  // Monitoring rows: the start rounded down, the end rounded up, kept inside
  // the path (M·T/T may round a hair above M).
  const double fs = std::floor(M * startWindow / maturity);
  const double fe = std::ceil(M * endWindow / maturity);
  const int ks = fs > 0.0 ? static_cast<int>(std::min(fs, static_cast<double>(M) + 1.0)) : 0;
  const int ke = fe < M ? (fe >= 0.0 ? static_cast<int>(fe) : -1) : M;
  const double *S0 = path->array;
  bool knocked_out = false;
  for (int k = ks; k <= ke && !knocked_out; ++k) {
    const double *row = path->array + static_cast<long>(k) * n;
    for (int j = 0; j < d; ++j) {
      if (S0[j] * barrier >= row[j]) {
        knocked_out = true;
        break;
      }
    }
  }
  if (!knocked_out) return nominal;
  const double *ST = path->array + static_cast<long>(M) * n;
  double mean = 0.0;
  for (int j = 0; j < d; ++j) mean += ST[j] / S0[j];
  mean /= d;
  return 1.0 + std::max(mean - 1.0, 0.0);
}

void AltiplanoOption::print() const {
  std::cout << "**** Altiplano Option Characteristics ****" << std::endl;
  BaseOption::print();
  std::cout << " nominal : " << nominal << std::endl;
  std::cout << " barrier : " << barrier << std::endl;
  std::cout << " start window : " << startWindow << std::endl;
  std::cout << " end window : " << endWindow << std::endl;
}

// ---- Everest -------------------------------------------------------------------------

// The worst performance needs at least one asset.
EverestOption::EverestOption(const Param &P) : BaseOption(P) {
  typeName = "everest";
  if (P.error() != 0) return;
  if (size < 1) {
    std::cout << "option size out of range: " << size << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  perf = kova_vect_create(size);
  if (perf == nullptr) P.fail(MEMORY_ALLOCATION_FAILURE);
}

EverestOption::~EverestOption() { kova_vect_free(&perf); }

double EverestOption::payoff(const KovaMat *path) {
  performances(perf, path);
  double worst = perf->array[0];
  for (int j = 1; j < perf->size; ++j) worst = std::min(worst, perf->array[j]);
  return 1.0 + worst;
}

void EverestOption::print() const {
  std::cout << "**** Everest Option Characteristics ***" << std::endl;
  BaseOption::print();
}
