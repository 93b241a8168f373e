// Text from the history put into an HTML page: every value comes from outside (a station's name,
// a reason a tracker gave), so it goes in escaped, the same way in text and in attributes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace corvel {

// `utf8` with & < > " ' as character references: safe as element text and as a quoted
// attribute's value.
void AppendHtmlEscaped(QByteArray& out, QByteArrayView utf8);
QByteArray HtmlEscaped(QByteArrayView utf8);

// The first `count` characters of `utf8`, never cutting one of its multi-byte characters.
QByteArrayView LeadingCharacters(QByteArrayView utf8, qsizetype count);

}  // namespace corvel
