// The first import's progress page: its bar, percentage and footer by
// progress and detail, in two locales.
#include <gtest/gtest.h>

#include "app/sync/first_setup_library_progress.h"

namespace ombrix {
namespace {

TEST(FirstSetupLibraryProgress, BarPercentageAndFooterFollowTheProgress) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::optional<double> progress;
    QString detail;
    const char* locale;
    bool determinate;
    double value;
    QString percent;
    bool footer;
  };
  // Values outside the range are clamped and stay determinate: 1.4 becomes 1.0 with "100%", and
  // -0.3 becomes 0.0 with "0%". NaN counts as no progress at all. The footer appears when there is
  // a percentage or a detail to put in it.
  const Case cases[] = {
      {"none: a running bar, no row", std::nullopt, "", "en", false, 0, "", false},
      {"none with a detail: the row holds the detail", std::nullopt, "12 MB", "en", false, 0, "",
       true},
      {"a quarter", 0.25, "", "en", true, 0.25, "25%", true},
      {"over the top: full and 100 %", 1.4, "", "en", true, 1.0, "100%", true},
      {"below zero: empty", -0.3, "", "en", true, 0.0, "0%", true},
      {"not a number: none", nan, "", "en", false, 0, "", false},
      {"French pattern", 0.42, "", "fr", true, 0.42, QString::fromUtf8("42\u00a0%"), true},
  };
  for (const Case& c : cases) {
    // Adds the row's description to any failure, since all rows share the same checks.
    SCOPED_TRACE(c.what);
    const LibraryProgressPresentation view =
        libraryProgressPresentation(c.progress, c.detail, c.locale);
    EXPECT_EQ(view.determinate, c.determinate);
    EXPECT_DOUBLE_EQ(view.value, c.value);
    // The French row expects a no-break space before the sign, so an ordinary space would fail
    // here.
    EXPECT_EQ(view.percentText, c.percent);
    EXPECT_EQ(view.showsFooter, c.footer);
  }
}

TEST(FirstSetupLibraryProgress, ModelReadsUndefinedAsRunning) {
  FirstSetupLibraryProgressModel model;
  EXPECT_FALSE(model.determinate());
  model.setProgress(0.5);
  EXPECT_TRUE(model.determinate());
  EXPECT_EQ(model.percentText(), "50%");
  // An invalid QVariant is how QML's undefined arrives. It must also clear the earlier 50 %, or
  // the running bar would keep an old percentage.
  model.setProgress(QVariant());
  EXPECT_FALSE(model.determinate());
  EXPECT_TRUE(model.percentText().isEmpty());
}

}  // namespace
}  // namespace ombrix
