// Which parameters of a method are its sizes: the one classification that
// the size sweep (size_sweep) and the accuracy table's raised-size run
// (quorvel-accuracy) both read, from each parameter's type and label.
//
//   - an integer count: a parameter stored as an integer whose type is not
//     a choice (boolean, Pade order, one-to-three, one-or-two, enumeration)
//     and whose label names no choice ("seed", "generator", "flag", "type",
//     "method", "scheme", "degree", "order", ...): steps, nodes, points,
//     states, truncations, dates, paths and the like; a count that is a
//     term of the contract (the sampling dates of a variance swap) is one
//     of these for the count sweep, but not a size;
//   - a real step: a real parameter whose label names a discretization step
//     or a range ("step", "space", "dx", "dt", "mesh", "range", "bound",
//     "width", "truncation", ...), and no tolerance or precision;
//   - never a size: a count of the product's monitoring dates (a term of
//     the contract, listed per method in size_params.cpp), which the count
//     sweep still moves to absurd values;
//   - the sample count of a method: the parameter the accuracy references
//     declare for it ("samples" lines), else its first integer count whose
//     label names iterations, paths, simulations or samples.
#ifndef QUORVEL_TOOLS_CATALOGUE_SIZE_PARAMS_H
#define QUORVEL_TOOLS_CATALOGUE_SIZE_PARAMS_H

#include <string>
#include <vector>

#include "common/catalogue.h"

// A parameter of a record as it stands (its defaults, once initialised).
struct SizeParam {
  std::string name;
  int type = 0;  // the VAR type; -1 when the value is not a number
  bool integer = false;
  double value = 0;
  bool contract_term = false;  // counts the product's dates: not a size
};

SizeParam size_param_of(const VAR &v);
// The parameter `param` of the method named `method` counts the product's
// monitoring dates (a term of the contract, not a size).
bool contract_term_param(const std::string &method, const std::string &param);
// The parameters of a method record, in order, their contract terms marked.
std::vector<SizeParam> method_size_params(const PricingMethod *method);

bool choice_parameter_type(int type);
bool choice_parameter_label(const std::string &label);
bool integer_count(const SizeParam &p);
// A count that defines the contract (its sampling dates), not its numerics.
bool contract_term_label(const std::string &label);
// An integer count that is a size: not a term of the contract.
bool size_count(const SizeParam &p);
bool real_step(const SizeParam &p);
bool sample_label(const std::string &label);
bool monte_carlo_method(const std::string &name);
// The label contains one of the words (case folded, padded by blanks).
bool label_has_word(const std::string &label, std::initializer_list<const char *> words);

// The sample count's name: `declared` (the references' samples rule) when
// not empty, else the first integer count with a sample label; "" if none.
std::string samples_parameter_of(const std::vector<SizeParam> &params, const std::string &declared);

// A size raised by a factor: the value `from` times `factor`, kept a power
// of two when `from` is one (2 or more) and kept odd when `from` is odd.
double raised_size(double from, int factor);

#endif
