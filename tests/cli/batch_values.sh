# Refused values in batch: the message names the value and its range, ends
# its line and says which value is kept; the run's status is non-zero.
. "$2/common.inc"
head='pro e\nact p\nmod BS1D\nopt CallEuro\nm Payoff Strike 100\n'
check() { # FILE-LINES EXPECTED-TEXT
  printf "$head%b" "$1" > case.in
  run_cli out.txt '' case.in
  [ $status -ne 0 ] || { cat out.txt; fail "status 0 for: $1"; }
  expect_in out.txt "$2"
}
check 'm Spot -100\nCF_Call\n' \
  "Bad value -100.000000 for Spot: it must be at least 0; the value 100.000000 is kept"
check 'm Maturity -1\nCF_Call\n' \
  "Bad value -1.000000 for Maturity: it must be at least 0; the value 1.000000 is kept"
check 'TR_CoxRossRubinstein\nm StepNumber 0\n' \
  "Bad value 0 for StepNumber: it must be an integer of at least 2; the value 100 is kept"
check 'm Volatility 0\nTR_CoxRossRubinstein\n' \
  "Bad value 0.000000 for Volatility: it must be greater than 0; the value 0.200000 is kept"
check 'm Spot abc\nCF_Call\n' "Unreadable value for Spot; the value is kept"
check 'i Spot 80 to 120 step 0\nCF_Call\n' "Step number of Spot should range between 1 and 1000"
check 'i Spot 80 to 120 step 100000\nCF_Call\n' "Step number of Spot should range between 1 and 1000"
check 'i Spot 120 to 80 step 4\nCF_Call\n' "Min Spot should be less than Max Spot"
# The refused value is not priced: the kept value is.
printf "${head}m Spot -100\nCF_Call\n" > keep.in
run_cli out.txt '' keep.in
grep -E '^[0-9-]' quorvel.out | awk '{if (($1-12.992737)^2 > 1e-10) exit 1}' ||
  { cat quorvel.out; fail "priced with a value other than the kept one"; }
# "Bad value" lines end their line: no message runs into the next text.
grep -q 'Bad value.*is kept.\+' out.txt && fail "message not ended"
# A maturity equal to the current date is named as such.
run_batch maturity.in "${head}m Maturity 0\nCF_Call\n" '-ne 0' "maturity 0"
expect_in out.txt "The maturity must be after the current date!"
# Everything taken and priced: status 0.
run_batch good.in "${head}m Spot 90\nCF_Call\n" '-eq 0' "good run"
