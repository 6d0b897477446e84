/*
 * Hands the recording views' texts to QML as read-only string properties of one shared QObject. A
 * getter asks current() for the strings of the interface's language, picks one text and converts
 * it to a QString; the object itself holds no text. All properties share the changed() signal, so
 * a language switch reaches the QML bindings through that one emission. C++ callers use instance()
 * for QStrings or current() for the RecordingStrings themselves, while the QML engine gets its
 * object from create().
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "core/recordings/recording_strings.h"

// Forward declarations are enough here, because the two engines appear only as pointers in the
// signature of create().
class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The recording views' texts for QML (`RecordingTexts.record` …), in the
// interface's language: French for a French interface, English otherwise.
// Every property follows a change of the interface language.
//
// Thread affinity: the UI thread.
class RecordingTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString recordings READ recordings NOTIFY changed)
  Q_PROPERTY(QString planned READ planned NOTIFY changed)
  Q_PROPERTY(QString videos READ videos NOTIFY changed)
  Q_PROPERTY(QString settings READ settings NOTIFY changed)
  Q_PROPERTY(QString retry READ retry NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString noPlanned READ noPlanned NOTIFY changed)
  Q_PROPERTY(QString noVideos READ noVideos NOTIFY changed)
  Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
  Q_PROPERTY(QString occurrences READ occurrences NOTIFY changed)
  Q_PROPERTY(QString rules READ rules NOTIFY changed)
  Q_PROPERTY(QString finishSetup READ finishSetup NOTIFY changed)
  Q_PROPERTY(QString setupHint READ setupHint NOTIFY changed)
  Q_PROPERTY(QString record READ record NOTIFY changed)
  Q_PROPERTY(QString recurring READ recurring NOTIFY changed)
  Q_PROPERTY(QString recurringHint READ recurringHint NOTIFY changed)
  Q_PROPERTY(QString remainingOnly READ remainingOnly NOTIFY changed)
  Q_PROPERTY(QString scheduled READ scheduled NOTIFY changed)
  Q_PROPERTY(QString start READ start NOTIFY changed)
  Q_PROPERTY(QString end READ end NOTIFY changed)
  Q_PROPERTY(QString save READ save NOTIFY changed)
  Q_PROPERTY(QString cancel READ cancel NOTIFY changed)
  Q_PROPERTY(QString deleteAction READ deleteAction NOTIFY changed)
  Q_PROPERTY(QString edit READ edit NOTIFY changed)
  Q_PROPERTY(QString stop READ stop NOTIFY changed)
  Q_PROPERTY(QString play READ play NOTIFY changed)
  Q_PROPERTY(QString pause READ pause NOTIFY changed)
  Q_PROPERTY(QString resume READ resume NOTIFY changed)
  Q_PROPERTY(QString replace READ replace NOTIFY changed)
  Q_PROPERTY(QString replaceMany READ replaceMany NOTIFY changed)
  Q_PROPERTY(QString keep READ keep NOTIFY changed)
  Q_PROPERTY(QString conflict READ conflict NOTIFY changed)
  Q_PROPERTY(QString conflictHint READ conflictHint NOTIFY changed)
  Q_PROPERTY(QString profile READ profile NOTIFY changed)
  Q_PROPERTY(QString interruptions READ interruptions NOTIFY changed)
  Q_PROPERTY(QString deleteVideo READ deleteVideo NOTIFY changed)
  Q_PROPERTY(QString cancelHint READ cancelHint NOTIFY changed)
  Q_PROPERTY(QString stopHint READ stopHint NOTIFY changed)
  Q_PROPERTY(QString deleteRule READ deleteRule NOTIFY changed)
  Q_PROPERTY(QString keepVideos READ keepVideos NOTIFY changed)
  Q_PROPERTY(QString alias READ alias NOTIFY changed)
  Q_PROPERTY(QString aliasHint READ aliasHint NOTIFY changed)
  Q_PROPERTY(QString defaultOffsets READ defaultOffsets NOTIFY changed)
  Q_PROPERTY(QString mobileData READ mobileData NOTIFY changed)

 public:
  // The factory the QML engine calls for a QML_SINGLETON type. It must stay static and keep both
  // engine pointers, or the engine no longer recognises it as the factory.
  static RecordingTexts* create(QQmlEngine*, QJSEngine*);
  // Returns a reference: callers neither own nor delete the object. The screen model reads dialog
  // titles and messages through it when a dialog opens, and those QStrings are copies in the
  // language of that moment.
  static RecordingTexts& instance();
  // The strings of the interface's language now.
  static RecordingStrings current();

  // Like the getters below, this calls current() on every read instead of caching, so a read after
  // a language change gives the new language at once. fromStdString() takes the bytes as UTF-8,
  // which accented letters need. A new text needs a getter of this form, a Q_PROPERTY with NOTIFY
  // changed and a method in RecordingStrings.
  QString recordings() const { return QString::fromStdString(current().recordings()); }
  QString planned() const { return QString::fromStdString(current().planned()); }
  QString videos() const { return QString::fromStdString(current().videos()); }
  QString settings() const { return QString::fromStdString(current().settings()); }
  QString retry() const { return QString::fromStdString(current().retry()); }
  QString error() const { return QString::fromStdString(current().error()); }
  QString noPlanned() const { return QString::fromStdString(current().noPlanned()); }
  QString noVideos() const { return QString::fromStdString(current().noVideos()); }
  QString emptyHint() const { return QString::fromStdString(current().emptyHint()); }
  QString occurrences() const { return QString::fromStdString(current().occurrences()); }
  QString rules() const { return QString::fromStdString(current().rules()); }
  QString finishSetup() const { return QString::fromStdString(current().finishSetup()); }
  QString setupHint() const { return QString::fromStdString(current().setupHint()); }
  QString record() const { return QString::fromStdString(current().record()); }
  QString recurring() const { return QString::fromStdString(current().recurring()); }
  // The same RecordingStrings text also serves as the status line of a rule card whose status is
  // "active" and which is not paused.
  QString recurringHint() const { return QString::fromStdString(current().recurringHint()); }
  QString remainingOnly() const { return QString::fromStdString(current().remainingOnly()); }
  QString scheduled() const { return QString::fromStdString(current().scheduled()); }
  QString start() const { return QString::fromStdString(current().start()); }
  QString end() const { return QString::fromStdString(current().end()); }
  QString save() const { return QString::fromStdString(current().save()); }
  QString cancel() const { return QString::fromStdString(current().cancel()); }
  // Plain "delete" is a C++ keyword and cannot name a method, hence the longer name in both the
  // property and the getter.
  QString deleteAction() const { return QString::fromStdString(current().deleteAction()); }
  QString edit() const { return QString::fromStdString(current().edit()); }
  QString stop() const { return QString::fromStdString(current().stop()); }
  QString play() const { return QString::fromStdString(current().play()); }
  QString pause() const { return QString::fromStdString(current().pause()); }
  QString resume() const { return QString::fromStdString(current().resume()); }
  QString replace() const { return QString::fromStdString(current().replace()); }
  // Goes with replace(): the conflict dialog labels its confirm button with the replace() text for
  // exactly one overlapping job and with this one for two or more.
  QString replaceMany() const { return QString::fromStdString(current().replaceMany()); }
  QString keep() const { return QString::fromStdString(current().keep()); }
  QString conflict() const { return QString::fromStdString(current().conflict()); }
  QString conflictHint() const { return QString::fromStdString(current().conflictHint()); }
  QString profile() const { return QString::fromStdString(current().profile()); }
  QString interruptions() const { return QString::fromStdString(current().interruptions()); }
  // Serves as the message of the dialog that removes a job; its title and its confirm button both
  // come from deleteAction().
  QString deleteVideo() const { return QString::fromStdString(current().deleteVideo()); }
  QString cancelHint() const { return QString::fromStdString(current().cancelHint()); }
  QString stopHint() const { return QString::fromStdString(current().stopHint()); }
  QString deleteRule() const { return QString::fromStdString(current().deleteRule()); }
  // The message below the deleteRule() title when a rule is about to be deleted.
  QString keepVideos() const { return QString::fromStdString(current().keepVideos()); }
  QString alias() const { return QString::fromStdString(current().alias()); }
  QString aliasHint() const { return QString::fromStdString(current().aliasHint()); }
  QString defaultOffsets() const { return QString::fromStdString(current().defaultOffsets()); }
  QString mobileData() const { return QString::fromStdString(current().mobileData()); }

  // A signed margin: "At the scheduled time" for 0, else "<n> min before|after".
  Q_INVOKABLE QString offset(int minutes) const;
  // The label of a recorder status code.
  Q_INVOKABLE QString status(const QString& code) const;

 signals:
  // One emission makes QML read again every bound property of this object. offset() and status()
  // are methods without a notify signal, so a binding that only calls them is not evaluated again
  // by it; it must also read one of the properties.
  void changed();

 private:
  // Private, so the type is not default-constructible from outside and the QML engine has to go
  // through create() rather than build an object of its own.
  explicit RecordingTexts(QObject* parent = nullptr);
};

}  // namespace ombrix
