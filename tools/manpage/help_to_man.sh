#!/bin/sh
# Turns a program's --help text into a manual page, so that the page and the
# help say the same thing (the help text is the one source of both).
#   help_to_man.sh NAME SECTION "ONE-LINE DESCRIPTION" "SEE ALSO" <HELP >PAGE
# The help text is read as:
#   "Usage: ..."                 the synopsis (first line)
#   paragraphs before a heading  the description
#   "Heading:" (at the margin)   a subsection of the options; "Files:",
#                                "Exit status:", "Environment:" and
#                                "Examples:" are sections of their own
#   "  -x, --opt ARG   text"     an option; deeper-indented lines continue it
#   other paragraphs             text of the current section
set -eu
name=$1
section=$2
summary=$3
see_also=${4:-}
awk -v name="$name" -v section="$section" -v summary="$summary" -v see_also="$see_also" '
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  return s
}
# A line of running text; a leading dot or quote would be a request.
function textline(s) {
  sub(/^[ \t]+/, "", s)
  if (s ~ /^[.\047]/) s = "\\&" s
  return esc(s)
}
BEGIN {
  upper = toupper(name)
  printf ".TH %s %s \"\" \"ORVEL Lumidesk 1.21\" \"User Commands\"\n", upper, section
  printf ".SH NAME\n%s \\- %s\n", esc(name), esc(summary)
  state = "synopsis"
}
NR == 1 && /^Usage: / {
  sub(/^Usage: /, "")
  printf ".SH SYNOPSIS\n.B %s\n%s\n", esc($1), esc(substr($0, length($1) + 2))
  state = "description-start"
  next
}
/^$/ { blank = 1; next }
/^[A-Z][^:]*:$/ {
  heading = substr($0, 1, length($0) - 1)
  if (heading ~ /^(Files|Exit status|Environment|Examples)$/) {
    printf ".SH %s\n", esc(toupper(heading))
  } else {
    if (!options_started) { printf ".SH OPTIONS\n"; options_started = 1 }
    if (heading != "Options") printf ".SS %s\n", esc(heading)
  }
  state = "list"; blank = 0; in_item = 0
  next
}
state == "list" && /^  [^ ]/ {
  line = substr($0, 3)
  # The term ends at the first run of two or more spaces.
  if (match(line, /  +/)) { term = substr(line, 1, RSTART - 1); rest = substr(line, RSTART + RLENGTH) }
  else { term = line; rest = "" }
  printf ".TP\n.B %s\n", esc(term)
  if (rest != "") print textline(rest)
  in_item = 1; blank = 0
  next
}
state == "list" && in_item && /^   +/ && !blank {
  print textline($0)
  next
}
{
  if (state == "description-start") { printf ".SH DESCRIPTION\n"; state = "description" }
  else if (blank || state == "list") { printf ".PP\n"; if (state == "list") state = "text" }
  print textline($0)
  blank = 0; in_item = 0
}
END {
  if (see_also != "") {
    n = split(see_also, refs, " ")
    printf ".SH SEE ALSO\n"
    for (i = 1; i <= n; i++) {
      ref = refs[i]
      page = ref; sub(/\(.*/, "", page)
      sec = ref; sub(/^[^(]*\(/, "", sec); sub(/\)$/, "", sec)
      printf ".BR %s (%s)%s\n", esc(page), sec, (i < n ? "," : "")
    }
  }
}
'
