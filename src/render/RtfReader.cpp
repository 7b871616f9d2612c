#include "RtfReader.h"

#include "AnsiCodec.h"
#include "MessageText.h"
#include "QvError.h"
#include "RichTextBudget.h"
#include "RtfParser.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int MaxGroupDepth = RtfReader::MaxGroupDepth;

// One edit block for as long as it lives, however the reading ends.
class EditBlock
{
public:
    explicit EditBlock(QTextDocument &document) : m_cursor(&document) { m_cursor.beginEditBlock(); }
    ~EditBlock() { m_cursor.endEditBlock(); }
    EditBlock(const EditBlock &) = delete;
    EditBlock &operator=(const EditBlock &) = delete;

private:
    QTextCursor m_cursor;
};

// Outside an edit block every insertion measures the cursor's x, which lays
// the whole paragraph out again: a long line of many runs was quadratic in
// its length.
RtfReader::ReadReport readInEditBlock(const QByteArray &rtf, QTextDocument &document)
{
    // Judged at the width its editor lays it out at, before the editor does.
    const RichTextBudget::PausedLayout paused(document);
    try {
        RtfReader::ReadReport report;
        {
            EditBlock batch(document);
            report.flattenedDeepGroups = RtfParser::parse(rtf, document);
        }
        RichTextBudget::Check(document, RichTextBudget::TargetOf(document));
        return report;
    } catch (...) {
        QTextCursor all(&document);
        all.select(QTextCursor::Document);
        all.removeSelectedText();
        throw;
    }
}

bool isBlank(const QByteArray &data)
{
    return std::all_of(data.begin(), data.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

} // namespace

namespace RtfReader {

ReadReport read(const QByteArray &rtf, QTextDocument &document)
{
    const QByteArray trimmed = rtf.trimmed();
    if (!isBlank(rtf) && !trimmed.startsWith("{\\rtf"))
        throw QvError(QStringLiteral("The text is not RTF: it does not begin with \"{\\rtf\"."));
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    ReadReport report;
    if (!trimmed.isEmpty()) {
        try {
            report = readInEditBlock(trimmed, document);
        } catch (...) {
            document.clear(); // the pictures read so far too
            document.setUndoRedoEnabled(undo);
            throw;
        }
    }
    document.setUndoRedoEnabled(undo);
    return report;
}

ReadReport readText(const QString &rtf, QTextDocument &document)
{
    return read(AnsiCodec::encode(rtf), document);
}

bool flattensDeepGroups(const QString &rtf)
{
    if (rtf.count(QLatin1Char('{')) <= MaxGroupDepth)
        return false;
    QTextDocument scratch;
    try {
        return readText(rtf, scratch).flattenedDeepGroups;
    } catch (const QvError &) {
        return false; // not RTF: read as plain text
    }
}

QString flattenedGroupsText()
{
    return MessageText("Comm.RtfNestedTooDeep",
                       "富文本的嵌套超过%d层：更深层的文字已保留，但不再有它们自己的格式。", {MaxGroupDepth});
}

} // namespace RtfReader
