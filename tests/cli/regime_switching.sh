# The regime-switching models from a batch file, on their default regime
# files: every method on every option it takes, a finite price of the chosen
# state and status 0; and a regime file that cannot be read, which the batch
# refuses with a message and a non-zero status.
. "$2/common.inc"
for model in "RSKOU1D RSKOU" "RSTEMPEREDSTABLE1D RSTS"; do
  set -- $model
  for case in "CallDownOutEuro AP_FastWHBar_$2 90" "PutDownOutEuro AP_FastWHBar_$2 90" \
              "CallUpOutEuro AP_FastWHBar_$2 120" "PutUpOutEuro AP_FastWHBar_$2 120" \
              "PutAmer AP_FastWH_$2 0" "CallAmer AP_FastWH_$2 0" "DigitAmer AP_FastWHDig_$2 0"; do
    set -- $case
    lim=""; [ "$3" = 0 ] || lim="m Limit $3\n"
    printf "pro j\nact p\nmod ${model% *}\nopt %s\n${lim}%s\nm Space Discretization Step 0.005\nm TimeStepNumber 20\nm Output state number 2\n" "$1" "$2" > rs.in
    run_cli out.txt '' rs.in
    [ $status -eq 0 ] || { cat out.txt; fail "${model% *} $1: status $status"; }
    grep -qE '^Price of chosen state: [0-9]+\.[0-9]+' out.txt || { cat out.txt; fail "${model% *} $1: price"; }
  done
done

printf 'pro j\nact p\nmod RSKOU1D\nm Transition probabilities %s/no_such_regimes.dat\nopt PutAmer\nAP_FastWH_RSKOU\n' "$WORK" > bad.in
run_cli out.txt '' bad.in
[ $status -ne 0 ] || { cat out.txt; fail "missing regime file: status 0"; }
expect_in out.txt "for Transition probabilities: it must be a readable file"

# Hostile values, one batch file each: the status and the message. A method
# parameter or a regime value outside its domain is refused at the checks
# (status 1); a spot or strike the pricers cannot reach is a failed method
# (status 2) with its reason, never a price of 0 with status 0.
printf '1\n5.0 0.0 -0.30 50.0 25.0 7.0 1.6\n0\n' > bad_kou.dat
printf '1\n10.0 0.0 0.5 2.5 6.0 -4.0 1.0 1.0\n0\n' > bad_ts.dat
while IFS='|' read -r model opt method mline oline aline want message; do
  printf 'pro j\nact p\nmod %s\n%s\nopt %s\n%s\n%s\n%s\n' "$model" "$mline" "$opt" "$oline" \
    "$method" "$aline" > hostile.in
  run_cli out.txt '' hostile.in
  [ "$status" -eq "$want" ] || { cat hostile.in out.txt; fail "$model $opt: status $status, not $want"; }
  expect_in out.txt "$message"
done <<CASES
RSKOU1D|CallAmer|AP_FastWH_RSKOU|||m Scale of logprice range 0|1|Bad value 0 for Scale of logprice range: it must be positive
RSKOU1D|CallAmer|AP_FastWH_RSKOU|||m Scale of logprice range -1|1|Bad value -1 for Scale of logprice range: it must be positive
RSTEMPEREDSTABLE1D|PutAmer|AP_FastWH_RSTS|||m Space Discretization Step -0.01|1|Bad value -0.01 for Space Discretization Step: it must be positive
RSKOU1D|CallAmer|AP_FastWH_RSKOU|m Transition probabilities $WORK/bad_kou.dat|||1|Bad value -0.3 for sigma of regime 1
RSKOU1D|CallAmer|AP_FastWH_RSKOU|m Transition probabilities $WORK/bad_kou.dat|||1|Bad value 1.6 for p of regime 1
RSTEMPEREDSTABLE1D|PutAmer|AP_FastWH_RSTS|m Transition probabilities $WORK/bad_ts.dat|||1|Bad value 2.5 for alpha- of regime 1
RSTEMPEREDSTABLE1D|PutAmer|AP_FastWH_RSTS|m Transition probabilities $WORK/bad_ts.dat|||1|Bad value -4 for lambda- of regime 1
RSKOU1D|CallAmer|AP_FastWH_RSKOU||m Payoff Strike 1e12||2|too far out of the money
RSKOU1D|PutAmer|AP_FastWH_RSKOU|m Spot 1e12|||2|too far out of the money
RSTEMPEREDSTABLE1D|CallDownOutEuro|AP_FastWHBar_RSTS|m Spot 1e12|||2|too far from the spot
RSKOU1D|CallUpOutEuro|AP_FastWHBar_RSKOU||m Limit Limit 1e12||2|too far from the spot
CASES
RSKOU1D|CallAmer|AP_FastWH_RSKOU|@m Scale of logprice range 0|1|Bad value 0 for Scale of logprice range: it must be positive
RSKOU1D|CallAmer|AP_FastWH_RSKOU|@m Scale of logprice range -1|1|Bad value -1 for Scale of logprice range: it must be positive
RSTEMPEREDSTABLE1D|PutAmer|AP_FastWH_RSTS|@m Space Discretization Step -0.01|1|Bad value -0.01 for Space Discretization Step: it must be positive
RSKOU1D|CallAmer|AP_FastWH_RSKOU|m Transition probabilities $WORK/bad_kou.dat@|1|Bad value -0.3 for sigma of regime 1
RSKOU1D|CallAmer|AP_FastWH_RSKOU|m Transition probabilities $WORK/bad_kou.dat@|1|Bad value 1.6 for p of regime 1
RSTEMPEREDSTABLE1D|PutAmer|AP_FastWH_RSTS|m Transition probabilities $WORK/bad_ts.dat@|1|Bad value 2.5 for alpha- of regime 1
RSTEMPEREDSTABLE1D|PutAmer|AP_FastWH_RSTS|m Transition probabilities $WORK/bad_ts.dat@|1|Bad value -4 for lambda- of regime 1
RSKOU1D|CallAmer|AP_FastWH_RSKOU|@m Payoff Strike 1e12|2|too far out of the money
RSKOU1D|PutAmer|AP_FastWH_RSKOU|m Spot 1e12@|2|too far out of the money
RSTEMPEREDSTABLE1D|CallDownOutEuro|AP_FastWHBar_RSTS|m Spot 1e12@|2|too far from the spot
RSKOU1D|CallUpOutEuro|AP_FastWHBar_RSKOU|@m Limit Limit 1e12|2|too far from the spot
RSKOU1D|CallAmer|AP_FastWH_RSKOU|@m Maturity 15|0|Price of chosen state: 
CASES

# A long maturity at the default scale: the call without dividends in the
# first regime stays below the spot (the range of the scale alone gave 120.7
# at 15 years).
printf '1\n5.0 0.0 0.30 50.0 25.0 7.0 0.6\n0\n' > one.dat
run_batch long.in "pro j\nact p\nmod RSKOU1D\nm Transition probabilities $WORK/one.dat\nopt CallAmer\nm Maturity 15\nAP_FastWH_RSKOU\n" '-eq 0' "long call"
price=$(sed -n 's/^Price of chosen state: //p' out.txt)
awk -v p="$price" 'BEGIN { exit !(p > 60 && p < 100) }' || { cat out.txt; fail "long call: $price"; }
