// Which result of a pricing method is the price of its option, and which
// result is the standard error of a Monte Carlo price. Most methods label
// their price "Price"; the table names the others. The framework's price
// check and the accuracy table read the same declarations.
#ifndef QUORVEL_COMMON_PRICE_RESULTS_H
#define QUORVEL_COMMON_PRICE_RESULTS_H

#include <cstddef>

// Where a method names its price otherwise than "Price": the label of its
// price among its results, or null when it reports no price of the option
// (then what it reports instead). `bounded` says whether the labelled value
// is the price of the option itself, so that the bounds of the option's
// payoff apply to it; a fee, a forward value, an implied volatility, a value
// in other units, a risk measure or one strategy's lower estimate is not.
struct QuorvelDeclaredLabel {
  const char *method;  // glob on the method's name
  const char *label;
  const char *instead;
  bool bounded;
};
extern const QuorvelDeclaredLabel quorvel_declared_labels[];
extern const size_t quorvel_declared_labels_size;

// The standard error results, by name, as a multiple of the standard error;
// the first entry that matches is read. Some methods report the half-width
// of a 95% confidence interval instead.
struct QuorvelErrorResult {
  const char *method;  // nullptr: any method
  const char *name;
  double multiple;
};
extern const QuorvelErrorResult quorvel_error_results[];
extern const size_t quorvel_error_results_size;

// The first declaration whose glob matches the method's name, or null.
const QuorvelDeclaredLabel *quorvel_declared_label(const char *method);

#endif
