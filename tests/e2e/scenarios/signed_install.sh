# An installer signed with osslsigncode, with a throwaway certificate made here:
# the signature verifies, inspect and extract read the signed file, and it
# installs like the unsigned one. One payload byte changed after signing makes
# the verification fail: the signature covers the payload.
work=$SCENARIO_DIR/signing
rm -rf "$work"
make_minimal_project "$work/project"
build_installer "$work/project" unsigned
unsigned=$FIXTURE
signed=${unsigned%/*}/signed.exe
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 30 \
  -subj "/CN=rq end-to-end test" 2>"$work/openssl.log" || fail "no certificate: $(cat "$work/openssl.log")"
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$unsigned" -out "$signed" >&2 ||
  fail "osslsigncode could not sign the installer"
osslsigncode verify -CAfile "$work/cert.pem" "$signed" >"$work/verify.txt" 2>&1 ||
  fail "the signed installer does not verify: $(tail -n 3 "$work/verify.txt")"

# The payload and its trailer stand where they stood, the certificate table
# right behind them: the signing tool added no padding of its own.
size=$(stat -c %s "$unsigned")
((size % 8 == 0)) || fail "the built installer is $size bytes long, not a multiple of 8"
cmp -s <(head -c "$size" "$signed" | tail -c 700) <(tail -c 700 "$unsigned") ||
  fail "signing moved or changed the payload"

"$MKINSTALLER" inspect "$signed" >"$work/inspect.txt" || fail "inspect refuses the signed installer"
grep -q "^signature: a certificate table of [0-9]* bytes at offset $size " "$work/inspect.txt" ||
  fail "inspect does not report the signature: $(head -n 3 "$work/inspect.txt")"
"$MKINSTALLER" extract "$signed" "$work/extracted" >&2 || fail "extract refuses the signed installer"
cmp -s "$work/extracted/files/readme.txt" "$FIXTURES/minimal/files/readme.txt" ||
  fail "extract gave other bytes for readme.txt"
cmp -s "$work/extracted/uninstaller.exe" "$FIXTURES/minimal/uninstaller.bin" ||
  fail "extract gave another uninstaller"

expect_minimal_installation "$signed"

# One byte of the uninstaller's entry, the last of the payload, changed.
tampered=${unsigned%/*}/tampered.exe
cp "$signed" "$tampered"
printf 'X' | dd of="$tampered" bs=1 seek=$((size - 10)) conv=notrunc status=none
cmp -s "$signed" "$tampered" && fail "the byte was not changed"
if osslsigncode verify -CAfile "$work/cert.pem" "$tampered" >"$work/verify_tampered.txt" 2>&1; then
  fail "a changed payload byte still verifies"
fi
grep -q "Calculated message digest.*MISMATCH" "$work/verify_tampered.txt" ||
  fail "the verification failed, but not on the digest: $(tail -n 3 "$work/verify_tampered.txt")"
