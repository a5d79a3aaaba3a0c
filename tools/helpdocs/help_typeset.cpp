// Typesetting of the help documents: the documents that changed since the
// last run are written as the pages of a few LaTeX files (one per job), each
// document starting on a page of its own; one pdflatex run per file, then
// qpdf splits each PDF into its pages, and each document's pages become its
// file. Programs are started with an argument vector, never through a shell.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/helpdocs/help_documents.h"

namespace fs = std::filesystem;

const char *const kHelpManifest = ".help-manifest";

namespace {

// The pages' layout; a change of it typesets every document again (it is
// part of each document's hash).
const char *const kPreamble =
    "\\documentclass[10pt,a4paper]{article}\n"
    "\\usepackage[T1]{fontenc}\n"
    "\\usepackage{mathptmx}\n"
    "\\usepackage{courier}\n"
    // The standard PDF fonts, which every viewer has, are not embedded: a
    // document of one or two pages then takes a few kilobytes instead of the
    // subsets of every font the whole run used.
    "\\pdfmapline{=ptmr8r Times-Roman \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=ptmb8r Times-Bold \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=ptmri8r Times-Italic \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=ptmbi8r Times-BoldItalic \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=pcrr8r Courier \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=pcrb8r Courier-Bold \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=pcrro8r Courier-Oblique \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=pcrbo8r Courier-BoldOblique \"TeXBase1Encoding ReEncodeFont\" <8r.enc}\n"
    "\\pdfmapline{=psyr Symbol}\n"
    "\\usepackage[margin=2cm]{geometry}\n"
    "\\usepackage{array}\n"
    "\\usepackage{longtable}\n"
    "\\setlength{\\parindent}{0pt}\n"
    "\\setlength{\\parskip}{0.5ex}\n"
    "\\setlength{\\LTpre}{0.5ex}\n"
    "\\setlength{\\LTpost}{0.5ex}\n"
    "\\renewcommand{\\arraystretch}{1.1}\n"
    "\\sloppy\n"
    // Table columns of a share of the line, set ragged right.
    "\\newcolumntype{L}[1]{>{\\raggedright\\arraybackslash}p{#1\\textwidth}}\n"
    "\\AtBeginDocument{\\raggedright}\n"
    "\\pagestyle{plain}\n"
    "\\pdfcompresslevel=9\n"
    // Each document starts on a new page numbered 1; the page counter's
    // value at that point (the previous document's page count plus one) is
    // written to pages.txt, which tells where each document's pages are.
    "\\newwrite\\pagelog\n"
    "\\immediate\\openout\\pagelog=pages.txt\n"
    "\\newcommand{\\startdocument}{\\clearpage\\immediate\\write\\pagelog{\\the\\value{page}}"
    "\\setcounter{page}{1}}\n";

std::uint64_t fnv1a(const std::string &text, std::uint64_t h = 1469598103934665603ULL) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string hex(std::uint64_t v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string document_hash(const HelpDocument &d) { return hex(fnv1a(d.body, fnv1a(kPreamble))); }

std::string relative_to(const std::string &path, const std::string &dir) {
  if (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/')
    return path.substr(dir.size() + 1);
  return path;
}

std::map<std::string, std::string> read_manifest(const std::string &file) {
  std::map<std::string, std::string> m;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) m[line.substr(tab + 1)] = line.substr(0, tab);
  }
  return m;
}

// A program started in dir with its output in dir/log_name.
pid_t start(const std::vector<std::string> &argv, const std::string &dir,
            const std::string &log_name) {
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int in = open("/dev/null", O_RDONLY);
  const int out = open((dir + "/" + log_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits for every program; "" when each ended with status 0, else what
// failed.
std::string wait_all(const std::vector<std::pair<pid_t, std::string>> &running) {
  std::string failed;
  for (const auto &[pid, what] : running) {
    int status = 0;
    if (pid < 0) {
      failed += what + ": cannot start\n";
      continue;
    }
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failed += what + (WIFEXITED(status) && WEXITSTATUS(status) == 127 ? ": program not found\n"
                                                                        : ": failed\n");
  }
  return failed;
}

std::string read_text(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The error lines of a LaTeX log ("! ..." and the two lines after each).
std::string latex_errors(const std::string &log_file) {
  std::istringstream in(read_text(log_file));
  std::string out;
  int after = 0, count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("! ", 0) == 0) {
      after = 3;
      if (++count > 5) break;
    }
    if (after > 0) {
      out += "    " + line + "\n";
      after--;
    }
  }
  return out;
}

// Moves a file, across file systems too.
bool move_file(const fs::path &from, const fs::path &to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::rename(from, to, ec);
  if (!ec) return true;
  ec.clear();
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::remove(from, ec);
  return true;
}

struct Batch {
  std::string dir;
  std::vector<const HelpDocument *> docs;
  std::vector<int> first_page, page_count;
};

}  // namespace

bool typeset_help_documents(const std::vector<HelpDocument> &docs, const TypesetOptions &options,
                            TypesetReport *report, std::string *error) {
  *report = TypesetReport{};
  report->documents = static_cast<int>(docs.size());
  const std::string man = options.man_dir;
  const std::string manifest_file = man + "/" + kHelpManifest;
  const std::map<std::string, std::string> old = read_manifest(manifest_file);

  // What changed.
  std::map<std::string, std::string> manifest;
  std::vector<const HelpDocument *> changed;
  for (const HelpDocument &d : docs) {
    const std::string rel = relative_to(d.path, man);
    const std::string h = document_hash(d);
    manifest[rel] = h;
    const auto o = old.find(rel);
    std::error_code ec;
    if (!options.force && o != old.end() && o->second == h && fs::is_regular_file(d.path, ec))
      report->kept++;
    else
      changed.push_back(&d);
  }

  if (!changed.empty()) {
    char dir_template[] = "/tmp/quorvel_help_XXXXXX";
    const char *work = mkdtemp(dir_template);
    if (work == nullptr) {
      *error = "cannot create a working folder under /tmp";
      return false;
    }
    // Batches of about equal text size, one per job.
    const int jobs = std::max(1, std::min<int>(options.jobs, static_cast<int>(changed.size())));
    size_t total = 0;
    for (const HelpDocument *d : changed) total += d->body.size();
    std::vector<Batch> batches(jobs);
    size_t acc = 0;
    for (const HelpDocument *d : changed) {
      const size_t b = std::min<size_t>(jobs - 1, acc * jobs / std::max<size_t>(total, 1));
      batches[b].docs.push_back(d);
      acc += d->body.size();
    }
    batches.erase(std::remove_if(batches.begin(), batches.end(),
                                 [](const Batch &b) { return b.docs.empty(); }),
                  batches.end());

    std::vector<std::pair<pid_t, std::string>> running;
    for (size_t i = 0; i < batches.size(); i++) {
      Batch &b = batches[i];
      b.dir = std::string(work) + "/" + std::to_string(i);
      fs::create_directories(b.dir);
      std::ofstream tex(b.dir + "/help.tex");
      tex << kPreamble << "\\begin{document}\n";
      for (const HelpDocument *d : b.docs) tex << "\\startdocument\n" << d->body << "\n";
      tex << "\\startdocument\n\\end{document}\n";
      tex.close();
      running.push_back({start({options.pdflatex, "-interaction=batchmode", "-halt-on-error",
                                "-no-shell-escape", "help.tex"},
                               b.dir, "pdflatex.out"),
                         options.pdflatex + " on " + b.dir + "/help.tex"});
    }
    std::string failed = wait_all(running);
    for (const Batch &b : batches) failed += latex_errors(b.dir + "/help.log");
    if (!failed.empty()) {
      *error = "LaTeX failed:\n" + failed;
      report->work_dir = work;
      return false;
    }

    // Where each document's pages are.
    for (Batch &b : batches) {
      std::istringstream in(read_text(b.dir + "/pages.txt"));
      std::vector<int> marks;
      for (int v; in >> v;) marks.push_back(v);
      if (marks.size() != b.docs.size() + 1) {
        *error = "the page log of " + b.dir + " does not hold one mark per document";
        report->work_dir = work;
        return false;
      }
      int page = 1;
      for (size_t k = 0; k < b.docs.size(); k++) {
        const int count = marks[k + 1] - 1;
        if (count < 1) {
          *error = "the document " + b.docs[k]->path + " has no page";
          report->work_dir = work;
          return false;
        }
        b.first_page.push_back(page);
        b.page_count.push_back(count);
        page += count;
      }
      report->pages += page - 1;
    }

    // One file per page, then each document's pages as its file.
    running.clear();
    for (const Batch &b : batches)
      running.push_back(
          {start({options.qpdf, "help.pdf", "--split-pages", "page.pdf"}, b.dir, "qpdf.out"),
           options.qpdf + " --split-pages on " + b.dir + "/help.pdf"});
    failed = wait_all(running);
    if (!failed.empty()) {
      *error = "splitting failed:\n" + failed;
      report->work_dir = work;
      return false;
    }
    std::vector<std::pair<pid_t, std::string>> joins;
    for (const Batch &b : batches) {
      // The split files by page number ("page-0007.pdf").
      std::map<int, fs::path> pages;
      for (const auto &e : fs::directory_iterator(b.dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("page-", 0) != 0 || e.path().extension() != ".pdf") continue;
        pages[std::atoi(name.c_str() + 5)] = e.path();
      }
      const int total_pages = b.first_page.back() + b.page_count.back() - 1;
      if (static_cast<int>(pages.size()) != total_pages) {
        *error = "the PDF of " + b.dir + " has " + std::to_string(pages.size()) + " pages, not " +
                 std::to_string(total_pages);
        report->work_dir = work;
        return false;
      }
      for (size_t k = 0; k < b.docs.size(); k++) {
        const std::string target = b.docs[k]->path;
        std::error_code ec;
        fs::create_directories(fs::path(target).parent_path(), ec);
        if (b.page_count[k] == 1) {
          if (!move_file(pages[b.first_page[k]], target)) {
            *error = "cannot write " + target;
            report->work_dir = work;
            return false;
          }
        } else {
          const std::string range = std::to_string(b.first_page[k]) + "-" +
                                    std::to_string(b.first_page[k] + b.page_count[k] - 1);
          joins.push_back(
              {start({options.qpdf, "--empty", "--pages", "help.pdf", range, "--", target}, b.dir,
                     "join-" + std::to_string(k) + ".out"),
               "pages " + range + " of " + b.dir + "/help.pdf into " + target});
          if (static_cast<int>(joins.size()) >= options.jobs) {
            failed += wait_all(joins);
            joins.clear();
          }
        }
        report->typeset++;
      }
    }
    failed += wait_all(joins);
    if (!failed.empty()) {
      *error = "joining pages failed:\n" + failed;
      report->work_dir = work;
      return false;
    }
    std::error_code ec;
    if (options.keep)
      report->work_dir = work;
    else
      fs::remove_all(work, ec);
  }

  // The documents no longer registered.
  for (const auto &[rel, h] : old) {
    (void)h;
    if (manifest.count(rel) != 0) continue;
    std::error_code ec;
    if (fs::remove(man + "/" + rel, ec)) report->removed++;
  }
  std::ofstream out(manifest_file + ".new");
  for (const auto &[rel, h] : manifest) out << h << "\t" << rel << "\n";
  out.close();
  std::error_code ec;
  fs::rename(manifest_file + ".new", manifest_file, ec);
  if (ec) {
    *error = "cannot write " + manifest_file;
    return false;
  }
  return true;
}
