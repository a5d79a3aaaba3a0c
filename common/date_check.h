// The check of a record's current date against an option's maturity, shared
// by every record that prices only before the maturity: one message text and
// one return value. Records differ in what they accept at the maturity
// itself and for a date that is not a number, so the rule is an argument.
#ifndef QUORVEL_COMMON_DATE_CHECK_H
#define QUORVEL_COMMON_DATE_CHECK_H

// When the date is refused against the maturity.
enum DateRule {
  // Accepted only when now < maturity: an equal date and a NaN are refused.
  DATE_BEFORE_MATURITY,
  // Refused when now >= maturity: a NaN on either side passes.
  DATE_NOT_AT_MATURITY,
  // Refused when now > maturity: an equal date and a NaN pass.
  DATE_NOT_AFTER_MATURITY,
  // Accepted only when now <= maturity: an equal date passes, a NaN is refused.
  DATE_AT_MOST_MATURITY,
};

// 1 after writing "Current date greater than maturity!" through
// Fprintf(destination, ...) (2: results file and screen, 0: screen only) when
// rule refuses now against maturity, else 0 and nothing written.
int date_past_maturity(double now, double maturity, DateRule rule = DATE_BEFORE_MATURITY,
                       int destination = 2);

#endif
