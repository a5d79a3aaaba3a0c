# An iterated run of two methods: the plan never steps past its range, so
# the second method runs over the same points, and both reach the results
# file and the plot files; the echo says what the step count counts.
. "$2/common.inc"
printf 'pro v\nact p\nmod HES1D\nopt CallEuro\ni Rho -0.9 to 0.9 step 6\nCF_Call_Heston\nma\nAP_Alos_Heston\n' > two.in
run_cli out.txt '' two.in
[ $status -eq 0 ] || { cat out.txt; fail "two methods over Rho: status $status"; }
grep -q "Bad value" out.txt && { cat out.txt; fail "a point outside the range was tried"; }
expect_in out.txt "#Rho from -0.900000 to 0.900000 step 6 (6 intervals, 7 points)"
[ "$(grep -c '^0.000000 ' quorvel.out)" -eq 2 ] || { cat quorvel.out; fail "the middle point is not 0 in both tables"; }
[ "$(grep -cE '^0\.900000 ' quorvel.out)" -eq 2 ] || { cat quorvel.out; fail "a method's table misses the last point"; }
[ -s Call_Heston0.dat ] && [ -s Alos_Heston1.dat ] || { ls; fail "a method's plot data is missing"; }
grep -q "Alos" gnutofile.plt || { cat gnutofile.plt; fail "the second method is not plotted"; }
echo "iterated runs: ok"
