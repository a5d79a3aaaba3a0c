# Every question of the dialogue refuses an answer it does not take, once,
# naming what it takes, and asks again: numbered menus (negative numbers,
# punctuation, numbers not listed), the keep / modify / iterate question,
# the all-right question, two numbers for one value. Lines ending in CR LF
# read as the same answers. Help letters open the viewer once per question.
. "$2/common.inc"
if ! has_model; then
  echo "no model registered"
  exit 0
fi
count() { grep -oF -- "$1" out.txt | wc -l; }
expect_count() {
  [ "$(count "$2")" -eq "$1" ] || { cat out.txt; fail "$3: expected $1 x '$2'"; }
}

# A whole BS1D CallEuro CF_Call session: it prices.
session='e\np\n1\n\n1\n\n1\n\nn\ne\n'
run_cli lf.txt "$session"
[ $status -eq 0 ] || { cat lf.txt; fail "LF session: status $status"; }
grep -qE '^Price: 12\.99' lf.txt || { cat lf.txt; fail "LF session: no price"; }

# The same answers with CR LF line ends: the same session, the same screen.
run_cli out.txt "$(printf '%s' "$session" | sed 's/\\n/\\r\\n/g')"
[ $status -eq 0 ] || { cat out.txt; fail "CR LF session: status $status"; }
cmp -s lf.txt out.txt || { diff lf.txt out.txt | head -20; fail "CR LF session differs"; }

# Model menu: negative numbers and punctuation are refused, not taken.
run_cli out.txt 'e\np\n-7\n-1\n#\n1\n'
expect_count 3 'Bad Choice: should range between 1 and 11 ! New value?: ' "model menu"
expect_in out.txt "##Model:BlackScholes1dim"

# Option menu of BSHW1D, which lists 1, 2, 5 and 6: 3 and -1 are refused
# with the numbers it lists; 1 is then taken.
run_cli out.txt 'e\np\n5\n\n3\n-1\n1\n'
expect_count 2 'Bad Choice: should be one of 1, 2, 5, 6 (0 for NextFamily, h for help) ! New value?: ' \
  "option menu"
grep -qF "should range between 1 and 9" out.txt && { cat out.txt; fail "option menu: range of 9"; }
expect_in out.txt "##Option:CallEuro"

# Method menu: -3, 0 and 3x are refused; 1 is then taken.
run_cli out.txt 'e\np\n1\n\n1\n\n-3\n0\n3x\n1\n'
expect_count 3 'Bad Choice: should range between 1 and 22 ! New value?: ' "method menu"
expect_in out.txt "Computation Time"

# The keep / modify / iterate question takes Return, m and i only: each
# other answer is refused once and Spot keeps its value; at the all-right
# question x and q are refused, Return is then taken.
run_cli out.txt 'e\np\n1\nn\n\nq\n0\n110\n1.5\n-0.7\n\n\n\n\n\nx\nq\n\n'
expect_count 5 'it must be Return (keep), m (modify) or i (iterate)' "keep question"
for a in q 0 110 1.5 -0.7; do
  expect_in out.txt "Bad answer $a: it must be Return (keep), m (modify) or i (iterate)"
done
expect_count 2 'it must be Return (all right), n (no) or h (help)' "all-right question"
expect_in out.txt "#Spot: 100.000000"
expect_in out.txt "_______________________OPTION CHOICE:"

# Two numbers for one value are refused with what Spot takes; a word too.
run_cli out.txt 'e\np\n1\nn\n\nm\n100 200\nabc\n120\n\n\n\n\n\n'
expect_in out.txt "Bad value 100 200 for Spot: type one value, at least 0"
expect_in out.txt "Unreadable value abc for Spot: it must be at least 0"
expect_in out.txt "#Spot: 120.000000"

# Many mistyped letters at the model menu: the viewer is started at most
# once, and the launcher's own errors never reach the screen.
letters=$(printf 'x\\n%.0s' $(seq 1 500))
run_cli out.txt "e\\np\\n${letters}1\\n"
[ "$(count 'Opening ')" -le 1 ] || fail "the viewer was started more than once"
[ "$(count 'Bad Choice: should range between 1 and 11')" -ge 499 ] || fail "letters not refused"
grep -qE 'not found|no method available' out.txt && { grep -m3 -E 'not found|no method' out.txt; fail "launcher errors shown"; }
expect_in out.txt "##Model:BlackScholes1dim"
exit 0
