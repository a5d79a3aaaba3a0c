# Batch sessions that cannot run end with a non-zero status.
. "$2/common.inc"
run_batch unknown_model.in 'pro e\nact p\nmod NOSUCHMODEL\nopt CallEuro\nCF_Call\n' '-ne 0' "unknown model"
expect_in out.txt "Reading Product type....."
expect_in out.txt "Asset equity_Black_Scholes_type found"
expect_in out.txt "Action found: Pricing"
expect_in out.txt "Not able to find a model: the batch file names no model of this asset class"

# A batch run never waits on the keyboard: it ends even with a terminal-like
# input that never ends.
printf 'pro e\nact p\nmod NOSUCHMODEL\n' > short.in
timeout 60 "$CLI" short.in < /dev/zero > out.txt 2>&1
status=$?
[ $status -ne 124 ] || fail "batch run waited on the input"
[ $status -ne 0 ] || fail "short: status 0"

# An asset letter that no class has falls back to the equity class.
printf 'pro Q\nmod NOSUCHMODEL\n' > asset.in
run_cli out.txt '' asset.in
expect_in out.txt "Asset is missing, default is equity"
expect_in out.txt "Action is missing, default is pricing"
