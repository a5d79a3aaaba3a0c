// The accuracy table: every method of the catalogue at its defaults against
// an explicit reference for its model and option.
//
// Three committed files (docs/ of the source tree):
//   accuracy.md             the table, written by quorvel-accuracy;
//   accuracy-references.txt the reference of every (model, option) group;
//   accuracy-reasons.txt    the reason of each row outside its tolerance.
// The tool and the table's test both read them through this module.
#ifndef QUORVEL_TOOLS_ACCURACY_H
#define QUORVEL_TOOLS_ACCURACY_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/catalogue/catalogue_run.h"

// Largest deviation from the reference that a row may show. Deterministic
// methods: 1% of the reference, 0.01 absolute under 1. Methods that report
// a standard error: 3 standard errors plus 0.5% of the reference (0.005
// absolute under 1). A reference with a standard error of its own (a long
// Monte Carlo run) widens either by 3 of its standard errors.
double accuracy_tolerance(double reference, double reference_std_error, bool has_std_error,
                          double std_error);

// The reference of a (model, option) group, as the references file states it.
struct ReferenceChoice {
  enum Kind { CLOSED, RUN, VALUE, NONE };
  std::string model, option;
  Kind kind = NONE;
  std::string method;                     // CLOSED, RUN: the method that prices it
  std::string method_option;              // the option it prices ("" = the group's)
  std::vector<std::string> method_lines;  // RUN: "m <name> <value>" overrides
  double value = 0;                       // VALUE
  double std_error = 0;                   // VALUE: its standard error (0 = exact)
  std::string note;  // VALUE: its source; NONE: why; others: how it was checked
  int line = 0;      // line of the file

  // The text of the table's source column.
  std::string source() const;
  // The batch file that prices the reference (CLOSED, RUN).
  std::string batch_text(const QuorvelAsset &asset) const;
  // "" when the program's output shows every override of a RUN taken (the
  // program echoes each method parameter as "#<name>: <value>"); else the
  // first override it did not take. A misspelt name sets nothing, silently.
  std::string missing_override(const std::string &output) const;
};

using GroupKey = std::pair<std::string, std::string>;  // model ID, option name

// Reads the references file; every malformed or repeated line adds a message
// to *errors.
std::map<GroupKey, ReferenceChoice> read_references(const std::string &text,
                                                    std::vector<std::string> *errors);

using RowKey = std::vector<std::string>;  // model ID, option name, method name

// Reads the reasons file: "<model> | <option> | <method> | <reason>".
std::map<RowKey, std::string> read_reasons(const std::string &text,
                                           std::vector<std::string> *errors);

// A group's reference as the table states it.
struct GroupReference {
  std::string model, option;
  bool available = false;
  double value = 0;
  double std_error = 0;  // 0 when exact or deterministic
  std::string source;    // ReferenceChoice::source(), or why there is none
};

// One row of the table.
struct AccuracyRow {
  std::string model, option, method;
  bool priced = false;  // the run gave a finite price
  std::string failure;  // why not, when not priced
  double price = 0;
  bool has_std_error = false;
  double std_error = 0;
  double seconds = 0;  // wall time of the run
  std::string reason;  // the reasons file's text, for rows outside tolerance
};

enum class RowStatus { WITHIN, OUTSIDE, FAILED, NO_REFERENCE };

// The status of a row against its group's reference.
RowStatus judge_row(const AccuracyRow &row, const GroupReference &reference);
// "within", "outside", "failed", "no reference"
const char *row_status_name(RowStatus status);

struct AccuracyTable {
  std::vector<AccuracyRow> rows;
  std::vector<GroupReference> references;
  const GroupReference *reference_of(const std::string &model, const std::string &option) const;
};

// The markdown text of the table, with its summary.
std::string format_accuracy_table(const AccuracyTable &table);
// Reads a table written by format_accuracy_table; malformed rows add a
// message to *errors.
AccuracyTable parse_accuracy_table(const std::string &text, std::vector<std::string> *errors);

// What the run of a pricing gives a row: the price (the result "Price", else
// the first result) and the standard error where the method reports one.
void read_pricing(const std::string &method, const std::vector<PricingResult> &results,
                  AccuracyRow *row);

#endif
