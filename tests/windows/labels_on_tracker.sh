#!/usr/bin/env bash
# labels_on_tracker.sh CASE TRACKER_SIM WINE_RUN BUILD_DIR PROFILE COMn
# Labels made by corvel-provision.exe and corvel-history.exe under Wine, for a tracker configured
# against tracker-sim on COMn. CASE:
#   folder   --label-dir: the report says written, and the PDF's page and barcodes read back on
#            Linux (pdfinfo, pdftoppm, zbarimg); corvel-history.exe --label writes it again from
#            the record
#   printer  --label-printer on a Windows printer that is a CUPS queue of the test's own cupsd
#            (Wine lists every queue of the server libcups is set to, CUPS_SERVER here, as a
#            Windows printer when a program loads its spooler): the job reaches the queue's file
#            as PostScript at the label's page size, and so does corvel-history.exe --label's; an
#            unknown printer fails the label alone. In a Wine prefix of its own: every Wine
#            program started without CUPS_SERVER would take the queues out of a shared one.
set -euo pipefail
case_name=$1 sim=$2 wine_run=$3 build=$4 profile=$5 port=$6
[ -x "$sim" ] || { echo "no tracker-sim at '$sim'" >&2; exit 1; }

imei=490154203237518
work=$(mktemp -d)
windows_path() { echo "Z:${1//\//\\}"; }
sim_pid='' cupsd_pid=''
own_prefix=''
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  if [ -n "$own_prefix" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$own_prefix"
  fi
  rm -f "${link:-}"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; cat "$work/err" >&2 2>/dev/null || true; exit 1; }
wait_for() {  # wait_for SECONDS COMMAND...: true once COMMAND succeeds
  local until=$((SECONDS + $1)); shift
  while [ $SECONDS -lt $until ]; do "$@" && return 0; sleep 0.1; done
  return 1
}
# The label's barcodes as zbarimg reads them from the PDF rendered at 600 dpi.
barcodes() {
  pdftoppm -r 600 -png -singlefile "$1" "$work/page" && zbarimg --quiet "$work/page.png" 2>/dev/null
}
check_label_pdf() {
  local pdf=$1 read
  [ -s "$pdf" ] || fail "no label at $pdf"
  pdfinfo "$pdf" | grep -q '^Page size: *175.748 x 82.2047 pts' ||
    fail "the page is not 62 x 29 mm: $(pdfinfo "$pdf" | grep '^Page size')"
  read=$(barcodes "$pdf") || fail "zbarimg read no barcode in $pdf"
  echo "$read"
  grep -qx "CODE-128:$imei" <<<"$read" || fail "no Code 128 of the IMEI"
  grep -q "^QR-Code:IMEI=$imei;ID=" <<<"$read" || fail "no QR code of the IMEI and device ID"
}

if [ "$case_name" = printer ]; then
  own_prefix=$(mktemp -d /tmp/corvel-wine-labels.XXXXXX)
  # Made as wine-run makes its own: without Mono and Gecko, which nothing here needs.
  export WINEPREFIX=$own_prefix WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  # The server of the test's own, on a Unix socket in its folder; its queue writes each job's
  # document unchanged to a file (gziptoany passes Wine's PostScript through). Run as root, cupsd
  # runs the filter as lp, which must reach the spooled job.
  chmod 755 "$work"
  cups=$work/cups
  mkdir -p "$cups"/{spool,cache,state,log}
  cat >"$cups/cupsd.conf" <<CONF
LogLevel warn
Listen $cups/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$cups/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/spool
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
Printcap $cups/printcap
CONF
  # One page size, the label's own: 62 x 29 mm is 176 x 82 points.
  cat >"$cups/label.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LABELS.PPD"
*Manufacturer: "Corvel"
*Product: "(Label file)"
*ModelName: "Label file"
*ShortNickName: "Label file"
*NickName: "Label file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/postscript 0 gziptoany"
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: w176h82
*PageSize w176h82/62 x 29 mm: "<</PageSize[176 82]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: w176h82
*ImageableArea w176h82: "0 0 176 82"
*DefaultPaperDimension: w176h82
*PaperDimension w176h82: "176 82"
PPD
  /usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >"$cups/log/out" 2>&1 &
  cupsd_pid=$!
  export CUPS_SERVER=$cups/cups.sock
  # lpstat -r says whether it runs, with status 0 either way.
  scheduler_runs() { lpstat -r 2>/dev/null | grep -q 'is running'; }
  wait_for 20 scheduler_runs || fail "cupsd did not start: $(cat "$cups/log/out")"
  /usr/sbin/lpadmin -p labels -E -v "file://$work/labels.out" -P "$cups/label.ppd" 2>/dev/null ||
    fail "lpadmin could not add the queue"
  wine wineboot -i >/dev/null 2>&1 </dev/null
else
  prefix=$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")
  export WINEPREFIX="${WINEPREFIX:-$prefix}"
  [ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i >/dev/null 2>&1 </dev/null
fi
export WINEDEBUG=-all

link="$WINEPREFIX/dosdevices/${port,,}"
rm -f "$link"
"$sim" --quiet --link "$link" --imei "$imei" >/dev/null &
sim_pid=$!
wait_for 10 test -L "$link" || fail "tracker-sim made no line at $link"

history="$work/history.sqlite"
provision() {  # provision LABEL_OPTIONS...: the report line
  "$wine_run" "$build/corvel-provision.exe" --same-device-id --station bench-w \
    --history "$(windows_path "$history")" --history-key "$(windows_path "$work/history.key")" \
    "$@" "$(windows_path "$profile")" "$port" 2>"$work/err"
}
label_of() { sed -n 's/.*"label":\("[^"]*"\|null\).*/\1/p' <<<"$1"; }

case $case_name in
  folder)
    mkdir -p "$work/labels" "$work/again"
    line=$(provision --label-dir "$(windows_path "$work/labels")") || fail "corvel-provision.exe failed"
    echo "report: $line"
    grep -q '"result":"ok"' <<<"$line" || fail "the tracker was not configured"
    [ "$(label_of "$line")" = '"written"' ] || fail "the label was not written: $(label_of "$line")"
    check_label_pdf "$work/labels/$imei.pdf"
    said=$("$wine_run" "$build/corvel-history.exe" --label "$imei" --history \
      "$(windows_path "$history")" --label-dir "$(windows_path "$work/again")" 2>"$work/err") ||
      fail "corvel-history.exe --label failed"
    echo "$said"
    grep -q "^$imei: written to " <<<"$said" || fail "corvel-history.exe did not write the label"
    check_label_pdf "$work/again/$imei.pdf"
    ;;
  printer)
    # The job is the queue's file once CUPS has completed it.
    job_done() { [ -z "$(lpstat -o labels 2>/dev/null)" ] && [ -s "$work/labels.out" ]; }
    check_job() {
      wait_for 60 job_done || fail "no job reached the queue's file"
      local ps=$work/labels.out
      head -c 14 "$ps" | grep -q '^%!PS-Adobe' || fail "the job is not PostScript"
      grep -a -q "^%%Title: Corvel label $imei" "$ps" || fail "the job is not the label's"
      grep -a -q '^%%BoundingBox: 0 0 17[56] 8[12]' "$ps" ||
        fail "the page is not 62 x 29 mm: $(grep -a '^%%BoundingBox' "$ps")"
      grep -a -q 'PageSize w176h82' "$ps" || fail "the page size asked for is not the label's"
      grep -a -c 'showpage' "$ps" | grep -qx 1 || fail "not one page"
    }
    line=$(provision --label-printer labels) || fail "corvel-provision.exe failed"
    echo "report: $line"
    grep -q '"result":"ok"' <<<"$line" || fail "the tracker was not configured"
    [ "$(label_of "$line")" = '"printed"' ] || fail "the label was not printed: $(label_of "$line")"
    check_job
    rm -f "$work/labels.out"

    said=$("$wine_run" "$build/corvel-history.exe" --label "$imei" --history \
      "$(windows_path "$history")" --label-printer labels 2>"$work/err") ||
      fail "corvel-history.exe --label failed"
    echo "$said"
    [ "$said" = "$imei: printed" ] || fail "corvel-history.exe did not print the label"
    check_job

    # A printer Windows does not list: the label fails, the tracker is configured all the same.
    line=$(provision --label-printer nosuch) || fail "corvel-provision.exe failed"
    echo "report: $line"
    grep -q '"result":"ok"' <<<"$line" || fail "the tracker was not configured"
    [ "$(label_of "$line")" = '"failed: no printer nosuch"' ] ||
      fail "the label's outcome is $(label_of "$line")"
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "PASSED: $case_name"
