// The accuracy table: every method of the catalogue at its defaults against
// an explicit reference for its model and option.
//
// Three committed files (docs/ of the source tree):
//   accuracy.md             the table, written by quorvel-accuracy;
//   accuracy-references.txt the reference of every (model, option) group,
//                           the unit each group is priced in, and the
//                           declarations the property checks read;
//   accuracy-reasons.txt    the reason of each row outside its tolerance,
//                           with the band its deviation must lie in.
// The tool and the table's test both read them through this module.
#ifndef QUORVEL_TOOLS_CATALOGUE_ACCURACY_H
#define QUORVEL_TOOLS_CATALOGUE_ACCURACY_H

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/payoff.h"
#include "tools/catalogue/catalogue_run.h"
#include "tools/catalogue/size_params.h"

// ---- Printed numbers.

// A result as the program printed it: one number, or the numbers of a
// vector result. The text is kept, so that the table states each number as
// printed and the comparison knows the precision it was printed with.
struct Quantity {
  std::vector<std::string> text;
  std::vector<double> value;

  bool empty() const { return value.empty(); }
  bool is_vector() const { return value.size() > 1; }
  // Half a unit in the last printed digit of component i ("3.078875":
  // 5e-7, "2972.81": 0.005, "7.25e-05": 5e-8).
  double rounding(size_t i) const;
  std::string joined() const;  // the texts separated by blanks
};

// Reads one printed number or several separated by blanks (or commas);
// false when a word is not a finite number or there is none.
bool read_quantity(const std::string &text, Quantity *q);

// ---- Units.

// The unit a group is priced in, and the absolute floor of its tolerance:
// one hundredth of the unit's tick. A unit whose tick is a power of ten
// finer than a named unit's is written "<unit>/<divisor>" ("spot/100": a
// price under 1 on a spot of 100, ticked in hundredths; floor 1e-4).
struct PriceUnit {
  std::string name;
  double floor = 0;
  std::string what;
  double tick() const { return 100 * floor; }
};
// nullptr for an unknown name or a divisor that is not a power of ten of at
// least 10.
const PriceUnit *price_unit(const std::string &name);
// The named units (without divisors).
const std::vector<PriceUnit> &price_units();

// Largest deviation from the reference that a row may show. Methods that
// report no standard error: 1% of the reference, at least the unit's floor.
// Methods that do: 3 standard errors plus 0.5% of the reference, at least
// half the unit's floor. A reference with a standard error of its own
// widens either by 3 of its standard errors, and the rounding of the
// printed numbers (the price's and a printed reference's) is added.
double accuracy_tolerance(double reference, double reference_std_error, bool has_std_error,
                          double std_error, double floor, double rounding = 0);

// A tolerance too wide to judge the row: above 2% of the reference for a
// method without a standard error; for one with a standard error, a
// standard error above 1% of the reference, or a tolerance whose part other
// than the row's own 3 standard errors exceeds 2% of it. A zero reference
// is always too wide to judge relatively.
bool wide_tolerance(double reference, double tolerance, bool has_std_error, double std_error);

// ---- The references file.

using GroupKey = std::pair<std::string, std::string>;  // model ID, option name
using RowKey = std::vector<std::string>;               // model ID, option name, method name

// The reference of a (model, option) group, or of one method of the group
// (a method that carries model parameters of its own), as the file states it.
struct ReferenceChoice {
  enum Kind { CLOSED, RUN, VALUE, NONE };
  std::string model, option;
  std::string for_method;  // "" for the whole group
  Kind kind = NONE;
  std::string method;                     // CLOSED, RUN: the method that prices it
  std::string method_option;              // the option it prices ("" = the group's)
  std::vector<std::string> method_lines;  // RUN: "m <name> <value>" overrides
  Quantity value;                         // VALUE
  std::vector<double> std_error;          // VALUE: per component (empty = exact)
  std::string note;   // VALUE: its source; NONE: why; others: how it was checked
  std::string state;  // VALUE: the state of the sources it was computed for
  int line = 0;       // line of the file

  // The text of the table's source column.
  std::string source() const;
  // True when the note of a RUN states that the group has no independent
  // route (it begins with kNoRoute): the run checks the method's noise only.
  static constexpr const char *kNoRoute = "no independent route: ";
  bool states_no_route() const { return kind == RUN && note.rfind(kNoRoute, 0) == 0; }
  // The batch file that prices the reference (CLOSED, RUN).
  std::string batch_text(const QuorvelAsset &asset) const;
  // "" when the program's output shows every override of a RUN taken (the
  // program echoes each method parameter as "#<name>: <value>"); else the
  // first override it did not take. A misspelt name sets nothing, silently.
  std::string missing_override(const std::string &output) const;
};

// "unit | <model glob> | <option glob> [for <method glob>] | <unit>": the
// unit of the groups it matches (or of those methods' rows and references
// only: a method whose result is another quantity than the group's); the
// last matching line wins, so a file states a broad rule first and its
// exceptions after it.
struct UnitRule {
  std::string model, option, unit;
  std::string method;  // "" for every method
  int line = 0;
};

// "parity | <model glob> | <call option> | <put option>": the model's
// forward is known from its spot, rate and dividend parameters, so the
// European call and put of the two options satisfy put-call parity.
struct ParityRule {
  std::string model, call, put;
  int line = 0;
};

// "bound | <method glob> | upper|lower | <exercise dates parameter>": the
// method estimates a lower or an upper bound of a Bermudan price on the
// dates its parameter counts.
struct BoundRule {
  std::string method;
  bool upper = false;
  std::string dates;
  int line = 0;
};

// "exercise | <model glob> | <option glob> | bond <method> on <option>":
// the immediate exercise value of a bond option is its payoff at the price
// of its bond, which the method prices on that option with its "Contract
// Maturity" set to the bond's.
struct ExerciseRule {
  std::string model, option, method, bond_option;
  int line = 0;
};

// "samples | <method glob> | <parameter>": the method's parameter that
// counts its samples (paths, iterations), which the noise check multiplies
// by 16; the first line whose glob takes the method and whose parameter the
// method has is the one.
struct SamplesRule {
  std::string method, parameter;
  int line = 0;
};

// "noproperty | <check> | <model glob> | <option glob> | <why>": a check that
// does not apply to these groups, and why.
struct PropertyExemption {
  std::string check, model, option, why;
  int line = 0;
};

struct AccuracyReferences {
  std::map<RowKey, ReferenceChoice> choices;  // {model, option, for_method}
  std::vector<UnitRule> units;
  std::vector<ParityRule> parity;
  std::vector<BoundRule> bounds;
  std::vector<ExerciseRule> exercise;
  std::vector<SamplesRule> samples;
  std::vector<PropertyExemption> exemptions;

  // The group's reference, or the method's own where the file gives one;
  // nullptr when neither is curated.
  const ReferenceChoice *choice_of(const std::string &model, const std::string &option,
                                   const std::string &method = "") const;
  // The unit name of a group, or of a method's rows and reference within
  // it ("" when no rule matches).
  std::string unit_of(const std::string &model, const std::string &option,
                      const std::string &method = "") const;
  const BoundRule *bound_of(const std::string &method) const;
  // True when the row's reference is a run of the row's own method on the
  // row's option: a longer run catches noise, never a wrong formula.
  bool judged_by_own_run(const std::string &model, const std::string &option,
                         const std::string &method) const;
  bool exempt(const std::string &check, const std::string &model, const std::string &option) const;
};

// Reads the references file; every malformed or repeated line adds a message
// to *errors.
AccuracyReferences read_references(const std::string &text, std::vector<std::string> *errors);

// ---- The reasons file and its bands.

// The band a row's deviation (price minus reference) must lie in:
//   low A%..B%, high A%..B%   below or above the reference by A% to B% of it;
//   low A..B, high A..B       the same in absolute terms;
//   noise B%, noise B         either side, at most B% (or B);
//   value X +- E              the price itself within E of X;
//   fails "text"              the row does not price, and its failure says
//                             the text;
//   wide                      no band: the row lies within its tolerance,
//                             which is too wide to judge it (a standard error
//                             above 1% of the reference, a tolerance above 2%
//                             of it), for the cause the reason states.
// A band of a row outside its tolerance may end in "; moves away at raised
// sizes": the row's raised-size run lies farther from the reference than its
// default run, and the reason states why (an estimator's bias that grows
// with its dates or its basis). Such a row counts as failing its
// convergence, stated; the marker on a row whose raised run does not move
// away is stale.
// A vector row's band holds for every component outside its tolerance.
struct Band {
  enum Kind { LOW, HIGH, NOISE, VALUE, FAILS, WIDE };
  Kind kind = NOISE;
  bool relative = false;        // LOW, HIGH, NOISE: in percent of the reference
  double from = 0, to = 0;      // LOW, HIGH: the size range; NOISE: 0 and the size
  double value = 0, width = 0;  // VALUE
  std::string failure;          // FAILS
  bool moves_away = false;      // "; moves away at raised sizes"
  std::string text;             // as written

  // "" when the deviation d (relative: d / |reference|) of a priced row
  // lies in the band; else why not. A wide reason states no band: it holds
  // for no deviation.
  std::string check(double price, double deviation, double reference) const;
};

// Reads a band; false with a message when the text is not one.
bool read_band(const std::string &text, Band *band, std::string *message);

struct Reason {
  Band band;
  std::string text;
  int line = 0;
};

// Reads the reasons file: "<model> | <option> | <method> | <band> | <reason>".
std::map<RowKey, Reason> read_reasons(const std::string &text, std::vector<std::string> *errors);

// ---- Rows and their judgement.

// A group's reference as the table states it.
struct GroupReference {
  std::string model, option;
  std::string for_method;  // "" for the group
  bool available = false;
  Quantity value;
  std::vector<double> std_error;  // per component; empty when exact
  bool stored = false;            // a stored value: exact as written
  std::string unit;
  double exercise = NAN;  // the immediate exercise value, where one is known
  std::string state;      // hash of the sources of a priced reference
  std::string source;     // ReferenceChoice::source(), or why there is none

  double std_error_of(size_t i) const { return i < std_error.size() ? std_error[i] : 0; }
  double rounding_of(size_t i) const { return stored ? 0 : value.rounding(i); }
};

// A price with its standard error as a run gave it, or why the run did not
// price.
struct PricedRun {
  bool priced = false;
  std::string failure;
  Quantity price;
  bool has_std_error = false;
  double std_error = 0;
  double seconds = 0;
};

// One row of the table.
struct AccuracyRow {
  std::string model, option, method;
  bool priced = false;  // the run gave a finite price
  std::string failure;  // why not, when not priced
  Quantity price;
  bool has_std_error = false;
  double std_error = 0;
  double seconds = 0;  // wall time of the run
  std::string state;   // hash of the sources the price depends on
  std::string reason;  // the reasons file's text, for the table's reader
  // The noise check: the same pricing with 16 times the samples, run when
  // the standard error at the defaults exceeds 1% of the reference.
  bool checked = false;
  PricedRun check;
  // The samples the check ran at when the method refused 16 times its own
  // (halved until it takes them), else empty.
  std::string check_note;
  // The raised-size run: a row outside its tolerance priced again with
  // every size parameter of its method (its integer counts of steps, nodes,
  // points, dates and paths) raised together, to tell a default too small
  // from an estimator that converges elsewhere. raised_none: the method has
  // no size to raise; raised_note: the sizes it ran at, or why none.
  bool raised_checked = false;
  bool raised_none = false;
  PricedRun raised;
  std::string raised_note;
};

// How far a raised-size run may move away from the reference before the
// row fails: beyond the default run's distance by this many times their
// noise (the two runs' standard errors combined, or for a deterministic
// pair the tolerance's floor of the unit with the printed rounding).
constexpr double kRaisedNoiseMultiple = 3;
// The factors of the raised-size run: steps, nodes, points and dates, and
// the sample count (paths), each lowered (halved) while the run's estimated
// time (the default run's times the product of the factors) passes half
// the time limit, or when the method refuses the raised size.
constexpr int kRaisedSizeFactor = 4;
constexpr int kRaisedSamplesFactor = 16;

enum class RowStatus { WITHIN, OUTSIDE, FAILED, NO_REFERENCE };

// A row against its reference: the worst component (largest deviation for
// its tolerance).
struct RowJudgement {
  RowStatus status = RowStatus::NO_REFERENCE;
  double deviation = 0;  // price minus reference, worst component
  double tolerance = 0;
  double reference = 0;         // that component's reference
  double price = 0;             // that component's price
  int component = -1;           // -1 for a scalar row
  bool shape_mismatch = false;  // the price and the reference differ in size
  // Each component outside its tolerance: (price, deviation, reference).
  std::vector<std::vector<double>> outside;
  // The tolerance is too wide to judge the row (wide_tolerance): for a
  // vector, on a component whose reference is at least the unit's tick
  // (smaller components are worth less than a tick and judged at the floor).
  bool wide = false;
  // The noise check: needed when a scalar row's standard error exceeds 1%
  // of its reference; its deviation and tolerance (with its own standard
  // error) when the row carries one.
  bool needs_check = false;
  bool check_outside = false;
  double check_deviation = 0, check_tolerance = 0;
  // The raised-size run: needed on a row outside its tolerance; farther when
  // on a component the raised run lies outside its own tolerance and
  // |raised - ref| > |default - ref| + kRaisedNoiseMultiple * noise (the
  // worst such component's numbers are kept).
  bool needs_raised = false;
  bool raised_farther = false;
  double raised_deviation = 0, raised_default_deviation = 0, raised_noise = 0;
};

RowJudgement judge_row(const AccuracyRow &row, const GroupReference &reference, double unit_floor);
// "within", "outside", "failed", "no reference"
const char *row_status_name(RowStatus status);

// What a row's reason makes of its judgement: "" when the row needs no
// reason and has none, or when its band holds (or, on a row within a wide
// tolerance, it states a cause); else the problem. A row that needs the
// noise check and lacks it, or whose check failed, is a problem no reason
// excuses.
std::string reason_problem(const AccuracyRow &row, const RowJudgement &j, const Reason *reason);

struct AccuracyTable {
  std::vector<AccuracyRow> rows;
  std::vector<GroupReference> references;
  // The method's own reference where the table states one, else the group's.
  const GroupReference *reference_of(const std::string &model, const std::string &option,
                                     const std::string &method = "") const;
};

// ---- Property checks over the whole table.

// A row (or a group's reference, method "") that breaks a property.
struct Violation {
  std::string model, option, method;  // method "": the group's reference
  std::string check;                  // "american", "exercise", "parity", ...
  std::string text;
};

// What the checks know of the catalogue besides the table.
struct PropertyFacts {
  // Put-call parity: the value of the call minus the put that the forward
  // gives (S e^-qT - K e^-rT).
  struct Parity {
    std::string model, call, put;
    double value = 0;
  };
  std::vector<Parity> parity;
  // The exercise dates of a bound estimator's row: {model, option, method}.
  std::map<RowKey, double> dates;
};

// The checks (each on every row it applies to):
//   american  an American row (and reference) at least the European
//             reference of the same model (option "...Amer..." against
//             "...Euro...");
//   exercise  an American row at least its group's immediate exercise value;
//   parity    a method's European call minus put (and the references') equal
//             to the forward value within the two tolerances;
//   bond      a zero-coupon bond in (0, 1];
//   cap       a cap at least the caplet of the same model;
//   bounds    a tranche spread or leg, a CDS price or spread, a hedge ratio
//             finite and not below zero;
//   dual      an upper-bound estimator not below a lower-bound one of the
//             same group on the same exercise dates, beyond their errors.
std::vector<Violation> check_properties(const AccuracyTable &table,
                                        const AccuracyReferences &references,
                                        const PropertyFacts &facts);

// ---- The table's text.

struct TableSummary {
  int rows = 0, within = 0, explained = 0, failed = 0, failed_as_stated = 0, no_reference = 0;
  int outside_bands = 0, violations = 0, stale = 0;
  int wide = 0;     // within tolerance, but a tolerance too wide to judge the row
  int checked = 0;  // rows priced again with 16 times their samples
  // Rows outside their tolerance and their raised-size runs: priced, farther
  // from the reference than the default run (these count among
  // outside_bands too), not priced (time limit, refusal), without a size
  // parameter to raise, and without a raised-size run at all.
  int raised = 0, raised_farther = 0, raised_farther_stated = 0, raised_unpriced = 0, raised_none = 0, raised_missing = 0;
};

// The markdown text of the table, with its summary. The reasons and the
// references file judge each row; the violations and the stale rows (keys)
// are stated on their rows.
std::string format_accuracy_table(const AccuracyTable &table, const AccuracyReferences &references,
                                  const std::map<RowKey, Reason> &reasons,
                                  const std::vector<Violation> &violations,
                                  const std::vector<RowKey> &stale, TableSummary *summary);
// Reads a table written by format_accuracy_table; malformed rows add a
// message to *errors.
AccuracyTable parse_accuracy_table(const std::string &text, std::vector<std::string> *errors);

// ---- Reading a run.

// The label of a method's price among its results: "Price" when the method
// has it, else the label declared for the method; "" when it reports no
// price of the option (*why then says what it reports).
std::string price_label(const std::string &method, const std::vector<std::string> &results,
                        std::string *why);

// The labels of a method record's results, in order (those it prints).
std::vector<std::string> result_labels(const PricingMethod *method);

// The result block of the one pricing of a run: the trailing lines the
// framework prints after the computation, each "<label>: <number>" or
// "#<label>: <numbers>", whose labels follow the method's result list in its
// order. Empty when the run printed no such block.
struct ResultLine {
  std::string label;
  Quantity value;
};
std::vector<ResultLine> result_block(const std::string &output,
                                     const std::vector<std::string> &labels);

// What a run gives a row: the price under its exact label (a failure naming
// what is missing otherwise) and the standard error where the method reports
// one (an error result, or a confidence interval around the price).
void read_pricing(const std::string &method, const std::vector<std::string> &labels,
                  const std::string &output, AccuracyRow *row);

// ---- Staleness.

// What the build compiled into the libraries and the program's pricing
// path: for each object, its source and every file of the source tree its
// compilation read (the build's dependency records), and the external
// symbols it defines and those it uses (its symbol table). The link joins a
// use to the object that defines it, so the objects a pricing reaches, and
// with them the files its price depends on, follow from the graph.
struct BuildUnit {
  std::string object;                // path in the build tree
  std::string source;                // relative to the source tree
  std::vector<std::string> files;    // the source and the files it included (relative, sorted)
  std::vector<std::string> defines;  // external symbols it defines (not weak ones)
  // Weak definitions (templates instantiated in the source, inline
  // functions): a use reaches them only where no object defines the symbol
  // strongly and few define it weakly (an explicit instantiation, not a
  // header's inline function that every user compiles).
  std::vector<std::string> weak;
  std::vector<std::string> uses;  // symbols it uses and does not define
};

struct BuildGraph {
  std::vector<BuildUnit> units;
  // The catalogue's records, pricings and tables of records (from the
  // sources): a use of one joins no object.
  std::set<std::string> catalogue;
  std::string error;  // why the build tree could not be read; "" when it was
};

// The graph of the Ninja build tree build_dir of the source tree root: the
// objects of the pricing library, the numerical library and the command-line
// program's library, read from "ninja -t deps" and "nm" (run with argument
// vectors). An error when the tree has no dependency records.
BuildGraph read_build_graph(const std::string &build_dir, const std::string &root);

// The build tree a program of its bin/ folder belongs to ("" when unknown).
std::string build_tree_of_this_program();

// The source files a price depends on, from the build's graph: the objects
// of the method's file, of its model's and its option's record files and of
// the program's pricing step, and every object they reach through the
// symbols they use (a use of a catalogue record, such as a pricing's table
// of methods, is not followed: a record is reached only as a root), with the
// files each of those objects' compilation read, and the data files all of
// them name. The state of a pricing hashes these.
class SourceIndex {
 public:
  // Without a graph it finds the records' files only (no pricing state).
  explicit SourceIndex(std::string root, BuildGraph graph = {});
  const std::string &root() const { return root_; }
  // Why the graph is unusable ("" when it is).
  const std::string &error() const { return graph_.error; }
  // The pricing's source files (relative paths, sorted), without the data
  // files; empty with *why when a record's file or object is not found.
  std::vector<std::string> pricing_files(const Model *model, const Option *option,
                                         const PricingMethod *method, std::string *why);
  // The data files (relative paths under data/) that the sources read: the
  // entries of data/ that their text names (a folder stands for its files),
  // and every file of data/ with the extension of a name a source builds
  // at run time ("%d.txt").
  std::vector<std::string> data_files(const std::vector<std::string> &sources);
  // The files of the source tree that a text names (paths such as
  // "tools/references/x.cpp" or "tests/mod/DYNAMIC"), with the local files
  // a named source includes; a folder stands for its sources.
  std::vector<std::string> named_files(const std::string &text);
  // The hash of the files' contents and paths (16 hex digits).
  std::string hash(const std::vector<std::string> &files);
  // The file (relative path) that defines a record of the type ("Model",
  // "Option", "PricingMethod", "DynamicTest"); "" with *why when none is found.
  std::string record_file(const void *record, const char *type, std::string *why) {
    return file_of(record, type, why);
  }
  // The state of a pricing: the hash of its files and the data files they
  // read; "?" with *why when a record's file or object is not found.
  std::string state(const Model *model, const Option *option, const PricingMethod *method,
                    std::string *why);
  // The state of a stored value of a group: the files its note names (the
  // program that computed it, with the local files it includes), the
  // pricing files of the methods its note names (a value refined from a
  // method's runs; `methods` are those records), the model's and the
  // option's record files (whose defaults the value was computed at) and
  // the data files all these read. The method the value judges counts only
  // when the note names it. "?" with *why when a record's file is not found.
  std::string stored_state(const Model *model, const Option *option, const std::string &note,
                           const std::vector<const PricingMethod *> &methods, std::string *why);

 private:
  std::string root_;
  BuildGraph graph_;
  std::map<std::string, size_t> unit_of_source_;
  std::map<std::string, size_t> definer_;                     // symbol -> unit
  std::map<std::string, std::vector<size_t>> weak_definers_;  // symbol -> units
  std::map<std::string, std::string> definitions_;            // "<type> <symbol>" -> file
  std::map<std::string, std::vector<std::string>> includes_;
  std::map<std::string, std::string> content_hash_;
  std::map<std::string, std::vector<std::string>> folder_files_;
  std::map<std::string, std::vector<std::string>> data_named_;  // source -> data files
  std::map<const void *, std::string> record_files_;            // "" when not found
  std::vector<std::string> data_entries_;                       // every file under data/, sorted
  void index();
  std::string file_of(const void *record, const char *type, std::string *why);
  const std::vector<std::string> &includes_of(const std::string &file);
  const std::vector<std::string> &folder(const std::string &dir);
  const std::vector<std::string> &data_named(const std::string &source);
  // The files of the objects reached from the objects of these sources;
  // false with *why when one of them has no object.
  bool reached_files(const std::vector<std::string> &sources, std::vector<std::string> *files,
                     std::string *why);
};

// The state of a pricing: SourceIndex::state of its records; "?" when they
// are not found (*why then says why).
std::string pricing_state(SourceIndex &index, const CataloguePair &pair, std::string *why);

// The present state of each stored value of the references file
// ({model, option, for_method} -> state), from a registered pair of its
// group; a group without one is left out.
std::map<RowKey, std::string> stored_states(SourceIndex &index,
                                            const std::vector<CataloguePair> &pairs,
                                            const AccuracyReferences &references);

// The stored values whose recorded state is not the present one: a text
// for each that names what to compute again.
std::vector<std::string> stale_stored_values(const AccuracyReferences &references,
                                             const std::map<RowKey, std::string> &states);

// The references file with the state of each stored value of the groups
// the filter takes (glob patterns on the model and the option) set to the
// present one; *changed counts the lines rewritten.
std::string record_stored_states(const std::string &text, const AccuracyReferences &references,
                                 const std::map<RowKey, std::string> &states,
                                 const std::string &model_glob, const std::string &option_glob,
                                 int *changed);

// ---- What the catalogue gives the table and its checks.

// A pair's facts, read while its records hold their defaults.
struct PairFacts {
  std::vector<std::string> labels;  // the method's results
  std::string state;                // pricing_state
  double exercise = NAN;            // an American option's payoff at the model's spot
  double spot = NAN, rate = NAN, dividend = 0, date = 0;  // the model's, where it has them
  double strike = NAN, maturity = NAN;                    // the option's
  double dates = NAN;                                     // a bound estimator's exercise dates
  double samples = NAN;           // the default of the method's samples parameter
  std::string samples_parameter;  // its name: the first samples rule's the method has
  std::vector<SizeParam> method_params;  // the method's parameters at their defaults
  double bond_maturity = NAN;     // an American bond option's bond (exercise rules)
  NumFunc_1 bond_payoff{};        // its payoff (Compute null otherwise)
};
PairFacts pair_facts(const CataloguePair &pair, const AccuracyReferences &references,
                     SourceIndex *index);
// The parity values and exercise dates of the table's pairs; a parity rule
// whose options lack what the forward needs adds a message to *errors.
PropertyFacts property_facts(const std::map<RowKey, PairFacts> &facts,
                             const AccuracyReferences &references,
                             std::vector<std::string> *errors);

// The command that prices a row again.
std::string reprice_command(const RowKey &row);

#endif
