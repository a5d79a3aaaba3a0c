// Plot and report files of a dynamic hedging test: a LaTeX-figure gnuplot
// script, a LaTeX report with its titles file and a screen gnuplot script,
// all reading the series columns of the results file.
#include <cctype>
#include <cstring>
#include <string>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/var.h"
#include "frontend/plot_files.h"

namespace {

// Turns a finished dynamic test into gnuplot and LaTeX text files, with series grouped by the
// minimal, maximal and mean PL. quorvel_session_plots closes the results stream and hands a test
// run to BuildGnuStuffTest, which maps the option family, method and test name to a kind, and the
// kind to a Layout. The Layout drives the figure script and the screen script, while the report
// picks its pages from the kind. Figure numbers tie the figure script to the report, and column
// numbers tie both scripts to the results file, so neither side can be renumbered alone.
enum Layout { STANDARD, BARRIER, DOUBLE_BARRIER, PATH_DEP, TWO_ASSET, HEDGE, NO_LAYOUT };

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char can hold for non-ASCII bytes.
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string text(const char *s) { return s != nullptr ? s : ""; }
// n must not be negative, since the cast to size_t would turn it into a huge length.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Kind of the test: 0..7 or -1 (no graph layout).
int test_kind(const Option *o, const PricingMethod *met, const DynamicTest *t) {
  // A null method gives an empty name, which matches none of the method names below, so the choice
  // then rests on the test and the option family.
  const std::string tn = text(t->Name), mn = met != nullptr ? text(met->Name) : "", fam = o->ID;
  // Names are tested before the family, and the order matters: bs1d_std_test1 on an STD option
  // gives 6, not the 0 its family alone would give.
  if (tn == "bs1d_std_test1" || tn == "bs1d_std_test2") return 6;
  if (mn == "TR_PatryMartini" || mn == "TR_PatryMartini1" || tn == "bs1d_std_test3") return 7;
  if (fam == "STD") return 0;
  if (fam == "LIM") return 1;
  if (fam == "LIMDISC") return 3;
  if (fam == "DOUBLIM") return 2;
  if (fam == "PAD") return 4;
  if (fam == "STD2D") return 5;
  return -1;
}

Layout layout_of(int kind) {
  // Kinds 3 and -1 both reach the default and so get no graphs, while kinds 6 and 7 share one
  // layout.
  switch (kind) {
    case 0:
      return STANDARD;
    case 1:
      return BARRIER;
    case 2:
      return DOUBLE_BARRIER;
    case 4:
      return PATH_DEP;
    case 5:
      return TWO_ASSET;
    case 6:
    case 7:
      return HEDGE;
    default:
      return NO_LAYOUT;
  }
}

// Indexed by the same t that offsets the columns: t = 1 means the maximal PL, with its stock in
// column 2 + 1 = 3 and its PL in column 5 + 1 = 6.
const char *const PL_KIND[3] = {"minimal", "maximal", "mean"};

// A marker series drawn beside a stock path.
struct Marker {
  // Column pair in gnuplot's x:y form. A pair starting with 1 is drawn against the same time
  // column as the stock; other pairs carry their own x values.
  const char *cols;
  const char *title;
  // True appends "with points"; the barrier limits leave it false and take gnuplot's default
  // style.
  bool points;
};

// "plot" of the stock column col with its markers. first_sep goes between
// "notitle" and the first marker, sep between markers.
std::string stock_plot(const char *out, int col, const std::string &first_sep,
                       const std::string &sep, const Marker *mk, int nmk) {
  // The markers are appended to this same command, because a second plot command would start a new
  // graph instead of adding to this one. With col 2 and the marker 8:9, the result plots 1:2
  // without a key entry, then 8:9 under its title.
  std::string s = "plot \"" + std::string(out) + "\"\t using 1:" + std::to_string(col) + " notitle";
  for (int i = 0; i < nmk; i++) {
    s += i == 0 ? first_sep : sep;
    s += "\"" + std::string(out) + "\"\t using " + mk[i].cols + " title \"" + mk[i].title + "\"";
    if (mk[i].points) s += " with points";
  }
  // The newline ends the gnuplot command; without it the next command written would run into this
  // one.
  return s + "\n";
}

std::string series_plot(const char *out, int col) {
  return "plot \"" + std::string(out) + "\"\t using 1:" + std::to_string(col) + " notitle\n";
}

// Markers of the one-asset layouts and of the first stock of two assets.
int layout_markers(Layout l, int t, Marker *mk) {
  static const char *hedge_tex[3] = {"11:12", "13:14", "15:16"};
  // The return value is the number of entries filled, at most 4, so the caller's array needs room
  // for four. Entries past that count keep whatever they held before.
  switch (l) {
    case STANDARD:
      mk[0] = {"8:9", "Spot Target", true};
      mk[1] = {"10:11", "exercise Time", true};
      return 2;
    case BARRIER:
      mk[0] = {"1:14", "Limit", false};
      mk[1] = {"15:16", "Spot Target", true};
      mk[2] = {"17:18", "exercise Time", true};
      return 3;
    case DOUBLE_BARRIER:
      mk[0] = {"1:14", "LowerLimit", false};
      mk[1] = {"1:15", "UpperLimit", false};
      mk[2] = {"16:17", "Spot Target", true};
      mk[3] = {"18:19", "exercise Time", true};
      return 4;
    case PATH_DEP:
      mk[0] = {"11:12", "Spot Target", true};
      mk[1] = {"13:14", "exercise Time", true};
      return 2;
    case TWO_ASSET:
      mk[0] = {"11:12", "Spot Target", true};
      mk[1] = {"15:16", "exercise Time", true};
      return 2;
    case HEDGE:
      mk[0] = {hedge_tex[t], "Hedge times", true};
      return 1;
    default:
      return 0;
  }
}

std::string stock_title(Layout l, int t, bool breached) {
  // The returned text ends with a closing quote and a newline; screen_script relies on that last
  // character when it inserts a title suffix.
  const std::string first = l == TWO_ASSET ? "First Stock's" : "Stock's";
  return "set title \"" + first + " trajectory to obtain the " + PL_KIND[t] + " PL" +
         (breached ? " after having reached the limit." : ".") + "\"\n";
}

// One figure of the LaTeX script.
void figure(FILE *f, int number, const std::string &title, const char *ylabel,
            const std::string &plot) {
  // The output file has to be set before the plot command, since gnuplot draws into whichever
  // output is current at that moment.
  fprintf(f, "set output \"fig%d.tex\"\n", number);
  fputs(title.c_str(), f);
  fprintf(f, "set ylabel \"%s\"\n", ylabel);
  fputs(plot.c_str(), f);
}

void latex_script(FILE *f, Layout l) {
  const char *out = QUORVEL_OUT;
  const std::string b23 = blanks(23);
  const std::string pl_title = "set title \"PL's trajectory.\"\n";
  Marker mk[4];
  fprintf(f, "set xlabel \"Time\"\n");
  // These layouts put three figures on a report page instead of two, so each is made lower; the
  // full size is set again at the end.
  if (l == PATH_DEP || l == TWO_ASSET) fprintf(f, "set size 1.,.7\n");
  for (int t = 0; t < 3; t++) {
    const int nmk = layout_markers(l, t, mk);
    const std::string first_sep = l == TWO_ASSET ? " , " : " ," + b23;
    const std::string stock = stock_plot(out, 2 + t, first_sep, "," + b23, mk, nmk);
    switch (l) {
      case STANDARD:
      case BARRIER:
      case DOUBLE_BARRIER:
        figure(f, 2 * t, stock_title(l, t, false), "Stock", stock);
        figure(f, 2 * t + 1, pl_title, "PL", series_plot(out, 5 + t));
        break;
      case PATH_DEP:
        // Numbers follow the order on the report page, not the order of writing: for t = 1 the
        // stock is fig3, the middle series fig4 and the PL fig5.
        figure(f, 3 * t, stock_title(l, t, false), "Stock", stock);
        figure(f, 3 * t + 2, pl_title, "PL", series_plot(out, 5 + t));
        figure(f, 3 * t + 1, "set title \"PathDep's trajectory.\"\n", "PathDep",
               series_plot(out, 8 + t));
        break;
      case TWO_ASSET: {
        const Marker second[1] = {{"13:14", "Spot Target", true}};
        figure(f, 3 * t, stock_title(l, t, false), "Stock1", stock);
        figure(f, 3 * t + 2, pl_title, "PL", series_plot(out, 5 + t));
        figure(f, 3 * t + 1, "set title \"Second Stock's trajectory.\"\n", "Stock2",
               stock_plot(out, 8 + t, ", ", ", ", second, 1));
        break;
      }
      case HEDGE:
        figure(f, 3 * t, stock_title(l, t, false), "Stock", stock);
        figure(f, 3 * t + 1, pl_title, "PL", series_plot(out, 5 + t));
        figure(f, 3 * t + 2, "set title \"Delta's trajectory.\"\n", "Delta",
               series_plot(out, 8 + t));
        break;
      default:
        break;
    }
  }
  // The paths that reached the limit sit in columns 8 to 10 for the stock and 11 to 13 for the PL.
  // Their figures continue after fig0 to fig5: t = 2 writes fig10 and fig11, the last pair the
  // report includes for these layouts.
  if (l == BARRIER || l == DOUBLE_BARRIER) {
    for (int t = 0; t < 3; t++) {
      const int nmk = layout_markers(l, t, mk);
      figure(f, 6 + 2 * t, stock_title(l, t, true), "Stock",
             stock_plot(out, 8 + t, " ," + b23, "," + b23, mk, nmk));
      figure(f, 7 + 2 * t, pl_title, "PL", series_plot(out, 11 + t));
    }
  }
  if (l == PATH_DEP || l == TWO_ASSET) fprintf(f, "set size 1.,1.\n");
}

const char *pause_after(Layout l, int page, int pages) {
  static const char *const names[] = {"PLmax", "PLmean", "PLminbreached", "PLmaxbreached",
                                      "PLmeanbreached"};
  (void)l;
  // Names the page that comes next, not the current one: page 0 announces PLmax, page 2 of 6
  // announces PLminbreached, and the last page announces EXIT.
  return page == pages - 1 ? "EXIT" : names[page];
}

void screen_script(FILE *f, Layout l) {
  const char *out = QUORVEL_OUT;
  const bool barrier = l == BARRIER || l == DOUBLE_BARRIER;
  const int pages = barrier ? 6 : 3;
  // The barrier layout shares the figure script's spacing; the others use 25 blanks.
  const std::string b = blanks(l == BARRIER ? 23 : 25);
  const char *pl_title = "set title \"PL's trajectory.\"\n";
  Marker mk[4];
  if (l == PATH_DEP || l == TWO_ASSET) {
    for (int t = 0; t < pages; t++) {
      // The first page lowers its titles by one character (offset form of current gnuplot).
      const char *suffix = l == TWO_ASSET && t == 0 ? " offset 0,-1" : "";
      int nmk = layout_markers(l, t, mk);
      std::string title = stock_title(l, t, false);
      // Inserting before the last character puts the suffix after the closing quote but still
      // ahead of the newline, so it stays part of the set title command.
      title.insert(title.size() - 1, suffix);
      // Without an argument this clears the label left by the page before, so that only the bottom
      // graph shows "Time".
      fprintf(f, "set xlabel\n");
      fprintf(f, "set multiplot\n");
      // Three graphs of height .4 start at .6, .3 and 0, so neighbours overlap by .1 of the page.
      fprintf(f, "set size 1.,.4\nset origin 0.,.6\n");
      fputs(title.c_str(), f);
      fprintf(f, "set ylabel \"%s\"\n", l == TWO_ASSET ? "Stock1" : "Stock");
      fputs(stock_plot(out, 2 + t, " ," + b, "," + b, mk, nmk).c_str(), f);
      fprintf(f, "set size 1.,.4\nset origin 0.,.3\n");
      if (l == PATH_DEP) {
        fprintf(f, "set title \"PathDep's trajectory.\"\n");
        fprintf(f, "set ylabel \"PathDep\"\n");
        fputs(series_plot(out, 8 + t).c_str(), f);
      } else {
        const Marker second[1] = {{"13:14", "Spot Target", true}};
        fprintf(f, "set title \"Second Stock's trajectory.\"%s\n", suffix);
        fprintf(f, "set ylabel \"Stock2\"\n");
        fputs(stock_plot(out, 8 + t, " , ", ", ", second, 1).c_str(), f);
      }
      fprintf(f, "set xlabel \"Time\" offset +2\n");
      fprintf(f, "set size 1.,.4\nset origin 0.,0.\n");
      fprintf(f, "set title \"PL's trajectory.\"%s\n", suffix);
      fprintf(f, "set ylabel \"PL\"\n");
      fputs(series_plot(out, 5 + t).c_str(), f);
      // The page must be closed before the pause, which then holds the finished page until the
      // user presses Return.
      fprintf(f, "set nomultiplot\n");
      fprintf(f, "set xlabel\n");
      fprintf(f, "pause -1 \"NEXT : %s\"\n", pause_after(l, t, pages));
    }
    return;
  }
  static const char *const hedge_screen[3] = {"8:9", "10:11", "12:13"};
  fprintf(f, "set xlabel \"Time\"\n");
  for (int page = 0; page < pages; page++) {
    // Pages 3 to 5 repeat the three PL kinds for the breached paths. Page 4 gives t = 1 and
    // breached, hence stock column 9 and PL column 12.
    const int t = page % 3;
    const bool breached = page >= 3;
    int nmk = layout_markers(l, t, mk);
    if (l == HEDGE) mk[0].cols = hedge_screen[t];
    // Size and origin are set back to the full page first, because the previous page left them on
    // its lower half.
    fprintf(f, "set size 1.,1.\nset origin 0.,0.\nset multiplot\n");
    fprintf(f, "set size 1.,.5\nset origin 0.,.5\n");
    fputs(stock_title(l, t, breached).c_str(), f);
    fprintf(f, "set ylabel \"Stock\"\n");
    fputs(stock_plot(out, (breached ? 8 : 2) + t, " ," + b, "," + b, mk, nmk).c_str(), f);
    fprintf(f, "set size 1.,.5\nset origin 0.,0.\n");
    fputs(pl_title, f);
    fprintf(f, "set ylabel \"PL\"\n");
    fputs(series_plot(out, (breached ? 11 : 5) + t).c_str(), f);
    fprintf(f, "set nomultiplot\n");
    fprintf(f, "pause -1 \"NEXT : %s\"\n", pause_after(l, page, pages));
  }
}

void report_figures(FILE *f, int kind) {
  if (kind == 0 || kind == 1 || kind == 2) {
    // Each page holds two figures, so 3 pages use fig0 to fig5 and 6 pages use fig0 to fig11,
    // matching what latex_script writes.
    const int pairs = kind == 0 ? 3 : 6;
    for (int k = 0; k < pairs; k++) {
      if (k > 0) fprintf(f, "\\newpage\n");
      fprintf(f, "\\input{fig%d.tex}\n\\\\\n", 2 * k);
      fprintf(f, "\\vspace{2.5cm}\n");
      fprintf(f, "\\input{fig%d.tex}\n", 2 * k + 1);
    }
  } else if (kind == 4 || kind == 5 || kind == 6) {
    const char *v = kind == 4 ? "\\vspace{1.5cm}\n" : "\\vspace{2.5cm}\n";
    for (int k = 0; k < 3; k++) {
      if (k > 0) fprintf(f, "\\newpage\n");
      fprintf(f, "\\input{fig%d.tex}\n\\\\\n", 3 * k);
      fputs(v, f);
      fprintf(f, "\\input{fig%d.tex}\n\\\\\n", 3 * k + 1);
      fputs(v, f);
      fprintf(f, "\\input{fig%d.tex}\n", 3 * k + 2);
    }
  }
}

}  // namespace

int BuildGnuStuffTest(Model *m, Option *o, Pricing *pr, PricingMethod *met, DynamicTest *t) {
  // The method may be null, since it only supplies a name; the other records are read directly and
  // are required.
  if (m == nullptr || o == nullptr || pr == nullptr || t == nullptr) return 1;
  const int kind = test_kind(o, met, t);
  const Layout layout = layout_of(kind);
  FILE *fplt = fopen(GNUPLOT_FILE_PLT, "w");
  if (fplt == nullptr) {
    Fprintf(0, "Unable to create the Gnutofile file\n");
    return 1;
  }
  begin_gnu(fplt);
  // LaTeX picture-environment figures (the terminal current gnuplot offers).
  fprintf(fplt, "set terminal pict2e \n");
  fprintf(fplt, "set size 1.,1.\nset origin 0.,0.\n");
  if (layout == NO_LAYOUT) {
    // Such a test has no graph layout: the session ends without plots, which
    // is not a failure of the run.
    fclose(fplt);
    printf("wrong type of graph\n");
    return 0;
  }
  latex_script(fplt, layout);
  fclose(fplt);

  FILE *tex = fopen(GNU_TEX, "w");
  if (tex == nullptr) {
    Fprintf(0, "Unable to create the Gnutex file\n");
    return 1;
  }
  const std::string met_name = met != nullptr ? text(met->Name) : "";
  // In the format each doubled percent sign prints one, so these are LaTeX comment lines: the
  // path, method and pricing lines start with two signs, the test name line with three.
  fprintf(tex, "%%Test\n");
  fprintf(tex, "%%%%%s%s\n", "../Src/",
          lower("mod/" + std::string(m->ID) + "/" + pr->ID + "/").c_str());
  fprintf(tex, "%%%%%s\n", lower(met_name).c_str());
  fprintf(tex, "%%%%%s\n", lower(std::string(pr->ID) + "/").c_str());
  fprintf(tex, "%%%%%%%s\n", lower(text(t->Name)).c_str());
  begin_tex_file(tex);

  // The titles file is optional here: if it cannot be opened, its writes are skipped and the
  // return value is unaffected.
  FILE *titles = fopen(TITLES_TEX, "w");
  if (titles != nullptr) {
    fprintf(titles, "\\begin{alltt}\n");
    fprintf(titles, "\\textcolor{darkblue}{Model:}\\href{%s}{%s}\n",
            lower("../" + std::string(m->ID) + "_doc.pdf").c_str(), text(m->Name).c_str());
    fprintf(titles, "\\textcolor{darkblue}{Option:}\\href{%s}{%s}\n",
            lower("../../../opt/" + std::string(o->ID) + "/" + text(o->Name) + "_doc.pdf").c_str(),
            text(o->Name).c_str());
    fprintf(titles, "\\textcolor{darkblue}{Pricing Method:}\\href{%s}{%s}\n",
            lower(met_name + "_doc.pdf").c_str(), met_name.c_str());
    fprintf(titles, "\\textcolor{darkblue}{Dynamic Test:}\\href{%s}{%s}\n",
            lower(text(t->Name) + "_doc.pdf").c_str(), text(t->Name).c_str());
  }
  // Reading back works only once the writing stream has been closed or flushed, which
  // quorvel_session_plots sees to before calling.
  FILE *res = fopen(QUORVEL_OUT, "r");
  if (res == nullptr) {
    Fprintf(0, "Unable to open the data file\n");
    if (titles != nullptr) fclose(titles);
    fclose(tex);
    return 1;
  }
  std::string line;
  for (int c = 0; c != EOF;) {
    line.clear();
    while ((c = fgetc(res)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A file ending in a newline leaves an empty string at EOF, which must not become an extra
    // blank title line. A last line without a newline is still handled, after which the loop
    // condition stops.
    if (c == EOF && line.empty()) break;
    if (titles == nullptr) continue;
    // Blank lines are kept. Of the rest, only those with a single leading # and a colon are
    // copied, without the #: "#Spot:100" becomes "Spot:100", while "##Spot:100", "#Spot" and plain
    // data rows are dropped.
    if (line.empty())
      fprintf(titles, "\n");
    else if (line[0] == '#' && (line.size() < 2 || line[1] != '#') &&
             line.find(':', 1) != std::string::npos)
      fprintf(titles, "%s\n", line.c_str() + 1);
  }
  fclose(res);
  if (titles != nullptr) {
    fprintf(titles, "\\end{alltt}\n");
    fclose(titles);
  }
  fprintf(tex, "\\input{%s}\n", TITLES_TEX);
  fprintf(tex, "\\newpage\n");
  report_figures(tex, kind);
  end_tex_file(tex);
  fclose(tex);

  // A failure here returns 1 although the figure script and the report are already complete on
  // disk.
  FILE *scr = fopen(GNUPLOT_SCREEN_PLT, "w");
  if (scr == nullptr) {
    Fprintf(0, "Unable to create the Gnutoscreen file\n");
    return 1;
  }
  begin_gnu(scr);
  screen_script(scr, layout);
  fclose(scr);
  return 0;
}

int quorvel_session_plots(Planning *p, Model *m, Option *o, Pricing *pr, PricingMethod **methods,
                          DynamicTest *t) {
  // Closing flushes the buffered results so the plot code can read them from disk. The pointer is
  // cleared so that the session's later cleanup does not close the stream twice; this happens even
  // when nothing is plotted.
  if (out_stream != nullptr) {
    fclose(out_stream);
    out_stream = nullptr;
  }
  if (p == nullptr || m == nullptr || o == nullptr || pr == nullptr) return 0;
  // MethodIndex must index the methods array passed in, which the caller fills in run order. An
  // index out of range gives a null method, which the test plots accept.
  if (p->ActionType == 't' && t != nullptr)
    return BuildGnuStuffTest(
        m, o, pr,
        methods != nullptr && p->MethodIndex >= 0 && p->MethodIndex <= QUORVEL_MAX_METHOD_INDEX
            ? methods[p->MethodIndex]
            : nullptr,
        t);
  // Price plots need at least one iterated parameter level and a first method; otherwise the
  // function returns 0, so having nothing to plot does not count as a failure.
  if (p->ActionType == 'p' && p->NbIter >= 1 && methods != nullptr && methods[0] != nullptr)
    return BuildGnuStuff(p, m, o, pr, methods);
  return 0;
}
