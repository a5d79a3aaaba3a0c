# Model menu: out-of-range, three-digit and mixed entries are refused.
. "$2/common.inc"
if ! has_model; then
  echo "no model registered: the model menu has nothing to choose"
  expect_in probe.txt "No models available!"
  exit 0
fi
run_cli out.txt 'e\np\n123\n0\n1x\n'
# The input ends in the model menu: nothing is priced.
[ $status -eq 1 ] || fail "status $status"
[ "$(grep -o 'Bad Choice: should range between 1 and' out.txt | wc -l)" -eq 3 ] || fail "three Bad Choice messages"
