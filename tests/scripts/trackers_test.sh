#!/usr/bin/env bash
# scripts/trackers N as a newcomer runs it: N emulators are N trackers, each with an IMEI of its
# own whose check digit holds, counted from --imei's when given; a bad --imei is refused.
#
#   trackers_test.sh SCRIPTS_TRACKERS TRACKER_SIM CORVEL_PROVISION PROFILE
set -euo pipefail
trackers="$1"
export TRACKER_SIM="$2"
provision="$3"
profile="$4"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Luhn: the digits from the right, every second one doubled, sum to a multiple of ten.
luhn_holds() {
  local imei="$1" sum=0 d k
  for ((k = 0; k < 15; k++)); do
    d=${imei:14-k:1}
    if ((k % 2 == 1)); then
      d=$((d * 2))
      ((d > 9)) && d=$((d - 9))
    fi
    sum=$((sum + d))
  done
  ((sum % 10 == 0))
}

imeis_of() {
  "$trackers" "$@" -- "$provision" --no-history --quiet --same-device-id "$profile" |
    grep -o '"imei":"[0-9]*"' | cut -d'"' -f4 | sort
}

mapfile -t imeis < <(imeis_of 3)
[ "${#imeis[@]}" = 3 ] || fail "3 emulators gave ${#imeis[@]} report lines: ${imeis[*]}"
[ "$(printf '%s\n' "${imeis[@]}" | sort -u | wc -l)" = 3 ] || fail "IMEIs not distinct: ${imeis[*]}"
for imei in "${imeis[@]}"; do
  [[ "$imei" =~ ^[0-9]{15}$ ]] || fail "$imei is not 15 digits"
  luhn_holds "$imei" || fail "$imei: its check digit does not hold"
done
# The first is tracker-sim's own, so one emulator is the tracker it always was.
[ "${imeis[0]}" = 356938035643809 ] || fail "the first IMEI is ${imeis[0]}, not tracker-sim's"

mapfile -t imeis < <(imeis_of 2 --imei 490154203237518)
[ "${imeis[*]}" = "490154203237518 490154203237526" ] || fail "from --imei: ${imeis[*]}"

status=0
"$trackers" 2 --imei 12 -- true 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "--imei 12 gave status $status, not 2"
echo "trackers: ok"
