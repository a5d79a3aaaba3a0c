/*
 * Turns each rule into one comparison, written as a plain refusal or as a negated acceptance;
 * comparisons with a NaN are false, so that form alone decides a NaN's fate.
 */
#include "common/date_check.h"

#include "common/error_msg.h"

int date_past_maturity(double now, double maturity, DateRule rule, int destination) {
  bool refused = false;
  switch (rule) {
    case DATE_BEFORE_MATURITY:
      refused = !(now < maturity);
      break;
    case DATE_NOT_AT_MATURITY:
      refused = now >= maturity;
      break;
    case DATE_NOT_AFTER_MATURITY:
      refused = now > maturity;
      break;
    case DATE_AT_MOST_MATURITY:
      refused = !(now <= maturity);
      break;
  }
  if (!refused) return 0;
  Fprintf(destination, "Current date greater than maturity!\n");
  return 1;
}
