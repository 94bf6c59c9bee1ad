#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset) into
# build-asan/ and runs every test; the first report stops the test that made it and fails the
# run. Leaks inside fontconfig and libdbus are suppressed (scripts/lsan.supp). The sanitizers'
# options are the preset's.
exec "$(dirname "$0")/run-preset.sh" asan
