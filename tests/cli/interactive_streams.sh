# Through a pipe, the menus' and the dialogue's refusals go to standard
# error (a menu's refusal with its request of a new value, as one message)
# and their questions and prompts stay on standard output, with the same
# texts: a wrong number at a numbered menu, a wrong letter, a value
# that cannot be read, a value outside its type's range, a model value
# outside the model's domain, and a pair of dates the pricing refuses.
. "$2/common.inc"
if ! has_model; then
  echo "no model registered"
  exit 0
fi

# run_apart STDIN-TEXT: runs the program, stdout in out.txt, stderr in err.txt.
run_apart() {
  printf '%b' "$1" | timeout 180 "$CLI" >out.txt 2>err.txt
  status=$?
  [ $status -ne 124 ] || fail "timed out"
}
only_in() { # only_in FILE OTHER TEXT: TEXT in FILE and not in OTHER.
  expect_in "$1" "$3"
  grep -qF -- "$3" "$2" && { echo "--- $2:"; cat "$2"; fail "also in $2: $3"; }
  return 0
}

# BS1D: a wrong letter for the action, a model number the menu does not
# list, a wrong keep answer, an unreadable spot and a negative one; then a
# method number out of range.
run_apart 'e\nq\np\n99\n1\nn\n\nz\nm\nabc\n-5\n90\n\n\n\n\n\n1\n\n99\n'
only_in err.txt out.txt "Bad Choice: should be p or t ! New value?: "
only_in err.txt out.txt "Bad Choice: should range between 1 and"
only_in err.txt out.txt "Bad answer z: it must be Return (keep), m (modify) or i (iterate)"
only_in err.txt out.txt "Unreadable value abc for Spot: it must be at least 0"
only_in err.txt out.txt "Bad value -5.000000 for Spot: it must be at least 0"
only_in out.txt err.txt "Choice (h or any letter for help)?: "
only_in out.txt err.txt "Value? "
only_in out.txt err.txt "#Spot: 90.000000"
only_in out.txt err.txt "Choice?: "
# A refusal is one message: its request of a new value is not left on
# standard output.
grep -qF -- "! New value?: " out.txt && fail "a refusal's request of a new value on standard output"
[ "$(grep -c 'New value?:' err.txt)" -eq "$(grep -c 'Bad Choice' err.txt)" ] ||
  fail "a prompt on standard error besides a refusal's"

# HES1D: Rho of 1.5 is outside the model's domain; the refusal and the
# value kept are messages, the question asked again a prompt.
run_apart 'v\n1\nn\n\n\n\n\n\n\n\n\nm\n1.5\nm\n-0.5\n\n'
only_in err.txt out.txt "Bad value 1.5 for Rho: it must be between -1 and 1"
only_in out.txt err.txt "#Rho: -0.500000"

# A zero-coupon bond option whose maturity is typed after its bond's: the
# pricing's refusal, with the dates it takes, and the value kept go to
# standard error.
run_apart 'i\n3\n\n2\nn\n\nm\n6\n\n\n'
only_in err.txt out.txt "Option maturity greater than Bond maturity!"
only_in err.txt out.txt "Option Maturity must be before Contract Maturity"
only_in err.txt out.txt "The value 1.000000 of Option Maturity is kept"
only_in out.txt err.txt "Option Maturity: 1.000000"
exit 0
