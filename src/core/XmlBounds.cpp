#include "XmlBounds.h"

#include "MessageText.h"
#include "QvError.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringView>
#include <QXmlStreamReader>

#include <optional>
#include <type_traits>
#include <vector>

namespace {

qint64 nodesOf(const QXmlStreamReader &reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement: return 1 + reader.attributes().size();
    case QXmlStreamReader::Characters: return reader.isWhitespace() ? 0 : 1;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
    case QXmlStreamReader::EntityReference: return 1;
    default: return 0;
    }
}

// The characters of a document as Qt's reader takes them: its bytes, for
// UTF-8 (whose characters of more than one byte hold no ASCII byte) and
// Latin-1, or UTF-16 units decoded from any other encoding.
template <typename Unit>
class Characters
{
public:
    using View = std::conditional_t<std::is_same_v<Unit, char>, QByteArrayView, QStringView>;

    explicit Characters(View text) : m_text(text) {}

    qsizetype size() const { return m_text.size(); }
    bool is(qsizetype at, char c) const { return at < m_text.size() && this->at(at) == char16_t(c); }
    char16_t at(qsizetype at) const
    {
        if constexpr (std::is_same_v<Unit, char>)
            return char16_t(static_cast<unsigned char>(m_text[at]));
        else
            return m_text[at].unicode();
    }
    // From `from`; -1 when it is not there.
    qsizetype find(char c, qsizetype from) const
    {
        if constexpr (std::is_same_v<Unit, char>)
            return m_text.indexOf(c, from);
        else
            return m_text.indexOf(QChar(char16_t(c)), from);
    }
    qsizetype find(const char *text, qsizetype from) const
    {
        if constexpr (std::is_same_v<Unit, char>)
            return m_text.indexOf(QByteArrayView(text), from);
        else
            return m_text.indexOf(QLatin1String(text), from);
    }
    bool startsWithAt(qsizetype at, const char *text) const
    {
        for (; *text; ++text, ++at) {
            if (!is(at, *text))
                return false;
        }
        return true;
    }
    // The line of `at`, for the user to find it.
    qint64 lineOf(qsizetype at) const
    {
        qint64 line = 1;
        for (qsizetype i = 0; i < at; ++i)
            line += this->at(i) == '\n';
        return line;
    }

private:
    View m_text;
};

QvError documentTypeError(qint64 line)
{
    return MessageError("Comm.XmlDocumentType", "XML文档含有文档类型声明（第%d行）：本程序的文件不使用文档类型声明和实体。", {line});
}

bool isSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One pass over the markup: comments, character data, processing
// instructions and declarations are stepped over, and each start tag is
// measured as it goes, so that the pass stops at the first bound broken.
template <typename Unit>
class StartTags
{
public:
    explicit StartTags(Characters<Unit> text) : m_text(text) {}

    void check()
    {
        for (qsizetype at = m_text.find('<', 0); at >= 0;) {
            const qsizetype next = markupAt(at);
            if (next < 0)
                return;
            at = m_text.find('<', next);
        }
    }

private:
    struct Declaring
    {
        int depth;
        int count;
    };

    // Past the markup that starts at `at`; -1 when the text ends in it.
    qsizetype markupAt(qsizetype at)
    {
        if (m_text.startsWithAt(at, "<!--"))
            return past(m_text.find("-->", at + 4), 3);
        if (m_text.startsWithAt(at, "<![CDATA["))
            return past(m_text.find("]]>", at + 9), 3);
        if (m_text.is(at + 1, '?'))
            return past(m_text.find("?>", at + 2), 2);
        if (m_text.is(at + 1, '!'))
            return pastDeclaration(at);
        if (m_text.is(at + 1, '/')) {
            endTag();
            return past(m_text.find('>', at), 1);
        }
        return startTag(at);
    }

    static qsizetype past(qsizetype found, qsizetype length) { return found < 0 ? -1 : found + length; }

    // Qt's reader reads a document type declaration whole before it hands
    // it out, comparing each declared attribute with those before it: it is
    // refused here. Any other declaration is an error of the reader's; it is
    // stepped over to the first ">" outside quotes.
    qsizetype pastDeclaration(qsizetype at)
    {
        if (m_text.startsWithAt(at, "<!DOCTYPE"))
            throw documentTypeError(m_text.lineOf(at));
        char16_t quote = 0;
        for (qsizetype i = at + 2; i < m_text.size(); ++i) {
            const char16_t c = m_text.at(i);
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i + 1;
            }
        }
        return -1;
    }

    void endTag()
    {
        --m_depth;
        while (!m_declaring.empty() && m_declaring.back().depth > m_depth) {
            m_inScope -= m_declaring.back().count;
            m_declaring.pop_back();
        }
    }

    // Attributes are counted by their "=" outside quoted values: the reader
    // stops at the first one that is not a name, "=" and a quoted value.
    qsizetype startTag(qsizetype at)
    {
        int attributes = 0;
        int declarations = 0;
        char16_t quote = 0;
        qsizetype wordStart = at + 1;
        qsizetype wordEnd = at + 1;
        bool inWord = false;
        for (qsizetype i = at + 1; i < m_text.size(); ++i) {
            if (i - at + 1 > XmlBounds::MaxStartTagBytes)
                throw MessageError("Comm.XmlStartTagTooLong", "XML文档的开始标记太长（第%d行）：最多%d KB。",
                                   {m_text.lineOf(at), XmlBounds::MaxStartTagBytes / 1024});
            const char16_t c = m_text.at(i);
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
                inWord = false;
            } else if (c == '=') {
                inWord = false;
                if (++attributes > XmlBounds::MaxAttributes)
                    throw MessageError("Comm.XmlTooManyAttributes", "XML文档的元素属性太多（第%d行）：每个元素最多%d个属性。",
                                       {m_text.lineOf(at), XmlBounds::MaxAttributes});
                if (declaresNamespace(wordStart, wordEnd))
                    ++declarations;
            } else if (c == '>' || c == '<') {
                // A "<" ends no tag the reader takes: it stops there.
                enter(at, declarations, c == '>' && m_text.is(i - 1, '/'));
                return c == '>' ? i + 1 : i;
            } else if (isSpace(c) || c == '/') {
                inWord = false;
            } else {
                if (!inWord)
                    wordStart = i;
                inWord = true;
                wordEnd = i + 1;
            }
        }
        return -1;
    }

    bool declaresNamespace(qsizetype start, qsizetype end) const
    {
        return m_text.startsWithAt(start, "xmlns") && (end - start == 5 || m_text.is(start + 5, ':'));
    }

    // The element's own declarations are in scope for its own names, and
    // for everything inside it until its end tag.
    void enter(qsizetype at, int declarations, bool empty)
    {
        if (m_inScope + declarations > XmlBounds::MaxNamespaceDeclarations)
            throw MessageError("Comm.XmlTooManyNamespaces", "XML文档的命名空间声明太多（第%d行）：同时有效的最多%d个。",
                               {m_text.lineOf(at), XmlBounds::MaxNamespaceDeclarations});
        if (empty)
            return;
        ++m_depth;
        if (declarations > 0) {
            m_declaring.push_back({m_depth, declarations});
            m_inScope += declarations;
        }
    }

    Characters<Unit> m_text;
    int m_depth = 0;
    int m_inScope = 0;
    std::vector<Declaring> m_declaring;
};

void checkBytes(QByteArrayView bytes)
{
    StartTags<char>(Characters<char>(bytes)).check();
}

void checkText(QStringView text)
{
    StartTags<char16_t>(Characters<char16_t>(text)).check();
}

constexpr qsizetype DeclarationLookahead = 512;

struct DeclaredEncoding
{
    QByteArray name;
    // Where the bytes after the declaration start.
    qsizetype end;
};

// The encoding that an XML declaration at the start of `content` names, as
// read in the encoding the start shows (`shown`; none for bytes); the reader
// takes what follows the declaration in it.
std::optional<DeclaredEncoding> declaredEncoding(const QByteArray &content,
                                                 std::optional<QStringConverter::Encoding> shown)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml\\s[\\x20-\\x3e\\x40-\\x7e\\s]*?\\bencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1[\\x20-\\x3e\\x40-\\x7e\\s]*\\?>"));
    qsizetype unit = 1;
    qsizetype bom = 0;
    QString head;
    if (!shown) {
        bom = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        head = QString::fromLatin1(content.sliced(bom, std::min(content.size() - bom, DeclarationLookahead)));
    } else {
        const bool wide = *shown == QStringConverter::Utf32 || *shown == QStringConverter::Utf32LE
                          || *shown == QStringConverter::Utf32BE;
        unit = wide ? 4 : 2;
        QStringDecoder decoder(*shown, QStringDecoder::Flag::ConvertInitialBom);
        head = QString(decoder(content.first(std::min(content.size(), DeclarationLookahead * unit))));
        bom = head.startsWith(QChar::ByteOrderMark) ? unit : 0;
        head.remove(0, bom / unit);
    }
    const QRegularExpressionMatch match = declaration.match(head);
    if (!match.hasMatch())
        return std::nullopt;
    return DeclaredEncoding{match.captured(2).toLatin1(), bom + match.capturedEnd(0) * unit};
}

} // namespace

void XmlBounds::checkStartTags(const QByteArray &content)
{
    std::optional<QStringConverter::Encoding> shown = QStringConverter::encodingForData(content, u'<');
    if (shown == QStringConverter::Utf8)
        shown.reset();
    if (!shown)
        checkBytes(content);
    else
        checkText(QString(QStringDecoder(*shown)(content)));

    const std::optional<DeclaredEncoding> declared = declaredEncoding(content, shown);
    if (!declared)
        return;
    const std::optional<QStringConverter::Encoding> builtIn = QStringConverter::encodingForName(declared->name);
    const bool readAlready = builtIn && (shown ? *builtIn == *shown
                                               : *builtIn == QStringConverter::Utf8 || *builtIn == QStringConverter::Latin1);
    QStringDecoder decoder(declared->name.constData());
    if (readAlready || !decoder.isValid())
        return;
    checkText(QString(decoder(QByteArrayView(content).sliced(declared->end))));
}

void XmlBounds::refuseDocumentType(const QXmlStreamReader &reader)
{
    if (reader.tokenType() == QXmlStreamReader::DTD)
        throw documentTypeError(reader.lineNumber());
}

void XmlBounds::check(const QByteArray &content) const
{
    checkStartTags(content);
    QXmlStreamReader reader(content);
    int depth = 0;
    qint64 nodes = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        refuseDocumentType(reader);
        if (reader.isStartElement() && ++depth > maxDepth)
            throw MessageError("Comm.XmlTooDeep", "XML文档嵌套太深：最多%d层。", {maxDepth});
        if (reader.isEndElement())
            --depth;
        nodes += nodesOf(reader);
        if (nodes > maxNodes)
            throw MessageError("Comm.XmlTooManyNodes", "XML文档的节点太多：最多%d个。", {maxNodes});
    }
    if (reader.hasError())
        throw MessageError("Comm.XmlNotWellFormed", "XML文档格式错误（第%d行，第%d列）：%s",
                           {qint64(reader.lineNumber()), qint64(reader.columnNumber()), reader.errorString()});
}
