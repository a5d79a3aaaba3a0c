# Limits a batch file meets, each named when it is hit: a parameter that
# comes with a choice of an enumeration is set in the menus only (the line
# is reported and nothing is priced, status 2), and a method of the pricing that
# does not price the option says so and names the methods that do (status 1).
. "$2/common.inc"

printf 'pro i\nact p\nmod HullWhite1D\nopt ZeroCouponBond\nCF_HullWhite1d_ZCBond\n' > plain.in
run_cli plain.txt '' plain.in
[ $status -eq 0 ] || { cat plain.txt; fail "the plain run: status $status"; }
printf 'pro i\nact p\nmod HullWhite1D\nm Yield Value 0.05\nopt ZeroCouponBond\nCF_HullWhite1d_ZCBond\n' > choice.in
run_cli choice.txt '' choice.in
[ $status -eq 2 ] || { cat choice.txt; fail "a line naming a choice's parameter: status $status, not 2"; }
expect_in choice.txt "line 4, m Yield Value 0.05: Yield Value comes with the choice Flat ZCB Prices of Initial Yield Curve: a batch file sets the choice only, and Yield Value keeps its default; set it in the interactive menus"
# The default would be priced in the place of the value asked: nothing is.
expect_in choice.txt "No method is priced: a line reported above comes before the first method's name"
grep -q '^Price:' choice.txt && fail "priced with the default Yield Value"

printf 'pro c\nact p\nmod CirPP2D\nopt CreditDefaultSwap\nMC_CIRPP\n' > refused.in
run_cli refused.txt '' refused.in
[ $status -eq 1 ] || { cat refused.txt; fail "a method that prices no option: status $status, not 1"; }
expect_in refused.txt "The method MC_CIRPP of CirPP2D_STDc does not price CreditDefaultSwap; the methods that do: CF_GaussianMapping_CDS"
