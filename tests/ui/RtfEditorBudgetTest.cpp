// The rich-text editor lays its document out on the window's thread: what
// goes into it (an item opened, an import, a paste, a picture, a format) is
// judged first at the editor's narrowest width, and what is beyond the
// document's budget is refused, saying why, within moments. A document that
// could not be read is never written over.
#include "EasySpinEdit.h"
#include "EditorBudget.h"
#include "PictureRegionEditorTestSupport.h"
#include "RichTextBudget.h"
#include "TestSupport.h"
#include "RichEditBox.h"
#include "main.h"
#include "uFrameOptionText.h"
#include "uProjectTreeNode.h"
#include "uRegionKinds.h"
#include "uTextRegionInfo.h"
#include "uDialogRtfEditor.h"
#include "uPictureRegionInfo.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <functional>

namespace {

const QString TooTall = QStringLiteral("6百万像素");
const QString TooLong = QStringLiteral("排版它要花太多时间");
const QString PicturesTooLarge = QStringLiteral("50百万像素");

QByteArray documentOf(const QByteArray &body, int halfPoints = 24)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Unifont;}}\\f0\\fs" + QByteArray::number(halfPoints) + ' ' + body
           + "\\par}";
}

// 12 KB that an editor would lay out a word a line, 2,000 pixels each.
QByteArray wordsAtTheLargestSize()
{
    return documentOf(QByteArray("x ").repeated(6'000), 3000);
}

// 300 KB that Qt lays out in half a minute at an editor's width.
QByteArray aLongRunOfLetters()
{
    return QByteArray(300'000, 'x');
}

// A PNG of 4,000 × 4,000 pixels in one colour: 66 KB, 16 million pixels.
QString largePicture(const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("large.png"));
    QImage image(4'000, 4'000, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.save(file);
    return file;
}

int pictureCount(const QTextDocument &document)
{
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                count += it.fragment().length();
        }
    }
    return count;
}

void paste(QTextEdit &edit, QMimeData *data)
{
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
}

// Drops `data` at the start of `edit`, as a drag from another window does.
void drop(QTextEdit &edit, const QMimeData &data)
{
    // As a real drag: Qt delivers a drop only to where the drag entered.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    QDropEvent event(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &event);
}

} // namespace

class RtfEditorBudgetTest : public PictureRegionEditorTest
{
protected:
    void SetUp() override
    {
        PictureRegionEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        editor->SetRegion(region);
        editor->SetNewDocument(true);
    }

    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(projectFolder()).filePath(name);
        TestSupport::writeFile(path, content);
        return path;
    }

    // The single warning shown since the last look, empty for none.
    QString warning()
    {
        const QStringList texts = m_ui->messageTexts();
        m_ui->messages.clear();
        EXPECT_LE(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
        return texts.value(0);
    }
};

TEST_F(RtfEditorBudgetTest, AnItemThatCannotBeReadIsRefusedAndNeverWrittenOver)
{
    const QString fifo = QDir(projectFolder()).filePath(QStringLiteral("fifo.rtf"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString large = QDir(projectFolder()).filePath(QStringLiteral("large.rtf"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(65 * 1024 * 1024));
    }
    const QString folder = QDir(projectFolder()).filePath(QStringLiteral("folder.rtf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &item : {fifo, large, folder}) {
        SCOPED_TRACE(item.toStdString());
        const QFileInfo before(item);
        region->AddItem(TRtfRegion::RichText, item, false, false);
        editor->SetNewDocument(false);
        editor->LoadDocument(item);
        EXPECT_TRUE(warning().contains(QStringLiteral("读取RTF文件失败"))) << "the window says why";
        EXPECT_TRUE(editor->edtRegionText->isReadOnly());
        EXPECT_TRUE(editor->Document().IsEmpty());
        editor->show();
        editor->close();
        EXPECT_FALSE(editor->isVisible()) << "the window closes";
        const QFileInfo after(item);
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified()) << "nothing was written over it";
        EXPECT_FALSE(QFileInfo::exists(item + QStringLiteral(".rvf")));
    }
}

TEST_F(RtfEditorBudgetTest, AnItemBeyondItsBudgetAtTheEditorsWidthIsRefused)
{
    const struct
    {
        const char *name;
        QByteArray content;
        QString said;
    } cases[] = {
        {"words.rtf", wordsAtTheLargestSize(), TooTall},
        {"letters.txt", aLongRunOfLetters(), TooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString item = file(QString::fromLatin1(c.name), c.content);
        region->AddItem(TRtfRegion::RichText, item, false, false);
        editor->SetNewDocument(false);
        editor->LoadDocument(item);
        EXPECT_TRUE(warning().contains(c.said));
        EXPECT_TRUE(editor->Document().IsEmpty());
        EXPECT_TRUE(editor->Save());
        EXPECT_EQ(TestSupport::readFile(item), c.content);
    }
}

// What would make the document beyond its budget leaves it as it was.
TEST_F(RtfEditorBudgetTest, AnAdditionBeyondTheBudgetIsRefused)
{
    const QString words = file(QStringLiteral("words.rtf"), wordsAtTheLargestSize());
    const QString letters = file(QStringLiteral("letters.txt"), aLongRunOfLetters());
    const struct
    {
        const char *name;
        std::function<void()> add;
        QString said;
    } cases[] = {
        {"RTF import", [&] { editor->ImportRtfFile(words); }, TooTall},
        {"text import", [&] { editor->ImportTextFile(letters); }, TooLong},
        {"paste",
         [&] {
             auto *data = new QMimeData;
             data->setText(QString::fromLatin1(aLongRunOfLetters()));
             paste(*editor->edtRegionText, data);
         },
         TooLong},
        {"drop",
         [&] {
             QMimeData data;
             data.setText(QString::fromLatin1(aLongRunOfLetters()));
             drop(*editor->edtRegionText, data);
         },
         TooLong},
        {"line spacing of every line",
         [&] {
             editor->edtRegionText->selectAll();
             editor->edtLineSpace->setValue(65'535);
             emit editor->edtLineSpace->valueEdited(65'535);
         },
         TooTall},
    };
    editor->show();
    for (int line = 0; line < 200; ++line)
        type(QStringLiteral("a line\n"));
    const QString before = editor->Document().GetText();
    m_ui->messages.clear();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.add();
        EXPECT_TRUE(warning().contains(c.said));
        EXPECT_EQ(editor->Document().GetText(), before);
    }
    EXPECT_EQ(editor->edtRegionText->document()->firstBlock().blockFormat().lineHeightType(),
              QTextBlockFormat::SingleHeight);
    editor->hide();
}

// Pictures added one at a time, by the menu or by pasting or dropping one
// already there, count against the document's picture budget as those of a document
// read do: the one that goes over is refused.
TEST_F(RtfEditorBudgetTest, PicturesAddedByHandCountAgainstThePictureBudget)
{
    const QString picture = largePicture(projectFolder());
    ASSERT_LT(QFileInfo(picture).size(), 100'000);
    editor->show();
    for (int added = 0; added < 3; ++added)
        editor->ImportPicture(picture);
    EXPECT_EQ(warning(), QString());
    EXPECT_EQ(pictureCount(editor->Document().document()), 3);

    editor->ImportPicture(picture);
    EXPECT_TRUE(warning().contains(PicturesTooLarge));
    EXPECT_EQ(pictureCount(editor->Document().document()), 3);

    editor->edtRegionText->moveCursor(QTextCursor::Start);
    editor->edtRegionText->moveCursor(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    editor->edtRegionText->copy();
    editor->edtRegionText->moveCursor(QTextCursor::End);
    editor->edtRegionText->paste();
    EXPECT_TRUE(warning().contains(PicturesTooLarge));
    EXPECT_EQ(pictureCount(editor->Document().document()), 3);

    drop(*editor->edtRegionText, *QApplication::clipboard()->mimeData());
    EXPECT_TRUE(warning().contains(PicturesTooLarge));
    EXPECT_EQ(pictureCount(editor->Document().document()), 3);
    editor->hide();
}

// A pasted page may name any file as a picture: it is read as every picture
// is read, or left out, saying why.
TEST_F(RtfEditorBudgetTest, APastedPageTakesItsPicturesAsPicturesAreRead)
{
    const QString fifo = QDir(projectFolder()).filePath(QStringLiteral("fifo.png"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    QImage small(5, 3, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    small.save(&buffer, "PNG");
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<p>before<img src=\"%1\">between<img src=\"data:image/png;base64,%2\">after</p>")
                      .arg(QUrl::fromLocalFile(fifo).toString(), QString::fromLatin1(png.toBase64())));
    editor->show();
    paste(*editor->edtRegionText, data);
    EXPECT_FALSE(warning().isEmpty()) << "the picture left out is told";
    const QTextDocument &document = editor->Document().document();
    EXPECT_EQ(pictureCount(document), 1);
    EXPECT_TRUE(editor->Document().GetText().contains(QStringLiteral("between")));
    EXPECT_EQ(RichTextBudget::PicturePixels(document), 15);
    editor->hide();
}

// The editor is judged at its narrowest width: it never lays its document
// out narrower.
TEST_F(RtfEditorBudgetTest, TheEditorsAreNeverNarrowerThanTheWidthTheyJudgeAt)
{
    editor->show();
    editor->resize(1, 1);
    QApplication::processEvents();
    QTextEdit &edit = *editor->edtRegionText;
    EXPECT_GE(edit.document()->pageSize().width(), EditorBudget::NarrowestPageWidth(edit));
    EXPECT_EQ(RichTextBudget::TargetOf(*edit.document()).width, EditorBudget::NarrowestPageWidth(edit));
    editor->hide();
}

// The text region's editor: a text it could not lay out at its narrowest
// width is shown as nothing, and kept; a paste beyond the budget is refused.
TEST_F(RtfEditorBudgetTest, TheTextRegionsEditorJudgesItsTextAtItsWidth)
{
    form->AddRegion(rtText, true);
    auto *text = dynamic_cast<TTextRegionInfo *>(form->RegionOfNode(form->SelectedNode()));
    ASSERT_NE(text, nullptr);
    TRichEditBox &box = *form->frmOptionText->edtRegionText;
    box.insertPlainText(QStringLiteral("short"));
    auto *data = new QMimeData;
    data->setText(QString::fromLatin1(aLongRunOfLetters()));
    paste(box, data);
    EXPECT_TRUE(warning().contains(TooLong));
    EXPECT_EQ(box.GetPlainText(), QStringLiteral("short"));

    const QString words = QString::fromLatin1(wordsAtTheLargestSize());
    text->SetRtfText(words);
    QTreeWidgetItem *program = form->treeProgramList->topLevelItem(0)->child(0);
    form->SelectNode(program->child(0));
    form->SelectNode(program->child(1));
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_TRUE(box.placeholderText().contains(TooTall)) << box.placeholderText().toStdString();
    EXPECT_EQ(text->Rtf(), words);
    EXPECT_EQ(RichTextBudget::TargetOf(*box.document()).width, EditorBudget::NarrowestPageWidth(box));
}
