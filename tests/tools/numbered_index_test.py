"""Fails when a source reaches a parameter or a result by its position rather
than by its name, so that a reordered list cannot silently read the wrong
entry.

Method and option sources under mod/ and opt/ index no parameter or result
list by a bare number (Par[2], Res[0]); each position there has a name.

Tests and benchmarks reach every entry by its label (tests/catalogue_lookup.h:
par_value<int>(met, "StepNumber"), res_value<double>(met, "Price"),
set_pars(met, {{"StepNumber", 200}})), a model's or an option's entry by the
record's named position (ModelParams[BS1D_SPOT]), and visit every entry of a
list with the range helpers (entries, par_entries, res_entries). Four forms of
access by position are counted there:

  literal     a list subscripted by a number: Par[3], Res[0],
              ModelParams[2], OptionParams[1]
  computed    a list subscripted by a variable or an expression: Par[i],
              Res[k + 1], ModelParams[index]; a subscript that is a named
              constant (an UPPER_CASE identifier such as RES_PRICE or
              BS1D_SPOT) is a name and is not counted
  values      a list of values given in the order of the parameters: a
              helper that writes such a list into a list by position or
              hands it on to one that does (set_leading_pars(met, {...}),
              run_from_defaults(met, opt, model, {...}), which the tests no
              longer have), at each call with a list
  arithmetic  an entry reached by pointer arithmetic: Par + 2, Res + k

The lists are Par, Res, ModelParams, OptionParams, V_VARLIST, every pointer
to VAR or array of VAR a file declares (VAR *p = opt->OptionParams), the list
a function declared to return a VAR * returns (params()[2],
quorvel_sub_list(v)[0]) and a pointer cast to VAR * (static_cast<VAR *>(mod)
[2]). Comments and string literals are not read. The scan is first tried on
a sample holding each form; the tree may hold none (ALLOWED_IN_TESTS is
0). The count is printed per form and per file; over the allowance every
access is listed with how to write it by name."""
import pathlib
import re
import sys

# Numbered reads in mod/ and opt/ (none allowed).
SOURCE_PATTERN = re.compile(r"\b(Par|Res)\s*\[\s*\d+\s*\]")

# Accesses by position allowed in tests/ and bench/.
ALLOWED_IN_TESTS = 0

SUFFIXES = (".cpp", ".h", ".inc")
LISTS = ("Par", "Res", "ModelParams", "OptionParams", "V_VARLIST")
FORMS = ("literal", "computed", "values", "arithmetic")
HINTS = {
    "literal": 'read the entry by its label: par_value<int>(met, "StepNumber") = 200, '
    'res_value<double>(met, "Price"), par_value<double>(*opt, "Maturity"), '
    'sub_value<double>(par_of(*opt, "Payoff"), "Strike"); or by the record\'s named '
    "position: ModelParams[BS1D_SPOT]",
    "computed": "visit every entry with a range: for (VAR &p : par_entries(met)) (a method, "
    "a test, a model, an option or a payoff), sub_entries(v), entries(list, n); or read the "
    'one meant by its label: par_of(met, "Space Step")',
    "values": 'set the parameters by label: set_pars(met, {{"StepNumber", 200}}) or '
    'run_named(met, opt, model, {{"StepNumber", 200}})',
    "arithmetic": 'take the entry by its label (&par_of(met, "StepNumber")) or walk the list '
    "with par_entries(met) or entries(list, n)",
}

# Helpers that take parameter values in the order of the parameters.
POSITIONAL_HELPERS = {"set_leading_pars": 1, "run_from_defaults": 3}

NAMED = re.compile(r"\s*(?:\w+::)*[A-Z][A-Z0-9_]*\s*")
LITERAL = re.compile(r"\s*\d+\s*")
VAR_POINTER = re.compile(r"\bVAR\s*\*\s*(?:const\s+)?([A-Za-z_]\w*)\s*(?=[=,);])")
# Functions that return a list of entries.
LIST_FUNCTIONS = ("quorvel_sub_list", "lookup_quorvel_enum_par")
VAR_FUNCTION = re.compile(r"\bVAR\s*\*\s*([A-Za-z_]\w*)\s*\(")
CAST = re.compile(r"\b(?:static_cast|reinterpret_cast)\s*<\s*(?:const\s+)?VAR\s*\*\s*>\s*\(")
C_CAST = re.compile(r"\(\s*\(\s*(?:const\s+)?VAR\s*\*\s*\)\s*\w+\s*\)\s*\[")
DECLARED = re.compile(r"\bVAR\s+$")
VAR_ARRAY = re.compile(r"\bVAR\s+([A-Za-z_]\w*)\s*\[")
LIST_PARAMETER = re.compile(r"(?:initializer_list|vector)\s*<[^<>]*>\s*&?\s*([A-Za-z_]\w*)\s*$")


def strip(text: str) -> str:
    """The text with comments and string and character literals blanked,
    lines kept where they were."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_end = text.find("(", i + 2)
            delimiter = text[i + 2:open_end]
            j = text.find(")" + delimiter + '"', open_end)
            j = n if j < 0 else j + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def pairs(code: str):
    """The index of the bracket closing each opening bracket of code."""
    match, stack = {}, []
    for k, c in enumerate(code):
        if c in "([{":
            stack.append(k)
        elif c in ")]}" and stack:
            match[stack.pop()] = k
    return match


def arguments(code: str, match, start: int):
    """The top-level arguments of the call whose '(' is at start, and the
    index of its ')'."""
    end = match.get(start, -1)
    if end < 0:
        return [], -1
    args, k, begin = [], start + 1, start + 1
    while k < end:
        if code[k] in "([{" and k in match:
            k = match[k] + 1
            continue
        if code[k] == ",":
            args.append(code[begin:k])
            begin = k + 1
        k += 1
    last = code[begin:end]
    if args or last.strip():
        args.append(last)
    return args, end


def list_names(code: str):
    return set(LISTS) | set(VAR_POINTER.findall(code)) | set(VAR_ARRAY.findall(code))


def list_functions(code: str):
    return set(LIST_FUNCTIONS) | set(VAR_FUNCTION.findall(code))


def subscript(code: str, match, start: int, offset: int, found):
    """Classifies the subscript whose '[' is at start."""
    if code.startswith("[[", start):
        return
    inside = code[start + 1:match.get(start, start)]
    if LITERAL.fullmatch(inside):
        found.append((offset, "literal"))
    elif not NAMED.fullmatch(inside):
        found.append((offset, "computed"))


def list_accesses(code: str, match, names, functions=(), begin=0, end=None):
    """(offset, form) of every access by position to a list of names, or to
    the list a function of functions returns, within code[begin:end]."""
    found = []
    end = len(code) if end is None else end
    pattern = re.compile(r"\b(" + "|".join(sorted(map(re.escape, names))) + r")\b\s*([\[+])")
    for m in pattern.finditer(code, begin, end):
        if DECLARED.search(code, max(0, m.start() - 40), m.start()):
            continue
        if m.group(2) == "[":
            subscript(code, match, m.end() - 1, m.start(), found)
            continue
        rest = code[m.end():m.end() + 80]
        if rest.startswith(("+", "=")):
            continue
        operand = re.match(r"\s*(\w+)", rest)
        if operand and not NAMED.fullmatch(operand.group(1)):
            found.append((m.start(), "arithmetic"))
    # A pointer cast to a list: static_cast<VAR *>(mod)[2], ((VAR *)mod)[2].
    for m in CAST.finditer(code, begin, end):
        close = match.get(m.end() - 1, -1)
        after = re.match(r"\s*\[", code[close + 1:close + 40]) if close > 0 else None
        if after:
            subscript(code, match, close + after.end(), m.start(), found)
    for m in C_CAST.finditer(code, begin, end):
        subscript(code, match, m.end() - 1, m.start(), found)
    if functions:
        calls = re.compile(r"\b(" + "|".join(sorted(map(re.escape, functions))) + r")\s*\(")
        for m in calls.finditer(code, begin, end):
            close = match.get(m.end() - 1, -1)
            after = re.match(r"\s*\[", code[close + 1:close + 40]) if close > 0 else None
            if after:
                subscript(code, match, close + after.end(), m.start(), found)
    return found


def hands_on(code: str, match, helpers, values: str, begin: int, end: int) -> bool:
    """Whether code[begin:end] calls a helper of helpers with the list named
    values in the helper's place for a list."""
    calls = re.compile(r"\b(" + "|".join(map(re.escape, helpers)) + r")\s*\(")
    for call in calls.finditer(code, begin, end):
        args, _ = arguments(code, match, call.end() - 1)
        position = helpers[call.group(1)]
        if len(args) > position and re.fullmatch(r"\s*" + values + r"\s*", args[position]):
            return True
    return False


def definitions(code: str, match, names, helpers):
    """The functions and named lambdas of code that take a list of values
    and write it by position, or hand it on to a helper that does: name ->
    position of the list among their parameters."""
    found = {}
    for held in re.finditer(r"\b(?:initializer_list|vector)\s*<", code):
        # The parameter list this type stands in, if any.
        open_paren = code.rfind("(", 0, held.start())
        if open_paren < 0 or match.get(open_paren, -1) < held.start():
            continue
        params, close = arguments(code, match, open_paren)
        body_start = re.match(r"[^;{}()]*\{", code[close + 1:close + 200])
        if not body_start:
            continue
        head = code[max(0, open_paren - 200):open_paren + 1]
        named = re.search(r"\b([A-Za-z_]\w*)\s*=\s*\[[^\[\]]*\]\s*\($", head) or re.search(
            r"\b([A-Za-z_]\w*)\s*\($", head)
        if not named or named.group(1) in ("if", "for", "while", "switch", "return", "catch"):
            continue
        brace = close + 1 + body_start.end() - 1
        body_end = match.get(brace, len(code))
        body = code[brace:body_end + 1]
        for position, param in enumerate(params):
            kept = LIST_PARAMETER.search(param.split("=")[0].strip())
            if not kept:
                continue
            values = re.escape(kept.group(1))
            loops = re.search(r"for\s*\([^;)]*:\s*" + values + r"\s*\)", body) or re.search(
                r"<\s*(?:static_cast<\w+>\()?" + values + r"\s*\.\s*size\s*\(\)", body)
            writes = loops and any(
                form in ("computed", "arithmetic")
                for _, form in list_accesses(code, match, names, (), brace, body_end))
            if writes or hands_on(code, match, helpers, values, brace, body_end):
                found[named.group(1)] = position
    return found


def value_lists(code: str, match, helpers):
    """Offsets of the calls that hand a helper of helpers a list of values."""
    found = []
    pattern = re.compile(r"\b(" + "|".join(map(re.escape, helpers)) + r")\s*\(")
    for m in pattern.finditer(code):
        args, end = arguments(code, match, m.end() - 1)
        position = helpers[m.group(1)]
        if end < 0 or len(args) <= position:
            continue
        given = args[position].strip()
        # A declaration of the helper names the list's type, not values.
        if given and given != "{}" and not LIST_PARAMETER.search(given.split("=")[0].strip()):
            found.append((m.start(), "values"))
    return found


def sources(root: pathlib.Path, folders):
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                yield path, path.read_text(encoding="utf-8", errors="replace")


def numbered_sources(root: pathlib.Path):
    found = []
    for path, text in sources(root, ("mod", "opt")):
        for number, line in enumerate(text.splitlines(), 1):
            for _ in SOURCE_PATTERN.finditer(line):
                found.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
    return found


def positional_tests(root: pathlib.Path):
    """(file, line number, form, line) of every access by position in tests
    and benchmarks."""
    files = []
    for path, text in sources(root, ("tests", "bench")):
        code = strip(text)
        files.append((path, text, code, pairs(code), list_names(code)))
    functions = set(LIST_FUNCTIONS)
    for path, _, code, _, _ in files:
        if path.suffix != ".cpp":
            functions |= list_functions(code)
    # Helpers declared in a header serve every file; those of a source file
    # serve that file. They are looked for until no new one appears, since a
    # helper may hand its list on to another.
    shared = dict(POSITIONAL_HELPERS)
    while True:
        grown = dict(shared)
        for path, _, code, match, names in files:
            if path.suffix != ".cpp":
                grown.update(definitions(code, match, names, grown))
        if grown == shared:
            break
        shared = grown
    found = []
    for path, text, code, match, names in files:
        helpers = dict(shared)
        while path.suffix == ".cpp":
            local = definitions(code, match, names, helpers)
            if all(name in helpers for name in local):
                break
            helpers.update(local)
        own = functions | list_functions(code) if path.suffix == ".cpp" else functions
        hits = list_accesses(code, match, names, own) + value_lists(code, match, helpers)
        lines = text.splitlines()
        for offset, form in sorted(hits):
            number = code.count("\n", 0, offset) + 1
            found.append((str(path.relative_to(root)), number, form, lines[number - 1].strip()))
    return found


# Lines of a test source, each marked with the forms the scan must find on
# it ("-" for none): the scan is tried on it before the tree is read.
SAMPLE = r"""
#include "tests/mod/method_run.h"
VAR *params() { return BS1D_model.ModelParams; }                  // -
struct Set { int index; double value; };
static MethodRun run(PricingMethod &met, Option *opt, std::initializer_list<double> pars = {}) {
  return run_from_defaults(met, opt, BS1D_model, pars);           // values
}
void set_all(PricingMethod &met, std::initializer_list<Set> sets) {
  for (const Set &s : sets) met.Par[s.index].Vvalue.V_INT = s.value;  // computed
}
void body(PricingMethod &met, Option *opt, Model &model, int i, int k) {
  met.Par[3].Vvalue.V_INT = 200;                                   // literal
  double p = met.Res[0].Vvalue.V_DOUBLE + opt->OptionParams[1].Vvalue.V_DOUBLE;  // literal literal
  model.ModelParams[2].Vvalue.V_DOUBLE = 1;                        // literal
  VAR *o = opt->OptionParams;                                      // -
  o[2].Vvalue.V_INT = 1;                                           // literal
  params()[1].Vvalue.V_DOUBLE = 90;                                // literal
  p += static_cast<VAR *>(opt->OptionParams)[4].Vvalue.V_DOUBLE;   // literal
  p += ((VAR *)o)[5].Vvalue.V_DOUBLE;                              // literal
  p += o[1].Vvalue.V_VARLIST[0].Vvalue.V_DOUBLE;                   // literal literal
  p += met.Par[i].Vvalue.V_DOUBLE + met.Res[k + 1].Vvalue.V_DOUBLE;  // computed computed
  p += met.Res[RES_PRICE + 2].Vvalue.V_DOUBLE;                     // computed
  p += model.ModelParams[BS1D_SPOT].Vvalue.V_DOUBLE + met.Res[RES_PRICE].Vvalue.V_DOUBLE;  // -
  p += met.Par[Fam::STEPS].Vvalue.V_DOUBLE;                        // -
  VAR list[3];                                                     // -
  VAR fixture[] = {VAR{}, VAR{}};                                  // -
  set_leading_pars(met, {100, 0.5});                               // values
  run_from_defaults(met, opt, model, {100});                       // values
  run_from_defaults(met, opt, model);                              // -
  run_from_defaults(met, opt, model, {});                          // -
  run(met, opt, {200, 0.01});                                      // values
  run(met, opt);                                                   // -
  set_all(met, {{0, 2}});                                          // values
  set_pars(met, {{"StepNumber", 200}});                            // -
  VAR *q = met.Par + 2, *r = met.Res + k;                          // arithmetic arithmetic
  VAR *end = met.Par + QUORVEL_METHOD_NPAR;                        // -
  const char *text = "Par[3]";  /* Res[2] */                       // -
}
"""


def self_check() -> list:
    """What the scan misses or finds wrongly in SAMPLE."""
    import tempfile

    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "tests").mkdir()
        (root / "tests" / "sample.cpp").write_text(SAMPLE, encoding="utf-8")
        found = {}
        for _, number, form, _ in positional_tests(root):
            found.setdefault(number, []).append(form)
    for number, line in enumerate(SAMPLE.splitlines(), 1):
        mark = re.search(r"//\s*([a-z -]+)$", line)
        if not mark:
            continue
        expected = sorted(f for f in mark.group(1).split() if f != "-")
        if sorted(found.get(number, [])) != expected:
            problems.append(f"sample line {number}: found {sorted(found.get(number, []))}, "
                            f"expected {expected}: {line.strip()}")
    return problems


def main(root: pathlib.Path) -> int:
    failed = False
    problems = self_check()
    for line in problems:
        print(line)
    if problems:
        print("the scan does not see the forms of access by position as it should")
        failed = True
    numbered = numbered_sources(root)
    for line in numbered:
        print(line)
    if numbered:
        print(f"{len(numbered)} numbered parameter or result indices in mod/ and opt/: "
              "give each position a name in the record's enum")
        failed = True

    found = positional_tests(root)
    print(f"{len(found)} accesses by position in tests and benchmarks "
          f"(allowed: {ALLOWED_IN_TESTS})")
    for form in FORMS:
        print(f"  {form:<10} {sum(1 for f in found if f[2] == form):5}")
    per_file = {}
    for path, _, form, _ in found:
        per_file.setdefault(path, dict.fromkeys(FORMS, 0))[form] += 1
    for path, counts in sorted(per_file.items(), key=lambda item: (-sum(item[1].values()), item[0])):
        detail = ", ".join(f"{form} {counts[form]}" for form in FORMS if counts[form])
        print(f"  {sum(counts.values()):4} {path} ({detail})")
    if len(found) > ALLOWED_IN_TESTS:
        for path, number, form, line in found:
            print(f"{path}:{number}: {form}: {line}")
        for form in FORMS:
            if any(f[2] == form for f in found):
                print(f"{form}: {HINTS[form]}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
