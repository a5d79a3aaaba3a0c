#!/usr/bin/env python3
"""Writes the option-family sources under opt/<FAMILY>/ from the tables below.

One source file per option (its parameter record, payoff records and
initialiser, all file-private), a header per family and the family table.
Options whose initialisers need steps beyond storing defaults (the rebate
flag of DOUBLIM, the dimension of STDND/STDNDr, the vectors and file names of
STDa) get them from the `every`/`pre`/`post`/`defs` snippets of their
entries. The CDO family STDNDc is not generated: its two sources are written
by hand in opt/STDNDc/.

Run from the repository root: python3 tools/gen_option_families.py
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Type codes and the union member that stores their value.
INT_CODES = {1, 7, 8, 10, 11, 12, 20, 25, 26}
DOUBLE_CODES = {2, 4, 5, 6, 9, 13, 14, 15, 18, 19, 21, 22, 27, 28}
TYPE_NAMES = {
    1: "QUORVEL_INTEGERTYPE", 2: "QUORVEL_REALTYPE", 4: "QUORVEL_NONNEGTYPE", 5: "QUORVEL_DATETYPE",
    6: "QUORVEL_UNITRANGETYPE", 7: "QUORVEL_BOOLTYPE", 8: "QUORVEL_PADETYPE", 10: "QUORVEL_ATLEASTTWOTYPE",
    13: "QUORVEL_POSITIVETYPE", 19: "QUORVEL_PLUSMINUSONETYPE", 20: "QUORVEL_POSINTTYPE",
    24: "QUORVEL_FILETYPE", 25: "QUORVEL_ENUMTYPE", 29: "QUORVEL_PAYOFF1TYPE", 30: "QUORVEL_PAYOFF2TYPE",
    31: "QUORVEL_PAYOFFNDTYPE", 33: "QUORVEL_VECTORTYPE",
}
STATES = {"i": "QUORVEL_ITERABLE", "f": "QUORVEL_FIXED", "h": "QUORVEL_HIDDEN"}
KIND_TYPE = {1: "NumFunc_1", 2: "NumFunc_2", "nd": "NumFunc_nd"}
KIND_MEMBER = {1: "V_NUMFUNC_1", 2: "V_NUMFUNC_2", "nd": "V_NUMFUNC_ND"}
UNSET = object()


class P:
    """One parameter: label, type code, state (i/f/h), read-only flag, default.

    default: UNSET (never set by the initialiser), a number, or
    ('rec', name) for a payoff parameter pointing at the option's record.
    `static` is the value held by the record's definition (written in the
    array initialiser, not by the initialiser function)."""

    def __init__(self, label, code, state, ro=0, default=UNSET, static=None, enum=None):
        self.label, self.code, self.state, self.ro = label, code, state, ro
        self.default, self.static, self.enum = default, static, enum


class R:
    """A payoff record: C name, argument kind (1, 2, 'nd'), compute, check, parameters."""

    def __init__(self, name, kind, compute, check, params):
        self.name, self.kind, self.compute, self.check, self.params = name, kind, compute, check, params


class O:
    def __init__(self, name, params, records, settable, hint=None, write_ro=False, pre="", post="",
                 every="", summary="", includes="", fwd="", defs="", on_reinit=""):
        self.name, self.params, self.records = name, params, records
        self.settable, self.hint, self.write_ro = settable, hint, write_ro
        self.pre, self.post, self.every, self.summary = pre, post, every, summary
        self.includes, self.fwd, self.defs, self.on_reinit = includes, fwd, defs, on_reinit


def fmt_num(x):
    if isinstance(x, int):
        return str(x)
    r = repr(float(x))
    return r


def member(code):
    if code in INT_CODES:
        return "V_INT"
    if code in DOUBLE_CODES:
        return "V_DOUBLE"
    raise ValueError(code)


def value_init(p):
    """Brace initialiser of Vvalue for a static value."""
    if p.static is None:
        return "{}"
    m = member(p.code)
    return "{.%s = %s}" % (m, fmt_num(p.static))


def var_line(p):
    enum = p.enum if p.enum else "nullptr"
    return '{"%s", %s, %s, %s, %s, %d, nullptr}' % (
        p.label, TYPE_NAMES[p.code], value_init(p), enum, STATES[p.state], p.ro)


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_option(fam, o, init_name, out_dir):
    arr = o.name
    lines = []
    lines.append("// %s option %s.%s" % (fam, o.name, (" " + o.summary) if o.summary else ""))
    lines.append('#include "opt/%s/%s.h"' % (fam, fam))
    lines.append('#include "common/payoff.h"')
    if o.includes:
        lines.append(o.includes.strip("\n"))
    lines.append("")
    lines.append("namespace {")
    lines.append("")
    if o.fwd:
        lines.append(o.fwd.strip("\n"))
        lines.append("")
    for r in o.records:
        lines.append("%s %s = {" % (KIND_TYPE[r.kind], r.name))
        lines.append("    %s," % r.compute)
        lines.append("    {")
        for p in r.params:
            lines.append("     %s," % var_line(p))
        lines.append("    },")
        lines.append("    %s};" % r.check)
        lines.append("")
    n = len(o.params)
    lines.append("VAR %s[%d] = {" % (arr, n + 1))
    for p in o.params:
        lines.append("    %s," % var_line(p))
    lines.append("    {},")
    lines.append("};")
    lines.append("")
    if o.defs:
        lines.append(o.defs.strip("\n"))
        lines.append("")
    lines.append("int %s(Option *opt, Model *mod) {" % init_name)
    lines.append("  (void)mod;")
    if o.every:
        lines.append(o.every.rstrip("\n"))
    if o.on_reinit:
        lines.append("  if (opt->init == 1) {")
        lines.append(o.on_reinit.rstrip("\n"))
        lines.append("    return 0;")
        lines.append("  }")
    else:
        lines.append("  if (opt->init == 1) return 0;")
    lines.append("  opt->nvar = %d;" % n)
    lines.append("  opt->init = 1;")
    lines.append("  opt->settable_count = %d;" % o.settable)
    if o.hint is not None:
        lines.append("  opt->HelpDocName = %s;" % c_string(o.hint))
    if o.pre:
        lines.append(o.pre.rstrip("\n"))
    for i, p in enumerate(o.params):
        d = p.default
        if d is UNSET:
            continue
        if isinstance(d, tuple) and d[0] == "rec":
            rec = next(r for r in o.records if r.name == d[1])
            lines.append("  %s[%d].Vvalue.%s = &%s;" % (arr, i, KIND_MEMBER[rec.kind], rec.name))
            for k, q in enumerate(rec.params):
                if q.default is UNSET:
                    continue
                lines.append("  %s.Par[%d].Vvalue.%s = %s;" % (rec.name, k, member(q.code), fmt_num(q.default)))
        elif isinstance(d, tuple) and d[0] == "code":
            lines.append("  " + d[1])
        else:
            lines.append("  %s[%d].Vvalue.%s = %s;" % (arr, i, member(p.code), fmt_num(d)))
    if o.write_ro:
        for i, p in enumerate(o.params):
            lines.append("  %s[%d].Vreadonly = %d;" % (arr, i, p.ro))
    if o.post:
        lines.append(o.post.rstrip("\n"))
    else:
        lines.append("  return 0;")
    lines.append("}")
    lines.append("")
    lines.append("} // namespace")
    lines.append("")
    hint = "nullptr"
    lines.append('Option %s_%s = {"%s", "%s", %s, QUORVEL_OPTION_GEN_OPS, %s, 0, 0, 0, %s};' % (
        fam, o.name, fam, o.name, arr, init_name, hint))
    text = "\n".join(l for l in lines if l is not None) + "\n"
    text = text.replace("\n\n\n", "\n\n")
    with open(os.path.join(out_dir, o.name + ".cpp"), "w") as f:
        f.write(text)


def write_family(fam, summary, options, init_name=None):
    init_name = init_name or fam + "_Init"
    out_dir = os.path.join(ROOT, "opt", fam)
    os.makedirs(out_dir, exist_ok=True)
    guard = "QUORVEL_OPT_%s_H" % fam.upper()
    h = ["// %s" % summary, "#ifndef %s" % guard, "#define %s" % guard, "", '#include "common/catalogue.h"', ""]
    for o in options:
        h.append("extern Option %s_%s;" % (fam, o.name))
    h += ["", "// Menu order, null-terminated.", "extern Option *%s_family[];" % fam, "", "#endif", ""]
    with open(os.path.join(out_dir, fam + ".h"), "w") as f:
        f.write("\n".join(h))
    entries = ", ".join("&%s_%s" % (fam, o.name) for o in options)
    t = ["// The %s family table in menu order." % fam, '#include "opt/%s/%s.h"' % (fam, fam), "",
         "Option *%s_family[] = {%s, nullptr};" % (fam, entries), ""]
    with open(os.path.join(out_dir, fam + "_family.cpp"), "w") as f:
        f.write("\n".join(t))
    for o in options:
        write_option(fam, o, init_name, out_dir)


def flag(label, value, ro=1, state="f", set_it=True):
    return P(label, 7, state, ro, value if set_it else UNSET, static=None if set_it else value)


# ---------------------------------------------------------------- LIM
def lim_family():
    opts = []
    plain = [
        ("CallDownOutEuro", "call", 0, 0, 0), ("PutDownOutEuro", "put", 0, 0, 0),
        ("CallUpOutEuro", "call", 0, 1, 0), ("PutUpOutEuro", "put", 0, 1, 0),
        ("CallDownInEuro", "call", 1, 0, 0), ("CallUpInEuro", "call", 1, 1, 0),
        ("PutDownInEuro", "put", 1, 0, 0), ("PutUpInEuro", "put", 1, 1, 0),
        ("CallDownOutAmer", "call", 0, 0, 1), ("PutDownOutAmer", "put", 0, 0, 1),
        ("CallUpOutAmer", "call", 0, 1, 1), ("PutUpOutAmer", "put", 0, 1, 1),
        ("CallDownInAmer", "call", 1, 0, 1), ("PutDownInAmer", "put", 1, 0, 1),
        ("CallUpInAmer", "call", 1, 1, 1), ("PutUpInAmer", "put", 1, 1, 1),
    ]
    paris = [
        ("ParisianCallDownOutEuro", "call", 0, 0, 3), ("ParisianCallDownInEuro", "call", 1, 0, 3),
        ("ParisianPutDownOutEuro", "put", 0, 0, 3), ("ParisianPutDownInEuro", "put", 1, 0, 3),
        ("ParisianCallUpOutEuro", "call", 0, 1, 3), ("ParisianCallUpInEuro", "call", 1, 1, 4),
        ("ParisianPutUpOutEuro", "put", 0, 1, 3), ("ParisianPutUpInEuro", "put", 1, 1, 3),
    ]
    rows = [(n, pay, i, u, e, 0, 4) for (n, pay, i, u, e) in plain] + \
           [(n, pay, i, u, 0, 1, s) for (n, pay, i, u, s) in paris]
    for (name, pay, inn, up, exer, par, settable) in rows:
        lim = 110 if up else 90
        lparams = [P("StartingDate", 5, "h", 1, static=0), P("FinalDate", 5, "h", 1, static=0),
                   P("Frequency", 4, "h", 1, static=0), P("Limit", 4, "i", 0, lim)]
        if par:
            lparams.append(P("Delay", 13, "i", 0, 0.01))
        recs = [R("limit", 1, "ConstLim", "CHK_digit", lparams),
                R(pay, 1, "Call" if pay == "call" else "Put", "CHK_call", [P("Strike", 4, "i", 0, 100.0)]),
                R("rebate", 1, "Const", "CHK_digit", [P("Rebate", 4, "i", 0, 10.0)])]
        constlim_ro = 0 if name == "ParisianCallDownInEuro" else 1
        params = [
            P("Maturity", 5, "i", 0, 1.0),
            P("Limit", 29, "f", 0, ("rec", "limit")),
            P("Payoff", 29, "f", 0, ("rec", pay)),
            P("Rebate", 29, "f", 1 if par else 0, ("rec", "rebate")),
            flag("In" if inn else "Out", inn),
            flag("Parisian", par),
            flag("Up" if up else "Down", up),
            flag("Rebate", par),
            flag("Amer" if exer else "Euro", exer),
            flag("Total", 0),
            flag("Cont", 0),
            P("ConstLim", 7, "i", constlim_ro, 0),
        ]
        if par:
            post = "  // The rebate record is read-only while the rebate flag is set.\n" \
                   "  %s[3].Vreadonly = %s[7].Vvalue.V_INT != 0 ? 1 : 0;\n  return 0;" % (name, name)
        else:
            post = "  %s[3].Vreadonly = 0;\n  return 0;" % name
        kind = ("Parisian " if par else "") + ("%s %s-and-%s, %s" % (
            "Call" if pay == "call" else "Put", "up" if up else "down", "in" if inn else "out",
            "American" if exer else "European"))
        opts.append(O(name, params, recs, settable, post=post, summary=kind + " barrier option."))
    write_family("LIM", "Single-barrier option family LIM: continuously monitored knock-in and knock-out "
                 "calls and puts, European, American and Parisian.", opts)


def limdisc_family():
    name = "CallDownOutDiscEuro"
    recs = [R("limit", 1, "ConstLim", "CHK_digit",
              [P("StartingDate", 5, "i", 0, 0.0), P("FinalDate", 5, "h", 1, static=0),
               P("Frequency", 10, "i", 0, 100), P("Limit", 4, "i", 0, 90.0)]),
            R("call", 1, "Call", "CHK_call", [P("Strike", 4, "i", 0, 100.0)]),
            R("rebate", 1, "Const", "CHK_digit", [P("Rebate", 4, "i", 0, 10.0)])]
    params = [
        P("Maturity", 5, "i", 0, 1.0), P("Limit", 29, "f", 0, ("rec", "limit")),
        P("Payoff", 29, "f", 0, ("rec", "call")), P("Rebate", 29, "f", 1, ("rec", "rebate")),
        flag("Out", 0), flag("Down", 0), flag("Rebate", 1), flag("Euro", 0), flag("Total", 0),
        flag("Disc", 1), P("ConstLim", 7, "i", 1, 0),
    ]
    post = "  // The rebate record is read-only while the rebate flag is set.\n" \
           "  %s[3].Vreadonly = %s[6].Vvalue.V_INT != 0 ? 1 : 0;\n  return 0;" % (name, name)
    o = O(name, params, recs, 4, hint="calldownouteurodisc", post=post,
          summary="European down-and-out call with a discretely monitored barrier.")
    write_family("LIMDISC", "Discretely monitored barrier family LIMDISC: one down-and-out European call.", [o])


# ---------------------------------------------------------------- DOUBLIM
DOUBLIM_REBATE_CHECK = r"""
// The rebate flag (position 9) says that no rebate is paid: it follows the
// value of "Const Rebate" whenever the option is initialised or checked, so
// that a rebate entered by the user is never ignored.
void update_rebate_flag() {
  @ARR@[9].Vvalue.V_INT = const_Re.Par[0].Vvalue.V_DOUBLE > 0.0 ? 0 : 1;
}

int chk_rebate(int mode, Planning *p, NumFunc_1 *f) {
  if (f == &const_Re) update_rebate_flag();
  return CHK_ok(mode, p, f);
}
"""


def doublim_family():
    rows = [
        ("DoubleCallOutEuro", "call", 0, 0, 0, 0), ("DoublePutOutEuro", "put", 0, 0, 0, 0),
        ("DoubleCallInEuro", "call", 1, 0, 0, 0), ("DoublePutInEuro", "put", 1, 0, 0, 0),
        ("DoubleCallOutAmer", "call", 0, 0, 0, 1), ("DoublePutOutAmer", "put", 0, 0, 0, 1),
        ("DoubleCallInAmer", "call", 1, 0, 0, 1), ("DoublePutInAmer", "put", 1, 0, 0, 1),
        ("ParisianDoubleCallOutEuro", "call", 0, 1, 0, 0), ("ParisianDoubleCallInEuro", "call", 1, 1, 0, 0),
        ("TwoDoubleStepPutOutEuro", "put", 0, 0, 1, 0), ("TwoDoubleStepPutOutAmer", "put", 0, 0, 1, 1),
    ]
    opts = []
    for (name, pay, inn, par, two, exer) in rows:
        follows = (not par) and (two or exer == 0)   # European plain and two-step options
        amer_plain = (not par) and (not two) and exer == 1
        pay_rec = R(pay, 1, "Call" if pay == "call" else "Put", "CHK_call", [P("Strike", 4, "i", 0, 100.0)])
        re_rec = R("const_Re", 1, "Const", "chk_rebate" if follows else "CHK_ok",
                   [P("Const Rebate", 2, "i", 1 if par else 0, 0.0)])
        if two:
            low = R("constdoublestep_Low", 1, "Const", "CHK_call",
                    [P("Lower Limit 1", 4, "i", 0, 70.0), P("Lower Limit 2", 4, "i", 0, 75.0)])
            upr = R("constdoublestep_Up", 1, "Const", "CHK_call",
                    [P("Upper Limit 1", 4, "i", 0, 130.0), P("Upper Limit 2", 4, "i", 0, 125.0)])
        else:
            lp = [P("Lower Limit", 4, "i", 0, 90.0)]
            up = [P("Upper Limit", 4, "i", 0, 110.0)]
            if par:
                lp.append(P("Delay", 13, "i", 0, 0.01))
                up.append(P("Delay", 13, "i", 1, 0.01))
            low = R("const_Low", 1, "Const", "CHK_call", lp)
            upr = R("const_Up", 1, "Const", "CHK_call", up)
        params = [
            P("PayOff", 29, "f", 0, ("rec", pay)),
            P("Const Rebate", 29, "f", 1 if par else 0, ("rec", "const_Re")),
            P("Lower Limit", 29, "f", 0, ("rec", low.name)),
            P("Upper Limit", 29, "f", 0, ("rec", upr.name)),
            P("Maturity", 5, "i", 0, 0.5 if two else 1.0),
            P("DateBetween0andMaturity", 5, "i" if two else "f", 0 if two else 1, 0.25 if two else UNSET,
              static=None if two else 0),
            flag("In" if inn else "Out", inn),
            flag("Parisian", par, set_it=False),
            flag("TwoDoubleStep", two, set_it=False),
            flag("Rebate", 0 if amer_plain else 1),
            flag("Amer" if exer else "Euro", exer),
        ]
        on_reinit, post, defs, fwd = "", "", "", ""
        if follows:
            on_reinit = "    update_rebate_flag();"
            post = "  update_rebate_flag();\n  return 0;"
            defs = DOUBLIM_REBATE_CHECK.replace("@ARR@", name)
            fwd = "int chk_rebate(int mode, Planning *p, NumFunc_1 *f);"
        elif amer_plain:
            post = "  %s[1].Vreadonly = 0;\n  return 0;" % name
        else:
            post = "  %s[1].Vreadonly = 1;\n  return 0;" % name
        kind = ("Parisian " if par else "") + ("two-step " if two else "") + "double-barrier %s %s, %s." % (
            pay, "knock-in" if inn else "knock-out", "American" if exer else "European")
        opts.append(O(name, params, [pay_rec, re_rec, low, upr], 4 if par else 5, on_reinit=on_reinit, post=post,
                      defs=defs, fwd=fwd, summary=kind[0].upper() + kind[1:]))
    write_family("DOUBLIM", "Double-barrier option family DOUBLIM: knock-in and knock-out calls and puts "
                 "between two barriers, Parisian and two-step variants.", opts)


# ---------------------------------------------------------------- PAD
def pad_family():
    rows = [
        ("LookBackCallFloatingEuro", "call", "float", "minimum", 0, 0, 3, None),
        ("LookBackPutFloatingEuro", "put", "float", "maximum", 1, 0, 3, None),
        ("LookBackPutFixedEuro", "put", "fixed", "minimum", 0, 0, 3, None),
        ("LookBackCallFixedEuro", "call", "fixed", "maximum", 1, 0, 3, None),
        ("AsianCallFixedEuro", "call", "fixed", "asian", 2, 0, 3, None),
        ("AsianPutFixedEuro", "put", "fixed", "asian", 2, 0, 3, None),
        ("AsianCallFloatingEuro", "call", "float", "asian", 2, 0, 3, None),
        ("AsianPutFloatingEuro", "put", "float", "asian", 2, 0, 3, None),
        ("LookBackCallFloatingAmer", "call", "float", "minimum", 0, 1, 3, None),
        ("LookBackPutFloatingAmer", "put", "float", "maximum", 1, 1, 3, None),
        ("LookBackPutFixedAmer", "put", "fixed", "minimum", 0, 1, 3, None),
        ("LookBackCallFixedAmer", "call", "fixed", "maximum", 1, 1, 3, None),
        ("AsianCallFixedAmer", "call", "fixed", "asian", 2, 1, 3, None),
        ("AsianPutFixedAmer", "put", "fixed", "asian", 2, 1, 3, None),
        ("AsianCallFloatingAmer", "call", "float", "asian", 2, 1, 3, None),
        ("AsianPutFloatingAmer", "put", "float", "asian", 2, 1, 3, None),
        ("Cliquet", "call", "fixed", "cliquet", 2, 0, 2, "Cliquet"),
        ("MovingAverageCallFixedAmer", "call", "fixed", "MovingAverage", 2, 1, 3, None),
        ("MovingAveragePutFixedAmer", "put", "fixed", "MovingAverage", 2, 1, 3, None),
        ("MovingAverageCallFloatingAmer", "call", "float", "MovingAverage", 2, 1, 3, None),
        ("MovingAveragePutFloatingAmer", "put", "float", "MovingAverage", 2, 1, 3, None),
        ("AsianCallFixedEuroI", "call", "fixed", "asian", 2, 0, 3, None),
        ("AsianPutFixedEuroI", "put", "fixed", "asian", 2, 0, 3, None),
    ]
    code_label = {0: "Minimum", 1: "Maximum", 2: "Average"}
    opts = []
    for (name, pay, strike, path, code, exer, settable, hint) in rows:
        cliquet = name == "Cliquet"
        if strike == "fixed":
            compute = "Call_OverSpot2" if pay == "call" else "Put_OverSpot2"
            k = 0.08 if name.endswith("EuroI") else (0.0 if cliquet else 100.0)
            pparams = [P("Strike", 4, "f" if cliquet else "i", 1 if cliquet else 0, k)]
        else:
            compute = "Call_StrikeSpot2" if pay == "call" else "Put_StrikeSpot2"
            pparams = []
        check = "CHK_ok" if name.startswith("LookBackCallFloating") else "CHK_call"
        prec = R(pay, 2, compute, check, pparams)
        if path in ("minimum", "maximum"):
            label = "Minimum" if path == "minimum" else "Maximum"
            qp = [P("StartingDate", 5, "h", 1, 0.0), P("FinalDate", 5, "h", 1, 0.0), P("Frequency", 4, "h", 1, 0.0),
                  P("InitialValue", 4, "h", 1, 100.0), P(label, 4, "i", 0, 100.0)]
            qrec = R(path, 2, "Minimum" if path == "minimum" else "Maximum", "CHK_call", qp)
        elif path == "asian":
            qp = [P("StartingDate", 5, "i", 0, 0.0), P("FinalDate", 5, "h", 1, 0.0), P("Frequency", 4, "h", 1, 0.0),
                  P("InitialValue", 4, "h", 1, 0.0), P("Average", 4, "i", 0, 0.0)]
            qrec = R("asian", 2, "Asian", "CHK_call", qp)
        elif path == "MovingAverage":
            qp = [P("Nb Dates", 20, "i", 0, 50), P("Window", 20, "i", 0, 5), P("Delay", 1, "i", 0, 0)]
            qrec = R("MovingAverage", 2, "Asian", "CHK_call", qp)
        else:
            qp = [P("Fg", 4, "i", 0, 0.16), P("Cg", 4, "i", 0, 1000.0), P("Fl", 4, "i", 0, 0.0),
                  P("Cl", 4, "i", 0, 0.08)]
            qrec = R("cliquet", 2, "Asian", "CHK_call", qp)
        code_state = "f" if name in ("LookBackCallFixedEuro", "LookBackPutFloatingAmer") else "i"
        params = [
            P("Maturity(in years)", 20, "i", 0, 5) if cliquet else P("Maturity", 5, "i", 0, 1.0),
            P("Payoff", 30, "f", 1 if cliquet else 0, ("rec", pay)),
            P("PathDep", 30, "f", 0, ("rec", qrec.name)),
            P(code_label[code], 8, code_state, 1, code),
            flag("Amer" if exer else "Euro", exer),
            flag("Total", 0),
            flag("Continuous", 0),
        ]
        opts.append(O(name, params, [prec, qrec], settable, hint=hint,
                      summary="Path-dependent option (%s strike, %s record)." % (
                          "fixed" if strike == "fixed" else "floating", qrec.name)))
    write_family("PAD", "Path-dependent option family PAD: lookback, Asian, moving-average and cliquet "
                 "options on one asset.", opts)


# ---------------------------------------------------------------- STD2D, STD2Dg
def std2d_family():
    rows = [
        ("BestOfEuro", 0, "bestof", "BestOf", "CHK_digit", [("Strike 1", 100.0), ("Strike 2", 100.0)], None),
        ("CallMaximumEuro", 0, "callmax", "CallMax", "CHK_call", [("Strike", 100.0)], None),
        ("PutMinimumEuro", 0, "putmin", "PutMin", "CHK_call", [("Strike", 100.0)], None),
        ("ExchangeEuro", 0, "exchange", "Exchange", "CHK_call", [("Ratio", 0.75)], None),
        ("BestOfAmer", 1, "bestof", "BestOf", "CHK_digit", [("Strike 1", 100.0), ("Strike 2", 100.0)], None),
        ("CallMaximumAmer", 1, "callmax", "CallMax", "CHK_call", [("Strike", 100.0)], "CallMaximumAmer_2d"),
        ("PutMinimumAmer", 1, "putmin", "PutMin", "CHK_call", [("Strike", 100.0)], "putminimumamer_2d"),
        ("ExchangeAmer", 1, "exchange", "Exchange", "CHK_call", [("Ratio", 0.75)], None),
        ("CallBasketAmer_2d", 1, "callbasketamer_2d", "CallBasket_2d", "CHK_call", [("Strike", 100.0)], None),
        ("PutBasketAmer_2d", 1, "putbasketamer_2d", "PutBasket_2d", "CHK_call", [("Strike", 100.0)], None),
        ("CallBasketEuro_2d", 0, "callbasketeuro_2d", "CallBasket_2d", "CHK_call", [("Strike", 100.0)], None),
        ("PutBasketEuro_2d", 0, "putbasketeuro_2d", "PutBasket_2d", "CHK_call", [("Strike", 100.0)], None),
    ]

    def make(rows):
        opts = []
        for (name, exer, rec, compute, check, pars, hint) in rows:
            r = R(rec, 2, compute, check, [P(l, 4, "i", 0, v) for (l, v) in pars])
            params = [P("Maturity", 5, "i", 0, 1.0), P("Payoff", 30, "f", 0, ("rec", rec)),
                      flag("Amer" if exer else "Euro", exer)]
            opts.append(O(name, params, [r], 2, hint=hint, summary="Two-asset option, payoff %s." % compute))
        return opts

    write_family("STD2D", "Two-asset option family STD2D: best-of, maximum, minimum, exchange and basket "
                 "options, European and American.", make(rows))
    g = [("CallSpread2dEuro", 0, "callspread2d", "CallSpread2d", "CHK_call", [("Strike", 2.0)], None),
         ("PutSpread2dEuro", 0, "putspread2d", "PutSpread2d", "CHK_call", [("Strike", 2.0)], None)]
    write_family("STD2Dg", "Two-asset spread option family STD2Dg of the energy class.", make(g))


# ---------------------------------------------------------------- STDND, STDNDr
SIZE_FROM_MODEL = """  // The option's dimension follows the model's first parameter at every call.
  if (mod != nullptr && mod->ModelParams != nullptr) @ARR@[0].Vvalue.V_INT = mod->ModelParams[0].Vvalue.V_INT;"""


def stdnd_rows(rows, fam, summary):
    opts = []
    for (name, exer, rec, compute, hint) in rows:
        r = R(rec, "nd", compute, "CHK_call", [P("Strike", 4, "i", 0, 100.0)])
        params = [P("Size", 20, "f", 1), P("Maturity", 5, "i", 0, 1.0), P("Payoff", 31, "f", 0, ("rec", rec)),
                  flag("Amer" if exer else "Euro", exer)]
        every = SIZE_FROM_MODEL.replace("@ARR@", name)
        opts.append(O(name, params, [r], 2, hint=hint, every=every,
                      summary="%s option on a basket of assets, payoff %s." % (
                          "American" if exer else "European", compute)))
    write_family(fam, summary, opts)


def stdnd_family():
    rows = [
        ("CallBasketEuro_nd", 0, "callbasketeuro_nd", "CallBasket_nd", "callbasketeuro"),
        ("PutBasketEuro_nd", 0, "putbasketeuro_nd", "PutBasket_nd", "putbasketeuro"),
        ("CallBasketAmer_nd", 1, "callbasketamer_nd", "CallBasket_nd", "callbasketamer"),
        ("PutBasketAmer_nd", 1, "putbasketamer_nd", "PutBasket_nd", "putbasketamer"),
        ("CallMaximumAmer_nd", 1, "callmax_nd", "CallMax_nd", None),
        ("CallMaximumEuro_nd", 0, "callmax_nd", "CallMax_nd", None),
        ("PutMinimumAmer_nd", 1, "putmin_nd", "PutMin_nd", None),
        ("CallMultiSpreadEuro_nd", 0, "callmultispreadeuro_nd", "CallMultiSpread_nd", "callmultispreadeuro"),
        ("PutMultiSpreadEuro_nd", 0, "putmultispreadeuro_nd", "PutMultiSpread_nd", "putmultispreadeuro"),
        ("CallGeomAmer_nd", 1, "callgeomamer_nd", "CallGeom_nd", "callgeomamer"),
        ("PutGeomAmer_nd", 1, "putgeomamer_nd", "PutGeom_nd", "putgeomamer"),
    ]
    stdnd_rows(rows, "STDND", "N-asset option family STDND: basket, maximum, minimum, multi-spread and "
               "geometric options; the dimension comes from the model.")
    rrows = [
        ("CVA_CallBasketEuro_nd", 0, "callbasketeuro_nd", "CallBasket_nd", "cva_callbasketeuro"),
        ("CVA_PutBasketEuro_nd", 0, "putbasketeuro_nd", "PutBasket_nd", "cva_putbasketeuro"),
        ("CVA_CallBasketAmer_nd", 1, "callbasketamer_nd", "CallBasket_nd", "cva_callbasketamer"),
        ("CVA_PutBasketAmer_nd", 1, "putbasketamer_nd", "PutBasket_nd", "cva_putbasketamer"),
        ("CVA_CallGeomAmer_nd", 1, "callgeomamer_nd", "CallGeom_nd", "cva_callgeomamer"),
        ("CVA_PutGeomAmer_nd", 1, "putgeomamer_nd", "PutGeom_nd", "cva_putgeomamer"),
    ]
    stdnd_rows(rrows, "STDNDr", "Counterparty-risk N-asset option family STDNDr; the dimension comes from "
               "the model.")


# ---------------------------------------------------------------- STDi, STDf
def rate_layout(label5, vals, ro, pay_state, yoy=False, caplet_fixed7=False):
    """vals: strike, exer, optmat, contract, nominal, v5, reset, first, nb (UNSET allowed)."""
    (pay, k, exer, om, cm, nom, v5, rp, frd, nb) = vals[:10]
    params = [
        P("Payoff", 29, "i" if yoy else "f", 1 if 0 in ro else 0, ("rec", pay)),
        P("Euro", 7, "f", 1 if 1 in ro else 0, exer),
        P("Option Maturity", 5, "f", 1 if 2 in ro else 0, om),
        P("Contract Maturity", 5, "i", 1 if 3 in ro else 0, cm),
        P("Nominal Value", 4, "i", 1 if 4 in ro else 0, nom),
        P(label5, 4, "i", 1 if 5 in ro else 0, v5),
        P("Reset Period", 4, "i", 1 if 6 in ro else 0, rp),
        P("First Reset Date", 5, "f" if caplet_fixed7 else "i", 1 if 7 in ro else 0, frd),
        P("Nb of Reset", 20, "f", 1 if 8 in ro else 0, nb),
    ]
    if yoy:
        params.append(P("Constant Floating Leg Year Fraction", 4, "i", 1 if 9 in ro else 0, vals[10]))
    st, sro = pay_state
    rec = R(pay, 1, "Call" if pay == "call" else "Put", "CHK_call", [P("Strike", 4, st, sro, k)])
    return params, [rec]


def stdi_family():
    rows = [
        # name, pay, strike, exer, om, cm, nom, label5, v5, rp, frd, nb, ro, strike state, settable, hint
        ("ZeroCouponBond", "call", 0.22313, 0, 1.0, 1.0, 1.0, "Strike", 1.0, 1.0, 1.0, 1,
         [0, 1, 2, 4, 5, 6, 7, 8], ("f", 1), 1, "zcbond"),
        ("ZeroCouponCallBondEuro", "call", 0.67, 0, 1.0, 5.0, 1.0, "Strike", 1.0, 1.0, 1.0, 1,
         [1, 4, 5, 6, 7, 8], ("i", 0), 9, "zccallbondeuro"),
        ("ZeroCouponPutBondEuro", "put", 0.9, 0, 1.0, 5.0, 1.0, "Strike", 1.0, 1.0, 1.0, 1,
         [1, 4, 5, 6, 7, 8], ("i", 0), 9, "zcputbondeuro"),
        ("ZeroCouponCallBondAmer", "call", 0.67, 1, 1.0, 5.0, 1.0, "Strike", 1.0, 1.0, 1.0, 1,
         [1, 4, 5, 6, 7, 8], ("i", 0), 9, "zccallbondamer"),
        ("ZeroCouponPutBondAmer", "put", 0.9, 1, 1.0, 5.0, 1.0, "Strike", 1.0, 1.0, 1.0, 1,
         [1, 4, 5, 6, 7, 8], ("i", 0), 9, "zcputbondamer"),
        ("CouponBearingCallEuro", "call", 1.0, 1, 1.0, 11.0, 1.0, "Coupons", 0.08, 0.5, 1.5, 10,
         [1, 4, 7, 8], ("f", 0), 9, None),
        ("Cap", "put", 0.22313, 1, 7.0, 7.0, 1.0, "Cap Rate", 0.07, 0.5, 0.5, 10, [0, 1, 2, 8], ("f", 1), 9, None),
        ("Floor", "call", 0.22313, 1, 7.0, 7.0, 1.0, "Strike", 0.07, 0.5, 0.5, 10, [0, 1, 2, 8], ("f", 1), 9, None),
        ("Caplet", "put", 0.22313, 1, 2.0, 3.0, 1.0, "Caplet Rate", 0.05, 0.5, 0.5, 10, [0, 1, 2, 4, 7, 8],
         ("f", 1), 9, None),
        ("PayerSwaption", "put", 0.0578, 1, 2.0, 7.0, 1.0, "Strike", 0.0578, 0.5, 2.5, 10, [0, 1, 7, 8],
         ("f", 1), 9, "PayerSwaptions"),
        ("ReceiverSwaption", "call", 0.0578, 1, 2.0, 7.0, 1.0, "Strike", 0.0578, 0.5, 2.5, 10, [0, 1, 7, 8],
         ("f", 1), 9, "ReceiverSwaptions"),
        ("PayerBermudanSwaption", "put", 0.0578, 1, 2.0, 7.0, 1.0, "Strike", 0.0578, 0.5, 2.5, 10, [0, 1, 7, 8],
         ("f", 1), 8, "payerbermudianswaption"),
        ("ReceiverBermudanSwaption", "call", 0.0578, 1, 2.0, 7.0, 1.0, "Strike", 0.0578, 0.5, 2.5, 10,
         [0, 1, 7, 8], ("f", 1), 9, "ReceiverBermudanSwaptions"),
    ]
    opts = []
    for (name, pay, k, exer, om, cm, nom, l5, v5, rp, frd, nb, ro, ps, settable, hint) in rows:
        params, recs = rate_layout(l5, (pay, k, exer, om, cm, nom, v5, rp, frd, nb), ro, ps)
        opts.append(O(name, params, recs, settable, hint=hint, write_ro=(name != "ZeroCouponBond"),
                      summary="Interest-rate product: bond, bond option, cap, floor or swaption."))
    write_family("STDi", "Interest-rate option family STDi: zero-coupon bonds and bond options, caps, floors, "
                 "caplets and swaptions.", opts)

    f_opts = []
    params, recs = rate_layout("Cap Rate", ("put", 0.02, 1, 2.0, 3.0, 1.0, 0.02, 0.5, 0.0, 10),
                               [0, 1, 2, 4, 8], ("f", 0))
    f_opts.append(O("InflationIndexedCap", params, recs, 9, write_ro=True, summary="Inflation-indexed cap."))
    params, recs = rate_layout("Caplet Rate", ("put", 0.02, 1, 2.0, 3.0, 1.0, 0.02, 0.5, 0.0, 10),
                               [0, 1, 2, 4, 7, 8], ("f", 0), caplet_fixed7=True)
    f_opts.append(O("InflationIndexedCaplet", params, recs, 9, write_ro=True, summary="Inflation-indexed caplet."))
    name = "YearOnYearInflationIndexedSwap"
    params, recs = rate_layout("Constant Fixed Leg Year Fraction",
                               ("call", 0.008, 0, UNSET, 7.0, 1.0, 1.0, 0.5,
                                ("code", "%s[7].Vvalue.V_DOUBLE = %s[2].Vvalue.V_DOUBLE + 0.5;" % (name, name)),
                                10, 1.0), [1, 2, 7, 8], ("i", 0), yoy=True)
    f_opts.append(O(name, params, recs, 10, hint="yyiis", write_ro=True,
                    summary="Year-on-year inflation-indexed swap; the first reset follows the option maturity."))
    write_family("STDf", "Inflation option family STDf: inflation-indexed cap and caplet, year-on-year swap.",
                 f_opts, init_name="STDf_Init")


# ---------------------------------------------------------------- STDg, STDx, STDt
def energy_fx_trading():
    opts = []
    for (name, pay, hint) in (("CallFuture", "call", "callfuture"), ("PutFuture", "put", "putfuture")):
        rec = R(pay, 1, "Call" if pay == "call" else "Put", "CHK_call", [P("Strike", 4, "i", 0, 100.0)])
        params = [P("Payoff", 29, "f", 0, ("rec", pay)), P("Maturity", 5, "i", 0, 0.5),
                  P("Future Maturity", 5, "i", 0, 1.0), P("Euro", 7, "f", 1, 0),
                  P("Nb of Put Exercise", 20, "f", 1, 2), P("Refracting Period", 13, "f", 1, 0.1)]
        opts.append(O(name, params, [rec], 3, hint=hint, write_ro=True,
                      summary="European %s on a futures contract." % pay))
    rec = R("put", 1, "Put", "CHK_call", [P("Strike", 4, "i", 0, 100.0)])
    params = [P("Payoff", 29, "f", 1, ("rec", "put")), P("Maturity", 5, "i", 0, 1.0),
              P("Future Maturity", 5, "i", 1, 0.5), P("Amer", 7, "f", 1, 1),
              P("Nb of Put Exercise", 20, "i", 0, 2), P("Refracting Period", 13, "i", 0, 0.1)]
    opts.append(O("Swing", params, [rec], 5, write_ro=True, summary="Swing option: several put exercises "
                  "separated by a refracting period."))
    write_family("STDg", "Energy option family STDg: options on futures and a swing option.", opts)

    rec = R("callfx", 1, "Call", "CHK_call", [P("Delta_n", 4, "i", 0, 0.5)])
    params = [P("Payoff", 29, "f", 0, ("rec", "callfx")), P("Maturity", 5, "i", 0, 1.0), P("Euro", 7, "f", 1, 0)]
    write_family("STDx", "FX option family STDx: one FX call.",
                 [O("CallFX", params, [rec], 2, summary="European FX call.")])

    params = [P("Maturity", 5, "i", 0, 2.0), P("Initial Position", 4, "i", 0, 1000.0)]
    write_family("STDt", "Trading family STDt: one optimal-execution problem.",
                 [O("OptimalExecution", params, [], 2, summary="Optimal liquidation of a position.")])


# ---------------------------------------------------------------- STDc, STDr
def credit_risk():
    params = [P("Maturity", 5, "i", 0, 5.0), P("Nb of Payements", 20, "i", 0, 4), P("Recovery", 4, "i", 0, 0.4)]
    write_family("STDc", "Credit family STDc: one credit default swap.",
                 [O("CreditDefaultSwap", params, [], 3, hint="cds", write_ro=True,
                    summary="Credit default swap.")])

    def st(code):
        s, _, rest = code.partition(" ")
        state = s[0]
        ro = 1 if "R" in s else 0
        return state, ro, rest

    # Each cell: state (i/f/h) + R for read-only, then the default ("-" never set, "=x" the record's value).
    rows = [
        ("VaRisk", "Alpha", 4, "Number of Creditors", ["i 1.0", "i -", "hR 100", "hR -", "hR call 100", "hR 0"], 2, None),
        ("CreditVaRisk", "Confidence Level", 6, "Number of Borrowers",
         ["hR -", "i 0.999", "i 100", "i 0.0021", "hR call -", "hR 0"], 3, "credit_varisk"),
        ("CVA", "Alpha", 4, "Number of Creditors", ["i 1.0", "h -", "hR =100", "hR -", "hR call 100", "hR 0"], 1, None),
        ("CVA_CallEuro", "Alpha", 4, "Number of Creditors",
         ["i 1.0", "hR -", "hR =100", "hR -", "f call 100", "fR Euro 0"], 2, "cva_calleuro"),
        ("CVA_PutEuro", "Alpha", 4, "Number of Creditors",
         ["i 1.0", "hR -", "hR =100", "hR -", "f put 100", "fR Euro 0"], 2, "cva_puteuro"),
        ("CVA_CallAmer", "Alpha", 4, "Number of Creditors",
         ["i 1.0", "hR -", "hR =100", "hR -", "f call 100", "fR Amer 1"], 2, "cva_calleuro"),
        ("CVA_PutAmer", "Alpha", 4, "Number of Creditors",
         ["i 1.0", "hR -", "hR =100", "hR -", "f put 100", "fR Amer 1"], 2, "cva_putamer"),
    ]
    opts = []
    for (name, l1, t1, l2, cells, settable, hint) in rows:
        def val(text, conv):
            if text == "-":
                return UNSET, None
            if text.startswith("="):
                return UNSET, conv(text[1:])
            return conv(text), None
        params = []
        s, ro, rest = st(cells[0]); d, sv = val(rest, float)
        params.append(P("Maturity", 5, s, ro, d, static=sv))
        s, ro, rest = st(cells[1]); d, sv = val(rest, float)
        params.append(P(l1, t1, s, ro, d, static=sv))
        s, ro, rest = st(cells[2]); d, sv = val(rest, int)
        params.append(P(l2, 20, s, ro, d, static=sv))
        s, ro, rest = st(cells[3]); d, sv = val(rest, float)
        params.append(P("Constant Probability of Default", 6, s, ro, d, static=sv))
        s, ro, rest = st(cells[4]); pay, _, k = rest.partition(" ")
        kd, _ = val(k, float)
        rec = R(pay, 1, "Call" if pay == "call" else "Put", "CHK_call", [P("Strike", 4, "i", 0, kd)])
        params.append(P("Payoff", 29, s, ro, ("rec", pay)))
        s, ro, rest = st(cells[5]); parts = rest.split()
        label = parts[0] if len(parts) == 2 else "Euro"
        params.append(P(label, 7, s, ro, int(parts[-1])))
        opts.append(O(name, params, [rec], settable, hint=hint, summary="Risk measure or valuation adjustment."))
    write_family("STDr", "Risk family STDr: value at risk, credit value at risk and counterparty-risk "
                 "adjustments.", opts)


# ---------------------------------------------------------------- STDa, STDz
STDA_LABELS = {
    3: ("Deemed Contribution", 4), 4: ("Initial Age", 4), 5: ("Premium", 4), 6: ("MinimumGuaranteed", 4),
    7: ("Number of Monitoring Dates", 20), 10: ("MultiplieriCPPi", 4), 12: ("Gamma", 4), 13: ("Bonus", 4),
    15: ("SurrenderCharges", 33), 16: ("SurrenderTimes", 33), 17: ("MortalityData", 24),
    19: ("RateAccumulation", 4), 20: ("PremiumPercentuage", 4), 21: ("CompoundRollUpRate", 4),
    22: ("ForceOfMortality", 4), 23: ("TermCertainAnnuitiyMaturity", 5),
}
STDA_NAMES = ["EquityLinkedSurrenderEndowment", "Gap", "GLWB", "GMWB", "iCPPI", "GMMB", "GMDB", "GMIB"]
STDA_TABLE = {
    0: "fR | i | fR | fR | i | fR | fR | fR",
    1: "fR 1 | hR 1 | fR 1 | fR 1 | hR 1 | fR 1 | fR 1 | fR 1",
    2: "i 5 | i 1 | i 56 | i 10 | i 1 | i 6 | i 6 | i 6",
    3: "i 100 | hR | hR | hR | hR | hR | hR | hR",
    4: "i 50 | hR | i 65 | fR | hR | fR | fR | fR",
    5: "i 106 | hR | hR | hR | i 100 | hR | hR | hR",
    6: "i 0.02 | hR | hR | hR | i 90 | hR | hR | i 0.101",
    7: "hR | i 252 | hR | i 10 | i 52 | fR | fR | fR",
    8: "hR | i 0.9 | fR | fR | hR | fR | fR | fR",
    9: "hR | hR | i 0 | i 0.01 | hR | fR | fR | fR",
    10: "hR | hR | hR | hR | i 2 | hR | hR | hR",
    11: "hR | hR | i 0 | fR | hR | fR | fR | fR",
    12: "hR | hR | i 1 | fR | hR | fR | fR | fR",
    13: "hR | hR | i 0.05 | fR | hR | fR | fR | fR",
    14: "hR | hR | i 0.05 | fR | hR | fR | fR | fR",
    15: "hR | hR | f | f | hR | hR | hR | hR",
    16: "hR | hR | f | f | hR | hR | hR | hR",
    17: "f | hR | f | fR | hR | fR | fR | fR",
    18: "fR | fR | fR | i 10 | fR | fR | fR | fR",
    19: "fR | fR | fR | fR | fR | fR | fR | fR",
    20: "fR | fR | fR | fR | fR | i 1 | i 1 | i 1",
    21: "fR | fR | fR | fR | fR | i 0 | i 0 | i 0",
    22: "fR | fR | fR | fR | fR | fR | i 0.009 | fR",
    23: "fR | fR | fR | fR | fR | fR | fR | i 30",
}

MORTALITY_FILE = """  // The mortality table in the data directory (only when no name is held).
  if (@ARR@[17].Vvalue.V_FILENAME == nullptr) {
    char *path = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    if (path == nullptr) return 2;
    // A name that does not fit is left empty rather than cut to another path.
    if (snprintf(path, QUORVEL_PATH_SIZE, "%s%s@FILE@", quorvel_data_dir, path_sep) >= QUORVEL_PATH_SIZE)
      path[0] = '\\0';
    @ARR@[17].Vvalue.V_FILENAME = path;
  }"""


def stda_label(pos, name):
    if pos == 1:
        return ("Amer" if name == "EquityLinkedSurrenderEndowment" else "Euro"), 7
    if pos == 2:
        return ("Maturity(in years)" if name == "EquityLinkedSurrenderEndowment" else "Maturity"), 5
    if pos == 8:
        return "Alpha", 4 if name == "iCPPI" else 6
    if pos == 9:
        return "Alpha_m", 4 if name in ("Gap", "iCPPI") else 6
    if pos == 11:
        if name in ("EquityLinkedSurrenderEndowment", "Gap", "iCPPI"):
            return "Ratchet", 7
        return "Ratchet at the Monitoring Dates(Boolean)", 7
    if pos == 14:
        return ("WithdrawalRate" if name in ("Gap", "GLWB") else "WithdrawlRate"), 4
    if pos == 18:
        if name == "EquityLinkedSurrenderEndowment":
            return "Maximum WithdrawalRate", 4
        if name in ("Gap", "GLWB", "iCPPI"):
            return "MaximumWithdrawlRate", 4
        return "MaximumWithdrawalRate", 4
    return STDA_LABELS[pos]


def vec_code(arr, pos, values, only_if_empty=False):
    n = len(values)
    consts = ", ".join(fmt_num(float(v)) for v in values)
    cond = "if (%s[%d].Vvalue.V_VECT == nullptr) {\n  " % (arr, pos) if only_if_empty else ""
    end = "\n  }" if only_if_empty else ""
    return ("  %s{\n    static const double values[%d] = {%s};\n"
            "    %s[%d].Vvalue.V_VECT = kova_vect_create_from_ptr(%d, values);\n"
            "    if (%s[%d].Vvalue.V_VECT == nullptr) return 1;\n  }%s") % (
        cond, n, consts, arr, pos, n, arr, pos, end)


def insurance():
    opts = []
    settable = {"EquityLinkedSurrenderEndowment": 7, "Gap": 4, "GLWB": 9, "GMWB": 6, "iCPPI": 5, "GMMB": 3,
                "GMDB": 4, "GMIB": 4}
    strike = {"EquityLinkedSurrenderEndowment": ("f", 1, 100.0), "Gap": ("i", 0, 90.0), "iCPPI": ("i", 0, UNSET)}
    for col, name in enumerate(STDA_NAMES):
        params = []
        for pos in range(24):
            cell = STDA_TABLE[pos].split("|")[col].strip()
            parts = cell.split()
            s = parts[0]
            state, ro = s[0], (1 if "R" in s else 0)
            default = UNSET
            label, code = ("Payoff", 29) if pos == 0 else stda_label(pos, name)
            if pos == 0:
                default = ("rec", "put")
            elif len(parts) > 1:
                default = int(parts[1]) if code in INT_CODES else float(parts[1])
            params.append(P(label, code, state, ro, default))
        ks, kro, kv = strike.get(name, ("f", 1, UNSET))
        rec = R("put", 1, "Put", "CHK_call", [P("Strike", 4, ks, kro, kv)])
        pre, post = "", ""
        arr = name
        if name == "EquityLinkedSurrenderEndowment":
            post = MORTALITY_FILE.replace("@ARR@", arr).replace("@FILE@", "Mortality.dat") + "\n  return 0;"
        elif name == "GLWB":
            post = ("  // Release whatever the file name and the vectors still hold, then build them.\n"
                    "  free_quorvel_var(&%s[17]);\n  free_quorvel_var(&%s[15]);\n  free_quorvel_var(&%s[16]);\n" % (
                        arr, arr, arr) +
                    vec_code(arr, 15, [0.05, 0.04, 0.03, 0.02, 0.01, 0]) + "\n" +
                    vec_code(arr, 16, [1, 2, 3, 4, 5, 6]) + "\n" +
                    MORTALITY_FILE.replace("@ARR@", arr).replace("@FILE@", "mortalityDAV2004R.dat") +
                    "\n  return 0;")
        elif name == "GMWB":
            pre = "  free_quorvel_var(&%s[15]);\n  free_quorvel_var(&%s[16]);" % (arr, arr)
            post = (vec_code(arr, 15, [0.08, 0.07, 0.06, 0.05, 0.04, 0.03, 0]) + "\n" +
                    vec_code(arr, 16, [1.999, 2.999, 3.999, 4.999, 5.999, 6.999, 100]) + "\n  return 0;")
        inc = ""
        if name in ("EquityLinkedSurrenderEndowment", "GLWB", "GMWB"):
            inc = '#include "common/paths.h"\n\n#include <cstdio>\n#include <cstdlib>'
        o = O(name, params, [rec], settable[name], hint="equity_linked" if name.startswith("Equity") else None,
              pre=pre, post=post, includes=inc, summary="Insurance guarantee.")
        opts.append(o)
    write_family("STDa", "Insurance family STDa: variable-annuity and equity-linked guarantees sharing one "
                 "24-parameter layout.", opts)

    z = []
    for (name, rollup_state, settable) in (("GMDB_RISK", ("i", 0), 9), ("GMMB_RISK", ("f", 1), 8)):
        rec = R("put", 1, "Put", "CHK_call", [P("Strike", 4, "f", 1)])
        params = [P("Payoff", 29, "f", 1, ("rec", "put")), P("Euro", 7, "f", 1, static=1),
                  P("Maturity", 5, "i", 0, 10.0), P("Percentage of Premium Guaranteed", 4, "i", 0, 0.75),
                  P("Compound RollUp Rate", 4, rollup_state[0], rollup_state[1], 0.06),
                  P("Margin Offset", 4, "i", 0, 0.0035), P("Mortality & Expense Fee", 4, "i", 0, 0.01),
                  P("Share of the policyholder\u2019s variable annuities earnings", 4, "i", 0, 0.0),
                  P("Maximum additional payout", 4, "i", 0, 200.0), P("Risk Level", 6, "i", 0, 0.8)]
        z.append(O(name, params, [rec], settable, summary="Risk measure of an annuity guarantee."))
    write_family("STDz", "Insurance risk family STDz: risk measures of two annuity guarantees.", z)


# ---------------------------------------------------------------- VOL, CALLABLE, EXOi
def vol_callable_exoi():
    rows = [
        ("CallRealVarEuro", "callrealvar", "Call", "Strike in volatilty terms", 10.0, 2, None),
        ("PutRealVarEuro", "putrealvar", "Put", "Strike in volatilty terms", 10.0, 2, None),
        ("CallVixEuro", "callvix", "Call", "Strike", 0.25, 2, "CallVix"),
        ("PutVixEuro", "putvix", "Put", "Strike", 0.25, 2, "PutVix"),
        ("VarianceSwap", "varianceswap", "Call", "Strike in volatilty terms", 10.0, 2, None),
        ("CorrelationSwap", "correlationswap", "Call", "Strike", 0.5, 2, None),
        ("CallVolatilityEuro", "callvolatility", "Call", "Strike in volatilty terms", 10.0, 2, None),
        ("PutVolatilityEuro", "putvolatility", "Put", "Strike in volatilty terms", 10.0, 2, None),
        ("VolatilitySwap", "volatilityswap", "Call", "Strike in volatilty terms", 10.0, 2, None),
        ("Timer", "timer", "Call", "Strike", 100.0, 2, "Timer"),
        ("VolatilityIndex", "volatilityindex", "Put", None, None, 1, None),
    ]
    opts = []
    for (name, rec, compute, klabel, k, settable, hint) in rows:
        r = R(rec, 1, compute, "CHK_call", [] if klabel is None else [P(klabel, 4, "i", 0, k)])
        timer, vix, vi = name == "Timer", name in ("CallVixEuro", "PutVixEuro"), name == "VolatilityIndex"
        mat = 0.22177 if vix else (0.095186453576 if vi else 1.0)
        params = [P("Payoff", 29, "f", 1 if vi else 0, ("rec", rec)),
                  P("Maturity", 5, "f" if timer else "i", 1 if timer else 0, mat),
                  P("Variance Budget", 4, "i" if timer else "f", 0 if timer else 1,
                    UNSET if vi else (0.0265 if timer else 0.0625)),
                  P("" if timer else "Euro", 7, "f", 1, 0)]
        opts.append(O(name, params, [r], settable, hint=hint, summary="Option or swap on volatility."))
    write_family("VOL", "Volatility family VOL: options and swaps on realised variance, volatility, "
                 "correlation and the volatility index.", opts)

    labels = [("Strike", 4), ("Maturity (in days)", 1), ("Nominal Coupon Rate", 4), ("Nominal Recovery", 4),
              ("PutStrike", 4), ("Calltrike", 4), ("LowerBarrier", 4), ("UpperBarrier", 4),
              ("Window (in days)", 1), ("Period (in days)", 1)]
    cols = {
        "NoCall": (["100", "125", "0", "0", "0", "103", "h 0", "h 0", "h 0", "h 0"], 6),
        "StdCall": (["100", "180", "14.4", "0", "0", "103", "i 103", "h 0", "h 0", "h 0"], 7),
        "PathDepCall": (["100", "180", "14.4", "0", "0", "103", "i 103", "h 0", "i 10", "h 0"], 8),
        "HighlyPathDepCall": (["100", "180", "14.4", "0", "0", "103", "i 103", "h 0", "i 10", "i 30"], 9),
        "IntermittentCall": (["100", "180", "14.4", "0", "0", "103", "i 97", "i 103", "h 0", "h 0"], 8),
    }
    c_opts = []
    for name, (cells, settable) in cols.items():
        params = []
        for (label, code), cell in zip(labels, cells):
            parts = cell.split()
            state = parts[0] if len(parts) == 2 else "i"
            v = parts[-1]
            val = int(v) if code in INT_CODES else float(v)
            params.append(P(label, code, state, 1 if state == "h" else 0, val))
        c_opts.append(O(name, params, [], settable, summary="Callable bond."))
    write_family("CALLABLE", "Callable-bond family CALLABLE: bonds with increasingly path-dependent call rules.",
                 c_opts)

    elabels = ["First Exercise Date", "Last Payment Date", "Reset Period", "Nominal Value", "Spread Rate",
               "Cap Rate", "Strike", "Gearing", "Floor Rate", "Fixed Rate", "Lower Range Bound",
               "Upper Range Bound", "CMS1 Maturity", "CMS2 Maturity"]
    etable = {
        "CallableCappedFloater": ("2 7 0.5 1 0.005 0.0578 0.12R 2R 0R 0.07R 0R 0.05R 10R 2R", 7),
        "CallableInverseFloater": ("1 10 1 1 0.05R 100 0.12 2 0 0.07R 0R 0.05R 10R 2R", 9),
        "CallableRangeAccrual": ("1 10 1 1 0.05R 10R 0.12R 2R 0R 0.07 0 0.045 10R 2R", 8),
        "CallableCMSSpread": ("1 10 1 10000 0.05R 0.06 0.12R 2R 0 0.07R 0R 0.045R 10 2", 9),
    }
    e_opts = []
    for name, (cells, settable) in etable.items():
        rec = R("call", 1, "Call", "CHK_call", [P("Strike", 4, "f", 1)])
        params = [P("Payoff", 29, "f", 0, ("rec", "call"))]
        for i, (label, cell) in enumerate(zip(elabels, cells.split())):
            ro = 1 if cell.endswith("R") else 0
            params.append(P(label, 5 if i < 2 else 4, "i", ro, float(cell.rstrip("R"))))
        e_opts.append(O(name, params, [rec], settable, summary="Callable structured interest-rate product."))
    write_family("EXOi", "Callable rate-product family EXOi: callable capped and inverse floaters, range "
                 "accrual and CMS spread.", e_opts)


def main():
    lim_family()
    limdisc_family()
    doublim_family()
    pad_family()
    std2d_family()
    stdnd_family()
    stdi_family()
    energy_fx_trading()
    credit_risk()
    insurance()
    vol_callable_exoi()


if __name__ == "__main__":
    sys.exit(main())
