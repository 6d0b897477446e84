#!/usr/bin/env python3
"""Builds the typed message catalogue from the message files.

Input: a folder with one UTF-8 JSON file per language, "app_<locale>.json"
(ARB-like: "key": "ICU message text", "@key": {"placeholders": {...}}).
English ("app_en.json") is the reference: it declares every key and, for a
message with parameters, the parameters in order with their type ("int" or
"String"; an "int" with "format": "decimal" is written with the locale's
number format, any other int as plain digits).

Every other language must answer every key (a language with a country, such
as "pt_BR", may leave keys to its language, "pt"), have no key English lacks
and use exactly the English parameters in every message. Any violation stops
the build with one line per problem.

Output (into --out): "l10n/app_localizations.h" and
"l10n/app_localizations_generated.cpp".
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

PLAIN_INT = "{%s, number, ::group-off numbering-system/latn}"
DECIMAL_INT = "{%s, number, integer}"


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
            forms = set()
            while True:
                self.ws()
                if self.i >= len(self.t):
                    self.error("missing '}'")
                if self.t[self.i] == "}":
                    self.i += 1
                    if "other" not in forms:
                        self.error(f"'{kind}' without an 'other' form")
                    return
                sel = self.word()
                if sel.startswith("offset:"):
                    continue
                forms.add(sel)
                self.ws()
                if not self.t.startswith("{", self.i):
                    self.error("expected '{' after a form name")
                self.i += 1
                self.message(nested=True)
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
    try:
        parse(text)
        return True
    except ValueError as e:
        errors.append(f"app_{locale}.json: '{key}': {e}")
        return False


def compile_text(text, params):
    """The text handed to ICU: integers get their number style."""
    out = text
    for start, end, name in reversed(parse(text).simple):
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
        if not isinstance(text, str):
            errors.append(f"app_en.json: '{key}' must be a text")
            continue
        meta = en.get("@" + key, {})
        declared = meta.get("placeholders", {}) if isinstance(meta, dict) else {}
        for name, spec in declared.items():
            if spec.get("type") not in ("int", "String"):
                errors.append(f"app_en.json: '{key}': parameter '{name}' needs type int or String")
        if not check_syntax("en", key, text, errors):
            continue
        used = referenced_args(text)
        if used != set(declared):
            errors.append(f"app_en.json: '{key}' uses {sorted(used)} but declares {sorted(declared)}")
        if "#" in text and declared:
            errors.append(f"app_en.json: '{key}': write the count as {{name}}, not #")
        keys.append(key)
        params[key] = declared
    for name in en:
        if name.startswith("@") and name != "@@locale" and name[1:] not in en:
            errors.append(f"app_en.json: '{name}' describes no message")

    for locale, data in locales.items():
        if locale == "en":
            continue
        if not re.match(r"^[a-z]{2,3}(_[A-Z]{2})?$", locale):
            errors.append(f"app_{locale}.json: '{locale}' is not a locale name")
            continue
        msgs = messages_of(data)
        base = locale.split("_")[0] if "_" in locale else None
        for key in keys:
            if key not in msgs:
                if base and base in locales and key in messages_of(locales[base]):
                    continue
                errors.append(f"app_{locale}.json: missing key '{key}'")
                continue
            text = msgs[key]
            if not isinstance(text, str):
                errors.append(f"app_{locale}.json: '{key}' must be a text")
                continue
            if not check_syntax(locale, key, text, errors):
                continue
            used = referenced_args(text)
            if used != set(params[key]):
                errors.append(f"app_{locale}.json: '{key}' uses parameters {sorted(used)}, "
                              f"English uses {sorted(params[key])}")
        for key in msgs:
            if key not in params:
                errors.append(f"app_{locale}.json: '{key}' is not an English key")
    if errors:
        raise CatalogueError("\n".join(errors))
    return locales, keys, params


def cxx_name(key):
    """The member name of a key; a C++ keyword gets a trailing underscore."""
    return key + "_" if key in CXX_KEYWORDS else key


def cxx_type(spec):
    return "qint64" if spec["type"] == "int" else "const QString&"


def generate(locales, keys, params, out):
    os.makedirs(os.path.join(out, "l10n"), exist_ok=True)
    fixed = [k for k in keys if not params[k]]
    withp = [k for k in keys if params[k]]

    h = []
    h.append("// Generated from src/l10n/app_*.json by cmake/generate_localizations.py. Do not edit.")
    h.append("#pragma once\n")
    h.append("#include <memory>\n\n#include <QObject>\n#include <QString>\n#include <QtQml/qqmlregistration.h>\n")
    h.append('#include "l10n/message_catalogue.h"\n')
    h.append("class QQmlEngine;\nclass QJSEngine;\n")
    h.append("namespace ombrix {\n")
    h.append("enum class MessageId : int {")
    for k in keys:
        h.append(f"  {cxx_name(k)},")
    h.append("};")
    h.append(f"inline constexpr int kMessageCount = {len(keys)};\n")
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
  const MessageCatalogue& catalogue() const { return catalogue_; }
  // Switches to the catalogue of `locale` (resolved by the caller against
  // the supported list). Throws LocalizationError for an unsupported one.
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
    with open(os.path.join(out, "l10n", "app_localizations.h"), "w", encoding="utf-8") as f:
        f.write("\n".join(h) + "\n")

    c = []
    c.append("// Generated from src/l10n/app_*.json by cmake/generate_localizations.py. Do not edit.")
    c.append('#include "l10n/app_localizations.h"\n')
    c.append("#include <memory>\n")
    c.append("namespace ombrix {\n")
    c.append("namespace {\n")
    order = sorted(locales, key=lambda l: ("_" in l, l))
    for loc in order:
        msgs = messages_of(locales[loc])
        c.append(f"const char* const kTexts_{loc}[] = {{")
        for k in keys:
            if k in msgs:
                text = compile_text(msgs[k], params[k]) if params[k] else fixed_text(msgs[k])
                c.append(f"    {cxx_string(text)},")
            else:
                c.append("    nullptr,")
        c.append("};")
    c.append("}  // namespace\n")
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
    with open(os.path.join(out, "l10n", "app_localizations_generated.cpp"), "w",
              encoding="utf-8") as f:
        f.write("\n".join(c) + "\n")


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
