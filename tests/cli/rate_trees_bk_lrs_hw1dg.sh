# Generalized Hull-White, Black-Karasinski and Li-Ritchken-Sankarasubramanian
# from batch files: every method on every option it accepts prices with a
# finite result and the run exits 0; the second caplet file changes the
# generalized Hull-White cap; an LRS current rate outside its tree is
# refused with the warning and a non-zero status.
. "$2/common.inc"

# price_all MODEL OPTION METHOD...: one batch run, one price per method.
price_all() {
  local model=$1 option=$2
  shift 2
  {
    printf 'pro i\nact p\nmod %s\nopt %s\n' "$model" "$option"
    local first=1
    for m in "$@"; do
      [ $first -eq 1 ] || printf 'ma\n'
      printf '%s\n' "$m"
      first=0
    done
  } > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$model $option: status $status"; }
  local n
  n=$(grep -cE '^Price: -?[0-9]+\.[0-9]+$' out.txt)
  [ "$n" -eq $# ] || { cat out.txt; fail "$model $option: $n finite prices for $# methods"; }
}

HW=HullWhite1DGeneralized
price_all $HW ZeroCouponBond TR_HullWhite1dG_ZCBond
price_all $HW ZeroCouponCallBondEuro CF_HullWhite1dG_ZBCallEuro TR_HullWhite1dG_ZBO
price_all $HW ZeroCouponPutBondEuro CF_HullWhite1dG_ZBPutEuro TR_HullWhite1dG_ZBO
price_all $HW ZeroCouponCallBondAmer TR_HullWhite1dG_ZBO
price_all $HW ZeroCouponPutBondAmer TR_HullWhite1dG_ZBO
price_all $HW Cap CF_HullWhite1dG_Cap TR_HullWhite1dG_CapFloor
price_all $HW Floor CF_HullWhite1dG_Floor TR_HullWhite1dG_CapFloor
price_all $HW PayerSwaption CF_HullWhite1dG_PayerSwaption TR_HullWhite1dG_Swaption
price_all $HW ReceiverSwaption CF_HullWhite1dG_ReceiverSwaption TR_HullWhite1dG_Swaption
price_all $HW PayerBermudanSwaption TR_HullWhite1dG_BermudianSwaption
price_all $HW ReceiverBermudanSwaption TR_HullWhite1dG_BermudianSwaption

BK=BlackKarasinski1D
price_all $BK ZeroCouponBond TR_BlackKarasinski1d_ZCBond
for o in ZeroCouponCallBondEuro ZeroCouponPutBondEuro ZeroCouponCallBondAmer ZeroCouponPutBondAmer; do
  price_all $BK $o TR_BlackKarasinski1d_ZBO
done
price_all $BK Cap TR_BlackKarasinski1d_CapFloor
price_all $BK Floor TR_BlackKarasinski1d_CapFloor
price_all $BK PayerSwaption TR_BlackKarasinski1d_Swaption
price_all $BK ReceiverSwaption TR_BlackKarasinski1d_Swaption

LRS=LRSHJM1D
price_all $LRS ZeroCouponBond TR_LRS1D_ZCBond
for o in ZeroCouponCallBondEuro ZeroCouponPutBondEuro ZeroCouponCallBondAmer ZeroCouponPutBondAmer; do
  price_all $LRS $o TR_LRS1D_ZBO
done
price_all $LRS Cap TR_LRS1D_CapFloor
price_all $LRS Floor TR_LRS1D_CapFloor
price_all $LRS PayerSwaption TR_LRS1D_Swaption
price_all $LRS ReceiverSwaption TR_LRS1D_Swaption

# The caplet file chosen by "Caplet Curve". The batch reader takes the first
# line naming an option as the option line, and "Caplet Curve" names the
# option "Caplet": the option line comes first.
printf 'pro i\nact p\nmod %s\nopt Cap\nCF_HullWhite1dG_Cap\n' $HW > one.in
run_cli one.txt '' one.in
printf 'pro i\nact p\nmod %s\nopt Cap\nm Caplet Curve 2\nCF_HullWhite1dG_Cap\n' $HW > two.in
run_cli two.txt '' two.in
[ $status -eq 0 ] || { cat two.txt; fail "caplet curve 2: status $status"; }
p1=$(grep -E '^Price: ' one.txt)
p2=$(grep -E '^Price: ' two.txt)
[ -n "$p2" ] && [ "$p1" != "$p2" ] || fail "caplet curve 2 gives the price of curve 1: $p1 / $p2"

# A current rate outside the LRS tree at the current date: one step into
# the tree on the curve file (short rate near 3.1%), the current rate is
# the default "Initial r0" of 5%.
printf 'pro i\nact p\nmod %s\nm Current Date 0.03\nm Initial Yields Curve 1\nopt ZeroCouponBond\nm Contract Maturity 3\nTR_LRS1D_ZCBond\n' $LRS > out.in
run_cli out.txt '' out.in
[ $status -ne 0 ] || { cat out.txt; fail "rate outside the tree: status 0"; }
expect_in out.txt "WARNING : Instantaneous futur spot rate is out of tree"
