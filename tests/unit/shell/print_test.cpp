#include "shell/print.h"

#include <gtest/gtest.h>

using quenlar::print::Margins;
using quenlar::print::parse_margins;

TEST(PrintMargins, ReadsFourMillimetreFigures) {
  struct Case {
    const char* text;
    std::optional<Margins> expected;
  };
  const Case cases[] = {
      {"20,15,20,30", Margins{20, 15, 20, 30}},
      {"25.4,0,19.99,35", Margins{25.4, 0, 19.99, 35}},
      {"0,0,0,0", Margins{0, 0, 0, 0}},
      {"", std::nullopt},               // the page has no @page rule
      {"20,15,20", std::nullopt},       // a figure missing
      {"20,15,20,30,5", std::nullopt},  // one too many
      {"20,15,,30", std::nullopt},      // an empty figure
      {"20,15,20,NaN", std::nullopt},   // not a number
      {"20,15,20,-1", std::nullopt},    // below the paper's edge
      {"20,15,20,101", std::nullopt},   // more than the paper can hold
      {"20mm,15,20,30", std::nullopt},  // a unit left in
      {" 20,15,20,30", std::nullopt},   // anything around a figure
  };
  for (const auto& c : cases) EXPECT_EQ(parse_margins(c.text), c.expected) << c.text;
}
