# Interactive answers are refused where they are typed, with their message,
# once: a wrong answer to the action question, a value out of range, a
# vector cut over two lines. Input that ends after a refusal computes
# nothing and ends with status 1; a session answered to its end prices.
. "$2/common.inc"
if ! has_model; then
  echo "no model registered"
  exit 0
fi
# count TEXT: how many times out.txt holds TEXT.
count() { grep -oF -- "$1" out.txt | wc -l; }

# "quit" is refused, not read as the 't' of a test; "p" then prices.
run_cli out.txt 'e\nquit\np\n'
[ $status -eq 1 ] || { cat out.txt; fail "quit: status $status"; }
[ "$(count 'Bad Choice: should be p or t ! New value?: ')" -eq 1 ] || { cat out.txt; fail "quit: one refusal"; }
expect_in out.txt "_______________________MODEL CHOICE:"
grep -qF "TEST CHOICE" out.txt && { cat out.txt; fail "quit chose the test"; }

# BS1D, CallEuro, TR_CoxRossRubinstein: the step number 0 is refused at once
# and once, then the input ends: nothing is computed.
menu='e\np\n1\n\n1\n\n13\n'
run_cli out.txt "${menu}n\nm\n0\n"
[ $status -eq 1 ] || { cat out.txt; fail "refused step number: status $status"; }
[ "$(count 'Bad value 0 for StepNumber: it must be an integer of at least 2')" -eq 1 ] ||
  { cat out.txt; fail "one refusal of the step number"; }
grep -qF "Bad value:" out.txt && { cat out.txt; fail "the refused value reached the check"; }
grep -qF "Computing..." out.txt && { cat out.txt; fail "computed after the input ended"; }

# The same refusal, then 50, then the session answered to its end.
run_cli out.txt "${menu}n\nm\n0\n50\n\n\nn\ne\n"
[ $status -eq 0 ] || { cat out.txt; fail "answered session: status $status"; }
expect_in out.txt "#StepNumber: 50"
grep -qE '^Price: 12\.9' out.txt || { cat out.txt; fail "answered session: no price"; }
expect_in quorvel.out "#StepNumber: 50"

# BSND's three spots: a vector cut over two lines is refused with its size
# (each line), never with the converter's message; one whole line is taken.
run_cli out.txt 'e\np\n4\nn\n\n\nm\n100 100\n100\n90 100 110\n\n\n\n\n\n'
[ $status -eq 1 ] || { cat out.txt; fail "vector: status $status"; }
[ "$(count 'Bad value for Spot: it must be 3 numbers on one line')" -eq 2 ] ||
  { cat out.txt; fail "vector: two refusals"; }
grep -qF "size mismatched" out.txt && { cat out.txt; fail "vector: converter's message"; }
expect_in out.txt "#Spot: 90.000000 100.000000 110.000000"
exit 0
