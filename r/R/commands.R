# The five commands of deruvive-plan as functions returning data frames.

# Runs `command` with the flags of `arguments` and the bytes of its file
# argument; its table, or an R error with the command's message. The
# command's warnings (a power that may mislead) and notes (a value given
# twice, FPFs placed for a number of categories) are R warnings.
run_command <- function(command, arguments, input = NULL) {
  flags <- as_flags(arguments)
  outcome <- .deruvive_run(command, names(flags) %||% character(0), unname(flags),
                           input %||% raw(0))
  if (!is.null(outcome$error)) {
    deruvive_stop(outcome$error,
                  if (outcome$bad_input) "deruvive_bad_input" else "deruvive_no_result")
  }
  for (text in c(outcome$notes, outcome$warnings)) {
    warning(structure(class = c("deruvive_warning", "warning", "condition"),
                      list(message = text, call = NULL)))
  }
  outcome$table
}

`%||%` <- function(a, b) if (is.null(a)) b else a

# The arguments a function was called with, by name, with its `...`.
called_with <- function(environment, dots, leave_out = character(0)) {
  named <- as.list(environment)
  c(named[setdiff(names(named), leave_out)], dots)
}

# The bytes of a file the command would read, or the command's message when
# it cannot be read.
file_bytes <- function(path, what) {
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    deruvive_stop(paste0("give the ", what, " as one file name"), "deruvive_bad_input")
  }
  if (dir.exists(path)) {
    deruvive_stop(paste0(path, " is a folder, not ", article(what), " ", what),
                  "deruvive_bad_input")
  }
  reason <- if (!file.exists(path)) {
    "No such file or directory"
  } else if (file.access(path, 4L) != 0L) {
    "Permission denied"
  }
  if (!is.null(reason)) {
    deruvive_stop(paste0("cannot open the ", what, " ", path, ": ", reason), "deruvive_bad_input")
  }
  readBin(path, "raw", n = file.size(path))
}

article <- function(what) if (grepl("^[aeiou]", what)) "an" else "a"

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
#'   \code{-}: \code{pilot}, \code{columns}, \code{reverse = TRUE},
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
#'   fault first); nothing is returned. What the command writes on standard
#'   error besides its table (a power that may be optimistic, a value given
#'   twice) is an R warning of class \code{deruvive_warning}.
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
  run_command("power", called_with(environment(), list(...), "study"),
              if (!is.null(study)) file_bytes(study, "input data file"))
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
  run_command("size", called_with(environment(), list(...), "study"),
              if (!is.null(study)) file_bytes(study, "input data file"))
}
