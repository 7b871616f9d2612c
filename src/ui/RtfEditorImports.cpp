/*
 * Turns outside content into material the editor can use. Pasted data goes through ReadMimeData
 * into a document of its own, and TakeInPictures then walks that document, giving each picture a
 * resource under a new name or deleting it. WriteSheetAsRtf lays a worksheet out as a table in a
 * temporary document and saves that as RTF.
 */
#include "RtfEditorImports.h"

#include "EasyOleRichEdit.h"
#include "LanguageHandler.h"
#include "MessageText.h"
#include "QvError.h"
#include "RichTextTable.h"
#include "RtfWriter.h"
#include "uImageMaker.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QUuid>

#include <vector>

namespace {

// The bytes of a "data:" URL.
QByteArray dataOfUrl(const QString &url)
{
    const QByteArray encoded = url.toLatin1();
    // The first comma ends the header: "data:image/png;base64,AAAA" splits into
    // "data:image/png;base64" and "AAAA". A name without a comma has no payload and gives empty
    // bytes.
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return {};
    // Percent escapes are undone before base64, because a URL may write the base64 characters
    // themselves as escapes, such as %3D for "=".
    const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    return encoded.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

// The picture that pasted rich text names: a picture file on this computer,
// or picture data in the name itself, each read as every picture is; null
// when the name is neither. Raises QvError when it cannot be read.
QImage pastedPicture(const QString &name)
{
    const QUrl url(name);
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return PictureFrames::ReadStill(PictureSource::FromData(dataOfUrl(name), QStringLiteral("data:")));
    if (url.isLocalFile())
        return PictureFrames::ReadStill(PictureSource::FromFile(url.toLocalFile()));
    // A Windows path such as "C:/a.png" parses as a URL with the scheme "c", so isLocalFile()
    // misses it and this test picks it up.
    if (QDir::isAbsolutePath(name))
        return PictureFrames::ReadStill(PictureSource::FromFile(name));
    // A web address or a relative name ends here unread, and the null image makes TakeInPictures
    // drop the picture.
    return {};
}

// A document may hold a picture resource as a pixmap or as an image, so both are handled. An
// invalid variant gives a null image.
QImage imageOf(const QVariant &resource)
{
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().toImage();
    return resource.value<QImage>();
}

// The names of the pictures `document` shows.
QSet<QString> pictureNames(const QTextDocument &document)
{
    QSet<QString> names;
    // Stepping from block to block also reaches the blocks inside table cells.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names.insert(it.fragment().charFormat().toImageFormat().name());
        }
    }
    return names;
}

} // namespace

namespace RtfEditorImports {

QTemporaryDir ImportFolder()
{
    // Qt replaces the XXXXXX with random characters. A failure raises nothing here; the caller has
    // to ask isValid().
    return QTemporaryDir(QDir::temp().filePath(QStringLiteral("qv-import-XXXXXX")));
}

QvError CreateDirFailure()
{
    return MessageError("Comm.CreateDirFail", "创建目录失败！");
}

QString NewPictureName()
{
    // Uniqueness rests on the random UUID alone, so no document has to be searched for names in
    // use.
    return QStringLiteral("qvpicture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool ReadMimeData(const QMimeData &source, const QTextCharFormat &plainFormat, QTextDocument &part)
{
    QTextCursor cursor(&part);
    QString html;
    // Qt's own rich text is preferred to HTML. The meta tag put before it makes Qt's HTML import
    // read it as text that Qt itself wrote.
    if (source.hasFormat(QStringLiteral("application/x-qrichtext")))
        html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
               + QString::fromUtf8(source.data(QStringLiteral("application/x-qrichtext")));
    else if (source.hasHtml())
        html = source.html();
    // Rich text that turns out empty does not count, so the plain text still gets its chance.
    if (!html.isEmpty()) {
        // No resource provider: the import loads nothing a page names.
        cursor.insertFragment(QTextDocumentFragment::fromHtml(html));
    } else if (source.hasText()) {
        cursor.insertText(source.text(), plainFormat);
    } else {
        return false;
    }
    return true;
}

QString TakeInPictures(QTextDocument &part, const QTextDocument &held)
{
    // The names are collected once, before the walk, so that each picture needs only a set lookup.
    const QSet<QString> heldNames = pictureNames(held);
    struct Picture
    {
        int position;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // Neighbouring pictures of equal format share one fragment, one character each: a
            // fragment at position 10 of length 3 gives pictures at 10, 11 and 12.
            for (int i = 0; i < fragment.length(); ++i)
                pictures.push_back({fragment.position() + i, fragment.charFormat().toImageFormat()});
        }
    }
    QString reason;
    // Pictures are handled from the last to the first, because removing one shifts everything
    // after it. With pictures at 5 and 9, removing the one at 5 first would move the other to 8
    // and make its noted position wrong.
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
        QTextImageFormat format = it->format;
        QImage image;
        try {
            // Names that the held document shows are looked up there first: a name from
            // NewPictureName is neither a file nor data, so pictures copied within the editor
            // would otherwise be lost.
            image = heldNames.contains(format.name())
                        ? imageOf(held.resource(QTextDocument::ImageResource, QUrl(format.name())))
                        : pastedPicture(format.name());
        } catch (...) {
            // An unreadable picture must not stop the others, so the error is caught here and only
            // the first reason met on this backward walk is kept. A picture dropped without an
            // exception gives no reason.
            if (reason.isEmpty())
                reason = DescribeCurrentException();
        }
        QTextCursor at(&part);
        at.setPosition(it->position);
        at.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        if (image.isNull()) {
            at.removeSelectedText();
            continue;
        }
        // Even a picture copied from the held document gets a fresh name, so the copy and its
        // original never share a resource.
        format.setName(NewPictureName());
        part.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
        // Only a picture with neither dimension gets its pixel size; one that states just a width
        // or just a height keeps its format as it came.
        if (!format.hasProperty(QTextFormat::ImageWidth) && !format.hasProperty(QTextFormat::ImageHeight)) {
            format.setWidth(image.width());
            format.setHeight(image.height());
        }
        at.setCharFormat(format);
    }
    return reason;
}

void WriteSheetAsRtf(const SpreadsheetWorkbook::Sheet &sheet, int rows, const QTextCharFormat &format,
                     const QColor &borderColor, const QString &rtfFile)
{
    TEasyOleRichEdit table;
    QTextCursor cursor(&table.document());
    cursor.setCharFormat(format);
    RichTextTable::Shape shape;
    shape.rows = rows;
    shape.columns = sheet.columnCount;
    shape.borderColor = borderColor;
    RichTextTable::Insert(cursor, shape, sheet.Texts(rows));
    QFile file(rtfFile);
    // The RTF is complete in memory before the file is opened, so an error while producing it
    // leaves an existing file untouched.
    const QByteArray rtf = RtfWriter::write(table.document());
    // QFile buffers what is written, so a full disk may show only at the flush; that is why it is
    // checked along with the byte count.
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.flush())
        throw QvError(file.errorString());
    file.close();
}

} // namespace RtfEditorImports
