// The stand-in host's script runner: each line is split into tokens, parsed
// as one statement and carried out through the calls of ivra_lite.h.
#include "toolbox/host/ivra_script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "toolbox/host/ivra_lite.h"

namespace lite {

namespace {

// Runs a script line by line: tokenize turns the text into tokens, Parser turns the tokens into
// one Statement, and Runner carries it out against a map of named variables. The map owns its
// objects, so a value is copied when it is assigned from another variable or passed as an
// argument, and keep destroys whatever a name held before. Each stage reports failure by returning
// false with a message, which Runner writes with the source name and line number; run_script then
// stops.
struct Token {
  enum Kind { NAME, NUMBER, STRING, PUNCT, END } kind = END;
  std::string text;  // the name, the string's contents, or the punctuation sign
  double number = 0;
};

// Splits a line into tokens; false with *why on a character or a string
// that cannot be read. A '#' outside a string ends the line.
bool tokenize(const std::string &line, std::vector<Token> *out, std::string *why) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      i++;
    } else if (c == '#') {
      break;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < line.size() &&
             (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
        j++;
      out->push_back({Token::NAME, line.substr(i, j - i), 0});
      // There is no arithmetic in the language, so a sign can only begin a number: "1-2" gives the
      // two tokens 1 and -2.
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' ||
               (c == '.' && i + 1 < line.size() &&
                std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
      const char *start = line.c_str() + i;
      char *end = nullptr;
      // strtod sets errno on a range error but does not clear it on success, so an old value has
      // to be removed first.
      errno = 0;
      const double x = std::strtod(start, &end);
      // A lone "-" leaves end at start, 1e999 sets ERANGE, and "-inf" is caught by isfinite; all
      // three are refused.
      if (end == start || errno == ERANGE || !std::isfinite(x)) {
        *why = "cannot read a number at \"" + line.substr(i) + "\"";
        return false;
      }
      out->push_back({Token::NUMBER, line.substr(i, static_cast<size_t>(end - start)), x});
      i += static_cast<size_t>(end - start);
    } else if (c == '"') {
      std::string text;
      size_t j = i + 1;
      bool closed = false;
      for (; j < line.size(); j++) {
        // A backslash makes the next character literal, so \" puts a quote in the string and \n
        // gives the letter n, not a line break. A backslash at the very end of the line is kept as
        // text, and the string then counts as unclosed.
        if (line[j] == '\\' && j + 1 < line.size()) {
          text += line[++j];
        } else if (line[j] == '"') {
          closed = true;
          break;
        } else {
          text += line[j];
        }
      }
      if (!closed) {
        *why = "a string is not closed";
        return false;
      }
      out->push_back({Token::STRING, text, 0});
      i = j + 1;
    } else if (std::string("()[],=.;").find(c) != std::string::npos) {
      out->push_back({Token::PUNCT, std::string(1, c), 0});
      i++;
    } else {
      *why = std::string("unexpected character '") + c + "'";
      return false;
    }
  }
  // The closing END token lets the parser look one token past any other token without a bounds
  // check.
  out->push_back({Token::END, "", 0});
  return true;
}

// An argument as written: a value, or a variable passed as a copy.
struct Arg {
  std::string name;  // of a named argument, "" for a positional one
  enum Kind { STRING, NUMBERS, VARIABLE } kind = STRING;
  std::string text;  // the string, or the variable's name
  // A plain number is stored as a vector of one element, so 5 and [5] become the same argument.
  std::vector<double> numbers;
};

struct Statement {
  enum Kind { CALL, METHOD, COPY, PRINT, CLEAR, NOTHING } kind = NOTHING;
  std::string target;  // the variable assigned, "" for none
  std::string object;  // of a method call, a copy, a print or a clear
  std::string function;
  std::vector<Arg> args;
};

class Parser {
 public:
  // Only a reference is kept, so the token vector must outlive the parser.
  explicit Parser(const std::vector<Token> &t) : t_(t) {}

  bool statement(Statement *s, std::string *why) {
    // A blank line, a comment line or one that starts with ';' leaves the kind NOTHING, which the
    // runner accepts without doing anything.
    if (at_end()) return true;
    if (t_[0].kind != Token::NAME) return fail(why, "a statement starts with a name");
    // print x / clear x
    if ((t_[0].text == "print" || t_[0].text == "clear") && t_[1].kind == Token::NAME) {
      // print and clear act as commands only when a name follows, so "print = p" still assigns to
      // a variable called print.
      s->kind = t_[0].text == "print" ? Statement::PRINT : Statement::CLEAR;
      s->object = t_[1].text;
      pos_ = 2;
      return finish(why);
    }
    // The target is taken off first and the rest is parsed as if it stood alone, so calls and
    // method calls have one path with or without an assignment.
    if (is(1, "=")) {
      s->target = t_[0].text;
      pos_ = 2;
      if (t_[pos_].kind != Token::NAME) return fail(why, "a name must follow '='");
    }
    const std::string first = t_[pos_].text;
    pos_++;
    if (is(pos_, ".")) {
      if (t_[pos_ + 1].kind != Token::NAME) return fail(why, "a method name must follow '.'");
      s->kind = Statement::METHOD;
      s->object = first;
      s->function = t_[pos_ + 1].text;
      pos_ += 2;
      if (!arguments(s, why)) return false;
    } else if (is(pos_, "(")) {
      s->kind = Statement::CALL;
      s->function = first;
      if (!arguments(s, why)) return false;
    } else if (s->target.empty()) {
      s->kind = Statement::PRINT;  // a name alone prints it
      s->object = first;
    } else {
      s->kind = Statement::COPY;
      s->object = first;
    }
    return finish(why);
  }

 private:
  const std::vector<Token> &t_;
  size_t pos_ = 0;

  bool at_end() const { return t_[pos_].kind == Token::END || is(pos_, ";"); }
  // The index is checked here, so asking about a position beyond the last token gives false.
  bool is(size_t k, const char *punct) const {
    return k < t_.size() && t_[k].kind == Token::PUNCT && t_[k].text == punct;
  }
  static bool fail(std::string *why, const std::string &text) {
    *why = text;
    return false;
  }
  bool finish(std::string *why) {
    // One ';' is accepted; a second one, or anything else before END, is an error.
    if (is(pos_, ";")) pos_++;
    if (t_[pos_].kind != Token::END)
      return fail(why, "unexpected \"" + t_[pos_].text + "\" after the statement");
    return true;
  }

  // Expects pos_ at the opening parenthesis and leaves it just after the closing one. A trailing
  // comma is refused, because after a comma the loop goes back to value(), which does not accept
  // ')'.
  bool arguments(Statement *s, std::string *why) {
    if (!is(pos_, "(")) return fail(why, "'(' must follow the function's name");
    pos_++;
    if (is(pos_, ")")) {
      pos_++;
      return true;
    }
    for (;;) {
      Arg a;
      // The '=' after the name is what separates a named argument from a variable passed by
      // position; the two forms may be mixed in any order.
      if (t_[pos_].kind == Token::NAME && is(pos_ + 1, "=")) {
        a.name = t_[pos_].text;
        pos_ += 2;
      }
      if (!value(&a, why)) return false;
      s->args.push_back(a);
      if (is(pos_, ")")) {
        pos_++;
        return true;
      }
      if (!is(pos_, ",")) return fail(why, "',' or ')' must follow an argument");
      pos_++;
    }
  }

  bool value(Arg *a, std::string *why) {
    const Token &t = t_[pos_];
    if (t.kind == Token::STRING) {
      a->kind = Arg::STRING;
      a->text = t.text;
      pos_++;
      return true;
    }
    if (t.kind == Token::NUMBER) {
      a->kind = Arg::NUMBERS;
      a->numbers = {t.number};
      pos_++;
      return true;
    }
    if (t.kind == Token::NAME) {
      a->kind = Arg::VARIABLE;
      a->text = t.text;
      pos_++;
      return true;
    }
    if (is(pos_, "[")) {
      a->kind = Arg::NUMBERS;
      pos_++;
      // Commas are optional, so [1, 2] and [1 2] read alike, and [] gives no numbers. An unclosed
      // vector ends at the END token, which is not a number, so the loop cannot run off the
      // tokens.
      while (!is(pos_, "]")) {
        if (t_[pos_].kind != Token::NUMBER) return fail(why, "a row vector holds numbers only");
        a->numbers.push_back(t_[pos_].number);
        pos_++;
        if (is(pos_, ",")) pos_++;
      }
      pos_++;
      return true;
    }
    return fail(why, "an argument is a string, a number, a row vector or a variable");
  }
};

class Runner {
 public:
  Runner(const std::string &source, std::ostream &out, std::ostream &err)
      : source_(source), out_(out), err_(err) {}
  ~Runner() {
    for (auto &[name, obj] : vars_) ivra_object_destroy(obj);
  }

  bool line(const std::string &text, int number) {
    line_ = number;
    std::vector<Token> tokens;
    std::string why;
    Statement s;
    // The || skips parsing when tokenizing fails, so why holds the message of the first stage that
    // went wrong.
    if (!tokenize(text, &tokens, &why) || !Parser(tokens).statement(&s, &why)) return fail(why);
    switch (s.kind) {
      case Statement::NOTHING:
        return true;
      case Statement::PRINT: {
        IvraObj *obj = variable(s.object);
        if (obj == nullptr) return false;
        out_ << print(obj, s.object.c_str(), 2);
        return true;
      }
      case Statement::CLEAR: {
        if (variable(s.object) == nullptr) return false;
        ivra_object_destroy(vars_[s.object]);
        vars_.erase(s.object);
        return true;
      }
      case Statement::COPY: {
        IvraObj *obj = variable(s.object);
        if (obj == nullptr) return false;
        // The copy is made before keep destroys the old value of the target, which is what makes
        // "p = p" work.
        IvraObj *copy = ivra_object_copy_and_name(s.target.c_str(), obj);
        if (copy == nullptr) return fail("the value of " + s.object + " cannot be copied");
        keep(s.target, copy);
        return true;
      }
      case Statement::CALL:
      case Statement::METHOD:
        return call(s);
    }
    return true;
  }

 private:
  std::string source_;
  std::ostream &out_;
  std::ostream &err_;
  // Owns each object: keep, CLEAR and the destructor are where they are destroyed, and variable()
  // only lends a pointer.
  std::map<std::string, IvraObj *> vars_;
  int line_ = 0;

  bool fail(const std::string &why) {
    err_ << source_ << ":" << line_ << ": " << why << "\n";
    return false;
  }

  IvraObj *variable(const std::string &name) {
    const auto at = vars_.find(name);
    if (at != vars_.end()) return at->second;
    fail("no variable " + name);
    return nullptr;
  }

  // Takes ownership of obj. It must not be the object already stored under that name, since that
  // one is destroyed before obj is renamed and stored.
  void keep(const std::string &name, IvraObj *obj) {
    const auto at = vars_.find(name);
    if (at != vars_.end()) ivra_object_destroy(at->second);
    ivra_object_set_name(obj, name.c_str());
    vars_[name] = obj;
  }

  // The host value of an argument, owned by the caller; null after a
  // message.
  IvraObj *value_of(const Arg &a) {
    switch (a.kind) {
      case Arg::STRING:
        return str(a.text);
      case Arg::NUMBERS:
        return a.numbers.size() == 1 ? num(a.numbers[0]) : row(a.numbers);
      case Arg::VARIABLE: {
        IvraObj *obj = variable(a.text);
        if (obj == nullptr) return nullptr;
        // The called function's arguments are destroyed after the call, so handing over the stored
        // object itself would leave a dangling pointer in vars_.
        IvraObj *copy = ivra_object_copy_and_name("", obj);
        if (copy == nullptr) fail("the value of " + a.text + " cannot be passed");
        return copy;
      }
    }
    return nullptr;
  }

  // A 1 by n matrix, returned through its object header; an empty vector gives 1 by 0 with no data
  // pointer.
  static IvraObj *row(const std::vector<double> &x) {
    IvraMatrix *m = ivra_matrix_create_from_array("", 1, static_cast<int>(x.size()),
                                                  x.empty() ? nullptr : x.data());
    return m != nullptr ? &m->h : nullptr;
  }

  // value(list, "name"): a copy of the value of the element of a parameter or
  // result list with that name. set_value(list, "name", x): a copy of the list
  // in which that element's value is x.
  bool list_value(const Statement &s) {
    const bool set = s.function == "set_value";
    const size_t count = set ? 3 : 2;
    if (s.args.size() != count || s.args[0].kind != Arg::VARIABLE ||
        s.args[1].kind != Arg::STRING || !s.args[0].name.empty() || !s.args[1].name.empty())
      return fail(s.function + (set ? " takes a list variable, a name and a value"
                                    : " takes a list variable and a name"));
    IvraObj *list = variable(s.args[0].text);
    if (list == nullptr) return false;
    // All work is done on a copy of the list, so a failure below leaves the variable as it was,
    // and "v = set_value(v, ...)" can replace v at the end.
    IvraObj *result = ivra_object_copy_and_name("", list);
    if (result == nullptr) return fail("the value of " + s.args[0].text + " cannot be copied");
    // slot points into result, so it can be used only while result exists.
    IvraObj **slot = named_value(result, s.args[1].text);
    if (slot == nullptr) {
      ivra_object_destroy(result);
      return fail(s.args[0].text + " has no element named \"" + s.args[1].text + "\"");
    }
    if (set) {
      // The new value is built before the old element is destroyed; if building fails, the list
      // copy is still whole and can be destroyed normally.
      IvraObj *x = value_of(s.args[2]);
      if (x == nullptr) {
        ivra_object_destroy(result);
        return false;
      }
      ivra_object_destroy(*slot);
      *slot = x;
    } else {
      // The element belongs to the list, so it is copied out before the list is destroyed.
      IvraObj *x = ivra_object_copy_and_name("", *slot);
      ivra_object_destroy(result);
      if (x == nullptr) return fail("the value cannot be copied");
      result = x;
    }
    if (s.target.empty()) {
      out_ << print(result, "ans", 2);
      ivra_object_destroy(result);
    } else {
      keep(s.target, result);
    }
    return true;
  }

  bool call(const Statement &s) {
    // These two names are handled here and never reach a bound function of the same name; as
    // methods, after a dot, they are passed on like any other.
    if (s.kind == Statement::CALL && (s.function == "value" || s.function == "set_value"))
      return list_value(s);
    IvraObj *self = nullptr;
    if (s.kind == Statement::METHOD && (self = variable(s.object)) == nullptr) return false;
    std::vector<IvraObj *> args;
    Named named;
    bool ok = true;
    for (const Arg &a : s.args) {
      IvraObj *v = value_of(a);
      if (v == nullptr) {
        ok = false;
        break;
      }
      if (a.name.empty())
        args.push_back(v);
      else
        named.emplace_back(a.name, v);
    }
    // No call has taken the arguments yet, so those already built are destroyed here.
    if (!ok) {
      for (IvraObj *v : args) ivra_object_destroy(v);
      for (auto &[name, v] : named) ivra_object_destroy(v);
      return false;
    }
    // An assignment asks for exactly one value; -1 is passed when the statement has no target.
    const int lhs = s.target.empty() ? -1 : 1;
    // The moves hand the arguments over, so they must not be touched afterwards. The lite:: prefix
    // is needed because the member function call hides the free one.
    Result r = self != nullptr
                   ? call_method(self, s.function, std::move(args), std::move(named), lhs)
                   : lite::call(s.function, std::move(args), std::move(named), lhs);
    // Written before the return code is looked at, so text printed by a call that then fails is
    // not lost.
    out_ << r.out;
    if (r.rc < 0) {
      err_ << r.err;
      if (!r.err.empty() && r.err.back() != '\n') err_ << "\n";
      return fail((self != nullptr ? s.object + "." : std::string()) + s.function + " failed");
    }
    if (!s.target.empty()) {
      // A call can succeed and still place nothing, which is an error only when a target waits for
      // the value.
      if (r.values.empty()) return fail(s.function + " returned no value to assign to " + s.target);
      // take hands over the first value; the remaining ones stay with r and go when it is
      // destroyed.
      keep(s.target, r.take(0));
      return true;
    }
    for (size_t k = 0; k < r.values.size(); k++)
      if (r.values[k] != nullptr) out_ << print(r.values[k], "ans", 2);
    return true;
  }
};

}  // namespace

int run_script(std::istream &in, const std::string &source, std::ostream &out, std::ostream &err) {
  Runner runner(source, out, err);
  std::string text;
  for (int number = 1; std::getline(in, text); number++) {
    // Scripts with CRLF line ends leave a carriage return that getline does not remove.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Returning here also runs the destructor of runner, so the variables are released after a
    // failure as well.
    if (!runner.line(text, number)) return 1;
  }
  return 0;
}

}  // namespace lite
