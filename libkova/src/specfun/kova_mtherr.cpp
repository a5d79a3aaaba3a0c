#include <cstdio>

#include "kova/kova_specfun.h"

namespace {
const char *const ermsg[8] = {"unknown",
                              "domain",
                              "singularity",
                              "overflow",
                              "underflow",
                              "total loss of precision",
                              "partial loss of precision",
                              "too many iterations"};
// 1 silences the messages (the switch is named after the action that sets it).
unsigned char _mtherr_activated = 0;
// Failed evaluations reported while the messages were on.
unsigned long failures_reported = 0;
}  // namespace

int mtherr(const char *name, int code) {
  if (code < 1 || code > 7) code = 0;
  if (_mtherr_activated == 0) {
    std::printf("%s: %s error\n", name ? name : "", ermsg[code]);
    // An underflow returns 0 and a partial loss keeps most digits: the value
    // stands. Every other report means the returned value is not the function's.
    if (code != KOVA_SF_UNDERFLOW && code != KOVA_SF_PLOSS) failures_reported++;
  }
  return 0;
}

void kova_sf_report_inaccurate(const char *name) {
  if (_mtherr_activated != 0) return;
  std::printf("No accurate results obtained in %s\n", name ? name : "");
  failures_reported++;
}

unsigned long kova_sf_failures_reported(void) { return failures_reported; }

void kova_deactivate_mtherr(void) { _mtherr_activated = 1; }
void kova_activate_mtherr(void) { _mtherr_activated = 0; }
