# Interactive sessions end cleanly at the end of the input, at any prompt;
# input that ends inside a session, before its pricing, ends the program
# with status 1.
. "$2/common.inc"
for input in '' 'x\n' 'e\n' 'e\np\n' 'i\n' 'e\np\n1\n' 'e\np\n\n\n\n\n\n\n\n\n'; do
  run_cli out.txt "$input"
  [ $status -eq 1 ] || fail "input '$input': status $status"
  expect_in out.txt "*****************************************"
  expect_in out.txt "	WELCOME TO QUORVEL"
  expect_in out.txt "______________ ASSET CHOICE: "
  expect_in out.txt "equity_Black_Scholes_type      e"
  expect_in out.txt "Choice :? "
done
expect_in out.txt "Pricing (p) or DynamicTest (t)?: "
expect_in out.txt "_______________________MODEL CHOICE:"
expect_in out.txt "Next Session?(n next session, e to exit)"
# Two arguments are a usage error: no session starts.
run_cli out.txt 'e\np\n' a.in b.in
[ $status -eq 2 ] || fail "two arguments: status $status"
expect_in out.txt "it takes one batch file at most"
# A next session, then exit. A session that cannot open its results file
# ends before the model choice, whatever models the asset class holds: a
# directory in the place of the results file makes every session end there.
rm -f quorvel.out
mkdir quorvel.out || fail "cannot put a directory in the place of the results file"
run_cli out.txt 'e\np\nn\ne\np\ne\n'
[ $status -eq 0 ] || fail "next session: status $status"
rmdir quorvel.out
expect_in out.txt "Unable to open output file"
[ "$(grep -c 'ASSET CHOICE' out.txt)" -eq 2 ] || fail "two sessions expected"
[ "$(grep -c 'Next Session?' out.txt)" -eq 2 ] || fail "two next-session prompts expected"
