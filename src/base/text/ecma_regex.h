#pragma once

#include <QRegularExpression>
#include <QString>

namespace ombrix {

// Compiles a pattern written in the ECMAScript dialect that our name rules use.
//
// `\d`, `\w` and `\b` stay ASCII as in ECMAScript; `\s` is widened to the
// ECMAScript white-space set (ASCII white space, no-break space, the Unicode
// space separators, line and paragraph separators and U+FEFF). `\s` must not
// be used inside a character class; "$" means the very end and "." stops at
// line terminators, as in ECMAScript. The expression is compiled eagerly, so a
// function-local `static const` built with this helper is safe to share
// between threads.
QRegularExpression ecmaRegex(const QString& pattern, bool caseInsensitive = false);

// ECMAScript's String.prototype.trim: removes the same white-space set from both ends.
QString ecmaTrim(const QString& text);

// Replaces every run of that white space in `text` with one " ".
void collapseEcmaWhiteSpace(QString& text);

}  // namespace ombrix
