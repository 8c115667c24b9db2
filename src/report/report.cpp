// The five-page report of a run: the date and time of program start, the
// assumed parameters, the areas, the assumed FPFs, the ratio of case numbers
// and two notes (page 1); the power tables of the bivariate and the area test
// (page 2); the power tables of the TPF test at its six FPFs, two per page
// (pages 3 to 5).
//
// Every line is one console record: a blank carriage control for an ordinary
// line, '1' for the first line of a new page. Numbers go through the fixed
// fields I(w) and F(w.d); a value too wide for its field, or a power that
// could not be computed (NaN), is shown as asterisks. The report reads the
// values it is given and writes only to the console it is given.
//
// Speed, with the same bytes: the records are composed one after the other
// in one buffer exactly as the console writes a record (a form feed for '1',
// the visible line, a newline), and the buffer goes to the console as one
// record of many lines; 250 stream writes of one line each took longer than
// formatting the report. The row heads of the power tables (the numbers of
// cases) are formatted once and copied into every table. The pieces of a
// record are written at a cursor (Record), the numbers straight into their
// fields (PutI, PutF).
#include "report/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "numeric/fixed_field.h"

namespace deruvive {
namespace {

// The report is about 12 500 characters: one buffer of this size holds it.
constexpr std::size_t kReportCapacity = 16384;

// Case numbers are whole numbers held as floats. One too large for a 64-bit
// integer (a huge ratio) cannot be converted, and is far too wide for its
// field anyway.
constexpr float kConvertibleLimit = 1.0e18f;

// The whole part of a case number in I(width).
void AppendCases(std::string& text, float value, int width) {
  if (!std::isfinite(value) || std::fabs(value) >= kConvertibleLimit) {
    text.append(static_cast<std::size_t>(width), '*');
    return;
  }
  AppendI(text, static_cast<long long>(value), width);  // truncation: the whole part
}

// The heads of the twelve rows of every power table, 3X, I4, 8X, I4, 9X: the
// numbers of actually negative and positive cases, formatted once.
class RowHeads {
 public:
  explicit RowHeads(const RunControl& control) {
    text_.reserve(kTableRows * kWidth);
    for (int i = 1; i <= kTableRows; ++i) {
      text_.append(3, ' ');
      AppendCases(text_, control.negativeCases[i], 4);
      text_.append(8, ' ');
      AppendCases(text_, control.positiveCases[i], 4);
      text_.append(9, ' ');
    }
  }
  std::string_view Row(int i) const {
    return std::string_view(text_).substr(static_cast<std::size_t>(i - 1) * kWidth, kWidth);
  }

 private:
  static constexpr std::size_t kWidth = 28;
  std::string text_;
};

// The records of the report, composed in one buffer as the console writes
// them, and written to the console at the end. The buffer starts with the
// blank carriage control of the one record it becomes; each record ends with
// its newline, the last one left to the console.
//
// The pieces are written at a cursor into a buffer of fixed size: the texts
// and blank runs are mostly of a length known where they are written, which
// the compiler turns into a few moves, where appending each piece to a
// string called the C library's copy for every one. No line of the report
// comes near kLineRoom characters, and the room is checked at the start of
// every line, so the cursor never passes the end.
class Record {
 public:
  explicit Record(Console& console)
      : console_(console), buffer_(kReportCapacity, ' '), at_(buffer_.data() + 1) {}

  Record& Line() {
    if (static_cast<std::size_t>(at_ - buffer_.data()) + kLineRoom > buffer_.size()) Grow();
    return *this;
  }
  Record& PageStart() {
    Line();
    *at_++ = '\f';
    return *this;
  }
  Record& Blanks(int count) {
    at_ = std::fill_n(at_, count, ' ');
    return *this;
  }
  Record& Text(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    return *this;
  }
  Record& I(long long value, int width) {
    at_ = PutI(at_, value, width);
    return *this;
  }
  Record& F(float value, int width, int decimals) {
    at_ = PutF(at_, value, width, decimals);
    return *this;
  }
  void Write() { *at_++ = '\n'; }
  // Writes every record to the console.
  void Finish() {
    const auto length = static_cast<std::size_t>(at_ - buffer_.data());
    console_.WriteRecord(std::string_view(buffer_.data(), length - 1));
  }

 private:
  // Room for the longest line of the report, with a wide margin.
  static constexpr std::size_t kLineRoom = 512;

  void Grow() {
    const auto length = static_cast<std::size_t>(at_ - buffer_.data());
    buffer_.resize(buffer_.size() * 2, ' ');
    at_ = buffer_.data() + length;
  }

  Console& console_;
  std::string buffer_;
  char* at_;
};

void WriteEmptyLines(Record& r, int count) {
  for (int line = 0; line < count; ++line) r.Line().Write();
}

constexpr std::array<std::string_view, 9> kNoteOne{
    "(1). THIS PROGRAM PRODUCES TABLES OF POWER FOR THREE STATISTICAL",
    "TESTS AUTOMATICALLY. HOWEVER, IT IS IMPORTANT TO NOTE THAT GOOD",
    "STATISTICAL PRACTICE REQUIRES YOU TO USE THE TEST WITH THE MOST",
    "RELEVANT NULL HYPOTHESIS, AND NOT NECESSARILY THE TEST THAT PROVIDES",
    "THE HIGHEST POWER FOR YOUR ASSUMED SET OF PARAMETERS.  SIMILARLY, IF",
    "THE 'TRUE-POSITIVE FRACTION' TEST IS SELECTED, YOU MUST DECIDE IN",
    "ADVANCE THE FALSE-POSITIVE FRACTION (FPF) AT WHICH TRUE-POSITIVE",
    "FRACTIONS (TPF'S) ARE TO BE COMPARED MEANINGFULLY, AND NOT SIMPLY",
    "CHOOSE THE FPF THAT YIELDS THE HIGHEST POWER FOR YOUR ASSUMED PARAMETERS."};

constexpr std::array<std::string_view, 7> kNoteTwo{
    "(2). THE ESTIMATES OF POWER PRODUCED BY THIS PROGRAM ARE BASED ON AN",
    "ASSUMPTION THAT EACH OF THE ROC CURVES IN QUESTION IS MEASURED ONCE",
    "(I.E., FROM A SINGLE READING OF EACH CASE IN EACH CONDITION). THE EFFECTS",
    "OF REPLICATION AND BETWEEN-READER VARIATION IN SKILL (SEE: KL DARNE AND",
    "TD HOLBURN. 'EVALUATION OF DIAGNOSTIC SYSTEMS: METHODS FROM ",
    "SIGNAL DETECTION THEORY.' ACADEMIC PRESS, 1982, CHAPTER 4) ARE NOT",
    "TAKEN INTO ACCOUNT."};

// Page 1, from the date down to the banner and the four empty lines after it.
void WriteHeading(Record& r, const StartDateTime& t) {
  r.PageStart().Blanks(60).Text("DATE - ").I(t.month, 2).Text("/").I(t.day, 2).Text("/");
  r.I(t.year, 4).Write();
  r.Line().Blanks(60).Text("TIME - ").I(t.hour, 2).Text(":").I(t.minute, 2).Text(":");
  r.I(t.second, 2).Write();
  r.Line().Blanks(17).Text("D E R U V I V E  (JUNE 1989 VERSION) :").Write();
  WriteEmptyLines(r, 1);
  r.Line().Blanks(4).Text("      P R E D I C T E D   S T A T I S T I C A L   P O W E R").Write();
  r.Line().Blanks(22).Text("F O R   R O C   A N A L Y S I S").Write();
  WriteEmptyLines(r, 4);
}

// One "AX= ... CATEGORIES" line.
void WriteCurveLine(Record& r, std::string_view aName, float a, std::string_view bName, float b,
                    int categories) {
  r.Line().Blanks(6).Text(aName).F(a, 5, 3).Blanks(4).Text("AND").Blanks(2).Text(bName);
  r.F(b, 5, 3).Text(" ,  WITH ").I(categories, 2).Text(" CATEGORIES").Write();
}

// Page 1, the assumed curves, correlations and the two areas.
void WriteAssumedParameters(Record& r, const RunParameters& p, const PowerAccumulators& acc) {
  r.Line().Blanks(4).Text("CORRELATED ROC CURVES WITH ASSUMED PARAMETERS ---").Write();
  WriteEmptyLines(r, 1);
  WriteCurveLine(r, "AX=", p.aX, "BX=", p.bX, p.categoriesX);
  WriteCurveLine(r, "AY=", p.aY, "BY=", p.bY, p.categoriesY);
  r.Line().Blanks(6).Text("R(NEGATIVE CASES)=").F(p.rNegative, 5, 3);
  r.Text(" ,  R(POSITIVE CASES)=").F(p.rPositive, 5, 3).Write();
  WriteEmptyLines(r, 1);
  r.Line().Blanks(6).Text("AREA(X)= ").F(acc.areaX, 6, 4);
  r.Text(" ,  AREA(Y)= ").F(acc.areaY, 6, 4).Write();
  WriteEmptyLines(r, 2);
}

// The entered FPFs fpf(2..K) of one condition, each followed by 2 blanks.
void WriteFpfLine(Record& r, std::string_view label, const FpfArray& fpf, int categories) {
  r.Line().Blanks(6).Text(label).Blanks(5);
  for (int c = 2; c <= categories; ++c) r.F(fpf[c], 5, 3).Blanks(2);
  r.Write();
}

// Page 1, from the assumed FPFs to the end of the notes.
void WriteFpfsRatioAndNotes(Record& r, const RunParameters& p) {
  r.Line().Blanks(4).Text("ASSUMED FALSE-POSITIVE-FRACTIONS:").Write();
  WriteFpfLine(r, "CONDITION X", p.fpfX, p.categoriesX);
  WriteFpfLine(r, "CONDITION Y", p.fpfY, p.categoriesY);
  WriteEmptyLines(r, 2);
  r.Line().Blanks(4);
  r.Text("ASSUMED RATIO OF NUMBER OF ACTUALLY POSITIVE CASES TO NUMBER OF ACTUALLY").Write();
  r.Line().Blanks(4).Text("NEGATIVE CASES =").F(p.ratio, 7, 4).Write();
  WriteEmptyLines(r, 2);
  r.Line().Blanks(4).Text("** NOTES ** ").Write();
  for (std::string_view note : kNoteOne) r.Line().Blanks(4).Text(note).Write();
  WriteEmptyLines(r, 1);
  for (std::string_view note : kNoteTwo) r.Line().Blanks(4).Text(note).Write();
}

// The column head and the twelve rows of one power table, P(k, i) = power[k][i].
void WriteTableBody(Record& r, const RowHeads& heads, const PowerTable& power) {
  r.Line().Blanks(1).Text("# ACTUALLY").Blanks(2).Text("# ACTUALLY").Blanks(10);
  r.Text("ALPHA LEVEL").Write();
  r.Line().Blanks(1).Text(" NEGATIVE ").Blanks(2).Text(" POSITIVE ").Blanks(6).Text("0.01");
  r.Blanks(5).Text("0.05").Blanks(5).Text("0.1").Write();
  r.Line().Blanks(1).Text("  CASES   ").Blanks(2).Text("  CASES   ").Write();
  WriteEmptyLines(r, 2);
  for (int i = 1; i <= kTableRows; ++i) {
    r.Line().Text(heads.Row(i));
    r.F(power[1][i], 5, 3).Blanks(4).F(power[2][i], 5, 3).Blanks(4).F(power[3][i], 5, 3);
    r.Write();
  }
}

void WriteTitle(Record& r, int indent) {
  r.Line().Blanks(indent).Text("TABLE OF POWER").Write();
}

// The common end of every title block.
void WriteTitleEnd(Record& r) {
  r.Line().Blanks(9).Text("ASSUMING ONE MEASUREMENT OF EACH ROC").Write();
  r.Line().Blanks(7).Text("----------------------------------------").Write();
  WriteEmptyLines(r, 2);
}

// Page 2: the bivariate table, whose title stands one column further right
// than in the other seven tables, and the area table below it.
void WriteBivariateAndAreaTables(Record& r, const RowHeads& heads, const PowerAccumulators& acc) {
  r.PageStart().Write();
  WriteTitle(r, 20);
  r.Line().Blanks(12).Text("FOR BIVARIATE TEST STATISTIC,").Write();
  WriteTitleEnd(r);
  WriteTableBody(r, heads, acc.bivariatePower);

  WriteEmptyLines(r, 7);
  WriteTitle(r, 19);
  r.Line().Blanks(16).Text("FOR AREA TEST STATISTIC,").Write();
  WriteTitleEnd(r);
  WriteTableBody(r, heads, acc.areaPower);
}

// Pages 3 to 5: the TPF table at FPF j; odd j start a page, even j follow.
void WriteTpfTable(Record& r, const RunControl& control, const RowHeads& heads,
                   const PowerAccumulators& acc, int j) {
  if (j % 2 == 1) {
    r.PageStart().Write();
  } else {
    WriteEmptyLines(r, 7);
  }
  WriteTitle(r, 19);
  r.Line().Blanks(9).Text("FOR TPF TEST STATISTIC WITH FPF=").F(control.tpfFpf[j], 4, 2);
  r.Text(",").Write();
  WriteTitleEnd(r);
  WriteTableBody(r, heads, acc.tpfPower[j]);
}

}  // namespace

void WriteReport(Console& console, const StartDateTime& start, const RunParameters& parameters,
                 const RunControl& control, const PowerAccumulators& acc) {
  Record r(console);
  const RowHeads heads(control);
  WriteHeading(r, start);
  WriteAssumedParameters(r, parameters, acc);
  WriteFpfsRatioAndNotes(r, parameters);
  WriteBivariateAndAreaTables(r, heads, acc);
  for (int j = 1; j <= kTpfFpfs; ++j) WriteTpfTable(r, control, heads, acc, j);
  r.Finish();
}

}  // namespace deruvive
