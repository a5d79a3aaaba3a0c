// Fuzz target of the batch input: the file reader, the parameter lines
// (set and iterate, payoff, vector) and the line searches of the batch
// choices. Built with clang's libFuzzer by fuzz/build.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/batch_lines.h"
#include "common/quorvel.h"
#include "frontend/session.h"
#include "opt/STD/STD.h"

namespace {

char input_path[64];

VAR params[6];
KovaVect *rates = nullptr;

void reset_params() {
  params[0] = VAR{"Spot", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  params[0].Vvalue.V_DOUBLE = 100;
  params[1] = VAR{"Volatility", QUORVEL_POSITIVETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  params[1].Vvalue.V_DOUBLE = 0.2;
  params[2] = VAR{"StepNumber", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  params[2].Vvalue.V_INT = 100;
  params[3] =
      VAR{"RandomGenerator", QUORVEL_ENUMTYPE, {}, &QuorvelEnumRNGs, QUORVEL_ITERABLE, 0, nullptr};
  params[3].Vvalue.V_INT = 6;
  params[4] = VAR{"Rates", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  params[4].Vvalue.V_VECT = rates;
  params[5] = VAR{};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The reader and the parameter lines print a lot: keep the screen quiet.
  if (freopen("/dev/null", "w", stdout) == nullptr) return 1;
  if (freopen("/dev/null", "r", stdin) == nullptr) return 1;
  snprintf(input_path, sizeof(input_path), "/tmp/quorvel_fuzz_%d.in", static_cast<int>(getpid()));
  InitErrorMsg();
  InitVar();
  double zero[3] = {0, 0, 0};
  rates = kova_vect_create_from_ptr(3, zero);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(input_path, "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  static QuorvelInputLines lines;
  if (ReadInputFile(input_path, lines) != 0) return 0;
  char *ptr[QUORVEL_INPUT_LINES];
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
    if (strnlen(lines[i], QUORVEL_INPUT_LINE_SIZE) >= static_cast<size_t>(QUORVEL_INPUT_LINE_SIZE))
      abort();
    ptr[i] = lines[i];
  }

  Planning plan{};
  ResetPlanning(&plan);
  plan.ActionType = 'p';
  reset_params();
  // Read ahead as the session's survey of the method blocks does, then for
  // the run; the survey sets nothing.
  quorvel_batch_survey_begin();
  {
    QuorvelBatchBlock block(0);
    FGetParVar(ptr, &plan, 0, params);
  }
  if (params[0].Vvalue.V_DOUBLE != 100 || plan.NbIter != 0) abort();
  quorvel_batch_unread(lines, 'p', 1);
  quorvel_batch_survey_end();
  FGetParVar(ptr, &plan, 0, params);
  // The option's payoff is read through its own parameter line.
  STD_CallEuro.Init(&STD_CallEuro, nullptr);
  FGetParVar(ptr, &plan, 0, STD_CallEuro.OptionParams);
  for (int k = 0; k < plan.NbIter; k++)
    if (plan.Slots[k].StepNumber < 0 || plan.Slots[k].StepNumber > QUORVEL_MAX_STEPS) abort();
  ResetPlanning(&plan);

  FChooseProduct(lines);
  FChooseAction(lines);
  int k = 0;
  while (FMoreAction(lines, &k) == 0) {
  }
  return 0;
}
