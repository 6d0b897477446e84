/*
 * Checks how the waiting screen's model picks its messages and pills from two sync flags and turns
 * the messages over with time. Tests give the model a FakeClock, set the flags and advance the
 * clock by hand, so no real waiting is involved. The message index is the state that carries over:
 * it moves one place per 2000 ms, wraps at the end of the list, and must stay inside the list when
 * a flag changes its length.
 */
#include <gtest/gtest.h>

#include <QVariantMap>

#include "app/kit/initial_sync_waiting_model.h"
#include "base/async/clock.h"

namespace ombrix {
namespace {

QStringList waitingPillTexts(const InitialSyncWaitingModel& model) {
  QStringList texts;
  // A pill map without a "text" entry adds an empty string, so it fails the comparison instead of
  // being skipped.
  for (const QVariant& pill : model.pills()) texts << pill.toMap().value("text").toString();
  return texts;
}

TEST(InitialSyncWaiting, EachFlagCombinationRotatesItsMessagesAndPills) {
  struct Case {
    bool content;
    bool tmdb;
    int messages;
    QStringList pills;
  };
  const Case cases[] = {
      {true,
       true,
       5,
       {"Films & séries en synchronisation", "TMDB enrichit les affiches et métadonnées"}},
      {true, false, 3, {"Films & séries en synchronisation"}},
      {false, true, 2, {"TMDB enrichit les affiches et métadonnées"}},
      {false, false, 1, {}},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    InitialSyncWaitingModel model(clock);
    model.setContentSyncing(c.content);
    model.setTmdbSyncing(c.tmdb);
    const QStringList all = model.messages();
    ASSERT_EQ(all.size(), c.messages);
    EXPECT_EQ(waitingPillTexts(model), c.pills);
    QStringList seen;
    // Reads before it advances, once more than there are messages, so the last reading is the one
    // after the wrap.
    for (int i = 0; i <= c.messages; ++i) {
      seen << model.message();
      clock.advance(Millis(2000));
    }
    // Every message once in order, then the first again.
    EXPECT_EQ(seen.mid(0, c.messages), all) << c.content << c.tmdb;
    EXPECT_EQ(seen.back(), all.front());
    for (const QString& text : all) EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
  }
}

TEST(InitialSyncWaiting, WithoutFlagsKeepsTheLoadingMessage) {
  FakeClock clock;
  InitialSyncWaitingModel model(clock);
  EXPECT_EQ(model.message(), QStringLiteral("Chargement de votre catalogue…"));
  EXPECT_TRUE(model.pills().isEmpty());
  clock.advance(Millis(10000));
  EXPECT_EQ(model.messageIndex(), 0);
}

TEST(InitialSyncWaiting, ShorterListStartsOverAtTheFirstMessage) {
  FakeClock clock;
  InitialSyncWaitingModel model(clock);
  model.setContentSyncing(true);
  model.setTmdbSyncing(true);
  clock.advance(Millis(8000));
  // Four steps of 2000 ms reach index 4, the last of five messages, which a list of three does not
  // have.
  ASSERT_EQ(model.messageIndex(), 4);
  model.setTmdbSyncing(false);
  EXPECT_EQ(model.messageIndex(), 0);
  EXPECT_EQ(model.message(), QStringLiteral("On prépare vos films et séries…"));
  // A list that still fits keeps its place.
  clock.advance(Millis(2000));
  model.setTmdbSyncing(true);
  EXPECT_EQ(model.messageIndex(), 1);
}

}  // namespace
}  // namespace ombrix
