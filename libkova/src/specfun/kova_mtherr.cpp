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
}  // namespace

int mtherr(const char *name, int code) {
  if (code < 1 || code > 7) code = 0;
  if (_mtherr_activated == 0) std::printf("%s: %s error\n", name ? name : "", ermsg[code]);
  return 0;
}

void kova_deactivate_mtherr(void) { _mtherr_activated = 1; }
void kova_activate_mtherr(void) { _mtherr_activated = 0; }
