# A value outside the model's domain is refused at the question that sets
# it, the former value kept and the question asked again; an option that
# does not fit the model for the pricing (maturity at the current date) is
# sent back to its dialogue with the values typed so far, not ending the
# session, and the results file records only the option that is priced.
. "$2/common.inc"
if ! has_model; then
  echo "no model registered"
  exit 0
fi
count() { grep -oF -- "$1" out.txt | wc -l; }

# HES1D: walk to Rho (the ninth question), type 1.5, then -0.5.
run_cli out.txt 'v\n1\nn\n\n\n\n\n\n\n\n\nm\n1.5\nm\n-0.5\n\n'
[ "$(count 'Bad value 1.5 for Rho: it must be between -1 and 1')" -eq 1 ] ||
  { cat out.txt; fail "Rho: one refusal at its question"; }
expect_in out.txt "The value 0.500000 of Rho is kept"
grep -qF "Please correct." out.txt && { cat out.txt; fail "Rho: refused after the whole model"; }
expect_in out.txt "#Rho: -0.500000"
expect_in out.txt "_______________________OPTION CHOICE:"

# BS1D CallEuro: a maturity of 0 (the model's date) is refused at its
# question, the strike typed before kept; 0.5 then prices, and the results
# file records the option once, without the refusal.
run_cli out.txt 'e\np\n1\n\n1\nn\nm\n90\nm\n0\nm\n0.5\n\n1\n\nn\ne\n'
[ $status -eq 0 ] || { cat out.txt; fail "maturity: status $status"; }
[ "$(count 'The maturity must be after the current date!')" -eq 1 ] ||
  { cat out.txt; fail "maturity: one refusal"; }
expect_in out.txt "The value 1.000000 of Maturity is kept"
grep -qE '^Price: ' out.txt || { cat out.txt; fail "maturity: no price after the correction"; }
[ "$(grep -c '^##Option:' quorvel.out)" -eq 1 ] || { cat quorvel.out; fail "refused option recorded"; }
expect_in quorvel.out "#Strike: 90.000000"
expect_in quorvel.out "#Maturity: 0.500000"
grep -qF "maturity must be after" quorvel.out && { cat quorvel.out; fail "refusal in the results file"; }

# The model's date moved past the option's default maturity: the option
# confirmed as it stands is refused with the pricing's reason and asked
# again (the session goes on); a later maturity then prices.
run_cli out.txt 'e\np\n1\nn\nm\n2\n\n\n\n\n\n\n1\n\nn\n\nm\n3\n\n1\n\nn\ne\n'
[ $status -eq 0 ] || { cat out.txt; fail "model date: status $status"; }
expect_in out.txt "Current date greater than maturity!"
expect_in out.txt "Please correct."
grep -qE '^Price: ' out.txt || { cat out.txt; fail "model date: no price after the correction"; }
[ "$(grep -c '^##Option:' quorvel.out)" -eq 1 ] || { cat quorvel.out; fail "refused option recorded"; }
expect_in quorvel.out "#Maturity: 3.000000"
exit 0
