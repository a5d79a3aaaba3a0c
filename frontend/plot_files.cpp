// Plot and report files of iterated pricing sessions: the results file is
// copied, split into one data file per method, and turned into a screen
// gnuplot script, a LaTeX-figure gnuplot script, a titles file and a LaTeX
// report. All names are built in bounded strings.
#include "frontend/plot_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/real_format.h"
#include "common/var.h"

namespace {

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string str_or_empty(const char *s) { return s != nullptr ? s : ""; }

// Reads every line of a file, the line ends removed. False when the file
// cannot be opened.
bool read_lines(const char *path, std::vector<std::string> &lines) {
  FILE *f = fopen(path, "r");
  if (f == nullptr) return false;
  std::string cur;
  bool any = false;
  for (int c; (c = fgetc(f)) != EOF;) {
    any = true;
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  if (any) lines.push_back(cur);
  fclose(f);
  return true;
}

bool copy_file(const char *from, const char *to) {
  FILE *in = fopen(from, "rb");
  if (in == nullptr) return false;
  FILE *out = fopen(to, "wb");
  if (out == nullptr) {
    fclose(in);
    return false;
  }
  char buf[4096];
  size_t n;
  bool ok = true;
  while ((n = fread(buf, 1, sizeof(buf), in)) > 0)
    if (fwrite(buf, 1, n, out) != n) ok = false;
  fclose(in);
  if (fclose(out) != 0) ok = false;
  return ok;
}

// A boundary value of an iterated parameter as text: the real format of
// quorvel_real_format for real storage, "%d" for integer storage, empty for other kinds.
std::string slot_value(const VAR &v) {
  char buf[64];
  switch (quorvel_storage_kind(v.Vtype)) {
    case 1:
    case 25:
      snprintf(buf, sizeof(buf), "%d", v.Vvalue.V_INT);
      return buf;
    case 2:
      return quorvel_real_text(v.Vvalue.V_DOUBLE);
    default:
      return "";
  }
}

std::string slot_name(const PlanningSlot &s) {
  if (s.Target != nullptr && s.Target->Vname != nullptr) return s.Target->Vname;
  return str_or_empty(s.Min.Vname);
}

// One method's block of the results file, as written to its data file.
struct Block {
  std::string file;                // data file name
  std::string title;               // legend: the method's name
  std::vector<std::string> names;  // result column names
  bool missing_first = false;      // value lines lack the first parameter
  bool missing_second = false;     // value lines lack the second parameter
};

bool starts_hash(const std::string &s) { return !s.empty() && s[0] == '#'; }

// True when line is a "#name" line naming the parameter (one name may
// contain the other).
bool names_parameter(const std::string &line, const std::string &name) {
  return line.size() > 1 && line[0] == '#' && line[1] != '#' &&
         CompareParameterNames(line.c_str() + 1, name.c_str()) == 0;
}

// Writes the block of lines [pos, ...) to f and returns the position of the
// next block. The header is the run of empty and "#" lines, the values the
// following run of other lines.
size_t write_block(const std::vector<std::string> &lines, size_t pos, Planning *p, FILE *f,
                   Block &b) {
  const int nb = p->NbIter;
  const std::string name1 = nb >= 1 ? slot_name(p->Slots[0]) : "";
  const std::string name2 = nb >= 2 ? slot_name(p->Slots[1]) : "";
  bool probed = false;
  while (pos < lines.size() && (lines[pos].empty() || starts_hash(lines[pos]))) {
    const std::string &l = lines[pos++];
    fprintf(f, "%s\n", l.c_str());
    if (l.rfind("##", 0) == 0) {
      b.names.clear();  // result names follow the last "##" line
      if (l == "##" && !probed && nb >= 1) {
        // Opening line of the planning block: it lists the iterated names.
        probed = true;
        if (pos < lines.size() && names_parameter(lines[pos], name1)) {
          fprintf(f, "%s\n", lines[pos++].c_str());
        } else {
          fprintf(f, "#%s\n", name1.c_str());
          b.missing_first = true;
        }
        if (nb >= 2) {
          if (pos < lines.size() && names_parameter(lines[pos], name2)) {
            fprintf(f, "%s\n", lines[pos++].c_str());
          } else {
            fprintf(f, "#%s\n", name2.c_str());
            b.missing_second = true;
          }
        }
      }
    } else if (starts_hash(l) && l.size() > 1) {
      b.names.push_back(l.substr(1));
    }
  }
  const std::string s1 = nb >= 1 ? slot_value(p->Slots[0].Min) : "",
                    e1 = nb >= 1 ? slot_value(p->Slots[0].Max) : "";
  const std::string s2 = nb >= 2 ? slot_value(p->Slots[1].Min) : "",
                    e2 = nb >= 2 ? slot_value(p->Slots[1].Max) : "";
  while (pos < lines.size() && !starts_hash(lines[pos])) {
    const std::string &l = lines[pos++];
    if (l.empty() || (!b.missing_first && !b.missing_second)) {
      fprintf(f, "%s\n", l.c_str());
    } else if (b.missing_first && b.missing_second) {
      if (s1.empty() || s2.empty()) {
        fprintf(f, "%s\n", l.c_str());
        continue;
      }
      // The four corners of the plan.
      fprintf(f, "%s\t%s\t%s\n", s1.c_str(), l.c_str(), s2.c_str());
      fprintf(f, "%s\t%s\t%s\n", s1.c_str(), l.c_str(), e2.c_str());
      fprintf(f, "%s\t%s\t%s\n", e1.c_str(), l.c_str(), s2.c_str());
      fprintf(f, "%s\t%s\t%s\n", e1.c_str(), l.c_str(), e2.c_str());
    } else if (b.missing_first) {
      if (s1.empty()) {
        fprintf(f, "%s\n", l.c_str());
        continue;
      }
      fprintf(f, "%s\t %s\n", s1.c_str(), l.c_str());
      fprintf(f, "%s\t %s\n", e1.c_str(), l.c_str());
    } else {
      if (s2.empty()) {
        fprintf(f, "%s\n", l.c_str());
        continue;
      }
      fprintf(f, "%s\t %s\n", l.c_str(), s2.c_str());
      fprintf(f, "%s\t %s\n", l.c_str(), e2.c_str());
    }
  }
  return pos;
}

// Data file name of method k: its name without the kind prefix ("CF_",
// "MC_", ...), k and ".dat". A name of at most three characters is kept whole.
std::string data_file_name(const PricingMethod *met, int k) {
  std::string n = met != nullptr ? str_or_empty(met->Name) : "";
  if (n.size() > 3) n = n.substr(3);
  for (char &c : n)
    if (c == '/' || c == '\\') c = '_';  // stay in the working directory
  return n + std::to_string(k) + ".dat";
}

// The closing advice: commands that work from the working directory, the
// report's LaTeX inputs found through TEXINPUTS in the data directory.
void print_box() {
  const char *stars = "************************************************************************\n";
  Fprintf(0, "%s", stars);
  Fprintf(0, "%s %s\n", "1. To view the results on the screen execute:\tgnuplot (or wgnuplot)",
          GNUPLOT_SCREEN_PLT);
  Fprintf(0, "%s", "2. To preview a PDF output file on this run enter:  \n");
  Fprintf(0, "         gnuplot %s && TEXINPUTS=%s%slatex: pdflatex %s\n", GNUPLOT_FILE_PLT,
          quorvel_data_dir, path_sep, GNU_TEX);
  Fprintf(0, "%s", stars);
}

// The column of result name in block b (the iterated values come first),
// or 0 when the block has no such result.
int column_of(const Block &b, const std::string &name) {
  for (size_t i = 0; i < b.names.size(); i++)
    if (b.names[i] == name) return static_cast<int>(i) + 2;
  return 0;
}

// Legend of the screen script: a gnuplot string shown as it is (no
// enhanced-text markup, so "CF_Call" keeps its underscore).
std::string screen_title(const std::string &s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\" noenhanced";
}

// Legend of the LaTeX script: the characters special to LaTeX escaped, in a
// single-quoted gnuplot string (which takes backslashes as they are).
std::string tex_title(const std::string &s) {
  std::string r = "'";
  for (char c : s) {
    if (c == '\'') {
      r += "''";
      continue;
    }
    if (strchr("_%$&#{}", c) != nullptr) r += '\\';
    if (c == '\\' || c == '^' || c == '~') {
      r += "\\char`\\";
    }
    r += c;
  }
  return r + "'";
}

std::string model_link(const Model *m) { return lower("../" + std::string(m->ID) + "_doc.pdf"); }
std::string option_link(const Option *o) {
  return lower("../../../opt/" + std::string(o->ID) + "/" + str_or_empty(o->Name) + "_doc.pdf");
}
std::string method_link(const PricingMethod *met) {
  return lower(str_or_empty(met->Name) + "_doc.pdf");
}

int build_gnu_stuff(Planning *p, Model *m, Option *o, Pricing *pr, PricingMethod **methods) {
  const int counter = p->MethodIndex;
  if (counter < 0 || counter > QUORVEL_MAX_METHOD_INDEX || p->NbIter < 1) return 1;
  // 1. Copy.
  if (!copy_file(QUORVEL_OUT, GNUPLOT_DAT)) {
    Fprintf(0, "Unable to create the Gnuplot data file\n");
    return 1;
  }
  // 2. Split into data files.
  std::vector<std::string> lines;
  if (!read_lines(QUORVEL_OUT, lines)) {
    Fprintf(0, "Unable to open the data file\n");
    return 1;
  }
  std::vector<Block> blocks(static_cast<size_t>(counter) + 1);
  size_t pos = 0;
  for (int k = 0; k <= counter; k++) {
    Block &b = blocks[static_cast<size_t>(k)];
    b.file = data_file_name(methods[k], k);
    b.title = methods[k] != nullptr ? str_or_empty(methods[k]->Name) : b.file;
    FILE *f = fopen(b.file.c_str(), "w");
    if (f == nullptr) {
      Fprintf(0, "Unable to create the data file %s\n", b.file.c_str());
      return 1;
    }
    if (k == 0) fprintf(f, "\t\n");  // the first data file opens with a line holding one tab
    pos = write_block(lines, pos, p, f, b);
    fclose(f);
  }
  // 3-4. Scripts.
  FILE *scr = fopen(GNUPLOT_SCREEN_PLT, "w");
  if (scr == nullptr) {
    Fprintf(0, "Unable to create the Gnutoscreen file\n");
    return 1;
  }
  FILE *tex = fopen(GNUPLOT_FILE_PLT, "w");
  if (tex == nullptr) {
    fclose(scr);
    Fprintf(0, "Unable to create the Gnutofile file\n");
    return 1;
  }
  begin_gnu(scr);
  begin_gnu(tex);
  // LaTeX picture-environment figures (the terminal current gnuplot offers).
  fprintf(tex, "set terminal pict2e \n");
  fprintf(scr, "set title \"%s\"\n", ("Model:" + std::string(m->ID) + "/Option:" + o->ID).c_str());
  fprintf(scr, "set xlabel \"%s\"\n", slot_name(p->Slots[0]).c_str());
  // The figures of the report name their axes, and their key goes above the
  // graph, where it covers no curve (below, it would meet the x label).
  fprintf(tex, "set xlabel %s\n", tex_title(slot_name(p->Slots[0])).c_str());
  for (FILE *f : {scr, tex}) fprintf(f, "set key above\n");
  int figures = 0;
  if (p->NbIter == 1) {
    // One graph per result name, in the order the blocks name them; each
    // method's curve reads the column that holds that result in its own
    // block (a timed method has "MeanTime(ms)" before its results).
    std::vector<std::string> names;
    for (const Block &b : blocks)
      for (const std::string &n : b.names)
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    names.push_back("The End!");
    for (size_t j = 0; j + 1 < names.size(); j++, figures++) {
      fprintf(tex, "set output \"fig%d.tex\"\n", figures);
      fprintf(scr, "set ylabel \"%s\"\n", names[j].c_str());
      fprintf(tex, "set ylabel %s\n", tex_title(names[j]).c_str());
      fprintf(scr, "plot ");
      fprintf(tex, "plot ");
      const char *sep = "";
      for (size_t i = 0; i < blocks.size(); i++) {
        const int col = column_of(blocks[i], names[j]);
        if (col == 0) continue;
        fprintf(scr, "%s\"%s\" using 1:%d title %s lt %d", sep, blocks[i].file.c_str(), col,
                screen_title(blocks[i].title).c_str(), static_cast<int>(i + j) + 1);
        fprintf(tex, "%s\"%s\" using 1:%d title %s lt %d", sep, blocks[i].file.c_str(), col,
                tex_title(blocks[i].title).c_str(), static_cast<int>(i + j));
        sep = ",";
      }
      fprintf(scr, "\npause -1 \"Next graph: %s\"\n", names[j + 1].c_str());
      fprintf(tex, "\n");
    }
  } else {
    const std::string ylabel = slot_name(p->Slots[1]);
    for (FILE *f : {scr, tex}) fprintf(f, "set ylabel \"%s\"\nset parametric\n", ylabel.c_str());
    for (size_t i = 0; i < blocks.size(); i++) {
      const Block &b = blocks[i];
      const int n = static_cast<int>(b.names.size());
      for (int j = 0; j < n; j++, figures++) {
        fprintf(tex, "set output \"fig%d.tex\"\n", figures);
        fprintf(scr, "set zlabel \"%s\"\n", b.names[static_cast<size_t>(j)].c_str());
        fprintf(tex, "set zlabel %s\n", tex_title(b.names[static_cast<size_t>(j)]).c_str());
        const int lt = static_cast<int>(i) + j + 1;
        for (FILE *f : {scr, tex}) {
          const std::string title = f == scr ? screen_title(b.title) : tex_title(b.title);
          if (b.missing_second)
            fprintf(f, "splot \"%s\"\t using 1:%d:%d title %s lt %d\n", b.file.c_str(), n + 2,
                    j + 2, title.c_str(), lt);
          else
            fprintf(f, "splot \"%s\"\t using 1:2:%d title %s lt %d\n", b.file.c_str(), j + 3,
                    title.c_str(), lt);
        }
        fprintf(scr, "pause -1 \"NEXT : Plot\"\n");
      }
    }
  }
  fclose(scr);
  fclose(tex);
  // 5. Report.
  int report = make_titles_file(TITLES_TEX, m, o, pr, methods, counter);
  if (report == 1) Fprintf(0, "Unable to create the titles file %s\n", TITLES_TEX);
  if (report == 0) {
    FILE *r = fopen(GNU_TEX, "w");
    if (r == nullptr) {
      Fprintf(0, "Unable to create the Gnutex file\n");
      report = 1;
    } else {
      fprintf(r, "%%%%%s%s\n", "../Src/",
              lower("mod/" + std::string(m->ID) + "/" + std::string(pr->ID) + "/").c_str());
      for (int k = 0; k <= counter; k++)
        fprintf(r, "%%%%%s\n",
                lower(methods[k] != nullptr ? str_or_empty(methods[k]->Name) : "").c_str());
      fprintf(r, "%%%%%s\n", lower(std::string(pr->ID) + "/").c_str());
      begin_tex_file(r);
      for (int i = 0; i < figures; i++) {
        if (i > 0) fprintf(r, "\\newpage\n");
        fprintf(r, "\\input{%s}\n\n", TITLES_TEX);
        fprintf(r, "\\vspace{1.5cm}\n");
        fprintf(r, "\\input{fig%d.tex}\n", i);
      }
      end_tex_file(r);
      fclose(r);
    }
  }
  // 6. Screen.
  Fprintf(0, "\nGnuplot data file:\t%s\n", GNUPLOT_DAT);
  print_box();
  return report != 0 ? 1 : 0;
}

}  // namespace

void begin_gnu(FILE *f) {
  fprintf(f, "set noclip points\n");
  fprintf(f, "set clip one\n");
  fprintf(f, "set noclip two\n");
  fprintf(f, "set border\n");
  fprintf(f, "set boxwidth\n");
  fprintf(f, "set dummy x,y\n");
  fprintf(f, "set format x \"%c%c\"\n", '%', 'g');
  fprintf(f, "set format y \"%c%c\"\n", '%', 'g');
  fprintf(f, "set format z \"%c%c\"\n", '%', 'g');
  fprintf(f, "set grid\n");
  fprintf(f, "set key\n");
  fprintf(f, "set nolabel\n");
  fprintf(f, "set noarrow\n");
  fprintf(f, "set nologscale\n");
  fprintf(f, "set offsets 0, 0, 0, 0\n");
  fprintf(f, "set nopolar\n");
  fprintf(f, "set angles radians\n");
  fprintf(f, "set style data lines\n");
  fprintf(f, "##\n");
}

void begin_tex_file(FILE *f) {
  fprintf(f, "\\documentclass[12pt,a4paper]{article}\n");
  fprintf(f, "\\input quorvelmblegraph\n");
  fprintf(f, "\\input quorveldata\n");
  fprintf(f, "\\begin{document}\n");
  fprintf(f, "\\bigus\n");
}

void end_tex_file(FILE *f) {
  fprintf(f, "\n");
  fprintf(f, "\\input quorvelendnobib\n");
  fprintf(f, "\\end{document}\n");
}

void FurtherMsg(void) { print_box(); }

int make_titles_file(const char *path, Model *m, Option *o, Pricing *, PricingMethod **methods,
                     int counter) {
  FILE *t = fopen(path, "w");
  if (t == nullptr) return 1;
  fprintf(t, "\\begin{alltt}\n");
  int headings = 0, count = 0;
  for (int k = 0; k <= counter; k++) {
    const std::string file = data_file_name(methods[k], k);
    std::vector<std::string> lines;
    if (!read_lines(file.c_str(), lines)) {
      Fprintf(0, "Unable to open the data file\n");
      fclose(t);
      return 2;
    }
    for (const std::string &l : lines) {
      if (l.empty()) break;
      if (l.rfind("##", 0) == 0 && l.size() > 2) {
        headings++;
        if (headings == 1)
          fprintf(t, "\\textcolor{darkblue}{Model:}\\href{%s}{%s}\n", model_link(m).c_str(),
                  str_or_empty(m->Name).c_str());
        else if (headings == 2)
          fprintf(t, "\\textcolor{darkblue}{Option:}\\href{%s}{%s}\n", option_link(o).c_str(),
                  str_or_empty(o->Name).c_str());
        else if (methods[k] != nullptr)
          fprintf(t, "\\textcolor{darkblue}{Pricing Method:}\\href{%s}{%s}\n",
                  method_link(methods[k]).c_str(), str_or_empty(methods[k]->Name).c_str());
      } else if (l[0] == '#' && (l.size() < 2 || l[1] != '#')) {
        fprintf(t, "%s\n", l.c_str() + 1);
      } else {
        continue;
      }
      if (++count == 40) {
        fprintf(t, "\\newpage\n");
        count = 0;
      }
    }
  }
  fprintf(t, "\\end{alltt}\n");
  fclose(t);
  return 0;
}

int BuildGnuStuff(Planning *p, Model *m, Option *o, Pricing *pr, PricingMethod **methods) {
  if (p == nullptr || m == nullptr || o == nullptr || pr == nullptr || methods == nullptr) return 1;
  try {
    return build_gnu_stuff(p, m, o, pr, methods);
  } catch (const std::bad_alloc &) {
    Fprintf(0, "allocation error - no plot files\n");
    return 1;
  }
}
