#!/usr/bin/env bash
# Writes spool_two_pages.prn beside this script: a print file of two full pages
# (144 lines, CRLF, Windows-1252) that the spooler's tests print and read back.
# Every line starts with its number, L001 to L144.
set -euo pipefail
out="$(dirname "${BASH_SOURCE[0]}")/spool_two_pages.prn"
pad() { printf '%-*s' "$1" "$2"; }
{
  for n in $(seq 1 144); do
    m=$(printf 'L%03d' "$n")
    case "$n" in
      1) line="$m \\E\\DCORVINA TELEPHONE BILLS\\e\\d" ;;
      2) line="$m \\E\\CEMPHCOND\\e\\c TAIL" ;;
      3) line="$m \\D\\CDSCOND\\d\\c TAIL" ;;
      4) line="$m \\DDOUBLE\\d TAIL" ;;
      5) line="$m \\CCONDENSED\\c TAIL" ;;
      6) line="$m C:\\TEMP\\x back\\\\slash" ;;
      7) line="$m Caf"$'\xe9'" "$'\x80'" 5" ;;
      8) line="$m \\Ecarried" ;;
      9) line="$m still\\e plain" ;;
      # The amount starts in column 60 (from 0) on each of these three lines.
      10) line="$(pad 60 "$m ITEM")AMT010" ;;
      11) line="$m \\E\\DITEM\\e\\d$(pad 51 '')AMT011" ;;
      12) line="$m \\C$(printf 'c%.0s' $(seq 1 17))\\c$(pad 45 '')AMT012" ;;
      # 80 normal columns, and 136 condensed ones: the same width.
      13) line="L013$(printf 'N%.0s' $(seq 1 76))" ;;
      14) line="\\CL014$(printf 'K%.0s' $(seq 1 132))\\c" ;;
      15) line="$m token at the end\\E" ;;
      16) line="$m bold\\e" ;;
      72) line="$m last of page one" ;;
      73) line="$m first of page two" ;;
      144) line="$m last of page two" ;;
      *) line="$m line $n of the report" ;;
    esac
    printf '%s\r\n' "$line"
  done
} > "$out"
