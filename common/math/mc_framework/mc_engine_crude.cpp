// The engine base, the crude estimator, finite-difference deltas and the
// engine factory.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_engine.h"

// Runs the plain estimators and builds engines for the rest of the framework. For each sample the
// mode draws a path and gives its payoff, and the payoff and its square go into running sums that
// are discounted once at the end. Deltas reuse the same path, moved up and down one asset at a
// time. The estimators dereference the mode's model and option, so the factory hands out an engine
// only after valid() holds.
MonteCarloBase::MonteCarloBase(KovaRng *rng_, const Param &P) : rng(rng_), fdStep(0.1) {
  P.extract("sample number", samples);
  P.extract("FD step", fdStep, true);
  P.extract("step size", stepSize, true);
}

template <class Mode>
MonteCarloCrude<Mode>::MonteCarloCrude(KovaRng *rng_, const Param &P)
    : MonteCarloBase(rng_, P), mode(P) {}

template <class Mode>
double MonteCarloCrude<Mode>::discount() const {
  return std::exp(-mode.model->r * mode.option->maturity);
}

template <class Mode>
void MonteCarloCrude<Mode>::print(bool withModel) const {
  const std::string stars(37, '*');
  std::cout << std::endl << stars << std::endl;
  mode.print(withModel);
  std::cout << " Number of Samples : " << samples << std::endl;
  std::cout << " step : " << stepSize << std::endl;
  std::cout << stars << std::endl << std::endl;
}

template <class Mode>
void MonteCarloCrude<Mode>::Price(double &price, double &error) {
  status = 0;
  double sum = 0.0, sum2 = 0.0;
  for (unsigned long i = 0; i < samples; ++i) {
    mode.path(rng);
    const double p = mode.payoff();
    sum += p;
    sum2 += p * p;
  }
  // The payoffs are summed undiscounted, so the second moment takes D squared. With D = 1 and
  // payoffs 0 and 2, price is 1 and error is sqrt((2 - 1)/2), about 0.707. With no samples both
  // results are 0/0, not a number.
  const double D = discount(), n = static_cast<double>(samples);
  price = D * sum / n;
  error = std::sqrt((D * D * sum2 / n - price * price) / n);
}

template <class Mode>
void MonteCarloCrude<Mode>::Price_evol(const char *file, double &price, double &error) {
  status = 0;
  FILE *out = nullptr;
  // A null file name is accepted: the pricing runs as usual and nothing is written.
  if (file != nullptr) {
    out = std::fopen(file, "w");
    if (out == nullptr) {
      std::perror("pb open file in MonteCarlo<Mode>::Price_evol");
      status = UNABLE_TO_OPEN_FILE;
      // This return comes before any draw, so the generator stream, price and error stay as they
      // were.
      return;
    }
  }
  double sum = 0.0, sum2 = 0.0;
  for (unsigned long i = 0; i < samples; ++i) {
    mode.path(rng);
    const double p = mode.payoff();
    sum += p;
    sum2 += p * p;
    // Payoffs 4, 0, 2 write the means 4, 2, 2.
    if (out != nullptr) std::fprintf(out, "%f\n", sum / static_cast<double>(i + 1));
  }
  if (out != nullptr) std::fclose(out);
  const double D = discount(), n = static_cast<double>(samples);
  price = D * sum / n;
  error = std::sqrt((D * D * sum2 / n - price * price) / n);
}

template <class Mode>
void MonteCarloCrude<Mode>::PriceDelta(double &price, double &error, KovaVect *delta,
                                       KovaVect *deltaError) {
  status = 0;
  BaseModel *model = mode.model;
  const int m = model->size;
  const double h = fdStep;
  kova_vect_resize(delta, m);
  kova_vect_resize(deltaError, m);
  kova_vect_set_all(delta, 0.0);
  kova_vect_set_all(deltaError, 0.0);
  double sum = 0.0, sum2 = 0.0;
  for (unsigned long i = 0; i < samples; ++i) {
    mode.path(rng);
    // The payoff for the price must be read before any shift touches the path.
    const double p = mode.payoff();
    sum += p;
    sum2 += p * p;
    for (int j = 0; j < m; ++j) {
      model->shiftPath(j, h);
      const double up = mode.payoff();
      // The path already stands at 1 + h, so this factor brings it to 1 - h: with h = 0.1, 1.1·(1
      // - 0.2/1.1) = 0.9.
      model->shiftPath(j, -2 * h / (1 + h));
      const double down = mode.payoff();
      // Undoes the net move of -h, so that the next asset and its differences start from the
      // unshifted path.
      model->unshiftPath(j, -h);
      const double d = up - down;
      delta->array[j] += d;
      deltaError->array[j] += d * d;
    }
  }
  const double D = discount(), n = static_cast<double>(samples);
  price = D * sum / n;
  error = std::sqrt((D * D * sum2 / n - price * price) / n);
  finalize_delta(delta, deltaError);
}

// Overwrites the sums with the results, so it must run exactly once for each set of sums. The
// difference spans 2h·S, hence the divisor: D = 1, n = 1, h = 0.1, S = 100 and a summed difference
// of 2 give a delta of 2/0.2/100 = 0.1.
template <class Mode>
void MonteCarloCrude<Mode>::finalize_delta(KovaVect *delta, KovaVect *deltaError) const {
  const double D = discount(), n = static_cast<double>(samples), h = fdStep;
  for (int j = 0; j < delta->size; ++j) {
    const double S = mode.model->spot->array[j];
    const double dj = D * delta->array[j] / (2 * n * h) / S;
    const double second = D * D * deltaError->array[j] / (4 * n * h * h) / (S * S);
    delta->array[j] = dj;
    deltaError->array[j] = std::sqrt((second - dj * dj) / n);
  }
}

// The header declares these instantiations extern, so the member definitions above reach other
// sources only through these lines. A new mode needs an entry in both places.
template class MonteCarloCrude<MonteCarloModeFull>;
template class MonteCarloCrude<MonteCarloModeReduced>;
template class MonteCarloCrude<MonteCarloModeReducedMultiLevel>;
template class MonteCarloCrude<MonteCarloJumpModeFull>;
template class MonteCarloCrude<MonteCarloJumpModeReduced>;

// ---- Factory -------------------------------------------------------------------

namespace {

template <class Engine>
MonteCarloBase *build_engine(KovaRng *rng, const Param &P) {
  Engine *engine = new Engine(rng, P);
  // Construction itself can raise the store's error flag, so it is checked only afterwards. An
  // error index already set is kept, and COMPUTATION_FAILED is used only when there is none.
  if (P.error() != 0 || !engine->valid()) {
    if (P.error() == 0) P.fail(COMPUTATION_FAILED);
    delete engine;
    return nullptr;
  }
  return engine;
}

}  // namespace

MonteCarloBase *CreateMonteCarlo(KovaRng *rng, const Param &P, bool reduced) {
  BaseModel *probe = instantiate_model(P);
  if (probe == nullptr) {
    std::cout << "No valid model found. Aborting..." << std::endl;
    if (P.error() == 0) P.fail(COMPUTATION_FAILED);
    return nullptr;
  }
  // The probe serves only to learn the kind of model; the engine's mode builds its own from the
  // same store, so the probe is deleted first.
  const bool jump = dynamic_cast<JumpModel *>(probe) != nullptr;
  delete probe;
  if (jump) {
    return reduced ? build_engine<MonteCarloJumpHelper<MonteCarloJumpModeReduced>>(rng, P)
                   : build_engine<MonteCarloJumpHelper<MonteCarloJumpModeFull>>(rng, P);
  }
  return reduced ? build_engine<MonteCarloHelper<MonteCarloModeReduced>>(rng, P)
                 : build_engine<MonteCarloHelper<MonteCarloModeFull>>(rng, P);
}
