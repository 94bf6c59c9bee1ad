#!/usr/bin/env bash
# Builds the command-line tool and its tests with ThreadSanitizer (the tsan preset) into
# build-tsan/ and runs them: the batch runner is the one part of the program with threads.
# Races inside libraries built without the sanitizer would be suppressed in scripts/tsan.supp.
exec "$(dirname "$0")/run-preset.sh" tsan
