# A batch file that cannot be read: message and status 1.
. "$2/common.inc"
run_cli out.txt '' missing.in
[ $status -eq 1 ] || fail "status $status"
expect_in out.txt "Reading File missing.in..."
expect_in out.txt "Unable to open Input File missing.in"
