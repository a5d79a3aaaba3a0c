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
