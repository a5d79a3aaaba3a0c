# Tempered stable knock-outs from a batch file: each of the four methods on
# each option it takes, every price finite and the run's status 0.
. "$2/common.inc"
for case in "CallDownOutEuro FD_ImpExpDownOut" "PutDownOutEuro FD_ImpExpDownOut" \
            "CallUpOutEuro FD_ImpExpUpOut" "PutUpOutEuro FD_ImpExpUpOut"; do
  set -- $case
  lim=90; case $1 in *Up*) lim=120 ;; esac
  printf 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt %s\nm Limit %s\n%s\nm Space Discretization Step 0.004\nm TimeStepNumber 50\nma\nAP_FastWH_ts\nm Space Discretization Step 0.002\nm TimeStepNumber 20\nma\nMC_WIENERHOPH\nm Space Discretization Step 0.0001\nm TimeStepNumber 20\nm Number of paths 2000\n' "$1" "$lim" "$2" > bar.in
  run_cli out.txt '' bar.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  n=$(grep -cE '^Price: [0-9]+\.[0-9]+' out.txt)
  [ "$n" -eq 3 ] || { cat out.txt; fail "$1: expected three finite prices, got $n"; }
  expect_in out.txt "Error: "
done
# A grid that cannot resolve one period of the Wiener-Hopf Monte Carlo is
# refused with the range of its step (a step of 1e12 priced the live call
# at 0 with status 0).
printf 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt CallDownOutEuro\nMC_WIENERHOPH\nm Space Discretization Step 1e12\nm Number of paths 1000\n' > coarse.in
run_cli out.txt '' coarse.in
[ $status -eq 2 ] || { cat out.txt; fail "step 1e12: status $status"; }
expect_in out.txt 'MC_WIENERHOPH: "Space Discretization Step" must lie in ['
grep -qE '^Price: ' out.txt && { cat out.txt; fail "step 1e12: a price was printed"; }
exit 0
