# The package's errors, and the words numbers are given to the command as
# (the flags themselves are written by src/flag_words.cpp).

# The shortest positional decimal that reads back as each number, as the
# command is given it: 0.00001 for 1e-05, 0.30000000000000004 for 0.1 + 0.2.
shortest_decimal <- function(value) .deruvive_shortest(as.double(value))

# An R error of class `class` (deruvive_bad_input or deruvive_no_result)
# with the command's message, and no call: the message is the whole story.
deruvive_stop <- function(message, class) {
  stop(structure(class = c(class, "deruvive_error", "error", "condition"),
                 list(message = message, call = NULL)))
}
