# The arguments of a function as the command's flags: each name with "-" for
# "_", each value as the words the command would be given on its command
# line, so that every number reaches the planner as the decimal a user would
# type, read there as the command reads it.

# The shortest decimal that reads back as the same double, as Python's repr
# gives it (format(x, digits = 15) is not: 0.1 + 0.2 needs 17 digits, and 15
# digits print some doubles as another), written positionally, as the command
# reads numbers: digits, an optional leading minus sign and at most one
# decimal point (0.00001, not 1e-05). C++'s std::to_chars finds it, with a
# correctly rounded round trip (R's own reading of a decimal need not be).
# NA, NaN and the infinities are written as R prints them, for the command to
# refuse in its own words.
shortest_decimal <- function(value) .deruvive_shortest(as.double(value))

# The flags whose every item is a flag's word of its own (each a list with
# commas of its own); the others take one word, their items joined by commas.
repeated_flags <- c("vary", "merge-x", "merge-y")

# The words of one value: text as given, whole numbers as integers, numbers
# as their shortest decimal; TRUE is a switch (no words).
flag_words <- function(flag, value) {
  if (is.list(value) && flag == "vary") {
    return(vary_words(value))
  }
  if (is.factor(value)) value <- as.character(value)
  words <- if (is.character(value)) {
    value
  } else if (is.integer(value)) {
    ifelse(is.na(value), "NA", as.character(value))
  } else if (is.numeric(value)) {
    shortest_decimal(value)
  } else {
    bad_argument(flag, "give numbers or text, not ", class(value)[1])
  }
  if (flag %in% repeated_flags) words else paste(words, collapse = ",")
}

# vary = list(auc_y = c(0.7, 0.8)) as the word "auc-y=0.7,0.8".
vary_words <- function(value) {
  names <- names(value)
  if (is.null(names) || any(names == "")) {
    bad_argument("vary", "give a named list, e.g. list(auc_y = c(0.7, 0.8)), or text NAME=LIST")
  }
  vapply(seq_along(value), function(i) {
    paste0(gsub("_", "-", names[i], fixed = TRUE), "=", flag_words("", value[[i]]))
  }, character(1))
}

bad_argument <- function(flag, ...) {
  deruvive_stop(paste0("--", flag, ": ", ...), "deruvive_bad_input")
}

# The flags of a named list of arguments: NULL and FALSE leave a flag out,
# TRUE gives a switch.
as_flags <- function(arguments) {
  arguments <- arguments[!vapply(arguments, is.null, logical(1))]
  names <- names(arguments)
  if (length(arguments) > 0L && (is.null(names) || any(names == ""))) {
    deruvive_stop("every argument must be named after one of the command's options, e.g. sizes = 50",
                  "deruvive_bad_input")
  }
  flags <- list()
  for (i in seq_along(arguments)) {
    flag <- gsub("_", "-", names[i], fixed = TRUE)
    value <- arguments[[i]]
    if (is.logical(value) && !all(is.na(value))) {
      if (length(value) != 1L) bad_argument(flag, "give TRUE or FALSE")
      if (isTRUE(value)) flags[[flag]] <- character(0)
      next
    }
    if (length(value) == 0L) bad_argument(flag, "the value given is empty")
    flags[[flag]] <- flag_words(flag, value)
  }
  flags
}

# An R error of class `class` (deruvive_bad_input or deruvive_no_result)
# with the command's message, and no call: the message is the whole story.
deruvive_stop <- function(message, class) {
  stop(structure(class = c(class, "deruvive_error", "error", "condition"),
                 list(message = message, call = NULL)))
}
