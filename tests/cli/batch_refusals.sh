# Batch runs that never give a wrong number quietly: a model value outside
# its domain is refused by the model's check, every line that sets nothing is
# reported with its line number and fails the run, and failures (a vector of
# the wrong size, unwritable plot files, an unreadable memory budget, a
# method refusing its sizes) give a non-zero status with a message.
. "$2/common.inc"

# expect_run FILE STATUS TEXT...: runs FILE, checks the status and texts.
expect_run() {
  local file=$1 want=$2
  shift 2
  run_cli out.txt '' "$file"
  [ $status -eq "$want" ] || { cat out.txt; fail "$file: status $status, $want expected"; }
  for text in "$@"; do expect_in out.txt "$text"; done
}

# ---- Model domains: refused at the model's check, nothing priced.
while IFS='|' read -r class model line option method message; do
  printf 'pro %s\nact p\nmod %s\n%s\nopt %s\n%s\n' "$class" "$model" "$line" "$option" \
    "$method" > domain.in
  expect_run domain.in 1 "$message"
  grep -qF "Computing..." out.txt && fail "$model, $line: priced outside the domain"
done <<'EOF'
v|HES1D|m Rho 1.5|CallEuro|CF_Call_Heston|Bad value 1.5 for Rho: it must be between -1 and 1
v|HES1D|m Current Variance -0.01|CallEuro|CF_Call_Heston|Bad value -0.01 for Current Variance: it must be at least 0
v|MERHES1D|m Lambda -1|CallEuro|CF_Call_MerHes|Bad value -1 for Lambda: it must be at least 0
j|CGMY1D|m Y 2.5|CallEuro|AP_Cosine_Euro|Bad value 2.5 for Y: it must be less than 2
j|NIG1D|m Theta 4|CallEuro|AP_Carr_NIG|1 - 2 Kappa Theta - Kappa Sigma^2: it must be greater than 0
e|BS2D|m Annual Interest Rate -100|CallMaximumEuro|MC_Standard2D|Bad value -100 for Annual Interest Rate: it must be greater than -100
EOF

# A mean reversion of 0 is in the Heston domain.
printf 'pro v\nact p\nmod HES1D\nm Mean Reversion 0\nopt CallEuro\nCF_Call_Heston\n' > kappa.in
expect_run kappa.in 0 "Price: "

# ---- Lines that set nothing: each reported with its line number in the
# file (comments and empty lines count) and its reason, before any method
# runs; written before the method's name, nothing is priced.
head='pro e\nact p\nmod BS1D\nopt CallEuro\n'
while IFS='|' read -r lines report; do
  printf "${head}# a comment\n\n%b\nCF_Call\n" "$lines" > unread.in
  expect_run unread.in 2 "$report" \
    "No method is priced: a line reported above comes before the first method's name"
  grep -qF "Computing..." out.txt && { cat out.txt; fail "$lines: priced"; }
done <<'EOF'
m Strike 110|line 7, m Strike 110: Strike is read only when a line names Payoff (for instance m Payoff Strike <value>)
m Spott 50|line 7, m Spott 50: no parameter of this pricing reads it
M Spot 50|line 7, M Spot 50: names Spot, but a line sets a value only when its first word is 'm'
Spot 50|line 7, Spot 50: names Spot, but a line sets a value only when its first word is 'm'
m Spot|line 7, m Spot: no value follows Spot
m Spot 50 60|line 7, m Spot 50 60: the text after the value (60) is not read
m Spot 90\nm Spot 110|line 8, m Spot 110: Spot is read from line 7, the first line that names it
m StepNumber 200|line 7, m StepNumber 200: no parameter of this pricing reads it
mm Spot 95|line 7, mm Spot 95: names Spot, but a line sets a value only when its first word is 'm'
optx CallEuro|line 7, optx CallEuro: no parameter of this pricing reads it
EOF

# A method's line holds the method's name alone: words beside it set nothing.
printf "${head}CF_Call 12\n" > method_rest.in
expect_run method_rest.in 2 "line 5, CF_Call 12: a method's line holds its name alone: 12 is not read"
grep -qF "Computing..." out.txt && { cat out.txt; fail "CF_Call 12: priced"; }

# The prefixes of the README: the payoff's strike, the barrier and delay of a
# Parisian option, the running minimum of a lookback option.
printf 'pro e\nact p\nmod BS1D\nopt ParisianCallDownInEuro\nm Payoff Strike 95\nm Limit Limit 80\nm Delay 0.1\nAP_Laplace_Parisian\n' > limit.in
expect_run limit.in 0 "#Limit: 80.000000" "#Delay: 0.100000" "#Strike: 95.000000"
grep -qE '^line [0-9]+,' out.txt && { cat out.txt; fail "a line of limit.in was reported"; }
printf 'pro e\nact p\nmod BS1D\nopt LookBackCallFloatingEuro\nm PathDep Minimum 90\nCF_Floating_CallLookBack\n' > pathdep.in
expect_run pathdep.in 0 "#Minimum: 90.000000"
grep -qE '^line [0-9]+,' out.txt && { cat out.txt; fail "a line of pathdep.in was reported"; }
printf 'pro e\nact p\nmod BS1D\nopt ParisianCallDownInEuro\nm Delay 0.1\nAP_Laplace_Parisian\n' > delay.in
expect_run delay.in 2 "line 5, m Delay 0.1: Delay is read only when a line names Limit (for instance m Limit Limit <value>, then m Delay <value>)"

# A method parameter outside its method's lines (before the first method's
# name: nothing is priced); a second method without a line "ma": the method
# is not run, and the run says why.
printf "${head}m StepNumber 20\nCF_Call\nma\nTR_CoxRossRubinstein\nm StepNumber 30\nm StepNumber 40\n" > block.in
expect_run block.in 2 \
  "line 5, m StepNumber 20: StepNumber is a parameter of the method TR_CoxRossRubinstein: it is read only from the lines after the method's name" \
  "line 10, m StepNumber 40: StepNumber is read from line 9, the first line that names it"
grep -qF 'Computing...' out.txt && fail "block.in: priced"
printf "${head}CF_Call\nTR_CoxRossRubinstein\nm StepNumber 30\n" > two.in
expect_run two.in 2 \
  "line 6, TR_CoxRossRubinstein: the method TR_CoxRossRubinstein does not run: each method after the first needs a line \"ma\" before it" \
  "line 7, m StepNumber 30: it belongs to the method TR_CoxRossRubinstein, which does not run"
[ "$(grep -c 'Computing...' out.txt)" -eq 1 ] || fail "two.in: one method runs"

# A test's parameters keep their defaults in a batch file.
printf 'pro e\nact t\nmod BS1D\nopt CallDownOutEuro\nCF_CallDownOut\nbs1d_lim_test\nm Path Number 10\n' > test.in
expect_run test.in 2 "line 7, m Path Number 10: Path Number is a parameter of the test bs1d_lim_test: a batch file does not set a test's parameters, the test keeps its defaults"

# ---- Failures reported as failures.
# A vector of the wrong size names the parameter and its size.
printf 'pro e\nact p\nmod BSND\nm Spot 100 abc 100\nopt CallBasketEuro_nd\nAP_CarmonaDurrleman_nd\n' > vector.in
expect_run vector.in 2 "Bad value for Spot: it must be 3 numbers; the values are kept"
grep -qF "size mismatched" out.txt && fail "vector: the internal message is shown"

# Plot data that cannot be written.
printf "${head}i Spot 90 to 110 step 2\nCF_Call\n" > plots.in
mkdir gnuquorvel.dat
expect_run plots.in 2 "Unable to create the Gnuplot data file"
rmdir gnuquorvel.dat

# An unreadable memory budget is named, with the budget that holds.
printf "${head}CF_Call\n" > budget.in
for budget in 0 -5 1T; do
  QUORVEL_MEMORY_BUDGET=$budget expect_run budget.in 2 \
    "QUORVEL_MEMORY_BUDGET=\"$budget\" is not a memory budget" \
    "the default budget of 4294967296 bytes holds"
done

# A Monte Carlo run without iterations; counts that must be powers of 2.
printf 'pro e\nact p\nmod BS2D\nopt CallMaximumEuro\nMC_Standard2D\nm N Iterations 0\n' > mc.in
expect_run mc.in 1 "Bad value 0 for N Iterations: it must be from 2 to 1000000000"
grep -qF "nan" out.txt && fail "MC_Standard2D without iterations printed a NaN"
# One sampled path gives no standard error: refused by the Monte Carlo check.
printf 'pro v\nact p\nmod MRC30D\nopt PutBasketEuro_nd\nMC_BASKET30D\nm N iterations 1\n' > one.in
expect_run one.in 1 "Bad value 1 for N iterations: it must be from 2 to 1000000000"
grep -qF "Error Price" out.txt && fail "MC_BASKET30D priced from one path"
# Nor does a path count past a minute's draws run.
printf 'pro v\nact p\nmod MRC30D\nopt PutBasketEuro_nd\nMC_BASKET30D\nm N iterations 1000000001\n' > many.in
expect_run many.in 1 "Bad value 1000000001 for N iterations: it must be from 2 to 1000000000"
# Any method's count takes the whole numbers from 1 to 1e9: a tree of no
# steps, or of more than a minute's, is refused at the method's check.
for steps in 0 1000000001; do
  printf 'pro i\nact p\nmod HullWhite1D\nopt ZeroCouponBond\nTR_HullWhite1d_ZCBond\nm TimeStepNumber %s\n' \
    "$steps" > steps.in
  expect_run steps.in 1 \
    "TR_HullWhite1d_ZCBond: \"TimeStepNumber\" is $steps; it takes from 1 to 1000000000"
done

# A special function that fails inside a method (an overflow, a series
# without its accurate digits) makes the method fail; a curve whose
# long-run value has no square root is refused with the range it takes.
while IFS='|' read -r class model line option method message; do
  printf 'pro %s\nact p\nmod %s\n%s\nopt %s\n%s\n' "$class" "$model" "$line" "$option" \
    "$method" > numerics.in
  expect_run numerics.in 2 "$message"
  grep -qF "Price:" out.txt && fail "$model $method, $line: priced after a failure"
done <<'EOF'
v|ALSABR21D|m a1 1e12|CallEuro|CF_RogersVeraart2|CF_RogersVeraart2: the numerical library reported a failed evaluation
v|HESHW2D|m Long-Run Variance theta 0|CallEuro|AP_FourierCosine|"Long-Run Variance theta" is 0; with a rate correlated with the spot or the variance it must be at least gamma^2/(8 kappa) = 0.005625
f|HHW4D|m Mean Reversion 0|InflationIndexedCap|AP_HHW4D_INF|"Mean Reversion" is 0; with a rate correlated with the spot or the variance it must be at least gamma^2/(8 kappa) = 0.0225
EOF

printf 'pro j\nact p\nmod MER1D\nopt PutEuro\nFD_AndersenAndreasen\nm SpaceStepNumber MUST be an integer power of 2 (this is not checked for!) 1000\n' > pow2.in
expect_run pow2.in 2 "must be a power of 2 (1024, 2048, 4096, ...); 1000 is not"

# A regression of the continuation on more basis functions than double
# precision resolves is refused with its range (40 functions priced the
# American spread 24% low); 20 prices.
while IFS='|' read -r class model method who; do
  for dims in 20 21; do
    printf 'pro %s\nact p\nmod %s\nopt CallSpreadAmer\n%s\nm Dimension Approximation %s\n' \
      "$class" "$model" "$method" "$dims" > dims.in
    if [ "$dims" = 20 ]; then
      expect_run dims.in 0 "Price:"
    else
      expect_run dims.in 2 "$who: \"Dimension Approximation\" is 21; it takes from 1 to 20"
    fi
  done
done <<'EOF2'
e|BS1D|MC_MLSM_WangCaflisch|MC_MLSM_WangCaflisch
v|HES1D|MC_AM_Alfonsi_LongstaffSchwartz|MC_AM_Alfonsi_LongstaffSchwartz
EOF2
