#!/usr/bin/env python3
"""Builds the typed message catalogue from the message files.

Input: a folder with one UTF-8 JSON file per language, "app_<locale>.json"
(ARB-like: "key": "ICU message text", "@key": {"placeholders": {...}}).
English ("app_en.json") is the reference: it declares every key and, for a
message with parameters, the parameters in order with their type ("int" or
"String"; an "int" with "format": "decimal" is written with the locale's
number format, any other int as plain digits).

Every other language must answer every key with a non-empty text, have no
key English lacks and use exactly the English parameters in every message. A
language with a country, such as "pt_BR", holds only the keys it words
differently from its language ("pt"): exactly the keys listed, one a line, in
"<locale>_keys.txt" beside the catalogues. A plural form is "other", "=N" or
a plural category of the file's language. The texts also keep the equalities
of the tables below (texts every language shares, keys that read alike). Any
violation stops the build with one line per problem, naming the file and the
key.

Output (into --out): "runtime/l10n/app_localizations.h" and
"runtime/l10n/app_localizations_generated.cpp".
"""

import argparse
import json
import os
import re
import sys

KEY_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")
CXX_KEYWORDS = {"delete", "new", "default", "export", "register", "template", "this",
                "class", "private", "public", "protected", "operator", "friend", "signals",
                "slots", "emit", "int", "bool", "do", "for", "if", "else", "while", "switch",
                "case", "return", "this", "catch", "try", "throw", "auto", "const", "static"}

# An integer written as plain digits: the catalogue passes every integer
# argument also as its ASCII digits, under the name with this suffix (the
# locale's number format would bring its own digits, separators and marks).
DIGITS_SUFFIX = "__digits"
PLAIN_INT = "{%s" + DIGITS_SUFFIX + "}"
DECIMAL_INT = "{%s, number, integer}"
PARAM_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")

# The plural categories whose forms a language's texts may supply, besides
# "other" and exact values ("=0"): the CLDR categories of whole numbers.
PLURAL_CATEGORIES = {
    "ar": ("zero", "one", "two", "few", "many"),
    "bg": ("one",),
    "de": ("one",),
    "en": ("one",),
    "es": ("one", "many"),
    "fr": ("one", "many"),
    "pl": ("one", "few", "many"),
    "pt": ("one", "many"),
    "tr": ("one",),
}

ALL = None  # a rule that holds in every language

# Texts every language writes exactly as English.
SHARED_WITH_ENGLISH = (
    "attributionTmdbNotice", "m3uUrl", "deviceCodeExample", "scale4x3", "statsDns", "statsHdr",
    "achProgress", "sourceContentComparison", "transferSpeedEta",
)

QUOTE_AUTHORS = tuple(f"syncStageQuote{i}Author" for i in range(12))

# (key, other key, languages): in these languages the key reads exactly as the
# other key of the same language (parameters compared by their order).
SAME_TEXT = (
    ("doctorCatalogueCheck", "refreshCatalogue", ALL),
    # Quotations 2-4, 7-9 and 6, 10 have one author each.
    ("syncStageQuote3Author", "syncStageQuote2Author", ALL),
    ("syncStageQuote4Author", "syncStageQuote2Author", ALL),
    ("syncStageQuote8Author", "syncStageQuote7Author", ALL),
    ("syncStageQuote9Author", "syncStageQuote7Author", ALL),
    ("syncStageQuote10Author", "syncStageQuote6Author", ALL),
    ("doctorEpgCheck", "epgProgressTitle", ("ar", "bg", "en", "fr", "tr")),
    ("sourceShareDays", "days", ("bg", "de", "en", "es", "fr", "pl", "pt", "tr")),
)

# (key, languages): keys these languages write exactly as English. Authors
# keep their Latin spelling, except that Portuguese gives the author of
# quotation 1 a Portuguese first name.
AS_ENGLISH = tuple(
    (key, ("de", "es", "fr", "tr") if key == "syncStageQuote1Author"
     else ("de", "es", "fr", "pt", "tr"))
    for key in QUOTE_AUTHORS) + (("replay", ("fr",)),)

# (key, ending): totals that are part of the text, never a parameter.
ENDS_WITH = (("syncStepIndicator", "/4"),)
CONTAINS = (("profileWizardTitle", "/3"),)

# Keys that repeat, in every language, the text of some other key of that
# language (the same word in another place of the interface).
ECHO_KEYS = (
    "externalUseDetectedCancel", "playerErrorBack", "playerStatsTitle", "sleepTimerOff",
    "statsDevice", "statsDnsSystem", "statsSource", "openSubtitlesDownload",
    "openSubtitlesUsername", "subtitleCustomizationBack", "subtitleEdgeNone", "discoverBack",
    "discoverCardTitle", "discoverContinue", "homeCardLarge", "deleteAccountDialogTitle",
    "noSourcesAdd", "settingsOnThisDevice", "sourceShareTitle",
)
# Brazilian Portuguese words the share entry itself but leaves the other
# "Share" texts to Portuguese, so its own word repeats no other key.
ECHO_EXEMPT = {("pt_BR", "sourceShareTitle")}


class CatalogueError(Exception):
    pass


def load(path):
    with open(path, encoding="utf-8") as f:
        try:
            data = json.load(f)
        except json.JSONDecodeError as e:
            raise CatalogueError(f"{path}: not valid JSON ({e})")
    if not isinstance(data, dict):
        raise CatalogueError(f"{path}: the top level must be an object")
    return data


def messages_of(data):
    return {k: v for k, v in data.items() if not k.startswith("@")}


class _Parser:
    """A small reader of the ICU message syntax: argument names, simple
    argument spans, balanced braces and quoting."""

    def __init__(self, text):
        self.t = text
        self.i = 0
        self.names = set()
        self.simple = []  # (start, end, name) of "{name}"
        # (name, kind, {selector: (start, end) of its form's text}, end of the argument)
        self.choices = []

    def error(self, what):
        raise ValueError(f"{what} at character {self.i}")

    def ws(self):
        while self.i < len(self.t) and self.t[self.i].isspace():
            self.i += 1

    def word(self):
        m = re.compile(r"[A-Za-z0-9_=:.+-]+").match(self.t, self.i)
        if not m:
            self.error("expected a name")
        self.i = m.end()
        return m.group(0)

    def message(self, nested):
        t = self.t
        while self.i < len(t):
            ch = t[self.i]
            if ch == "'":
                if t.startswith("''", self.i):
                    self.i += 2
                elif self.i + 1 < len(t) and t[self.i + 1] in "{}#|":
                    close = t.find("'", self.i + 1)
                    if close < 0:
                        self.error("unterminated quote")
                    self.i = close + 1
                else:
                    self.i += 1
            elif ch == "{":
                self.argument()
            elif ch == "}":
                if not nested:
                    self.error("unbalanced '}'")
                return
            else:
                self.i += 1
        if nested:
            self.error("missing '}'")

    def argument(self):
        start = self.i
        self.i += 1
        self.ws()
        name = self.word()
        self.names.add(name)
        self.ws()
        if self.i < len(self.t) and self.t[self.i] == "}":
            self.i += 1
            self.simple.append((start, self.i, name))
            return
        if self.i >= len(self.t) or self.t[self.i] != ",":
            self.error("expected ',' or '}'")
        self.i += 1
        self.ws()
        kind = self.word()
        self.ws()
        if self.t.startswith("}", self.i):
            self.i += 1
            return
        if not self.t.startswith(",", self.i):
            self.error("expected ','")
        self.i += 1
        if kind in ("plural", "select", "selectordinal"):
            forms = {}
            while True:
                self.ws()
                if self.i >= len(self.t):
                    self.error("missing '}'")
                if self.t[self.i] == "}":
                    if "other" not in forms:
                        self.error(f"'{kind}' without an 'other' form")
                    self.choices.append((name, kind, forms, self.i))
                    self.i += 1
                    return
                sel = self.word()
                if sel.startswith("offset:"):
                    continue
                if sel in forms:
                    self.error(f"form '{sel}' given twice")
                self.ws()
                if not self.t.startswith("{", self.i):
                    self.error("expected '{' after a form name")
                self.i += 1
                begin = self.i
                self.message(nested=True)
                forms[sel] = (begin, self.i)
                self.i += 1
        else:
            depth = 1
            while self.i < len(self.t) and depth:
                depth += {"{": 1, "}": -1}.get(self.t[self.i], 0)
                self.i += 1
            if depth:
                self.error("missing '}'")


def parse(text):
    p = _Parser(text)
    p.message(nested=False)
    return p


def referenced_args(text):
    return parse(text).names


def check_syntax(locale, key, text, errors):
    """The parsed text, or None after adding the syntax error."""
    try:
        return parse(text)
    except ValueError as e:
        errors.append(f"app_{locale}.json: '{key}': {e}")
        return None


def language_of(locale):
    return locale.split("_")[0]


def check_plural_forms(locale, key, parsed, errors):
    allowed = PLURAL_CATEGORIES.get(language_of(locale), ())
    for _, kind, forms, _ in parsed.choices:
        if kind != "plural":
            continue
        for sel in forms:
            if sel != "other" and not re.fullmatch(r"=\d+", sel) and sel not in allowed:
                known = ", ".join(allowed + ("other", "=N"))
                errors.append(f"app_{locale}.json: '{key}': plural form '{sel}' is not a "
                              f"category of {language_of(locale)} ({known})")


def with_two_forms(text, locale):
    """Where the language has a "two" category, a plural that supplies a few
    form but no two form answers two with its few form (not its other form)."""
    if "two" not in PLURAL_CATEGORIES.get(language_of(locale), ()):
        return text
    parsed = parse(text)
    inserts = []
    for _, kind, forms, end in parsed.choices:
        if kind == "plural" and "few" in forms and "two" not in forms:
            begin, stop = forms["few"]
            inserts.append((end, " two{" + text[begin:stop] + "}"))
    for at, insert in sorted(inserts, reverse=True):
        text = text[:at] + insert + text[at:]
    return text


def compile_text(text, params, locale="en"):
    """The text handed to ICU: integers get their number style."""
    out = with_two_forms(text, locale)
    for start, end, name in reversed(parse(out).simple):
        spec = params.get(name, {})
        if spec.get("type") == "int":
            style = DECIMAL_INT if spec.get("format") == "decimal" else PLAIN_INT
            out = out[:start] + style % name + out[end:]
    return out


def fixed_text(text):
    return text.replace("''", "'")


def cxx_string(text):
    out = []
    for b in text.encode("utf-8"):
        c = chr(b)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def variant_keys(folder, locale, english_keys, errors):
    """The keys a language with a country words itself (its list file)."""
    name = f"{locale}_keys.txt"
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        errors.append(f"app_{locale}.json: {name} is missing (the keys {locale} words itself)")
        return None
    with open(path, encoding="utf-8") as f:
        listed = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    for key in listed:
        if key not in english_keys:
            errors.append(f"{name}: '{key}' is not an English key")
    return set(listed)


def same_params(text, names):
    """The text with its parameters named by their order: "{$0} days"."""
    for i, n in enumerate(names):
        text = re.sub(r"\{(\s*)" + re.escape(n) + r"(\s*[,}])", r"{\g<1>$%d\g<2>" % i, text)
    return text


def rule_breaks(locale, texts, en, params):
    """(key, problem) for each equality of RULES that the texts of a language
    (a language with a country: with its language's texts) break."""
    lang = language_of(locale)
    out = []

    def applies(languages):
        return languages is ALL or lang in languages

    for key in SHARED_WITH_ENGLISH:
        if texts[key] != en[key]:
            out.append((key, f'must be the English text "{en[key]}"'))
    for key, other, languages in SAME_TEXT:
        if applies(languages) and (same_params(texts[key], list(params[key]))
                                   != same_params(texts[other], list(params[other]))):
            out.append((key, f"must have the same text as '{other}'"))
    for key, languages in AS_ENGLISH:
        if applies(languages) and texts[key] != en[key]:
            out.append((key, f'must be the English text "{en[key]}"'))
    for key, ending in ENDS_WITH:
        if not texts[key].endswith(ending):
            out.append((key, f'must end with "{ending}"'))
    for key, part in CONTAINS:
        if part not in texts[key]:
            out.append((key, f'must contain "{part}"'))
    for key in ECHO_KEYS:
        if (locale, key) in ECHO_EXEMPT:
            continue
        if not any(k != key and t == texts[key] for k, t in texts.items()):
            out.append((key, "must repeat the text of another key of the language"))
    return out


def rule_keys():
    keys = set(SHARED_WITH_ENGLISH) | set(ECHO_KEYS)
    keys |= {k for k, o, _ in SAME_TEXT} | {o for k, o, _ in SAME_TEXT}
    keys |= {k for k, _ in AS_ENGLISH} | {k for k, _ in ENDS_WITH} | {k for k, _ in CONTAINS}
    return keys


def validate(folder):
    files = sorted(f for f in os.listdir(folder) if re.match(r"^app_[A-Za-z_]+\.json$", f))
    if "app_en.json" not in files:
        raise CatalogueError(f"{folder}: app_en.json is missing")
    locales = {f[4:-5]: load(os.path.join(folder, f)) for f in files}
    en = locales["en"]
    errors = []
    keys = []
    params = {}
    for key, text in messages_of(en).items():
        if not KEY_RE.match(key):
            errors.append(f"app_en.json: '{key}' is not a usable message key")
            continue
        if not isinstance(text, str) or not text:
            errors.append(f"app_en.json: '{key}' must be a non-empty text")
            continue
        meta = en.get("@" + key, {})
        declared = meta.get("placeholders", {}) if isinstance(meta, dict) else {}
        for name, spec in declared.items():
            if not PARAM_RE.match(name):
                errors.append(f"app_en.json: '{key}': '{name}' is not a usable parameter name")
            if spec.get("type") not in ("int", "String"):
                errors.append(f"app_en.json: '{key}': parameter '{name}' needs type int or String")
        parsed = check_syntax("en", key, text, errors)
        if not parsed:
            continue
        check_plural_forms("en", key, parsed, errors)
        if parsed.names != set(declared):
            errors.append(f"app_en.json: '{key}' uses {sorted(parsed.names)} but declares "
                          f"{sorted(declared)}")
        if "#" in text and declared:
            errors.append(f"app_en.json: '{key}': write the count as {{name}}, not #")
        keys.append(key)
        params[key] = declared
    for name in en:
        if name.startswith("@") and name != "@@locale" and name[1:] not in en:
            errors.append(f"app_en.json: '{name}' describes no message")
    for key in sorted(rule_keys() - set(keys)):
        errors.append(f"app_en.json: missing key '{key}' (a rule of the catalogue names it)")

    usable = {"en"}
    for locale, data in locales.items():
        if locale == "en":
            continue
        if not re.match(r"^[a-z]{2,3}(_[A-Z]{2})?$", locale):
            errors.append(f"app_{locale}.json: '{locale}' is not a locale name")
            continue
        if language_of(locale) not in PLURAL_CATEGORIES:
            errors.append(f"app_{locale}.json: no plural rules are known for "
                          f"'{language_of(locale)}'")
            continue
        msgs = messages_of(data)
        base = language_of(locale) if "_" in locale else None
        listed = None
        if base:
            if base not in locales:
                errors.append(f"app_{locale}.json: app_{base}.json is missing")
                continue
            listed = variant_keys(folder, locale, set(params), errors)
        for key in keys:
            if key not in msgs:
                if listed is not None and key in listed:
                    errors.append(f"app_{locale}.json: missing key '{key}' "
                                  f"(listed in {locale}_keys.txt)")
                elif not base:
                    errors.append(f"app_{locale}.json: missing key '{key}'")
                continue
            text = msgs[key]
            if not isinstance(text, str) or not text:
                errors.append(f"app_{locale}.json: '{key}' must be a non-empty text")
                continue
            parsed = check_syntax(locale, key, text, errors)
            if not parsed:
                continue
            check_plural_forms(locale, key, parsed, errors)
            if parsed.names != set(params[key]):
                errors.append(f"app_{locale}.json: '{key}' uses parameters {sorted(parsed.names)}, "
                              f"English uses {sorted(params[key])}")
            if "#" in text and params[key]:
                errors.append(f"app_{locale}.json: '{key}': write the count as {{name}}, not #")
        for key in msgs:
            if key not in params:
                errors.append(f"app_{locale}.json: '{key}' is not an English key")
            elif listed is not None and key not in listed:
                errors.append(f"app_{locale}.json: '{key}' is not listed in {locale}_keys.txt")
        usable.add(locale)

    # The equalities, once every text is known to be there.
    if not errors:
        english = messages_of(en)
        breaks = {}
        for locale in sorted(usable, key=lambda l: ("_" in l, l)):
            texts = dict(messages_of(locales[language_of(locale)]))
            texts.update(messages_of(locales[locale]))
            breaks[locale] = rule_breaks(locale, texts, english, params)
            inherited = breaks.get(language_of(locale), []) if "_" in locale else []
            for key, problem in breaks[locale]:
                if (key, problem) not in inherited:
                    errors.append(f"app_{locale}.json: '{key}' {problem}")
    if errors:
        raise CatalogueError("\n".join(errors))
    return locales, keys, params


def cxx_name(key):
    """The member name of a key; a C++ keyword gets a trailing underscore."""
    return key + "_" if key in CXX_KEYWORDS else key


def cxx_type(spec):
    return "qint64" if spec["type"] == "int" else "const QString&"


def write_if_changed(path, text):
    """Leaves an unchanged file alone, so that a new translation rebuilds the
    texts but not every user of the header."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def generate(locales, keys, params, out):
    os.makedirs(os.path.join(out, "runtime", "l10n"), exist_ok=True)
    fixed = [k for k in keys if not params[k]]
    withp = [k for k in keys if params[k]]

    h = []
    h.append("// Generated from src/runtime/l10n/app_*.json by cmake/generate_localizations.py. Do not edit.")
    h.append("#pragma once\n")
    h.append("#include <memory>\n\n#include <QObject>\n#include <QString>\n#include <QtQml/qqmlregistration.h>\n")
    h.append('#include "runtime/l10n/message_catalogue.h"\n')
    h.append("class QQmlEngine;\nclass QJSEngine;\n")
    h.append("namespace ombrix {\n")
    h.append("enum class MessageId : int {")
    for k in keys:
        h.append(f"  {cxx_name(k)},")
    h.append("};")
    h.append(f"inline constexpr int kMessageCount = {len(keys)};")
    h.append("// The message keys, by MessageId.")
    h.append("extern const char* const kMessageKeys[kMessageCount];\n")
    h.append("""// The messages of one locale, one typed member per message key: a property
// for a fixed text, an invokable for a text with parameters. Integer
// parameters are written as plain digits unless the message formats them for
// the locale; text parameters are inserted unchanged.
//
// Objects made by `lookupAppLocalizations` keep their locale. The QML
// singleton follows the application's locale (`setLocale`), and every
// property is re-read on `localeChanged`.
//
// Thread affinity: any thread for reading; `setLocale` on the owner's thread.
class AppLocalizations : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)""")
    for k in fixed:
        n = cxx_name(k)
        h.append(f"  Q_PROPERTY(QString {n} READ {n} NOTIFY localeChanged)")
    h.append("""
 public:
  explicit AppLocalizations(MessageCatalogue catalogue, QObject* parent = nullptr);

  // The application's catalogue (English until the shell sets the locale).
  static AppLocalizations& instance();
  static AppLocalizations* create(QQmlEngine*, QJSEngine*);

  QString localeName() const { return QString::fromStdString(catalogue_.localeName()); }
  // The language of the catalogue, without its country ("pt" for "pt_BR").
  std::string languageCode() const { return catalogue_.localeName().substr(0, 2); }
  const MessageCatalogue& catalogue() const { return catalogue_; }
  // Switches to the catalogue of `locale` (resolved by the caller against
  // the supported list) and turns the application's layout direction to the
  // catalogue's (right to left for Arabic), so the views mirror without a
  // restart. Throws LocalizationError for an unsupported one.
  void setLocale(const AppLocale& locale);
""")
    for k in fixed:
        n = cxx_name(k)
        h.append(f"  QString {n}() const {{ return catalogue_.text(static_cast<int>(MessageId::{n})); }}")
    h.append("")
    for k in withp:
        args = ", ".join(f"{cxx_type(s)} {n}" for n, s in params[k].items())
        h.append(f"  Q_INVOKABLE QString {cxx_name(k)}({args}) const;")
    h.append("""
 signals:
  void localeChanged();

 private:
  MessageCatalogue catalogue_;
};

// A new catalogue for `locale`: "pt" with country "BR" gives Brazilian
// Portuguese, otherwise the language alone decides. Throws LocalizationError
// for a language without a catalogue.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale);

}  // namespace ombrix""")
    write_if_changed(os.path.join(out, "runtime", "l10n", "app_localizations.h"), "\n".join(h) + "\n")

    c = []
    c.append("// Generated from src/runtime/l10n/app_*.json by cmake/generate_localizations.py. Do not edit.")
    c.append('#include "runtime/l10n/app_localizations.h"\n')
    c.append("#include <memory>\n")
    c.append("namespace ombrix {\n")
    c.append("namespace {\n")
    order = sorted(locales, key=lambda l: ("_" in l, l))
    for loc in order:
        msgs = messages_of(locales[loc])
        c.append(f"const char* const kTexts_{loc}[] = {{")
        for k in keys:
            if k in msgs:
                text = compile_text(msgs[k], params[k], loc) if params[k] else fixed_text(msgs[k])
                c.append(f"    {cxx_string(text)},")
            else:
                c.append("    nullptr,")
        c.append("};")
    c.append("}  // namespace\n")
    c.append("const char* const kMessageKeys[kMessageCount] = {")
    for k in keys:
        c.append(f'    "{k}",')
    c.append("};\n")
    c.append("const MessageTable kMessageTables[] = {")
    for loc in order:
        base = loc.split("_")[0] if "_" in loc else None
        base_idx = order.index(base) if base in order else -1
        c.append(f'    {{"{loc}", {base_idx}, kTexts_{loc}}},')
    c.append("};")
    c.append(f"const int kMessageTableCount = {len(order)};\n")
    c.append("AppLocalizations::AppLocalizations(MessageCatalogue catalogue, QObject* parent)\n"
             "    : QObject(parent), catalogue_(std::move(catalogue)) {}\n")
    c.append("std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale) {\n"
             "  return std::make_unique<AppLocalizations>(MessageCatalogue::lookup(locale));\n}\n")
    for k in withp:
        ps = params[k]
        args = ", ".join(f"{cxx_type(s)} {n}" for n, s in ps.items())
        argv = ", ".join(f'MessageArg{{u"{n}", {n}}}' for n in ps)
        n = cxx_name(k)
        c.append(f"QString AppLocalizations::{n}({args}) const {{\n"
                 f"  return catalogue_.format(static_cast<int>(MessageId::{n}), {{{argv}}});\n}}\n")
    c.append("}  // namespace ombrix")
    write_if_changed(os.path.join(out, "runtime", "l10n", "app_localizations_generated.cpp"),
                     "\n".join(c) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--messages", required=True, help="folder holding app_<locale>.json")
    ap.add_argument("--out", help="output folder; without it the files are only checked")
    a = ap.parse_args()
    try:
        locales, keys, params = validate(a.messages)
    except CatalogueError as e:
        for line in str(e).splitlines():
            print(f"message catalogue: {line}", file=sys.stderr)
        return 1
    if a.out:
        generate(locales, keys, params, a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
