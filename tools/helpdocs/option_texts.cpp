// What each option of the catalogue pays and what each option parameter
// means, as the help documents state them. The texts are kept here, in one
// place, rather than in the option sources: most option families are written
// by a generator as rows of one table, whose source has nothing to say about
// a single option.
//
// A payoff text starts with one sentence that says what the option pays (the
// family document lists it beside the option's name), then gives the payoff
// as a formula on a line of its own (after a '\n') and the exercise rule as
// prose (after a '\r'), the shape comment_paragraph typesets. Notation: S_t
// the spot at time t, T the maturity, K the strike, x^+ = max(x, 0), 1{A}
// one when A holds and zero otherwise.
#include <cstring>
#include <map>
#include <string>

#include "tools/helpdocs/help_documents.h"

namespace {

// Shared by the functions that compose a text from an option's name. The rows of kOptionTexts
// spell their exercise sentence out in full instead, so new wording here reaches the barrier and
// path-dependent texts but not the table. It has no trailing space because it closes the text it
// is added to.
const char *const kEuro = "European: exercised at the maturity T only.";
// Saying that t replaces T lets a payoff written once, with values at T, serve both exercise
// styles: (M_T - K)^+ is read as (M_t - K)^+ on exercise at t. This fits the lookback and Asian
// texts. The barrier functions do not use it, since there the right to exercise also depends on
// whether the barrier has been reached, and they write their own sentences.
const char *const kAmer =
    "American: the holder may exercise at any time t up to T and receives the payoff with the "
    "values at t in place of those at T.";

// Picks the exercise rule for the lookback and Asian texts. The result is a std::string, so more
// can be joined to it with +, as the Asian text does to say how far the average runs.
std::string exercise(bool american) { return american ? kAmer : kEuro; }

// The search is case-sensitive and may match anywhere in the name. The tags work because they do
// not turn up inside each other: "In" with its capital is not found in Parisian, and "Up" is not
// found in Down or Double. An absent tag is no error, it reads as false, and the callers give that
// a meaning: no Call is a put, no Amer is European.
bool has(const std::string &s, const char *part) { return s.find(part) != std::string::npos; }
// Given the start position 0, rfind can match at index 0 only, so a name with another beginning is
// rejected without a search through the rest. The same word later in the name does not count,
// which is what separates this test from has.
bool starts(const std::string &s, const char *head) { return s.rfind(head, 0) == 0; }

// ---- Single-barrier options: Parisian or not, call or put, down or up, out
// or in, European or American, all read from the option's name.
std::string single_barrier(const std::string &name, bool discrete) {
  // The whole wording follows from these flags and from discrete. A missing tag selects the
  // default: not Parisian, put, down, out, European. A name like ParisianCallUpInEuro sets
  // parisian, call, up and in and leaves american false. The name is not checked against a list,
  // so a new option of the family has to use the same tags to be described rightly.
  const bool parisian = starts(name, "Parisian"), call = has(name, "Call"), up = has(name, "Up"),
             in = has(name, "In"), american = has(name, "Amer");
  // Kept as a word of its own because it is needed twice: in the opening sentence, and again at
  // the end for an American knock-in, which turns into an American option of the same kind.
  const std::string kind = call ? "call" : "put";
  // Goes into both the opening sentence and the formula line, so the two cannot drift apart. With
  // K = 100 and S_T = 112 the call form gives 12 and the put form gives 0.
  const std::string pay = call ? "(S_T - K)^+" : "(K - S_T)^+";
  // The verb is in the third person so that the phrase fits after both openings used below, "only
  // if the spot" and "if the spot never". Touching the barrier counts as reaching it, in agreement
  // with the >= and <= of the knock-in condition.
  const std::string reach =
      up ? "rises to the barrier L or above" : "falls to the barrier L or below";
  // Condition under which a knock-out survives. The inequality is strict: for an up barrier L =
  // 120, a path whose highest spot is 119.99 meets it and a path that just touches 120 does not.
  const std::string never = up ? "max_{t <= T} S_t < L" : "min_{t <= T} S_t > L";
  // Condition under which a knock-in comes alive, the exact complement of the one above. An in and
  // an out option with the same K, L and T therefore add up to the plain payoff, rebates aside: if
  // the spot peaks at 125 over L = 120 and ends at 110 with K = 100, the in call pays 10 and the
  // out call pays 0. Changing one inequality without the other would break this.
  const std::string once = up ? "max_{t <= T} S_t >= L" : "min_{t <= T} S_t <= L";
  // Starts the opening sentence, which one of the two branches below completes. For
  // CallDownOutEuro the whole reads: A call down-and-out barrier option: it pays (S_T - K)^+ at T
  // if the spot never falls to the barrier L or below before T; once it does, the option is
  // knocked out.
  std::string s = std::string(parisian ? "A Parisian " : "A ") + kind + " " + (up ? "up" : "down") +
                  "-and-" + (in ? "in" : "out") + " barrier option: it pays " + pay + " at T ";
  // Each branch has to end the sentence with a full stop, because this part is also shown alone
  // beside the option's name. For a Parisian option the sentence refers forward to the definition
  // in the prose, since a mere touch of L does not trigger it; for the same reason the remark that
  // the option is then knocked out is left to the plain kind.
  if (in)
    s += "only if the spot " + reach + " before T" +
         (parisian ? " (in the Parisian sense below)." : ".");
  else
    s += "if the spot never " + reach + " before T" +
         (parisian ? " (in the Parisian sense below)."
                   : "; once it does, the option is knocked out.");
  // The indicator turns the condition into a factor, 1 on the paths that count and 0 on the
  // others. An up-and-in call gives (S_T - K)^+ 1{max_{t <= T} S_t >= L}, a down-and-out put gives
  // (K - S_T)^+ 1{min_{t <= T} S_t > L}.
  s += "\n" + pay + " 1{" + (in ? once : never) + "}";
  // What follows is a run of optional sentences. The middle ones end with a space and the exercise
  // rule, which comes last, does not, so the spacing is right whichever of them are skipped. A
  // sentence inserted between them needs its own trailing space.
  s += "\r";
  // The distinction changes what the option is worth: at discrete dates, a crossing that is undone
  // before the next date goes unseen. A Parisian option watched continuously gets no sentence
  // here, as the block that follows defines by elapsed time what counts. A discrete Parisian
  // option gets both sentences.
  if (discrete)
    s += "The barrier is watched at the Frequency equally spaced dates from the StartingDate to T, "
         "not continuously. ";
  else if (!parisian)
    s += "The barrier is watched continuously. ";
  // Parisian is tested before discrete, so a discrete Parisian option states only once that no
  // rebate is paid, and a rebate is described for the plain, continuously watched options alone.
  // The time must be uninterrupted: with D = 0.1, two stays of 0.06 and 0.08 beyond L with a
  // return in between exceed D in total but do not count, because the time starts afresh after the
  // return.
  if (parisian)
    s += std::string("Parisian: the barrier counts only once the spot has stayed ") +
         (up ? "above" : "below") +
         " L for an uninterrupted time of at least the Delay D (in years); a shorter excursion "
         "is forgotten. No rebate is paid. ";
  else if (discrete)
    s += "No rebate is paid. ";
  else
    s += std::string("When the option ") + (in ? "is never knocked in" : "is knocked out") +
         ", the rebate R is paid instead. ";
  // The cases differ in when there is something to exercise. A knock-in has no payoff to take
  // before the barrier is reached and is a plain American option afterwards; a knock-out is the
  // reverse, exercisable only while it is alive. Because the knock-in is tested first, the second
  // branch can stand for the American knock-out without naming it.
  if (american && in)
    s += "American: once the barrier is reached the option becomes an American " + kind +
         ", exercisable at any time up to T.";
  else if (american)
    s += "American: until the barrier is reached the holder may exercise at any time t up to T "
         "and receives the payoff with S_t in place of S_T.";
  else
    s += kEuro;
  // Whatever the flags, the text now holds one '\n' and one '\r', in that order, which is the
  // shape the rows of kOptionTexts have too. A caller need not know which way a text was made.
  return s;
}

// ---- Double-barrier options.
std::string double_barrier(const std::string &name) {
  // The two prefixes exclude each other, since both are looked for at the start of the name. Up
  // and down are not read, because both barriers are present. The other tags and their defaults
  // work as in single_barrier: a name like TwoDoubleStepPutOutEuro gives a two-step European put
  // of the knock-out kind.
  const bool parisian = starts(name, "Parisian"), two = starts(name, "TwoDoubleStep"),
             call = has(name, "Call"), in = has(name, "In"), american = has(name, "Amer");
  // Used again in the sentence on the American knock-in, which names the option it turns into.
  const std::string kind = call ? "call" : "put";
  // The corridor decides whether this amount is paid and never changes its size: with K = 100 and
  // S_T = 93 the put form gives 7, wherever L and U lie.
  const std::string pay = call ? "(S_T - K)^+" : "(K - S_T)^+";
  // The conversion to std::string is needed here: the nested conditional yields a plain pointer
  // and the next operand is a literal, and two of those cannot be added. Once the first operand is
  // a string, the rest of the chain appends to it. The pieces are ordered so that kind comes
  // before the knock-in or knock-out word, as in "A double-barrier put knock-out".
  std::string s = std::string(parisian ? "A Parisian "
                              : two    ? "A two-step "
                                       : "A ") +
                  "double-barrier " + kind + " " + (in ? "knock-in" : "knock-out") + ": it pays " +
                  pay + " at T " +
                  (in ? "only if the spot leaves the corridor between the lower barrier L and the "
                        "upper barrier U before T."
                      : "if the spot stays strictly between the lower barrier L and the upper "
                        "barrier U up to T.");
  // The two conditions are complements, with the barriers themselves belonging to the knock-in
  // side. With L = 80, U = 120 and K = 100, a spot that touches 120 once and ends at 110 makes the
  // knock-in call pay 10 and the knock-out call pay 0; had it peaked at 119 and stayed above 80,
  // the amounts would be the other way round.
  s += "\n" + pay +
       (in ? " 1{S_t <= L or S_t >= U for some t <= T}" : " 1{L < S_t < U for every t <= T}");
  // The prose starts here under the same spacing rule as in single_barrier. It has no sentence on
  // monitoring dates, because this function is given no flag for discrete watching.
  s += "\r";
  // Ties the symbols to the parameter names the user sees, as the names differ from those of a
  // one-step option. For example, with t1 = 0.5, a first corridor from 90 to 110 and a second from
  // 80 to 120, a spot of 115 is outside at time 0.3 but inside at time 0.7.
  if (two)
    s += "Two-step: the barriers are L1 and U1 (Lower Limit 1, Upper Limit 1) up to the date t1 "
         "(DateBetween0andMaturity), and L2 and U2 from t1 to T. ";
  // A text describes either the delay or the rebate, never both. The delay runs while the spot is
  // outside the corridor and a return inside ends that excursion, so with D = 0.1 a stay of 0.09
  // outside has no effect. The rebate goes to the holder whose option ends without its main
  // payoff: never activated for a knock-in, extinguished for a knock-out.
  if (parisian)
    s += "Parisian: leaving the corridor counts only once the spot has stayed outside it for an "
         "uninterrupted time of at least the Delay D (in years). No rebate is paid. ";
  else
    s += std::string("When the option ") + (in ? "is never knocked in" : "is knocked out") +
         ", the constant rebate R (Const Rebate) is paid instead; a rebate of 0 pays nothing. ";
  // The same three cases as for a single barrier, worded for a corridor. Leaving it gives birth to
  // the option in the first case and ends the right to exercise in the second, so the general
  // American sentence, which sets no condition on the path, would promise too much in both.
  if (american && in)
    s += "American: once the corridor is left the option becomes an American " + kind +
         ", exercisable at any time up to T.";
  else if (american)
    s += "American: while the spot stays in the corridor the holder may exercise at any time t "
         "up to T and receives the payoff with S_t in place of S_T.";
  else
    s += kEuro;
  // No family or option name is put into the text, here or in the other composing functions, so
  // the result can be placed beside a name without saying it twice.
  return s;
}

// ---- Path-dependent options on one asset.
std::string path_dependent(const std::string &name) {
  // Not every branch uses these flags: the cliquet needs none, the moving averages do not look at
  // american, and the options on the short rate look at call alone. The branches go from the
  // particular to the general and each one returns. A name that matches none of the tests is
  // described as an Asian option on the spot, so a new kind of option needs its own test ahead of
  // that point.
  const bool call = has(name, "Call"), american = has(name, "Amer"), fixed = has(name, "Fixed");
  // Compared in full, as this name has no variants. Worked case with Fl = 0, Cl = 0.08, Fg = 0.16,
  // Cg = 0.3 and three years: returns of 12%, -5% and 6% become 0.08, 0 and 0.06, their sum 0.14
  // lies under the global floor, and the option pays 0.16 per unit of notional. In both places the
  // cap is applied after the floor, so it would prevail if the two were ever set the wrong way
  // round.
  if (name == "Cliquet")
    return "A cliquet: the yearly returns of the spot, each floored and capped, are summed, and "
           "the sum, floored and capped again, is paid at the maturity n (Maturity(in years)), "
           "per unit of notional.\n"
           "min(Cg, max(Fg, sum_{i=1..n} min(Cl, max(Fl, S_i/S_{i-1} - 1))))\r"
           "Fl and Cl are the local floor and cap of each year's return, Fg and Cg the global "
           "floor and cap of their sum. European: paid at maturity only.";
  // These options are described as American whatever the rest of the name says, with exercise
  // limited to the monitoring dates. The general American sentence is not used, because it allows
  // any time up to T.
  if (starts(name, "MovingAverage")) {
    // The subscript is j and not T, since the payoff is taken at the monitoring date chosen for
    // exercise. In the floating form the average plays the part of the strike: with S_j = 105 and
    // A_j = 101 the floating call gives 4 and the floating put gives 0.
    const std::string pay =
        fixed ? (call ? "(A_j - K)^+" : "(K - A_j)^+") : (call ? "(S_j - A_j)^+" : "(A_j - S_j)^+");
    // Indices in numbers: with w = 10 and d = 5, exercise at j = 20 averages S_6 to S_15, ten
    // spots of which the last is five dates old. With d = 0 the spot at the exercise date is
    // itself averaged. For a small j the first index would fall before the first observation,
    // hence the closing remark that exercise needs a defined average.
    return std::string("An American ") + (fixed ? "fixed-strike " : "floating-strike ") +
           (call ? "call" : "put") +
           " on a moving average of the spot: exercised at a monitoring date t_j it pays " + pay +
           ", A_j the mean of the last Window spots observed Delay dates before t_j.\n"
           "A_j = (S_{j-d-w+1} + ... + S_{j-d}) / w,  payoff " +
           pay +
           "\rThe N monitoring dates (Nb Dates) are equally spaced up to T, the last at T; w is "
           "the Window and d the Delay, both counted in monitoring dates. Exercise is allowed at "
           "the monitoring dates where the average is defined.";
  }
  // The extremum m or M recorded before today enters the payoff, so an option already under way is
  // covered by the same formula as a new one. The four combinations of fixed and call each pair
  // one formula with one extremum.
  if (starts(name, "LookBack")) {
    // Two strings are filled because they land in different parts of the text: the words in the
    // opening sentence, the formula after the '\n'. Each branch has to set both, or the text would
    // have a gap.
    std::string pay, sentence;
    // A floating-strike call needs the lowest spot, since buying at the minimum is what makes it
    // worth most. The chain tests both floating cases first, so in the two branches that follow
    // the strike is known to be fixed.
    if (!fixed && call) {
      // There is no ^+ because the difference cannot be negative: the minimum runs up to T and so
      // includes S_T. With a recorded m = 90, a later low of 95 and S_T = 105, m_T is 90 and the
      // payoff is 15.
      pay = "S_T - m_T,  m_T = min(m, min_{t <= T} S_t)";
      // Speaks of the lowest spot seen, not the lowest until T from now, because the recorded
      // minimum counts as well.
      sentence = "the spot at T less the lowest spot seen";
    } else if (!fixed) {
      // Never negative either, as M_T is at least S_T. With a recorded M = 120, a later high of
      // 130 and S_T = 110, M_T is 130 and the put pays 20.
      pay = "M_T - S_T,  M_T = max(M, max_{t <= T} S_t)";
      // The order of the two terms is turned round compared with the call, so that the result is
      // again a gain for the holder.
      sentence = "the highest spot seen less the spot at T";
    } else if (call) {
      // Here the ^+ is needed, because the strike is a number set in advance that the maximum may
      // never reach. The final spot does not enter: with K = 100, M = 115 and a later high of 110,
      // the call pays 15 even if the spot ends at 95.
      pay = "(M_T - K)^+,  M_T = max(M, max_{t <= T} S_t)";
      // "Excess" carries the positive part in words, so the sentence needs no extra clause for the
      // case where nothing is paid.
      sentence = "the excess of the highest spot seen over the strike";
    } else {
      // Mirror image of the fixed-strike call, with the minimum and the signs exchanged. With K =
      // 100, a recorded m = 92 and a later low of 96, m_T is 92 and the put pays 8; if the spot
      // has never been under 100 it pays nothing.
      pay = "(K - m_T)^+,  m_T = min(m, min_{t <= T} S_t)";
      // The strike comes first in this sentence as in the formula, since it is the larger of the
      // two when the put pays.
      sentence = "the excess of the strike over the lowest spot seen";
    }
    // Mentions both Minimum and Maximum, although one option uses just one of them, so that a
    // single sentence serves all four. Because the payoff formulas are written at T, the American
    // rule added at the end also moves the end of the extremum: on exercise at t, M_T becomes M_t,
    // the highest spot seen up to t.
    return std::string("A lookback ") + (call ? "call" : "put") + " with a " +
           (fixed ? "fixed" : "floating") + " strike: it pays " + sentence + ".\n" + pay +
           "\rThe extremum runs from the running Minimum m or Maximum M already observed (a "
           "parameter of the option) and is watched continuously. " +
           exercise(american);
  }
  // Asian options.
  if (name.size() >= 5 && name.compare(name.size() - 5, 5, "EuroI") == 0)
    return std::string("An Asian ") + (call ? "call" : "put") + " on the short rate: it pays the " +
           (call ? "excess of" : "shortfall of") + " the average short rate over [t0, T] " +
           (call ? "over" : "below") + " the strike K, at T.\n" +
           (call ? "(A_T - K)^+" : "(K - A_T)^+") +
           ",  A_T = (1/(T - t0)) int_{t0}^{T} r_t dt\r"
           "t0 is the StartingDate; the Average is the average already observed from t0 to now. "
           "The strike is a rate (0.08 is 8%). " +
           std::string(kEuro);
  // Names ending in EuroI have returned by now with a text on the average short rate; what is left
  // pays on the average spot. The length test in front of that comparison matters: for a name of
  // fewer than five characters, name.size() - 5 would wrap round to a huge position and compare
  // would throw std::out_of_range.
  std::string pay, sentence;
  // Fixed sets the average against K, floating sets it against the spot at T, in which case K does
  // not appear in the text at all.
  if (fixed) {
    // The average stands where a plain option has the spot. With A_T = 104 and K = 100 the call
    // pays 4 and the put nothing, whatever the spot is at T.
    pay = call ? "(A_T - K)^+" : "(K - A_T)^+";
    // Written without "at T" because the average belongs to the whole period and not to its last
    // day.
    sentence = call ? "the excess of the average spot over the strike"
                    : "the excess of the strike over the average spot";
  } else {
    // The average replaces the strike, so the sides change with the kind: with A_T = 104 and S_T =
    // 101 the put pays 3 and the call nothing. The ^+ stays, unlike in the floating lookback, as
    // the last spot can lie on either side of the average.
    pay = call ? "(S_T - A_T)^+" : "(A_T - S_T)^+";
    // Names the spot at T explicitly, to keep it apart from the average of the same spot in the
    // same sentence.
    sentence = call ? "the excess of the spot at T over the average spot"
                    : "the excess of the average spot over the spot at T";
  }
  // Defines A_T right after the payoff, on the formula line, so all four combinations share one
  // definition. For an American option the general rule puts t in place of T, and the added
  // sentence applies this to the average too: on exercise at t it is (1/(t - t0)) times the
  // integral from t0 to t. That sentence begins with a space because the exercise rule ends
  // without one.
  return std::string("An Asian ") + (call ? "call" : "put") + " with a " +
         (fixed ? "fixed" : "floating") + " strike: it pays " + sentence + ".\n" + pay +
         ",  A_T = (1/(T - t0)) int_{t0}^{T} S_t dt\r"
         "The average is taken continuously from the StartingDate t0; the Average is the value "
         "already observed from t0 to now. " +
         exercise(american) + (american ? " The average then runs up to t." : "");
}

// ---- The options written one by one.
struct OptionText {
  // First half of the key. LIM, LIMDISC, DOUBLIM and PAD have no rows, and a row added for one of
  // them would have no effect, because option_payoff_text answers for those families before it
  // looks at the table.
  const char *family;
  // Second half of the key, spelled exactly as the caller passes it, suffixes such as _2d and _nd
  // included. The pair should be unique: the search stops at the first match, so a later row with
  // the same two names would never be shown.
  const char *option;
  // The text in final form, with its '\n' and '\r' already in place; nothing is added on the way
  // out. Its symbols must agree with those in meanings(): kappa in the Cap row is explained under
  // Cap Rate, so renaming one means changing both. A formula is best tried on numbers: the
  // butterfly with K1 = 90 and K2 = 110 pays 10 at S_T = 100, and 20 + 0 - 20 = 0 at S_T = 110.
  const char *pays;
};

// clang-format off
const OptionText kOptionTexts[] = {
    // STD
    {"STD", "CallEuro", "A call: it pays the excess of the spot over the strike at maturity.\n(S_T - K)^+\rEuropean: exercised at the maturity T only."},
    {"STD", "PutEuro", "A put: it pays the excess of the strike over the spot at maturity.\n(K - S_T)^+\rEuropean: exercised at the maturity T only."},
    {"STD", "CallSpreadEuro", "A call spread: a call struck at K1 held and a call struck at K2 > K1 sold, so the gain is capped at K2 - K1.\n(S_T - K1)^+ - (S_T - K2)^+\rEuropean: exercised at the maturity T only."},
    {"STD", "DigitEuro", "A digital (cash-or-nothing) call: it pays the fixed amount R (Rebate) when the spot ends at or above the strike.\nR 1{S_T >= K}\rEuropean: exercised at the maturity T only."},
    {"STD", "CallAmer", "An American call: it pays the excess of the spot over the strike when exercised.\n(S_t - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD", "PutAmer", "An American put: it pays the excess of the strike over the spot when exercised.\n(K - S_t)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD", "CallSpreadAmer", "An American call spread: a call struck at K1 held and a call struck at K2 > K1 sold, exercised together.\n(S_t - K1)^+ - (S_t - K2)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD", "DigitAmer", "An American digital call: it pays the fixed amount R (Rebate) when exercised with the spot at or above the strike.\nR 1{S_t >= K} at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T, so it pays R as soon as the spot first reaches K."},
    {"STD", "ButterflyEuro", "A butterfly: calls struck at K1 and K2 held and two calls struck at the middle strike sold; it pays most when the spot ends at the middle.\n(S_T - K1)^+ + (S_T - K2)^+ - 2 (S_T - (K1 + K2)/2)^+\rEuropean: exercised at the maturity T only."},
    // LIMDISC is composed with the single-barrier options.
    // STD2D, STD2Dg: S1 and S2 are the spots of the two assets.
    {"STD2D", "BestOfEuro", "A best-of call on two assets: it pays the larger of the two calls, each with its own strike.\n(max(S1_T - K1, S2_T - K2))^+\rEuropean: exercised at the maturity T only."},
    {"STD2D", "CallMaximumEuro", "A call on the maximum of two assets.\n(max(S1_T, S2_T) - K)^+\rEuropean: exercised at the maturity T only."},
    {"STD2D", "PutMinimumEuro", "A put on the minimum of two assets.\n(K - min(S1_T, S2_T))^+\rEuropean: exercised at the maturity T only."},
    {"STD2D", "ExchangeEuro", "An exchange option: the right to receive the first asset for a quantity a (Ratio) of the second.\n(S1_T - a S2_T)^+\rEuropean: exercised at the maturity T only."},
    {"STD2D", "BestOfAmer", "An American best-of call on two assets: it pays the larger of the two calls, each with its own strike, when exercised.\n(max(S1_t - K1, S2_t - K2))^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD2D", "CallMaximumAmer", "An American call on the maximum of two assets.\n(max(S1_t, S2_t) - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD2D", "PutMinimumAmer", "An American put on the minimum of two assets.\n(K - min(S1_t, S2_t))^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD2D", "ExchangeAmer", "An American exchange option: the right to receive the first asset for a quantity a (Ratio) of the second, at any time.\n(S1_t - a S2_t)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD2D", "CallBasketAmer_2d", "An American call on the equally weighted basket of two assets.\n((S1_t + S2_t)/2 - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD2D", "PutBasketAmer_2d", "An American put on the equally weighted basket of two assets.\n(K - (S1_t + S2_t)/2)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T."},
    {"STD2D", "CallBasketEuro_2d", "A call on the equally weighted basket of two assets.\n((S1_T + S2_T)/2 - K)^+\rEuropean: exercised at the maturity T only."},
    {"STD2D", "PutBasketEuro_2d", "A put on the equally weighted basket of two assets.\n(K - (S1_T + S2_T)/2)^+\rEuropean: exercised at the maturity T only."},
    {"STD2Dg", "CallSpread2dEuro", "A spread call on two commodities: it pays the excess of the spread of the first over the second above the strike.\n(S1_T - S2_T - K)^+\rEuropean: exercised at the maturity T only."},
    {"STD2Dg", "PutSpread2dEuro", "A spread put on two commodities: it pays the shortfall of the spread of the first over the second below the strike.\n(K - (S1_T - S2_T))^+\rEuropean: exercised at the maturity T only."},
    // STDND: d assets (the model's dimension, shown as Size), S^i_T the spot of asset i.
    {"STDND", "CallBasketEuro_nd", "A call on the equally weighted basket of the model's d assets.\n((1/d) sum_{i=1..d} S^i_T - K)^+\rEuropean: exercised at the maturity T only. The dimension d (Size) is the model's number of assets."},
    {"STDND", "PutBasketEuro_nd", "A put on the equally weighted basket of the model's d assets.\n(K - (1/d) sum_{i=1..d} S^i_T)^+\rEuropean: exercised at the maturity T only. The dimension d (Size) is the model's number of assets."},
    {"STDND", "CallBasketAmer_nd", "An American call on the equally weighted basket of the model's d assets.\n((1/d) sum_{i=1..d} S^i_t - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T. The dimension d (Size) is the model's number of assets."},
    {"STDND", "PutBasketAmer_nd", "An American put on the equally weighted basket of the model's d assets.\n(K - (1/d) sum_{i=1..d} S^i_t)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T. The dimension d (Size) is the model's number of assets."},
    {"STDND", "CallMaximumAmer_nd", "An American call on the maximum of the model's d assets.\n(max_i S^i_t - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T. The dimension d (Size) is the model's number of assets."},
    {"STDND", "CallMaximumEuro_nd", "A call on the maximum of the model's d assets.\n(max_i S^i_T - K)^+\rEuropean: exercised at the maturity T only. The dimension d (Size) is the model's number of assets."},
    {"STDND", "PutMinimumAmer_nd", "An American put on the minimum of the model's d assets.\n(K - min_i S^i_t)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T. The dimension d (Size) is the model's number of assets."},
    {"STDND", "CallMultiSpreadEuro_nd", "A spread call: the first asset against the sum of the others.\n(S^1_T - sum_{i=2..d} S^i_T - K)^+\rEuropean: exercised at the maturity T only. The dimension d (Size) is the model's number of assets."},
    {"STDND", "PutMultiSpreadEuro_nd", "A spread put: the first asset against the sum of the others.\n(K - (S^1_T - sum_{i=2..d} S^i_T))^+\rEuropean: exercised at the maturity T only. The dimension d (Size) is the model's number of assets."},
    {"STDND", "CallGeomAmer_nd", "An American call on the geometric mean of the model's d assets.\n((prod_{i=1..d} S^i_t)^(1/d) - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T. The dimension d (Size) is the model's number of assets."},
    {"STDND", "PutGeomAmer_nd", "An American put on the geometric mean of the model's d assets.\n(K - (prod_{i=1..d} S^i_t)^(1/d))^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T. The dimension d (Size) is the model's number of assets."},
    // STDNDr: the same payoffs seen from a counterparty that may default.
    {"STDNDr", "CVA_CallBasketEuro_nd", "The counterparty-risk adjustment of a call on the equally weighted basket of the model's d assets: the value lost when the seller defaults before T.\n((1/d) sum_{i=1..d} S^i_T - K)^+\rEuropean: exercised at the maturity T only; the default law comes from the model. The dimension d (Size) is the model's number of assets."},
    {"STDNDr", "CVA_PutBasketEuro_nd", "The counterparty-risk adjustment of a put on the equally weighted basket of the model's d assets: the value lost when the seller defaults before T.\n(K - (1/d) sum_{i=1..d} S^i_T)^+\rEuropean: exercised at the maturity T only; the default law comes from the model. The dimension d (Size) is the model's number of assets."},
    {"STDNDr", "CVA_CallBasketAmer_nd", "The counterparty-risk adjustment of an American call on the equally weighted basket of the model's d assets: the value lost when the seller defaults before the exercise.\n((1/d) sum_{i=1..d} S^i_t - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T; the default law comes from the model. The dimension d (Size) is the model's number of assets."},
    {"STDNDr", "CVA_PutBasketAmer_nd", "The counterparty-risk adjustment of an American put on the equally weighted basket of the model's d assets: the value lost when the seller defaults before the exercise.\n(K - (1/d) sum_{i=1..d} S^i_t)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T; the default law comes from the model. The dimension d (Size) is the model's number of assets."},
    {"STDNDr", "CVA_CallGeomAmer_nd", "The counterparty-risk adjustment of an American call on the geometric mean of the model's d assets: the value lost when the seller defaults before the exercise.\n((prod_{i=1..d} S^i_t)^(1/d) - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T; the default law comes from the model. The dimension d (Size) is the model's number of assets."},
    {"STDNDr", "CVA_PutGeomAmer_nd", "The counterparty-risk adjustment of an American put on the geometric mean of the model's d assets: the value lost when the seller defaults before the exercise.\n(K - (prod_{i=1..d} S^i_t)^(1/d))^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the maturity T; the default law comes from the model. The dimension d (Size) is the model's number of assets."},
    // STDNDc
    {"STDNDc", "CDO", "Tranches of a synthetic CDO on the model's pool of names: each tranche's protection seller pays the pool's default losses that fall between the tranche's attachment points and receives a spread on the tranche's remaining nominal.\nloss of tranche [a, b] = min((L_t - a)^+, b - a),  L_t the pool's loss fraction at t\rThe premium is paid the given number of times a year up to the maturity T; the price is the fair spread of each tranche, in basis points. The nominals are equal, or read from a data file."},
    {"STDNDc", "CDO_HEDGING", "Tranches of a synthetic CDO seen at a later date, after some defaults, for hedging: each tranche covers the pool's default losses between its attachment points in exchange for a spread on its remaining nominal.\nloss of tranche [a, b] = min((L_t - a)^+, b - a),  L_t the pool's loss fraction at t\rThe pricing starts at the current date with the given number of defaults already in the pool; the premium is paid the given number of times a year up to the maturity T. The nominals are equal."},
    // STDi: P(t, S) is the price at t of a zero-coupon bond paying 1 at S, N the nominal, delta the reset period.
    {"STDi", "ZeroCouponBond", "A zero-coupon bond: it pays the nominal N at the contract maturity S.\nN at S\rNothing is paid before S; its price is N P(0, S)."},
    {"STDi", "ZeroCouponCallBondEuro", "A call on a zero-coupon bond: at the option maturity T it pays the excess of the bond's price over the strike.\nN (P(T, S) - K)^+ at T,  S the contract maturity\rEuropean: exercised at the option maturity T only."},
    {"STDi", "ZeroCouponPutBondEuro", "A put on a zero-coupon bond: at the option maturity T it pays the excess of the strike over the bond's price.\nN (K - P(T, S))^+ at T,  S the contract maturity\rEuropean: exercised at the option maturity T only."},
    {"STDi", "ZeroCouponCallBondAmer", "An American call on a zero-coupon bond: it pays the excess of the bond's price over the strike when exercised.\nN (P(t, S) - K)^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the option maturity T."},
    {"STDi", "ZeroCouponPutBondAmer", "An American put on a zero-coupon bond: it pays the excess of the strike over the bond's price when exercised.\nN (K - P(t, S))^+ at the exercise date t <= T\rAmerican: the holder may exercise at any time t up to the option maturity T."},
    {"STDi", "CouponBearingCallEuro", "A call on a coupon-bearing bond: at the option maturity T it pays the excess of the bond's value over the strike.\n(B_T - K)^+,  B_T = N (sum_i c P(T, t_i) + P(T, S))\rThe bond pays the coupon c (Coupons) at the reset dates t_i, from the First Reset Date every Reset Period, and the nominal at the contract maturity S. European: exercised at the option maturity T only."},
    {"STDi", "Cap", "A cap: at the end of each reset period it pays the interest of the period's floating rate above the cap rate.\nN delta (L(t_{i-1}, t_i) - kappa)^+ at t_i,  kappa the Cap Rate\rL(t_{i-1}, t_i) is the simple rate of the period fixed at its start; the periods of length delta (Reset Period) run from the First Reset Date to the contract maturity. A sum of caplets, each exercised at its own date."},
    {"STDi", "Floor", "A floor: at the end of each reset period it pays the interest of the floor rate above the period's floating rate.\nN delta (kappa - L(t_{i-1}, t_i))^+ at t_i,  kappa the floor rate (Strike)\rL(t_{i-1}, t_i) is the simple rate of the period fixed at its start; the periods of length delta (Reset Period) run from the First Reset Date to the contract maturity. A sum of floorlets, each exercised at its own date."},
    {"STDi", "Caplet", "A caplet: one period of a cap, paying the interest of the period's floating rate above the caplet rate.\nN delta (L(T, T + delta) - kappa)^+ at T + delta,  kappa the Caplet Rate\rThe rate L(T, T + delta) is fixed at the option maturity T for the reset period delta; European: exercised at its fixing date only."},
    {"STDi", "PayerSwaption", "A payer swaption: the right at the option maturity T to enter a swap that pays the fixed rate K and receives the floating rate up to the contract maturity.\nN (sum_i delta P(T, t_i)) (R_swap(T) - K)^+ at T\rR_swap(T) is the swap rate at T of the swap with payment dates t_i every Reset Period delta from the First Reset Date to the contract maturity. European: exercised at T only."},
    {"STDi", "ReceiverSwaption", "A receiver swaption: the right at the option maturity T to enter a swap that receives the fixed rate K and pays the floating rate up to the contract maturity.\nN (sum_i delta P(T, t_i)) (K - R_swap(T))^+ at T\rR_swap(T) is the swap rate at T of the swap with payment dates t_i every Reset Period delta from the First Reset Date to the contract maturity. European: exercised at T only."},
    {"STDi", "PayerBermudanSwaption", "A Bermudan payer swaption: the right, at any of its exercise dates, to enter a swap that pays the fixed rate K and receives the floating rate up to the contract maturity.\nN (sum_{t_i > t} delta P(t, t_i)) (R_swap(t) - K)^+ at the exercise date t\rBermudan: the exercise dates are the reset dates from the option maturity T on, every Reset Period delta, before the contract maturity; the swap entered runs from t to the contract maturity."},
    {"STDi", "ReceiverBermudanSwaption", "A Bermudan receiver swaption: the right, at any of its exercise dates, to enter a swap that receives the fixed rate K and pays the floating rate up to the contract maturity.\nN (sum_{t_i > t} delta P(t, t_i)) (K - R_swap(t))^+ at the exercise date t\rBermudan: the exercise dates are the reset dates from the option maturity T on, every Reset Period delta, before the contract maturity; the swap entered runs from t to the contract maturity."},
    // STDf: I(t) is the inflation index.
    {"STDf", "InflationIndexedCap", "An inflation-indexed cap: at the end of each reset period it pays the period's inflation above the cap rate.\nN delta (I(t_i)/I(t_{i-1}) - 1 - kappa)^+ at t_i,  kappa the Cap Rate\rI(t) is the inflation index; the periods of length delta (Reset Period) run from the First Reset Date up to the contract maturity. Each period is exercised at its own date."},
    {"STDf", "InflationIndexedCaplet", "An inflation-indexed caplet: one period of an inflation-indexed cap, paying the period's inflation above the caplet rate.\nN delta (I(T + delta)/I(T) - 1 - kappa)^+ at T + delta,  kappa the Caplet Rate\rI(t) is the inflation index and delta the Reset Period. European: exercised at the end of its period only."},
    {"STDf", "YearOnYearInflationIndexedSwap", "A year-on-year inflation-indexed swap: at each reset date the year-on-year inflation of the index is exchanged against a fixed rate.\nN [delta_fl (I(t_i)/I(t_{i-1}) - 1) - delta_fx K] at t_i\rI(t) is the inflation index, K the fixed rate (Strike), delta_fx and delta_fl the year fractions of the fixed and floating legs; the reset dates run every Reset Period from the First Reset Date (half a year after the option maturity unless set) to the contract maturity."},
    // STDg
    {"STDg", "CallFuture", "A call on a futures contract: at the maturity T it pays the excess of the futures price over the strike.\n(F(T, T_F) - K)^+,  F(T, T_F) the price at T of the futures delivering at T_F (Future Maturity)\rEuropean: exercised at the maturity T only."},
    {"STDg", "PutFuture", "A put on a futures contract: at the maturity T it pays the excess of the strike over the futures price.\n(K - F(T, T_F))^+,  F(T, T_F) the price at T of the futures delivering at T_F (Future Maturity)\rEuropean: exercised at the maturity T only."},
    {"STDg", "Swing", "A swing option: the right to exercise a put on the spot several times up to the maturity, each exercise paying the put's payoff.\nsum_{k=1..n} (K - S_{tau_k})^+,  tau_1 < ... < tau_n <= T\rThe holder chooses up to n exercise dates (Nb of Put Exercise), any time up to T, two of them at least the Refracting Period apart."},
    // STDx
    {"STDx", "CallFX", "A call on a rate of exchange: at the maturity T it pays the excess of the rate over a strike set as a moneyness of the forward.\n(X_T - K)^+,  K = F_0 exp(0.1 Delta_n sqrt(T))\rX_T is the rate of exchange at T and F_0 its forward for T today. European: exercised at the maturity T only."},
    // STDt
    {"STDt", "OptimalExecution", "Optimal liquidation of a position: the position is sold over the horizon T, and the price is the expected proceeds of the best selling strategy.\nE[sum of the proceeds of the sales up to T]\rThe whole Initial Position must be sold by T; the market impact of the sales comes from the model."},
    // STDc
    {"STDc", "CreditDefaultSwap", "A credit default swap: the protection buyer pays a periodic premium until default or maturity, and receives the loss given default if the name defaults before T.\n(1 - R) 1{tau <= T} against s sum_i delta 1{tau > t_i}\rtau is the default time, R the Recovery, s the spread and t_i the Nb of Payements premium dates equally spaced up to the maturity T. The price is the fair spread s."},
    // STDr
    {"STDr", "VaRisk", "The value at risk of a holding of the underlying over the horizon T: the loss exceeded with probability 1 - alpha.\nVaR_alpha = inf {x : P(loss over [0, T] <= x) >= alpha}\rThe conditional tail expectation, the mean loss beyond the value at risk, comes with it. Alpha is the confidence level."},
    {"STDr", "CreditVaRisk", "The credit value at risk of a portfolio of loans: the loss from defaults exceeded with probability 1 - alpha.\nVaR_alpha = inf {x : P(default loss <= x) >= alpha}\rThe portfolio lends equal amounts to the Number of Borrowers, each defaulting with the Constant Probability of Default; alpha is the Confidence Level."},
    {"STDr", "CVA", "The credit valuation adjustment of a position: the expected loss on it when the counterparty defaults before the horizon T.\nCVA = E[(1 - R) 1{tau <= T} D(tau) V_tau^+]\rtau is the default time of the counterparty and R its recovery (both from the model), V_t the position's value at t and D the discount factor. The branching method MC_Branch_HLabordere prices this option by a toy equation instead, whose value is a pure number (see its document)."},
    {"STDr", "CVA_CallEuro", "The counterparty-risk adjustment of a call: the value lost when the seller of the call defaults before the maturity.\n(S_T - K)^+ as the call pays it, less the loss at default\rEuropean: exercised at the maturity T only; the default law and the recovery come from the model."},
    {"STDr", "CVA_PutEuro", "The counterparty-risk adjustment of a put: the value lost when the seller of the put defaults before the maturity.\n(K - S_T)^+ as the put pays it, less the loss at default\rEuropean: exercised at the maturity T only; the default law and the recovery come from the model."},
    {"STDr", "CVA_CallAmer", "The counterparty-risk adjustment of an American call: the value lost when the seller defaults before the exercise.\n(S_t - K)^+ at the exercise date t <= T, less the loss at default\rAmerican: the holder may exercise at any time t up to the maturity T; the default law and the recovery come from the model."},
    {"STDr", "CVA_PutAmer", "The counterparty-risk adjustment of an American put: the value lost when the seller defaults before the exercise.\n(K - S_t)^+ at the exercise date t <= T, less the loss at default\rAmerican: the holder may exercise at any time t up to the maturity T; the default law and the recovery come from the model."},
    // STDa: A_t is the policy account, invested in the underlying and charged a yearly fee.
    {"STDa", "EquityLinkedSurrenderEndowment", "An equity-linked endowment with a surrender right: at maturity it pays the account value, at least the guaranteed minimum; before, the policyholder may surrender and take the account less the surrender charge.\nmax(A_T, G_T) at T, or A_t (1 - charge(t)) on surrender at t < T\rThe account grows with the fund and the guarantee G_t at the MinimumGuaranteed rate from the Deemed Contribution (the Premium paid); the Initial Age and the mortality table decide who reaches maturity. American: surrender at any time up to T."},
    {"STDa", "Gap", "The gap risk of a portfolio insurance strategy rebalanced at n dates: the insurer pays the losses when the asset falls by more than the fraction 1 - a between two rebalancing dates.\nsum_{i=1..n} (a S_{t_{i-1}} - S_{t_i})^+ over the periods reached without such a fall\rn is the Number of Monitoring Dates up to T and a the Alpha. European: paid at the rebalancing dates."},
    {"STDa", "GLWB", "A guaranteed lifetime withdrawal benefit: the policyholder withdraws a fixed fraction of a guaranteed base every year for life, even after the account is exhausted.\nyearly payment = g x base,  paid while alive; the account A_t pays the fee\rThe base starts at the premium and may grow by a bonus in years without withdrawal and by a ratchet to the account value; withdrawals above the contractual rate bear the surrender charges. The price is the fair fee that makes the contract worth the premium."},
    {"STDa", "GMWB", "A guaranteed minimum withdrawal benefit: the policyholder may withdraw the premium back in yearly amounts, whatever the account does, and keeps what is left in the account at maturity.\nsum of the withdrawals up to T + A_T,  withdrawals at the contractual rate guaranteed\rWithdrawals beyond the contractual amount bear the surrender charges; at each withdrawal date the holder takes the withdrawal worth most. The price is the fair fee that makes the contract worth the premium."},
    {"STDa", "iCPPI", "Constant proportion portfolio insurance: the portfolio keeps m times its cushion above a floor in the risky asset, the rest in cash; the price is the value of the insurance of that floor.\nrisky exposure = m (V_t - F_t),  m the MultiplieriCPPi\rThe portfolio is rebalanced at the Number of Monitoring Dates up to T; the floor is the MinimumGuaranteed part of the Premium, possibly ratcheted up. European: settled at T."},
    {"STDa", "GMMB", "A guaranteed minimum maturity benefit: at maturity the policyholder gets at least the rolled-up guaranteed fraction of the premium.\nmax(A_T, G),  G = PremiumPercentuage x Premium x (1 + g)^T\rThe guarantee is a put on the account A_T struck at G (g the CompoundRollUpRate); the price is the fair fee that makes the guarantee worth the fees the account pays until T. European: paid at T."},
    {"STDa", "GMDB", "A guaranteed minimum death benefit: at death before maturity the beneficiary gets at least the rolled-up guaranteed fraction of the premium.\nmax(A_tau, G_tau) at the date of death tau <= T,  G_t = PremiumPercentuage x Premium x (1 + g)^t\rDeath comes with the constant ForceOfMortality; g is the CompoundRollUpRate. The price is the fair fee that makes the guarantee worth the fees the account pays while the policyholder lives."},
    {"STDa", "GMIB", "A guaranteed minimum income benefit: at maturity the rolled-up guaranteed fraction of the premium is converted at a guaranteed rate into a term-certain annuity, if that is worth more than the account.\nmax(A_T, a_T G),  G = PremiumPercentuage x Premium x (1 + g)^T\ra_T is the value at T of the term-certain annuity (TermCertainAnnuitiyMaturity) bought at the guaranteed rate; g is the CompoundRollUpRate. The price is the fair fee that makes the guarantee worth the fees the account pays until T."},
    // STDz
    {"STDz", "GMDB_RISK", "The risk of a guaranteed minimum death benefit for its insurer: the value at risk, at the Risk Level, of the insurer's loss on the guarantee.\nloss = max(G_tau - A_tau, 0) - fees received,  G_t = guaranteed fraction x premium x (1 + g)^t\rDeath comes with the model's mortality before the maturity T; the guarantee rolls up at g (Compound RollUp Rate) and the additional payout on earnings is capped at the Maximum additional payout."},
    {"STDz", "GMMB_RISK", "The risk of a guaranteed minimum maturity benefit for its insurer: the value at risk, at the Risk Level, of the insurer's loss on the guarantee.\nloss = max(G - A_T, 0) - fees received,  G = guaranteed fraction x premium\rThe guarantee is paid at the maturity T to a policyholder still alive; the fees are the Mortality & Expense Fee less the Margin Offset kept by the insurer."},
    // VOL: V_T is the realised variance over [0, T] (annualised), in volatility points when the strike is.
    {"VOL", "CallRealVarEuro", "A call on the realised variance: it pays the excess of the realised volatility over the strike, in volatility points.\n(sqrt(V_T) - K)^+,  V_T = (1/T) int_0^T sigma_t^2 dt\rThe strike is given in volatility terms (10 is 10%). European: paid at the maturity T."},
    {"VOL", "PutRealVarEuro", "A put on the realised variance: it pays the shortfall of the realised volatility below the strike, in volatility points.\n(K - sqrt(V_T))^+,  V_T = (1/T) int_0^T sigma_t^2 dt\rThe strike is given in volatility terms (10 is 10%). European: paid at the maturity T."},
    {"VOL", "CallVixEuro", "A call on the volatility index: it pays the excess of the index at maturity over the strike.\n(VIX_T - K)^+\rThe index is the 30-day implied volatility of the underlying at T, as a fraction (0.25 is 25%). European: paid at the maturity T."},
    {"VOL", "PutVixEuro", "A put on the volatility index: it pays the shortfall of the index at maturity below the strike.\n(K - VIX_T)^+\rThe index is the 30-day implied volatility of the underlying at T, as a fraction (0.25 is 25%). European: paid at the maturity T."},
    {"VOL", "VarianceSwap", "A variance swap: it pays the realised variance against the strike; the price is the fair strike, the one that makes the swap worth nothing.\nV_T - K^2,  V_T = (1/T) int_0^T sigma_t^2 dt\rThe strike is given in volatility terms (10 is 10%). Paid at the maturity T."},
    {"VOL", "CorrelationSwap", "A correlation swap: it pays the realised correlation of two assets against the strike.\nrho_T - K,  rho_T the realised correlation over [0, T]\rPaid at the maturity T."},
    {"VOL", "CallVolatilityEuro", "A call on the realised volatility: it pays the excess of the realised volatility over the strike.\n(sqrt(V_T) - K)^+,  V_T = (1/T) int_0^T sigma_t^2 dt\rThe strike is given in volatility terms (10 is 10%). European: paid at the maturity T."},
    {"VOL", "PutVolatilityEuro", "A put on the realised volatility: it pays the shortfall of the realised volatility below the strike.\n(K - sqrt(V_T))^+,  V_T = (1/T) int_0^T sigma_t^2 dt\rThe strike is given in volatility terms (10 is 10%). European: paid at the maturity T."},
    {"VOL", "VolatilitySwap", "A volatility swap: it pays the realised volatility against the strike; the price is the fair strike.\nsqrt(V_T) - K,  V_T = (1/T) int_0^T sigma_t^2 dt\rThe strike is given in volatility terms (10 is 10%). Paid at the maturity T."},
    {"VOL", "Timer", "A timer call: a call paid not at a fixed date but when the variance spent reaches the budget.\n(S_tau - K)^+ at tau = inf {t : int_0^t sigma_s^2 ds >= B}\rB is the Variance Budget; the option has no fixed maturity."},
    {"VOL", "VolatilityIndex", "The volatility index at a date: the 30-day implied volatility of the underlying, as the model gives it at the maturity T.\nVIX_T = sqrt(E[(1/tau) int_T^{T+tau} sigma_t^2 dt | F_T]),  tau 30 days\rNothing is exercised: the price is the index value."},
    // CALLABLE: convertible bonds, all dates in days.
    {"CALLABLE", "NoCall", "A convertible bond without issuer call: it pays coupons and the face value at maturity, and the holder may convert it into the share at any time or put it back.\nat maturity max(S_T, K); at any day the holder may take max(S_t, P)\rK is the face value (Strike), P the PutStrike; coupons at the Nominal Coupon Rate; at default the holder gets the Nominal Recovery. The maturity is in days."},
    {"CALLABLE", "StdCall", "A callable convertible bond: as the bond without call, and the issuer may call it back at the call price whenever the share is above the call barrier.\nholder's value between max(S_t, P) and, at a call, max(S_t, C)\rC is the Calltrike, P the PutStrike; the issuer may call when S_t >= the LowerBarrier. The maturity is in days."},
    {"CALLABLE", "PathDepCall", "A callable convertible bond with a path-dependent call: the issuer may call it back only once the share has stayed above the call barrier over a window of days.\nholder's value between max(S_t, P) and, at a call, max(S_t, C)\rThe call needs S above the LowerBarrier on each of the last Window (in days) days; C is the Calltrike, P the PutStrike. The maturity is in days."},
    {"CALLABLE", "HighlyPathDepCall", "A callable convertible bond with a strongly path-dependent call: the issuer may call it back only once the share has stayed above the call barrier on enough days of a period.\nholder's value between max(S_t, P) and, at a call, max(S_t, C)\rThe call needs S above the LowerBarrier on Window (in days) of the last Period (in days) days; C is the Calltrike, P the PutStrike. The maturity is in days."},
    {"CALLABLE", "IntermittentCall", "A convertible bond with an intermittent call: the issuer may call it back only while the share lies between two barriers.\nholder's value between max(S_t, P) and, at a call, max(S_t, C)\rThe call is allowed while LowerBarrier <= S_t <= UpperBarrier; C is the Calltrike, P the PutStrike. The maturity is in days."},
    // EXOi: the issuer may cancel the product at each payment date from the first exercise date.
    {"EXOi", "CallableCappedFloater", "A callable capped floater: each period it pays the floating rate plus a spread, capped, and the issuer may cancel it at its payment dates.\nN delta min(L(t_{i-1}, t_i) + s, c) at t_i\rs is the Spread Rate and c the Cap Rate; the periods of length delta (Reset Period) run to the Last Payment Date; the issuer may cancel from the First Exercise Date (Bermudan)."},
    {"EXOi", "CallableInverseFloater", "A callable inverse floater: each period it pays a rate that falls as the floating rate rises, within a floor and a cap, and the issuer may cancel it at its payment dates.\nN delta min(c, max(f, K - g L(t_{i-1}, t_i))) at t_i\rK is the Strike, g the Gearing, f the Floor Rate and c the Cap Rate; the periods of length delta (Reset Period) run to the Last Payment Date; the issuer may cancel from the First Exercise Date (Bermudan)."},
    {"EXOi", "CallableRangeAccrual", "A callable range accrual: each period it pays the fixed rate on the fraction of the time the floating rate stays within a range, and the issuer may cancel it at its payment dates.\nN delta r (days with a <= L_t <= b) / (days of the period) at t_i\rr is the Fixed Rate and [a, b] the Lower and Upper Range Bound; the periods of length delta (Reset Period) run to the Last Payment Date; the issuer may cancel from the First Exercise Date (Bermudan)."},
    {"EXOi", "CallableCMSSpread", "A callable CMS spread note: each period it pays the spread of two constant-maturity swap rates, geared and capped, and the issuer may cancel it at its payment dates.\nN delta min(c, max(0, g (CMS_1(t_{i-1}) - CMS_2(t_{i-1})))) at t_i\rCMS_1 and CMS_2 are the swap rates of the CMS1 and CMS2 Maturity, g the Gearing and c the Cap Rate; the periods of length delta (Reset Period) run to the Last Payment Date; the issuer may cancel from the First Exercise Date (Bermudan)."},
};
// clang-format on

// ---- Parameter meanings, by the name the option gives the parameter. An
// entry "FAMILY:Name" wins over "Name" for that family's options.
const std::map<std::string, std::string> &meanings() {
  static const std::map<std::string, std::string> m = {
      // Dates and times.
      {"Maturity",
       "the maturity T: the date the option expires (the last date of exercise), in years from "
       "now"},
      {"Maturity(in years)", "the maturity T, in years from now"},
      {"Maturity (in days)", "the maturity of the bond, in days from now"},
      {"Option Maturity",
       "the option maturity T: the date of exercise (or the first one), in years from now"},
      {"Contract Maturity", "the maturity S of the underlying bond or swap, in years from now"},
      {"Future Maturity", "the delivery date T_F of the futures contract, in years from now"},
      {"First Reset Date", "the first reset (fixing) date of the floating rate, in years from now"},
      {"Reset Period", "the length delta of each reset period, in years"},
      {"Nb of Reset", "the number of reset periods"},
      {"StartingDate",
       "the date t0 from which the average or the barrier is watched, in years from now"},
      {"FinalDate", "the date up to which the path is watched, in years from now"},
      {"DateBetween0andMaturity",
       "the date t1 at which the barriers change, in years, between 0 and the maturity"},
      {"First Exercise Date", "the first date at which the issuer may cancel, in years from now"},
      {"Last Payment Date", "the date of the last payment, in years from now"},
      {"Current date",
       "the date from which the tranches are priced, in years from the start of the CDO"},
      {"TermCertainAnnuitiyMaturity",
       "the length of the term-certain annuity bought at maturity, in years"},
      {"Period (in days)", "the period over which the call condition is counted, in days"},
      {"Window (in days)",
       "the number of days on which the share must be above the call barrier, in days"},
      // Strikes and levels.
      {"Strike", "the strike K, in the currency of the spot"},
      {"Strike 1", "the first strike K1, in the currency of the spot"},
      {"Strike 2", "the second strike K2, in the currency of the spot"},
      {"Strike in volatilty terms",
       "the strike K in volatility points (10 is a volatility of 10%)"},
      {"PutStrike",
       "the put price P at which the holder may sell the bond back, in the currency of the bond"},
      {"Calltrike",
       "the call price C at which the issuer may buy the bond back, in the currency of the bond"},
      {"Delta_n",
       "the moneyness of the strike: K = F_0 exp(0.1 Delta_n sqrt(T)), F_0 the forward rate of "
       "exchange; a pure number"},
      {"Ratio",
       "the quantity a of the second asset given for one unit of the first; a pure number"},
      {"Rebate",
       "the rebate R paid when the barrier condition fails (the amount the digital pays), in the "
       "currency of the spot"},
      {"Const Rebate",
       "the constant rebate R paid when the barrier condition fails, in the currency of the spot"},
      {"Limit", "the barrier level L, in the currency of the spot"},
      {"Lower Limit", "the lower barrier L, in the currency of the spot"},
      {"Upper Limit", "the upper barrier U, in the currency of the spot"},
      {"Lower Limit 1", "the lower barrier L1 up to the date t1, in the currency of the spot"},
      {"Lower Limit 2", "the lower barrier L2 from the date t1 on, in the currency of the spot"},
      {"Upper Limit 1", "the upper barrier U1 up to the date t1, in the currency of the spot"},
      {"Upper Limit 2", "the upper barrier U2 from the date t1 on, in the currency of the spot"},
      {"LowerBarrier",
       "the share price above which the issuer may call, in the currency of the share"},
      {"UpperBarrier",
       "the share price below which the issuer may call, in the currency of the share"},
      {"Delay", "the time D the spot must stay beyond the barrier before it counts, in years"},
      {"PAD:Delay",
       "the delay d between the last averaged spot and the exercise date, in monitoring dates"},
      {"ConstLim",
       "the flag of a constant barrier level; the barrier of these options is the constant Limit"},
      {"Frequency", "the number of monitoring dates of the barrier"},
      // Path-dependent records.
      {"Minimum",
       "the running minimum m: the lowest spot observed so far, in the currency of the spot"},
      {"Maximum",
       "the running maximum M: the highest spot observed so far, in the currency of the spot"},
      {"Average",
       "the average of the spot observed from the starting date to now, in the currency of the "
       "spot (0 when the averaging has not started)"},
      {"InitialValue", "the running value of the path quantity at the start"},
      {"Nb Dates", "the number N of equally spaced monitoring dates up to the maturity"},
      {"Window", "the number w of monitoring dates averaged"},
      {"Fg", "the global floor of the sum of the yearly returns, a fraction (0.16 is 16%)"},
      {"Cg", "the global cap of the sum of the yearly returns, a fraction"},
      {"Fl", "the local floor of each yearly return, a fraction"},
      {"Cl", "the local cap of each yearly return, a fraction (0.08 is 8%)"},
      // Rates and amounts.
      {"Nominal Value", "the nominal N of the product, in currency"},
      {"Cap Rate", "the cap rate kappa, a rate per year as a fraction (0.07 is 7%)"},
      {"Caplet Rate", "the caplet rate kappa, a rate per year as a fraction (0.05 is 5%)"},
      {"Floor Rate", "the floor rate of the coupon, a rate per year as a fraction"},
      {"Fixed Rate", "the fixed rate of the coupon, a rate per year as a fraction"},
      {"Spread Rate", "the spread added to the floating rate, a rate per year as a fraction"},
      {"Gearing", "the multiplier g of the floating rate or spread; a pure number"},
      {"Coupons",
       "the coupon rate c paid at each reset date, a fraction of the nominal per period"},
      {"Lower Range Bound",
       "the lower end a of the accrual range of the floating rate, as a fraction"},
      {"Upper Range Bound",
       "the upper end b of the accrual range of the floating rate, as a fraction"},
      {"CMS1 Maturity", "the maturity of the first constant-maturity swap rate, in years"},
      {"CMS2 Maturity", "the maturity of the second constant-maturity swap rate, in years"},
      {"Constant Fixed Leg Year Fraction",
       "the year fraction delta_fx of each fixed-leg payment, in years"},
      {"Constant Floating Leg Year Fraction",
       "the year fraction delta_fl of each floating-leg payment, in years"},
      {"STDi:Strike",
       "the strike K: a bond price per unit of nominal for bond options, a rate per year as a "
       "fraction for the floor and swaptions"},
      {"STDf:Strike",
       "the fixed rate K of the swap, a rate per year as a fraction (0.008 is 0.8%)"},
      {"PAD:Strike",
       "the strike K, in the currency of the spot (a rate as a fraction for an option on the short "
       "rate)"},
      {"VOL:Strike",
       "the strike K, in the units of the underlying: a fraction for the volatility index (0.25 is "
       "25%), a correlation for the correlation swap, a price for the timer call"},
      {"CALLABLE:Strike", "the face value K of the bond paid at maturity, in currency"},
      {"EXOi:Strike",
       "the rate K from which the inverse floater's coupon is taken, a rate per year as a "
       "fraction"},
      {"Nominal Coupon Rate", "the coupon of the bond, a percentage of its face value per year"},
      {"Nominal Recovery",
       "the fraction of the face value the holder recovers at default, a percentage"},
      {"Initial Position", "the number of shares held at the start and to be sold by the maturity"},
      {"Variance Budget",
       "the budget B of integrated variance spent by the timer option, in variance units (a "
       "volatility of 20% spends 0.04 a year)"},
      // Counts and choices.
      {"Nb of Put Exercise", "the number n of exercise rights"},
      {"Refracting Period", "the least time between two exercises, in years"},
      {"Nb of Payements", "the number of premium payments up to the maturity"},
      {"Number of coupon payments per year", "the number of premium payments per year"},
      {"Number of defaults at current date",
       "the number of names already defaulted at the current date"},
      {"Homogeneous Nominals",
       "whether all names of the pool have the same nominal, or the nominals are read from a data "
       "file"},
      {"Nominal data", "the data file of the names' nominals"},
      {"Tranches",
       "the attachment points of the tranches, fractions of the pool's nominal in increasing order "
       "from 0 to 1"},
      {"Number of Companies", "the number of names in the pool (from the model)"},
      {"Size", "the number d of assets (from the model)"},
      // Credit and risk.
      {"Recovery", "the recovery R: fraction of the notional recovered at default, in [0, 1]"},
      {"Alpha", "the confidence level alpha of the value at risk, a probability"},
      {"Confidence Level", "the confidence level alpha of the credit value at risk, a probability"},
      {"Number of Borrowers", "the number of borrowers of the loan portfolio"},
      {"Number of Creditors", "the number of names of the portfolio"},
      {"Constant Probability of Default",
       "the probability that each borrower defaults before the horizon, in [0, 1]"},
      {"Risk Level", "the level of the value at risk of the insurer's loss, a probability"},
      // Insurance.
      {"Deemed Contribution", "the sum on which the guarantee is computed, in currency"},
      {"Initial Age", "the age of the policyholder at the start, in years"},
      {"Premium", "the single premium paid into the account at the start, in currency"},
      {"MinimumGuaranteed",
       "the guaranteed minimum: a yearly rate for the endowment (0.02 is 2%), the floor as a "
       "percentage of the premium for the insurance strategy, the guaranteed annuity rate for the "
       "income benefit"},
      {"Number of Monitoring Dates",
       "the number of monitoring (rebalancing or withdrawal) dates up to the maturity"},
      {"STDa:Alpha",
       "the fraction a of the asset's value kept at a rebalancing date: a fall to below a times "
       "the previous value is a gap loss; a fraction"},
      {"Alpha_m", "the yearly management fee taken from the account, a fraction (0.01 is 1%)"},
      {"MultiplieriCPPi",
       "the multiplier m of the cushion invested in the risky asset; a pure number"},
      {"Ratchet",
       "1 when the guarantee is raised to the account value at the monitoring dates, 0 when it is "
       "not"},
      {"Ratchet at the Monitoring Dates(Boolean)",
       "1 when the guarantee is raised to the account value at the monitoring dates, 0 when it is "
       "not"},
      {"Gamma",
       "the yearly withdrawal the policyholder makes: 0 none (the bonus applies), up to 1 that "
       "fraction of the guaranteed withdrawal, above 1 a withdrawal beyond it up to a surrender at "
       "2"},
      {"Bonus",
       "the bonus added to the guaranteed base in a year without withdrawal, a fraction (0.05 is "
       "5%)"},
      {"WithdrawalRate",
       "the contractual withdrawal per year, a fraction of the guaranteed base (0.05 is 5%)"},
      {"WithdrawlRate", "the contractual withdrawal per year, a fraction of the guaranteed base"},
      {"MaximumWithdrawalRate",
       "the largest withdrawal allowed per year, a fraction of the guaranteed base"},
      {"MaximumWithdrawlRate",
       "the largest withdrawal allowed per year, a fraction of the guaranteed base"},
      {"Maximum WithdrawalRate",
       "the largest withdrawal allowed per year, a fraction of the guaranteed base"},
      {"SurrenderCharges",
       "the surrender charge of each year, a fraction of the amount withdrawn beyond the contract"},
      {"SurrenderTimes", "the years to which the surrender charges apply, in years"},
      {"MortalityData", "the data file of the mortality table (death probability by age)"},
      {"RateAccumulation", "the yearly rate at which the guarantee accumulates, a fraction"},
      {"PremiumPercentuage", "the guaranteed fraction of the premium (1 is the whole premium)"},
      {"CompoundRollUpRate",
       "the yearly rate g at which the guarantee rolls up, a fraction (0.05 is 5%)"},
      {"Compound RollUp Rate",
       "the yearly rate g at which the guarantee rolls up, a fraction (0.06 is 6%)"},
      {"ForceOfMortality",
       "the constant force of mortality, a rate per year (0.009 is a death rate of about 0.9% a "
       "year)"},
      {"Percentage of Premium Guaranteed", "the guaranteed fraction of the premium (0.75 is 75%)"},
      {"Margin Offset",
       "the part of the fees the insurer keeps as margin, a rate per year as a fraction"},
      {"Mortality & Expense Fee",
       "the fee charged on the account, a rate per year as a fraction (0.01 is 1%)"},
      {"Share of the policyholder\u2019s variable annuities earnings",
       "the share of the account's earnings added to the death benefit, a fraction"},
      {"Maximum additional payout",
       "the cap on the additional payout on earnings, in percent of the premium"},
  };
  // The static map lives until the program ends, so the reference stays valid and the caller has
  // no need to copy it.
  return m;
}

}  // namespace

// Four families have regular names, and their texts are composed from the tags in the name; the
// others are looked up row by row. The two ways differ for an unknown option: a composing function
// returns a text for whatever name it is given, while the table gives an empty string. An empty
// result can therefore arise only outside the four composed families.
std::string option_payoff_text(const std::string &family, const std::string &option) {
  // The family, not the option name, decides how the barrier is watched, so one option name can
  // get two different texts. Here false stands for continuous watching, which also brings in the
  // rebate sentence for options that are not Parisian.
  if (family == "LIM") return single_barrier(option, false);
  // Same function with true: the text then speaks of Frequency and StartingDate, and says that no
  // rebate is paid.
  if (family == "LIMDISC") return single_barrier(option, true);
  // Double barriers have their own function because the single-barrier one always chooses between
  // up and down, which has no meaning for a corridor.
  if (family == "DOUBLIM") return double_barrier(option);
  // Covers cliquets, moving averages, lookbacks and Asian options, which path_dependent tells
  // apart by name.
  if (family == "PAD") return path_dependent(option);
  // A plain scan from the top, with both parts of the key compared by content. The table consists
  // of constant pointers and needs no building at start-up, unlike a map, and the literal is
  // copied into the returned string.
  for (const OptionText &t : kOptionTexts)
    if (family == t.family && option == t.option) return t.pays;
  // An empty string is the sign for "no text recorded". It is not an error here, so a caller that
  // requires a text for each option has to test for it.
  return "";
}

// Explains a parameter from its family and name. The option itself is not known here, so an entry
// has to hold for every option of the family that uses the name. That is why the entry STDi:Strike
// describes both a bond price and a yearly rate, and VOL:Strike lists three units.
std::string option_parameter_meaning(const std::string &family, const std::string &name) {
  // Bound by reference on purpose: without the & each lookup would copy the whole map.
  const auto &m = meanings();
  // The family's own entry is tried first. For PAD and Delay the key PAD:Delay exists and gives a
  // delay counted in monitoring dates; for LIM and Delay the key LIM:Delay does not exist, and the
  // search goes on to the general entry, a time in years. Looking up the general name first would
  // hide the special meanings.
  auto at = m.find(family + ":" + name);
  // Reuses the same iterator, so the final test covers both searches. Not finding a family entry
  // is the normal case, as few names need one.
  if (at == m.end()) at = m.find(name);
  // An unknown name gives an empty string, as option_payoff_text does for an unknown option. Since
  // find is used and the map is const, a failed lookup leaves no empty entry behind. The two arms
  // have different types, so the result is a std::string copied from the map or made from the
  // literal.
  return at != m.end() ? at->second : "";
}
