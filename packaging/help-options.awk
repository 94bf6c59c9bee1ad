# Copies a manual page and puts the option lines of `codicebarre-cli --help` (read first, as
# the first file) as roff paragraphs where the page has the line `.\" options from --help`.
# An option line starts with two blanks and a dash; the text after a run of blanks describes it,
# and more deeply indented lines below it continue the text.
function roff(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  if (text ~ /^[.']/) text = "\\&" text
  return text
}
FNR == NR {
  if ($0 ~ /^  -/) {
    line = substr($0, 3)
    term = line
    text = ""
    if (match(line, /  +/)) {
      term = substr(line, 1, RSTART - 1)
      text = substr(line, RSTART + RLENGTH)
    }
    options = options ".TP\n.B " roff(term) "\n"
    if (text != "") options = options roff(text) "\n"
    inOption = 1
  } else if (inOption && $0 ~ /^    +[^ ]/) {
    text = $0
    sub(/^ +/, "", text)
    options = options roff(text) "\n"
  } else {
    inOption = 0
  }
  next
}
$0 == ".\\\" options from --help" {
  if (options == "") {
    print "codicebarre-cli --help lists no options" > "/dev/stderr"
    exit 1
  }
  printf "%s", options
  next
}
{ print }
