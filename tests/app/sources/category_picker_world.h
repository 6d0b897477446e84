#pragma once

// The category picker over the stand-in backend: the sources page's
// account, its sources on the stand-in, their categories in the local
// database and the profile's hidden list on the server.

#include <memory>
#include <string>
#include <vector>

#include "app/sources/category_picker_model.h"
#include "data/local/db/connection.h"
#include "models/category_summary.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "sources_page_fixture.h"

namespace ombrix::test {

class CategoryPickerWorld : public SourcesPageFixture {
 protected:
  void SetUp() override {
    SourcesPageFixture::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
  }
  void TearDown() override {
    picker.reset();
    SourcesPageFixture::TearDown();
  }

  // Local categories, in display order per source.
  void seed(const std::vector<CategorySummary>& categories) {
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    await(db->batch([categories](db::Connection& c) {
      db::Statement s = c.prepare(
          "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, "
          "?, ?, ?)");
      int order = 0;
      for (const CategorySummary& category : categories) {
        s.bindText(1, category.id)
            .bindText(2, category.sourceId)
            .bindText(3, category.name)
            .bindText(4, category.type)
            .bindInt(5, order++);
        s.run();
      }
      return 0;
    }));
  }
  // `count` categories "<prefix>1".. of a source and type.
  static std::vector<CategorySummary> numbered(const std::string& source, const std::string& type,
                                               const std::string& prefix, int count) {
    std::vector<CategorySummary> out;
    for (int i = 1; i <= count; ++i) {
      out.push_back({source + "-" + prefix + std::to_string(i), source,
                     prefix + " " + std::to_string(i), type});
    }
    return out;
  }
  // Hidden on the server, as another device of the profile left it.
  void hiddenOnServer(const CategorySummary& c) {
    server->db().run(
        "INSERT INTO hidden_categories (profile_id, source_id, local_category_id, name, type) "
        "VALUES (?, ?, ?, ?, ?)",
        {std::string(kSourcesPageProfile), c.sourceId, c.id, c.name, c.type});
  }
  std::set<std::string> hiddenOnServer() {
    std::set<std::string> out;
    for (const auto& r :
         server->db().query("SELECT local_category_id FROM hidden_categories WHERE profile_id = ?",
                            {std::string(kSourcesPageProfile)})) {
      out.insert(r[0].text);
    }
    return out;
  }
  int callsTo(const std::string& method, const std::string& suffix) {
    int n = 0;
    for (const auto& call : server->calls())
      n += call.method == method && call.path.ends_with(suffix);
    return n;
  }

  // Opened as from the sources page: its sources and the row's hidden ids
  // are known by then.
  CategoryPickerModel& openPicker() {
    await(container->read(sourcesProvider.future()));
    await(container->read(hiddenCategoryLocalIdsProvider.future()));
    picker = std::make_unique<CategoryPickerModel>(CategoryPickerModel::Services{
        container.get(), [this](const QString& text) { snacks.push_back(text); }});
    EXPECT_TRUE(
        processEventsUntil([&] { return picker->view() != CategoryPickerModel::View::Loading; }));
    return *picker;
  }
  // The rows of the section shown: name and shown state.
  std::vector<std::pair<std::string, bool>> shownRows() const {
    std::vector<std::pair<std::string, bool>> out;
    CategoryPickerRows* rows = picker->rows();
    for (int i = 0; i < rows->count(); ++i) {
      out.emplace_back(rows->categories()[size_t(i)].name, rows->shownHidden(i));
    }
    return out;
  }
  QStringList tabTexts() const {
    QStringList out;
    for (const QVariant& tab : picker->tabs()) {
      const QVariantMap m = tab.toMap();
      out.push_back(m.value("title").toString() + " " + m.value("hiddenText").toString());
    }
    return out;
  }
  int rowOf(const std::string& id) const { return picker->rows()->rowOf(id); }

  std::unique_ptr<CategoryPickerModel> picker;
};

}  // namespace ombrix::test
