# Exit status of a batch run: non-zero when a method returned an error
# index, 0 only when everything priced; the usage text documents the
# statuses; a directory or an empty file given as the batch file is named
# as such; unknown names claim no default.
. "$2/common.inc"
# A tree whose up-move is below the growth factor: NEGATIVE_PROBABILITY,
# after a first method that priced.
run_batch negprob.in 'pro e\nact p\nmod BS1D\nopt CallEuro\nm Payoff Strike 100\nm Volatility 0.001\nCF_Call\nma\nTR_CoxRossRubinstein\nm StepNumber 20\n' '-eq 2' "error index"
expect_in out.txt "NEGATIVE_PROBABILITY"
grep -qF "Bad value" out.txt && fail "every value was taken: only the error index fails the run"
expect_in quorvel.out "#Price"

# Usage text.
for arg in -h --help; do
  run_cli out.txt '' "$arg"
  [ $status -eq 0 ] || fail "$arg: status $status"
  expect_in out.txt "Usage: quorvel-cli [BATCH-FILE]"
  expect_in out.txt "Exit status:"
  grep -qF "Unable to open Input File" out.txt && fail "$arg read as a batch file"
done

# A directory, an empty file.
mkdir adir
run_cli out.txt '' adir
[ $status -eq 1 ] || fail "directory: status $status"
expect_in out.txt "adir is a directory, not a batch file"
: > empty.in
run_cli out.txt '' empty.in
[ $status -eq 1 ] || fail "empty: status $status"
expect_in out.txt "The batch file empty.in is empty"

# Unknown model and option names: nothing is defaulted, and no default is
# claimed.
run_batch model.in 'pro e\nact p\nmod NOSUCH\nopt CallEuro\nCF_Call\n' '-eq 1' "unknown model"
grep -qF "default is" out.txt && fail "unknown model claims a default"
expect_in out.txt "Not able to find a model"
run_batch option.in 'pro e\nact p\nmod BS1D\nopt NoSuchOption\nCF_Call\n' '-eq 1' "unknown option"
grep -qF "default is CallEuro" out.txt && fail "unknown option claims a default"
expect_in out.txt "Not able to find an option"
