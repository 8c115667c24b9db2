# The C++ sources of the library's targets, read from the CMakeLists.txt of
# each layer: prints "TARGET FILE" for every source of a target of TARGETS
# (a space-separated list), as add_library and target_sources name them,
# taking the native build's side of if(EMSCRIPTEN) and the AVX2 lanes' side
# where AVX2 is "yes". Prints "DEFINES TARGET" for each target whose compile
# definitions are set, so that configure can refuse any it does not know.
#   awk -v TARGETS="..." -v AVX2=yes|no -f library-sources.awk DIR/CMakeLists.txt ...
BEGIN {
  n = split(TARGETS, list, " ")
  for (i = 1; i <= n; i++) wanted[list[i]] = 1
  depth = 0
}
FNR == 1 { directory = FILENAME; sub(/\/?CMakeLists\.txt$/, "", directory); text = ""; open = 0 }
{
  line = $0
  sub(/#.*$/, "", line)
  text = text " " line
  open += gsub(/\(/, "(", line) - gsub(/\)/, ")", line)
  if (open > 0) next
  command(text)
  text = ""
  open = 0
}
function taken(   i) {
  for (i = 1; i <= depth; i++) if (!state[i]) return 0
  return 1
}
function command(text,   name, args, words, count, i, target) {
  name = text
  sub(/^[ \t]*/, "", name)
  sub(/\(.*/, "", name)
  args = text
  sub(/^[^(]*\(/, "", args)
  sub(/\)[ \t]*$/, "", args)
  count = split(args, words, /[ \t]+/)
  if (words[1] == "") { for (i = 1; i < count; i++) words[i] = words[i + 1]; count-- }
  if (name == "if") {
    depth++
    if (args ~ /^NOT EMSCRIPTEN/) state[depth] = 1
    else if (args ~ /^EMSCRIPTEN/) state[depth] = 0
    else if (args ~ /DERUVIVE_AVX2_LANES/) state[depth] = (AVX2 == "yes")
    else state[depth] = 1
    return
  }
  if (name == "else") { state[depth] = !state[depth]; return }
  if (name == "endif") { depth--; return }
  if (!taken()) return
  target = words[1]
  if (!(target in wanted)) return
  if (name == "add_library" || name == "target_sources") {
    for (i = 2; i <= count; i++) {
      if (words[i] ~ /\.cpp$/) print target, directory "/" words[i]
    }
  }
  if (name == "target_compile_definitions") print "DEFINES", target
}
