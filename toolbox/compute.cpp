// Object methods that run the chosen method on the problem's own parameter
// copies, once or over the iteration grid, and read what the last run gave:
// the method's results, the grid of first results with its axes, whether the
// problem iterates, and the text of the last error code.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/planning.h"
#include "common/price_bounds.h"
#include "common/var.h"
#include "toolbox/quorveltb.h"

namespace {

QuorvelModelObj *self_of(IvraObj *obj) { return reinterpret_cast<QuorvelModelObj *>(obj); }

int bad_lhs(Stack stack, int lhs) {
  ivra_error("Error %d returned values is incorrect for function %s\n", lhs, stack.fname);
  return IVRA_FAIL;
}

int fail(const char *message) {
  ivra_error("%s", message);
  return IVRA_FAIL;
}

// The value of a result as a double, whatever its storage kind.
double result_value(const VAR &v) {
  switch (quorvel_storage_kind(v.Vtype)) {
    case QUORVEL_STORE_INT:
      return v.Vvalue.V_INT;
    case QUORVEL_STORE_LONG:
      return static_cast<double>(v.Vvalue.V_LONG);
    default:
      return v.Vvalue.V_DOUBLE;
  }
}

// What the framework prints on the screen while the scope runs (the checks'
// "Bad value" lines, a method's own refusal), kept so that a failure is
// returned with its message. The screen still gets it.
class ScreenCapture {
 public:
  ScreenCapture() : saved_on_(g_dup_printf), saved_file_(g_dup_file), file_(tmpfile()) {
    if (file_ != nullptr) {
      g_dup_file = file_;
      g_dup_printf = 1;
    }
  }
  ~ScreenCapture() {
    g_dup_printf = saved_on_;
    g_dup_file = saved_file_;
    if (file_ != nullptr) fclose(file_);
  }
  ScreenCapture(const ScreenCapture &) = delete;
  ScreenCapture &operator=(const ScreenCapture &) = delete;

  // The text printed since the last call, its blank lines dropped.
  std::string take() {
    std::string text;
    if (file_ == nullptr) return text;
    fflush(file_);
    rewind(file_);
    char buf[512];
    while (fgets(buf, sizeof buf, file_) != nullptr) {
      std::string line = buf;
      while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
      if (line.empty()) continue;
      if (!text.empty()) text += "\n";
      text += line;
    }
    rewind(file_);
    if (ftruncate(fileno(file_), 0) != 0) rewind(file_);
    return text;
  }

 private:
  int saved_on_;
  FILE *saved_file_;
  FILE *file_;
};

// An error message: the heading and, when the framework said why, its lines.
std::string with_reason(const std::string &heading, const std::string &why) {
  return why.empty() ? heading : heading + "\n" + why;
}

void keep_message(QuorvelProblem *problem, const std::string &text) {
  snprintf(problem->compute_msg, sizeof problem->compute_msg, "%s", text.c_str());
}

// True when every shown real result of the method is finite.
bool results_finite(const PricingMethod &met) {
  for (int i = 0; i < QUORVEL_METHOD_NPAR && met.Res[i].Vtype != QUORVEL_NULLTYPE; i++)
    if (met.Res[i].Viterable != QUORVEL_HIDDEN &&
        quorvel_storage_kind(met.Res[i].Vtype) == QUORVEL_STORE_DOUBLE &&
        !std::isfinite(met.Res[i].Vvalue.V_DOUBLE))
      return false;
  return true;
}

// The checks of model and option at their current values, then the pricing
// of the pair. Empty when they pass, else the message.
std::string check_problem(QuorvelProblem *problem, Planning *plan, ScreenCapture &screen) {
  if (problem->model.Check(-1, plan, &problem->model) != 0)
    return with_reason("Error: model is not correct", screen.take());
  if (problem->option.Check(-1, plan, &problem->option) != 0)
    return with_reason("Error: option is not correct", screen.take());
  Pricing *pricing = nullptr;
  if (SelectPricing(0, &problem->model, &problem->option, problem->asset.pricings, &pricing) != 0)
    return with_reason("Error: option and model have incompatibilities", screen.take());
  screen.take();
  return "";
}

// Brings model, option and method to the state the catalogue's records
// expect before a computation, then asks the method whether it accepts its
// parameters. Empty when it does, else the message.
std::string prepare(QuorvelProblem *problem, Planning *plan, ScreenCapture &screen) {
  problem->model.Init(&problem->model);
  problem->option.Init(&problem->option, &problem->model);
  problem->method.Init(&problem->method, &problem->option);
  if (problem->method.Check(-1, plan, &problem->method) != 0)
    return with_reason("Error: method is not correct", screen.take());
  screen.take();
  return "";
}

// Runs the method: empty when it priced with finite results, else why not.
// The code is kept for "get_compute_err", the message with it.
std::string run_method(QuorvelProblem *problem, ScreenCapture &screen) {
  const QuorvelNumericsWatch numerics;
  int code = problem->method.Compute(problem->option.OptionParams, problem->model.ModelParams,
                                     &problem->method);
  code = numerics.verdict(code, problem->method.Name);
  const std::string said = screen.take();
  std::string why;
  if (code != 0) {
    why = said.empty() ? std::string(quorvel_error_text(code)) : said;
  } else if (!results_finite(problem->method)) {
    code = COMPUTATION_FAILED;
    why = with_reason("a result is not finite", said);
  } else if ((code = quorvel_check_price_bounds(&problem->model, &problem->option,
                                                &problem->method)) != 0) {
    // A price outside its option's model-free bounds: the check's line says
    // which bound and which inputs.
    why = screen.take();
    if (why.empty()) why = "the price lies outside its option's bounds";
  }
  problem->compute_err = code;
  keep_message(problem, why);
  return why;
}

// The results matrix "X" of the iteration, made or resized to m by n.
IvraMatrix *results_grid(QuorvelIteration *it, int m, int n) {
  if (it->results != nullptr) {
    if (ivra_matrix_resize(it->results, m, n) != 0) return nullptr;
    return it->results;
  }
  it->results = ivra_matrix_create("X", 'r', m, n);
  return it->results;
}

int entries(const IvraMatrix *values) { return values != nullptr ? values->mn : 0; }

std::string point_name(const QuorvelIterationSlot &slot, double x) {
  char buf[64];
  snprintf(buf, sizeof buf, "%g", x);
  return std::string(slot.param->Vname != nullptr ? slot.param->Vname : "") + " = " + buf;
}

// One computation per value of the first slot, or per pair of values of the
// two slots. Each point is checked and priced on its own: a point whose
// values are refused, or whose computation fails, gets NaN and its message,
// and the others are priced. Any refused point makes "compute" fail, with
// the list of those points.
int compute_grid(QuorvelProblem *problem, Planning *plan, ScreenCapture &screen) {
  QuorvelIteration *it = problem->iteration;
  const bool two = it->second.param != nullptr && it->second.values != nullptr;
  const int p = entries(it->first.values);
  const int q = two ? entries(it->second.values) : 1;
  IvraMatrix *grid = results_grid(it, p, q);
  if (grid == nullptr) return IVRA_FAIL;
  std::string failures;
  int failed = 0, last_code = 0;
  for (int i = 0; i < p; i++) {
    const double x = it->first.values->R[i];
    for (int j = 0; j < q; j++) {
      const double y = two ? it->second.values->R[j] : 0.0;
      std::string why;
      if (_ivra_quorvel_set_value(it->first.param, x) != 0 ||
          (two && _ivra_quorvel_set_value(it->second.param, y) != 0))
        why = "the value cannot be stored";
      if (why.empty()) why = check_problem(problem, plan, screen);
      if (why.empty()) why = prepare(problem, plan, screen);
      if (why.empty()) why = run_method(problem, screen);
      if (why.empty()) {
        grid->R[i + p * j] = result_value(problem->method.Res[0]);
        continue;
      }
      grid->R[i + p * j] = std::numeric_limits<double>::quiet_NaN();
      if (problem->compute_err > 0) last_code = problem->compute_err;
      if (++failed <= 10) {
        std::string where = point_name(it->first, x);
        if (two) where += ", " + point_name(it->second, y);
        failures += "\n" + where + ": " + why;
      }
    }
  }
  if (failed == 0) {
    problem->compute_err = 0;
    keep_message(problem, "");
    return 0;
  }
  if (failed > 10) failures += "\n... and " + std::to_string(failed - 10) + " more";
  const std::string text = std::to_string(failed) + " of " + std::to_string(p * q) +
                           " grid points were not priced (their results are NaN):" + failures;
  problem->compute_err = last_code != 0 ? last_code : COMPUTATION_FAILED;
  keep_message(problem, text);
  ivra_error("Error: %s\n", text.c_str());
  return IVRA_FAIL;
}

bool put_text(IvraSMatrix *m, int k, const char *text) {
  m->S[k] = ivra_string_copy(text != nullptr ? text : "");
  return m->S[k] != nullptr;
}

// A copy of the matrix under a new name, inserted at the end of the list.
bool insert_copy(IvraList *list, const char *name, const IvraMatrix *m) {
  IvraObj *copy = ivra_object_copy_and_name(name, &m->h);
  return copy != nullptr && ivra_list_end_insert(list, copy) == 0;
}

}  // namespace

int _wrap_quorvelmodel_compute(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  QuorvelProblem *problem = self_of(self)->problem;
  if (problem->asset.name == nullptr) return fail("Error: you must first set an asset type\n");
  if (problem->model.ModelParams == nullptr) return fail("Error: you must first set a model\n");
  if (problem->option.OptionParams == nullptr) return fail("Error: you must first set an option\n");
  if (problem->method.Name == nullptr) return fail("Error: you must first set a method\n");

  Planning plan{};
  ScreenCapture screen;
  if (problem->iteration != nullptr && problem->iteration->first.values != nullptr)
    return compute_grid(problem, &plan, screen);
  std::string why = check_problem(problem, &plan, screen);
  if (why.empty()) why = prepare(problem, &plan, screen);
  if (!why.empty()) return fail((why + "\n").c_str());
  why = run_method(problem, screen);
  if (why.empty()) return 0;
  // A computation that failed is a failure of "compute", with its message;
  // its code stays for "get_compute_err".
  ivra_error("Error: the method %s failed: %s\n", problem->method.Name, why.c_str());
  return IVRA_FAIL;
}

int _wrap_quorvelmodel_get_method_results(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  if (lhs < -1 || lhs > 1) return bad_lhs(stack, lhs);
  if (rhs != 0) return quorvel_bad_arg_count(stack, rhs);
  QuorvelModelObj *obj = self_of(self);
  QuorvelProblem *problem = obj->problem;
  IvraList *list = nullptr;
  if (problem->compute_err == 0 && problem->method.Name != nullptr)
    list = ivra_quorvel_get_var_names(obj, problem->method.Res,
                                      ivra_quorvel_get_nvar(problem->method.Res));
  else
    list = ivra_list_create("");
  if (list == nullptr) return IVRA_FAIL;
  if (MoveObj(stack, 1, reinterpret_cast<IvraObj *>(list)) != 0) return IVRA_FAIL;
  return 1;
}

int _wrap_quorvelmodel_get_method_results_iter(IvraObj *self, Stack stack, int rhs, int opt,
                                               int lhs) {
  (void)opt;
  if (lhs < -1 || lhs > 2) return bad_lhs(stack, lhs);
  if (rhs != 0) return quorvel_bad_arg_count(stack, rhs);
  const QuorvelIteration *it = self_of(self)->problem->iteration;
  if (it == nullptr || it->first.values == nullptr)
    return fail("Error: while trying to get iteration results. No iteration structures\n");
  if (it->results == nullptr)
    return fail("Error: while trying to get iteration results. Run compute first.\n");
  const bool two = it->second.param != nullptr && it->second.values != nullptr;

  IvraList *list = ivra_list_create("X");
  if (list == nullptr) return IVRA_FAIL;
  if (!insert_copy(list, "X", it->first.values) ||
      (two && !insert_copy(list, "Y", it->second.values)) || !insert_copy(list, "Z", it->results)) {
    ivra_list_destroy(list);
    return IVRA_FAIL;
  }
  IvraSMatrix *names = ivra_smatrix_create_with_length("", two ? 2 : 1, 1, -1);
  if (names == nullptr || !put_text(names, 0, it->first.param->Vname) ||
      (two && !put_text(names, 1, it->second.param->Vname))) {
    if (names != nullptr) ivra_object_destroy(&names->h);
    ivra_list_destroy(list);
    return IVRA_FAIL;
  }
  if (MoveObj(stack, 1, reinterpret_cast<IvraObj *>(list)) != 0) {
    ivra_object_destroy(&names->h);
    return IVRA_FAIL;
  }
  if (MoveObj(stack, 2, &names->h) != 0) return IVRA_FAIL;
  return 2;
}

int _wrap_quorvelmodel_is_with_iter(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  if (lhs != -1 && lhs != 1) return bad_lhs(stack, lhs);
  if (rhs != 0) return quorvel_bad_arg_count(stack, rhs);
  IvraBMatrix *answer = ivra_bmatrix_create("", 1, 1);
  if (answer == nullptr) return IVRA_FAIL;
  answer->B[0] = self_of(self)->problem->iteration != nullptr ? 1 : 0;
  if (MoveObj(stack, 1, &answer->h) != 0) return IVRA_FAIL;
  return 1;
}

int _wrap_quorvelmodel_get_compute_err(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt > 1) return quorvel_bad_arg_count(stack, rhs - opt);
  const QuorvelProblem *problem = self_of(self)->problem;
  const int code = problem->compute_err;
  if (code < 1) return quorvel_move_empty(stack);
  // A code past the message table (a method's own code) is named, not read
  // from outside the table. A method that refused with its own message
  // (code 1) gives that message.
  char unknown[48];
  const char *text = code < QUORVEL_ERROR_MSG_SIZE ? error_msg[code] : nullptr;
  if (code == COMPUTATION_FAILED && problem->compute_msg[0] != '\0') text = problem->compute_msg;
  if (text == nullptr) {
    snprintf(unknown, sizeof unknown, "unknown error %d", code);
    text = unknown;
  }
  IvraSMatrix *answer = ivra_smatrix_create_with_length("", 1, 1, -1);
  if (answer == nullptr) return IVRA_FAIL;
  if (!put_text(answer, 0, text)) {
    ivra_object_destroy(&answer->h);
    return IVRA_FAIL;
  }
  if (MoveObj(stack, 1, &answer->h) != 0) return IVRA_FAIL;
  return 1;
}
