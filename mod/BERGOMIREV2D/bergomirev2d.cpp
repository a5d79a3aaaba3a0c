// The model record BERGOMIREV2D, its parameters and the reader of its
// forward-variance file.
#include "mod/BERGOMIREV2D/bergomirev2d.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Keeps the model's parameter slots, fills and checks them, and reads the forward-variance file.
// The initialiser sets the defaults first and the data file's name second; the domain check then
// combines the bounds on theta with a joint condition on the two correlations. The reader uses
// none of these slots, only the path and vector passed to it.
VAR bergomirev2d[BERGOMIREV2D_NVAR + 1] = {};

// Length of the line buffer of the data file.
constexpr int kLineBuffer = 1000;

int malformed(const char *path, const char *what) {
  Fprintf(0, "Forward variance file %s: %s\n", path, what);
  return UNTREATED_CASE;
}

}  // namespace

int BERGOMIREV2D_Init(Model *m) {
  if (!quorvel_model_defaults(m, bergomirev2d_model_params)) return 0;
  // Any failure to set the file name is reported as MEMORY_ALLOCATION_FAILURE.
  return quorvel_data_file_default(&m->ModelParams[BERGOMIREV2D_DATA], "ForwardVarianceData.dat") !=
                 0
             ? MEMORY_ALLOCATION_FAILURE
             : 0;
}

namespace {

// Theta weighs the two factors (theta and 1 - theta).
constexpr DomainBound kBounds[] = {domain_between(BERGOMIREV2D_THETA, 0.0, 1.0)};

// The stock's Brownian motion is correlated with the two independent
// factors' ones: the three form a correlation matrix only when
// rho1^2 + rho2^2 <= 1.
int stock_factor_correlations(const VAR *params) {
  const double r1 = kBergomirev2dRho1(params), r2 = kBergomirev2dRho2(params);
  const double s = r1 * r1 + r2 * r2;
  // The slack absorbs rounding at the boundary: 0.6 and 0.8 sum to 1 up to the last bits and pass,
  // while 0.8 and 0.8 give 1.28 and are refused.
  if (!(s > 1.0 + 1e-12)) return 0;
  quorvel_domain_refuse("rho1^2 + rho2^2 (the correlations between stock and factors 1 and 2)", s,
                        "at most 1 (the factors are independent)");
  return 1;  // reason printed by the callee
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, stock_factor_correlations});
}

}  // namespace

Model BERGOMIREV2D_model = {"BERGOMIREV2D",
                            "bergomirev2d",
                            bergomirev2d,
                            QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                            BERGOMIREV2D_Init,
                            0,
                            0,
                            nullptr};

int read_forward_variance(const char *path, std::vector<ForwardVarianceLine> *lines) {
  lines->clear();
  FILE *f = path != nullptr ? std::fopen(path, "r") : nullptr;
  if (f == nullptr) {
    Fprintf(0, "Unable to open the forward variance file %s\n", path != nullptr ? path : "");
    return UNABLE_TO_OPEN_FILE;
  }
  char buf[kLineBuffer];
  int status = 0;
  long n = 0;
  if (std::fgets(buf, sizeof buf, f) == nullptr) {
    status = malformed(path, "no count line");
  } else {
    char *end = nullptr;
    const double count = std::strtod(buf, &end);
    // The negated comparison also refuses a NaN count, and the upper bound keeps the cast below in
    // range. A fraction is cut off, so 2.7 reads two lines.
    if (end == buf || !(count >= 1.0) || count > 1e6)
      status = malformed(path, "the count must be at least 1");
    else
      n = static_cast<long>(count);
  }
  for (long k = 0; status == 0 && k < n; k++) {
    if (std::fgets(buf, sizeof buf, f) == nullptr) {
      status = malformed(path, "fewer data lines than the count");
      break;
    }
    // Three numbers separated by tab characters; the line's end is ignored.
    double v[3];
    char *p = buf;
    for (int j = 0; j < 3 && status == 0; j++) {
      char *end = nullptr;
      v[j] = std::strtod(p, &end);
      if (end == p || !std::isfinite(v[j])) {
        status = malformed(path, "a data line does not hold three numbers");
        break;
      }
      p = end;
      if (j < 2) {
        // strtod skips leading blanks of its own accord, so without this test fields separated by
        // spaces would be accepted.
        if (*p != '\t') {
          status = malformed(path, "data fields must be separated by tabs");
          break;
        }
        p++;
      }
    }
    if (status != 0) break;
    if (v[2] < 0.0) {
      status = malformed(path, "the forward variances must not be negative");
      break;
    }
    // Equal times are refused too, so no interval between two lines has zero length.
    if (!lines->empty() && !(v[0] > lines->back().t)) {
      status = malformed(path, "the times must increase");
      break;
    }
    lines->push_back(ForwardVarianceLine{v[0], v[1], v[2]});
  }
  // Errors leave the loop by break, not return, so an opened file is closed in each case. A failed
  // read hands back an empty vector, a successful one at least one line.
  std::fclose(f);
  if (status != 0) lines->clear();
  return status;
}
