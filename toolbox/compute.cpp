// Object methods that run the chosen method on the problem's own parameter
// copies, once or over the iteration grid, and read what the last run gave:
// the method's results, the grid of first results with its axes, whether the
// problem iterates, and the text of the last error code.
#include <cstdio>
#include <cstdlib>

#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/planning.h"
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

// Brings model, option and method to the state the catalogue's records
// expect before a computation, then asks the method whether it accepts its
// parameters. false (after the message) when it refuses them.
bool prepare(QuorvelProblem *problem, Planning *plan) {
  problem->model.Init(&problem->model);
  problem->option.Init(&problem->option, &problem->model);
  problem->method.Init(&problem->method, &problem->option);
  if (problem->method.Check(-1, plan, &problem->method) != 0) {
    ivra_error("Error: method is not correct\n");
    return false;
  }
  return true;
}

int run_method(QuorvelProblem *problem) {
  const int code = problem->method.Compute(problem->option.OptionParams, problem->model.ModelParams,
                                           &problem->method);
  problem->compute_err = code;
  return code;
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

// One computation per value of the first slot, or per pair of values of the
// two slots. A nonzero code stops the grid (the entries after it keep what
// the matrix held); a refusal of the method's parameters or a value that
// cannot be stored is an error of "compute".
int compute_grid(QuorvelProblem *problem, Planning *plan) {
  QuorvelIteration *it = problem->iteration;
  const bool two = it->second.param != nullptr && it->second.values != nullptr;
  const int p = entries(it->first.values);
  const int q = two ? entries(it->second.values) : 1;
  IvraMatrix *grid = results_grid(it, p, q);
  if (grid == nullptr) return IVRA_FAIL;
  for (int i = 0; i < p; i++) {
    if (_ivra_quorvel_set_value(it->first.param, it->first.values->R[i]) != 0) return IVRA_FAIL;
    for (int j = 0; j < q; j++) {
      if (two && _ivra_quorvel_set_value(it->second.param, it->second.values->R[j]) != 0)
        return IVRA_FAIL;
      if (!prepare(problem, plan)) return IVRA_FAIL;
      if (run_method(problem) != 0) return 0;
      grid->R[i + p * j] = result_value(problem->method.Res[0]);
    }
  }
  return 0;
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
  if (problem->model.Check(-1, &plan, &problem->model) != 0)
    return fail("Error: model is not correct\n");
  if (problem->option.Check(-1, &plan, &problem->option) != 0)
    return fail("Error: option is not correct\n");
  Pricing *pricing = nullptr;
  if (SelectPricing(0, &problem->model, &problem->option, problem->asset.pricings, &pricing) != 0)
    return fail("Error: option and model have incompatibilities\n");

  if (problem->iteration == nullptr || problem->iteration->first.values == nullptr) {
    if (!prepare(problem, &plan)) return IVRA_FAIL;
    run_method(problem);
    return 0;
  }
  return compute_grid(problem, &plan);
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
  const int code = self_of(self)->problem->compute_err;
  if (code < 2) return quorvel_move_empty(stack);
  // A code past the message table (a method's own code) is named, not read
  // from outside the table.
  char unknown[48];
  const char *text = code < QUORVEL_ERROR_MSG_SIZE ? error_msg[code] : nullptr;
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
