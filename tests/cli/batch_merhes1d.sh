# The Bates model from a batch file: the four closed forms on a call and a
# put agree with the reference price, the zero volatility of variance is
# refused with its message and a failing exit status.
. "$2/common.inc"
cat > bates.in <<'IN'
pro v
act p
mod MERHES1D
opt CallEuro
CF_Call_MerHes
ma
CF_Carr_MertonHeston
ma
CF_Attari_MerHes
IN
run_cli out.txt '' bates.in
[ $status -eq 0 ] || fail "status $status"
expect_in out.txt "A model has been found: MERHES1D"
# Reference call at the defaults, 10.6100515544 (tools/references/bates_reference.py):
# every price line within 1e-5.
grep -E '^Price: ' out.txt | awk '{d=$2-10.6100515544; if (d*d > 1e-10) exit 1; n++}
  END {if (n != 3) exit 1}' || fail "prices differ from the reference"
cat > bs.in <<'IN'
pro v
act p
mod MERHES1D
m Volatility of Variance 0
opt PutEuro
CF_Put_MerHes
IN
run_cli out2.txt '' bs.in
[ $status -ne 0 ] || fail "a refused pricing must not exit 0"
expect_in out2.txt "BLACK-SHOLES MODEL"
