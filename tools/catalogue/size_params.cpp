#include "tools/catalogue/size_params.h"

#include <cctype>
#include <cmath>
#include <fnmatch.h>

#include "common/var.h"

bool label_has_word(const std::string &label, std::initializer_list<const char *> words) {
  std::string l = " " + label + " ";
  for (char &c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char *w : words)
    if (l.find(w) != std::string::npos) return true;
  return false;
}

SizeParam size_param_of(const VAR &v) {
  SizeParam p;
  p.name = v.Vname != nullptr ? v.Vname : "";
  p.type = v.Vtype;
  switch (quorvel_storage_kind(v.Vtype)) {
    case QUORVEL_STORE_INT:
      p.integer = true;
      p.value = v.Vvalue.V_INT;
      break;
    case QUORVEL_STORE_LONG:
      p.integer = true;
      p.value = static_cast<double>(v.Vvalue.V_LONG);
      break;
    case QUORVEL_STORE_DOUBLE:
      p.value = v.Vvalue.V_DOUBLE;
      break;
    default:
      p.type = -1;  // not a number: never a size
  }
  return p;
}

namespace {

// Method parameters that count the product's monitoring dates: a term of the
// contract (the average or the extremum runs over these dates), not a size
// of the numerics. Moving one prices another option, so it is neither swept
// against the pair's reference nor raised; it still counts as an integer
// for the count sweep, which checks that absurd values are refused.
struct ContractTerm {
  const char *method;  // fnmatch pattern of the method's name
  const char *param;
};
constexpr ContractTerm kContractTerms[] = {
    // lookback by Fourier recursion over the monitoring dates
    {"FFT_*_Lookback*", "Number of discretization steps"},
    // Asian by backward convolution over the averaging dates
    {"AP_CernyKyriakou_*", "Number of discretization steps"},
    // Asian by a quadrature of the average's recursion over its dates
    {"AP_Asian_FMM_*", "Nb.of Monitoring Dates"},
    {"AP_FixedAsian_FusaiMeucci_*", "Nb.of Monitoring Dates"},
    // Asian by a recursive cosine expansion over the averaging dates
    {"AP_FourierCosine_CGMY_FixedAsian", "Mn"},
    // Asian by moment matching, and by dynamic programming in time, over the
    // averaging dates (the reference is the continuous average's)
    {"AP_FixedAsian_CarmonaDurlemann", "Nb of Monitoring Dates"},
    {"FD_FixedAsian_BenHameurBretonLecuyer", "TimeStepNumber"},
};

bool contract_term_of(const char *method, const std::string &param) {
  if (method == nullptr) return false;
  for (const ContractTerm &t : kContractTerms)
    if (param == t.param && fnmatch(t.method, method, 0) == 0) return true;
  return false;
}

}  // namespace

bool contract_term_param(const std::string &method, const std::string &param) {
  return contract_term_of(method.c_str(), param);
}

std::vector<SizeParam> method_size_params(const PricingMethod *method) {
  std::vector<SizeParam> out;
  for (int i = 0; i < QUORVEL_METHOD_NPAR && method->Par[i].Vtype != QUORVEL_NULLTYPE; i++) {
    SizeParam p = size_param_of(method->Par[i]);
    p.contract_term =
        p.type >= 0 && (contract_term_of(method->Name, p.name) || contract_term_label(p.name));
    out.push_back(p);
  }
  return out;
}

bool choice_parameter_type(int type) {
  return type == QUORVEL_BOOLTYPE || type == QUORVEL_PADETYPE || type == QUORVEL_ONETOTHREETYPE ||
         type == QUORVEL_ONEORTWOTYPE || type == QUORVEL_ENUMTYPE;
}

bool choice_parameter_label(const std::string &label) {
  return label_has_word(
      label, {"seed",    "generator",  "flag",    "type",   "choice",        "method", "scheme",
              "version", "case",       "model",   "kind",   "use ",          "greek",  "delta ",
              "option",  "antithetic", "control", "payoff", "exercise type", "degree", "order",
              "boolean", "compute",    "print",   "show",   "output"});
}

bool integer_count(const SizeParam &p) {
  return p.type >= 0 && p.integer && !p.contract_term && !choice_parameter_type(p.type) &&
         !choice_parameter_label(p.name);
}

// A count that is a term of the contract rather than a size of the
// numerics: the number of sampling dates of a discretely sampled variance
// swap defines the payoff (the realised variance of N returns), so moving
// it prices another product, not the same one more or less finely. Such a
// count is still tried at 0, -1 and the largest integer (it must be refused
// or priced), but is never judged against the default's reference.
bool contract_term_label(const std::string &label) {
  return label_has_word(label, {"sampling steps"});
}

bool size_count(const SizeParam &p) { return integer_count(p) && !contract_term_label(p.name); }

bool real_step(const SizeParam &p) {
  if (p.type < 0 || p.contract_term || p.integer || choice_parameter_type(p.type) || !(p.value > 0)) return false;
  if (label_has_word(
          p.name, {"tolerance", "precision", "accuracy", "error", "confidence", "epsilon", "eps ",
                   "threshold", "level", "barrier", "strike", "spot"}))
    return false;
  return label_has_word(
      p.name, {"step",   "space",    " dx",    " dt",   "delta x",  "delta t", "deltax",
               "deltat", "mesh",     "scale",  "range", "bound",    "width",   "truncation",
               " h ",    "discreti", "domain", "grid",  "interval", "length"});
}

bool sample_label(const std::string &label) {
  return label_has_word(label, {"iteration", "path", "simulation", "sample", "trajector"});
}

bool monte_carlo_method(const std::string &name) {
  return name.rfind("MC_", 0) == 0 || name.rfind("QMC_", 0) == 0 || name == "Monte_Carlo";
}

std::string samples_parameter_of(const std::vector<SizeParam> &params,
                                 const std::string &declared) {
  if (!declared.empty()) return declared;
  for (const SizeParam &q : params)
    if (integer_count(q) && sample_label(q.name)) return q.name;
  return "";
}

double raised_size(double from, int factor) {
  const double v = from * factor;
  if (factor <= 1) return from;
  const double r = std::round(from);
  const bool odd = std::fmod(std::fabs(r), 2.0) == 1.0;
  // A power of two times a power of two stays one; an odd size takes the
  // next odd value.
  return odd ? v + 1 : v;
}
