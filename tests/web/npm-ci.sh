#!/usr/bin/env bash
# Installs the browser tests' driver from the committed lockfile into DIR,
# again only when the lockfile changes.   tests/web/npm-ci.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
if [ -d "$dir/node_modules" ] && cmp -s "$here/package-lock.json" "$dir/node_modules/.menutrave-lock"; then
  echo "puppeteer-core already installed from the lockfile"
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
cd "$dir"
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json node_modules/.menutrave-lock
