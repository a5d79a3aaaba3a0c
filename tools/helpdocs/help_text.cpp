// Texts of the help documents: LaTeX escaping of names and comments, the
// leading comment of a source file and its opening sentence, and the
// technique a method's name states.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tools/helpdocs/help_documents.h"

namespace {

// The LaTeX form of a code point outside ASCII; null when there is none.
const char *latex_of(char32_t c) {
  // One row of the table: a code point and the ASCII text that replaces it. The text is a string
  // literal, so the pointer handed to the caller stays valid for the whole run.
  struct Form {
    char32_t code;
    const char *latex;
  };
  // Math symbols bring their own dollar signs, so a form can be dropped into running text.
  // Commands that end in a letter close with {}, as in \ldots{}, because LaTeX would otherwise
  // swallow the space after them or read a following letter as part of the name. Look-alike code
  // points need rows of their own: mu and capital Delta each appear twice.
  static const Form forms[] = {
      // Greek letters.
      {U'α', "$\\alpha$"},
      {U'β', "$\\beta$"},
      {U'γ', "$\\gamma$"},
      {U'δ', "$\\delta$"},
      {U'ε', "$\\varepsilon$"},
      {U'ζ', "$\\zeta$"},
      {U'η', "$\\eta$"},
      {U'θ', "$\\theta$"},
      {U'ι', "$\\iota$"},
      {U'κ', "$\\kappa$"},
      {U'λ', "$\\lambda$"},
      {U'μ', "$\\mu$"},
      {U'µ', "$\\mu$"},
      {U'ν', "$\\nu$"},
      {U'ξ', "$\\xi$"},
      {U'π', "$\\pi$"},
      {U'ρ', "$\\rho$"},
      {U'σ', "$\\sigma$"},
      {U'ς', "$\\varsigma$"},
      {U'τ', "$\\tau$"},
      {U'υ', "$\\upsilon$"},
      {U'φ', "$\\varphi$"},
      {U'ϕ', "$\\phi$"},
      {U'χ', "$\\chi$"},
      {U'ψ', "$\\psi$"},
      {U'ω', "$\\omega$"},
      {U'Γ', "$\\Gamma$"},
      {U'Δ', "$\\Delta$"},
      {U'∆', "$\\Delta$"},
      {U'Θ', "$\\Theta$"},
      {U'Λ', "$\\Lambda$"},
      {U'Ξ', "$\\Xi$"},
      {U'Π', "$\\Pi$"},
      {U'Σ', "$\\Sigma$"},
      {U'Υ', "$\\Upsilon$"},
      {U'Φ', "$\\Phi$"},
      {U'Ψ', "$\\Psi$"},
      {U'Ω', "$\\Omega$"},
      // Signs.
      {U'≥', "$\\geq$"},
      {U'≤', "$\\leq$"},
      {U'±', "$\\pm$"},
      {U'×', "$\\times$"},
      {U'÷', "$\\div$"},
      {U'−', "$-$"},
      {U'–', "--"},
      {U'—', "---"},
      {U'‐', "-"},
      {U'‑', "-"},
      {U'‘', "`"},
      {U'’', "'"},
      {U'“', "``"},
      {U'”', "''"},
      {U'…', "\\ldots{}"},
      {U'∞', "$\\infty$"},
      {U'√', "$\\surd$"},
      {U'∈', "$\\in$"},
      {U'∉', "$\\notin$"},
      {U'→', "$\\to$"},
      {U'←', "$\\leftarrow$"},
      {U'↔', "$\\leftrightarrow$"},
      {U'⇒', "$\\Rightarrow$"},
      {U'⇔', "$\\Leftrightarrow$"},
      {U'≈', "$\\approx$"},
      {U'≃', "$\\simeq$"},
      {U'≅', "$\\cong$"},
      {U'≠', "$\\neq$"},
      {U'≡', "$\\equiv$"},
      {U'∼', "$\\sim$"},
      {U'·', "$\\cdot$"},
      {U'∙', "$\\cdot$"},
      {U'•', "$\\bullet$"},
      {U'°', "$^\\circ$"},
      {U'²', "$^2$"},
      {U'³', "$^3$"},
      {U'¹', "$^1$"},
      {U'⁻', "$^-$"},
      {U'½', "$\\frac12$"},
      {U'¼', "$\\frac14$"},
      {U'∂', "$\\partial$"},
      {U'∑', "$\\sum$"},
      {U'∫', "$\\int$"},
      {U'∏', "$\\prod$"},
      {U'∇', "$\\nabla$"},
      {U'∀', "$\\forall$"},
      {U'∃', "$\\exists$"},
      {U'∩', "$\\cap$"},
      {U'∪', "$\\cup$"},
      {U'⊂', "$\\subset$"},
      {U'⊆', "$\\subseteq$"},
      {U'∅', "$\\emptyset$"},
      {U'≪', "$\\ll$"},
      {U'≫', "$\\gg$"},
      {U'∝', "$\\propto$"},
      {U'′', "$'$"},
      {U'″', "$''$"},
      {U'⌊', "$\\lfloor$"},
      {U'⌋', "$\\rfloor$"},
      {U'⌈', "$\\lceil$"},
      {U'⌉', "$\\rceil$"},
      {U'‖', "$\\|$"},
      {U'∗', "*"},
      {U'⊗', "$\\otimes$"},
      {U'⊕', "$\\oplus$"},
      {U'∘', "$\\circ$"},
      {U'ℝ', "$\\mathbf{R}$"},
      {U'ℕ', "$\\mathbf{N}$"},
      {U'ℤ', "$\\mathbf{Z}$"},
      {U'ℂ', "$\\mathbf{C}$"},
      {U'€', "EUR"},
      {U'£', "\\pounds{}"},
      {U'§', "\\S{}"},
      {U'¬', "$\\neg$"},
      {U'∧', "$\\wedge$"},
      {U'∨', "$\\vee$"},
      {U'⟨', "$\\langle$"},
      {U'⟩', "$\\rangle$"},
      {U'\u00a0', "~"},
      {U'\u2009', "\\,"},
      {U'\u202f', "\\,"},
      {U'\u2002', " "},
      {U'\u2003', " "},
      // Accented letters.
      {U'é', "\\'e"},
      {U'è', "\\`e"},
      {U'ê', "\\^e"},
      {U'ë', "\\\"e"},
      {U'É', "\\'E"},
      {U'È', "\\`E"},
      {U'à', "\\`a"},
      {U'á', "\\'a"},
      {U'â', "\\^a"},
      {U'ä', "\\\"a"},
      {U'å', "\\aa{}"},
      {U'Ä', "\\\"A"},
      {U'Å', "\\AA{}"},
      {U'ç', "\\c{c}"},
      {U'Ç', "\\c{C}"},
      {U'î', "\\^\\i{}"},
      {U'ï', "\\\"\\i{}"},
      {U'í', "\\'\\i{}"},
      {U'ì', "\\`\\i{}"},
      {U'ô', "\\^o"},
      {U'ö', "\\\"o"},
      {U'ó', "\\'o"},
      {U'ò', "\\`o"},
      {U'ø', "\\o{}"},
      {U'Ö', "\\\"O"},
      {U'Ø', "\\O{}"},
      {U'û', "\\^u"},
      {U'ü', "\\\"u"},
      {U'ú', "\\'u"},
      {U'ù', "\\`u"},
      {U'Ü', "\\\"U"},
      {U'ñ', "\\~n"},
      {U'ß', "\\ss{}"},
      {U'š', "\\v{s}"},
      {U'Š', "\\v{S}"},
      {U'č', "\\v{c}"},
      {U'ć', "\\'c"},
      {U'ł', "\\l{}"},
      {U'Ł', "\\L{}"},
      {U'ž', "\\v{z}"},
      {U'ř', "\\v{r}"},
      {U'ý', "\\'y"},
      {U'ÿ', "\\\"y"},
      {U'æ', "\\ae{}"},
      {U'œ', "\\oe{}"},
  };
  for (const Form &f : forms)
    if (f.code == c) return f.latex;
  // Null is not an error here: latex_text prints "?" for it.
  return nullptr;
}

// Decodes the UTF-8 sequence at text[i]; *length gets its byte count (1
// for a byte that starts no valid sequence, which decodes to U+FFFD).
char32_t decode(const std::string &text, size_t i, size_t *length) {
  // Taken as unsigned because a plain char may be signed, and the comparison with 0x80 would then
  // fail for lead bytes.
  const unsigned char b = static_cast<unsigned char>(text[i]);
  int n = 0;
  char32_t c = 0;
  // The lead byte's high bits give n, the number of continuation bytes, and its low bits start the
  // value. For "é" (C3 A9), n is 1 and c starts at 3; the loop below then makes 3 * 64 + 0x29 =
  // 0xE9.
  if (b < 0x80) {
    *length = 1;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    n = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 3;
    c = b & 0x07;
  } else {
    *length = 1;
    return 0xFFFD;
  }
  // i + n is the index of the last byte the sequence needs, so this test must come before the loop
  // that reads them.
  if (i + n >= text.size()) {  // not enough bytes left
    *length = 1;
    return 0xFFFD;
  }
  for (int k = 1; k <= n; k++) {
    const unsigned char t = static_cast<unsigned char>(text[i + k]);
    // A continuation byte has the form 10xxxxxx. On failure the length stays 1, so the caller
    // skips only the lead byte and tries again at the next one, and a valid character after a
    // broken sequence is kept.
    if ((t & 0xC0) != 0x80) {
      *length = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (t & 0x3F);
  }
  *length = static_cast<size_t>(n) + 1;
  return c;
}

// Says whether the full stop at index dot closes an abbreviation or an initial and so ends no
// sentence. It looks only at the word before the stop, back to a blank or an opening parenthesis:
// in "(cf. Theorem 2)" the word is "cf".
bool abbreviation_before(const std::string &text, size_t dot) {
  // Written without the final stop, which is not part of the compared word; inner stops stay, as
  // in "e.g". The comparison is case-sensitive, hence both "Eq" and "eq".
  static const char *const words[] = {"e.g",    "i.e",  "cf",  "vs",  "etc", "al", "Eq",  "eq",
                                      "approx", "resp", "Fig", "fig", "no",  "No", "Ref", "ref"};
  size_t b = dot;
  while (b > 0 && !std::isspace(static_cast<unsigned char>(text[b - 1])) && text[b - 1] != '(') b--;
  const std::string word = text.substr(b, dot - b);
  for (const char *w : words)
    if (word == w) return true;
  // A single capital (an initial: "J. Hull").
  return word.size() == 1 && std::isupper(static_cast<unsigned char>(word[0]));
}

}  // namespace

// Works in a single pass over the input and never rereads its output. Replacing one character
// after another over the whole string would escape the braces that \textbackslash{} itself brings
// in.
std::string latex_text(const std::string &utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 4);
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    const char32_t c = decode(utf8, i, &n);
    // The raw byte after the current character, or '\0' at the end of the text. Only the ligature
    // test uses it, and that compares it with ASCII characters, so it need not be decoded.
    const char next = i + n < utf8.size() ? utf8[i + n] : '\0';
    i += n;
    // Past this branch c is ASCII, so the casts to char below lose nothing. U+FFFD from a
    // malformed byte has no row in the table and comes out as "?".
    if (c >= 0x80) {
      const char *form = latex_of(c);
      out += form != nullptr ? form : "?";
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '{':
      case '}':
      case '$':
      case '&':
      case '#':
      case '%':
        out += '\\';
        out += static_cast<char>(c);
        break;
      case '_':
        // Long identifiers and file names may break after their
        // underscores and slashes.
        out += "\\_\\allowbreak{}";
        break;
      case '/':
        out += "/\\allowbreak{}";
        break;
      // A backslash alone would not do for ^ and ~: \^ and \~ are accent commands and would act on
      // the next character.
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      // Line marks do not survive this function. Text from leading_comment must be split at its
      // '\n' and '\r' before it is escaped, or formulas run into the prose.
      case '\t':
      case '\r':
      case '\n':
        out += ' ';
        break;
      case '-':
      case '<':
      case '>':
      case ',':
      case '`':
      case '\'':
      case '!':
      case '?':
        // No ligature with the next character ("--", "<<", ",,", "!`").
        out += static_cast<char>(c);
        // The empty group keeps the two characters apart: "a--b" becomes "a-{}-b" and prints two
        // hyphens, while a real en dash in the source gives a bare "--" through the table.
        if (next == '-' || next == '<' || next == '>' || next == ',' || next == '`' || next == '\'')
          out += "{}";
        break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += ' ';
        else
          out += static_cast<char>(c);
        break;
    }
  }
  return out;
}

// Reads line by line and gathers the current paragraph in one string, whose '\n' and '\r' marks
// tell formula lines from prose. A file that opens with code or a block comment gives an empty
// list.
std::vector<std::string> leading_comment(const std::string &file_text) {
  std::vector<std::string> paragraphs;
  std::string current;
  size_t pos = 0;
  bool started = false;
  bool formula = false;  // the last line was a formula line
  while (pos < file_text.size()) {
    size_t end = file_text.find('\n', pos);
    if (end == std::string::npos) end = file_text.size();
    std::string line = file_text.substr(pos, end - pos);
    pos = end + 1;
    size_t b = 0;
    while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) b++;
    // Trimming the end also removes the '\r' of a CRLF file, which would otherwise look like the
    // mark for prose after a formula.
    line = line.substr(b);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    // A truly blank line ends the block once it has started; before that it is skipped. A bare
    // "//" is not blank here and only separates paragraphs.
    if (line.empty()) {
      if (started) break;
      continue;
    }
    if (line.rfind("//", 0) != 0) break;
    started = true;
    // Further slashes go too, so "///" reads like "//" and a line made only of slashes counts as a
    // blank comment line.
    std::string text = line.substr(2);
    while (!text.empty() && text[0] == '/') text.erase(0, 1);
    size_t indent = 0;
    while (indent < text.size() && text[indent] == ' ') indent++;
    text.erase(0, indent);
    if (text.empty()) {
      // The test keeps several blank comment lines in a row from adding empty paragraphs.
      if (!current.empty()) paragraphs.push_back(current);
      current.clear();
      // Without this reset, a paragraph following one that ended in a formula would begin with a
      // stray '\r'.
      formula = false;
      continue;
    }
    // A line indented further than the prose ("//   dS = ...") is a
    // formula or a table line: kept on a line of its own.
    const bool formula_line = indent >= 2 && !current.empty();
    if (formula_line)
      current += '\n';
    else if (formula)
      current += '\r';  // prose again after a formula
    else if (!current.empty())
      current += ' ';
    // Set only after the separator is chosen, since that choice depends on the kind of the
    // previous line.
    formula = formula_line;
    current += text;
  }
  // The block can end without a blank comment line, so the last paragraph is stored here.
  if (!current.empty()) paragraphs.push_back(current);
  return paragraphs;
}

// Tests each full stop in turn and returns the text up to the first that passes; with none, the
// whole text comes back.
std::string opening_sentence(const std::string &text) {
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '.') continue;
    if (i + 1 == text.size()) return text;
    // Passes over stops inside numbers and file names, such as "0.5" or "paths.h".
    if (text[i + 1] != ' ') continue;
    size_t k = i + 1;
    while (k < text.size() && text[k] == ' ') k++;
    // A quote or an opening parenthesis may also start the next sentence. A lower-case letter or a
    // digit means the sentence goes on. If only blanks follow, the stop counts as the end.
    if (k < text.size() && !std::isupper(static_cast<unsigned char>(text[k])) && text[k] != '"' &&
        text[k] != '(')
      continue;
    if (abbreviation_before(text, i)) continue;
    return text.substr(0, i + 1);
  }
  return text;
}

std::string method_technique(const std::string &name) {
  struct Prefix {
    const char *prefix;
    const char *technique;
  };
  static const Prefix prefixes[] = {
      {"CF_",
       "closed form: an exact formula of the model, evaluated with special functions "
       "or one-dimensional integrals"},
      {"AP_",
       "analytic approximation or semi-analytic method (an expansion, a transform "
       "inversion, a quadrature or an approximating formula)"},
      {"FD_",
       "finite differences: the pricing equation solved on a grid of time steps and "
       "space points"},
      {"MC_", "Monte Carlo simulation of the model's paths"},
      {"TR_",
       "tree (lattice): the model's law approximated on a recombining lattice and the "
       "price computed backwards from maturity"},
      {"FFT_",
       "Fourier transform: the price obtained from the model's characteristic "
       "function by a fast Fourier transform"},
      {"QMC_", "quasi-Monte Carlo simulation of the model's paths"},
      {"IT_", "iterative scheme"},
  };
  // rfind with position 0 matches only at the start of the name, so "QMC_" names do not fall under
  // "MC_" and the order of the rows does not matter.
  for (const Prefix &p : prefixes)
    if (name.rfind(p.prefix, 0) == 0) return p.technique;
  return "";
}
