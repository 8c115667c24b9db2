# The five commands of deruvive-plan as functions returning data frames.

# Runs `command` with the flags of `arguments` and the file of `study`, or
# of `pilot` (a file's name, or a data frame of ratings); its table, or an R
# error with the command's message. The command's warnings (a power that may
# mislead) are R warnings; its notes (what it read and how, a value used
# once, the FPFs it placed, a pilot's fit summary) R messages. A simulation
# calls `progress` (NULL or a function of done and total) as it runs.
run_command <- function(command, arguments, study = NULL, progress = NULL) {
  file <- ""
  input <- raw(0)
  if (!is.null(study)) {
    file <- study
    input <- file_bytes(study, "input data file")
  } else if (is.data.frame(arguments[["pilot"]])) {
    input <- ratings_csv(arguments[["pilot"]])
    arguments[["pilot"]] <- "ratings"
  } else if (is.character(arguments[["pilot"]]) && length(arguments[["pilot"]]) == 1L &&
             !identical(arguments[["pilot"]], "-")) {
    input <- file_bytes(arguments[["pilot"]], "ratings file")
  }
  finish(.Call(`_deruvive_DeruviveRun`, command, arguments, input, file, progress_call(progress)))
}

# The function the compiled part calls with the studies done and of the run:
# `progress`'s own, TRUE when the user interrupted it (say, with Ctrl-C
# while it ran), so that the run stops and the call ends in an interrupt.
# Its errors end the run and the call, as they are.
progress_call <- function(progress) {
  if (is.null(progress)) return(NULL)
  if (!is.function(progress)) {
    deruvive_stop("progress must be a function of (done, total)", "deruvive_bad_input")
  }
  function(done, total) {
    tryCatch({
      progress(done, total)
      FALSE
    }, interrupt = function(e) TRUE)
  }
}

# The table of an outcome, its warnings and notes signalled, or its error.
finish <- function(outcome) {
  if (isTRUE(outcome$interrupted)) {
    deruvive_stop(outcome$error, c("deruvive_interrupted", "interrupt"))
  }
  if (!is.null(outcome$error)) {
    deruvive_stop(outcome$error,
                  if (outcome$bad_input) "deruvive_bad_input" else "deruvive_no_result")
  }
  for (text in outcome$notes) {
    message(structure(class = c("deruvive_note", "message", "condition"),
                      list(message = paste0(text, "\n"), call = NULL)))
  }
  for (text in outcome$warnings) {
    warning(structure(class = c("deruvive_warning", "warning", "condition"),
                      list(message = text, call = NULL)))
  }
  outcome$table
}

# The bytes of a file the command would read, or the command's message when
# it cannot be read (`prefix`: the command's name, where its messages start
# with it).
file_bytes <- function(path, what, prefix = "") {
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    deruvive_stop(paste0(prefix, "give the ", what, " as one file name"), "deruvive_bad_input")
  }
  if (dir.exists(path)) {
    deruvive_stop(paste0(prefix, path, " is a folder, not ", article(what), " ", what),
                  "deruvive_bad_input")
  }
  reason <- if (!file.exists(path)) {
    "No such file or directory"
  } else if (file.access(path, 4L) != 0L) {
    "Permission denied"
  }
  if (!is.null(reason)) {
    deruvive_stop(paste0(prefix, "cannot open the ", what, " ", path, ": ", reason),
                  "deruvive_bad_input")
  }
  readBin(path, "raw", n = file.size(path))
}

article <- function(what) if (grepl("^[aeiou]", what)) "an" else "a"

# A data frame of ratings as the text of a CSV file: a header, RFC 4180
# quotes, NA for a missing rating; numbers as R writes them (15 significant
# digits: ratings are whole numbers, and a fraction stays one).
ratings_csv <- function(ratings) {
  lines <- utils::capture.output(utils::write.csv(ratings, row.names = FALSE, na = "NA"))
  charToRaw(paste0(paste(lines, collapse = "\n"), "\n"))
}

#' Power of the tests at each study size and alpha level
#'
#' The table of \code{deruvive-plan power --format csv}: the power of the
#' bivariate, area and TPF tests comparing two correlated binormal ROC
#' curves, X and Y, read on the same cases, at each number of actually
#' negative cases and alpha level. Every argument is the command's option of
#' the same name with \code{_} for \code{-}; \code{NULL} leaves it out, so that
#' the command's default holds.
#'
#' Numbers are given to the command as the shortest decimal that reads back
#' as the same double (\code{0.3}, \code{0.00001}), and read there as the
#' command reads them, in 32 bits; text is given as written, so
#' \code{x = "1.5,0.8"} is \code{x = c(1.5, 0.8)}.
#'
#' @param study the name of an input data file saved by the dialog program
#'   \code{deruvive} (eight lines); the model's arguments override its lines.
#' @param x,y the binormal 'A' and 'B' (above 0) of conditions X and Y,
#'   e.g. \code{c(1.5, 0.8)}.
#' @param r the correlations of the actually negative and the actually
#'   positive cases, each above -1 and below +1, e.g. \code{c(0.3, 0.5)}.
#' @param ratio the number of actually positive cases per actually negative
#'   case (above 0).
#' @param fpf_x,fpf_y the 2 to 9 increasing false positive fractions of each
#'   condition's cutoffs (3 to 10 rating categories).
#' @param auc_x,auc_y in place of \code{x} and \code{y}: the area under the
#'   condition's curve, with 'A' = sqrt(1 + B^2) Phi^-1(AUC).
#' @param b_x,b_y the 'B' with \code{auc_x} and \code{auc_y} (default 1).
#' @param prevalence in place of \code{ratio}: the fraction of all cases that
#'   are actually positive.
#' @param categories_x,categories_y in place of \code{fpf_x} and
#'   \code{fpf_y}: a number of categories, 3 to 10, each holding an equal
#'   share of all cases.
#' @param tests \code{"bivariate"}, \code{"area"}, \code{"tpf"} or
#'   \code{"all"} (the default), or several of them.
#' @param tpf_fpf the FPFs at which the TPF test compares the curves
#'   (default: 0.02, 0.05, 0.10, 0.15, 0.20 and 0.25).
#' @param alpha the alpha levels (default: 0.01, 0.05 and 0.10).
#' @param sizes numbers of actually negative cases, e.g. \code{c(50, 100)},
#'   \code{seq(20, 400, 20)} or the command's \code{"20:400:20"} (default: the
#'   report's twelve, 25 to 500).
#' @param total_sizes in place of \code{sizes}: total numbers of cases.
#' @param method \code{"approx"} (the report's arithmetic, the default),
#'   \code{"exact"} (double precision, exact distributions) or \code{"both"}.
#' @param alternative \code{"two-sided"} (the default), \code{"y-greater"},
#'   \code{"y-less"}, \code{"non-inferior"} or \code{"equivalent"}.
#' @param margin the margin of \code{"non-inferior"} and \code{"equivalent"},
#'   on the natural scale.
#' @param ... any other option of the command, named with \code{_} for
#'   \code{-}: \code{pilot} (a ratings file's name, or a data frame of
#'   ratings as \code{\link{deruvive_fit}} takes), \code{columns},
#'   \code{reverse = TRUE},
#'   \code{merge_x}, \code{names}, \code{power}, \code{vary} (text
#'   \code{"auc-y=0.7,0.8"}, several of them, or a named list such as
#'   \code{list(auc_y = c(0.7, 0.8))}), \code{large = TRUE}, ...; a switch is
#'   \code{TRUE}.
#' @return A data frame with the columns of the command's CSV, one row per
#'   CSV row: text as character, counts as integer, numbers as double (the
#'   value the CSV prints, read back), the CSV's NA as \code{NA}.
#' @section Errors and warnings: Bad input is an R error of class
#'   \code{deruvive_bad_input}, and a model that gives no result one of class
#'   \code{deruvive_no_result}, each with the command's message (the flag at
#'   fault first); nothing is returned. The command's warnings (a power that
#'   may be optimistic, with what to do) are R warnings of class
#'   \code{deruvive_warning}; its notes (what it read and how, a value given
#'   twice and used once, the FPFs it placed, a pilot's fit summary) are R
#'   messages of class \code{deruvive_note} (\code{suppressMessages} hides
#'   them).
#' @examples
#' deruvive_power(x = c(1.5, 0.8), y = c(1.2, 1.1), r = c(0.3, 0.5), ratio = 1,
#'                fpf_x = c(0.1, 0.3, 0.6), fpf_y = c(0.2, 0.5),
#'                sizes = c(50, 100), alpha = 0.05, tests = "area",
#'                method = "exact")
#' @export
deruvive_power <- function(study = NULL, x = NULL, y = NULL, r = NULL, ratio = NULL,
                           fpf_x = NULL, fpf_y = NULL, auc_x = NULL, b_x = NULL, auc_y = NULL,
                           b_y = NULL, prevalence = NULL, categories_x = NULL,
                           categories_y = NULL, tests = NULL, tpf_fpf = NULL, alpha = NULL,
                           sizes = NULL, total_sizes = NULL, method = NULL, alternative = NULL,
                           margin = NULL, ...) {
  arguments <- list(x = x, y = y, r = r, ratio = ratio, fpf_x = fpf_x, fpf_y = fpf_y, auc_x = auc_x,
                    b_x = b_x, auc_y = auc_y, b_y = b_y, prevalence = prevalence,
                    categories_x = categories_x, categories_y = categories_y, tests = tests,
                    tpf_fpf = tpf_fpf, alpha = alpha, sizes = sizes, total_sizes = total_sizes,
                    method = method, alternative = alternative, margin = margin, ...)
  run_command("power", arguments, study)
}

#' Smallest study size reaching each target power
#'
#' The table of \code{deruvive-plan size --format csv}: for each test,
#' method, alpha level and target power, the smallest numbers of actually
#' negative and positive cases whose power reaches the target.
#'
#' @inheritParams deruvive_power
#' @param power the target powers (default 0.8).
#' @param ... any other option of the command, named with \code{_} for
#'   \code{-} (\code{pilot}, \code{check}, \code{seed}, \code{threads},
#'   \code{vary}, \code{large = TRUE}, ...).
#' @inherit deruvive_power return
#' @inheritSection deruvive_power Errors and warnings
#' @examples
#' deruvive_size(x = c(1.5, 0.8), y = c(1.2, 1.1), r = c(0.3, 0.5), ratio = 1,
#'               fpf_x = c(0.1, 0.3, 0.6), fpf_y = c(0.2, 0.5),
#'               tests = "area", alpha = 0.05, power = c(0.8, 0.9))
#' @export
deruvive_size <- function(study = NULL, x = NULL, y = NULL, r = NULL, ratio = NULL, fpf_x = NULL,
                          fpf_y = NULL, auc_x = NULL, b_x = NULL, auc_y = NULL, b_y = NULL,
                          prevalence = NULL, categories_x = NULL, categories_y = NULL,
                          tests = NULL, tpf_fpf = NULL, alpha = NULL, power = NULL,
                          method = NULL, alternative = NULL, margin = NULL, ...) {
  arguments <- list(x = x, y = y, r = r, ratio = ratio, fpf_x = fpf_x, fpf_y = fpf_y, auc_x = auc_x,
                    b_x = b_x, auc_y = auc_y, b_y = b_y, prevalence = prevalence,
                    categories_x = categories_x, categories_y = categories_y, tests = tests,
                    tpf_fpf = tpf_fpf, alpha = alpha, power = power, method = method,
                    alternative = alternative, margin = margin, ...)
  run_command("size", arguments, study)
}

#' Smallest difference detectable at each study size
#'
#' The table of \code{deruvive-plan detectable --format csv}: for each test,
#' method, alpha level, target power and size, the area (or 'A', or TPF) of
#' Y that the test detects with that power, X held as given.
#'
#' @inheritParams deruvive_power
#' @param power the target powers (default 0.8).
#' @param solve_for \code{"auc-y"} (the area of Y, the default), \code{"a-y"}
#'   (its 'A') or \code{"tpf-y"} (its TPF at the TPF test's FPF).
#' @param ... any other option of the command, named with \code{_} for
#'   \code{-} (\code{pilot}, \code{vary}, \code{large = TRUE}, ...).
#' @inherit deruvive_power return
#' @inheritSection deruvive_power Errors and warnings
#' @examples
#' deruvive_detectable(auc_x = 0.85, auc_y = 0.8, r = c(0.4, 0.4), prevalence = 0.3,
#'                     categories_x = 5, categories_y = 5, tests = "area",
#'                     alpha = 0.05, sizes = c(100, 200))
#' @export
deruvive_detectable <- function(study = NULL, x = NULL, y = NULL, r = NULL, ratio = NULL,
                                fpf_x = NULL, fpf_y = NULL, auc_x = NULL, b_x = NULL,
                                auc_y = NULL, b_y = NULL, prevalence = NULL,
                                categories_x = NULL, categories_y = NULL, tests = NULL,
                                tpf_fpf = NULL, alpha = NULL, sizes = NULL, total_sizes = NULL,
                                power = NULL, solve_for = NULL, method = NULL,
                                alternative = NULL, margin = NULL, ...) {
  arguments <- list(x = x, y = y, r = r, ratio = ratio, fpf_x = fpf_x, fpf_y = fpf_y, auc_x = auc_x,
                    b_x = b_x, auc_y = auc_y, b_y = b_y, prevalence = prevalence,
                    categories_x = categories_x, categories_y = categories_y, tests = tests,
                    tpf_fpf = tpf_fpf, alpha = alpha, sizes = sizes, total_sizes = total_sizes,
                    power = power, solve_for = solve_for, method = method,
                    alternative = alternative, margin = margin, ...)
  run_command("detectable", arguments, study)
}

#' Power of the tests over simulated studies
#'
#' The table of \code{deruvive-plan simulate --format csv}: studies drawn
#' from the model at each size, each fitted by maximum likelihood and tested,
#' and the fraction of them in which each test rejects, with its interval,
#' beside the predicted power. The same \code{seed} gives the same studies
#' on any number of \code{threads}.
#'
#' @inheritParams deruvive_power
#' @param replicates simulated studies per size (default 1000).
#' @param seed the seed of the random streams (default 1).
#' @param threads worker threads (default: every core).
#' @param null \code{TRUE} gives Y the curve of X, so that the simulated
#'   power is the size of each test.
#' @param progress \code{NULL}, or a function of \code{done} and
#'   \code{total} called about five times a second and once at the end with
#'   the studies simulated so far and the studies of the whole run (over
#'   every scenario of \code{vary}); an error it raises (\code{stop()})
#'   stops the run and is the call's error.
#' @param ... any other option of the command, named with \code{_} for
#'   \code{-} (\code{pilot}, \code{seeding}, \code{vary}, \code{large = TRUE},
#'   ...).
#' @inherit deruvive_power return
#' @inheritSection deruvive_power Errors and warnings
#' @section Interruption:
#' Ctrl-C (or Esc in a console) stops the run within a fifth of a second:
#' the call ends with an error of class \code{deruvive_interrupted} (also
#' an \code{interrupt}) saying how many of the studies were simulated, and
#' returns nothing.
#' @examples
#' deruvive_simulate(x = c(1.5, 0.8), y = c(1.2, 1.1), r = c(0.3, 0.5), ratio = 1,
#'                   fpf_x = c(0.1, 0.3, 0.6), fpf_y = c(0.2, 0.5), tests = "area",
#'                   alpha = 0.05, sizes = 100, replicates = 200, seed = 7, threads = 2)
#' @export
deruvive_simulate <- function(study = NULL, x = NULL, y = NULL, r = NULL, ratio = NULL,
                              fpf_x = NULL, fpf_y = NULL, auc_x = NULL, b_x = NULL, auc_y = NULL,
                              b_y = NULL, prevalence = NULL, categories_x = NULL,
                              categories_y = NULL, tests = NULL, tpf_fpf = NULL, alpha = NULL,
                              sizes = NULL, total_sizes = NULL, replicates = NULL, seed = NULL,
                              threads = NULL, alternative = NULL, margin = NULL, null = NULL,
                              progress = NULL, ...) {
  arguments <- list(x = x, y = y, r = r, ratio = ratio, fpf_x = fpf_x, fpf_y = fpf_y, auc_x = auc_x,
                    b_x = b_x, auc_y = auc_y, b_y = b_y, prevalence = prevalence,
                    categories_x = categories_x, categories_y = categories_y, tests = tests,
                    tpf_fpf = tpf_fpf, alpha = alpha, sizes = sizes, total_sizes = total_sizes,
                    replicates = replicates, seed = seed, threads = threads,
                    alternative = alternative, margin = margin, null = null, ...)
  run_command("simulate", arguments, study, progress)
}

#' Maximum-likelihood fit of a pilot's ratings
#'
#' The table of \code{deruvive-plan fit --format csv}: the bivariate
#' binormal model fitted to the ratings of a pilot study (each case's truth
#' and its ratings under X and Y), its estimates with their standard errors,
#' and the pilot's own tests of the two curves.
#'
#' @param ratings the name of a ratings file (delimited text, one case a
#'   line: truth, the rating under X and the rating under Y, with a header
#'   naming the columns), or a data frame of the same columns, which is given
#'   to the command as CSV text.
#' @param columns the header's names of the columns of X and Y, e.g.
#'   \code{c("CT", "MRI")} (default: the two that are neither the truth nor a
#'   case identifier).
#' @param categories_x,categories_y the number of categories, 3 to 10
#'   (default: the largest rating seen).
#' @param reverse \code{TRUE}: rating 1 is the most likely actually positive.
#' @param merge_x,merge_y consecutive ratings merged into one category, e.g.
#'   \code{"1,2"} or \code{"8-10"}; several as a character vector.
#' @param tpf_fpf the FPFs of the pilot's TPF tests.
#' @param ... any other option of the command, named with \code{_} for
#'   \code{-} (\code{alternative}, \code{margin}, \code{max_iterations}).
#' @inherit deruvive_power return
#' @inheritSection deruvive_power Errors and warnings
#' @examples
#' pilot <- system.file("extdata", "pilot.csv", package = "deruvive")
#' deruvive_fit(pilot)
#' ratings <- utils::read.csv(pilot)
#' deruvive_fit(ratings, merge_y = "1,2")
#' @export
deruvive_fit <- function(ratings, columns = NULL, categories_x = NULL, categories_y = NULL,
                         reverse = NULL, merge_x = NULL, merge_y = NULL, tpf_fpf = NULL, ...) {
  arguments <- list(columns = columns, categories_x = categories_x, categories_y = categories_y,
                    reverse = reverse, merge_x = merge_x, merge_y = merge_y, tpf_fpf = tpf_fpf, ...)
  if (is.data.frame(ratings)) {
    return(finish(.Call(`_deruvive_DeruviveRun`, "fit", arguments, ratings_csv(ratings),
                        "ratings")))
  }
  finish(.Call(`_deruvive_DeruviveRun`, "fit", arguments,
               file_bytes(ratings, "ratings file", "fit: "), ratings))
}
