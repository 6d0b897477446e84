/*
 * Builds a chain of cells that ends in title and season records fetched from TMDB with the user's
 * own credential. The stored credential and the hosts yield a client, and the detail and season
 * cells await that client and ask it in the system's language. An absent credential travels down
 * the chain as a null client and then as an empty result, not as an error. Because each link is
 * watched, a changed credential replaces the client and the records read through it.
 */
#include "providers/personal_tmdb_cells.h"

#include <QLocale>

namespace ombrix {

const state::FutureProvider<PersonalTmdbClientRef> personalTmdbClientProvider(
    [](state::Ref& ref) -> QCoro::Task<PersonalTmdbClientRef> {
      const PersonalTmdbHosts hosts = ref.watch(personalTmdbHostsProvider);
      // Each cell is built before it is watched: a first build started by
      // the watch would mark this cell for a rebuild while it still runs.
      ref.read(personalTmdbCredentialProvider);
      auto reading = ref.watch(personalTmdbCredentialProvider.future());
      const std::optional<std::string> credential = co_await std::move(reading);
      // An empty string counts as no credential, so consumers need to test only for a null client.
      if (!credential || credential->empty()) co_return PersonalTmdbClientRef();
      auto client = std::make_shared<PersonalTmdbClient>(*credential, hosts);
      // The lambda holds its own reference, so the client still exists when the cell is disposed,
      // and is closed even if a consumer keeps a pointer to it.
      ref.onDispose([client] { client->close(); });
      co_return client;
    },
    state::ProviderOptions{}.named("personalTmdbClientProvider"));

std::string personalTmdbLanguageTag(const std::string& localeName) {
  // Cuts the encoding and the modifier: "fr_FR.UTF-8" becomes "fr_FR" here and "fr-FR" after the
  // loop. With neither mark present, `find_first_of` gives npos and the whole name is kept.
  std::string tag = localeName.substr(0, localeName.find_first_of(".@"));
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  // Tested after the cut, so "C.UTF-8" is recognised as "C" and also gives "en-US".
  if (tag.empty() || tag == "und" || tag == "C" || tag == "POSIX") return "en-US";
  return tag;
}

const state::Provider<std::string> personalTmdbLanguageProvider(
    [](state::Ref&) { return personalTmdbLanguageTag(QLocale::system().name().toStdString()); },
    state::ProviderOptions{}.named("personalTmdbLanguageProvider"));

const state::Family<state::FutureProvider<std::optional<nlohmann::json>>, DetailKey>
    personalTmdbDetailProvider =
        state::FutureProvider<std::optional<nlohmann::json>>::family<DetailKey>(
            [](state::Ref& ref, DetailKey key) -> QCoro::Task<std::optional<nlohmann::json>> {
              const std::string language = ref.watch(personalTmdbLanguageProvider);
              // Starts the client's first build before the watch, for the reason given in the
              // client cell.
              ref.read(personalTmdbClientProvider);
              auto reading = ref.watch(personalTmdbClientProvider.future());
              const PersonalTmdbClientRef client = co_await std::move(reading);
              if (!client) co_return std::nullopt;
              // The local `client` keeps the object alive across the fetch, even if the client
              // cell is rebuilt meanwhile.
              auto fetching = client->fetchDetail(key.tmdbId, key.type, language);
              const nlohmann::ordered_json detail = co_await std::move(fetching);
              // The client answers with insertion-ordered JSON while the cell holds plain
              // `nlohmann::json`; going through text converts it, and object keys end up sorted.
              co_return nlohmann::json::parse(detail.dump());
            },
            state::ProviderOptions{}.named("personalTmdbDetailProvider"));

// Follows the same steps as the detail cell, keyed by series and season number, so two seasons of
// one series are separate entries. The client's result is returned without a conversion through
// text.
const state::Family<state::FutureProvider<std::optional<nlohmann::json>>, TmdbSeasonKey>
    personalTmdbSeasonProvider =
        state::FutureProvider<std::optional<nlohmann::json>>::family<TmdbSeasonKey>(
            [](state::Ref& ref, TmdbSeasonKey key) -> QCoro::Task<std::optional<nlohmann::json>> {
              const std::string language = ref.watch(personalTmdbLanguageProvider);
              ref.read(personalTmdbClientProvider);
              auto reading = ref.watch(personalTmdbClientProvider.future());
              const PersonalTmdbClientRef client = co_await std::move(reading);
              if (!client) co_return std::nullopt;
              auto fetching = client->fetchSeason(key.tmdbId, key.season, language);
              co_return co_await std::move(fetching);
            },
            state::ProviderOptions{}.named("personalTmdbSeasonProvider"));

}  // namespace ombrix
