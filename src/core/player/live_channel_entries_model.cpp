#include "core/player/live_channel_entries_model.h"

#include <algorithm>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

QString entryText(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

QString channelCardTime(const std::optional<DateTime>& time) {
  if (!time) return {};
  const DateTime local = time->toLocal();
  return QStringLiteral("%1:%2")
      .arg(local.hour(), 2, 10, QLatin1Char('0'))
      .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

QString channelEntryImageUrl(const Channel& channel) {
  for (const std::optional<std::string>& url :
       {channel.logoUrl, channel.coverUrl, channel.tmdbPosterUrl.base}) {
    if (url && !url->empty()) return QString::fromStdString(*url);
  }
  return {};
}

LiveChannelEntriesModel::LiveChannelEntriesModel(ListSource channels, IndexSource current,
                                                 Clock& clock, QObject* parent)
    : QAbstractListModel(parent),
      channels_(std::move(channels)),
      current_(std::move(current)),
      clock_(clock),
      knownCount_(channels_().size()),
      knownCurrent_(current_()) {
  if (knownCurrent_ < knownCount_) knownCurrentId_ = channels_()[knownCurrent_].id;
}

double LiveChannelEntriesModel::progress(int row) const {
  const std::vector<Channel>& list = channels_();
  if (row < 0 || static_cast<size_t>(row) >= list.size()) return 0;
  return std::clamp(list[row].currentProgramProgress(clock_.now()).value_or(0.0), 0.0, 1.0);
}

void LiveChannelEntriesModel::sync() {
  const std::vector<Channel>& list = channels_();
  const size_t count = list.size();
  if (count != knownCount_) {
    if (count > knownCount_) {
      beginInsertRows({}, static_cast<int>(knownCount_), static_cast<int>(count) - 1);
      knownCount_ = count;
      endInsertRows();
    } else {
      beginResetModel();
      knownCount_ = count;
      endResetModel();
    }
    emit countChanged();
  }
  const size_t current = current_();
  const std::string currentId = current < count ? list[current].id : std::string();
  if (current == knownCurrent_ && currentId == knownCurrentId_) return;
  const size_t previous = std::exchange(knownCurrent_, current);
  knownCurrentId_ = currentId;
  for (size_t row : {previous, current}) {
    if (row < count) emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
  }
  emit currentIndexChanged();
}

int LiveChannelEntriesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(knownCount_);
}

QVariant LiveChannelEntriesModel::data(const QModelIndex& index, int role) const {
  const std::vector<Channel>& list = channels_();
  if (!index.isValid() || static_cast<size_t>(index.row()) >= list.size()) return {};
  const Channel& channel = list[index.row()];
  const std::optional<EpgProgram>* programme = nullptr;
  if (channel.epg) programme = &channel.epg->currentProgram;
  const bool hasProgramme = programme && programme->has_value();
  switch (role) {
    case NumberRole:
      return index.row() + 1;
    case TitleRole:
      return QString::fromStdString(
          channel.localizedTitle(AppLocalizations::instance().languageCode()));
    case ProgrammeRole:
      return entryText(channel.currentProgramTitle());
    case ProgrammeLineRole: {
      const QString title = entryText(channel.currentProgramTitle());
      return title.isEmpty() ? AppLocalizations::instance().liveBroadcast() : title;
    }
    case ImageUrlRole:
      return channelEntryImageUrl(channel);
    case StartTextRole:
      return hasProgramme ? channelCardTime((*programme)->startTime) : QString();
    case EndTextRole:
      return hasProgramme ? channelCardTime((*programme)->endTime) : QString();
    case HasTimesRole:
      return hasProgramme;
    case PlayingRole:
      return static_cast<size_t>(index.row()) == current_();
    default:
      return {};
  }
}

QHash<int, QByteArray> LiveChannelEntriesModel::roleNames() const {
  return {{NumberRole, "number"},       {TitleRole, "title"},
          {ProgrammeRole, "programme"}, {ProgrammeLineRole, "programmeLine"},
          {ImageUrlRole, "imageUrl"},   {StartTextRole, "startText"},
          {EndTextRole, "endText"},     {HasTimesRole, "hasTimes"},
          {PlayingRole, "playing"}};
}

}  // namespace ombrix
