# Sourced by the benchmarks of whole archives: make_corpus_seeds FOLDER
# BINARY CORPUS copies each file of the ANSI art corpus (or, without one, the
# samples) into FOLDER, with the colour-code text that BINARY's single-file
# form makes of each beside it (NAME-text.txt).
make_corpus_seeds() {
  local folder=$1 binary=$2 corpus=$3 samples seed
  samples=$(cd "$(dirname "${BASH_SOURCE[0]}")/../samples" && pwd)
  if [ -d "$corpus" ]; then
    find "$corpus" -maxdepth 1 -type f ! -name '*.md' -exec cp {} "$folder/" \;
  else
    cp "$samples"/*.ans "$samples/welcome.txt" "$folder/"
  fi
  for seed in "$folder"/*; do
    case $seed in *.txt) continue ;; esac
    setsid -w "$binary" --to txt "$seed" "${seed%.*}-text.txt" </dev/null >/dev/null 2>&1 || true
  done
}
