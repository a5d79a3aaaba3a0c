# The results file reproduces the run: the values that come with a choice
# (the flat curve's yield) are echoed with it. A dynamic test shows its
# summary on the screen, not only in the file.
. "$2/common.inc"
printf 'pro i\nact p\nmod HullWhite1D\nopt ZeroCouponBond\nCF_HullWhite1d_ZCBond\n' > flat.in
run_cli out.txt '' flat.in
[ $status -eq 0 ] || { cat out.txt; fail "flat curve: status $status"; }
grep -q '^#Initial Yield Curve\|^#Flat\|^#.*Yield' quorvel.out || { cat quorvel.out; fail "no yield echoed"; }
grep -qE '^#[A-Za-z ]*Yield[A-Za-z ]*: 0\.0[0-9]+' quorvel.out || { cat quorvel.out; fail "the flat yield's value is not in the results file"; }

printf 'pro e\nact t\nmod BS1D\nopt CallEuro\nCF_Call\nbs1d_std_test\n' > test.in
timeout 180 "$CLI" test.in > screen.txt 2> errors.txt
status=$?
[ $status -eq 0 ] || { cat screen.txt errors.txt; fail "hedging test: status $status"; }
expect_in screen.txt "Mean_P&l: "
expect_in screen.txt "Max_P&l: "
expect_in screen.txt "are in the results file and the plot files"
echo "results file: ok"
