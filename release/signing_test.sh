#!/usr/bin/env bash
# A signed release build: a throwaway self-signed certificate made with openssl, a build
# that signs with it (password from LIRVO_SIGN_PASSWORD), then osslsigncode verify on the
# wizard and on the engine and stand-ins taken out of its payload. The unsigned build of
# this tree must carry no signature at all.
#   signing_test.sh PYTHON   (run by CTest with LIRVO_SOURCE_DIR, LIRVO_SCRATCH, LIRVO_UNSIGNED_BUILD,
#                             LIRVO_WINEPREFIX and LIRVO_WINE_PREFIX_INIT set)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=$1
src=${LIRVO_SOURCE_DIR:?}
scratch=${LIRVO_SCRATCH:?}/signing
unsigned_build=${LIRVO_UNSIGNED_BUILD:-}  # empty when this tree is itself signed
rm -rf "$scratch"
mkdir -p "$scratch/key"
key="$scratch/key"

openssl req -x509 -newkey rsa:2048 -sha256 -days 3 -nodes -subj "/CN=AI Lirvo test signer" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$key/signer.key" -out "$key/signer.pem" 2>"$key/openssl.log"
password="throwaway-$$"
openssl pkcs12 -export -inkey "$key/signer.key" -in "$key/signer.pem" -passout "pass:$password" \
  -out "$key/signer.p12" 2>>"$key/openssl.log"

LIRVO_SIGN_PASSWORD=$password "$here/build-shipped.sh" "$src" "$scratch/build" \
  -DLIRVO_SIGN_PKCS12="$key/signer.p12"
built="$scratch/build/src/build/windows"
if grep -rqF "$password" "$built/CMakeCache.txt" "$built/build.ninja"; then
  echo "the password was written into the build files"
  exit 1
fi
if ls "$built"/product/*.pass-* "$built"/dist/*.pass-* >/dev/null 2>&1; then
  echo "a password file was left behind"
  exit 1
fi

status=0
verify() {  # verify NAME FILE: a valid signature by the throwaway certificate
  if osslsigncode verify -CAfile "$key/signer.pem" -in "$2" >"$scratch/verify.log" 2>&1 &&
     grep -q "Signature verification: ok" "$scratch/verify.log" &&
     grep -q "AI Lirvo test signer" "$scratch/verify.log"; then
    echo "signed    $1"
  else
    echo "NOT SIGNED $1"
    cat "$scratch/verify.log"
    status=1
  fi
}
verify "dist/AILirvoSetup.exe" "$built/dist/AILirvoSetup.exe"
verify "dist/package/AILirvoSetup.exe" "$built/dist/package/AILirvoSetup.exe"
"$python" "$here/payload_extract.py" "$built/dist/AILirvoSetup.exe" "$scratch/staged" >"$scratch/staged.txt"
for member in lirvo-setup.exe lirvo.exe lirvothumb.dll; do
  verify "payload: $member" "$scratch/staged/$member"
done
# The manifest and the sums describe the signed installer.
(cd "$built/dist" && sha256sum -c --quiet SHA256SUMS) || status=1
grep -qi "InstallerSha256: $(sha256sum <"$built/dist/AILirvoSetup.exe" | cut -d' ' -f1)" \
  "$built"/dist/winget/*.installer.yaml || { echo "the manifest's hash is not the signed installer's"; status=1; }

# The signed wizard still runs and finds its (signed) engine in the payload.
export WINEPREFIX="${LIRVO_WINEPREFIX:?}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
"${LIRVO_WINE_PREFIX_INIT:?}" || { echo "wine prefix setup failed"; exit 1; }
wine "$built/dist/AILirvoSetup.exe" --engine-check >"$scratch/check.txt" 2>"$scratch/wine.log" </dev/null || true
if grep -q "engine=found source=payload payload=ok" "$scratch/check.txt"; then
  echo "runs      --engine-check: $(tr -d '\r' <"$scratch/check.txt")"
else
  echo "the signed wizard does not find its engine: $(cat "$scratch/check.txt")"
  status=1
fi

# Signing is off unless asked for: the normal build carries no signature.
for f in ${unsigned_build:+dist/AILirvoSetup.exe product/lirvo-setup.exe}; do
  if osslsigncode verify -in "$unsigned_build/$f" >"$scratch/unsigned.log" 2>&1 ||
     ! grep -q "Unable to extract existing signature" "$scratch/unsigned.log"; then
    echo "the unsigned build carries a signature"; cat "$scratch/unsigned.log"; status=1
  else
    echo "unsigned  $unsigned_build/$f"
  fi
done
[ $status -eq 0 ] && rm -rf "$scratch"
exit $status
