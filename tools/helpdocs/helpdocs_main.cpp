// quorvel-helpdocs: writes the help documents of every registered record
// into the help directory (the build runs it; `cmake --install` installs
// them with man/). Only the documents whose text changed are typeset again.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/var.h"
#include "tools/catalogue/accuracy.h"
#include "tools/helpdocs/help_documents.h"

namespace {

// Printed to standard output with status 0 for --help, and to standard error with status 2 when an
// argument is unknown, a value is lacking, or --man or --source is not given. The defaults for the
// accuracy table, the data directory and the job count are worked out in main, so a change there
// needs the same change in this text.
const char *const kUsage =
    "Usage: quorvel-helpdocs --man DIR --source DIR [options]\n"
    "Writes one PDF help document per model, option, option family, pricing method,\n"
    "dynamic test, the time settings and the two overviews, at the paths the program\n"
    "opens under the help directory DIR.\n"
    "\n"
    "  --man DIR        the help directory (<build>/man/pdf_html)\n"
    "  --source DIR     the source tree (the records' leading comments)\n"
    "  --accuracy FILE  the accuracy table (default: docs/accuracy.md of the source tree)\n"
    "  --data DIR       the data directory the defaults name (default: DIR/../../data)\n"
    "  --jobs N         LaTeX runs at the same time (default: the processors, at most 4)\n"
    "  --pdflatex PATH  the LaTeX program (default pdflatex)\n"
    "  --qpdf PATH      the PDF splitter (default qpdf)\n"
    "  --force          typeset every document, changed or not\n"
    "  --keep           keep the working folder\n"
    "  --list           list the documents (kind, path, records); write nothing\n"
    "  -h, --help       this text\n";

// The caller's buffer must hold QUORVEL_MAX_PATH bytes. A path of exactly that length is refused,
// because the terminating zero needs a byte too: with a limit of 8, seven characters fit and eight
// do not. The copy of size() + 1 bytes takes the zero along, and on refusal dst is left as it was.
bool copy_path(char *dst, const std::string &src) {
  if (src.size() >= static_cast<size_t>(QUORVEL_MAX_PATH)) return false;
  std::memcpy(dst, src.c_str(), src.size() + 1);
  return true;
}

}  // namespace

// Ends with 2 for unusable arguments, 1 when typesetting failed or the collection reported
// problems, and 0 otherwise.
int main(int argc, char **argv) {
  std::string man, source, accuracy, data;
  bool list = false;
  TypesetOptions options;
  // hardware_concurrency() may return 0 when the count is unknown, so the value is raised to 1
  // before it is capped: 0 gives 1 job, 2 gives 2 and 16 gives 4. A later --jobs replaces it
  // without the cap.
  options.jobs = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    // Captures i by reference, so taking a value also moves the loop past it; otherwise the value
    // would be read as the next option.
    auto value = [&](std::string *out) {
      if (i + 1 >= argc) {
        fprintf(stderr, "%s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      *out = argv[++i];
    };
    std::string jobs;
    if (a == "--man")
      value(&man);
    else if (a == "--source")
      value(&source);
    else if (a == "--accuracy")
      value(&accuracy);
    else if (a == "--data")
      value(&data);
    else if (a == "--pdflatex")
      value(&options.pdflatex);
    else if (a == "--qpdf")
      value(&options.qpdf);
    else if (a == "--jobs") {
      value(&jobs);
      options.jobs = std::atoi(jobs.c_str());
      // atoi gives 0 for text that does not start with a number, so "abc" is refused here together
      // with 0 and negative counts.
      if (options.jobs < 1) {
        fprintf(stderr, "--jobs needs a positive count\n");
        return 2;
      }
    } else if (a == "--force")
      options.force = true;
    else if (a == "--keep")
      options.keep = true;
    else if (a == "--list")
      list = true;
    else if (a == "-h" || a == "--help") {
      printf("%s", kUsage);
      return 0;
    } else {
      fprintf(stderr, "unknown argument %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (man.empty() || source.empty()) {
    fprintf(stderr, "%s", kUsage);
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(man, ec);
  // The help directory gets one resolved spelling after it is created. typeset_help_documents cuts
  // this directory off document paths by comparing characters, and it starts qpdf from a working
  // folder, where a relative target would name another place.
  man = fs::weakly_canonical(man, ec).string();
  // Needs the resolved man: /b/man/pdf_html gives /b/data, two levels up and then down into data.
  if (data.empty()) data = fs::weakly_canonical(fs::path(man) / ".." / ".." / "data", ec).string();
  if (accuracy.empty()) accuracy = source + "/docs/accuracy.md";
  // Both globals are filled before the Init calls and the collection, so code run from here on
  // finds them set. A path that does not fit stops the run instead of being cut short.
  if (!copy_path(quorvel_man_dir, man) || !copy_path(quorvel_data_dir, data)) {
    fprintf(stderr, "the help or data directory's path is too long\n");
    return 2;
  }
  InitErrorMsg();
  InitVar();

  const auto t0 = std::chrono::steady_clock::now();
  SourceIndex sources(source);
  // Declared outside the block that reads the file because in keeps its address; the table must
  // live until the documents are collected, as must sources.
  AccuracyTable table;
  HelpInputs in;
  in.sources = &sources;
  in.data_dir = data;
  {
    std::ifstream f(accuracy, std::ios::binary);
    if (f) {
      std::ostringstream s;
      s << f.rdbuf();
      std::vector<std::string> errors;
      // Lines the parser complains about are reported but change neither the exit status nor the
      // use of the table. A file that cannot be opened is no failure either: in.accuracy is then
      // not assigned.
      table = parse_accuracy_table(s.str(), &errors);
      for (const std::string &e : errors) fprintf(stderr, "%s: %s\n", accuracy.c_str(), e.c_str());
      in.accuracy = &table;
    } else {
      fprintf(stderr, "no accuracy table at %s: the method documents go without it\n",
              accuracy.c_str());
    }
  }
  std::vector<std::string> problems;
  // The vector must stay unchanged while typesetting runs, since the batches there hold pointers
  // to its elements. Problems found here do not stop the run; they only turn the final status into
  // 1.
  const std::vector<HelpDocument> docs = collect_help_documents(quorvel_assets, in, &problems);
  for (const std::string &p : problems) fprintf(stderr, "quorvel-helpdocs: %s\n", p.c_str());

  std::map<std::string, int> documents, records;
  for (const HelpDocument &d : docs) {
    documents[d.kind]++;
    records[d.kind] += static_cast<int>(d.records.size());
  }
  if (list) {
    for (const HelpDocument &d : docs) {
      printf("%s\t%s", d.kind.c_str(), d.path.c_str());
      for (const std::string &r : d.records) printf("\t%s", r.c_str());
      printf("\n");
    }
  }
  std::string counts;
  // Kinds come out in the map's sorted order, and the record count is added only where it differs
  // from the document count: 2 documents of kind a with 5 records and 3 of kind b with 3 records
  // give "2 a (5 records), 3 b".
  for (const auto &[kind, n] : documents) {
    counts += (counts.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
    if (records[kind] != n) counts += " (" + std::to_string(records[kind]) + " records)";
  }
  printf("Help documents: %zu (%s)\n", docs.size(), counts.c_str());
  // Listing ends here, after the totals, so no LaTeX run is started and the manifest is not
  // touched.
  if (list) return problems.empty() ? 0 : 1;

  options.man_dir = man;
  TypesetReport report;
  std::string error;
  const bool ok = typeset_help_documents(docs, options, &report, &error);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) {
    fprintf(stderr, "quorvel-helpdocs: %s", error.c_str());
    // work_dir is empty when the failure came before the working folder existed or after it was
    // removed, for instance when the manifest could not be replaced.
    if (!report.work_dir.empty())
      fprintf(stderr, "the working folder is kept: %s\n", report.work_dir.c_str());
    return 1;
  }
  // The page count covers only the documents typeset in this run; when nothing changed it reads 0
  // documents and 0 pages, with all of them under unchanged.
  printf("Typeset %d (%d pages), unchanged %d, removed %d, in %.1f s\n", report.typeset,
         report.pages, report.kept, report.removed, seconds);
  if (!report.work_dir.empty()) printf("Working folder kept: %s\n", report.work_dir.c_str());
  // Problems from the collection give status 1 even though the documents were written, so a build
  // that checks the status notices them.
  return problems.empty() ? 0 : 1;
}
