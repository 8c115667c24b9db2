/*
 * Reads a named R list in one pass, in list order, and builds the flags the planner parses,
 * returning the first refusal as a value. Each argument is sorted by its R type: a lone TRUE or
 * FALSE acts as a switch, a list given for vary becomes NAME=LIST words, and the rest is written
 * item by item as text. The helpers fill one vector of words in place, and a last step splits the
 * flags taken once per item.
 */
#include "flag_words.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace deruvive::r {
namespace {

std::string FlagName(std::string_view argument) {
  std::string name(argument);
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

// Decides both how AddItems cuts a vector into words and whether PushFlag splits them, so the two
// cannot disagree about a flag.
bool Repeated(std::string_view flag) {
  return flag == "vary" || flag == "merge-x" || flag == "merge-y";
}

PlanError Refused(const std::string& flag, const std::string& message) {
  return model::BadInput("--" + flag, message);
}

// Writes the shortest decimal of a finite `value` at `text`; its end.
char* WriteDecimal(char* text, char* end, double value) {
  // Only the end pointer is passed on, so the buffer must hold the longest result: 5e-324 needs
  // 326 characters in fixed notation, more than the 309 digits of DBL_MAX.
  return std::to_chars(text, end, value, std::chars_format::fixed).ptr;
}

// The items of an atomic vector as words, each a word of its own
// (`separate`) or all joined by commas into one; false when it is of a type
// the command has no words for.
bool AddItems(SEXP value, bool separate, std::vector<std::string>& words) {
  const R_xlen_t n = Rf_xlength(value);
  if (separate) {
    words.reserve(static_cast<std::size_t>(n));
  } else {
    // The joined form starts from one empty word that add appends to, so callers find exactly one
    // word when this succeeds.
    words.emplace_back();
  }
  const auto add = [&](std::string_view item, R_xlen_t i) {
    if (separate) {
      words.emplace_back(item);
      return;
    }
    if (i > 0) words.back() += ',';
    words.back() += item;
  };
  // A factor is stored as integer codes, so it is sent down the string branch to give its labels
  // instead of its codes.
  const bool factor = Rf_isFactor(value);
  const SEXP levels = factor ? Rf_getAttrib(value, R_LevelsSymbol) : R_NilValue;
  switch (factor ? STRSXP : TYPEOF(value)) {
    case STRSXP:
      for (R_xlen_t i = 0; i < n; ++i) {
        SEXP item = NA_STRING;
        if (!factor) {
          item = STRING_ELT(value, i);
        } else if (INTEGER(value)[i] != NA_INTEGER) {
          item = STRING_ELT(levels, INTEGER(value)[i] - 1);
        }
        add(item == NA_STRING ? "NA" : CHAR(item), i);
      }
      return true;
    case INTSXP:
      for (R_xlen_t i = 0; i < n; ++i) {
        const int item = INTEGER(value)[i];
        add(item == NA_INTEGER ? "NA" : std::to_string(item), i);
      }
      return true;
    case REALSXP:
      for (R_xlen_t i = 0; i < n; ++i) {
        const double item = REAL(value)[i];
        if (!std::isfinite(item)) {
          add(ShortestDecimal(item), i);
          continue;
        }
        std::array<char, 400> text{};  // DBL_MAX has 309 digits
        const char* end = WriteDecimal(text.data(), text.data() + text.size(), item);
        add({text.data(), static_cast<std::size_t>(end - text.data())}, i);
      }
      return true;
    case LGLSXP:  // NA alone, or a vector of them: the command's words for it
      for (R_xlen_t i = 0; i < n; ++i) add("NA", i);
      return true;
    default:
      words.clear();
      return false;
  }
}

// vary = list(auc_y = c(0.7, 0.8)): one word NAME=LIST a scenario quantity.
Result<std::vector<std::string>> VaryWords(SEXP value) {
  // A list of two quantities gives two words, which PushFlag later turns into two --vary flags.
  // The caller has checked that the value is a list, as VECTOR_ELT needs.
  const SEXP names = Rf_getAttrib(value, R_NamesSymbol);
  std::vector<std::string> words;
  for (R_xlen_t i = 0; i < Rf_xlength(value); ++i) {
    const SEXP name = names == R_NilValue ? NA_STRING : STRING_ELT(names, i);
    std::vector<std::string> items;
    if (name == NA_STRING || CHAR(name)[0] == '\0' ||
        !AddItems(VECTOR_ELT(value, i), false, items)) {
      return Refused("vary",
                     "give a named list of numbers, e.g. list(auc_y = c(0.7, 0.8)), or text "
                     "NAME=LIST");
    }
    words.push_back(FlagName(CHAR(name)) + "=" + items.front());
  }
  return words;
}

// A flag, or for a flag the command takes once per item, one flag a word,
// as --merge-y 1,2 --merge-y 4,5 are typed.
void PushFlag(Flag flag, Flags& flags) {
  // A flag without words must pass here whole, since the loop below would push nothing for it.
  if (!Repeated(flag.name) || flag.words.size() <= 1) {
    flags.push_back(std::move(flag));
    return;
  }
  for (std::string& word : flag.words) flags.push_back({flag.name, {std::move(word)}});
}

const char* TypeName(SEXP value) {
  // The class is tested first, because a data frame is also a VECSXP and would be called a list.
  if (Rf_inherits(value, "data.frame")) return "a data frame";
  switch (TYPEOF(value)) {
    case VECSXP:
      return "a list";
    case CLOSXP:
    case BUILTINSXP:
    case SPECIALSXP:
      return "a function";
    default:
      return Rf_type2char(TYPEOF(value));
  }
}

}  // namespace

std::string ShortestDecimal(double value) {
  // R's NA is itself a NaN, so this test must come before std::isnan, or NA would be written as
  // NaN.
  if (ISNA(value)) return "NA";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  std::array<char, 400> text{};  // DBL_MAX has 309 digits
  return {text.data(), WriteDecimal(text.data(), text.data() + text.size(), value)};
}

Result<Flags> FlagsOf(SEXP arguments) {
  const SEXP names = Rf_getAttrib(arguments, R_NamesSymbol);
  Flags flags;
  flags.reserve(static_cast<std::size_t>(Rf_xlength(arguments)));
  for (R_xlen_t i = 0; i < Rf_xlength(arguments); ++i) {
    const SEXP value = VECTOR_ELT(arguments, i);
    // Skipped before the name is looked at, so a NULL needs no name.
    if (value == R_NilValue) continue;
    const SEXP name = names == R_NilValue ? NA_STRING : STRING_ELT(names, i);
    if (name == NA_STRING || CHAR(name)[0] == '\0') {
      return model::BadInput("",
                             "every argument must be named after one of the command's options, "
                             "e.g. sizes = 50");
    }
    Flag flag{FlagName(CHAR(name)), {}};
    // A single NA fails this test and the next, and reaches AddItems, which writes it as the word
    // NA.
    if (TYPEOF(value) == LGLSXP && Rf_xlength(value) == 1 && LOGICAL(value)[0] != NA_LOGICAL) {
      if (LOGICAL(value)[0] != 0) flags.push_back(std::move(flag));  // a switch; FALSE: none
      continue;
    }
    if (TYPEOF(value) == LGLSXP && Rf_xlength(value) > 1) {
      return Refused(flag.name, "give TRUE or FALSE");
    }
    if (Rf_xlength(value) == 0) return Refused(flag.name, "the value given is empty");
    // A data frame is a list too; kept out here, it falls through to AddItems, which refuses it,
    // and the message names its type.
    if (TYPEOF(value) == VECSXP && flag.name == "vary" && !Rf_inherits(value, "data.frame")) {
      Result<std::vector<std::string>> words = VaryWords(value);
      if (!words.ok()) return words.error();
      flag.words = std::move(words).value();
      PushFlag(std::move(flag), flags);
      continue;
    }
    if (!AddItems(value, Repeated(flag.name), flag.words)) {
      return Refused(flag.name, std::string("give numbers or text, not ") + TypeName(value));
    }
    PushFlag(std::move(flag), flags);
  }
  return flags;
}

}  // namespace deruvive::r
