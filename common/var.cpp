// Typed parameters: per-code tables, value checks, the confirmation
// question, enumeration lookups and the small copy/compare operations.
#include "common/var.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/screen_message.h"
#include "common/text_input.h"

// Describes each parameter type code by storage kind, format and message, and checks, looks up,
// copies and compares parameters on that basis. One constant table, kCodes, is the source: storage
// lookups scan it directly, while InitVar spreads it into the three global arrays below, which
// stay null until InitVar runs and again after ExitVar. A check enters through ChkVar1, which
// either tests one value with range_bad or walks a compound parameter's list through check_list,
// which calls ChkVar1 again. Refusals are counted upwards, and Valid turns the final count into a
// correction notice or a question to the user.
const char **formatV = nullptr;
int *true_typeV = nullptr;
const char **error_msgV = nullptr;

namespace {

constexpr int FORMAT_TABLE_SIZE = 900;
// InitVar indexes true_typeV by type code, so every code in kCodes must stay below this size; the
// highest now is 35. A code of 40 or more would be written past the end of the array.
constexpr int TYPE_TABLE_SIZE = 40;

struct CodeInfo {
  int code;
  // Holds a QuorvelStorageKind value, which selects the VarValue member that may be read. Several
  // codes share a kind: an integer between 1 and 3 and a plain integer are both kind 1.
  int storage;
  // Both texts are null for the compound codes 29 to 32, so finding an entry does not mean there
  // is something to print.
  const char *format;
  const char *message;
};

// The type-code table: storage kind, format and message of every assigned code.
constexpr CodeInfo kCodes[] = {
    {QUORVEL_NULLTYPE, 1, "%d", "Should never be asked !"},
    {QUORVEL_INTEGERTYPE, 1, "%d", "Should be an integer !"},
    {QUORVEL_REALTYPE, 2, "%lf", "Should be a double !"},
    {QUORVEL_COUNTTYPE, 3, "%lu", "Should be a long !"},
    {QUORVEL_NONNEGTYPE, 2, "%lf", "Should be greater than 0!"},
    {QUORVEL_DATETYPE, 2, "%lf", "Should be a date!"},
    {QUORVEL_UNITRANGETYPE, 2, "%lf", "Should range between 0 and 1 !"},
    {QUORVEL_BOOLTYPE, 1, "%d", "Should be a Bool!"},
    {QUORVEL_PADETYPE, 1, "%d", "Should be a Pade!"},
    {QUORVEL_ONETOTWOTYPE, 2, "%lf", "Should range between 1 and 2 !"},
    {QUORVEL_ATLEASTTWOTYPE, 1, "%d", "Should be an integer greater than 2 !"},
    {QUORVEL_ONETOTHREETYPE, 1, "%d", "Should be an integer between 1 and 3 !"},
    {QUORVEL_ONEORTWOTYPE, 1, "%d", "Should be an integer between 1 and 2 !"},
    {QUORVEL_POSITIVETYPE, 2, "%lf", "Should be strictly greater than 0!"},
    {QUORVEL_HALFTOONETYPE, 2, "%lf", "Should range between 0.5 and 1 !"},
    {QUORVEL_UPTOHALFTYPE, 2, "%lf", "Should range between 0 and 0.5 !"},
    {QUORVEL_ONETOFOURTYPE, 2, "%lf", "Should range between 1 and 4 !"},
    {QUORVEL_PLUSMINUSONETYPE, 2, "%lf", "Should range between -1 and 1 !"},
    {QUORVEL_POSINTTYPE, 1, "%d", "Should be greater than 0!"},
    {QUORVEL_ABOVEONETYPE, 2, "%lf", "Should be greater than  1 !"},
    {QUORVEL_ZEROTOTWOTYPE, 2, "%lf", "Should range between 0 and 2 !"},
    {QUORVEL_FILETYPE, 24, "%s", "Should be a valid path !"},
    {QUORVEL_ENUMTYPE, 25, "%d", "Should be an enumerable type"},
    {QUORVEL_ONETOTHIRTYTYPE, 1, "%d", "Should be an integer between 1 and 30 !"},
    {QUORVEL_NEGATIVETYPE, 2, "%lf", "Should be lower than 0!"},
    {QUORVEL_ABOVETWOTYPE, 2, "%lf", "Should be an integer greater than 2 !"},
    {QUORVEL_PAYOFF1TYPE, 0, nullptr, nullptr},
    {QUORVEL_PAYOFF2TYPE, 0, nullptr, nullptr},
    {QUORVEL_PAYOFFNDTYPE, 0, nullptr, nullptr},
    {QUORVEL_VARLISTTYPE, 0, nullptr, nullptr},
    {QUORVEL_VECTORTYPE, 33, "%lf", "Should be an array of double !"},
    {QUORVEL_INTVECTORTYPE, 34, "%lf", "Should be an array of int !"},
    {QUORVEL_MATRIXTYPE, 35, "%lf", "Should be a matrix of double !"},
};

// The compile-time storage kinds the record builders check are the table's.
consteval bool storage_kinds_agree() {
  // Only codes listed in kCodes are compared, so a code added to quorvel_code_storage alone goes
  // unnoticed here, while an entry whose storage differs stops the build.
  for (const CodeInfo &c : kCodes)
    if (quorvel_code_storage(c.code) != c.storage) return false;
  return true;
}
static_assert(storage_kinds_agree(), "quorvel_code_storage differs from the type-code table");

// Gives null for a code without an entry, such as 16, 17 or 23; callers test for it before reading
// the entry.
const CodeInfo *code_info(int code) {
  for (const CodeInfo &c : kCodes)
    if (c.code == code) return &c;
  return nullptr;
}

// Whether the value of a code with a range rule is bad. A real value that
// is not a number (the interactive reader and the plug-in can give one) is
// bad whatever the code: no parameter is meant to hold it.
bool range_bad(const VAR *v) {
  const VarValue &x = v->Vvalue;
  // Needed ahead of the range rules because every ordered comparison with NaN is false: a test
  // such as "< 0 || > 1" would let it pass. Infinities are not caught here and meet only the rule
  // of their code.
  if (quorvel_storage_kind(v->Vtype) == QUORVEL_STORE_DOUBLE && std::isnan(x.V_DOUBLE)) return true;
  switch (v->Vtype) {
    case QUORVEL_NONNEGTYPE:
    case QUORVEL_DATETYPE:
      return x.V_DOUBLE < 0;
    case QUORVEL_UNITRANGETYPE:
      return x.V_DOUBLE < 0 || x.V_DOUBLE > 1;
    case QUORVEL_ONETOTWOTYPE:
      return x.V_DOUBLE < 1 || x.V_DOUBLE > 2;
    case QUORVEL_ATLEASTTWOTYPE:
      return x.V_INT < 2;
    case QUORVEL_ONETOTHREETYPE:
      return x.V_INT < 1 || x.V_INT > 3;
    case QUORVEL_ONEORTWOTYPE:
      return x.V_INT < 1 || x.V_INT > 2;
    case QUORVEL_POSITIVETYPE:
      return x.V_DOUBLE <= 0;
    case QUORVEL_HALFTOONETYPE:
      return x.V_DOUBLE < 0.5 || x.V_DOUBLE > 1;
    case QUORVEL_UPTOHALFTYPE:
      // Open at 0 and closed at 0.5: 0 is refused and 0.5 passes, unlike the 0.5 to 1 range above,
      // which takes both its ends.
      return x.V_DOUBLE <= 0 || x.V_DOUBLE > 0.5;
    case QUORVEL_ONETOFOURTYPE:
      return x.V_DOUBLE < 1 || x.V_DOUBLE > 4;
    case QUORVEL_PLUSMINUSONETYPE:
      return x.V_DOUBLE < -1 || x.V_DOUBLE > 1;
    case QUORVEL_POSINTTYPE:
      return x.V_INT <= 0;
    case QUORVEL_ABOVEONETYPE:
      return x.V_DOUBLE <= 1;
    case QUORVEL_ZEROTOTWOTYPE:
      return x.V_DOUBLE <= 0 || x.V_DOUBLE >= 2;
    case QUORVEL_FILETYPE: {
      if (x.V_FILENAME == nullptr) return true;
      // The file is really opened for reading at each check, so the result depends on the file
      // system at that moment and not on the text of the path alone.
      FILE *f = fopen(x.V_FILENAME, "r");
      if (f == nullptr) return true;
      fclose(f);
      return false;
    }
    case QUORVEL_ENUMTYPE:
      // The key must belong to a member of the parameter's own table; with no table attached, no
      // key passes.
      return lookup_quorvel_enum(v, x.V_INT) == nullptr;
    case QUORVEL_ONETOTHIRTYTYPE:
      return x.V_INT < 1 || x.V_INT > 30;
    case QUORVEL_NEGATIVETYPE:
      return x.V_DOUBLE >= 0;
    case QUORVEL_ABOVETWOTYPE:
      return x.V_DOUBLE <= 2;
    default:
      return false;
  }
}

// Sums the refusals instead of stopping at the first, so that one pass reports all bad entries.
// The list must end with a QUORVEL_NULLTYPE entry, as no length is passed; a null list counts as
// having nothing bad.
int check_list(Planning *plan, VAR *list, int silent) {
  int bad = 0;
  if (list == nullptr) return 0;
  for (VAR *v = list; v->Vtype != QUORVEL_NULLTYPE; v++) bad += ChkVar1(plan, v, silent);
  return bad;
}

}  // namespace

// Returns 0 both for an unknown code and for a compound one, so a caller cannot tell the two apart
// from the result.
int quorvel_storage_kind(int code) {
  const CodeInfo *c = code_info(code);
  return c != nullptr ? c->storage : 0;
}

VAR *quorvel_find_var(VAR *list, int n, const char *name) {
  if (list == nullptr || name == nullptr) return nullptr;
  // The scan stops at n entries or at the first null label, whichever comes first, and of two
  // entries with the same label the earlier one wins.
  for (int i = 0; i < n && list[i].Vname != nullptr; i++)
    if (std::strcmp(list[i].Vname, name) == 0) return &list[i];
  return nullptr;
}

template <>
double *quorvel_value_field<double>(VAR &v) {
  // The pointer leads into v itself, so a write through it changes the parameter at once, without
  // any range check.
  return quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_DOUBLE ? &v.Vvalue.V_DOUBLE : nullptr;
}
template <>
long *quorvel_value_field<long>(VAR &v) {
  return quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_LONG ? &v.Vvalue.V_LONG : nullptr;
}
template <>
int *quorvel_value_field<int>(VAR &v) {
  const int kind = quorvel_storage_kind(v.Vtype);
  // An enumeration key lives in V_INT like a plain integer, so both kinds are accepted.
  return kind == QUORVEL_STORE_INT || kind == QUORVEL_STORE_ENUM ? &v.Vvalue.V_INT : nullptr;
}
template <>
KovaVect **quorvel_value_field<KovaVect *>(VAR &v) {
  // Gives the address of the stored pointer, so the caller can replace the vector as well as read
  // it; the vector pointer itself may still be null.
  return quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_VECT ? &v.Vvalue.V_VECT : nullptr;
}
template <>
KovaVectInt **quorvel_value_field<KovaVectInt *>(VAR &v) {
  return quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_INTVECT ? &v.Vvalue.V_INTVECT : nullptr;
}
template <>
KovaMat **quorvel_value_field<KovaMat *>(VAR &v) {
  return quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_MAT ? &v.Vvalue.V_MAT : nullptr;
}
template <>
char **quorvel_value_field<char *>(VAR &v) {
  return quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_PATH ? &v.Vvalue.V_FILENAME : nullptr;
}

int InitVar(void) {
  // Each array is allocated only while its pointer is null, so a repeated call reuses the arrays
  // and refills them. After a failed allocation the earlier arrays stay in place for a later
  // InitVar or for ExitVar. The zeroing by calloc leaves null or 0 at codes that have no entry.
  if (formatV == nullptr)
    formatV = static_cast<const char **>(calloc(FORMAT_TABLE_SIZE, sizeof(const char *)));
  if (formatV == nullptr) return 1;
  if (true_typeV == nullptr) true_typeV = static_cast<int *>(calloc(TYPE_TABLE_SIZE, sizeof(int)));
  if (true_typeV == nullptr) return 1;
  if (error_msgV == nullptr)
    error_msgV = static_cast<const char **>(calloc(FORMAT_TABLE_SIZE, sizeof(const char *)));
  if (error_msgV == nullptr) return 1;
  for (const CodeInfo &c : kCodes) {
    formatV[c.code] = c.format;
    true_typeV[c.code] = c.storage;
    error_msgV[c.code] = c.message;
  }
  return 0;
}

void ExitVar(void) {
  free(formatV);
  free(true_typeV);
  free(error_msgV);
  // Clearing the pointers lets InitVar allocate afresh and makes a second ExitVar harmless.
  formatV = nullptr;
  true_typeV = nullptr;
  error_msgV = nullptr;
}

// Each output may be null when the caller does not want it. The texts are string literals of the
// table and must not be freed.
void quorvel_Vtype_info(const VAR *v, const char **format, const char **message, int *storage) {
  const CodeInfo *c = code_info(v->Vtype);
  if (format != nullptr) *format = c ? c->format : nullptr;
  if (message != nullptr) *message = c ? c->message : nullptr;
  if (storage != nullptr) *storage = c ? c->storage : 0;
}

int ChkVar1(Planning *plan, VAR *v, int silent) {
  // Comes before the switch, so a hidden compound parameter is skipped with its whole list.
  if (v->Viterable == QUORVEL_HIDDEN) return 0;
  switch (v->Vtype) {
    case QUORVEL_NULLTYPE:
      Fprintf(0, "WARNING: CHKVAR OF QUORVEL_NULLTYPE TYPE VAR\n");
      return 0;
    case QUORVEL_PAYOFF1TYPE:
    case QUORVEL_PAYOFF2TYPE:
    case QUORVEL_PAYOFFNDTYPE:
      // A payoff parameter without its record yields a null list and so counts 0. Otherwise the
      // result is the number of bad parts, nested ones included: two bad entries return 2.
      return check_list(plan, quorvel_sub_list(v), silent);
    case QUORVEL_VARLISTTYPE:
      return check_list(plan, v->Vvalue.V_VARLIST, silent);
    default:
      break;
  }
  if (!range_bad(v)) return 0;
  if (silent == 0) {
    // A refusal: the value's line is part of the message.
    QuorvelMessageScope message;
    const CodeInfo *c = code_info(v->Vtype);
    Fprintf(0, "\nBad value:\n");
    PrintVar(plan, 0, v);
    Fprintf(0, "%s\n", c != nullptr && c->message != nullptr ? c->message : "");
  }
  return 1;
}

// These phrases restate the bounds of range_bad by hand, and nothing ties the two together at
// compile time; a changed bound has to be changed in both places.
const char *quorvel_range_text(int code) {
  switch (code) {
    case QUORVEL_NONNEGTYPE:
    case QUORVEL_DATETYPE:
      return "at least 0";
    case QUORVEL_UNITRANGETYPE:
      return "between 0 and 1";
    case QUORVEL_ONETOTWOTYPE:
      return "between 1 and 2";
    case QUORVEL_ATLEASTTWOTYPE:
      return "an integer of at least 2";
    case QUORVEL_ONETOTHREETYPE:
      return "an integer between 1 and 3";
    case QUORVEL_ONEORTWOTYPE:
      return "1 or 2";
    case QUORVEL_POSITIVETYPE:
      return "greater than 0";
    case QUORVEL_HALFTOONETYPE:
      return "between 0.5 and 1";
    case QUORVEL_UPTOHALFTYPE:
      return "greater than 0 and at most 0.5";
    case QUORVEL_ONETOFOURTYPE:
      return "between 1 and 4";
    case QUORVEL_PLUSMINUSONETYPE:
      return "between -1 and 1";
    case QUORVEL_POSINTTYPE:
      return "an integer greater than 0";
    case QUORVEL_ABOVEONETYPE:
      return "greater than 1";
    case QUORVEL_ZEROTOTWOTYPE:
      return "greater than 0 and less than 2";
    case QUORVEL_FILETYPE:
      return "a readable file";
    case QUORVEL_ENUMTYPE:
      return "one of the listed choices";
    case QUORVEL_ONETOTHIRTYTYPE:
      return "an integer between 1 and 30";
    case QUORVEL_NEGATIVETYPE:
      return "less than 0";
    case QUORVEL_ABOVETWOTYPE:
      return "greater than 2";
    case QUORVEL_REALTYPE:
      return "a number";
    default:
      return "a valid value";
  }
}

int ChkVar(Planning *plan, VAR *v) { return ChkVar1(plan, v, 0); }

int ChkParVar(Planning *plan, VAR *list) { return check_list(plan, list, 0); }

int ChkVarLevel(const void *any, const VAR *v) {
  (void)any;
  // Separates codes by number without looking at the value: code 28 gives 0, while 29 to 35, the
  // compound, vector and matrix codes, give 1.
  return v->Vtype > QUORVEL_ABOVETWOTYPE ? 1 : 0;
}

int Valid(int user, int errors, const char *helpfile) {
  if (user != 0) return errors;
  // With errors outstanding no question is asked, and the count goes back unchanged for the caller
  // to act on.
  if (errors != 0) {
    Fmessage("\nPlease correct.\n\n");
    return errors;
  }
  bool help_opened = false;
  for (;;) {
    Fprintf(0, "\nAll Right (ok: Return, no: n, h for Help) ? ");
    // The prompt has no line end, so it is flushed to be visible before the read waits.
    fflush(stdout);
    std::string reply;
    const int c = quorvel_read_reply(reply);
    // The help document is opened once per question.
    if (c == 'h' && !help_opened) {
      help_opened = true;
      quorvel_show_help(helpfile != nullptr ? helpfile : "");
      continue;
    }
    // Only a one-letter "n" refuses: "no" comes back as 0 from quorvel_read_reply and is answered
    // as a bad reply. A second "h" also lands here.
    if (c != EOF && c != '\n' && c != 'n') {
      Fmessage("\nBad answer %s: it must be Return (all right), n (no)%s\n", reply.c_str(),
               help_opened ? " (the help is open)" : " or h (help)");
      continue;
    }
    Fprintf(0, "\n");
    return c == '\n' ? 0 : 1;
  }
}

QuorvelEnumMember *lookup_quorvel_enum_with_index(const VAR *v, int key, int *index) {
  int i = 0;
  QuorvelEnumMember *found = nullptr;
  if (v->Venum != nullptr && v->Venum->members != nullptr) {
    for (QuorvelEnumMember *m = v->Venum->members; m->label != nullptr; m++, i++) {
      if (m->key == key) {
        found = m;
        break;
      }
    }
  }
  // For a key not found, the index is the number of members, or 0 without a table, so the returned
  // pointer and not the index tells whether the key exists.
  if (index != nullptr) *index = i;
  return found;
}

QuorvelEnumMember *lookup_quorvel_enum(const VAR *v, int key) {
  return lookup_quorvel_enum_with_index(v, key, nullptr);
}

VAR *lookup_quorvel_enum_par(const VAR *v, int key) {
  QuorvelEnumMember *m = lookup_quorvel_enum(v, key);
  // The result is the member's Par array inside the enumeration table, so a change to it is seen
  // by every parameter sharing that table. It is not null even for a member whose nvar is 0.
  return m != nullptr ? m->Par : nullptr;
}

void display_QuorvelEnum(const VAR *v) {
  if (v->Venum != nullptr && v->Venum->members != nullptr)
    for (const QuorvelEnumMember *m = v->Venum->members; m->label != nullptr; m++)
      Fprintf(0, "%d: %s\n", m->key, m->label);
  Fprintf(0, "\n");
}

// A shallow copy: paths, vectors, payoff records and lists are shared with the source, so they
// must not be released through both. Vsetter is left as it was in dst, which a caller with a fresh
// record has to set itself.
void CopyVar(const VAR *src, VAR *dst) {
  dst->Vname = src->Vname;
  dst->Vtype = src->Vtype;
  dst->Vvalue = src->Vvalue;
  dst->Venum = src->Venum;
  dst->Viterable = src->Viterable;
  dst->Vreadonly = src->Vreadonly;
}

int LowerVar(int dest, const VAR *min, const VAR *max) {
  bool greater = false;
  // The kind of min decides how both values are read, so max must have the same storage. Equal
  // bounds pass: 5 and 5 give 0, 5 and 3 give 1. Kinds without a case here, enumeration keys among
  // them, are not compared and give 0.
  switch (quorvel_storage_kind(min->Vtype)) {
    case QUORVEL_STORE_INT:
      greater = min->Vvalue.V_INT > max->Vvalue.V_INT;
      break;
    case QUORVEL_STORE_LONG:
      greater = min->Vvalue.V_LONG > max->Vvalue.V_LONG;
      break;
    case QUORVEL_STORE_DOUBLE:
      greater = min->Vvalue.V_DOUBLE > max->Vvalue.V_DOUBLE;
      break;
    default:
      break;
  }
  if (!greater) return 0;
  QuorvelMessageScope message;  // a refusal of the range typed
  Fprintf(dest, "Min %s should be less than Max %s\n", min->Vname, max->Vname);
  return 1;
}
