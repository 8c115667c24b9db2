/*
 * Holds the wording of the command-line help as data, with lookups over it. The flag table is
 * built once, on first use, and each entry belongs either to one subcommand or, with an empty
 * command, to all that share the wording. A lookup by subcommand and flag prefers the subcommand's
 * own entry and falls back to the shared one. The longer closing texts are fixed strings chosen by
 * subcommand. Nothing is printed or parsed here, so a change in what an option accepts has to be
 * repeated in these texts by hand, except where a limit is formatted from its constant.
 */
#include "plan/flag_help.h"

#include <string>

#include "plan/flag_table.h"
#include "plan/plot_figure.h"
#include "plan/size_check.h"

namespace deruvive::plan {
namespace {

// The general closing text, also used for power and size. In a raw string the backslashes at line
// ends stay in the text as shell continuations; an ordinary literal would swallow them. Two of its
// rules in numbers: --auc-x 0.85 with B = 1 gives 'A' = 1.41421 x 1.03643 = 1.4657, and
// --prevalence 0.3 gives the ratio 0.3 / 0.7 = 0.42857. Rounding 'A' to 32 bits shifts it by at
// most one part in 2^24, which moves the area by at most 0.242 x 2^-24, about 1.44E-8, and
// rounding B adds no more than that again, together below the 3E-8 stated.
constexpr const char* kFooter = R"(
Examples:
  deruvive-plan power STUDY.DAT
  deruvive-plan power STUDY.DAT --sizes 20:400:20 --alpha 0.05 --plot power.png
  deruvive-plan size STUDY.DAT --plot size.png --x-axis total --width 1050 --dpi 300
  deruvive-plan size STUDY.DAT --power 0.8,0.9 --tests bivariate,area
  deruvive-plan power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 \
      --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 --method both --format csv
  deruvive-plan power --auc-x 0.85 --auc-y 0.80 --r 0.4,0.4 --prevalence 0.3 \
      --categories-x 5 --categories-y 5 --total-sizes 100:400:50 --names "CT,MRI"
  deruvive-plan size --auc-x 0.85 --b-x 0.9 --auc-y 0.80 --r 0.4,0.4 \
      --prevalence 0.3 --categories-x 5 --fpf-y 0.05,0.2,0.5 --power 0.9
  deruvive-plan size STUDY.DAT --vary auc-y=0.7:0.8:0.025 --vary r-negative=0.2,0.4,0.6
  deruvive-plan fit PILOT.CSV --save STUDY.DAT
  deruvive-plan size --pilot PILOT.CSV --power 0.8,0.9
  deruvive-plan size --pilot PILOT.CSV --assurance 1000
  deruvive-plan simulate STUDY.DAT --sizes 50,100,200 --replicates 1000 --seed 7

STUDY is an input data file as the dialog program deruvive saves it (eight
lines); each flag overrides its line. --pilot RATINGS in place of STUDY fits
the pilot first (a one-line summary on standard error) and plans from the
model that fit --save would save; --columns, --reverse, --merge-x/-y and
(with --pilot) --categories-x/-y say how to read the pilot, as they do for
fit. An AUC gives 'A' = sqrt(1 + B^2) x Phi^-1(AUC), formed in double precision and held, as every value of the
model, in 32 bits; the exact method reads that value's decimal, whose area
differs from the AUC by less than 3E-8. --prevalence P gives the ratio
P / (1 - P). Without --fpf-x, --categories-x K places the K - 1 cutoffs of X
so that each category holds an equal share of all cases (negative and
positive, at the study's prevalence) under the model, each FPF rounded to 4
significant digits, and a note prints them. Every number of every option is
written as the dialog reads numbers: digits, an optional leading minus sign
and at most one decimal point (no plus sign, no exponent); counts are digits
only. Alpha levels and TPF-test FPFs are from 0.000001 to below 1, target
powers above 0 and at most 0.999999; a value repeated in a list is used once.
Exit status: 0 results, 1 the model gives none, 2 bad input; a simulation
stopped by a signal, 128 + its number (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP);
a pipe whose reader has gone (| head) ends the program by SIGPIPE, status 141,
as for other Unix tools. Each subcommand's --help has its own options.)";

// The sample file shows the reading rules at work: the first line makes ';' the separator, id is
// ignored, status is the truth, and the two columns left make CT condition X and MRI condition Y.
// So p01 is a negative case rated 1 and 2, and p02 a positive one rated 5 and 4. If the largest
// rating is 5 and no case used 3, the merge leaves four categories. Quotes need no escape here,
// since only a parenthesis followed by a quote ends the literal. The column names, truth words and
// category limits are plain text and must be changed together with the reader.
constexpr const char* kFitFooter = R"(
RATINGS is a spreadsheet saved as text, one case per line: its truth and its
ratings under conditions X and Y, e.g.
  id;status;CT;MRI
  p01;no;1;2
  p02;yes;5;4
Fields are separated by ',', ';' or tabs (the separator of the first line)
and may be quoted ("" inside quotes is one "). A header names the columns in
any order: the truth by truth, status, disease, label, class, gold or
reference, a case id (id, case, patient, subject) is ignored, and the two
remaining columns are X and Y, named so in the outputs; --columns CT,MRI
picks them when there are more. Without a header, or under one of three
columns none named as the truth, a line holds truth, rating X, rating Y. The
truth is 0/1, no/yes, false/true or negative/positive.
Ratings are whole numbers from 1 (3.0 is 3), and a higher rating means more
likely actually positive; give --reverse if rating 1 is the most likely
positive. A row with an empty or NA rating is dropped, with a note. Each
condition has as many categories as its largest rating (3 to 10) unless
--categories-x or --categories-y says more; a rating that no case used is
merged with its neighbour, with a warning. How the file was read (separator,
columns, truth coding, rows dropped) heads the text output and is in the JSON
inputs.

From a pilot file to a study size:
  deruvive-plan fit pilot.csv --save STUDY.DAT
  deruvive-plan size STUDY.DAT --power 0.8
  deruvive-plan size --pilot pilot.csv --power 0.8        (the same, in one step)
  deruvive-plan power STUDY.DAT --plot power.svg

Lines end in LF, CR LF or CR; a UTF-8 byte-order mark is skipped; '-' reads
the ratings from standard input. Option values are written with digits, an
optional leading minus sign and at most one decimal point
(no plus sign, no exponent); counts are digits only.
Exit status: 0 a fit, 1 ratings the model cannot be fitted to, 2 bad input;
a pipe whose reader has gone ends the program by SIGPIPE, status 141.)";

// The stop statuses are 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM 15 gives
// 143, SIGHUP 1 gives 129, and SIGPIPE 13 gives 141. In the --total-sizes example a prevalence of
// 0.3 is a ratio of 3/7, so a total of 100 is met by 70 negative and 30 positive cases, and 200 by
// 140 and 60. The two ways of seeding are also described in the --seeding entry of the table, so
// the two texts have to change together.
constexpr const char* kSimulateFooter = R"(
Examples:
  deruvive-plan simulate STUDY.DAT
  deruvive-plan simulate STUDY.DAT --sizes 50,200 --replicates 10000 --seed 7 --threads 4
  deruvive-plan simulate STUDY.DAT --null --tests bivariate,area --alpha 0.05 --format csv
  deruvive-plan simulate STUDY.DAT --sizes 100 --vary auc-y=0.75,0.8 --vary r-negative=0.2,0.5
  deruvive-plan simulate --auc-x 0.85 --auc-y 0.80 --r 0.4,0.4 --prevalence 0.3 \
      --categories-x 5 --categories-y 5 --total-sizes 100,200 --names "CT,MRI"
  deruvive-plan simulate --pilot pilot.csv --sizes 100 --replicates 500

Each size draws its studies from the assumed model (each table of cell counts
a multinomial of the model's cell probabilities), fits each by maximum
likelihood and tests it; the same seed gives the same numbers on any number of
threads. --seeding 1 draws a latent bivariate normal pair per case instead,
rated at the cutoffs of the FPFs: the studies that deruvive-plan 1.0 drew
from a seed.
Ctrl-C, SIGTERM or SIGHUP stops the run and prints what was done, marked as
partial.
STUDY is an input data file as the dialog program deruvive saves it (eight
lines); each flag overrides its line; --auc-x, --prevalence, --categories-x
and --total-sizes work as for power (see deruvive-plan power --help), totals
met with the exact method's counts, which the simulated studies have.
--pilot RATINGS in place of STUDY fits the pilot first and simulates from
the fitted model.
Numbers are written as the dialog reads them: digits, an optional leading minus sign, at most one decimal point
(no plus sign, no exponent); counts are digits only.
Exit status: 0 results, 1 the model gives none, 2 bad input, 128 + the
signal's number when stopped: 130 by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP;
a pipe whose reader has gone ends the program by SIGPIPE, status 141.)";

// The named delimiter is needed because the text quotes "none within (0.5, 1)": there a
// parenthesis is followed directly by a quote, which would end a plain raw string in the middle of
// the sentence. A text added to the other footers with that pair of characters needs a delimiter
// too. The side on which Y is sought depends on the alternative, so a new alternative needs its
// own clause in this paragraph.
constexpr const char* kDetectableFooter = R"footer(
Examples:
  deruvive-plan detectable STUDY.DAT --tests area --sizes 50,100,200 --power 0.8
  deruvive-plan detectable STUDY.DAT --solve-for tpf-y --tpf-fpf 0.1 --method both
  deruvive-plan detectable STUDY.DAT --tests area --alternative non-inferior --margin 0.05
  deruvive-plan detectable STUDY.DAT --tests area --sizes 100,200 --vary r-negative=0.2,0.5
  deruvive-plan detectable STUDY.DAT --tests area --sizes 25:500:25 --plot detectable.png

For each test, method, alpha, target power and size: the value of Y (its
area, its 'A', or its TPF at the TPF test's FPF), the B of Y and everything
else held, at which the test reaches the target power, and its difference
from X. Two-sided and y-greater look for Y above X, y-less for Y below;
non-inferior gives the lowest value of Y shown non-inferior, equivalent the
largest value of Y above X's shown equivalent. "none within (0.5, 1)" says
that no value of the range reaches the power (CSV NA, JSON null).
STUDY is an input data file as the dialog program deruvive saves it (eight
lines); each flag overrides its line. Exit status: 0 results, 1 the model
gives none, 2 bad input.)footer";

// Of a planning command's --pilot, which its ratings flags go with.
constexpr const char* kWithPilot = "with --pilot: ";

// Builds the table by value for FlagHelps, which keeps the single copy. An entry gives the
// command, the flag and the text; a few add a fourth field, the word their text uses for the
// value, such as DRAWS or NAME=LIST. The order of the groups does not affect HelpOf, which finds a
// command's own entry before or after the shared one.
std::vector<FlagHelp> Entries() {
  // A std::string so that it can be joined to literals with +. Only the shared entries carry this
  // prefix: fit always reads ratings, so it has entries of its own for the same flags without it.
  const std::string p = kWithPilot;
  const std::string sizes =
      "numbers of actually negative cases: 25,50,100 or 20:400:20 "
      "(default: the report's twelve, 25 to 500)";
  // Shared by size and detectable. The entry for power has its own wording, because there the
  // targets are marks in the plot.
  const std::string targets = "target powers, each above 0 and at most 0.999999";
  // Adjacent literals join without a space, so each broken line carries its own, and a lost comma
  // would fuse two fields into one. Limits written with std::to_string follow their constants;
  // those typed as digits, such as the 10000 scenarios of --vary, do not. The rounding rule of
  // --total-sizes at a ratio of 3/7: 71 negative cases bring 30.43, so 30 positive and a total of
  // 101, while 72 bring 30.86, so 31 and a total of 103. No count makes 102, both neighbours are
  // equally near, and the larger, 103, is taken.
  return {
      // The study, of power, size, simulate and detectable ("").
      {"", "STUDY", "input data file saved by deruvive (8 lines)"},
      {"", "--x", "'A' and 'B' (above 0) of condition X, e.g. 1.5,0.8"},
      {"", "--y", "'A' and 'B' of condition Y, e.g. 1.2,1.1"},
      {"", "--r", "correlations of the actually negative and positive cases, e.g. 0.3,0.5"},
      {"", "--ratio", "actually positive per actually negative case, e.g. 1"},
      {"", "--fpf-x",
       "the 2 to 9 increasing FPFs of condition X (3 to 10 categories), e.g. 0.1,0.3,0.6"},
      {"", "--fpf-y", "the FPFs of condition Y, e.g. 0.2,0.5"},
      {"", "--pilot",
       "fit the model to a pilot's ratings file, as fit does ('-': standard input), and "
       "plan from the fitted model; --x, --y, --r, --ratio, --fpf-x and --fpf-y "
       "override its fitted values"},
      {"", "--columns",
       p + "the header's names of the columns of X and Y, e.g. CT,MRI (default: the two "
           "columns that are neither the truth nor a case id)"},
      {"", "--reverse",
       p + "the ratings run the other way: rating 1 is the most likely actually positive"},
      {"", "--merge-x",
       p + "merge consecutive ratings of X into one category, e.g. 1,2 or 8-10 (repeatable)"},
      {"", "--merge-y", p + "the same for Y"},
      {"", "--max-iterations", p + "iteration limit of the fit, 1 to 1000000"},
      {"", "--auc-x",
       "in place of --x: the area under the ROC curve of condition X, above 0 and below "
       "1, with 'A' = sqrt(1 + B^2) Phi^-1(AUC), e.g. 0.85"},
      {"", "--b-x", "'B' of condition X with --auc-x (default 1), e.g. 0.9"},
      {"", "--auc-y", "in place of --y: the area under Y's curve, e.g. 0.80"},
      {"", "--b-y", "'B' of condition Y with --auc-y (default 1), e.g. 1.1"},
      {"", "--prevalence",
       "in place of --ratio: the fraction of all cases that are actually positive, "
       "from 0.000001 to 0.999999 (ratio = P / (1 - P)), e.g. 0.3"},
      {"", "--categories-x",
       "without --fpf-x: the number of categories of X, 3 to 10, its FPFs placed so "
       "that each category holds an equal share of all cases, e.g. 5; with --pilot: "
       "the number of categories of the pilot's X (default: the largest rating seen)"},
      {"", "--categories-y", "the same for condition Y, e.g. 4"},
      {"", "--names",
       "names of conditions X and Y in the text outputs and plots (JSON: \"names\"), "
       "e.g. \"CT,MRI\""},
      // The grid.
      {"", "--tests", "bivariate, area, tpf or all, comma-separated"},
      {"", "--tpf-fpf",
       "FPFs at which the TPF test compares the curves, each from 0.000001 to below 1"},
      {"", "--alpha", "alpha levels, each from 0.000001 to below 1"},
      {"", "--alternative",
       "two-sided, y-greater, y-less, non-inferior (of Y, by --margin) or equivalent "
       "(within --margin); area and TPF tests, the bivariate test is two-sided"},
      {"", "--margin",
       "the margin D of non-inferior or equivalent, on the natural scale (the area, "
       "or the TPF at the FPF), from 0 to below 1, e.g. --alternative non-inferior "
       "--margin 0.05 --tests area"},
      {"", "--method",
       "approx (the report's arithmetic), exact (double precision, exact "
       "distributions) or both"},
      {"", "--vary",
       "NAME=LIST: run every scenario of the study with NAME (auc-x, auc-y, a-x, a-y, "
       "b-x, b-y, r-negative, r-positive, ratio or prevalence) replaced by each value "
       "of LIST (0.75,0.8 or 0.7:0.9:0.05); repeat for a cross product of at most "
       "10000 scenarios. An area holds its curve's B; B holds its curve's area (with "
       "a-x or a-y varied too, A and B are both as given); A holds B; the FPFs are "
       "held",
       "NAME=LIST"},
      {"", "--format", "text, csv or json"},
      {"", "--plot", "write a plot of power against size to FILE (.svg, .png, .pdf)"},
      {"", "--title",
       "the plot's title ('' for none; default: what it shows and the study file's name)"},
      {"", "--x-axis",
       "what the plot's size axis counts: negative (actually negative cases) or total "
       "(all cases)"},
      {"", "--width",
       "the plot's width: pixels for .png, points (1/72 inch) for .svg and .pdf "
       "(default: 3.5 inches a column of panels)"},
      {"", "--height", "the plot's height, in the units of --width (default: as the panels need)"},
      {"", "--dpi",
       "pixels per inch of a .png plot, " + std::to_string(kLeastDpi) + " to " +
           std::to_string(kMostDpi) + " (default: " + std::to_string(kDefaultDpi) + ")"},
      {"", "--large",
       "run a request of more than 10000000 result rows, or of more than 10000000000 "
       "simulated studies, which is otherwise refused"},
      {"", "--sizes", sizes},
      {"", "--total-sizes",
       "in place of --sizes: total numbers of cases, 100,200 or 100:400:50; the "
       "negative cases are the number whose positive cases (negative cases x ratio, "
       "rounded half up) make the total, or, where none does, the nearest total (the "
       "larger of two), noted"},
      // power
      {"power", "--power",
       "target powers, dashed in the plot with the smallest size that reaches each marked"},
      {"power", "--assurance",
       "with --pilot: draw DRAWS models (1 to 1000000) from the large-sample distribution of "
       "the pilot's fit and give the mean power over them (the assurance), with its Monte "
       "Carlo standard error, e.g. --pilot pilot.csv --assurance 1000",
       "DRAWS"},
      {"power", "--seed",
       "seed of --assurance's draws: the same seed gives the same draws on any number of "
       "threads"},
      {"power", "--threads", "worker threads of --assurance (default: every core)"},
      // size
      {"size", "--power", targets},
      {"size", "--check",
       "simulate REPLICATES studies (1 to 1000000) at each size found, as simulate "
       "does, and give the simulated power with its 95 % interval beside it, e.g. "
       "--check 1000"},
      {"size", "--assurance",
       "with --pilot: draw DRAWS models (1 to 1000000) from the large-sample distribution of "
       "the pilot's fit and give the median, 80th and 90th percentiles of the required size "
       "over them and the mean power of the size found, with its Monte Carlo standard error, "
       "e.g. --pilot pilot.csv --assurance 1000",
       "DRAWS"},
      {"size", "--seed",
       "seed of --check's random streams (the same seed gives the same studies as simulate "
       "at the same size) and of --assurance's draws"},
      {"size", "--threads", "worker threads of --check and --assurance (default: every core)"},
      // fit
      {"fit", "RATINGS",
       "CSV file of the truth and the ratings of X and Y, one case a line ('-': standard "
       "input)"},
      {"fit", "--columns",
       "the header's names of the columns of X and Y, e.g. CT,MRI (default: the two columns "
       "that are neither the truth nor a case id)"},
      {"fit", "--categories-x",
       "number of categories of X, 3 to 10 (default: the largest rating seen)"},
      {"fit", "--categories-y", "the same for Y"},
      {"fit", "--reverse",
       "the ratings run the other way: rating 1 is the most likely actually positive"},
      {"fit", "--merge-x",
       "merge consecutive ratings of X into one category, e.g. 1,2 or 8-10 (repeatable)"},
      {"fit", "--merge-y", "the same for Y"},
      {"fit", "--tpf-fpf",
       "FPFs at which the TPF test compares the fitted curves, each from 0.000001 to below 1"},
      {"fit", "--alternative",
       "non-inferior (of Y, by --margin) or equivalent (within --margin): the area and TPF "
       "tests against the margin besides the two-sided tests, e.g. --alternative "
       "non-inferior --margin 0.05"},
      {"fit", "--margin",
       "the margin D on the natural scale (the area, or the TPF at each --tpf-fpf), from 0 "
       "to below 1"},
      {"fit", "--format", "text, csv or json"},
      {"fit", "--save",
       "write the fitted model as an input data file (8 lines) that deruvive and "
       "deruvive-plan power|size read"},
      {"fit", "--force", "let --save replace an existing file"},
      {"fit", "--max-iterations", "iteration limit of the fit, 1 to 1000000"},
      // simulate
      {"simulate", "--replicates",
       "simulated studies per size, 1 to " + std::to_string(kMostReplicates)},
      {"simulate", "--seed",
       "seed of the random streams: the same seed gives the same studies on any number of "
       "threads"},
      {"simulate", "--seeding",
       "version of the seeding, which says which studies a seed gives: 2 draws each table "
       "of cell counts as one multinomial; 1 draws a latent pair per case, the studies of "
       "deruvive-plan 1.0"},
      {"simulate", "--threads",
       "worker threads, 1 to " + std::to_string(kMostThreads) + " (default: every core)"},
      {"simulate", "--null",
       "give Y the curve of X, so that the simulated power is the size of each test"},
      // detectable
      {"detectable", "--plot",
       "write a plot of the detectable difference against size to FILE (.svg, .png, .pdf)"},
      {"detectable", "--large",
       "run a request of more than " + std::to_string(kMostDetectableRows) +
           " result rows (each a search of some tens of model evaluations), which is "
           "otherwise refused"},
      {"detectable", "--power", targets},
      {"detectable", "--solve-for",
       "auc-y (the area of Y), a-y (the 'A' of Y) or tpf-y (the TPF of Y at the TPF test's "
       "FPF), each with the B of Y held, e.g. --solve-for tpf-y --tests tpf"},
  };
}

}  // namespace

const std::vector<FlagHelp>& FlagHelps() {
  // A local static is built on the first call, once even if several threads arrive together, and
  // lives until the program ends. That is what keeps the pointers handed out by HelpOf valid.
  static const std::vector<FlagHelp> entries = Entries();
  return entries;
}

// Returns a pointer into the table, which the caller must not delete, or null when neither the
// command nor the shared group has the flag. The lookup does not check that the command takes the
// flag: a shared entry is returned for any command name.
const FlagHelp* HelpOf(std::string_view command, std::string_view flag) {
  const FlagHelp* shared = nullptr;
  for (const FlagHelp& h : FlagHelps()) {
    // The match is exact and includes the dashes; operands are found under their own words, STUDY
    // or RATINGS.
    if (h.flag != flag) continue;
    // The command's own entry ends the search at once, so for "size" and "--large" the scan goes
    // on to the end, while for "detectable" it stops at that command's own row limit.
    if (h.command == command) return &h;
    // Only remembered, since the command's own entry may come later in the table: the shared
    // --plot precedes the one of detectable. If two shared entries had the same flag the last
    // would win, whereas among a command's own entries the first does.
    if (h.command.empty()) shared = &h;
  }
  // Null for a flag such as --power under simulate, which has neither an own nor a shared entry.
  return shared;
}

// The texts are constants with static lifetime, so the pointer stays valid and is not to be freed.
const char* FooterOf(std::string_view command) {
  if (command == "fit") return kFitFooter;
  if (command == "simulate") return kSimulateFooter;
  if (command == "detectable") return kDetectableFooter;
  // Reached by power and size, and also by an empty or unknown name, so the result is never null.
  return kFooter;
}

}  // namespace deruvive::plan
