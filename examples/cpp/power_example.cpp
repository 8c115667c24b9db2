// The power of the area test for one model at 50 and 100 actually negative
// cases, by the exact method, printed as the planning command's CSV prints
// it (each number in its shortest form) for
//   deruvive-plan power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1
//     --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 --tests area --sizes 50,100
//     --alpha 0.05 --method exact --format csv
#include <deruvive/deruvive.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <variant>

namespace {

void PrintCell(const deruvive::Cell& cell) {
  if (std::holds_alternative<std::monostate>(cell)) {
    std::printf("NA");
  } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
    std::printf("%lld", static_cast<long long>(*whole));
  } else if (const auto* number = std::get_if<double>(&cell)) {
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, *number).ptr;
    std::printf("%.*s", static_cast<int>(end - text), text);
  } else {
    std::printf("%s", std::get<std::string>(cell).c_str());
  }
}

}  // namespace

int main() {
  deruvive::ModelValues values;
  values.x = {1.5f, 0.8f};
  values.y = {1.2f, 1.1f};
  values.rNegative = 0.3f;
  values.rPositive = 0.5f;
  values.ratio = 1.0f;
  values.fpfX = {0.1f, 0.3f, 0.6f};
  values.fpfY = {0.2f, 0.5f};
  const deruvive::Result<deruvive::Model> model = deruvive::MakeModel(values);
  if (!model.ok()) {
    std::fprintf(stderr, "%s\n", Describe(model.error()).c_str());
    return 2;
  }

  deruvive::DesignValues request;
  request.testKinds = {deruvive::TestKind::kArea};
  request.negativeCases = {50, 100};
  request.alphas = {0.05};
  request.methods = {deruvive::Method::kExact};
  const deruvive::Result<deruvive::Design> design = deruvive::MakeDesign(request);
  if (!design.ok()) {
    std::fprintf(stderr, "%s\n", Describe(design.error()).c_str());
    return 2;
  }

  const deruvive::Result<deruvive::ResultTable> power =
      deruvive::Power(model.value(), design.value());
  if (!power.ok()) {
    std::fprintf(stderr, "%s\n", Describe(power.error()).c_str());
    return 1;
  }
  const deruvive::ResultTable& table = power.value();
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    std::printf("%s%s", c == 0 ? "" : ",", table.columns[c].c_str());
  }
  std::printf("\n");
  for (const auto& row : table.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) std::printf(",");
      PrintCell(row[c]);
    }
    std::printf("\n");
  }
  return 0;
}
