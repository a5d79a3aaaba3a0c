# A pricing refused or failed at the end of a session keeps the session's
# edits: the next session shows the model, option and method values typed
# before. A session that priced starts the next one from the defaults. The
# dates of a bond option are refused at the question that sets either one.
. "$2/common.inc"
if ! has_model; then
  echo "no model registered"
  exit 0
fi

# Session 1, BS1D CallEuro by FD_Gauss: Spot 110, Strike 90 and 10 space
# steps, which the method refuses (it takes at least 36). Session 2 takes
# everything as shown: the refused values come back, and are refused again.
s1='e\np\n1\nn\n\nm\n110\n\n\n\n\n\n1\nn\nm\n90\n\n\n4\nn\nm\n10\n\n\n\n\n\nn\n'
s2='n\ne\np\n1\n\n1\n\n4\n\n\nn\ne\n'
run_cli out.txt "$s1$s2"
[ $status -eq 0 ] || { cat out.txt; fail "kept edits: status $status"; }
[ "$(grep -c 'is 10; it takes from 36' out.txt)" -eq 2 ] ||
  { cat out.txt; fail "the refused step count is not kept for the next session"; }
[ "$(grep -c '^#Spot: 110.000000' out.txt)" -eq 2 ] || { cat out.txt; fail "Spot not kept"; }
[ "$(grep -c '^#Strike: 90.000000' out.txt)" -eq 2 ] || { cat out.txt; fail "Strike not kept"; }

# A session that priced (CF_Call) leaves nothing behind: the next one
# shows the defaults again.
s1='e\np\n1\nn\n\nm\n110\n\n\n\n\n\n1\n\n1\n\nn\n'
s2='n\ne\np\n1\n\n1\n\n1\n\nn\ne\n'
run_cli out.txt "$s1$s2"
[ $status -eq 0 ] || { cat out.txt; fail "defaults: status $status"; }
[ "$(grep -c '^#Spot: 110.000000' out.txt)" -eq 1 ] || { cat out.txt; fail "Spot kept after a pricing"; }
[ "$(grep -c '^#Spot: 100.000000' out.txt)" -eq 1 ] || { cat out.txt; fail "no defaults after a pricing"; }

# HullWhite1D, ZeroCouponCallBondEuro (bond maturity 5): an option maturity
# of 6 is refused at its question, with the dates it takes; then a bond
# maturity of 1.5 before the option maturity of 2 is refused at its own
# question; the session goes on and prices with the values kept.
run_cli out.txt 'i\n3\n\n2\nn\n\nm\n6\nm\n2\nm\n1.5\n\n\n1\n\nn\ne\n'
[ $status -eq 0 ] || { cat out.txt; fail "bond dates: status $status"; }
[ "$(grep -c 'Option maturity greater than Bond maturity!' out.txt)" -eq 2 ] ||
  { cat out.txt; fail "bond dates: one refusal at each question"; }
expect_in out.txt "Option Maturity must be before Contract Maturity: Option Maturity is 6.000000, Contract Maturity is 5.000000"
expect_in out.txt "The value 1.000000 of Option Maturity is kept"
expect_in out.txt "Option Maturity must be before Contract Maturity: Option Maturity is 2.000000, Contract Maturity is 1.500000"
expect_in out.txt "The value 5.000000 of Contract Maturity is kept"
grep -qE '^Price: ' out.txt || { cat out.txt; fail "bond dates: no price"; }
expect_in quorvel.out "#Option Maturity: 2.000000"
expect_in quorvel.out "#Contract Maturity: 5.000000"
exit 0
