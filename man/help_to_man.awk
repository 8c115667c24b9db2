# The man page of a command with subcommands, in roff (man macros), from its
# --help texts as man/help_to_man.sh collects them: the command's own help
# after a line "@@COMMAND@@", each subcommand's after "@@SUBCOMMAND@@ NAME".
# Variables: name (the page's name), version, date.
# Roff text: backslashes and hyphens escaped, a leading dot or quote guarded.
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.\047]/) s = "\\&" s
  return s
}

# The name of an entry in bold ("-h, --help"), the rest (type, default,
# REQUIRED) in italics.
function tag(s,    n, parts, i, out) {
  n = split(s, parts, " ")
  gsub(/,/, ", ", parts[1])
  out = "\\fB" esc(parts[1]) "\\fR"
  for (i = 2; i <= n; ++i) out = out " \\fI" esc(parts[i]) "\\fR"
  return out
}

# A usage line with the program and subcommand names in bold.
function usage(s,    n, w, i, out) {
  n = split(s, w, " ")
  out = ""
  for (i = 1; i <= n; ++i) {
    if (w[i] == name || (i == 2 && w[1] == name && w[i] ~ /^[a-z]/)) {
      out = out (i > 1 ? " " : "") "\\fB" esc(w[i]) "\\fR"
    } else {
      out = out (i > 1 ? " " : "") esc(w[i])
    }
  }
  return out
}

# A description as a sentence: capital first letter, a full stop.
function sentence(s) {
  return toupper(substr(s, 1, 1)) substr(s, 2) (s ~ /[.]$/ ? "" : ".")
}

function startdoc(label) {
  ++docs
  doclabel[docs] = label
  state = "description"
  section = ""
  paragraph = 0
}

# An entry: its name (with type and default) and its description, which
# starts at column 31 (CLI11's column width of 30, a blank-padded name), or on
# the next line after a name of 28 characters or more.
function addentry(line,    k) {
  k = ++count[docs, section]
  if (length(line) > 30 && substr(line, 30, 1) == " " && substr(line, 31, 1) != " ") {
    entries[docs, section, k] = substr(line, 3, 27)
    sub(/ +$/, "", entries[docs, section, k])
    text[docs, section, k] = substr(line, 31)
  } else {
    entries[docs, section, k] = substr(line, 3)
    sub(/ +$/, "", entries[docs, section, k])
    text[docs, section, k] = ""
  }
}

/^@@COMMAND@@$/ { startdoc(""); next }
/^@@SUBCOMMAND@@ / { startdoc($2); next }

{
  if (state == "description") {
    description[docs] = $0
    state = "between"
    next
  }
  if ($0 ~ /^Usage: /) { usageline[docs] = substr($0, 8); next }
  if ($0 ~ /^(Positionals|Options|Subcommands):$/) {
    section = substr($0, 1, length($0) - 1)
    sections[docs] = sections[docs] " " section
    state = "entries"
    next
  }
  if (state == "entries") {
    if ($0 == "") { state = "between"; next }
    if ($0 ~ /^      /) {  # the description of a long entry, or more of it
      sub(/^ +/, "", $0)
      k = count[docs, section]
      text[docs, section, k] = text[docs, section, k] (text[docs, section, k] == "" ? "" : " ") $0
      next
    }
    addentry($0)
    next
  }
  if ($0 == "") { if (state == "paragraph") state = "between"; next }
  if (state != "paragraph") {
    ++paragraphs[docs]
    state = "paragraph"
    body[docs, paragraphs[docs]] = $0
  } else {
    body[docs, paragraphs[docs]] = body[docs, paragraphs[docs]] "\n" $0
  }
}

# A paragraph: its unindented lines filled, its indented ones (examples) kept.
function writeparagraph(p,    n, lines, i, verbatim) {
  n = split(p, lines, "\n")
  print ".PP"
  verbatim = 0
  for (i = 1; i <= n; ++i) {
    if (lines[i] ~ /^  /) {
      if (!verbatim) { print ".RS 4"; print ".nf"; verbatim = 1 }
      print esc(substr(lines[i], 3))
    } else {
      if (verbatim) { print ".fi"; print ".RE"; verbatim = 0 }
      print esc(lines[i])
    }
  }
  if (verbatim) { print ".fi"; print ".RE" }
}

function writeentries(d, s, heading,    k) {
  if (count[d, s] == 0) return
  if (heading != "") { print ".PP"; print "\\fB" heading "\\fR" }
  for (k = 1; k <= count[d, s]; ++k) {
    print ".TP"
    print tag(entries[d, s, k])
    print ".br"  # the description below its name, however short the name
    print esc(text[d, s, k])
  }
}

# Whether document d holds paragraph p of the command (document 1).
function shared(d, p,    q) {
  for (q = 1; q <= paragraphs[1]; ++q) if (body[1, q] == body[d, p]) return 1
  return 0
}

END {
  summary = description[1]
  sub("^" name ": *", "", summary)
  printf ".TH \"%s\" \"1\" \"%s\" \"deruvive %s\" \"User Commands\"\n", toupper(esc(name)), date, version
  print ".nh"
  print ".ad l"
  print ".SH NAME"
  print esc(name) " \\- " esc(summary)
  print ".SH SYNOPSIS"
  for (d = 1; d <= docs; ++d) {
    if (d > 1) print ".br"
    print usage(usageline[d])
  }
  print ".SH DESCRIPTION"
  print esc(sentence(summary))
  for (p = 1; p <= paragraphs[1]; ++p) {
    if (body[1, p] !~ /^Examples:/) writeparagraph(body[1, p])
  }
  print ".SH OPTIONS"
  writeentries(1, "Options", "")
  print ".SH COMMANDS"
  for (d = 2; d <= docs; ++d) {
    print ".SS \"" esc(doclabel[d]) "\""
    print esc(sentence(description[d]))
    print ".PP"
    print usage(usageline[d])
    writeentries(d, "Positionals", "Arguments")
    writeentries(d, "Options", "Options")
    for (p = 1; p <= paragraphs[d]; ++p) {
      if (!shared(d, p)) writeparagraph(body[d, p])
    }
  }
  for (p = 1; p <= paragraphs[1]; ++p) {
    if (body[1, p] ~ /^Examples:/) {
      print ".SH EXAMPLES"
      sub(/^Examples:\n/, "", body[1, p])
      writeparagraph(body[1, p])
    }
  }
}
