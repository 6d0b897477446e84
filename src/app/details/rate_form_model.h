#pragma once

#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <nlohmann/json.hpp>

#include "app/details/ombrix_point_title_model.h"
#include "core/ratings/ombrix_point.h"
#include "runtime/state/container.h"

namespace ombrix {

// Namespace for the form's review status line (QML: `RateFormView.Status`).
namespace rate_form_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(RateFormView)
enum class Status { none, underReview, removed };
Q_ENUM_NS(Status)
}  // namespace rate_form_view

// The rating form of a title: 1 to 5 stars and, for a profile that may
// write, an optional review with its language and spoiler flag. It loads
// the own rating (GET base) and, when one is stored, the own review; Save
// sends PUT ".../rating" and, only when the review changed, PUT
// ".../comment"; Delete review sends DELETE ".../comment" without asking.
// A save or deletion first checks that the profile is still the one the
// form loaded for. Failures show "Something went wrong. Try again." and keep
// the input. `finished` asks the host to close it (the standalone dialog,
// or the community view it is embedded in).
//
// Thread affinity: the UI thread.
class RateFormModel : public OmbrixPointTitleModel {
  Q_OBJECT
  QML_ELEMENT
  // Inside the community view: a back button, no frame of its own.
  Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY keyChanged)
  // The standalone form after playback: the state of the prompt's claim.
  Q_PROPERTY(bool prompt READ prompt WRITE setPrompt NOTIFY keyChanged)
  Q_PROPERTY(int chosen READ chosen NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(ombrix::rate_form_view::Status status READ status NOTIFY changed)
  Q_PROPERTY(bool reviewsAllowed READ reviewsAllowed NOTIFY changed)
  Q_PROPERTY(bool editorShown READ editorShown NOTIFY changed)
  Q_PROPERTY(bool canAddComment READ canAddComment NOTIFY changed)
  Q_PROPERTY(QString editorText READ editorText WRITE setEditorText NOTIFY changed)
  // Whether the editor holds a review as loaded (TV opens no keyboard then).
  Q_PROPERTY(bool reviewLoaded READ reviewLoaded NOTIFY changed)
  Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
  Q_PROPERTY(bool counterOver READ counterOver NOTIFY changed)
  Q_PROPERTY(QString language READ language NOTIFY changed)
  Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY changed)
  // [{"value", "label"}]: the nine languages, then "other".
  Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
  Q_PROPERTY(bool spoiler READ spoiler NOTIFY changed)
  Q_PROPERTY(QString postingAs READ postingAs NOTIFY changed)
  Q_PROPERTY(bool reviewStored READ reviewStored NOTIFY changed)
  Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)

 public:
  using Status = rate_form_view::Status;

  explicit RateFormModel(QObject* parent = nullptr);
  RateFormModel(Services services, OmbrixPointKey key, QString title, bool embedded,
                QObject* parent = nullptr);
  ~RateFormModel() override;

  bool embedded() const { return embedded_; }
  void setEmbedded(bool on);
  bool prompt() const { return prompt_; }
  void setPrompt(bool on);

  int chosen() const { return chosen_.value_or(0); }
  bool loaded() const { return loaded_; }
  bool loadFailed() const { return loadFailed_; }
  bool saving() const { return saving_; }
  bool saveFailed() const { return saveFailed_; }
  QString caption() const;
  Status status() const;
  bool reviewsAllowed() const;
  bool editorShown() const { return editorShown_; }
  bool canAddComment() const { return loaded_ && !saving_ && chosen_.has_value(); }
  QString editorText() const { return editorText_; }
  void setEditorText(const QString& text);
  bool reviewLoaded() const { return stored_.has_value(); }
  QString counterText() const;
  bool counterOver() const;
  QString language() const { return QString::fromStdString(language_); }
  QString languageLabel() const;
  static QVariantList languageOptions();
  bool spoiler() const { return spoiler_; }
  QString postingAs() const;
  bool reviewStored() const { return stored_.has_value(); }
  bool saveEnabled() const;

  // Loads once the key is set (a model QML makes starts by itself).
  void start();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void selectRating(int value);
  Q_INVOKABLE void addComment();
  Q_INVOKABLE void setLanguage(const QString& code);
  Q_INVOKABLE void setSpoiler(bool on);
  Q_INVOKABLE void save();
  Q_INVOKABLE void deleteComment();
  // Close, back and Escape: finishes unless a save runs; whether it did.
  Q_INVOKABLE bool leave();

  // The running save or load, for tests that wait on it.
  QCoro::Task<void> saveNow();
  QCoro::Task<void> deleteCommentNow();

 signals:
  void changed();
  void finished();
  // TV: after the next frame, the star of the value takes the focus.
  void focusStarRequested(int value);
  void focusSaveRequested();
  void focusCommentRequested();

 protected:
  void componentComplete() override;

 private:
  QCoro::Task<void> load();
  std::optional<nlohmann::json> summaryValue() const;
  void finish();

  bool embedded_ = false;
  bool prompt_ = false;
  bool started_ = false;

  std::optional<int> chosen_;
  std::optional<StoredReview> stored_;
  std::optional<std::string> commentStatus_;
  QString editorText_;
  std::string language_;
  bool spoiler_ = false;
  bool loaded_ = false;
  bool loadFailed_ = false;
  bool saving_ = false;
  bool saveFailed_ = false;
  bool editorShown_ = false;
  std::optional<std::string> loadedProfile_;
  // The current profile as last seen (kids flag, name).
  bool kids_ = true;
  bool profileKnown_ = false;
  QString profileName_;
  state::ProviderSubscription summary_;
  state::ProviderSubscription profile_;
};

}  // namespace ombrix
