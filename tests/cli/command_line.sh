# The program's own options and its argument count.
. "$2/common.inc"
run_cli out.txt '' --version
[ $status -eq 0 ] || fail "--version: status $status"
grep -qE '^quorvel-cli [0-9]+\.[0-9]+' out.txt || { cat out.txt; fail "--version prints no version"; }

run_cli out.txt '' --help
[ $status -eq 0 ] || fail "--help: status $status"
expect_in out.txt "Usage: quorvel-cli [BATCH-FILE]"

# Two arguments are a usage error, said on standard error; no menu starts.
printf 'e\np\n' | timeout 60 "$CLI" a.in b.in > stdout.txt 2> stderr.txt
status=$?
[ $status -eq 2 ] || fail "two arguments: status $status"
expect_in stderr.txt "2 arguments given; it takes one batch file at most"
if grep -q "Model" stdout.txt; then cat stdout.txt; fail "two arguments started the menus"; fi
echo "command line: ok"
