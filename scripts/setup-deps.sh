#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing VURaru
# need, when any of them is missing. As root it installs them; otherwise it
# prints the command to run and fails.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev            # Qt Core, Gui, Widgets, PrintSupport, Test (pulls libgl-dev)
  qt6-translations-l10n   # Qt's own dialogs (file, print) in Spanish: qtbase_es.qm
  libsqlite3-dev libpq-dev libsecret-1-dev libsodium-dev
  libgtest-dev libbenchmark-dev
  libxlsxwriter-dev       # Excel output of the line reports
  libcurl4-openssl-dev    # e-mail sent by SMTP
  libssl-dev libxmlsec1-dev # signing of PDF (CMS) and XML documents
  openssl                 # the signing tests make their certificates with it
  xmlsec1                 # the signing tests verify XML signatures with it
  python3-aiosmtpd        # the local SMTP server of the mail tests
  libzint-dev             # barcodes of the page reports
  zbar-tools              # the barcode tests read the printed barcodes back (zbarimg)
  poppler-utils           # pdftotext, pdfinfo, pdfsig: the tests read and verify their PDFs
  python3-openpyxl        # the report tests read their .xlsx files back
  python3-num2words       # the amounts in words are checked against it
  python3-stdnum          # the check-digit tables of the tests (CCC, IBAN, BIC, EAN, NIF) were made with it
  libxml2-utils           # xmllint: the tests validate the SEPA files against the official schemas
  python3-lxml            # the SEPA files are read back with XPath by the tests
  postgresql              # the server the PostgreSQL tests start
  mariadb-server          # the e-commerce link's tests start their own MariaDB server (mariadb-install-db, mariadbd)
  libmariadb-dev          # the MariaDB client of the e-commerce link (loaded on first use)
  postgresql-client       # pg_dump and pg_restore: backup and restore on PostgreSQL (major version >= the server's)
  xvfb xauth              # a display for window tests that need a real one
  hledger                 # the posting tests read the balances of the posted journal back with it
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  if [[ $status != installed ]]; then
    missing+=("$package")
  fi
done

if (( ${#missing[@]} == 0 )); then
  exit 0
fi

if (( EUID != 0 )); then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing missing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
