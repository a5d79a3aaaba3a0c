// Object methods that read the parameters of the chosen model, option and
// method as interpreter lists, set them from such lists and test them.
#include "common/var.h"
#include "toolbox/quorveltb.h"

namespace {

// Reads, sets and tests the parameters of one level of a pricing problem for the interpreter. The
// wrappers at the end add just the level and pass on to one shared body per operation. Reading and
// testing find the array through params_of, so a level with nothing chosen acts as an array of
// length 0. Setting works on a copy of the caller's list and, for a model, first discards the
// iteration record. Testing stops at the first failure and answers with a name and a message.
enum ValuesKind { MODEL_VALUES = 0, OPTION_VALUES = 1, METHOD_VALUES = 2 };

QuorvelModelObj *self_of(IvraObj *obj) { return reinterpret_cast<QuorvelModelObj *>(obj); }

int bad_lhs(Stack stack, int lhs) {
  ivra_error("Error %d returned values is incorrect for function %s\n", lhs, stack.fname);
  return IVRA_FAIL;
}

// The parameter array of one level of the problem and its length (none
// while nothing is chosen at that level).
struct Params {
  VAR *vars;
  int n;
};

// A kind other than 0 or 1 is taken as the method. The model and the option bring their own nvar,
// while the method's parameters are counted up to their terminator.
Params params_of(QuorvelProblem *problem, int kind) {
  switch (kind) {
    case MODEL_VALUES:
      if (problem->model.ModelParams != nullptr)
        return {problem->model.ModelParams, problem->model.nvar};
      break;
    case OPTION_VALUES:
      if (problem->option.OptionParams != nullptr)
        return {problem->option.OptionParams, problem->option.nvar};
      break;
    default:
      if (problem->method.Name != nullptr)
        return {problem->method.Par, ivra_quorvel_get_nvar(problem->method.Par)};
      break;
  }
  return {nullptr, 0};
}

int get_values(IvraObj *self, Stack stack, int rhs, int lhs, int kind) {
  if (lhs < -1 || lhs > 1) return bad_lhs(stack, lhs);
  if (rhs != 0) return quorvel_bad_arg_count(stack, rhs);
  QuorvelModelObj *obj = self_of(self);
  const Params p = params_of(obj->problem, kind);
  // obj goes along so that an iterated parameter shows its whole column of values instead of one
  // number. With nothing chosen the answer is an empty list, not a failure.
  IvraList *list = ivra_quorvel_get_var_names(obj, p.vars, p.n);
  if (list == nullptr) return IVRA_FAIL;
  if (MoveObj(stack, 1, reinterpret_cast<IvraObj *>(list)) != 0) return IVRA_FAIL;
  return 1;
}

// The parameter that fails its test: a payoff or a nested list stands for
// the first of its own parameters that fails.
VAR *failing_part(VAR *v) {
  VAR *sub = quorvel_sub_list(v);
  if (sub == nullptr) return v;
  // The search goes down as far as the lists nest: if a payoff holds K, which passes, and T, which
  // fails, T is returned. When none of the inner parameters fails, v itself is blamed.
  for (VAR *w = sub; w->Vtype != QUORVEL_NULLTYPE; w++)
    if (ChkVar1(nullptr, w, 1) != 0) return failing_part(w);
  return v;
}

// Null text is stored as an empty string, so a null entry afterwards can mean just one thing: the
// copy failed.
bool put_text(IvraSMatrix *m, int k, const char *text) {
  m->S[k] = ivra_string_copy(text != nullptr ? text : "");
  return m->S[k] != nullptr;
}

}  // namespace

int _wrap_quorvel_pb_set_values(IvraObj *self, int rhs, int lhs, int kind, Stack stack) {
  if (lhs != -1 && lhs != 0) return bad_lhs(stack, lhs);
  if (rhs != 1) return quorvel_bad_arg_count(stack, rhs);
  IvraList *given = GetList(stack, 1);
  if (given == nullptr) {
    static const char *const getter[] = {"get_model_values", "get_option_values",
                                         "get_method_values"};
    // A kind outside 0 to 2 falls back to the first name, which keeps the index inside the table.
    ivra_error("Error: function %s takes a list such as %s returns\n", stack.fname,
               getter[kind >= 0 && kind <= 2 ? kind : 0]);
    return IVRA_FAIL;
  }
  // Setting consumes the list from its front, so it gets a copy and the caller's list keeps its
  // elements. The copy is destroyed below whether or not the setting worked.
  IvraList *list = ivra_list_copy(given);
  if (list == nullptr) return IVRA_FAIL;
  QuorvelModelObj *obj = self_of(self);
  QuorvelProblem *problem = obj->problem;
  int failed = 0;
  const char *message = nullptr;
  switch (kind) {
    case MODEL_VALUES:
      // The record points at parameter copies and holds their old columns and results, which would
      // no longer match the new values. It has to go before the list is applied, because applying
      // a list can register iterated parameters again.
      quorvel_drop_iteration(problem);
      failed = ivra_quorvel_set_var_names(
          obj, problem->model.ModelParams,
          problem->model.ModelParams != nullptr ? problem->model.nvar : 0, list,
          problem->model.ModelParams);
      message = "Error: while trying to set model values in a quorvel problem\n";
      break;
    case OPTION_VALUES:
      if (problem->option.OptionParams != nullptr) {
        // Init runs before the list is applied, so whatever it writes to the parameters cannot
        // replace a value the caller gives. With no option chosen the list is left unread and the
        // call succeeds.
        problem->option.Init(&problem->option, &problem->model);
        failed = ivra_quorvel_set_var_names(obj, problem->option.OptionParams, problem->option.nvar,
                                            list, problem->option.OptionParams);
      }
      message = "Error: while trying to set option values in a quorvel problem\n";
      break;
    default: {
      const Params p = params_of(problem, METHOD_VALUES);
      // Method parameters have no owner array to hand to their setters, hence the null; loading a
      // saved problem does the same.
      failed = ivra_quorvel_set_var_names(obj, p.vars, p.n, list, nullptr);
      message = "Error: while trying to set method parameters in a quorvel problem\n";
      break;
    }
  }
  ivra_list_destroy(list);
  if (failed != 0) {
    ivra_error("%s", message);
    return IVRA_FAIL;
  }
  return 0;
}

int _wrap_quorvel_pb_check_values(IvraObj *self, int rhs, int lhs, int kind, Stack stack) {
  if (lhs < -1 || lhs > 1) return bad_lhs(stack, lhs);
  if (rhs != 0) return quorvel_bad_arg_count(stack, rhs);
  const Params p = params_of(self_of(self)->problem, kind);
  VAR *bad = nullptr;
  // With three parameters of which the second fails, k = 0 passes, k = 1 sets bad and the third is
  // not tested. One call thus reports one parameter, and a caller repeats the test after
  // correcting it.
  for (int k = 0; k < p.n && bad == nullptr; k++)
    if (ChkVar1(nullptr, &p.vars[k], 1) != 0) bad = failing_part(&p.vars[k]);
  if (bad == nullptr) return quorvel_move_empty(stack);
  const char *message = nullptr;
  // message stays null if no text is supplied, and put_text then stores an empty string in the
  // second column.
  quorvel_Vtype_info(bad, nullptr, &message, nullptr);
  IvraSMatrix *answer = ivra_smatrix_create_with_length("", 1, 2, -1);
  if (answer == nullptr) return IVRA_FAIL;
  // The matrix has not been handed to the stack yet, so it must be released here.
  if (!put_text(answer, 0, bad->Vname) || !put_text(answer, 1, message)) {
    ivra_object_destroy(&answer->h);
    return IVRA_FAIL;
  }
  if (MoveObj(stack, 1, &answer->h) != 0) return IVRA_FAIL;
  return 1;
}

// opt is not used by these wrappers; the argument checks rest on rhs and lhs.
int _wrap_quorvelmodel_get_model_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return get_values(self, stack, rhs, lhs, MODEL_VALUES);
}
int _wrap_quorvelmodel_get_option_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return get_values(self, stack, rhs, lhs, OPTION_VALUES);
}
int _wrap_quorvelmodel_get_method_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return get_values(self, stack, rhs, lhs, METHOD_VALUES);
}

// The shared bodies take rhs, lhs, kind and then the stack, an order unlike the wrappers' own. The
// first three are plain integers, so swapping them would still compile.
int _wrap_quorvelmodel_set_model_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return _wrap_quorvel_pb_set_values(self, rhs, lhs, MODEL_VALUES, stack);
}
int _wrap_quorvelmodel_set_option_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return _wrap_quorvel_pb_set_values(self, rhs, lhs, OPTION_VALUES, stack);
}
int _wrap_quorvelmodel_set_method_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return _wrap_quorvel_pb_set_values(self, rhs, lhs, METHOD_VALUES, stack);
}

int _wrap_quorvelmodel_check_model_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return _wrap_quorvel_pb_check_values(self, rhs, lhs, MODEL_VALUES, stack);
}
int _wrap_quorvelmodel_check_option_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return _wrap_quorvel_pb_check_values(self, rhs, lhs, OPTION_VALUES, stack);
}
int _wrap_quorvelmodel_check_method_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  return _wrap_quorvel_pb_check_values(self, rhs, lhs, METHOD_VALUES, stack);
}
