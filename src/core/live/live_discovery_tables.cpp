/*
 * Holds the fixed vocabularies that tie channel names, category labels and country words to topics
 * and markets, and hands them out through small accessors. The arrays sit in an unnamed namespace,
 * mostly bundled per topic or per two-letter market code, and callers get spans over them, so
 * nothing is built or copied at run time. Apart from the topic-name lookup and the default-market
 * search, the comparing is left to the caller. The strings are in lower case and without accents,
 * so a name has to be brought to that form before it can equal an entry.
 */
#include "core/live/live_discovery_tables.h"

#include <utility>

namespace ombrix {

namespace {

using Topic = LiveDiscoveryTopic;

// Singular, plural and joined forms each have their own entry ("sport", "sports", "eurosport"),
// which suits comparison by whole words. Taken as bare substrings the short entries would hit far
// too much: "foot" lies inside "footage" and "liga" inside "obligation". Some phrases also contain
// a word of another topic: "serie a" holds "serie" from the series list, and "sports box office"
// holds "box office" from the movies list, so the longer phrase is what tells them apart.
constexpr std::string_view kSportsAliases[] = {"sport",
                                               "sports",
                                               "sporttv",
                                               "sportnet",
                                               "sportsnet",
                                               "eurosport",
                                               "espn",
                                               "espnu",
                                               "dazn",
                                               "foot",
                                               "football",
                                               "soccer",
                                               "futbol",
                                               "futebol",
                                               "calcio",
                                               "rugby",
                                               "tennis",
                                               "basket",
                                               "basketball",
                                               "golf",
                                               "hockey",
                                               "cricket",
                                               "baseball",
                                               "handball",
                                               "volleyball",
                                               "boxing",
                                               "boxe",
                                               "mma",
                                               "ufc",
                                               "nba",
                                               "wnba",
                                               "nfl",
                                               "nhl",
                                               "mlb",
                                               "wwe",
                                               "f1",
                                               "motogp",
                                               "nascar",
                                               "atp",
                                               "wta",
                                               "uefa",
                                               "fifa",
                                               "premier league",
                                               "champions league",
                                               "ligue 1",
                                               "liga",
                                               "laliga",
                                               "bundesliga",
                                               "serie a",
                                               "beinsports",
                                               "rmc sport",
                                               "equipe tv",
                                               "l equipe",
                                               "deportes",
                                               "esportes",
                                               "spor",
                                               "sportv",
                                               "sportklub",
                                               "sportdigital",
                                               "sportenfrance",
                                               "xsport",
                                               "infosport",
                                               "esport",
                                               "esports",
                                               "equidia",
                                               "automotorsport",
                                               "motorsport",
                                               "mxgp",
                                               "f1tv",
                                               "voetbal",
                                               "padel",
                                               "kickboxing",
                                               "darts",
                                               "billiards",
                                               "euroligue",
                                               "euroleague",
                                               "ligue1",
                                               "top 14",
                                               "hockeyfrance",
                                               "lnb tv",
                                               "lnv tv",
                                               "fff tv",
                                               "fanseat",
                                               "pdc tv",
                                               "magnus tv",
                                               "psg tv",
                                               "om tv",
                                               "oltv",
                                               "lfctv",
                                               "mutv",
                                               "real madrid",
                                               "realmadrid",
                                               "sporting tv",
                                               "fight network",
                                               "fight nation",
                                               "fight box",
                                               "fightbox",
                                               "fightklub",
                                               "teledeporte",
                                               "multideporte",
                                               "al kass",
                                               "sports box office",
                                               "sport box office",
                                               "motor racing",
                                               "series darts",
                                               "матч",
                                               "футбол",
                                               "спорт",
                                               "бокс",
                                               "кхл",
                                               "моторспорт"};
// A space counts as a character, so names met both ways are listed twice, as with "france 24" and
// "france24". Punctuation is written as a space and accents are dropped, as in "actualites". The
// general entry "bfm" is also the first word of phrases filed under regional and documentaries, so
// a name can match this list and a more specific one at once.
constexpr std::string_view kNewsAliases[] = {"news",        "cnews",
                                             "euronews",    "skynews",
                                             "bfmtv",       "bfm tv",
                                             "franceinfo",  "france info",
                                             "lci",         "cnn",
                                             "cnbc",        "msnbc",
                                             "france 24",   "france24",
                                             "al jazeera",  "aljazeera",
                                             "bloomberg",   "info",
                                             "infos",       "actualites",
                                             "noticias",    "notizie",
                                             "nachrichten", "haber",
                                             "bfm",         "wion",
                                             "reuters",     "africanews",
                                             "newsworld",   "lcp",
                                             "cgtn",        "public senat",
                                             "le figaro",   "la chaine meteo"};
// The short entries here need word boundaries: "cine" is also the tail of "medicine". Joined names
// such as "cineclub" are listed separately because a whole-word comparison with "cine" would not
// find them.
constexpr std::string_view kMoviesAliases[] = {"cinema",
                                               "cine",
                                               "cineclub",
                                               "cineplex",
                                               "movie",
                                               "movies",
                                               "film",
                                               "films",
                                               "cinemax",
                                               "tcm",
                                               "paramount channel",
                                               "box office",
                                               "boxoffice",
                                               "grand ecran",
                                               "allocine",
                                               "brefcinema",
                                               "peliculas"};
// The bare "serie" also occurs in the sports phrase "serie a". Dropping that phrase from the
// sports list would leave such a name with a series match alone.
constexpr std::string_view kSeriesAliases[] = {"serie",     "series",   "sitcom",     "sitcoms",
                                               "novela",    "novelas",  "telenovela", "telenovelas",
                                               "serieclub", "bbc drama"};
constexpr std::string_view kKidsAliases[] = {"kids",
                                             "jeunesse",
                                             "enfants",
                                             "junior",
                                             "gulli",
                                             "teletoon",
                                             "cartoon network",
                                             "cartoonito",
                                             "nickelodeon",
                                             "nicktoons",
                                             "nick jr",
                                             "tiji",
                                             "boomerang",
                                             "boing",
                                             "babytv",
                                             "baby tv",
                                             "canal j",
                                             "disney channel",
                                             "piwi",
                                             "duck tv",
                                             "pitchoun",
                                             "ludikids",
                                             "toons",
                                             "supertoons"};
// Ambiguous words appear here only inside a phrase. There is "l histoire" and "histoire tv" but no
// bare "histoire", which would also meet the entertainment entry "toute une histoire". In the same
// way "true crime" and "crime district" are listed, but not "crime" by itself. Keep that when
// adding names.
constexpr std::string_view kDocumentariesAliases[] = {"documentaire",
                                                      "documentaires",
                                                      "documentary",
                                                      "documentaries",
                                                      "docu",
                                                      "discovery",
                                                      "nat geo",
                                                      "natgeo",
                                                      "national geographic",
                                                      "histoire tv",
                                                      "history channel",
                                                      "animal planet",
                                                      "national geo",
                                                      "docs",
                                                      "bbc earth",
                                                      "rmc decouverte",
                                                      "ushuaia tv",
                                                      "love nature",
                                                      "crime district",
                                                      "l histoire",
                                                      "reportages",
                                                      "bfm grands reportages",
                                                      "true crime",
                                                      "fait divers",
                                                      "faits divers"};
// Families whose first word says too little are spelled out name by name: "trace" is an ordinary
// word and has no entry of its own, so a further channel of that family needs its own line.
// Several phrases carry a radio word, such as "rock fm" and "fun radio", and therefore overlap
// with "fm" and "radio" in the radio list.
constexpr std::string_view kMusicAliases[] = {"musique",
                                              "music",
                                              "musica",
                                              "mezzo",
                                              "mtv hits",
                                              "mtv live",
                                              "mcm",
                                              "classica",
                                              "vevo",
                                              "vh1",
                                              "nrj",
                                              "rfm",
                                              "nostalgie",
                                              "skyrock",
                                              "qmusic",
                                              "mtv classic",
                                              "mtv classics",
                                              "stingray djazz",
                                              "stingray festival",
                                              "trace urban",
                                              "qwest tv",
                                              "cmusic",
                                              "iconcerts",
                                              "jazz",
                                              "rap",
                                              "hip hop",
                                              "trace africa",
                                              "trace uk",
                                              "trace ayiti",
                                              "trace brazuka",
                                              "trace caribbean",
                                              "trace gospel",
                                              "trace jama",
                                              "trace kitoko",
                                              "trace latina",
                                              "trace mziki",
                                              "trace muzika",
                                              "trace naija",
                                              "trace teranga",
                                              "trace toca",
                                              "trace vanilla",
                                              "bblack",
                                              "classic rock",
                                              "easy listening",
                                              "greatest hits",
                                              "hot country",
                                              "cadena dial",
                                              "los 40",
                                              "radio classique",
                                              "rock fm",
                                              "fun radio",
                                              "mouv radio",
                                              "musiq 3",
                                              "musiq3"};
constexpr std::string_view kLifestyleAliases[] = {
    "lifestyle", "cuisine", "cooking",  "food network", "hgtv",    "marmiton",
    "chefclub",  "my zen",  "gusto tv", "fashion tv",   "travelxp"};
constexpr std::string_view kReligionAliases[] = {"religion", "faith",    "kto",        "emci",
                                                 "ewtn",     "tv messe", "radio maria"};
// "the voice kids" contains "kids", which is an entry of the kids list. The full phrase is what
// gives such a name an entertainment match as well.
constexpr std::string_view kEntertainmentAliases[] = {
    "divertissement", "entertainment",  "comedy central",     "tele realite",
    "tv realite",     "the voice kids", "toute une histoire", "jeux tv"};
// Kept apart from the kids list, so a word such as "anime" does not by itself mark a channel as
// meant for children.
constexpr std::string_view kAnimationAliases[] = {"animation", "anime", "mangas", "dessins animes",
                                                  "dessin anime"};
// Holds general radio words and names that mean radio in whatever market they occur. A name whose
// meaning depends on the country is left out: bare "rtl" is absent, since it is listed as a radio
// station for "fr" and as a mainstream station for "de". The decimal point of a frequency becomes
// a space, so 102.5 is written "102 5".
constexpr std::string_view kRadioAliases[] = {"radio",
                                              "radios",
                                              "webradio",
                                              "fm",
                                              "clubfm",
                                              "mixxfm",
                                              "topradio",
                                              "radionet",
                                              "bel rtl",
                                              "vivacite",
                                              "classic 21",
                                              "studio brussel",
                                              "stubru",
                                              "couleur 3",
                                              "france inter",
                                              "france culture",
                                              "france bleu",
                                              "fip",
                                              "cadena 100",
                                              "rete uno",
                                              "rete due",
                                              "rete tre",
                                              "rire et chansons",
                                              "frequence plus",
                                              "rac105",
                                              "klara continuo",
                                              "rtl 102 5"};
// Every entry is a full phrase of two or more words; the general word "regional" is found in the
// label words instead. Ten of these phrases begin with "bfm", which the news list holds by itself,
// so these names match both topics.
constexpr std::string_view kRegionalAliases[] = {
    "bfm lyon",      "bfm marseille", "bfm nice",  "bfm paris",       "bfm alsace",
    "bfm normandie", "bfm toulon",    "bfm dici",  "bfm grand lille", "bfm grand littoral",
    "tv vendee",     "tele nantes",   "tv rennes", "moselle tv",      "via vosges"};

// Thirteen of the fourteen topics have a list. Generalist has none here: its stations are in
// kGeneralist and its label words in kGeneralistWords. The order is not a ranking of how specific
// a match is. For "bfm lyon", a reader stopping at the first list with a hit would answer news,
// the second row, and never reach regional, the last one.
constexpr LiveDiscoveryAliasList kAliases[] = {
    {Topic::sports, kSportsAliases},       {Topic::news, kNewsAliases},
    {Topic::movies, kMoviesAliases},       {Topic::series, kSeriesAliases},
    {Topic::kids, kKidsAliases},           {Topic::documentaries, kDocumentariesAliases},
    {Topic::music, kMusicAliases},         {Topic::lifestyle, kLifestyleAliases},
    {Topic::religion, kReligionAliases},   {Topic::entertainment, kEntertainmentAliases},
    {Topic::animation, kAnimationAliases}, {Topic::radio, kRadioAliases},
    {Topic::regional, kRegionalAliases},
};

// The label lists are shorter than the alias lists and hold single words without spaces, while the
// aliases also hold phrases. That is why this list has "telerealite" where the aliases have "tele
// realite". A phrase added to one of the label lists would be the first of its kind, so check that
// the reader of these lists can match it.
constexpr std::string_view kEntertainmentWords[] = {"divertissement", "entertainment", "jeu",
                                                    "telerealite"};
// The Cyrillic entries are compared as encoded bytes, so the label must use the same encoding as
// this source. It must also be lower-cased by a routine that knows Unicode: one that handles ASCII
// alone leaves a capital Cyrillic letter as it is, and the label no longer equals the entry.
constexpr std::string_view kSportsWords[] = {"sport", "sports", "sportif",   "sportifs", "football",
                                             "rugby", "tennis", "deportes",  "esportes", "desporto",
                                             "spor",  "спорт",  "спортивные"};
constexpr std::string_view kMoviesWords[] = {"cinema", "cine",   "film",    "films",
                                             "movie",  "movies", "telefilm"};
constexpr std::string_view kSeriesWords[] = {"serie", "series", "sitcom", "sitcoms"};
constexpr std::string_view kNewsWords[] = {"news",         "journal",   "journaux",
                                           "info",         "infos",     "information",
                                           "informations", "actualite", "actualites"};
// "doc" is accepted in a label but is not among the channel aliases, where only "docu" and "docs"
// stand. The two vocabularies are separate, and a word added to one does not reach the other.
constexpr std::string_view kDocumentariesWords[] = {"documentaire",  "documentaires", "documentary",
                                                    "documentaries", "docu",          "doc"};
constexpr std::string_view kKidsWords[] = {"kids",    "children", "childrens", "enfant",
                                           "enfants", "jeunesse", "junior"};
constexpr std::string_view kMusicWords[] = {"music",    "musique", "musical",
                                            "musicale", "concert", "clips"};
constexpr std::string_view kLifestyleWords[] = {"lifestyle", "cuisine", "cooking", "jardinage"};
constexpr std::string_view kReligionWords[] = {"religion", "religions", "religieux", "religious",
                                               "faith"};
constexpr std::string_view kRegionalWords[] = {"regional", "regionales", "regionaux"};
constexpr std::string_view kGeneralistWords[] = {"generalist", "generaliste", "generalistes"};
constexpr std::string_view kRadioWords[] = {"radio", "radios", "webradio", "webradios"};
constexpr std::string_view kAnimationWords[] = {"animation", "anime", "animacion", "animacao",
                                                "animazione"};

// All fourteen topics are present, in the same order as kTopicNames. No word stands in two of the
// lists, so a single word decides at most one topic. A label with several words can still touch
// more: "sport info" meets sports through "sport" and news through "info".
constexpr LiveDiscoveryLabelWords kLabelWords[] = {
    {Topic::entertainment, kEntertainmentWords},
    {Topic::sports, kSportsWords},
    {Topic::movies, kMoviesWords},
    {Topic::series, kSeriesWords},
    {Topic::news, kNewsWords},
    {Topic::documentaries, kDocumentariesWords},
    {Topic::kids, kKidsWords},
    {Topic::music, kMusicWords},
    {Topic::lifestyle, kLifestyleWords},
    {Topic::religion, kReligionWords},
    {Topic::regional, kRegionalWords},
    {Topic::generalist, kGeneralistWords},
    {Topic::radio, kRadioWords},
    {Topic::animation, kAnimationWords},
};

// A flat list without markets, unlike the station tables below. Both spellings of a numbered
// station are needed, as "rts un" and "rts 1" are different strings. The plus sign in "canal+" is
// kept, so the normalisation used for this list must not turn it into a space as the alias lists
// do with punctuation.
constexpr std::string_view kGeneralist[] = {"tf1",   "france 2", "france 3", "france 4", "france 5",
                                            "m6",    "m6 inter", "arte",     "rts un",   "rts deux",
                                            "rts 1", "rts 2",    "canal+"};
// Radio stations whose names contain none of the words in the radio lists, so neither "radio" nor
// "fm" would give them away. They apply without regard to market.
constexpr std::string_view kUnmarkedRadio[] = {"europe 1", "europe 2"};

constexpr std::string_view kFrRadio[] = {"rtl", "rtl2", "cherie", "mouv'"};
constexpr std::string_view kBeRadio[] = {"klara", "mnm", "mnm hits", "cherie"};
// Keyed by market because the same name can mean different things: "rtl" is radio under "fr" here
// but a mainstream station under "de" in kMainstream. A name valid in two markets is repeated, as
// "cherie" is. A market without a row, such as "ch", simply has no entries in this table.
constexpr LiveDiscoveryMarketNames kRadio[] = {{"fr", kFrRadio}, {"be", kBeRadio}};

constexpr std::string_view kFrBrands[] = {"cherie", "vibration"};
constexpr std::string_view kBeBrands[] = {"cherie", "contact", "joe"};
constexpr std::string_view kChBrands[] = {"rouge"};
// Several of these are everyday words, such as "contact" or "rouge", and say something about a
// channel only together with its market. The table is separate from kRadio and the two share just
// "cherie", under both "fr" and "be". Moving a name from one to the other therefore changes what
// both accessors report.
constexpr LiveDiscoveryMarketNames kBrands[] = {
    {"fr", kFrBrands}, {"be", kBeBrands}, {"ch", kChBrands}};

constexpr std::string_view kFrStations[] = {"tf1",      "m6",   "france 2", "france 3",
                                            "france 5", "arte", "canal+"};
constexpr std::string_view kGbStations[] = {"bbc one", "itv1", "bbc two", "channel 4", "channel 5"};
constexpr std::string_view kDeStations[] = {"das erste", "zdf",       "rtl",
                                            "sat 1",     "prosieben", "arte"};
constexpr std::string_view kBeStations[] = {"la une", "vrt 1", "rtl tvi", "tipik"};
constexpr std::string_view kChStations[] = {"rts un", "srf 1", "rsi la 1", "rts deux", "srf zwei"};
constexpr std::string_view kEsStations[] = {"la 1", "antena 3", "telecinco", "la 2"};
constexpr std::string_view kItStations[] = {"rai 1", "canale 5", "rai 2", "rai 3", "italia 1"};
// Short names like these call for comparison of the full name: "sic" is also the end of "music",
// and "tvi" is the last word of "rtl tvi", which belongs to "be".
constexpr std::string_view kPtStations[] = {"rtp 1", "sic", "tvi", "rtp 2"};
constexpr std::string_view kBrStations[] = {"globo", "record tv", "sbt", "band"};
constexpr std::string_view kUsStations[] = {"abc", "cbs", "nbc", "fox", "pbs"};
// Ten markets, in the same order and with the same codes as kCountries, so a code obtained there
// has a row here. A station may stand under more than one market: "arte" is in both the "fr" and
// the "de" list, so its name alone does not give the market.
constexpr LiveDiscoveryMarketNames kMainstream[] = {
    {"fr", kFrStations}, {"gb", kGbStations}, {"de", kDeStations}, {"be", kBeStations},
    {"ch", kChStations}, {"es", kEsStations}, {"it", kItStations}, {"pt", kPtStations},
    {"br", kBrStations}, {"us", kUsStations}};

// Gives a market for a station name seen without one. Each of the 21 names also stands in its
// market's list in kMainstream, and none is repeated, so the order has no effect on the result.
// Names shared by markets must stay out: "arte" is mainstream in both "fr" and "de", and an entry
// here would settle it for one of them. There are no rows for "br" and "us".
constexpr std::pair<std::string_view, std::string_view> kDefaultMarkets[] = {
    {"tf1", "fr"},       {"france 2", "fr"}, {"france 3", "fr"}, {"france 5", "fr"},
    {"m6", "fr"},        {"bbc one", "gb"},  {"bbc two", "gb"},  {"zdf", "de"},
    {"das erste", "de"}, {"rtl tvi", "be"},  {"vrt 1", "be"},    {"rts un", "ch"},
    {"rts deux", "ch"},  {"srf 1", "ch"},    {"antena 3", "es"}, {"telecinco", "es"},
    {"rai 1", "it"},     {"rai 2", "it"},    {"rai 3", "it"},    {"rtp 1", "pt"},
    {"rtp 2", "pt"}};

constexpr std::string_view kFrCountry[] = {"france", "french"};
// The market code is "gb", while "uk" is merely one of the words that lead to it. Using "uk" as a
// key would find no row in kMainstream.
constexpr std::string_view kGbCountry[] = {"united kingdom", "uk", "royaume uni", "great britain"};
constexpr std::string_view kDeCountry[] = {"germany", "allemagne", "deutschland"};
constexpr std::string_view kBeCountry[] = {"belgium", "belgique", "belgie"};
constexpr std::string_view kChCountry[] = {"switzerland", "suisse", "schweiz"};
constexpr std::string_view kEsCountry[] = {"spain", "espagne", "espana"};
constexpr std::string_view kItCountry[] = {"italy", "italie", "italia"};
constexpr std::string_view kPtCountry[] = {"portugal"};
constexpr std::string_view kBrCountry[] = {"brazil", "brasil", "bresil"};
constexpr std::string_view kUsCountry[] = {"united states", "usa", "etats unis"};
// Turns country words in several languages into the codes used by the other market tables. Hyphens
// and accents are gone, giving "etats unis" and "espana". A new market needs a row here and one in
// kMainstream to be known to both.
constexpr LiveDiscoveryMarketNames kCountries[] = {
    {"fr", kFrCountry}, {"gb", kGbCountry}, {"de", kDeCountry}, {"be", kBeCountry},
    {"ch", kChCountry}, {"es", kEsCountry}, {"it", kItCountry}, {"pt", kPtCountry},
    {"br", kBrCountry}, {"us", kUsCountry}};

// Indexed by the numeric value of the topic, so the order must follow the enumerators exactly. The
// array takes its size from the list: a forgotten or swapped name still compiles, and then later
// topics get the wrong name or the last one reads past the end.
constexpr std::string_view kTopicNames[] = {
    "entertainment", "sports",     "movies", "series",    "news",
    "documentaries", "kids",       "music",  "lifestyle", "religion",
    "regional",      "generalist", "radio",  "animation"};

}  // namespace

// Returns a view of a string literal, which stays valid for the whole run. The argument must be
// one of the declared topics.
std::string_view liveDiscoveryTopicName(LiveDiscoveryTopic topic) {
  // No range check is made: with fourteen names the valid indices are 0 to 13.
  return kTopicNames[static_cast<size_t>(topic)];
}

// This and the seven accessors after it return views of constant arrays with static lifetime. A
// caller may keep the span, and threads may read it at the same time without a lock, since nothing
// writes to the data. The order of rows and words is passed on as written, so reordering a table
// can be noticed by callers that depend on position.
std::span<const LiveDiscoveryAliasList> liveDiscoveryChannelAliases() { return kAliases; }
std::span<const LiveDiscoveryLabelWords> liveDiscoveryLabelKeywords() { return kLabelWords; }
std::span<const std::string_view> liveDiscoveryGeneralistStations() { return kGeneralist; }
std::span<const std::string_view> liveDiscoveryUnmarkedRadioStations() { return kUnmarkedRadio; }
std::span<const LiveDiscoveryMarketNames> liveDiscoveryRadioStations() { return kRadio; }
std::span<const LiveDiscoveryMarketNames> liveDiscoveryRadioBrands() { return kBrands; }
std::span<const LiveDiscoveryMarketNames> liveDiscoveryMainstreamStations() { return kMainstream; }
std::span<const LiveDiscoveryMarketNames> liveDiscoveryMarketCountries() { return kCountries; }

// Looks for an exact match from the first row on and returns the market code, or none. "rtp 1" is
// found at the twentieth row and gives "pt"; "RTP 1" and "rtp1" match nothing. An empty name also
// gives none, as no row has one. The caller has to normalise the name first.
std::optional<std::string_view> liveDiscoveryDefaultMarket(std::string_view station) {
  for (const auto& [name, market] : kDefaultMarkets) {
    // The view refers to a literal in the table and not to the argument, so it outlives the string
    // that was passed in.
    if (name == station) return market;
  }
  // None means the name does not settle the market, not that the station is unknown: "arte" and
  // "channel 4" are in kMainstream and still end here.
  return std::nullopt;
}

}  // namespace ombrix
