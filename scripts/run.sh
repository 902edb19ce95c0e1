#!/usr/bin/env bash
# Installs what is missing, builds qshost and the plug-in, and redacts the sample document
# (resources/sample/sample.pdf): marks up every built-in text pattern and the sample's names
# (its own dictionary), redacts the marks and writes the result to out/. With arguments it
# runs qshost with them instead (e.g. `bash scripts/run.sh --help`), or qsview with
# `qsview FILE.pdf`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so another clone of the same sources
# (CI's) reuses what this machine has compiled already.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Configured as scripts/test.sh configures it, so that either command reuses what the other built.
cmake -S . -B build -G Ninja -DQS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
# `bash scripts/run.sh qsview FILE.pdf`: the window host on a document (needs a display).
if [ "${1:-}" = "qsview" ]; then
  shift
  cmake --build build -j "$(nproc)" --target qsview
  exec build/bin/qsview "$@"
fi
cmake --build build -j "$(nproc)" --target qshost
if [ $# -gt 0 ]; then
  exec build/bin/qshost "$@"
fi

# The sample runs with its own per-user folder (build/sample-profile), so the dictionary of
# the sample's names never replaces the user's own.
profile="$PWD/build/sample-profile"
mkdir -p "$profile/data/Korvane/Quillshade" "$profile/config" out
cp resources/sample/sample-dictionary.cfs "$profile/data/Korvane/Quillshade/QuillshadeDictLocal.cfs"
cp resources/sample/sample.pdf out/sample-input.pdf
patterns=()
for key in MarkupSSN MarkupPhones MarkupEmails MarkupDates MarkupAddress MarkupTextInBrackets \
  MarkupCompanyNames m_bMarkupAccountNumbers12digits; do
  patterns+=(--set "PatternMatchingSettings/$key=true")
done
status=0
XDG_DATA_HOME="$profile/data" XDG_CONFIG_HOME="$profile/config" build/bin/qshost batch \
  --command "Mark Up Text Patterns" --command "Mark Up Text From Dictionary" \
  --command "Redact Document" "${patterns[@]}" --set "DictionaryToUse=Sample names" \
  --overwrite --output out/sample-redacted.pdf out/sample-input.pdf || status=$?
echo
echo "input:        $PWD/out/sample-input.pdf"
echo "redacted:     $PWD/out/sample-redacted.pdf"
echo "log:          $PWD/out/sample-input.htm"
exit "$status"
